/*
 * Breaks a time into local or UTC calendar fields; the _s calls return zero on success.
 */
#include "platform/calendar_time.h"

namespace platform {

bool ToLocalTime(std::time_t moment, std::tm& out) { return localtime_s(&out, &moment) == 0; }

bool ToUniversalTime(std::time_t moment, std::tm& out) { return gmtime_s(&out, &moment) == 0; }

} // namespace platform
