#pragma once
// A marker or effector of a motion-capture setup.
#include "fbx/geometry/node_attribute.h"

namespace fbx {

class FbxMarker : public FbxNodeAttribute {
    FBX_OBJECT_DECLARE(FbxMarker, FbxNodeAttribute)
};

} // namespace fbx
