#pragma once
// Number formatting and parsing that never depends on the process locale
// (a host may run under a decimal comma) and never overflows a buffer.
// The forms are those of printf's "%d", "%f" and "%g" and of strtol/strtod
// restricted to decimal text.
#include <cstdint>
#include <string>

namespace fbx {

// "%d".
std::string FormatInt(std::int64_t value);
// "%f": six decimals; "inf", "-inf", "nan" or "-nan" for non-finite values.
std::string FormatFixed(double value);
// "%g" with six significant digits.
std::string FormatGeneral(double value);
// "%0<width>d": at least width characters, the sign counting among them.
std::string FormatIntPadded(std::int64_t value, int width);

// Integer parses: skip leading white space, accept one sign, read decimal
// digits up to the first other character. Text without digits gives 0 and
// *end == text. Overflow saturates like strtol; the unsigned forms negate a
// leading minus in unsigned arithmetic like strtoul.
std::int32_t ParseInt32(const char* text, const char** end = nullptr);
std::uint32_t ParseUInt32(const char* text, const char** end = nullptr);
std::int64_t ParseInt64(const char* text, const char** end = nullptr);
std::uint64_t ParseUInt64(const char* text, const char** end = nullptr);

// Skips white space, then reads a sign, digits with an optional decimal point
// and an optional exponent ("e" or "E" with a signed integer), correctly
// rounded; overflow gives an infinity, underflow a zero. Returns false (value
// 0.0, *end == text) when no number starts there.
bool ParseDouble(const char* text, double& value, const char** end = nullptr);

// printf-style white space: blank, \t, \n, \v, \f, \r.
inline bool IsBlankChar(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// Conversions whose C++ cast would be undefined for NaN or out-of-range
// values: NaN gives 0, out-of-range values saturate.
std::int64_t SaturatingToInt64(double value);
std::int32_t SaturatingToInt32(double value);
std::uint64_t SaturatingToUInt64(double value);
// A double rounded to float as IEEE 754 rounds it (beyond the float range an
// infinity), without the cast's undefined overflow.
float RoundToFloat(double value);

} // namespace fbx
