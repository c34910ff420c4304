#pragma once
// Calendar fields of a moment, without the buffer that std::localtime and
// std::gmtime share between callers.
#include <ctime>

namespace platform {

// The moment in the process's time zone; false when the system cannot convert it.
bool ToLocalTime(std::time_t moment, std::tm& out);

// The moment in UTC; false when the system cannot convert it.
bool ToUniversalTime(std::time_t moment, std::tm& out);

} // namespace platform
