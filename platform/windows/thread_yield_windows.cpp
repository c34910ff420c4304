/*
 * Gives up the time slice with a zero-length Sleep.
 */
#include "platform/thread_yield.h"

#include <windows.h>

namespace platform {

void YieldThread() { Sleep(0); }

} // namespace platform
