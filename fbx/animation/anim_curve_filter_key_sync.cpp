#include "fbx/animation/anim_curve_filter_key_sync.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fbx/animation/kfcurve.h"
#include "fbx/animation/kfcurve_node.h"

namespace fbx {

namespace {

constexpr int kMaxNodeCurves = 20;
const char* const kTooManyCurves = "Curve count is too high. No support above 20 curves";

// The curves of a node's children in child order; children without one are left out.
std::vector<KFCurve*> ChildCurves(const KFCurveNode& node) {
    std::vector<KFCurve*> curves;
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (KFCurve* curve = node.GetChild(i)->GetCurve())
            curves.push_back(curve);
    return curves;
}

// The index of the first key after t, or -1.
int FirstKeyAfter(KFCurve& curve, FbxLongLong t, int* hint) {
    const int count = curve.KeyGetCount();
    if (count == 0)
        return -1;
    int k = 0;
    if (t != FbxAnimCurveFilter::kOpenStart)
        k = std::min(static_cast<int>(std::ceil(curve.KeyFind(FbxTime(t), hint))), count - 1);
    // The key found may lie at t itself; the one after it is the next candidate.
    if (curve.KeyGetTime(k).Get() <= t && k + 1 < count)
        ++k;
    return curve.KeyGetTime(k).Get() > t ? k : -1;
}

} // namespace

bool FbxAnimCurveFilterKeySync::NeedApply(FbxAnimCurve&, FbxStatus*) { return false; }

bool FbxAnimCurveFilterKeySync::Apply(FbxAnimCurve&, FbxStatus* status) {
    if (status)
        status->SetCodeMessage(FbxStatus::eFailure, "No keys were changed by filter");
    Status().SetCodeMessage(FbxStatus::eFailure, "No keys were changed by filter");
    return false;
}

bool FbxAnimCurveFilterKeySync::NeedApplyCurve(KFCurve&) { return false; }

bool FbxAnimCurveFilterKeySync::ApplyCurve(KFCurve&) {
    Status().SetCodeMessage(FbxStatus::eFailure, "No keys were changed by filter");
    return false;
}

bool FbxAnimCurveFilterKeySync::NeedApply(KFCurve** curves, int count) {
    // Absent curves cannot be synchronised.
    if (!curves || count < 1 || std::any_of(curves, curves + count, [](KFCurve* c) { return !c; }))
        return false;
    const int keys = curves[0]->KeyGetCount();
    for (int c = 1; c < count; ++c)
        if (curves[c]->KeyGetCount() != keys)
            return true;
    for (int i = 0; i < keys; ++i)
        for (int c = 1; c < count; ++c)
            if (curves[c]->KeyGetTime(i) != curves[0]->KeyGetTime(i))
                return true;
    return false;
}

bool FbxAnimCurveFilterKeySync::Apply(KFCurve** curves, int count) {
    if (!curves || count < 2 || std::any_of(curves, curves + count, [](KFCurve* c) { return !c; })) {
        Status().SetCodeMessage(FbxStatus::eFailure, "No key were changed by filter");
        return false;
    }
    const size_t n = static_cast<size_t>(count);
    std::vector<int> findHints(n, -1), evaluateHints(n, -1);
    int most = 0;
    for (size_t c = 0; c < n; ++c)
        most = std::max(most, curves[c]->KeyGetCount());
    // Every curve is read as it was before the first key went in.
    std::vector<KFCurve*> before(n, nullptr);
    for (size_t c = 0; c < n; ++c) {
        curves[c]->ResizeKeyBufferIfAllowed(most);
        curves[c]->KeyModifyBegin();
        before[c] = curves[c]->Copy();
    }

    const FbxLongLong start = GetStartTime().Get();
    const FbxLongLong stop = GetStopTime().Get();
    FbxLongLong t = start != kOpenStart ? start - 1 : kOpenStart;
    while (t < stop) {
        bool found = false;
        FbxLongLong next = 0;
        for (size_t c = 0; c < n; ++c) {
            const int k = FirstKeyAfter(*curves[c], t, &findHints[c]);
            if (k < 0)
                continue;
            const FbxLongLong candidate = curves[c]->KeyGetTime(k).Get();
            if (!found || candidate < next)
                next = candidate;
            found = true;
        }
        // A key exactly at the stop time is still synchronised.
        if (!found || next > stop)
            break;
        t = next;
        for (size_t c = 0; c < n; ++c) {
            const int k = curves[c]->KeyInsert(FbxTime(t), &findHints[c]);
            const float value = before[c] ? before[c]->Evaluate(FbxTime(t), &evaluateHints[c])
                                          : curves[c]->Evaluate(FbxTime(t));
            curves[c]->KeySetValue(k, value);
        }
    }

    for (size_t c = 0; c < n; ++c) {
        curves[c]->KeyModifyEnd();
        KFCurve::Destroy(before[c]);
    }
    return true;
}

bool FbxAnimCurveFilterKeySync::NeedApplyNode(KFCurveNode& node) {
    if (node.GetChildCount() >= kMaxNodeCurves) {
        Status().SetCodeMessage(FbxStatus::eFailure, "%s", kTooManyCurves);
        return false;
    }
    std::vector<KFCurve*> curves = ChildCurves(node);
    return NeedApply(curves.data(), static_cast<int>(curves.size()));
}

bool FbxAnimCurveFilterKeySync::ApplyNode(KFCurveNode& node) {
    if (node.GetChildCount() >= kMaxNodeCurves) {
        Status().SetCodeMessage(FbxStatus::eFailure, "%s", kTooManyCurves);
        return false;
    }
    std::vector<KFCurve*> curves = ChildCurves(node);
    return Apply(curves.data(), static_cast<int>(curves.size()));
}

} // namespace fbx
