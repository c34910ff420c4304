/*
 * Lets other threads run by giving up the processor through sched_yield.
 */
#include "platform/thread_yield.h"

#include <sched.h>

namespace platform {

void YieldThread() { sched_yield(); }

} // namespace platform
