#pragma once
// Where a large read from a file is best placed in memory. On some
// processors the system copies a read's bytes several times slower when
// they land at another offset within a 64-byte line than the one they hold
// in the file (1.6 against 8 GB/s measured); a block with this much room to
// spare takes every read at the matching offset.
#include <cstddef>
#include <cstdint>

namespace fbx {

constexpr std::size_t kFbxIOReadPlacement = 64;

// The offset into `block` at which the bytes from file position `position` on land best.
inline std::size_t FbxIOReadOffset(const void* block, uint64_t position) {
    return static_cast<std::size_t>((position - reinterpret_cast<std::uintptr_t>(block)) &
                                    (kFbxIOReadPlacement - 1));
}

} // namespace fbx
