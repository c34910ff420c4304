/*
 * Remembers the mode in one process-wide variable, so nested scopes must end in reverse order.
 */
#include "platform/error_mode.h"

namespace platform {

namespace {

unsigned g_mode = 0;

} // namespace

unsigned GetErrorMode() { return g_mode; }

ErrorModeScope::ErrorModeScope(unsigned mode) : previous_(g_mode) { g_mode = mode; }

ErrorModeScope::~ErrorModeScope() { g_mode = previous_; }

} // namespace platform
