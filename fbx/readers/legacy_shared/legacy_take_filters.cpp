/*
 * Turns layered legacy animation into plain keys and tidies the result. The merge samples the
 * blended tree into a table, writes the table back as keys and detaches the layers; the unrolling
 * then walks the rotation keys forward in time, and the reduction walks each curve backward to
 * drop keys that add nothing. The first two work on a legacy node and clear its cache after
 * changing its curves, while the reduction reaches the same kind of curve through an animation
 * curve node.
 */
#include "fbx/readers/legacy_shared/legacy_take_filters.h"

#include <cstdint>
#include <vector>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_filter_key_sync.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/kfcurve.h"
#include "fbx/animation/kfcurve_node.h"
#include "fbx/core/input_limits.h"
#include "fbx/math/fbx_vector4.h"
#include "fbx/math/rotation_order.h"

namespace fbx {

namespace {

// The curves of the tree in the order its values are written: the node's
// own curve, then its children's, depth first.
void CollectCurves(KFCurveNode* node, std::vector<KFCurve*>& curves) {
    // The position of a curve in this list is the column its values take in the merge's table, so
    // the order here must match the order in which Evaluate writes.
    if (KFCurve* curve = node->GetCurve())
        curves.push_back(curve);
    for (int i = 0; i < node->GetChildCount(); ++i)
        CollectCurves(node->GetChild(i), curves);
}

// What the merge has sampled into the tree is no longer applied over it.
void DropLayersAndWarps(KFCurveNode* node) {
    node->SetNextLayer(nullptr, true);
    node->SetTimeWarp(nullptr);
    for (int i = 0; i < node->GetChildCount(); ++i)
        DropLayersAndWarps(node->GetChild(i));
}

bool FlatInterpolation(const KFCurve& curve, int i) {
    const uint32_t interpolation = curve.KeyGetFlags(i) & KFCurveFlags::InterpolationMask;
    return interpolation == KFCurveFlags::Constant || interpolation == KFCurveFlags::Linear;
}

} // namespace

bool KFCurveNodeMergeLayers(KFCurveNode* node, FbxTime start, FbxTime stop, FbxTime period) {
    if (!node || !node->GetNextLayer() || period.Get() < 1)
        return false;
    std::vector<KFCurve*> curves;
    CollectCurves(node, curves);
    if (curves.empty())
        return false;

    uint64_t samples = 0;
    if (start <= stop) {
        // Subtracting as unsigned values gives the right span even where the signed difference
        // would overflow. With start 0, stop 10 and period 4 there are 10 / 4 = 2 whole steps and
        // one more for the remainder, hence 4 samples at 0, 4, 8 and 12.
        const uint64_t span = static_cast<uint64_t>(stop.Get()) - static_cast<uint64_t>(start.Get());
        const uint64_t step = static_cast<uint64_t>(period.Get());
        const uint64_t steps = span / step + (span % step != 0 ? 1 : 0);
        // Steps are bounded by the first test before the product with the curve count is formed in
        // the second.
        if (steps >= kFbxMaxMergeSamples || (steps + 1) * curves.size() > kFbxMaxMergeValues)
            return false;
        samples = steps + 1;
    }
    auto sampleTime = [&](uint64_t k) {
        // A sample that would pass the largest time is held at kInfinite, which keeps the signed
        // addition from overflowing.
        const uint64_t offset = k * static_cast<uint64_t>(period.Get());
        const uint64_t room = static_cast<uint64_t>(FbxTime::kInfinite - start.Get());
        return FbxTime(offset > room ? FbxTime::kInfinite : start.Get() + static_cast<FbxLongLong>(offset));
    };

    // Everything is evaluated before anything changes: the layers are read
    // while they are still in place.
    const size_t width = curves.size();
    std::vector<double> buffer(static_cast<size_t>(node->GetValueCount()) + width, 0.0);
    auto evaluate = [&](FbxTime time, double* into) {
        const double* end = node->Evaluate(buffer.data(), time, nullptr, false);
        // Evaluate returns the end of what it wrote. Any other count than one value for each curve
        // means the columns cannot be matched, and the merge gives up while the tree is still
        // unchanged.
        if (static_cast<size_t>(end - buffer.data()) != width)
            return false;
        std::copy(buffer.data(), buffer.data() + width, into);
        return true;
    };
    std::vector<double> defaults(width, 0.0);
    // The default values are those at the start of the range, or at time 0 when there is no range
    // to sample.
    if (!evaluate(samples > 0 ? start : FbxTime(0), defaults.data()))
        return false;
    std::vector<double> table(static_cast<size_t>(samples) * width, 0.0);
    for (uint64_t k = 0; k < samples; ++k)
        if (!evaluate(sampleTime(k), table.data() + k * width))
            return false;

    for (size_t c = 0; c < width; ++c) {
        KFCurve* curve = curves[c];
        curve->KeyModifyBegin();
        curve->KeyClear();
        curve->SetValue(static_cast<float>(defaults[c]));
        curve->ResizeKeyBuffer(static_cast<int>(samples));
        // Sample times do not fall as k grows, so keys are appended in time order without a
        // search.
        for (uint64_t k = 0; k < samples; ++k)
            curve->KeyAppendFast(sampleTime(k), static_cast<float>(table[k * width + c]));
        curve->KeyModifyEnd();
    }
    DropLayersAndWarps(node);
    node->ClearCache();
    return true;
}

bool KFCurveNodeUnrollEuler(KFCurveNode* node, FbxTime start, FbxTime stop) {
    // Translation and scaling triples are no angles.
    if (!node || node->GetChildCount() < 3 ||
        (node->GetType() != KFCurveNodeTypes::LclRotation && node->GetType() != KFCurveNodeTypes::Rotation))
        return false;
    KFCurve* curves[3];
    for (int i = 0; i < 3; ++i) {
        // All three curves are collected before anything is changed, so a missing one leaves the
        // node as it was.
        curves[i] = node->GetChild(i)->GetCurve();
        if (!curves[i])
            return false;
    }
    FbxAnimCurveFilterKeySync sync;
    sync.SetStartTime(start);
    sync.SetStopTime(stop);
    // The triples below are read by key index, which needs a key at the same time in each curve.
    if (sync.NeedApply(curves, 3))
        sync.Apply(curves, 3);

    const FbxRotationOrder order(node->GetRotationOrder());
    auto sameTime = [&](int k) {
        for (int i = 0; i < 3; ++i)
            if (k >= curves[i]->KeyGetCount() || curves[i]->KeyGetTime(k) != curves[0]->KeyGetTime(k))
                return false;
        return true;
    };
    // Each key is compared with its predecessor as already rewritten, so the unrolling carries on.
    // With Y and Z at 0, X keys of 170, -170 and -150 become 170, 190 and 210. A key outside the
    // range is not changed but can still serve as the predecessor.
    for (int k = 1; k < curves[0]->KeyGetCount(); ++k) {
        const FbxTime time = curves[0]->KeyGetTime(k);
        if (time < start || time > stop || !sameTime(k) || !sameTime(k - 1))
            continue;
        const FbxVector4 value(curves[0]->KeyGetValue(k), curves[1]->KeyGetValue(k),
                               curves[2]->KeyGetValue(k));
        const FbxVector4 previous(curves[0]->KeyGetValue(k - 1), curves[1]->KeyGetValue(k - 1),
                                  curves[2]->KeyGetValue(k - 1));
        FbxVector4 nearest;
        order.V2VRef(nearest, value, previous);
        // Compared as floats, the form the keys are stored in, so that a key which stays the same
        // is not written.
        for (int i = 0; i < 3; ++i)
            if (static_cast<float>(nearest[i]) != curves[i]->KeyGetValue(k))
                curves[i]->KeySetValue(k, static_cast<float>(nearest[i]));
    }
    node->ClearCache();
    return true;
}

int ReduceConstantKeys(FbxAnimCurveNode* node) {
    if (!node)
        return 0;
    int removed = 0;
    for (int channel = 0; channel < node->GetChannelsCount(); ++channel) {
        FbxAnimCurve* animCurve = node->GetCurve(channel);
        KFCurve* curve = animCurve ? animCurve->Core() : nullptr;
        if (!curve)
            continue;
        curve->KeyModifyBegin();
        // Going backward, a removal shifts only keys already visited. The first and last keys are
        // not candidates: four linear keys of value 5 lose k = 2, then k = 1, and two remain. With
        // fewer than three keys the loop does not run.
        for (int k = curve->KeyGetCount() - 2; k >= 1; --k) {
            const float value = curve->KeyGetValue(k);
            if (curve->KeyGetValue(k - 1) == value && curve->KeyGetValue(k + 1) == value &&
                FlatInterpolation(*curve, k - 1) && FlatInterpolation(*curve, k) &&
                FlatInterpolation(*curve, k + 1) && curve->KeyRemove(k))
                ++removed;
        }
        curve->KeyModifyEnd();
    }
    return removed;
}

} // namespace fbx
