#pragma once
// Objects that name a reference each get a copy of the object referred to.
// A small file could so make copies of one large array without end: the
// arrays of each copy count against the file's decode allowance, together
// with everything else the read decodes and copies.
#include <cstdint>

namespace fbx {

class FbxIO;
class FbxObject;
class FbxStatus;

// The bytes of the arrays a copy of the object holds.
uint64_t FbxCopiedArrayBytes(const FbxObject& object);

// True when a copy of `object` still fits in what the file may decode,
// which it then takes; otherwise false, and the status tells that `name`
// got no copy.
bool FbxTakeCopyAllowance(FbxIO& io, FbxStatus& status, const FbxObject& object, const char* name);

} // namespace fbx
