#pragma once
// A bone of a skeleton: a root, a limb, a limb node or an effector.
#include "fbx/geometry/node_attribute.h"

namespace fbx {

class FbxSkeleton : public FbxNodeAttribute {
    FBX_OBJECT_DECLARE(FbxSkeleton, FbxNodeAttribute)

public:
    EType GetAttributeType() const override { return eSkeleton; }
};

} // namespace fbx
