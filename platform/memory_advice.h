#pragma once
// Advice to the system on how a large block of memory is about to be used.
#include <cstddef>

namespace platform {

// The block, just allocated, is about to be written whole: where the system
// can, it backs the block with large pages, so that filling it takes far
// fewer page faults. Blocks of 2 MiB and less are left as they are.
// Nothing the program can observe changes.
void AdviseLargeWrite(void* block, std::size_t bytes);

} // namespace platform
