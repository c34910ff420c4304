#pragma once
// A reference-counted byte buffer. Copies share the bytes; Modify gives a
// private copy first when the bytes are shared. An empty blob has no buffer.
// A failed allocation leaves the blob empty.
#include <cstdint>

namespace fbx {

class FbxBlob {
public:
    FbxBlob() = default;
    // A zeroed buffer of that size; none for a size of 0 or less.
    explicit FbxBlob(int size);
    // A copy of the bytes; empty for a size of 0 or less or null data.
    FbxBlob(const void* data, int size);
    FbxBlob(const FbxBlob& other);
    FbxBlob(FbxBlob&& other) noexcept;
    FbxBlob& operator=(const FbxBlob& other);
    FbxBlob& operator=(FbxBlob&& other) noexcept;
    ~FbxBlob();

    // Replaces the contents with a private copy of the bytes (which may lie in
    // this blob's own buffer).
    void Assign(const void* data, int size);

    int Size() const { return size_; }
    const void* Access() const { return data_; }
    void* Modify();

    // Same size and same bytes; two empty blobs are equal.
    bool operator==(const FbxBlob& other) const;
    bool operator!=(const FbxBlob& other) const { return !(*this == other); }

private:
    void Release();
    // A new private buffer holding a copy of the bytes, or zeros for null
    // data; false (blob left untouched) when the allocation fails.
    bool MakeBuffer(const void* data, int size);

    std::uint32_t* count_ = nullptr;
    unsigned char* data_ = nullptr;
    int size_ = 0;
};

} // namespace fbx
