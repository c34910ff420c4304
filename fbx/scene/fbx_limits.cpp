/*
 * Keeps the per-axis enables of the limits as bits of one byte, which the setters write and Apply
 * tests while clamping a vector.
 */
#include "fbx/scene/fbx_limits.h"

namespace fbx {

void FbxLimits::GetMinActive(bool& x, bool& y, bool& z) const {
    x = (flags_ & kMinX) != 0;
    y = (flags_ & (kMinX << 1)) != 0;
    z = (flags_ & (kMinX << 2)) != 0;
}

void FbxLimits::SetMinActive(bool x, bool y, bool z) {
    SetBit(kMinX, x);
    SetBit(kMinX << 1, y);
    SetBit(kMinX << 2, z);
}

void FbxLimits::GetMaxActive(bool& x, bool& y, bool& z) const {
    x = (flags_ & kMaxX) != 0;
    y = (flags_ & (kMaxX << 1)) != 0;
    z = (flags_ & (kMaxX << 2)) != 0;
}

void FbxLimits::SetMaxActive(bool x, bool y, bool z) {
    SetBit(kMaxX, x);
    SetBit(kMaxX << 1, y);
    SetBit(kMaxX << 2, z);
}

FbxDouble3 FbxLimits::Apply(const FbxDouble3& value) const {
    FbxDouble3 result = value;
    if (!GetAnyMinMaxActive())
        return result;
    for (int axis = 0; axis < 3; ++axis) {
        // Shifting by the axis picks its bit: axis 2 gives 0x02 << 2 = 0x08, the z minimum. A
        // disabled bound is not compared, so that side stays open.
        if ((flags_ & (kMinX << axis)) && result[axis] < min_[axis])
            result[axis] = min_[axis];
        if ((flags_ & (kMaxX << axis)) && result[axis] > max_[axis])
            result[axis] = max_[axis];
    }
    return result;
}

} // namespace fbx
