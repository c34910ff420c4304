#include "fbx/animation/anim_curve_filter_key_sync.h"

#include <algorithm>
#include <cmath>
#include <memory>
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

// A key inserted on a curve's shape reads and writes only the keys next to
// it and the segment it falls in, so the curve being synchronised is rebuilt
// from a copy of itself as time advances: it holds every key up to the
// present time and a few of the keys after it, each new key goes in near
// its end, and no insertion moves the keys of the whole curve.
class SyncedCurve {
public:
    // The kept keys after the present time that the result holds, beyond
    // the two neighbours an insertion may read.
    static constexpr int kLookahead = 3;

    explicit SyncedCurve(KFCurve& curve) : curve_(curve) {
        before_ = curve.Copy();
        result_ = KFCurve::Create();
        if (!before_ || !result_) {
            // Without room for the copies the curve is edited in place.
            Release();
            return;
        }
        result_->CopyFrom(*before_, false);
        result_->KeyModifyBegin();
    }
    ~SyncedCurve() { Release(); }
    SyncedCurve(const SyncedCurve&) = delete;
    SyncedCurve& operator=(const SyncedCurve&) = delete;

    // The curve as the synchronisation sees it, holding every key up to t.
    KFCurve& Through(FbxLongLong t) {
        if (!result_)
            return curve_;
        const int count = before_->KeyGetCount();
        while (firstAfter_ < count && before_->KeyGetTime(firstAfter_).Get() <= t)
            ++firstAfter_;
        while (loaded_ < count && loaded_ < firstAfter_ + kLookahead) {
            result_->KeyAddFromCurve(before_->KeyGetTime(loaded_), *before_, loaded_);
            ++loaded_;
        }
        return *result_;
    }

    // A key at t on the curve's shape, holding the value the curve had there.
    void Insert(FbxLongLong t, int* findHint, int* evaluateHint) {
        KFCurve& curve = Through(t);
        const float value =
            before_ ? before_->Evaluate(FbxTime(t), evaluateHint) : curve.Evaluate(FbxTime(t));
        // Before the first key the curve's value comes from its extrapolation,
        // which may read the whole curve: that one insertion is made on a
        // whole copy, whose first keys, the only ones it changes, are kept.
        if (result_ && loaded_ < before_->KeyGetCount() && result_->KeyGetCount() > 0 &&
            result_->KeyGetTime(0).Get() > t) {
            InsertBeforeFirstKey(t, value, findHint);
            return;
        }
        curve.KeySetValue(curve.KeyInsert(FbxTime(t), findHint), value);
    }

    // The result, with the keys after the last synchronised time, into the curve.
    void Finish() {
        if (!result_)
            return;
        Through(FbxAnimCurveFilter::kOpenStop);
        curve_.CopyFrom(*result_, true);
    }

private:
    void InsertBeforeFirstKey(FbxLongLong t, float value, int* findHint) {
        KFCurve* whole = before_->Copy();
        if (!whole) {
            result_->KeySetValue(result_->KeyInsert(FbxTime(t), findHint), value);
            return;
        }
        whole->KeyModifyBegin();
        whole->KeySetValue(whole->KeyInsert(FbxTime(t), findHint), value);
        result_->KeyClear();
        for (int j = 0; j <= loaded_; ++j)
            result_->KeyAddFromCurve(whole->KeyGetTime(j), *whole, j);
        KFCurve::Destroy(whole);
    }

    void Release() {
        KFCurve::Destroy(before_);
        KFCurve::Destroy(result_);
        before_ = result_ = nullptr;
    }

    KFCurve& curve_;
    KFCurve* before_ = nullptr; // the curve as it was
    KFCurve* result_ = nullptr; // its keys up to the present time and a few after
    int loaded_ = 0;            // the keys of before_ that result_ holds
    int firstAfter_ = 0;        // the first key of before_ after the present time
};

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
    std::vector<std::unique_ptr<SyncedCurve>> synced;
    synced.reserve(n);
    for (size_t c = 0; c < n; ++c) {
        curves[c]->ResizeKeyBufferIfAllowed(most);
        curves[c]->KeyModifyBegin();
        synced.push_back(std::make_unique<SyncedCurve>(*curves[c]));
    }

    const FbxLongLong start = GetStartTime().Get();
    const FbxLongLong stop = GetStopTime().Get();
    FbxLongLong t = start != kOpenStart ? start - 1 : kOpenStart;
    while (t < stop) {
        bool found = false;
        FbxLongLong next = 0;
        for (size_t c = 0; c < n; ++c) {
            KFCurve& curve = synced[c]->Through(t);
            const int k = FirstKeyAfter(curve, t, &findHints[c]);
            if (k < 0)
                continue;
            const FbxLongLong candidate = curve.KeyGetTime(k).Get();
            if (!found || candidate < next)
                next = candidate;
            found = true;
        }
        // A key exactly at the stop time is still synchronised.
        if (!found || next > stop)
            break;
        t = next;
        for (size_t c = 0; c < n; ++c)
            synced[c]->Insert(t, &findHints[c], &evaluateHints[c]);
    }

    for (size_t c = 0; c < n; ++c) {
        synced[c]->Finish();
        synced[c].reset();
        curves[c]->KeyModifyEnd();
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
