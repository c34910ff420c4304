#pragma once
// Whole transfers through a content stream: every helper moves all the bytes
// asked for, in chunks the stream accepts, or answers false.
#include <cstddef>
#include <cstdint>

#include "fbx/core/fbx_types.h"

namespace fbx {

class FbxLayerElementArray;
class FbxStream;

bool ContentWrite(FbxStream& stream, const void* data, std::size_t size);
bool ContentRead(const FbxStream& stream, void* data, std::size_t size);
bool ContentWriteInt(FbxStream& stream, int32_t value);
bool ContentReadInt(const FbxStream& stream, int32_t& value);
// Reads and drops `size` bytes.
bool ContentSkip(const FbxStream& stream, std::size_t size);
// A length (4-byte int) and the bytes, no terminator.
bool ContentWriteName(FbxStream& stream, const FbxString& name);
// A length below 1 leaves the name as it was; the bytes are read in chunks,
// so a length that the stream does not back costs no more than the stream.
bool ContentReadName(const FbxStream& stream, FbxString& name);

// An array's count and its values as they are stored; reading sizes the
// array to the count first and fails when it cannot.
bool ContentWriteArray(FbxStream& stream, const FbxLayerElementArray& array);
bool ContentReadArray(const FbxStream& stream, FbxLayerElementArray& array);

} // namespace fbx
