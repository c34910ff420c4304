/*
 * Defines the object classes of types that add no behaviour of their own here.
 */
#include "fbx/scene/carried_objects.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxGenericNode)
FBX_OBJECT_IMPLEMENT(FbxCache)
FBX_OBJECT_IMPLEMENT(FbxObjectMetaData)
FBX_OBJECT_IMPLEMENT(FbxSceneReference)
FBX_OBJECT_IMPLEMENT(FbxSelectionNode)
FBX_OBJECT_IMPLEMENT(FbxSelectionSet)

} // namespace fbx
