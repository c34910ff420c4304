#pragma once
// Objects that files hold and the import carries along without using them:
// generic and selection nodes, selection sets, caches, metadata and scene
// references. The reader creates them by type so that a file keeps its
// objects, ids, property values and connections.
#include "fbx/core/collection.h"
#include "fbx/core/fbx_object.h"

namespace fbx {

class FbxGenericNode : public FbxObject {
    FBX_OBJECT_DECLARE(FbxGenericNode, FbxObject)
};

class FbxCache : public FbxObject {
    FBX_OBJECT_DECLARE(FbxCache, FbxObject)
};

class FbxObjectMetaData : public FbxObject {
    FBX_OBJECT_DECLARE(FbxObjectMetaData, FbxObject)
};

class FbxSceneReference : public FbxObject {
    FBX_OBJECT_DECLARE(FbxSceneReference, FbxObject)
};

class FbxSelectionNode : public FbxObject {
    FBX_OBJECT_DECLARE(FbxSelectionNode, FbxObject)
};

class FbxSelectionSet : public FbxCollection {
    FBX_OBJECT_DECLARE(FbxSelectionSet, FbxCollection)
};

} // namespace fbx
