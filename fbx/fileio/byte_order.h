#pragma once
// Unaligned little- or big-endian loads of file bytes, and in-place reversal
// of array elements.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fbx {

template <typename T> inline T ReverseBytes(T value) {
    static_assert(sizeof(T) <= 8, "scalar");
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i) {
        uint8_t t = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = t;
    }
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Reads a T stored in file order; byteSwap reverses it.
template <typename T> inline T LoadValue(const uint8_t* bytes, bool byteSwap) {
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return byteSwap ? ReverseBytes(value) : value;
}

// Reverses each of `count` elements of `size` bytes (2, 4 or 8) in place.
void ReverseElements(uint8_t* data, size_t count, size_t size);

} // namespace fbx
