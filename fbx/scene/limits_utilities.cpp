/*
 * Turns a kind number and a value into calls on one node. Most methods reach their limits through
 * Limits, which answers null without a node or for an unknown kind, so setters stop there and
 * getters return zeros. The rotation order, pre-rotation and post-rotation are no limits and go
 * straight to the node's source pivot set.
 */
#include "fbx/scene/limits_utilities.h"

#include "fbx/scene/node.h"

namespace fbx {

FbxLimits* FbxLimitsUtilities::Limits(int kind) const {
    if (!node_)
        return nullptr;
    switch (kind) {
    case eTranslation:
        return &node_->GetTranslationLimits();
    case eRotation:
        return &node_->GetRotationLimits();
    case eScaling:
        return &node_->GetScalingLimits();
    default:
        return nullptr;
    }
}

void FbxLimitsUtilities::SetAuto(int kind, bool automatic) {
    FbxLimits* limits = Limits(kind);
    if (!limits)
        return;
    limits->SetActive(!automatic);
    // Going back to automatic clears the active bit above but leaves this flag as it is.
    if (kind == eRotation && !automatic)
        node_->SetUseRotationSpaceForLimitOnly(FbxNode::eSourcePivot, true);
}

void FbxLimitsUtilities::SetEnable(int kind, bool enable) {
    FbxLimits* limits = Limits(kind);
    if (!limits || limits->GetAnyMinMaxActive() == enable)
        return;
    limits->SetMinActive(enable, enable, enable);
    limits->SetMaxActive(enable, enable, enable);
}

void FbxLimitsUtilities::SetRotationType(int type) {
    // Type 0 gives order 6 and every other number order 0, so an unknown type is taken as Euler.
    if (node_)
        node_->SetRotationOrder(FbxNode::eSourcePivot, type == eQuaternion ? 6 : 0);
}

void FbxLimitsUtilities::SetDefault(int kind, const FbxVector4& value) {
    // Handled before the lookup because a rotation default is no limit: the minimum and maximum of
    // the rotation stay untouched.
    if (kind == eRotation) {
        if (node_)
            node_->SetPreRotation(FbxNode::eSourcePivot, value);
        return;
    }
    FbxLimits* limits = Limits(kind);
    if (!limits)
        return;
    // Both ends take the same value, so (1, 2, 3, 0) allows just the point (1, 2, 3); the fourth
    // component is dropped.
    limits->SetMin(FbxDouble3(value[0], value[1], value[2]));
    limits->SetMax(FbxDouble3(value[0], value[1], value[2]));
}

void FbxLimitsUtilities::SetMin(int kind, const FbxVector4& value) {
    if (FbxLimits* limits = Limits(kind))
        limits->SetMin(FbxDouble3(value[0], value[1], value[2]));
}

FbxVector4 FbxLimitsUtilities::GetMin(int kind) const {
    const FbxLimits* limits = Limits(kind);
    return limits ? FbxVector4(limits->GetMin()) : FbxVector4(0, 0, 0, 0);
}

void FbxLimitsUtilities::SetMax(int kind, const FbxVector4& value) {
    if (FbxLimits* limits = Limits(kind))
        limits->SetMax(FbxDouble3(value[0], value[1], value[2]));
}

FbxVector4 FbxLimitsUtilities::GetMax(int kind) const {
    const FbxLimits* limits = Limits(kind);
    return limits ? FbxVector4(limits->GetMax()) : FbxVector4(0, 0, 0, 0);
}

void FbxLimitsUtilities::SetRotationAxis(const FbxVector4& axis) {
    if (node_)
        node_->SetPostRotation(FbxNode::eSourcePivot, axis);
}

} // namespace fbx
