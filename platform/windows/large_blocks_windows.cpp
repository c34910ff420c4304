#include "platform/large_blocks.h"

#include <cstdlib>
#include <cstring>

namespace platform {

// Large pages need a privilege that processes do not have by default: the
// system's own paging serves.
void AdviseLargeWrite(void*, std::size_t) {}

// The system has no step that commits pages without writing them.
bool CanPrepareLargeWrite() { return false; }
void PrepareLargeWrite(void*, std::size_t) {}

void* AllocateLargeBlock(std::size_t bytes) { return std::calloc(bytes == 0 ? 1 : bytes, 1); }

void* ResizeLargeBlock(void* block, std::size_t oldBytes, std::size_t newBytes) {
    void* grown = std::realloc(block, newBytes == 0 ? 1 : newBytes);
    if (grown != nullptr && newBytes > oldBytes)
        std::memset(static_cast<char*>(grown) + oldBytes, 0, newBytes - oldBytes);
    return grown;
}

void FreeLargeBlock(void* block, std::size_t) { std::free(block); }

} // namespace platform
