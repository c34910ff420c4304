/*
 * Implements the object class for a texture that adds nothing to FbxTexture.
 */
#include "fbx/geometry/procedural_texture.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxProceduralTexture)

} // namespace fbx
