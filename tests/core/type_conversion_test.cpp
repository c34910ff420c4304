/*
 * Tests the functions that size, allocate, convert, compare and release values known by a type
 * code. Value owns one such object, Copy hands two of them to the conversion function, and table
 * rows then check the destination as a typed value or as raw bits. The conversion returns false
 * for a pair of codes it does not support and for date text it cannot parse, and then leaves the
 * destination as it was. Raw bits are used for integers, bools and halves so that sign extension,
 * dropped high bytes and unusual bool bytes can be seen.
 */
#include "fbx/core/type_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "fbx/core/date_time.h"
#include "fbx/core/distance.h"
#include "fbx/core/fbx_blob.h"
#include "fbx/core/fbx_time.h"
#include "fbx/core/half_float.h"
#include "tests/support/decimal_comma_locale.h"

namespace fbx {
namespace {

// A value object of one code, made and released through the type functions.
class Value {
public:
    explicit Value(EFbxType type) : type_(type), data_(FbxTypeAllocate(type)) {}
    ~Value() { FbxTypeDeallocate(type_, data_); }
    // A copied Value would hold the same data_, and both destructors would then release it.
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    EFbxType type() const { return type_; }
    void* data() { return data_; }
    // The cast is unchecked, so T has to be the C++ type stored under type_: FbxTime for eFbxTime,
    // float for eFbxFloat.
    template <typename T> T& As() { return *static_cast<T*>(data_); }

    // Integer, bool and half codes: the low bytes of bits, in memory order.
    void SetBits(std::uint64_t bits) { std::memcpy(data_, &bits, FbxTypeSizeof(type_)); }
    // Starts from zero, so bytes beyond the type's size read as 0: a 2-byte -1 comes back as
    // 0xFFFF, not as 64 set bits. Like SetBits, this suits types of at most 8 bytes.
    std::uint64_t Bits() const {
        std::uint64_t bits = 0;
        std::memcpy(&bits, data_, FbxTypeSizeof(type_));
        return bits;
    }

private:
    EFbxType type_;
    void* data_;
};

// The destination comes first, as in FbxTypeCopy, while the tables below list the source first.
bool Copy(Value& destination, Value& source) {
    return FbxTypeCopy(destination.data(), destination.type(), source.data(), source.type());
}

// Lets a table hold a negative number as its 64-bit pattern: -2 becomes 0xFFFFFFFFFFFFFFFE, and
// SetBits takes as many low bytes as the type needs.
std::uint64_t Signed(std::int64_t v) { return static_cast<std::uint64_t>(v); }

TEST(TypeConversion, SizesAndFreshValues) {
    struct Case {
        EFbxType type;
        std::size_t size;
    };
    // Codes that name no type, including the count and -1, have size 0, which callers can use to
    // recognize them.
    const Case cases[] = {
        {eFbxUndefined, 0},
        {eFbxChar, 1},
        {eFbxUChar, 1},
        {eFbxShort, 2},
        {eFbxUShort, 2},
        {eFbxUInt, 4},
        {eFbxLongLong, 8},
        {eFbxULongLong, 8},
        {eFbxHalfFloat, 2},
        {eFbxBool, 1},
        {eFbxInt, 4},
        {eFbxFloat, 4},
        {eFbxDouble, 8},
        {eFbxDouble2, 16},
        {eFbxDouble3, 24},
        {eFbxDouble4, 32},
        {eFbxDouble4x4, 128},
        {eFbxEnum, 4},
        {eFbxTime, 8},
        {eFbxReference, 8},
        {eFbxDateTime, 10},
        {eFbxTypeCount, 0},
        {static_cast<EFbxType>(-1), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FbxTypeSizeof(c.type), c.size) << c.type;
    // These are class types whose size can depend on the platform and library, so they are
    // compared with sizeof instead of a fixed number.
    EXPECT_EQ(FbxTypeSizeof(eFbxString), sizeof(FbxString));
    EXPECT_EQ(FbxTypeSizeof(eFbxBlob), sizeof(FbxBlob));
    EXPECT_EQ(FbxTypeSizeof(eFbxDistance), sizeof(FbxDistance));

    EXPECT_EQ(FbxTypeAllocate(eFbxUndefined), nullptr);
    EXPECT_EQ(FbxTypeAllocate(eFbxTypeCount), nullptr);
    EXPECT_FALSE(FbxTypeDeallocate(eFbxUndefined, nullptr));
    EXPECT_FALSE(FbxTypeDeallocate(eFbxTypeCount, nullptr));
    // The result reports whether the code is valid, not whether anything was released: null with a
    // real type is accepted, null with an invalid code is not.
    EXPECT_TRUE(FbxTypeDeallocate(eFbxDouble, nullptr));

    // Every fresh value is zero (the matrix too: not the identity).
    for (int code = eFbxChar; code <= eFbxDateTime; ++code) {
        Value v(static_cast<EFbxType>(code));
        ASSERT_NE(v.data(), nullptr) << code;
        // These four hold class objects whose raw bytes need not be zero, so they are checked by
        // value after the loop.
        if (code == eFbxString || code == eFbxBlob || code == eFbxDistance || code == eFbxDateTime)
            continue;
        const unsigned char* bytes = static_cast<const unsigned char*>(v.data());
        for (std::size_t i = 0; i < FbxTypeSizeof(v.type()); ++i)
            EXPECT_EQ(bytes[i], 0) << code;
    }
    Value text(eFbxString);
    EXPECT_TRUE(text.As<FbxString>().empty());
    Value blob(eFbxBlob);
    EXPECT_EQ(blob.As<FbxBlob>().Size(), 0);
    Value distance(eFbxDistance);
    // A fresh distance has a unit as well as a value; zero is expressed in centimeters.
    EXPECT_TRUE(distance.As<FbxDistance>() == FbxDistance(0.0f, FbxSystemUnit::Centimeter));
    Value date(eFbxDateTime);
    EXPECT_TRUE(date.As<FbxDateTime>() == FbxDateTime());

    EXPECT_STREQ(FbxTypeDataTypeName(eFbxDouble), "Number");
    EXPECT_STREQ(FbxTypeDataTypeName(eFbxDouble3), "Vector");
    EXPECT_STREQ(FbxTypeDataTypeName(eFbxString), "KString");
    EXPECT_STREQ(FbxTypeDataTypeName(eFbxEnum), "Enum");
    EXPECT_EQ(FbxTypeDataTypeName(eFbxUndefined), nullptr);
    EXPECT_EQ(FbxTypeDataTypeName(eFbxTypeCount), nullptr);
}

TEST(TypeConversion, RefusedPairsLeaveTheDestination) {
    struct Case {
        EFbxType source, destination;
    };
    // Width alone does not decide what is refused. Short to char is refused although int to char
    // is accepted in the next test, and text converts to double but not to float. Vectors of two
    // and three components do not convert into each other, while those of three and four do. Any
    // change to the supported pairs has to be made pair by pair.
    const Case cases[] = {
        {eFbxShort, eFbxChar},      {eFbxShort, eFbxUChar},       {eFbxUShort, eFbxShort},
        {eFbxUInt, eFbxUShort},     {eFbxUInt, eFbxChar},         {eFbxLongLong, eFbxFloat},
        {eFbxULongLong, eFbxFloat}, {eFbxLongLong, eFbxShort},    {eFbxHalfFloat, eFbxBool},
        {eFbxHalfFloat, eFbxInt},   {eFbxHalfFloat, eFbxChar},    {eFbxDouble2, eFbxDouble3},
        {eFbxDouble3, eFbxDouble2}, {eFbxDouble4x4, eFbxDouble3}, {eFbxDouble4, eFbxDouble4x4},
        {eFbxDouble, eFbxDouble4},  {eFbxFloat, eFbxDouble4x4},   {eFbxBool, eFbxDouble4},
        {eFbxInt, eFbxTime},        {eFbxString, eFbxHalfFloat},  {eFbxString, eFbxFloat},
        {eFbxString, eFbxDouble3},  {eFbxString, eFbxTime},       {eFbxString, eFbxDistance},
        {eFbxTime, eFbxInt},        {eFbxTime, eFbxLongLong},     {eFbxBlob, eFbxDouble},
        {eFbxDistance, eFbxBlob},   {eFbxDistance, eFbxInt},      {eFbxDateTime, eFbxDouble},
        {eFbxDateTime, eFbxBlob},   {eFbxDouble, eFbxDistance},   {eFbxChar, eFbxDateTime},
    };
    for (const Case& c : cases) {
        Value source(c.source);
        Value destination(c.destination);
        // Starts out equal to the destination and is never written, so their equality after the
        // refused copy shows that nothing was stored.
        Value fresh(c.destination);
        EXPECT_FALSE(Copy(destination, source)) << c.source << " -> " << c.destination;
        EXPECT_TRUE(FbxTypeCompare(destination.data(), fresh.data(), c.destination))
            << c.source << " -> " << c.destination;
    }
    // References hold nothing to convert; codes outside 1..23 are refused.
    Value reference(eFbxReference), other(eFbxReference), number(eFbxDouble);
    EXPECT_FALSE(Copy(other, reference));
    EXPECT_FALSE(Copy(number, reference));
    EXPECT_FALSE(FbxTypeCopy(number.data(), eFbxUndefined, number.data(), eFbxDouble));
    EXPECT_FALSE(FbxTypeCopy(number.data(), eFbxDouble, number.data(), eFbxTypeCount));
    // Valid codes do not help when there is no destination to write to.
    EXPECT_FALSE(FbxTypeCopy(nullptr, eFbxDouble, number.data(), eFbxDouble));
}

// Integer and bool sources into integer, bool and half destinations: the
// low bits of the sign- or zero-extended value.
TEST(TypeConversion, IntegersKeepTheirLowBits) {
    struct Case {
        EFbxType source;
        std::uint64_t bits;
        EFbxType destination;
        std::uint64_t result;
    };
    // A char of 0xFF is -1 and widens to 0xFFFF, while an unsigned char of 0xFF is 255 and widens
    // to 0x00FF. Int 300 is 0x12C, whose low byte 0x2C is 44. Bool destinations differ: an integer
    // is tested as a whole, so 256 gives 1 although its low byte is 0, yet bool to bool keeps the
    // byte 5. For halves, 3 is 0x4200, and the largest unsigned 64-bit value overflows to
    // infinity, 0x7C00.
    const Case cases[] = {
        {eFbxChar, 0xFF, eFbxUShort, 0xFFFF},
        {eFbxChar, 0xFF, eFbxULongLong, ~0ull},
        {eFbxUChar, 0xFF, eFbxShort, 0x00FF},
        {eFbxShort, 0x8000, eFbxUInt, 0xFFFF8000},
        {eFbxShort, 0x8000, eFbxUShort, 0x8000},
        {eFbxUShort, 0x8000, eFbxInt, 0x8000},
        {eFbxUInt, 0xFFFFFFFF, eFbxLongLong, 0xFFFFFFFF},
        {eFbxUInt, 0xFFFFFFFF, eFbxEnum, 0xFFFFFFFF},
        {eFbxInt, Signed(-2), eFbxULongLong, Signed(-2)},
        {eFbxInt, 300, eFbxChar, 44},
        {eFbxInt, 0x12345678, eFbxShort, 0x5678},
        {eFbxEnum, 7, eFbxInt, 7},
        {eFbxLongLong, 0x100000005ull, eFbxInt, 5},
        {eFbxULongLong, ~0ull, eFbxLongLong, ~0ull},
        {eFbxBool, 5, eFbxInt, 5}, // the byte's value
        {eFbxBool, 5, eFbxUChar, 5},
        {eFbxBool, 5, eFbxBool, 5},
        {eFbxInt, 0, eFbxBool, 0},
        {eFbxInt, 256, eFbxBool, 1},
        {eFbxLongLong, 1ull << 40, eFbxBool, 1},
        {eFbxInt, 3, eFbxHalfFloat, 0x4200},
        {eFbxBool, 7, eFbxHalfFloat, 0x3C00}, // as a number a bool is 0 or 1
        {eFbxULongLong, ~0ull, eFbxHalfFloat, 0x7C00},
    };
    for (const Case& c : cases) {
        Value source(c.source), destination(c.destination);
        source.SetBits(c.bits);
        ASSERT_TRUE(Copy(destination, source)) << c.source << " -> " << c.destination;
        EXPECT_EQ(destination.Bits(), c.result) << c.source << " -> " << c.destination;
    }
}

TEST(TypeConversion, IntegersAsNumbers) {
    struct Case {
        EFbxType source;
        std::uint64_t bits;
        double value;
    };
    // Here signedness decides the value: the top bit alone in an unsigned 64-bit source is 2 to
    // the 63rd, not a negative number. A bool byte of 5 counts as 1.0, unlike in the integer
    // copies above, where it stays 5.
    const Case cases[] = {
        {eFbxUInt, 0xFFFFFFFF, 4294967295.0},
        {eFbxLongLong, Signed(-3), -3.0},
        {eFbxULongLong, 1ull << 63, 9223372036854775808.0},
        {eFbxBool, 5, 1.0},
        {eFbxChar, 0xFF, -1.0},
        {eFbxUShort, 0xFFFF, 65535.0},
        {eFbxEnum, Signed(-9), -9.0},
    };
    for (const Case& c : cases) {
        Value source(c.source), number(eFbxDouble), pair(eFbxDouble2), triple(eFbxDouble3);
        source.SetBits(c.bits);
        // A single number fills all components of a two- or three-part vector. Four-part vectors
        // are left out because the table of refused pairs rejects a bool or double source for
        // them.
        ASSERT_TRUE(Copy(number, source) && Copy(pair, source) && Copy(triple, source)) << c.source;
        EXPECT_EQ(number.As<double>(), c.value) << c.source;
        EXPECT_TRUE(pair.As<FbxDouble2>() == FbxDouble2(c.value, c.value)) << c.source;
        EXPECT_TRUE(triple.As<FbxDouble3>() == FbxDouble3(c.value, c.value, c.value)) << c.source;
    }
    Value big(eFbxInt), single(eFbxFloat);
    // This is 2 to the 24th plus 1, the first positive integer a float cannot hold. It lies
    // halfway between two floats and rounds to the even one, 16777216.
    big.SetBits(16777217);
    ASSERT_TRUE(Copy(single, big));
    EXPECT_EQ(single.As<float>(), 16777216.0f);
}

TEST(TypeConversion, RealsTruncateTowardZero) {
    const double nan = std::nan("");
    struct Case {
        double value;
        EFbxType destination;
        std::uint64_t result;
    };
    // The fraction goes first, then the high bytes: 300.7 becomes 300 and its low byte is 44. 3e9
    // is too big for a signed 32-bit integer but must survive in an unsigned one, so the
    // conversion cannot pass through int. Values beyond 64 bits stop at the nearest limit, and NaN
    // becomes 0.
    const Case cases[] = {
        {300.7, eFbxChar, 44},
        {-1.9, eFbxInt, 0xFFFFFFFF},
        {3e9, eFbxUInt, 3000000000u},
        {-1.0, eFbxULongLong, ~0ull},
        {1.8e19, eFbxULongLong, 18000000000000000000ull},
        {nan, eFbxInt, 0},
        {1e300, eFbxLongLong, 0x7FFFFFFFFFFFFFFFull},
        {-1e300, eFbxLongLong, 0x8000000000000000ull},
        {65535.5, eFbxUShort, 0xFFFF},
        {0.0, eFbxBool, 0},
        {-0.0, eFbxBool, 0},
        {0.25, eFbxBool, 1},
        {nan, eFbxBool, 1},
        {65504.9, eFbxHalfFloat, 0x7BFF},
        {1e300, eFbxHalfFloat, 0x7C00},
    };
    // Bool rows test for nonzero before any truncation, so 0.25 and NaN both give 1 while either
    // zero gives 0. For halves, 65504.9 still becomes 0x7BFF, the largest finite half, and 1e300
    // becomes infinity.
    for (const Case& c : cases) {
        Value source(eFbxDouble), destination(c.destination);
        source.As<double>() = c.value;
        ASSERT_TRUE(Copy(destination, source)) << c.value << " -> " << c.destination;
        EXPECT_EQ(destination.Bits(), c.result) << c.value << " -> " << c.destination;
    }
    Value f(eFbxFloat), d(eFbxDouble), l(eFbxLongLong);
    f.As<float>() = 2.5f;
    ASSERT_TRUE(Copy(l, f));
    EXPECT_EQ(l.As<FbxLongLong>(), 2);
    f.As<float>() = 0.1f;
    ASSERT_TRUE(Copy(d, f));
    // Widening is exact, so the double holds the float's rounded 0.1, which differs from the
    // double 0.1.
    EXPECT_EQ(d.As<double>(), static_cast<double>(0.1f));
    // Unlike the integer destinations, which stop at their limits, a float receives infinity when
    // the double is out of range.
    d.As<double>() = 1e300;
    ASSERT_TRUE(Copy(f, d));
    EXPECT_EQ(f.As<float>(), std::numeric_limits<float>::infinity());
    d.As<double>() = 0.1;
    ASSERT_TRUE(Copy(f, d));
    EXPECT_EQ(f.As<float>(), 0.1f);
}

TEST(TypeConversion, VectorsAndMatrices) {
    Value three(eFbxDouble3), four(eFbxDouble4), number(eFbxDouble), matrix(eFbxDouble4x4),
        copy(eFbxDouble4x4);
    three.As<FbxDouble3>() = FbxDouble3(1, 2, 3);
    // The nines mark what the copy leaves alone: a three-part source writes three components, so
    // the fourth keeps the destination's earlier value.
    four.As<FbxDouble4>() = FbxDouble4(9, 9, 9, 9);
    ASSERT_TRUE(Copy(four, three));
    EXPECT_TRUE(four.As<FbxDouble4>() == FbxDouble4(1, 2, 3, 9));
    four.As<FbxDouble4>() = FbxDouble4(5, 6, 7, 8);
    ASSERT_TRUE(Copy(three, four));
    EXPECT_TRUE(three.As<FbxDouble3>() == FbxDouble3(5, 6, 7));
    // Turning a vector or matrix into a number takes its first component and drops the rest: 5
    // from the vector here, and 0.5 from row 0, column 0 of the matrix below.
    ASSERT_TRUE(Copy(number, four));
    EXPECT_EQ(number.As<double>(), 5.0);
    // The elements run from 0.5 to 15.5 without repeats, so a swapped row or column would show in
    // the comparison.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix.As<FbxDouble4x4>()[r][c] = r * 4 + c + 0.5;
    ASSERT_TRUE(Copy(number, matrix));
    EXPECT_EQ(number.As<double>(), 0.5);
    ASSERT_TRUE(Copy(copy, matrix));
    EXPECT_TRUE(FbxTypeCompare(copy.data(), matrix.data(), eFbxDouble4x4));
    Value blob(eFbxBlob);
    // The blob receives the matrix's memory as it is, 16 doubles of 8 bytes, which makes 128.
    ASSERT_TRUE(Copy(blob, matrix));
    ASSERT_EQ(blob.As<FbxBlob>().Size(), 128);
    EXPECT_EQ(std::memcmp(blob.As<FbxBlob>().Access(), matrix.data(), 128), 0);

    // Copying a value onto itself is harmless.
    ASSERT_TRUE(FbxTypeCopy(four.data(), eFbxDouble4, four.data(), eFbxDouble4));
    EXPECT_TRUE(four.As<FbxDouble4>() == FbxDouble4(5, 6, 7, 8));

    Value half(eFbxHalfFloat), single(eFbxFloat), triple(eFbxDouble3);
    half.SetBits(0x3E00); // 1.5
    ASSERT_TRUE(Copy(single, half) && Copy(triple, half));
    EXPECT_EQ(single.As<float>(), 1.5f);
    EXPECT_TRUE(triple.As<FbxDouble3>() == FbxDouble3(1.5, 1.5, 1.5));
}

TEST(TypeConversion, ValuesToText) {
    Value text(eFbxString);
    struct BitsCase {
        EFbxType source;
        std::uint64_t bits;
        const char* text;
    };
    // Integers of 32 and 64 bits share one signed 32-bit format, so the text of a large value
    // cannot be read back as that value: 4294967297 is 2 to the 32nd plus 1 and prints as 1.
    // Narrower types keep their own sign, and any nonzero bool byte prints as true.
    const BitsCase bitCases[] = {
        {eFbxUInt, 4294967295u, "-1"},      // %d of the 32 bits
        {eFbxLongLong, 4294967296ull, "0"}, // %d of the low 32 bits
        {eFbxULongLong, 4294967297ull, "1"},
        {eFbxChar, 0xFF, "-1"},
        {eFbxUChar, 0xFF, "255"},
        {eFbxShort, 0x8000, "-32768"},
        {eFbxUShort, 0xFFFF, "65535"},
        {eFbxBool, 1, "true"},
        {eFbxBool, 9, "true"},
        {eFbxBool, 0, "false"},
        {eFbxInt, Signed(-5), "-5"},
        {eFbxEnum, 3, "3"},
        {eFbxHalfFloat, 0x3E00, "1.500000"},
    };
    for (const BitsCase& c : bitCases) {
        Value source(c.source);
        source.SetBits(c.bits);
        // One text object receives all the results, so each conversion has to replace the earlier
        // text, not add to it.
        ASSERT_TRUE(Copy(text, source)) << c.source;
        EXPECT_EQ(text.As<FbxString>(), c.text) << c.source;
    }

    Value real(eFbxDouble), single(eFbxFloat), pair(eFbxDouble2), four(eFbxDouble4), matrix(eFbxDouble4x4);
    real.As<double>() = 2.5;
    single.As<float>() = -0.125f;
    pair.As<FbxDouble2>() = FbxDouble2(1, -2);
    four.As<FbxDouble4>() = FbxDouble4(1, 2, 3, 4);
    // The second element differs from row to row, so the expected text below can come from row 0
    // alone.
    for (int r = 0; r < 4; ++r)
        matrix.As<FbxDouble4x4>()[r] = FbxDouble4(r, r + 0.5, 0, 1);
    struct Case {
        Value* source;
        const char* text;
    };
    const Case cases[] = {
        {&real, "2.500000"},
        {&single, "-0.125000"},
        {&pair, "1.000000,-2.000000"},
        {&four, "1.000000,2.000000,3.000000,4.000000"},
        {&matrix, "0.000000,0.500000,0.000000,1.000000"}, // the first row only
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Copy(text, *c.source));
        EXPECT_EQ(text.As<FbxString>(), c.text);
    }

    // The largest double has no room problem, nor do NaN and infinities.
    real.As<double>() = -std::numeric_limits<double>::max();
    ASSERT_TRUE(Copy(text, real));
    // One minus sign, 309 digits before the point, the point and six decimals: 1 + 309 + 1 + 6 =
    // 317. A formatting buffer has to allow for this length.
    EXPECT_EQ(text.As<FbxString>().size(), 317u);
    real.As<double>() = std::numeric_limits<double>::infinity();
    ASSERT_TRUE(Copy(text, real));
    EXPECT_EQ(text.As<FbxString>(), "inf");
    real.As<double>() = std::nan("");
    ASSERT_TRUE(Copy(text, real));
    EXPECT_EQ(text.As<FbxString>(), "nan");
}

TEST(TypeConversion, TextUnderADecimalCommaLocale) {
    testsupport::DecimalCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no decimal-comma locale can be had";
    Value real(eFbxDouble), text(eFbxString);
    real.As<double>() = 0.5;
    // Neither direction may follow the locale. Otherwise 0.5 would be written with a comma, and
    // reading "1.25" would stop at the point and give 1.
    ASSERT_TRUE(Copy(text, real));
    EXPECT_EQ(text.As<FbxString>(), "0.500000");
    text.As<FbxString>() = "1.25";
    ASSERT_TRUE(Copy(real, text));
    EXPECT_EQ(real.As<double>(), 1.25);
}

TEST(TypeConversion, TextToValues) {
    struct Case {
        const char* text;
        EFbxType destination;
        std::uint64_t bits;
    };
    // Parsing skips leading spaces and stops at the first character that does not fit, so "
    // -12abc" gives -12, or 0xFFFFFFF4. Text without digits still succeeds and gives 0, so success
    // does not prove that a number was there. Narrow types keep the low bits: 70000 becomes 4464
    // in a short. Bool wants exactly "true"; another case or a trailing space gives false.
    const Case cases[] = {
        {"300", eFbxChar, 44},
        {"  -12abc", eFbxInt, 0xFFFFFFF4},
        {"70000", eFbxShort, 70000 & 0xFFFF},
        {"4294967295", eFbxUInt, 4294967295u},
        {"-1", eFbxUInt, 4294967295u},
        {"9223372036854775807", eFbxLongLong, 0x7FFFFFFFFFFFFFFFull},
        {"18446744073709551615", eFbxULongLong, ~0ull},
        {"99999999999", eFbxInt, 0x7FFFFFFF}, // saturates like strtol
        {"abc", eFbxInt, 0},
        {"true", eFbxBool, 1},
        {"True", eFbxBool, 0},
        {"true ", eFbxBool, 0},
        {"7", eFbxEnum, 7},
    };
    for (const Case& c : cases) {
        Value text(eFbxString), destination(c.destination);
        text.As<FbxString>() = c.text;
        // Fills the destination with a nonzero pattern, so a row that expects 0 also proves that
        // the copy wrote something.
        destination.SetBits(0x5A5A5A5A5A5A5A5Aull);
        ASSERT_TRUE(Copy(destination, text)) << c.text;
        EXPECT_EQ(destination.Bits(), c.bits) << c.text;
    }
    struct RealCase {
        const char* text;
        double value;
    };
    // Real numbers are as lenient as integers: unusable text gives 0.0, and a value too large for
    // a double gives infinity instead of a failure.
    const RealCase reals[] = {{"2.5e1", 25.0}, {"-0.5", -0.5}, {"x", 0.0}, {"1e999", HUGE_VAL}};
    for (const RealCase& c : reals) {
        Value text(eFbxString), real(eFbxDouble);
        text.As<FbxString>() = c.text;
        ASSERT_TRUE(Copy(real, text)) << c.text;
        EXPECT_EQ(real.As<double>(), c.value) << c.text;
    }

    Value text(eFbxString), date(eFbxDateTime), blob(eFbxBlob), copy(eFbxString);
    text.As<FbxString>() = "07/03/2021 14:05:09.042";
    ASSERT_TRUE(Copy(date, text));
    EXPECT_TRUE(date.As<FbxDateTime>() == FbxDateTime(7, 3, 2021, 14, 5, 9, 42));
    text.As<FbxString>() = "31/12/1999";
    // Dates are stricter than numbers: text that cannot be used is reported as a failure, and the
    // date read before must survive.
    EXPECT_FALSE(Copy(date, text));
    EXPECT_TRUE(date.As<FbxDateTime>() == FbxDateTime(7, 3, 2021, 14, 5, 9, 42));
    text.As<FbxString>() = "hi";
    ASSERT_TRUE(Copy(blob, text) && Copy(copy, text));
    // Two bytes for "hi": the terminating null of the text is not part of the blob.
    ASSERT_EQ(blob.As<FbxBlob>().Size(), 2);
    EXPECT_EQ(std::memcmp(blob.As<FbxBlob>().Access(), "hi", 2), 0);
    EXPECT_EQ(copy.As<FbxString>(), "hi");
}

TEST(TypeConversion, TimeBlobDistanceAndDateTime) {
    Value time(eFbxTime), real(eFbxDouble), text(eFbxString), blob(eFbxBlob), other(eFbxTime);
    // This tick count is exactly one second, so the same time reads as 1.0 when copied to a double
    // but as 30 when copied to text. The blob gets the 8 raw bytes of the tick count.
    time.As<FbxTime>() = FbxTime(46186158000LL);
    ASSERT_TRUE(Copy(real, time) && Copy(text, time) && Copy(blob, time) && Copy(other, time));
    EXPECT_EQ(real.As<double>(), 1.0);
    EXPECT_EQ(text.As<FbxString>(), "30"); // frame count at the default 30 frames a second
    EXPECT_EQ(blob.As<FbxBlob>().Size(), 8);
    EXPECT_TRUE(other.As<FbxTime>() == time.As<FbxTime>());
    // Infinite time has no frame number, so its text is a placeholder, including the two leading
    // spaces.
    time.As<FbxTime>() = FbxTime(FbxTime::kInfinite);
    ASSERT_TRUE(Copy(text, time));
    EXPECT_EQ(text.As<FbxString>(), "  ---");

    // A blob shares its bytes with the destination and shows as "<blob>".
    Value source(eFbxBlob), target(eFbxBlob);
    source.As<FbxBlob>() = FbxBlob("abc", 3);
    ASSERT_TRUE(Copy(target, source) && Copy(text, source));
    EXPECT_EQ(target.As<FbxBlob>().Access(), source.As<FbxBlob>().Access());
    EXPECT_EQ(text.As<FbxString>(), "<blob>");

    Value distance(eFbxDistance), single(eFbxFloat), half(eFbxHalfFloat), distanceCopy(eFbxDistance);
    // Numbers receive the distance converted to inches, so 2.54 cm becomes 1.0 in the double, the
    // float and the half (0x3C00). Text and distance copies keep the original value and unit; a
    // number alone no longer tells which unit it came from.
    distance.As<FbxDistance>() = FbxDistance(2.54f, FbxSystemUnit::Centimeter);
    ASSERT_TRUE(Copy(real, distance) && Copy(single, distance) && Copy(half, distance) &&
                Copy(text, distance) && Copy(distanceCopy, distance));
    EXPECT_EQ(single.As<float>(), 1.0f);
    EXPECT_EQ(real.As<double>(), 1.0);
    EXPECT_EQ(half.Bits(), 0x3C00u);
    EXPECT_EQ(text.As<FbxString>(), "2.540000 cm");
    EXPECT_TRUE(distanceCopy.As<FbxDistance>() == distance.As<FbxDistance>());

    Value date(eFbxDateTime), dateCopy(eFbxDateTime);
    date.As<FbxDateTime>() = FbxDateTime(1, 2, 2003, 4, 5, 6, 7);
    ASSERT_TRUE(Copy(text, date) && Copy(dateCopy, date));
    EXPECT_EQ(text.As<FbxString>(), "01/02/2003 04:05:06.007");
    EXPECT_TRUE(dateCopy.As<FbxDateTime>() == date.As<FbxDateTime>());
    // A cleared date still converts successfully, but to empty text instead of a row of zeros.
    date.As<FbxDateTime>().Clear();
    ASSERT_TRUE(Copy(text, date));
    EXPECT_EQ(text.As<FbxString>(), "");
}

TEST(TypeConversion, Equality) {
    const float nanf = std::nanf("");
    const double nan = std::nan("");
    // Floats compare as numbers, not as bytes: NaN differs from itself, and the two zeros are
    // equal although their sign bits differ.
    float floats[][2] = {{nanf, nanf}, {0.0f, -0.0f}, {1.0f, 1.0f}};
    EXPECT_FALSE(FbxTypeCompare(&floats[0][0], &floats[0][1], eFbxFloat));
    EXPECT_TRUE(FbxTypeCompare(&floats[1][0], &floats[1][1], eFbxFloat));
    EXPECT_TRUE(FbxTypeCompare(&floats[2][0], &floats[2][1], eFbxFloat));
    double zeros[2] = {0.0, -0.0};
    EXPECT_TRUE(FbxTypeCompare(&zeros[0], &zeros[1], eFbxDouble));
    std::uint16_t halves[2] = {0x0000, 0x8000};
    // Halves compare by their bits, so positive and negative zero differ here, unlike for float
    // and double.
    EXPECT_FALSE(FbxTypeCompare(&halves[0], &halves[1], eFbxHalfFloat));
    unsigned char bools[2] = {1, 5};
    // Bools compare by byte as well: 1 and 5 both mean true but are not equal.
    EXPECT_FALSE(FbxTypeCompare(&bools[0], &bools[1], eFbxBool));
    FbxDouble3 withNan(1, nan, 3);
    // The same object is passed twice, yet the NaN inside makes it unequal; a shortcut for
    // identical addresses would break this.
    EXPECT_FALSE(FbxTypeCompare(&withNan, &withNan, eFbxDouble3));
    FbxDouble2 p(1, 0.0), q(1, -0.0);
    EXPECT_TRUE(FbxTypeCompare(&p, &q, eFbxDouble2));
    FbxTime t1(5), t2(5), t3(6);
    EXPECT_TRUE(FbxTypeCompare(&t1, &t2, eFbxTime));
    EXPECT_FALSE(FbxTypeCompare(&t1, &t3, eFbxTime));
    FbxString s1("a"), s2("a"), s3("b");
    EXPECT_TRUE(FbxTypeCompare(&s1, &s2, eFbxString));
    EXPECT_FALSE(FbxTypeCompare(&s1, &s3, eFbxString));
    FbxBlob b1("xy", 2), b2("xy", 2), b3("xz", 2);
    EXPECT_TRUE(FbxTypeCompare(&b1, &b2, eFbxBlob));
    EXPECT_FALSE(FbxTypeCompare(&b1, &b3, eFbxBlob));
    // The unit within a distance is compared with tolerance: a scale off by 5e-7 still matches,
    // one off by 1e-5 does not.
    FbxDistance d1(1.0f, FbxSystemUnit(1.0)), d2(1.0f, FbxSystemUnit(1.0000005)),
        d3(1.0f, FbxSystemUnit(1.00001));
    EXPECT_TRUE(FbxTypeCompare(&d1, &d2, eFbxDistance));
    EXPECT_FALSE(FbxTypeCompare(&d1, &d3, eFbxDistance));
    FbxDateTime dt1(1, 1, 2000, 0, 0, 0, 0), dt2(1, 1, 2000, 0, 0, 0, 1);
    EXPECT_TRUE(FbxTypeCompare(&dt1, &dt1, eFbxDateTime));
    EXPECT_FALSE(FbxTypeCompare(&dt1, &dt2, eFbxDateTime));
    FbxReference r = nullptr;
    // References are never reported equal, even to themselves, and neither are codes without a
    // type. A false result therefore does not always mean that two values differ.
    EXPECT_FALSE(FbxTypeCompare(&r, &r, eFbxReference));
    EXPECT_FALSE(FbxTypeCompare(&zeros[0], &zeros[0], eFbxUndefined));
    EXPECT_FALSE(FbxTypeCompare(&zeros[0], &zeros[0], eFbxTypeCount));
}

} // namespace
} // namespace fbx
