#pragma once
// The part of a node's transform description that the evaluator reads
// without going through properties: rotation and scaling offsets and pivots
// with flags telling which are non-zero, the inherit type, the three limits,
// the limit-only flag and the rotation space (pre- and post-rotation,
// rotation order). The node keeps it equal to its source pivot set.
#include <cstdint>

#include "fbx/math/fbx_matrix.h"
#include "fbx/math/rotation_order.h"
#include "fbx/scene/fbx_limits.h"

namespace fbx {

// The values of a node's "InheritType".
enum EFbxTransformInheritType { eInheritRrSs = 0, eInheritRSrs = 1, eInheritRrs = 2 };

// A stamp that takes a new process-wide unique value on every edit of the
// record that holds it, copies included, so that a cache of evaluated
// transforms can tell that a record changed since it last read it.
class FbxTransformEditStamp {
public:
    FbxTransformEditStamp() { Touch(); }
    FbxTransformEditStamp(const FbxTransformEditStamp&) { Touch(); }
    FbxTransformEditStamp& operator=(const FbxTransformEditStamp&) {
        Touch();
        return *this;
    }
    void Touch();
    std::uint64_t Get() const { return value_; }
    // The number of edits of every record so far, those made inside an
    // evaluation left out.
    static std::uint64_t GetEditCount();

    // While one lives on a thread, the edits made there take new values for
    // their records but leave the edit count alone. An evaluator opens one
    // around its writes into the record of the node it evaluates: the state
    // it computes reads the record as it then is, and no other state read it.
    class EvaluationScope {
    public:
        EvaluationScope();
        ~EvaluationScope();
        EvaluationScope(const EvaluationScope&) = delete;
        EvaluationScope& operator=(const EvaluationScope&) = delete;
    };

private:
    std::uint64_t value_ = 0;
};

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

    // The writable accessors count as an edit of the record.
    FbxLimits& GetTranslationLimits() {
        stamp_.Touch();
        return translationLimits_;
    }
    FbxLimits& GetRotationLimits() {
        stamp_.Touch();
        return rotationLimits_;
    }
    FbxLimits& GetScalingLimits() {
        stamp_.Touch();
        return scalingLimits_;
    }
    const FbxLimits& GetTranslationLimits() const { return translationLimits_; }
    const FbxLimits& GetRotationLimits() const { return rotationLimits_; }
    const FbxLimits& GetScalingLimits() const { return scalingLimits_; }
    FbxRotationOrder& GetRotationOrder() {
        stamp_.Touch();
        return rotationOrder_;
    }
    const FbxRotationOrder& GetRotationOrder() const { return rotationOrder_; }
    // The order code; an edit only when it differs.
    void SetRotationOrder(int order) {
        if (rotationOrder_.GetOrder() != order) {
            rotationOrder_.SetOrder(order);
            stamp_.Touch();
        }
    }

    int GetInheritType() const { return inheritType_; }
    void SetInheritType(int inheritType) { Assign(inheritType_, inheritType); }
    bool GetLimitOnlyFlag() const { return limitOnly_ != 0; }
    void SetLimitOnlyFlag(bool limitOnly) { Assign(limitOnly_, std::uint8_t(limitOnly ? 1 : 0)); }
    std::uint8_t GetPivotFlags() const { return pivotFlags_; }
    void SetPivotFlags(std::uint8_t flags) { Assign(pivotFlags_, flags); }
    std::uint8_t GetRotationSpaceFlags() const { return rotationSpaceFlags_; }
    void SetRotationSpaceFlags(std::uint8_t flags) { Assign(rotationSpaceFlags_, flags); }

    // Changes with every edit of the record (see FbxTransformEditStamp).
    std::uint64_t GetRevision() const { return stamp_.Get(); }

    // ---- Composition (points are row vectors, A * B applies B first) ----

    // The rotation matrix of Euler angles r: with the rotation space (order,
    // pre-rotation, inverse post-rotation) while the rotation limits are
    // active, unless the space serves the limits only and force is false;
    // otherwise plain XYZ. The target is expected to start as the identity.
    void RotationToMatrix(FbxAMatrix& target, const FbxVector4& r, bool force) const;
    // The inverse of RotationToMatrix under the same rules.
    void MatrixToRotation(FbxVector4& result, const FbxAMatrix& m, bool force) const;
    // Pre * V2M(r) * Post^-1, each rotation-space term only when present.
    void ApplyRotationSpace(FbxAMatrix& target, const FbxVector4& r) const;
    // M2V(Pre^-1 * m * Post).
    void RemoveRotationSpace(FbxVector4& result, const FbxAMatrix& m) const;
    // Roff + Rp + Rm·(Soff + (I - S)·Sp - Rp), each term only when its
    // flag is set.
    void ComposePivotTranslation(FbxVector4& result, const FbxAMatrix& rotation,
                                 const FbxAMatrix& scaling) const;
    // t plus the pivot translation term, all four components.
    void AddPivotTranslation(FbxVector4& result, const FbxVector4& t, const FbxAMatrix& rotation,
                             const FbxAMatrix& scaling) const;
    // The global scale and shear by inherit type from the parent's scale
    // part, the local scaling and rotation matrices and the parent's local
    // scaling; the translations of the inputs are ignored. An inherit type
    // outside 0..2 composes as 0 ("RrSs").
    void ComposeInheritance(FbxAMatrix& result, const FbxAMatrix& parentScale, const FbxAMatrix& localScaling,
                            const FbxAMatrix& localRotation, const FbxVector4& parentLocalScaling) const;
    // The global matrix from translation, rotation and scaling; an inherit
    // type outside 0..2 composes as 0.
    void ComposeTRS(FbxAMatrix& result, const FbxVector4& translation, const FbxAMatrix& rotation,
                    const FbxAMatrix& scaling) const;

private:
    template <typename T> void Assign(T& field, T value) {
        if (field != value) {
            field = value;
            stamp_.Touch();
        }
    }
    static bool IsZero(const FbxVector4& v) { return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0; }
    static void SetFlag(std::uint8_t& flags, std::uint8_t bit, bool on) {
        flags = on ? static_cast<std::uint8_t>(flags | bit) : static_cast<std::uint8_t>(flags & ~bit);
    }
    void Store(FbxVector4& field, const FbxVector4& v, std::uint8_t bit) {
        if (field[0] != v[0] || field[1] != v[1] || field[2] != v[2] || field[3] != v[3])
            stamp_.Touch();
        field = v;
        SetPivotFlags(SetFlagOf(pivotFlags_, bit, !IsZero(v)));
    }
    static std::uint8_t SetFlagOf(std::uint8_t flags, std::uint8_t bit, bool on) {
        SetFlag(flags, bit, on);
        return flags;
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
    FbxTransformEditStamp stamp_;
};

} // namespace fbx
