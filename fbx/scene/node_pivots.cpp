/*
 * Keeps pivot values sparse: a read falls back from a set without a record to the shared default
 * record, and from a vector never written to a shared constant. Value writes go through Leave,
 * which clears the at-defaults flag, makes the record if there is none and copies the set's state
 * into it before the value is stored. ApplyPivotSetToTransform goes the other way and loads one
 * set into a transform record, leaving out the geometric vectors and the quaternion mode.
 */
#include "fbx/scene/node_pivots.h"

namespace fbx {

namespace {

constexpr FbxVector4 kZeroVector(0.0, 0.0, 0.0, 1.0);
constexpr FbxVector4 kOneVector(1.0, 1.0, 1.0, 1.0);

// What every set without a record reads; never written.
const FbxNodePivots& DefaultPivots() {
    static const FbxNodePivots pivots;
    return pivots;
}

// Exact comparison that ignores the fourth component, so writing (0, 0, 0, 0) to a rotation pivot
// at defaults counts as the default and later reads still give (0, 0, 0, 1).
bool SameXYZ(const FbxVector4& a, const FbxVector4& b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

} // namespace

std::unique_ptr<FbxNodePivots> FbxNodePivots::Create() { return std::make_unique<FbxNodePivots>(); }

void FbxNodePivots::Reset() {
    for (auto& vector : vectors_)
        vector.reset();
    mRotationOrder = 0;
    mRotationSpaceForLimitOnly = false;
    mQuaternionInterpolate = 0;
    mPivotState = 1;
}

const FbxVector4& FbxNodePivots::DefaultOf(EVector which) {
    return which == eGeometricScaling ? kOneVector : kZeroVector;
}

const FbxVector4& FbxNodePivots::Get(EVector which) const {
    return vectors_[which] ? *vectors_[which] : DefaultOf(which);
}

void FbxNodePivots::Set(EVector which, const FbxVector4& value) {
    if (vectors_[which])
        *vectors_[which] = value;
    else
        vectors_[which] = std::make_unique<FbxVector4>(value);
}

// ---------------------------------------------------------------------------

void FbxNodePivotSets::Reset() {
    for (Set& set : sets_) {
        set.atDefaults = true;
        set.state = 1;
        if (set.record)
            set.record->Reset();
    }
}

void FbxNodePivotSets::ResetRecord(EPivotSet set) {
    Set& s = sets_[set];
    // A set at defaults without a record reads the shared default record,
    // which is never written: nothing to empty.
    if (!s.record && s.atDefaults)
        return;
    if (!s.record)
        s.record = FbxNodePivots::Create();
    // This puts the record's copy of the state back to 1 while the set's own state stays; the next
    // write through Leave copies the set's state in again.
    s.record->Reset();
}

const FbxNodePivots& FbxNodePivotSets::GetPivots(EPivotSet set) const {
    return sets_[set].record ? *sets_[set].record : DefaultPivots();
}

const FbxVector4& FbxNodePivotSets::Read(EPivotSet set, FbxNodePivots::EVector which) const {
    return GetPivots(set).Get(which);
}

FbxNodePivots& FbxNodePivotSets::Leave(EPivotSet set) {
    Set& s = sets_[set];
    s.atDefaults = false;
    if (!s.record)
        s.record = FbxNodePivots::Create();
    s.record->mPivotState = s.state;
    return *s.record;
}

void FbxNodePivotSets::Write(EPivotSet set, FbxNodePivots::EVector which, const FbxVector4& v) {
    // The shortcut holds only while the set is at defaults. After a rotation pivot of (1, 2, 3), a
    // write of (0, 0, 0) must be stored, or the old value would remain.
    if (sets_[set].atDefaults && SameXYZ(v, FbxNodePivots::DefaultOf(which)))
        return;
    Leave(set).Set(which, v);
}

void FbxNodePivotSets::SetRotationOrder(EPivotSet set, int order) {
    // Validated before the test below, so an order that validation turns into 0 also leaves a set
    // at defaults untouched.
    order = FbxRotationOrder::ValidNodeOrder(order);
    if (sets_[set].atDefaults && order == 0)
        return;
    Leave(set).mRotationOrder = order;
}

void FbxNodePivotSets::SetUseRotationSpaceForLimitOnly(EPivotSet set, bool limitOnly) {
    Leave(set).mRotationSpaceForLimitOnly = limitOnly;
}

void FbxNodePivotSets::SetQuaternionInterpolation(EPivotSet set, int mode) {
    if (sets_[set].atDefaults && mode == 0)
        return;
    Leave(set).mQuaternionInterpolate = mode;
}

void FbxNodePivotSets::SetPivotState(EPivotSet set, int state) {
    if (state == 1)
        return;
    sets_[set].state = state;
    if (sets_[set].record)
        sets_[set].record->mPivotState = state;
}

void FbxNodePivotSets::ApplyPivotSetToTransform(EPivotSet set, FbxNodeTransformData& transform) {
    Set& s = sets_[set];
    if (!s.record && !s.atDefaults)
        s.record = FbxNodePivots::Create();
    const FbxNodePivots& pivots = GetPivots(set);
    // The transform record counts rotation orders in steps of two: a pivot order of 4 is loaded as
    // 8.
    transform.SetRotationOrder(pivots.mRotationOrder * 2);
    transform.SetLimitOnlyFlag(pivots.mRotationSpaceForLimitOnly);
    transform.SetRotationOffset(pivots.Get(FbxNodePivots::eRotationOffset));
    transform.SetRotationPivot(pivots.Get(FbxNodePivots::eRotationPivot));
    transform.SetPreRotation(pivots.Get(FbxNodePivots::ePreRotation));
    transform.SetPostRotation(pivots.Get(FbxNodePivots::ePostRotation));
    transform.SetScalingOffset(pivots.Get(FbxNodePivots::eScalingOffset));
    transform.SetScalingPivot(pivots.Get(FbxNodePivots::eScalingPivot));
}

} // namespace fbx
