/*
 * Moves raw blocks, integers, names and layer arrays through a stream, all on top of two loops,
 * ContentWrite and ContentRead. The other helpers end in those loops, so a short transfer at any
 * depth comes back as false. Nothing is rolled back: after false the stream stays where the
 * transfer broke off. Values pass as they lie in memory, with no byte-order conversion.
 */
#include "fbx/geometry/content_stream.h"

#include <algorithm>
#include <climits>

#include "fbx/core/type_conversion.h"
#include "fbx/fileio/stream.h"
#include "fbx/geometry/layer_element_array.h"

namespace fbx {

namespace {

// 1 MiB per call keeps each chunk within int, the type the stream's calls are given. A block of
// 2.5 MiB goes through as 1, 1 and 0.5 MiB.
constexpr std::size_t kChunk = std::size_t(1) << 20;

} // namespace

bool ContentWrite(FbxStream& stream, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const int chunk = static_cast<int>(std::min(size, kChunk));
        if (stream.Write(bytes, chunk) != chunk)
            return false;
        bytes += chunk;
        size -= static_cast<std::size_t>(chunk);
    }
    return true;
}

bool ContentRead(const FbxStream& stream, void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const int chunk = static_cast<int>(std::min(size, kChunk));
        if (stream.Read(bytes, chunk) != chunk)
            return false;
        bytes += chunk;
        size -= static_cast<std::size_t>(chunk);
    }
    return true;
}

bool ContentWriteInt(FbxStream& stream, int32_t value) { return ContentWrite(stream, &value, sizeof value); }

bool ContentReadInt(const FbxStream& stream, int32_t& value) {
    return ContentRead(stream, &value, sizeof value);
}

bool ContentSkip(const FbxStream& stream, std::size_t size) {
    char scratch[4096];
    while (size > 0) {
        const std::size_t chunk = std::min(size, sizeof scratch);
        if (!ContentRead(stream, scratch, chunk))
            return false;
        size -= chunk;
    }
    return true;
}

bool ContentWriteName(FbxStream& stream, const FbxString& name) {
    // The length travels as a signed 4-byte integer, so a longer name is refused before anything
    // is written.
    if (name.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    return ContentWriteInt(stream, static_cast<int32_t>(name.size())) &&
           ContentWrite(stream, name.data(), name.size());
}

bool ContentReadName(const FbxStream& stream, FbxString& name) {
    int32_t length = 0;
    if (!ContentReadInt(stream, length))
        return false;
    // A negative length is treated like 0: no bytes follow it and the read counts as a success.
    if (length < 1)
        return true;
    // Collected in a local string, so a stream that ends midway leaves the caller's name
    // untouched.
    FbxString read;
    std::size_t left = static_cast<std::size_t>(length);
    char scratch[4096];
    while (left > 0) {
        const std::size_t chunk = std::min(left, sizeof scratch);
        if (!ContentRead(stream, scratch, chunk))
            return false;
        read.append(scratch, chunk);
        left -= chunk;
    }
    name = std::move(read);
    return true;
}

bool ContentWriteArray(FbxStream& stream, const FbxLayerElementArray& array) {
    FbxLayerElementArray& lockable = const_cast<FbxLayerElementArray&>(array);
    const int count = std::max(0, array.GetCount());
    if (!ContentWriteInt(stream, count))
        return false;
    if (count == 0)
        return true;
    void* values = lockable.GetLocked(FbxLayerElementArray::eReadLock, array.GetDataType());
    if (!values)
        return false;
    const bool written =
        ContentWrite(stream, values, static_cast<std::size_t>(count) * FbxTypeSizeof(array.GetDataType()));
    // Released before the result is returned, so a failed write does not leave the array locked
    // either.
    lockable.Release(&values, array.GetDataType());
    return written;
}

bool ContentReadArray(const FbxStream& stream, FbxLayerElementArray& array) {
    int32_t count = 0;
    if (!ContentReadInt(stream, count) || count < 0)
        return false;
    array.SetCount(count);
    // The count is read back to learn whether the resize worked; otherwise the read below could
    // run past the array's storage. By then the array's earlier size is gone, even if the values
    // then fail to arrive.
    if (array.GetCount() != count)
        return false;
    if (count == 0)
        return true;
    void* values = array.GetLocked(FbxLayerElementArray::eReadWriteLock, array.GetDataType());
    if (!values)
        return false;
    const bool read =
        ContentRead(stream, values, static_cast<std::size_t>(count) * FbxTypeSizeof(array.GetDataType()));
    array.Release(&values, array.GetDataType());
    return read;
}

} // namespace fbx
