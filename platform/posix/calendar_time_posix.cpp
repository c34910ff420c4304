/*
 * Converts through localtime_r and gmtime_r, which fill the caller's own tm.
 */
#include "platform/calendar_time.h"

namespace platform {

bool ToLocalTime(std::time_t moment, std::tm& out) { return localtime_r(&moment, &out) != nullptr; }

bool ToUniversalTime(std::time_t moment, std::tm& out) { return gmtime_r(&moment, &out) != nullptr; }

} // namespace platform
