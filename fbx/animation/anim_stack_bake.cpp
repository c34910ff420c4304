// Merging a stack's layers into its base layer by sampling.
#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_key.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/scene/anim_evaluator.h"
#include "fbx/scene/node.h"

namespace fbx {

namespace {

// An animated property with its curve nodes, each with its layer, in the
// order they were met.
struct PropertyGroup {
    FbxProperty property;
    std::vector<std::pair<FbxAnimCurveNode*, FbxAnimLayer*>> nodes;
};

// The number of samples from start, every period, up to the first one not
// below stop; 0 when they would not fit the keys of a curve or their times.
int SampleCount(FbxTime start, FbxTime stop, FbxLongLong period) {
    if (stop <= start)
        return 1;
    const __int128 span = static_cast<__int128>(stop.Get()) - start.Get();
    const __int128 steps = (span + period - 1) / period;
    // Two keys of room beyond the samples, as the curves are sized.
    if (steps + 3 > INT_MAX)
        return 0;
    if (static_cast<__int128>(start.Get()) + steps * period > FbxTime::kInfinite)
        return 0;
    return static_cast<int>(steps) + 1;
}

// What the sampling of one property gives at one time: the node's local
// transform part for the three transform properties, else the values of
// the property's channels.
std::vector<double> Sample(FbxAnimEvaluator& evaluator, FbxProperty& property, char mode, FbxNode* node,
                           FbxTime time) {
    const FbxVector4* part = nullptr;
    if (mode == 't')
        part = &evaluator.GetNodeLocalTranslation(node, time);
    else if (mode == 'r')
        part = &evaluator.GetNodeLocalRotation(node, time);
    else if (mode == 's')
        part = &evaluator.GetNodeLocalScaling(node, time);
    if (part)
        return {(*part)[0], (*part)[1], (*part)[2]};
    return evaluator.GetPropertyValue(property, time);
}

} // namespace

bool FbxAnimStack::BakeLayers(FbxAnimEvaluator* evaluator, FbxTime start, FbxTime stop, FbxTime period) {
    const int layerCount = GetSrcObjectCount<FbxAnimLayer>();
    // A period of 0 or less would never reach the stop.
    if (!evaluator || layerCount < 2 || period.Get() <= 0)
        return false;
    const int samples = SampleCount(start, stop, period.Get());
    if (samples == 0)
        return false;

    std::vector<PropertyGroup> groups;
    std::map<std::pair<const void*, int>, std::size_t> groupOf;
    for (int i = 0; i < layerCount; ++i) {
        FbxAnimLayer* layer = GetSrcObject<FbxAnimLayer>(i);
        const int nodes = layer ? layer->GetSrcObjectCount<FbxAnimCurveNode>() : 0;
        for (int n = 0; n < nodes; ++n) {
            FbxAnimCurveNode* node = layer->GetSrcObject<FbxAnimCurveNode>(n);
            const FbxProperty property = node ? node->GetDstProperty(0) : FbxProperty();
            if (!property.IsValid())
                continue;
            const std::pair<const void*, int> key(property.GetHandle().GetPage(),
                                                  property.GetHandle().GetId());
            auto found = groupOf.emplace(key, groups.size());
            if (found.second)
                groups.push_back({property, {}});
            groups[found.first->second].nodes.emplace_back(node, layer);
        }
    }
    if (groups.empty())
        return false;

    FbxAnimLayer* base = GetSrcObject<FbxAnimLayer>(0);
    std::vector<bool> baked(groups.size(), false);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        PropertyGroup& group = groups[g];
        if (group.nodes.size() == 1 && group.nodes[0].second == base)
            continue;
        FbxNode* node = FbxCast<FbxNode>(group.property.GetFbxObject());
        char mode = 0;
        if (node && group.property == node->LclTranslation)
            mode = 't';
        else if (node && group.property == node->LclRotation)
            mode = 'r';
        else if (node && group.property == node->LclScaling)
            mode = 's';
        std::vector<std::vector<double>> values(static_cast<std::size_t>(samples));
        for (int k = 0; k < samples; ++k)
            values[static_cast<std::size_t>(k)] =
                Sample(*evaluator, group.property, mode, node, start + period * k);

        baked[g] = true;
        FbxAnimCurveNode* fresh = group.property.CreateCurveNode(base);
        if (!fresh)
            continue;
        std::vector<FbxAnimCurve*> curves;
        for (int c = 0; c < fresh->GetChannelsCount(); ++c)
            if (FbxAnimCurve* curve = fresh->CreateCurve(fresh->GetName(), c)) {
                curve->ResizeKeyBuffer(samples + 2);
                curve->KeyModifyBegin();
                curves.push_back(curve);
            } else {
                curves.push_back(nullptr);
            }
        for (int k = 0; k < samples; ++k) {
            const FbxTime time = start + period * k;
            const std::vector<double>& sample = values[static_cast<std::size_t>(k)];
            for (std::size_t c = 0; c < curves.size(); ++c)
                if (curves[c]) {
                    const float value = c < sample.size() ? static_cast<float>(sample[c]) : 0.0f;
                    curves[c]->KeyAdd(time, FbxAnimCurveKey(time, value));
                }
        }
        for (FbxAnimCurve* curve : curves)
            if (curve)
                curve->KeyModifyEnd();
    }

    // A curve node in two layers is listed twice but destroyed once.
    std::set<FbxAnimCurveNode*> destroyed;
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (baked[g])
            for (const auto& entry : groups[g].nodes)
                if (destroyed.insert(entry.first).second)
                    entry.first->Destroy(false);
    for (int i = GetSrcObjectCount<FbxAnimLayer>() - 1; i >= 1; --i)
        if (FbxAnimLayer* layer = GetSrcObject<FbxAnimLayer>(i))
            layer->Destroy(false);

    evaluator->SetContext(nullptr);
    evaluator->SetContext(this);
    if (start != LocalStart.Get<FbxTime>() || stop != LocalStop.Get<FbxTime>()) {
        FbxTimeSpan span{FbxTime(FbxTime::kInfinite), FbxTime(FbxTime::kMinusInfinite)};
        const int nodes = base ? base->GetSrcObjectCount<FbxAnimCurveNode>() : 0;
        for (int n = 0; n < nodes; ++n)
            if (FbxAnimCurveNode* node = base->GetSrcObject<FbxAnimCurveNode>(n))
                node->GetAnimationInterval(span);
        SetLocalTimeSpan(span);
    }
    return true;
}

} // namespace fbx
