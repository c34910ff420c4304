#pragma once

namespace platform {

// Gives up the rest of the time slice: the zero-length sleep of a spin lock.
void YieldThread();

} // namespace platform
