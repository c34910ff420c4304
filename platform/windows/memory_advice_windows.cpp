#include "platform/memory_advice.h"

namespace platform {

// Large pages need a privilege that processes do not have by default: the
// system's own paging serves.
void AdviseLargeWrite(void*, std::size_t) {}

} // namespace platform
