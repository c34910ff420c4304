#include "fbx/scene/node_transform_data.h"

namespace fbx {

void FbxNodeTransformData::SetPreRotation(const FbxVector4& angles) {
    SetFlag(rotationSpaceFlags_, kPreRotation, !IsZero(angles));
    preRotation_.SetR(angles);
}

void FbxNodeTransformData::SetPostRotation(const FbxVector4& angles) {
    SetFlag(rotationSpaceFlags_, kPostRotation, !IsZero(angles));
    postRotation_.SetR(angles);
}

} // namespace fbx
