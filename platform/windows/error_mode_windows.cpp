#include <windows.h>
// <windows.h> declares ::GetErrorMode; ours lives in namespace platform.

#include "platform/error_mode.h"

namespace platform {

unsigned GetErrorMode() { return ::GetErrorMode(); }

ErrorModeScope::ErrorModeScope(unsigned mode) : previous_(SetErrorMode(mode)) {}

ErrorModeScope::~ErrorModeScope() { SetErrorMode(previous_); }

} // namespace platform
