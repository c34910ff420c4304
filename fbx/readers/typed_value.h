#pragma once
// The value of a property entry, read from the current field as the type of
// the property it goes to (which, for a property the object already had,
// may differ from the type the file names). The file generations write the
// values alike; what differs between them is kept in a small syntax.
#include "fbx/core/fbx_types.h"

namespace fbx {

class FbxIO;
class FbxProperty;

// Reads a blob value, whose binary-data layout each generation writes its way.
class FbxBlobValueReader {
public:
    virtual void ReadBlob(FbxIO& io, FbxProperty& property) = 0;

protected:
    ~FbxBlobValueReader() = default;
};

struct FbxValueSyntax {
    // 5.x files carry only bools, integers, enums, floats, doubles, vectors
    // of 3 and 4 doubles, matrices, strings, times and distances: a
    // property of another type keeps its value there.
    bool allTypes = true;
    // Null where the generation has no blob values.
    FbxBlobValueReader* blobs = nullptr;
};

// Stores the value read for `code` in the property; references carry none.
// Returns true for an enum, whose integer then is in `enumValue`.
bool FbxReadTypedValue(FbxIO& io, FbxProperty& property, EFbxType code, const FbxValueSyntax& syntax,
                       int& enumValue);

} // namespace fbx
