/*
 * Pins how numbers turn into text and back, and how out-of-range reals are brought into narrower
 * types. Most tests walk a table of cases and stream the input into each expectation, so a failure
 * names its row. The tests share no state; one of them holds a decimal-comma locale object for its
 * own scope and runs its conversions under it.
 */
#include "fbx/core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "tests/support/decimal_comma_locale.h"

namespace fbx {
namespace {

TEST(NumberText, FormatsLikePrintfForEveryDouble) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* fixed;
        const char* general;
    };
    // The two texts follow printf's %f and %g: six decimals, or six significant digits with
    // trailing zeros dropped. 123456789.0 has exponent 8, which is not below the precision of 6,
    // so the general form turns to 1.23457e+08. Negative zero keeps its sign.
    const Case cases[] = {
        {0.0, "0.000000", "0"},
        {-0.0, "-0.000000", "-0"},
        {2.54, "2.540000", "2.54"},
        {-1.5, "-1.500000", "-1.5"},
        {1e-7, "0.000000", "1e-07"},
        {0.0000005, "0.000000", "5e-07"},   // the nearest double lies below the tie
        {0.0000015, "0.000002", "1.5e-06"}, // and this one above it
        {123456789.0, "123456789.000000", "1.23457e+08"},
        {inf, "inf", "inf"},
        {-inf, "-inf", "-inf"},
        {std::nan(""), "nan", "nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFixed(c.value), c.fixed) << c.value;
        EXPECT_EQ(FormatGeneral(c.value), c.general) << c.value;
    }
    // The largest double needs 316 characters: no fixed buffer limits it.
    const std::string largest = FormatFixed(std::numeric_limits<double>::max());
    // 309 integer digits, the point and six decimals make 316; the minus sign further down makes
    // 317.
    EXPECT_EQ(largest.size(), 316u);
    EXPECT_EQ(largest.substr(0, 6), "179769");
    EXPECT_EQ(largest.substr(largest.size() - 7), ".000000");
    EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::max()).size(), 317u);
}

TEST(NumberText, FormatsIntegers) {
    EXPECT_EQ(FormatInt(-42), "-42");
    // This value has no positive counterpart in 64 bits, so code that negates before printing
    // digits would overflow here.
    EXPECT_EQ(FormatInt(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    struct Case {
        std::int64_t value;
        int width;
        const char* text;
    };
    // The width counts the minus sign and the zeros go after it: -1 at width 3 gives "-01". It is
    // a minimum, so 12345 at width 4 stays whole.
    const Case cases[] = {{5, 2, "05"},        {5, 4, "0005"}, {-1, 3, "-01"},   {-1, 4, "-001"},
                          {12345, 4, "12345"}, {0, 3, "000"},  {-123, 3, "-123"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatIntPadded(c.value, c.width), c.text) << c.value << " " << c.width;
}

TEST(NumberText, ParsesIntegersWithSaturation) {
    struct Case {
        const char* text;
        std::int32_t i32;
        std::uint32_t u32;
        std::int64_t i64;
        std::uint64_t u64;
        int consumed;
    };
    // Too large a magnitude saturates, but a negative text read as unsigned wraps if its magnitude
    // fits: "-17" gives 2^32 - 17 = 4294967279.
    const Case cases[] = {
        {"42", 42, 42, 42, 42, 2},
        {"  -17xyz", -17, 4294967279u, -17, 18446744073709551599ull, 5},
        {"+8", 8, 8, 8, 8, 2},
        {"abc", 0, 0, 0, 0, 0},
        {"-", 0, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0},
        {"2147483648", 2147483647, 2147483648u, 2147483648LL, 2147483648ull, 10},
        {"-2147483649", -2147483647 - 1, 2147483647u, -2147483649LL, 18446744071562067967ull, 11},
        {"99999999999999999999999", 2147483647, 4294967295u, 9223372036854775807LL, 18446744073709551615ull,
         23},
        {"12.9", 12, 12, 12, 12, 2},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(ParseInt32(c.text, &end), c.i32) << c.text;
        // The count includes leading blanks, so "  -17xyz" gives 2 + 3 = 5. Without a digit the
        // end goes back to the start, even past a sign; digits beyond the range are still
        // consumed.
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
        EXPECT_EQ(ParseUInt32(c.text), c.u32) << c.text;
        EXPECT_EQ(ParseInt64(c.text), c.i64) << c.text;
        EXPECT_EQ(ParseUInt64(c.text), c.u64) << c.text;
    }
    EXPECT_EQ(ParseInt32(nullptr), 0);
}

TEST(NumberText, ParsesDecimalNumbersOnly) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        bool ok;
        double value;
        int consumed;
    };
    // An exponent without digits is left unread, so "1e+" ends after the 1. Overflow to infinity
    // still counts as success, while the words "inf" and "nan" are refused.
    const Case cases[] = {
        {"1.5", true, 1.5, 3},
        {"  -2.25e2x", true, -225.0, 9},
        {".5", true, 0.5, 2},
        {"5.", true, 5.0, 2},
        {"1e", true, 1.0, 1},
        {"1e+", true, 1.0, 1},
        {"+3E-1", true, 0.3, 5},
        {"0.1", true, 0.1, 3},
        {"1,5", true, 1.0, 1}, // a decimal comma ends the number whatever the locale
        {".", false, 0.0, 0},
        {"abc", false, 0.0, 0},
        {"inf", false, 0.0, 0},
        {"nan", false, 0.0, 0},
        {"0x10", true, 0.0, 1},
        {"1e999", true, inf, 5},
        {"-1e999", true, -inf, 6},
        {"1e-999", true, 0.0, 6},
        {"0e999999999999", true, 0.0, 14},
    };
    for (const Case& c : cases) {
        // No row expects -1, so a failed parse has to store 0 itself to pass.
        double value = -1.0;
        const char* end = nullptr;
        EXPECT_EQ(ParseDouble(c.text, value, &end), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
}

// A host under a decimal-comma locale still reads and writes a point.
TEST(NumberText, IgnoresTheProcessLocale) {
    testsupport::DecimalCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no decimal-comma locale can be had";
    char printed[32];
    std::snprintf(printed, sizeof printed, "%f", 2.5);
    // Stops the test if the locale is not really in force, as the checks below would then prove
    // nothing.
    ASSERT_STREQ(printed, "2,500000"); // the C library follows the locale
    double value = 0.0;
    EXPECT_TRUE(ParseDouble("2.5", value));
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(FormatFixed(2.5), "2.500000");
    EXPECT_EQ(FormatGeneral(2.5), "2.5");
}

TEST(NumberText, ConvertsOutOfRangeRealsWithoutUndefinedCasts) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    EXPECT_EQ(SaturatingToInt64(nan), 0);
    EXPECT_EQ(SaturatingToInt64(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(SaturatingToInt64(-inf), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(SaturatingToInt64(-2.9), -2);
    EXPECT_EQ(SaturatingToInt32(3e9), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(SaturatingToInt32(-2147483648.5), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(SaturatingToUInt64(1e20), std::numeric_limits<std::uint64_t>::max());
    // Above the signed 64-bit maximum of about 9.22e18 but below the unsigned one, so it must come
    // through unclamped.
    EXPECT_EQ(SaturatingToUInt64(1.8e19), 18000000000000000000ull);
    // A negative value is not clamped to zero: -1 lands where wrapping modulo 2^64 puts it.
    EXPECT_EQ(SaturatingToUInt64(-1.0), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(RoundToFloat(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(RoundToFloat(-1e300), -std::numeric_limits<float>::infinity());
    // This literal is slightly above the largest float yet rounds to it, so comparing with the
    // maximum alone would wrongly give infinity.
    EXPECT_EQ(RoundToFloat(3.4028235e38), std::numeric_limits<float>::max());
    EXPECT_EQ(RoundToFloat(0.1), 0.1f);
    EXPECT_TRUE(std::isnan(RoundToFloat(nan)));
}

} // namespace
} // namespace fbx
