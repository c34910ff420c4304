/*
 * Expands the object implementation macro once for each of four attribute classes.
 */
#include "fbx/scene/node_attribute_kinds.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxCachedEffect)
FBX_OBJECT_IMPLEMENT(FbxLODGroup)
FBX_OBJECT_IMPLEMENT(FbxOpticalReference)
FBX_OBJECT_IMPLEMENT(FbxCameraStereo)

} // namespace fbx
