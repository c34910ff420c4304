#pragma once
// The part of a node's transform description that the evaluator reads
// without going through properties: rotation and scaling offsets and pivots
// with flags telling which are non-zero, the inherit type, the three limits,
// the limit-only flag and the rotation space (pre- and post-rotation,
// rotation order). The node keeps it equal to its source pivot set.
#include <cstdint>

#include "fbx/scene/fbx_limits.h"
#include "fbx/scene/fbx_matrix.h"
#include "fbx/scene/rotation_order.h"

namespace fbx {

// The values of a node's "InheritType".
enum EFbxTransformInheritType { eInheritRrSs = 0, eInheritRSrs = 1, eInheritRrs = 2 };

class FbxNodeTransformData {
public:
    // Pivot flag bits: which offsets and pivots are non-zero.
    static constexpr std::uint8_t kRotationOffset = 0x01;
    static constexpr std::uint8_t kRotationPivot = 0x02;
    static constexpr std::uint8_t kScalingOffset = 0x04;
    static constexpr std::uint8_t kScalingPivot = 0x08;
    // Rotation-space flag bits.
    static constexpr std::uint8_t kPreRotation = 0x01;
    static constexpr std::uint8_t kPostRotation = 0x02;

    // Each setter stores all four components and sets its flag bit, or
    // clears it when x, y and z all equal 0 (a NaN counts as non-zero).
    void SetRotationOffset(const FbxVector4& v) { Store(rotationOffset_, v, kRotationOffset); }
    void SetRotationPivot(const FbxVector4& v) { Store(rotationPivot_, v, kRotationPivot); }
    void SetScalingOffset(const FbxVector4& v) { Store(scalingOffset_, v, kScalingOffset); }
    void SetScalingPivot(const FbxVector4& v) { Store(scalingPivot_, v, kScalingPivot); }
    const FbxVector4& GetRotationOffset() const { return rotationOffset_; }
    const FbxVector4& GetRotationPivot() const { return rotationPivot_; }
    const FbxVector4& GetScalingOffset() const { return scalingOffset_; }
    const FbxVector4& GetScalingPivot() const { return scalingPivot_; }

    // Euler XYZ angles in degrees, kept as rotation matrices; the same zero
    // test sets or clears the rotation-space bit.
    void SetPreRotation(const FbxVector4& angles);
    void SetPostRotation(const FbxVector4& angles);
    const FbxAMatrix& GetPreRotation() const { return preRotation_; }
    const FbxAMatrix& GetPostRotation() const { return postRotation_; }

    FbxLimits& GetTranslationLimits() { return translationLimits_; }
    FbxLimits& GetRotationLimits() { return rotationLimits_; }
    FbxLimits& GetScalingLimits() { return scalingLimits_; }
    const FbxLimits& GetTranslationLimits() const { return translationLimits_; }
    const FbxLimits& GetRotationLimits() const { return rotationLimits_; }
    const FbxLimits& GetScalingLimits() const { return scalingLimits_; }
    FbxRotationOrder& GetRotationOrder() { return rotationOrder_; }
    const FbxRotationOrder& GetRotationOrder() const { return rotationOrder_; }

    int GetInheritType() const { return inheritType_; }
    void SetInheritType(int inheritType) { inheritType_ = inheritType; }
    bool GetLimitOnlyFlag() const { return limitOnly_ != 0; }
    void SetLimitOnlyFlag(bool limitOnly) { limitOnly_ = limitOnly ? 1 : 0; }
    std::uint8_t GetPivotFlags() const { return pivotFlags_; }
    void SetPivotFlags(std::uint8_t flags) { pivotFlags_ = flags; }
    std::uint8_t GetRotationSpaceFlags() const { return rotationSpaceFlags_; }
    void SetRotationSpaceFlags(std::uint8_t flags) { rotationSpaceFlags_ = flags; }

private:
    static bool IsZero(const FbxVector4& v) { return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0; }
    static void SetFlag(std::uint8_t& flags, std::uint8_t bit, bool on) {
        flags = on ? static_cast<std::uint8_t>(flags | bit) : static_cast<std::uint8_t>(flags & ~bit);
    }
    void Store(FbxVector4& field, const FbxVector4& v, std::uint8_t bit) {
        field = v;
        SetFlag(pivotFlags_, bit, !IsZero(v));
    }

    std::uint8_t pivotFlags_ = 0;
    int inheritType_ = eInheritRrSs;
    FbxVector4 rotationOffset_;
    FbxVector4 rotationPivot_;
    FbxVector4 scalingOffset_;
    FbxVector4 scalingPivot_;
    FbxLimits translationLimits_;
    FbxLimits rotationLimits_;
    FbxLimits scalingLimits_;
    std::uint8_t limitOnly_ = 0;
    std::uint8_t rotationSpaceFlags_ = 0;
    FbxAMatrix preRotation_;
    FbxAMatrix postRotation_;
    FbxRotationOrder rotationOrder_;
};

} // namespace fbx
