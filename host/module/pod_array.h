/*
 * Keeps values in one block that at least doubles when full, taken from malloc while small and
 * from the platform's large-block functions from 1 MiB on. Which of the two owns the block is not
 * stored but worked out from the capacity, so data_ and capacity_ must change together. Additions
 * go through Grow when space runs out, and copying, moving and clearing are built on append, swap
 * and Release.
 */
#pragma once
// A growable array of trivially copyable values. Once large, its block comes
// from the system and grows without its values being copied (see
// platform/large_blocks.h), so that an array filled one value at a time has
// its memory written once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/large_blocks.h"

namespace cvhost {

template <class T> class PodArray {
    static_assert(std::is_trivially_copyable<T>::value, "values are moved as bytes");

public:
    PodArray() = default;
    PodArray(const PodArray& other) { append(other.data(), other.size()); }
    PodArray(PodArray&& other) noexcept { swap(other); }
    // The old block is freed before the copy is made, so if the allocation throws, this array is
    // left empty.
    PodArray& operator=(const PodArray& other) {
        if (this != &other) {
            clear();
            append(other.data(), other.size());
        }
        return *this;
    }
    PodArray& operator=(PodArray&& other) noexcept {
        if (this != &other) {
            // The temporary takes the other array's block, leaving that array empty, and after the
            // swap it frees this array's old block.
            PodArray gone(std::move(other));
            swap(gone);
        }
        return *this;
    }
    ~PodArray() { Release(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }

    void push_back(const T& value) {
        if (size_ == capacity_)
            Grow(size_ + 1);
        data_[size_++] = value;
    }
    // The values may lie in this array.
    void append(const T* values, std::size_t count) {
        if (count == 0)
            return;
        if (count > capacity_ - size_) {
            // Grow may free or move the block that values points into, so its position is kept as
            // an offset and turned back into a pointer afterwards. The addresses are compared as
            // integers because ordering pointers into unrelated blocks is not defined by the
            // language.
            const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(values);
            const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(data_);
            const bool inside = data_ != nullptr && at >= start && at < start + size_ * sizeof(T);
            const std::size_t offset = inside ? (at - start) / sizeof(T) : 0;
            Grow(size_ + count);
            if (inside)
                values = data_ + offset;
        }
        std::memmove(data_ + size_, values, count * sizeof(T));
        size_ += count;
    }
    void append(std::size_t count, const T& value) {
        if (count > capacity_ - size_)
            Grow(size_ + count);
        for (std::size_t i = 0; i < count; ++i)
            data_[size_ + i] = value;
        size_ += count;
    }
    // Keeps the first `count` values, or appends copies of `value`.
    void resize(std::size_t count, const T& value = T()) {
        // Shrinking keeps the capacity; only clear gives the memory back.
        if (count <= size_)
            size_ = count;
        else
            append(count - size_, value);
    }
    void clear() {
        // Release reads the capacity to choose how to free, so the fields are reset after it.
        Release();
        data_ = nullptr;
        size_ = capacity_ = 0;
    }
    void swap(PodArray& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    // Blocks of at least this size come from the system.
    static constexpr std::size_t kLargeBlock = std::size_t(1) << 20;

    // Must give the same answer at release as at allocation. For floats, a capacity of 131072 is
    // 512 KiB and comes from malloc, while 262144 is exactly 1 MiB and is large.
    bool IsLarge() const { return capacity_ * sizeof(T) >= kLargeBlock; }
    void Release() {
        if (IsLarge())
            platform::FreeLargeBlock(data_, capacity_ * sizeof(T));
        else
            std::free(data_);
    }
    void Grow(std::size_t needed) {
        // Callers pass more than the current capacity, so this limit also keeps the doubling and
        // the byte count below from overflowing.
        if (needed > static_cast<std::size_t>(-1) / sizeof(T) / 2)
            throw std::bad_alloc();
        std::size_t capacity = capacity_ < 8 ? 8 : 2 * capacity_;
        if (capacity < needed)
            capacity = needed;
        const std::size_t bytes = capacity * sizeof(T);
        T* grown = nullptr;
        if (bytes >= kLargeBlock && IsLarge()) {
            grown = static_cast<T*>(platform::ResizeLargeBlock(data_, capacity_ * sizeof(T), bytes));
        } else {
            grown = static_cast<T*>(bytes >= kLargeBlock ? platform::AllocateLargeBlock(bytes)
                                                         : std::malloc(bytes));
            if (grown != nullptr && size_ > 0)
                std::memcpy(grown, data_, size_ * sizeof(T));
            // Frees the old block through the old data_ and capacity_, so it has to run before
            // they are replaced. If the allocation failed, the old block and its values remain.
            if (grown != nullptr)
                Release();
        }
        if (grown == nullptr)
            throw std::bad_alloc();
        data_ = grown;
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace cvhost
