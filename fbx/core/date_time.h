#pragma once
// A calendar date and time of day to the millisecond. Valid when month is
// 1..12, day 1..31, hour 0..23, minute and second 0..59 and millisecond
// 0..999; the year may hold any value.
#include <cstdint>

#include "fbx/core/fbx_types.h"

namespace fbx {

class FbxDateTime {
public:
    FbxDateTime() = default;
    FbxDateTime(int day, int month, int year, int hour, int minute, int second, int millisecond);

    void Clear();
    void SetDate(int day, int month, int year);
    void SetTime(int hour, int minute, int second, int millisecond);
    bool IsValid() const;

    // "dd/mm/yyyy hh:mm:ss.mmm"; empty for an invalid value.
    FbxString ToString() const;
    // Reads the ToString form; false, the value unchanged, unless all seven
    // numbers are read and the result is valid.
    bool FromString(const char* text);
    // The current time of the system clock in UTC.
    void SetFromSystemTime();

    bool operator==(const FbxDateTime& other) const;
    bool operator!=(const FbxDateTime& other) const { return !(*this == other); }

private:
    std::int16_t millisecond_ = 0;
    std::int16_t year_ = 0;
    std::int8_t month_ = 0;
    std::int8_t day_ = 0;
    std::int8_t hour_ = 0;
    std::int8_t minute_ = 0;
    std::int8_t second_ = 0;
};

static_assert(sizeof(FbxDateTime) == 10, "a date-time is nine bytes and one of padding");

} // namespace fbx
