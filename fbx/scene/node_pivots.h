#pragma once
// A node's two pivot sets: set 0, the source set, which the node keeps equal
// to its transform record, and set 1, the destination set, loaded into the
// record only for an evaluation that asks for it. A set makes its record on
// the first write that differs from the defaults, and a record each of its
// vectors on that vector's first write; until then reads answer from one
// shared default record and two shared constant vectors.
#include <memory>

#include "fbx/math/fbx_vector4.h"
#include "fbx/scene/node_transform_data.h"

namespace fbx {

class FbxNode;

// The pivot values of one set.
class FbxNodePivots {
public:
    enum EVector {
        eRotationOffset,
        eRotationPivot,
        ePreRotation, // Euler degrees
        ePostRotation,
        eScalingOffset,
        eScalingPivot,
        eGeometricTranslation,
        eGeometricRotation,
        eGeometricScaling,
        eVectorCount
    };

    static std::unique_ptr<FbxNodePivots> Create(); // in the reset state
    // Frees every vector; order 0, limit-only false, quaternion mode 0, state 1.
    void Reset();

    // The stored vector, else the shared (0, 0, 0, 1), or (1, 1, 1, 1) for
    // the geometric scaling.
    const FbxVector4& Get(EVector which) const;
    bool Has(EVector which) const { return vectors_[which] != nullptr; }
    void Set(EVector which, const FbxVector4& value); // all four components
    static const FbxVector4& DefaultOf(EVector which);

    int mRotationOrder = 0; // 0..6 as "RotationOrder"
    bool mRotationSpaceForLimitOnly = false;
    int mQuaternionInterpolate = 0; // 0..4 as "QuaternionInterpolate"
    int mPivotState = 1;            // a copy of the set's state

private:
    std::unique_ptr<FbxVector4> vectors_[eVectorCount];
};

class FbxNodePivotSets {
public:
    enum EPivotSet { eSourcePivot = 0, eDestinationPivot = 1 };

    FbxNodePivotSets() = default;
    FbxNodePivotSets(const FbxNodePivotSets&) = delete;
    FbxNodePivotSets& operator=(const FbxNodePivotSets&) = delete;

    // Both sets at defaults with state 1; records stay allocated, emptied.
    void Reset();
    // One set's record emptied (made when the set has left its defaults
    // without one); the at-defaults flag and the state stay.
    void ResetRecord(EPivotSet set);

    // The node the sets belong to; set by the node's construction.
    void SetNode(FbxNode* node) { node_ = node; }
    FbxNode* GetNode() const { return node_; }

    bool HasRecord(EPivotSet set) const { return sets_[set].record != nullptr; }
    bool IsAtDefaults(EPivotSet set) const { return sets_[set].atDefaults; }
    int GetPivotState(EPivotSet set) const { return sets_[set].state; }
    // The set's record, or the shared default record when it has none.
    const FbxNodePivots& GetPivots(EPivotSet set) const;

    const FbxVector4& GetRotationOffset(EPivotSet set) const {
        return Read(set, FbxNodePivots::eRotationOffset);
    }
    const FbxVector4& GetRotationPivot(EPivotSet set) const {
        return Read(set, FbxNodePivots::eRotationPivot);
    }
    const FbxVector4& GetPreRotation(EPivotSet set) const { return Read(set, FbxNodePivots::ePreRotation); }
    const FbxVector4& GetPostRotation(EPivotSet set) const { return Read(set, FbxNodePivots::ePostRotation); }
    const FbxVector4& GetScalingOffset(EPivotSet set) const {
        return Read(set, FbxNodePivots::eScalingOffset);
    }
    const FbxVector4& GetScalingPivot(EPivotSet set) const { return Read(set, FbxNodePivots::eScalingPivot); }
    FbxVector4 GetGeometricTranslation(EPivotSet set) const {
        return Read(set, FbxNodePivots::eGeometricTranslation);
    }
    FbxVector4 GetGeometricRotation(EPivotSet set) const {
        return Read(set, FbxNodePivots::eGeometricRotation);
    }
    FbxVector4 GetGeometricScaling(EPivotSet set) const {
        return Read(set, FbxNodePivots::eGeometricScaling);
    }
    int GetRotationOrder(EPivotSet set) const { return GetPivots(set).mRotationOrder; }
    bool GetRotationSpaceForLimitOnly(EPivotSet set) const {
        return GetPivots(set).mRotationSpaceForLimitOnly;
    }
    int GetQuaternionInterpolation(EPivotSet set) const { return GetPivots(set).mQuaternionInterpolate; }

    // The set's side of the node's writes; the node also writes set 0's
    // offsets, pivots, pre- and post-rotation, rotation order (twice the
    // value) and limit-only flag into its transform record. A write of the
    // default x, y and z to a set at defaults changes nothing.
    void SetRotationOffset(EPivotSet set, const FbxVector4& v) {
        Write(set, FbxNodePivots::eRotationOffset, v);
    }
    void SetRotationPivot(EPivotSet set, const FbxVector4& v) {
        Write(set, FbxNodePivots::eRotationPivot, v);
    }
    void SetPreRotation(EPivotSet set, const FbxVector4& v) { Write(set, FbxNodePivots::ePreRotation, v); }
    void SetPostRotation(EPivotSet set, const FbxVector4& v) { Write(set, FbxNodePivots::ePostRotation, v); }
    void SetScalingOffset(EPivotSet set, const FbxVector4& v) {
        Write(set, FbxNodePivots::eScalingOffset, v);
    }
    void SetScalingPivot(EPivotSet set, const FbxVector4& v) { Write(set, FbxNodePivots::eScalingPivot, v); }
    void SetGeometricTranslation(EPivotSet set, const FbxVector4& v) {
        Write(set, FbxNodePivots::eGeometricTranslation, v);
    }
    void SetGeometricRotation(EPivotSet set, const FbxVector4& v) {
        Write(set, FbxNodePivots::eGeometricRotation, v);
    }
    void SetGeometricScaling(EPivotSet set, const FbxVector4& v) {
        Write(set, FbxNodePivots::eGeometricScaling, v);
    }
    // Order 0 on a set at defaults changes nothing.
    void SetRotationOrder(EPivotSet set, int order);
    // Always leaves the defaults, also for false.
    void SetUseRotationSpaceForLimitOnly(EPivotSet set, bool limitOnly);
    // Mode 0 on a set at defaults changes nothing.
    void SetQuaternionInterpolation(EPivotSet set, int mode);
    // State 1 is ignored; any other becomes the set's state and its record's.
    void SetPivotState(EPivotSet set, int state);

    // Loads the set into a transform record: rotation order (twice the
    // value), limit-only flag, offsets, pivots, pre- and post-rotation.
    void ApplyPivotSetToTransform(EPivotSet set, FbxNodeTransformData& transform);

private:
    struct Set {
        std::unique_ptr<FbxNodePivots> record;
        int state = 1;
        bool atDefaults = true;
    };

    const FbxVector4& Read(EPivotSet set, FbxNodePivots::EVector which) const;
    void Write(EPivotSet set, FbxNodePivots::EVector which, const FbxVector4& v);
    // Leaves the defaults: the record, made when missing, takes the state.
    FbxNodePivots& Leave(EPivotSet set);

    Set sets_[2];
    FbxNode* node_ = nullptr;
};

} // namespace fbx
