/*
 * Multiplies, conjugates and normalizes quaternions with w last, at index 3; the product is a new
 * value, while the other two change the object in place.
 */
#include "fbx/math/fbx_quaternion.h"

#include <cmath>

namespace fbx {

FbxQuaternion FbxQuaternion::operator*(const FbxQuaternion& b) const {
    const FbxQuaternion& a = *this;
    return FbxQuaternion(a[3] * b[0] + b[3] * a[0] + a[1] * b[2] - a[2] * b[1],
                         a[3] * b[1] + b[3] * a[1] + a[2] * b[0] - a[0] * b[2],
                         a[3] * b[2] + b[3] * a[2] + a[0] * b[1] - a[1] * b[0],
                         a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]);
}

// The result is the inverse rotation only for a unit quaternion, so normalize first where the
// length may differ from 1.
void FbxQuaternion::Conjugate() {
    mData[0] = -mData[0];
    mData[1] = -mData[1];
    mData[2] = -mData[2];
}

void FbxQuaternion::Normalize() {
    const double length =
        std::sqrt(mData[0] * mData[0] + mData[1] * mData[1] + mData[2] * mData[2] + mData[3] * mData[3]);
    // A zero quaternion has no direction; it becomes no rotation.
    if (length == 0.0) {
        Set(0.0, 0.0, 0.0, 1.0);
        return;
    }
    for (double& d : mData)
        d /= length;
}

} // namespace fbx
