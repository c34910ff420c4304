#pragma once
// A bone of a skeleton: a root, a limb, a limb node or an effector.
#include "fbx/scene/node_attribute.h"

namespace fbx {

class FbxSkeleton : public FbxNodeAttribute {
    FBX_OBJECT_DECLARE(FbxSkeleton, FbxNodeAttribute)

public:
    enum EType { eRoot = 0, eLimb = 1, eLimbNode = 2, eEffector = 3 };

    FbxNodeAttribute::EType GetAttributeType() const override { return eSkeleton; }
    void SetSkeletonType(EType type) { skeletonType_ = type; }
    EType GetSkeletonType() const { return skeletonType_; }

private:
    EType skeletonType_ = eRoot;
};

} // namespace fbx
