#pragma once
// The key-synchronising filter ("FCurve Key Synchronizer"): wherever one of
// a set of curves has a key within the filter's range, every curve gets a
// key there, holding the value its curve had at that time before the filter
// ran, so that no curve's values change at those times. The rotation filters
// run it on the three curves of a legacy rotation node.
#include "fbx/animation/anim_curve_filter.h"

namespace fbx {

class KFCurve;
class KFCurveNode;

class FbxAnimCurveFilterKeySync : public FbxAnimCurveFilter {
public:
    FbxAnimCurveFilterKeySync() = default;

    const char* GetName() const override { return "FCurve Key Synchronizer"; }

    // A single curve has nothing to be synchronised with.
    bool NeedApply(FbxAnimCurve& curve, FbxStatus* status = nullptr) override;
    bool Apply(FbxAnimCurve& curve, FbxStatus* status = nullptr) override;
    using FbxAnimCurveFilter::Apply;
    using FbxAnimCurveFilter::NeedApply;

    // The forms on curve cores; failures go to GetStatus.
    bool NeedApplyCurve(KFCurve& curve);
    // True when the curves' key counts or key times differ.
    bool NeedApply(KFCurve** curves, int count);
    bool ApplyCurve(KFCurve& curve);
    // False, and nothing changed, for fewer than two curves.
    bool Apply(KFCurve** curves, int count);
    // Over the curves of the node's children, in child order; at most 19 children.
    bool NeedApplyNode(KFCurveNode& node);
    bool ApplyNode(KFCurveNode& node);
};

} // namespace fbx
