/*
 * Converts numbers to text and back through std::to_chars and std::from_chars, and narrows doubles
 * without undefined casts. The integer parsers share one scanner that collects sign, magnitude and
 * overflow in a DigitScan; two templates then clamp that result to the wanted type. ParseDouble
 * walks the text itself to find where the number ends and how large it is, and leaves the rounding
 * to from_chars. Nothing is kept between calls.
 */
#include "fbx/core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace fbx {

namespace {

// The longest "%f" text of a double: sign, 309 integer digits, point, six decimals.
constexpr int kFixedBufferSize = 400;

std::string ToCharsText(double value, std::chars_format format, int precision) {
    char buffer[kFixedBufferSize];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (result.ec != std::errc())
        return std::string();
    return std::string(buffer, result.ptr);
}

// Reads sign and digits after the leading white space; magnitude saturates
// at limit + 1 so that callers can detect overflow.
struct DigitScan {
    bool negative = false;
    bool anyDigit = false;
    bool overflow = false;
    std::uint64_t magnitude = 0;
    const char* end = nullptr;
};

// Without digits, end stays at text even when blanks or a sign were passed, so "  +x" consumes
// nothing.
DigitScan ScanDigits(const char* text) {
    DigitScan scan;
    scan.end = text;
    if (!text)
        return scan;
    const char* p = text;
    while (IsBlankChar(*p))
        ++p;
    if (*p == '+' || *p == '-') {
        scan.negative = *p == '-';
        ++p;
    }
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    // The loop goes on after an overflow so that end lands behind the whole number; the overflow
    // flag is not cleared again.
    for (; IsDigitChar(*p); ++p) {
        scan.anyDigit = true;
        unsigned digit = static_cast<unsigned>(*p - '0');
        // Tests the step before it is made. With magnitude 1844674407370955161 a digit 5 still
        // fits and gives 2^64 - 1, while a digit 6 sets overflow.
        if (scan.magnitude > (kMax - digit) / 10)
            scan.overflow = true;
        else
            scan.magnitude = scan.magnitude * 10 + digit;
    }
    if (scan.anyDigit)
        scan.end = p;
    return scan;
}

template <typename Signed> Signed ParseSigned(const char* text, const char** end) {
    DigitScan scan = ScanDigits(text);
    if (end)
        *end = scan.end;
    if (!scan.anyDigit)
        return 0;
    constexpr Signed kMin = std::numeric_limits<Signed>::min();
    constexpr Signed kMax = std::numeric_limits<Signed>::max();
    const std::uint64_t maxMagnitude = static_cast<std::uint64_t>(kMax);
    if (scan.negative) {
        // The minimum's magnitude is one above maxMagnitude, so "-2147483648" read as 32 bits
        // takes this branch and still gets its exact value. What remains can be negated without
        // overflow.
        if (scan.overflow || scan.magnitude > maxMagnitude)
            return kMin;
        return static_cast<Signed>(-static_cast<Signed>(scan.magnitude));
    }
    if (scan.overflow || scan.magnitude > maxMagnitude)
        return kMax;
    return static_cast<Signed>(scan.magnitude);
}

template <typename Unsigned> Unsigned ParseUnsigned(const char* text, const char** end) {
    DigitScan scan = ScanDigits(text);
    if (end)
        *end = scan.end;
    if (!scan.anyDigit)
        return 0;
    constexpr Unsigned kMax = std::numeric_limits<Unsigned>::max();
    // Tested before the sign, so a magnitude that is too large gives the maximum with a minus as
    // well.
    if (scan.overflow || scan.magnitude > kMax)
        return kMax;
    Unsigned value = static_cast<Unsigned>(scan.magnitude);
    // For 32 bits "-1" gives 4294967295.
    return scan.negative ? static_cast<Unsigned>(Unsigned(0) - value) : value;
}

} // namespace

std::string FormatInt(std::int64_t value) {
    // Sign and 19 digits are the longest case, so to_chars has room enough and result.ec needs no
    // test.
    char buffer[24];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatFixed(double value) { return ToCharsText(value, std::chars_format::fixed, 6); }

std::string FormatGeneral(double value) { return ToCharsText(value, std::chars_format::general, 6); }

std::string FormatIntPadded(std::int64_t value, int width) {
    std::string digits = FormatInt(value);
    bool negative = value < 0;
    int length = static_cast<int>(digits.size());
    if (length >= width)
        return digits;
    std::string padded;
    padded.reserve(static_cast<size_t>(width));
    // The minus goes in front of the zeros and is then skipped in digits: -42 with width 5 is put
    // together from "-", "00" and "42".
    if (negative)
        padded.push_back('-');
    padded.append(static_cast<size_t>(width - length), '0');
    padded.append(digits, negative ? 1 : 0, std::string::npos);
    return padded;
}

std::int32_t ParseInt32(const char* text, const char** end) { return ParseSigned<std::int32_t>(text, end); }
std::int64_t ParseInt64(const char* text, const char** end) { return ParseSigned<std::int64_t>(text, end); }
std::uint32_t ParseUInt32(const char* text, const char** end) {
    return ParseUnsigned<std::uint32_t>(text, end);
}
std::uint64_t ParseUInt64(const char* text, const char** end) {
    return ParseUnsigned<std::uint64_t>(text, end);
}

bool ParseDouble(const char* text, double& value, const char** end) {
    value = 0.0;
    if (end)
        *end = text;
    if (!text)
        return false;
    const char* p = text;
    while (IsBlankChar(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const char* mantissa = p;
    // Decimal exponent of the first significant digit, to tell overflow from
    // underflow when the value leaves the double range.
    long long leadExponent = 0;
    // The value is 0.d... times ten to the power leadExponent: "123" gives 3 and "0.001" gives -2.
    // Zeros in front of the point do not count.
    bool significant = false;
    int digits = 0;
    for (; IsDigitChar(*p); ++p, ++digits) {
        if (significant)
            ++leadExponent;
        else if (*p != '0') {
            significant = true;
            leadExponent = 1;
        }
    }
    if (*p == '.') {
        ++p;
        for (; IsDigitChar(*p); ++p, ++digits) {
            if (!significant) {
                if (*p != '0')
                    significant = true;
                else
                    --leadExponent;
            }
        }
    }
    if (digits == 0)
        return false;
    const char* numberEnd = p;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        bool expNegative = false;
        if (*q == '+' || *q == '-') {
            expNegative = *q == '-';
            ++q;
        }
        // An exponent mark without digits is not part of the number: "2em" yields 2 and leaves end
        // at the 'e'.
        if (IsDigitChar(*q)) {
            long long exponent = 0;
            // The cap keeps exponent below 10^9 however many digits follow, while the remaining
            // digits are still consumed.
            for (; IsDigitChar(*q); ++q)
                if (exponent < 100000000)
                    exponent = exponent * 10 + (*q - '0');
            leadExponent += expNegative ? -exponent : exponent;
            numberEnd = q;
        }
    }
    double magnitude = 0.0;
    std::from_chars_result result =
        std::from_chars(mantissa, numberEnd, magnitude, std::chars_format::general);
    // from_chars reports overflow and underflow with this one code and leaves magnitude untouched.
    // "1e400" has leadExponent 401 and becomes infinity; "1e-400" has -399 and becomes zero.
    if (result.ec == std::errc::result_out_of_range)
        magnitude = leadExponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (result.ec != std::errc())
        return false;
    // Negating after the conversion keeps the sign of "-0".
    value = negative ? -magnitude : magnitude;
    if (end)
        *end = numberEnd;
    return true;
}

std::int64_t SaturatingToInt64(double value) {
    if (std::isnan(value))
        return 0;
    // 2^63 is exact in double; everything below it in magnitude converts.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value < -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::int32_t SaturatingToInt32(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0)
        return std::numeric_limits<std::int32_t>::max();
    // The cast cuts fractions toward zero, so -2147483648.5 still converts to the minimum; the
    // limit is therefore one lower.
    if (value <= -2147483649.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::uint64_t SaturatingToUInt64(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 18446744073709551616.0)
        return std::numeric_limits<std::uint64_t>::max();
    if (value >= 0.0)
        return static_cast<std::uint64_t>(value);
    // Negative values wrap as the signed conversion does.
    return static_cast<std::uint64_t>(SaturatingToInt64(value));
}

float RoundToFloat(double value) {
    constexpr double kFloatMax = static_cast<double>(std::numeric_limits<float>::max());
    if (std::isnan(value) || std::fabs(value) <= kFloatMax)
        return static_cast<float>(value);
    // Halfway between FLT_MAX and 2^128 rounds to infinity (FLT_MAX is odd).
    constexpr double kOverflowThreshold = 340282356779733661637539395458142568448.0; // 2^128 - 2^103
    // 3.4028235e38 lies above FLT_MAX but below the halfway point and returns to FLT_MAX;
    // 3.4028236e38 becomes infinity.
    float bound = std::fabs(value) >= kOverflowThreshold ? std::numeric_limits<float>::infinity()
                                                         : std::numeric_limits<float>::max();
    return value < 0 ? -bound : bound;
}

} // namespace fbx
