#include "platform/large_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Transparent large pages are 2 MiB; a smaller block holds none whole.
constexpr std::uintptr_t kLargePage = std::uintptr_t(1) << 21;
constexpr std::size_t kSmallestAdvised = std::size_t(2) << 20;

} // namespace

void AdviseLargeWrite(void* block, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    if (block == nullptr || bytes < kSmallestAdvised)
        return;
    // Only whole large pages inside the block: memory around it belongs to others.
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kLargePage - 1);
    if (first < last)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

bool CanPrepareLargeWrite() {
#if defined(MADV_POPULATE_WRITE)
    return true;
#else
    return false;
#endif
}

void PrepareLargeWrite(void* block, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    if (block == nullptr || bytes < page || page == 0)
        return;
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t last = (start + bytes) & ~(page - 1);
    // A kernel without the step refuses it; the pages then come with the writes.
    if (first < last)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)bytes;
#endif
}

void* AllocateLargeBlock(std::size_t bytes) {
    if (bytes == 0)
        bytes = 1;
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    AdviseLargeWrite(block, bytes);
    return block;
}

void* ResizeLargeBlock(void* block, std::size_t oldBytes, std::size_t newBytes) {
    if (block == nullptr)
        return AllocateLargeBlock(newBytes);
    if (newBytes == 0)
        newBytes = 1;
#if defined(MREMAP_MAYMOVE)
    // The pages move to the new place as they are: nothing is copied.
    void* moved = mremap(block, oldBytes, newBytes, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED)
        return nullptr;
    AdviseLargeWrite(moved, newBytes);
    return moved;
#else
    void* grown = AllocateLargeBlock(newBytes);
    if (grown == nullptr)
        return nullptr;
    std::memcpy(grown, block, oldBytes < newBytes ? oldBytes : newBytes);
    FreeLargeBlock(block, oldBytes);
    return grown;
#endif
}

void FreeLargeBlock(void* block, std::size_t bytes) {
    if (block != nullptr)
        munmap(block, bytes == 0 ? 1 : bytes);
}

} // namespace platform
