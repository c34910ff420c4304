/*
 * Runs a filter over an array of curves through its single-curve methods, skipping null entries,
 * and resets the filter's range and status.
 */
#include "fbx/animation/anim_curve_filter.h"

namespace fbx {

bool FbxAnimCurveFilter::NeedApply(FbxAnimCurve** curves, int count, FbxStatus* status) {
    if (!curves)
        return false;
    for (int i = 0; i < count; ++i)
        if (curves[i] && NeedApply(*curves[i], status))
            return true;
    return false;
}

bool FbxAnimCurveFilter::Apply(FbxAnimCurve** curves, int count, FbxStatus* status) {
    // Having nothing to filter counts as success, for an absent array too.
    if (count < 1 || !curves)
        return true;
    bool all = true;
    for (int i = 0; i < count; ++i)
        if (curves[i] && !Apply(*curves[i], status))
            all = false;
    return all;
}

void FbxAnimCurveFilter::Reset() {
    start_ = FbxTime(kOpenStart);
    stop_ = FbxTime(kOpenStop);
    status_.Clear();
}

} // namespace fbx
