#pragma once
// Node attributes that files hold and the import carries along without using
// them, each answering its attribute type.
#include "fbx/scene/camera.h"
#include "fbx/scene/node_attribute.h"

namespace fbx {

class FbxCachedEffect : public FbxNodeAttribute {
    FBX_OBJECT_DECLARE(FbxCachedEffect, FbxNodeAttribute)
public:
    EType GetAttributeType() const override { return static_cast<EType>(20); }
};

class FbxLODGroup : public FbxNodeAttribute {
    FBX_OBJECT_DECLARE(FbxLODGroup, FbxNodeAttribute)
public:
    EType GetAttributeType() const override { return static_cast<EType>(18); }
};

class FbxOpticalReference : public FbxNodeAttribute {
    FBX_OBJECT_DECLARE(FbxOpticalReference, FbxNodeAttribute)
public:
    EType GetAttributeType() const override { return static_cast<EType>(11); }
};

// A stereo camera: a camera whose precomputed file may be embedded.
class FbxCameraStereo : public FbxCamera {
    FBX_OBJECT_DECLARE(FbxCameraStereo, FbxCamera)
public:
    EType GetAttributeType() const override { return static_cast<EType>(8); }
};

} // namespace fbx
