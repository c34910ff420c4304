#pragma once
// Large blocks of memory: advice to the system on how a block is about to be
// used, and blocks taken from the system directly, which grow without their
// contents being copied.
#include <cstddef>

namespace platform {

// The block, just allocated, is about to be written whole: where the system
// can, it backs the block with large pages, so that filling it takes far
// fewer page faults. Blocks of 2 MiB and less are left as they are.
// Nothing the program can observe changes.
void AdviseLargeWrite(void* block, std::size_t bytes);

// Whether PrepareLargeWrite can do anything on this system.
bool CanPrepareLargeWrite();
// Gives the whole pages inside the block their memory now, as a first write
// would, without changing a byte of them: threads that write the block
// afterwards take no page faults there. Any thread may prepare any part of a
// block while others write it. Does nothing where the system offers no such
// step (see CanPrepareLargeWrite).
void PrepareLargeWrite(void* block, std::size_t bytes);

// A block of at least `bytes` zero bytes, advised as above; null when the
// memory cannot be had.
void* AllocateLargeBlock(std::size_t bytes);
// The block grown (or shrunk) to `newBytes`, perhaps at another address,
// its first bytes kept and new ones zero; null, with the block unchanged,
// when the memory cannot be had.
void* ResizeLargeBlock(void* block, std::size_t oldBytes, std::size_t newBytes);
void FreeLargeBlock(void* block, std::size_t bytes);

} // namespace platform
