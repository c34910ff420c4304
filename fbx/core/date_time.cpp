/*
 * Keeps a calendar date and time in narrow integer fields and converts it to and from one text
 * form. Writing pads each number to its width; reading follows scanf's rules through two helpers
 * that move a shared cursor along the text, so unpadded numbers and blanks before a number are
 * accepted too. A cleared value has month and day 0, so it counts as invalid and prints as empty
 * text, which does not read back.
 */
#include "fbx/core/date_time.h"

#include <chrono>
#include <ctime>

#include "fbx/core/number_text.h"
#include "platform/calendar_time.h"

namespace fbx {

namespace {

// scanf's "%<width>d": skips white space, then reads at most width
// characters of an optional sign and digits; false without a digit.
bool ReadField(const char*& p, int width, int& value) {
    while (IsBlankChar(*p))
        ++p;
    // Digits are read through a second cursor, so a failed read leaves p at the first character
    // after the blanks.
    const char* q = p;
    bool negative = false;
    if (*q == '+' || *q == '-') {
        negative = *q == '-';
        ++q;
        // The sign uses up one character of the width: with width 2, "-45" gives -4 and leaves the
        // 5 unread.
        --width;
    }
    int magnitude = 0;
    int digits = 0;
    for (; digits < width && IsDigitChar(*q); ++q, ++digits)
        magnitude = magnitude * 10 + (*q - '0');
    if (digits == 0)
        return false;
    value = negative ? -magnitude : magnitude;
    p = q;
    return true;
}

// A literal of the format: a blank matches any run of white space, another
// character itself.
bool ReadLiteral(const char*& p, char literal) {
    // The run may be empty, so a blank in the format cannot fail.
    if (literal == ' ') {
        while (IsBlankChar(*p))
            ++p;
        return true;
    }
    if (*p != literal)
        return false;
    ++p;
    return true;
}

inline std::int8_t Narrow8(int value) { return static_cast<std::int8_t>(value); }

} // namespace

FbxDateTime::FbxDateTime(int day, int month, int year, int hour, int minute, int second, int millisecond) {
    SetDate(day, month, year);
    SetTime(hour, minute, second, millisecond);
}

void FbxDateTime::Clear() { *this = FbxDateTime(); }

// Only the low bits are kept: a day of 257 is stored as 1, and IsValid sees the stored number.
void FbxDateTime::SetDate(int day, int month, int year) {
    day_ = Narrow8(day);
    month_ = Narrow8(month);
    year_ = static_cast<std::int16_t>(year);
}

void FbxDateTime::SetTime(int hour, int minute, int second, int millisecond) {
    hour_ = Narrow8(hour);
    minute_ = Narrow8(minute);
    second_ = Narrow8(second);
    millisecond_ = static_cast<std::int16_t>(millisecond);
}

bool FbxDateTime::IsValid() const {
    // The day is not checked against the month, so 31 February passes.
    return month_ >= 1 && month_ <= 12 && day_ >= 1 && day_ <= 31 && hour_ >= 0 && hour_ <= 23 &&
           minute_ >= 0 && minute_ <= 59 && second_ >= 0 && second_ <= 59 && millisecond_ >= 0 &&
           millisecond_ <= 999;
}

FbxString FbxDateTime::ToString() const {
    if (!IsValid())
        return FbxString();
    return FormatIntPadded(day_, 2) + "/" + FormatIntPadded(month_, 2) + "/" + FormatIntPadded(year_, 4) +
           " " + FormatIntPadded(hour_, 2) + ":" + FormatIntPadded(minute_, 2) + ":" +
           FormatIntPadded(second_, 2) + "." + FormatIntPadded(millisecond_, 3);
}

bool FbxDateTime::FromString(const char* text) {
    if (!text)
        return false;
    // "%02d/%02d/%04d %02d:%02d:%02d.%03d"
    struct Field {
        int width;
        char after;
    };
    // An after of 0 ends the format, so text behind the milliseconds is not looked at. "07/03/2024
    // 09:05:02.45" gives 7, 3, 2024, 9, 5, 2 and 45, the last meaning 45 milliseconds, not 450.
    const Field fields[7] = {{2, '/'}, {2, '/'}, {4, ' '}, {2, ':'}, {2, ':'}, {2, '.'}, {3, 0}};
    int values[7] = {};
    const char* p = text;
    for (int i = 0; i < 7; ++i) {
        if (!ReadField(p, fields[i].width, values[i]))
            return false;
        if (fields[i].after && !ReadLiteral(p, fields[i].after))
            return false;
    }
    FbxDateTime parsed(values[0], values[1], values[2], values[3], values[4], values[5], values[6]);
    // Range-check the numbers themselves: narrowing could make an invalid
    // number look valid.
    const bool inRange = values[1] >= 1 && values[1] <= 12 && values[0] >= 1 && values[0] <= 31 &&
                         values[3] >= 0 && values[3] <= 23 && values[4] >= 0 && values[4] <= 59 &&
                         values[5] >= 0 && values[5] <= 59 && values[6] >= 0 && values[6] <= 999;
    if (!inRange)
        return false;
    *this = parsed;
    return true;
}

void FbxDateTime::SetFromSystemTime() {
    using namespace std::chrono;
    // One reading serves both the calendar fields and the milliseconds, so the clock cannot move
    // on between them.
    const system_clock::time_point now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm utc{};
    platform::ToUniversalTime(seconds, utc);
    const int millisecond =
        static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    // std::tm counts months from 0 and years from 1900: 2 and 124 mean March 2024.
    SetDate(utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900);
    SetTime(utc.tm_hour, utc.tm_min, utc.tm_sec, millisecond);
}

bool FbxDateTime::operator==(const FbxDateTime& other) const {
    return millisecond_ == other.millisecond_ && year_ == other.year_ && month_ == other.month_ &&
           day_ == other.day_ && hour_ == other.hour_ && minute_ == other.minute_ && second_ == other.second_;
}

} // namespace fbx
