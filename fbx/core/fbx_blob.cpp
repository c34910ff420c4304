/*
 * Holds a block of bytes that copies share through a separately allocated count. Copying adds a
 * reference, and Modify gives a blob its own buffer before the caller writes. An empty blob has a
 * null count, null data and size 0. The count is a plain integer, so blobs sharing a buffer must
 * not be copied or destroyed on different threads at once.
 */
#include "fbx/core/fbx_blob.h"

#include <cstring>
#include <new>
#include <utility>

namespace fbx {

FbxBlob::FbxBlob(int size) {
    if (size > 0)
        MakeBuffer(nullptr, size);
}

FbxBlob::FbxBlob(const void* data, int size) {
    if (data && size > 0)
        MakeBuffer(data, size);
}

FbxBlob::FbxBlob(const FbxBlob& other) : count_(other.count_), data_(other.data_), size_(other.size_) {
    if (count_)
        ++*count_;
}

FbxBlob::FbxBlob(FbxBlob&& other) noexcept
    : count_(std::exchange(other.count_, nullptr)), data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

FbxBlob& FbxBlob::operator=(const FbxBlob& other) {
    // Equal pointers mean the same shared buffer or two empty blobs, so no count has to change.
    if (this == &other || data_ == other.data_)
        return *this;
    if (other.count_)
        ++*other.count_;
    Release();
    count_ = other.count_;
    data_ = other.data_;
    size_ = other.size_;
    return *this;
}

FbxBlob& FbxBlob::operator=(FbxBlob&& other) noexcept {
    if (this != &other) {
        Release();
        count_ = std::exchange(other.count_, nullptr);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

FbxBlob::~FbxBlob() { Release(); }

void FbxBlob::Assign(const void* data, int size) {
    // Copy before dropping the reference: the source may be our own buffer.
    if (!data || size <= 0 || !MakeBuffer(data, size))
        Release();
}

// With two owners the count is 2: the copy starts at 1 and the old count drops to 1. If allocation
// fails, this blob becomes empty and returns null, while the other owner keeps its bytes.
void* FbxBlob::Modify() {
    if (count_ && *count_ >= 2 && !MakeBuffer(data_, size_))
        Release();
    return data_;
}

bool FbxBlob::operator==(const FbxBlob& other) const {
    if (size_ != other.size_)
        return false;
    return size_ == 0 || data_ == other.data_ ||
           std::memcmp(data_, other.data_, static_cast<size_t>(size_)) == 0;
}

void FbxBlob::Release() {
    if (count_ && --*count_ == 0) {
        delete count_;
        delete[] data_;
    }
    count_ = nullptr;
    data_ = nullptr;
    size_ = 0;
}

// Needs a positive size. Both allocations come before Release, so on failure the blob is unchanged
// and the caller decides what to do.
bool FbxBlob::MakeBuffer(const void* data, int size) {
    std::uint32_t* count = new (std::nothrow) std::uint32_t(1);
    unsigned char* bytes = count ? new (std::nothrow) unsigned char[static_cast<size_t>(size)] : nullptr;
    if (!bytes) {
        delete count;
        return false;
    }
    if (data)
        std::memcpy(bytes, data, static_cast<size_t>(size));
    else
        std::memset(bytes, 0, static_cast<size_t>(size));
    Release();
    count_ = count;
    data_ = bytes;
    size_ = size;
    return true;
}

} // namespace fbx
