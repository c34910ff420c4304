#pragma once
// Sets a node's translation, rotation or scaling limits and the rotation
// space they act in, the way older files describe them. Kinds: 0
// translation, 1 rotation, 2 scaling; any other kind makes a setter do
// nothing and a getter answer zeros.
#include "fbx/math/fbx_vector4.h"

namespace fbx {

class FbxLimits;
class FbxNode;

class FbxLimitsUtilities {
public:
    enum ELimitType { eTranslation = 0, eRotation = 1, eScaling = 2 };
    enum ERotationType { eQuaternion = 0, eEuler = 1 };

    explicit FbxLimitsUtilities(FbxNode* node) : node_(node) {}

    // Active = not auto; rotation limits that are set by hand also confine
    // the rotation space to the limits.
    void SetAuto(int kind, bool automatic);
    // All six minimum and maximum switches, unless any is already as asked.
    void SetEnable(int kind, bool enable);
    // Type 0: rotation order "Spheric XYZ"; any other: "Euler XYZ".
    void SetRotationType(int type);
    void SetAxisLength(double length) { axisLength_ = length; }
    double GetAxisLength() const { return axisLength_; }
    // Translation and scaling: minimum and maximum both; rotation: the
    // pre-rotation of the source pivot set.
    void SetDefault(int kind, const FbxVector4& value);
    void SetMin(int kind, const FbxVector4& value);
    FbxVector4 GetMin(int kind) const; // w = 1
    void SetMax(int kind, const FbxVector4& value);
    FbxVector4 GetMax(int kind) const; // w = 1
    // The post-rotation of the source pivot set.
    void SetRotationAxis(const FbxVector4& axis);

private:
    FbxLimits* Limits(int kind) const;

    FbxNode* node_;
    double axisLength_ = 1.0;
};

} // namespace fbx
