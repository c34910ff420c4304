// Composition of a node's global matrix from its local translation, rotation
// and scaling, its transform record and its parent's global matrix.
#include "fbx/scene/node_transform_data.h"

namespace fbx {

namespace {

// Leaves only rotation and scaling, so that products of the results carry no offset.
FbxAMatrix WithoutTranslation(const FbxAMatrix& m) {
    FbxAMatrix result = m;
    result.SetT(FbxVector4(0.0, 0.0, 0.0, 0.0));
    return result;
}

// Inherit types outside 0..2 come from files and compose as "RrSs".
int EffectiveInheritType(int inheritType) {
    return inheritType == eInheritRSrs || inheritType == eInheritRrs ? inheritType : eInheritRrSs;
}

} // namespace

// The rotation order and the pre- and post-rotation count only while the limits are active, and
// then only if limitOnly_ is 0 or force is set. Otherwise the angles are taken as plain XYZ.
void FbxNodeTransformData::RotationToMatrix(FbxAMatrix& target, const FbxVector4& r, bool force) const {
    if (rotationLimits_.GetActive() && (limitOnly_ == 0 || force))
        ApplyRotationSpace(target, r);
    else
        target.SetR(r);
}

void FbxNodeTransformData::MatrixToRotation(FbxVector4& result, const FbxAMatrix& m, bool force) const {
    // The same condition as in RotationToMatrix, written the other way round; a round trip needs
    // the same force value in both calls.
    if (rotationLimits_.GetActive() && !(limitOnly_ != 0 && !force))
        RemoveRotationSpace(result, m);
    else
        result = m.GetRXYZ();
}

// Builds pre * R * inverse(post), each outer factor only if its flag is set.
void FbxNodeTransformData::ApplyRotationSpace(FbxAMatrix& target, const FbxVector4& r) const {
    rotationOrder_.V2M(target, r);
    if (rotationSpaceFlags_ & kPreRotation)
        target = preRotation_ * target;
    if (rotationSpaceFlags_ & kPostRotation)
        target = target * postRotation_.Inverse();
}

// Solves that product for R as inverse(pre) * m * post, then reads the angles in the node's
// rotation order. Both methods must test the same flags.
void FbxNodeTransformData::RemoveRotationSpace(FbxVector4& result, const FbxAMatrix& m) const {
    FbxAMatrix space = m;
    if (rotationSpaceFlags_ & kPreRotation)
        space = preRotation_.Inverse() * space;
    if (rotationSpaceFlags_ & kPostRotation)
        space = space * postRotation_;
    rotationOrder_.M2V(result, space);
}

void FbxNodeTransformData::ComposePivotTranslation(FbxVector4& result, const FbxAMatrix& rotation,
                                                   const FbxAMatrix& scaling) const {
    FbxVector4 t(0.0, 0.0, 0.0, 0.0);
    if (pivotFlags_ & kScalingPivot)
        t.Set((1.0 - scaling.Get(0, 0)) * scalingPivot_[0], (1.0 - scaling.Get(1, 1)) * scalingPivot_[1],
              (1.0 - scaling.Get(2, 2)) * scalingPivot_[2], 0.0);
    if (pivotFlags_ & kScalingOffset)
        t += scalingOffset_;
    if (pivotFlags_ & kRotationPivot)
        t = rotationPivot_ + rotation.MultT(t - rotationPivot_);
    else if (pivotFlags_ & (kScalingOffset | kScalingPivot))
        t = rotation.MultT(t);
    if (pivotFlags_ & kRotationOffset)
        t += rotationOffset_;
    result = t;
}

void FbxNodeTransformData::AddPivotTranslation(FbxVector4& result, const FbxVector4& t,
                                               const FbxAMatrix& rotation, const FbxAMatrix& scaling) const {
    FbxVector4 pivot;
    // Composed into a local, so result may be the same vector as t.
    ComposePivotTranslation(pivot, rotation, scaling);
    result = t + pivot;
}

void FbxNodeTransformData::ComposeInheritance(FbxAMatrix& result, const FbxAMatrix& parentScale,
                                              const FbxAMatrix& localScaling, const FbxAMatrix& localRotation,
                                              const FbxVector4& parentLocalScaling) const {
    const FbxAMatrix ps = WithoutTranslation(parentScale);
    const FbxAMatrix sl = WithoutTranslation(localScaling);
    const FbxAMatrix rl = WithoutTranslation(localRotation);
    switch (EffectiveInheritType(inheritType_)) {
    case eInheritRSrs:
        // Placed after a global rotation that ends in rl, the leading inverse cancels, and the
        // parent's scaling acts before the local rotation is applied on its left.
        result = rl.Inverse() * ps * rl * sl;
        break;
    case eInheritRrs: {
        // The parent's own local scaling is taken out again.
        FbxAMatrix parentLocal;
        parentLocal.SetSOnly(parentLocalScaling);
        // If the parent's scale of 6 is its own 2 times an inherited 3, only the 3 is passed on.
        result = rl.Inverse() * ps * parentLocal.Inverse() * rl * sl;
        break;
    }
    default:
        result = ps * sl;
        break;
    }
}

void FbxNodeTransformData::ComposeTRS(FbxAMatrix& result, const FbxVector4& translation,
                                      const FbxAMatrix& rotation, const FbxAMatrix& scaling) const {
    FbxAMatrix m;
    if (EffectiveInheritType(inheritType_) == eInheritRrSs) {
        // Here the translation replaces any that the rotation matrix carries, while the other
        // branch adds the two: (1,0,0) with a carried (0,2,0) gives (1,0,0) here and (1,2,0)
        // there.
        m = rotation;
        m.SetT(translation);
    } else {
        m.SetT(translation);
        m = m * rotation;
    }
    result = m * scaling;
}

} // namespace fbx
