// Calendar fields of moments, in UTC and in the process's time zone.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/calendar_time.h"

namespace {

TEST(CalendarTime, UniversalTimeFields) {
    struct Case {
        std::time_t moment;
        int year, month, day, hour, minute, second, weekday;
    };
    // The rows cover the epoch, a leap day in a century year and the last second that fits a
    // signed 32-bit count. Weekdays count from Sunday as 0, so Thursday is 4.
    const Case cases[] = {
        {0, 1970, 1, 1, 0, 0, 0, 4},
        {951782400, 2000, 2, 29, 0, 0, 0, 2},
        {1234567890, 2009, 2, 13, 23, 31, 30, 5},
        {2147483647, 2038, 1, 19, 3, 14, 7, 2},
        {4102444799, 2099, 12, 31, 23, 59, 59, 4}, // past the 32-bit range
    };
    for (const Case& c : cases) {
        std::tm t{};
        // A failed conversion ends the test here, before fields that were not filled are compared.
        ASSERT_TRUE(platform::ToUniversalTime(c.moment, t)) << c.moment;
        EXPECT_EQ(t.tm_year + 1900, c.year) << c.moment;
        EXPECT_EQ(t.tm_mon + 1, c.month) << c.moment;
        EXPECT_EQ(t.tm_mday, c.day) << c.moment;
        EXPECT_EQ(t.tm_hour, c.hour) << c.moment;
        EXPECT_EQ(t.tm_min, c.minute) << c.moment;
        EXPECT_EQ(t.tm_sec, c.second) << c.moment;
        EXPECT_EQ(t.tm_wday, c.weekday) << c.moment;
    }
}

TEST(CalendarTime, LocalTimeIsTheMomentInTheTimeZone) {
    for (std::time_t moment : {std::time_t(86400), std::time_t(951782400), std::time_t(1234567890)}) {
        std::tm t{};
        ASSERT_TRUE(platform::ToLocalTime(moment, t)) << moment;
        // mktime reads the fields as local time and undoes the conversion, so the test needs no
        // expected fields and holds in whatever zone the process runs.
        EXPECT_EQ(std::mktime(&t), moment) << moment;
    }
}

} // namespace
