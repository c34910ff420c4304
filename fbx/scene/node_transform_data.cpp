#include "fbx/scene/node_transform_data.h"

#include <atomic>

namespace fbx {

namespace {

std::atomic<std::uint64_t> gTransformEdits{0};

} // namespace

void FbxTransformEditStamp::Touch() { value_ = gTransformEdits.fetch_add(1, std::memory_order_relaxed) + 1; }

std::uint64_t FbxTransformEditStamp::GetEditCount() {
    return gTransformEdits.load(std::memory_order_relaxed);
}

void FbxNodeTransformData::SetPreRotation(const FbxVector4& angles) {
    SetRotationSpaceFlags(SetFlagOf(rotationSpaceFlags_, kPreRotation, !IsZero(angles)));
    const FbxAMatrix before = preRotation_;
    preRotation_.SetR(angles);
    if (preRotation_.Compare(before, 0.0) != 0)
        stamp_.Touch();
}

void FbxNodeTransformData::SetPostRotation(const FbxVector4& angles) {
    SetRotationSpaceFlags(SetFlagOf(rotationSpaceFlags_, kPostRotation, !IsZero(angles)));
    const FbxAMatrix before = postRotation_;
    postRotation_.SetR(angles);
    if (postRotation_.Compare(before, 0.0) != 0)
        stamp_.Touch();
}

} // namespace fbx
