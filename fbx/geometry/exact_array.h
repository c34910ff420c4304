#pragma once
// The resize rule of the geometry's plain arrays: exactly `count` elements,
// the first ones kept, new ones zero, the storage freed at 0. False, and
// the array unchanged, for a negative count or when the memory cannot be had.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/large_blocks.h"

namespace fbx {

// Runs on a block just allocated for a whole array, before any value is
// written into it: a reader about to fill a large array may have the
// block's pages given their memory on several threads at once.
using FbxBlockPrepare = std::function<void(void* block, std::size_t bytes)>;

template <class T>
bool ResizeExact(std::vector<T>& values, long long count, const FbxBlockPrepare& prepare = nullptr) {
    if (count < 0)
        return false;
    const std::size_t size = static_cast<std::size_t>(count);
    if (size == values.size() && size == values.capacity())
        return true;
    try {
        std::vector<T> resized;
        resized.reserve(size);
        platform::AdviseLargeWrite(resized.data(), size * sizeof(T));
        if (prepare && size > 0)
            prepare(resized.data(), size * sizeof(T));
        resized.resize(size);
        std::copy_n(values.begin(), std::min(size, values.size()), resized.begin());
        values.swap(resized);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

} // namespace fbx
