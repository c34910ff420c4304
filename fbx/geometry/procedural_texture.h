#pragma once
// A texture computed rather than read from a file; the import carries it
// along without using it.
#include "fbx/geometry/texture.h"

namespace fbx {

class FbxProceduralTexture : public FbxTexture {
    FBX_OBJECT_DECLARE(FbxProceduralTexture, FbxTexture)
};

} // namespace fbx
