#pragma once
// A rotation order code with its Euler conversions. The node's
// "RotationOrder" value e is held as the code 2·e: 0 XYZ, 2 XZY, 4 YZX,
// 6 YXZ, 8 ZXY, 10 ZYX, and 12 for the spherical order, which goes through
// a quaternion. Angles are degrees; r[0], r[1], r[2] are always the angles
// about X, Y and Z. A code outside the order table (0 to 12) reads as 0.
#include "fbx/math/fbx_matrix.h"

namespace fbx {

class FbxRotationOrder {
public:
    static constexpr int kSphericXYZ = 12;

    explicit FbxRotationOrder(int order = 0) : order_(ValidCode(order)) {}

    // A node's "RotationOrder" value as it is used: 0 to 6 as they are, any
    // other value (a file may hold one) the default order 0.
    static int ValidNodeOrder(int order) { return order >= 0 && order <= 6 ? order : 0; }

    int GetOrder() const { return order_; }
    void SetOrder(int order) { order_ = ValidCode(order); }
    int GetInheritType() const { return inheritType_; }
    void SetInheritType(int inheritType) { inheritType_ = inheritType; }

    // The rotation about the order's first axis, then its second, then its
    // third. Code 0 writes the 3x3 part only, code 12 keeps the target's
    // translation and scaling, every other code starts from the identity.
    void V2M(FbxAMatrix& target, const FbxVector4& r) const;
    // Angles that rebuild the rotation, the one about the order's second
    // axis within [-90, 90].
    void M2V(FbxVector4& r, const FbxAMatrix& m) const;
    // The triple nearest to ref that gives the same rotation as v: each angle
    // moved by whole turns, or the equivalent flipped triple when it is not
    // farther; angles are rebalanced at gimbal lock. True when the flipped
    // triple was taken. Code 12 answers v unchanged and false.
    bool V2VRef(FbxVector4& result, const FbxVector4& v, const FbxVector4& ref) const;

private:
    static int ValidCode(int code) { return code >= 0 && code <= kSphericXYZ ? code : 0; }

    int order_ = 0;
    int inheritType_ = 0;
};

} // namespace fbx
