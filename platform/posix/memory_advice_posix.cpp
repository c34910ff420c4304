#include "platform/memory_advice.h"

#include <sys/mman.h>

#include <cstdint>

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

} // namespace platform
