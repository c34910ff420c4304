// The default evaluator's steps that read nodes, layers and curve nodes.
#include "fbx/scene/anim_eval_classic.h"

#include <algorithm>

#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/scene/node.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxAnimEvalClassic)

namespace {

FbxVector4 Vector(const FbxProperty& property) { return FbxVector4(property.Get<FbxDouble3>()); }

// The values equal the index k of the arrays in ComputeLocalTRS, which passes k on as the kind.
enum EKind { eTranslationKind = 0, eRotationKind = 1, eScalingKind = 2 };

} // namespace

void FbxAnimEvalClassic::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    // The buffer is scratch space for one evaluation at a time, so a clone has nothing to take
    // over from its source.
    curveNodeValues_.clear();
    SetObjectFlags(eCreated, false);
}

void FbxAnimEvalClassic::EvaluateNodeTransform(FbxAnimEvalState& state, FbxNode& node, FbxTime time,
                                               FbxAnimStack* context, int pivotSet, bool applyTarget) {
    // The record is written for this node's own evaluation only: the
    // states cached for other nodes stay current.
    const FbxTransformEditStamp::EvaluationScope evaluating;
    // The destination set is loaded only for the length of this evaluation; the last step applies
    // the source set again.
    if (pivotSet == FbxNode::eDestinationPivot)
        node.ApplyPivotSetToTransform(FbxNode::eDestinationPivot);
    // The order of these steps is fixed: the global matrix is composed from the local T, R, S in
    // the state and from the transform with its inherit type, and the local matrix is worked back
    // from the global one.
    ComputeLocalTRS(state, node, time, context);
    int inheritType = 0;
    node.GetTransformationInheritType(inheritType);
    node.GetTransform().SetInheritType(inheritType);
    ComputeGlobalTransform(state, node, time, context, pivotSet, applyTarget);
    ComputeLocalTransform(state, node, time, context, pivotSet, applyTarget);
    if (pivotSet == FbxNode::eDestinationPivot)
        node.ApplyPivotSetToTransform(FbxNode::eSourcePivot);
}

// Starts from the static "Lcl" values, lets layer 0 overwrite them and later layers blend on top,
// then applies the limits and leaves the result in mLT, mLR and mLS. Without a stack, or at the
// infinite time, the static values go straight to the limits.
void FbxAnimEvalClassic::ComputeLocalTRS(FbxAnimEvalState& state, FbxNode& node, FbxTime time,
                                         FbxAnimStack* context) {
    FbxVector4 t = Vector(node.LclTranslation);
    FbxVector4 r = Vector(node.LclRotation);
    FbxVector4 s = Vector(node.LclScaling);

    if (context && time.Get() != FbxTime::kInfinite) {
        FbxProperty* properties[3] = {&node.LclTranslation, &node.LclRotation, &node.LclScaling};
        FbxVector4* values[3] = {&t, &r, &s};
        const int layerCount = context->GetSrcObjectCount<FbxAnimLayer>();

        // Every property that some layer animates starts from (0, 0, 0, 1).
        bool found[3] = {false, false, false};
        // This pass only looks for curve nodes and stops once all three properties have one. Muted
        // layers do not count, so a property animated on muted layers alone keeps its static
        // value.
        for (int p = 0; p < layerCount && !(found[0] && found[1] && found[2]); ++p) {
            FbxAnimLayer* layer = context->GetSrcObject<FbxAnimLayer>(p);
            if (!layer || layer->Mute.Get<FbxBool>())
                continue;
            for (int k = 0; k < 3; ++k)
                if (!found[k] && properties[k]->GetCurveNode(layer, false)) {
                    found[k] = true;
                    values[k]->Set(0.0, 0.0, 0.0, 1.0);
                }
        }

        for (int p = 0; p < layerCount; ++p) {
            FbxAnimLayer* layer = context->GetSrcObject<FbxAnimLayer>(p);
            if (!layer || layer->Mute.Get<FbxBool>())
                continue;
            // The test is on the index, not on the first layer in use: when layer 0 is muted or
            // null, layer 1 is still blended, with its weight and mode, onto the starting values.
            if (p == 0) {
                // The base layer sets the values, without weight or blend mode.
                FbxAnimCurveNode** cached[3] = {&state.mCurveNodeT, &state.mCurveNodeR, &state.mCurveNodeS};
                // The base layer's curve nodes are kept in the state to spare the lookup next
                // time. They are fetched again when the layer changes or while one of the three is
                // null, so a node with an unanimated property repeats the lookup at each
                // evaluation.
                if (state.mLayer != layer || !state.mCurveNodeT || !state.mCurveNodeR || !state.mCurveNodeS) {
                    state.mLayer = layer;
                    for (int k = 0; k < 3; ++k)
                        *cached[k] = properties[k]->GetCurveNode(layer, false);
                }
                for (int k = 0; k < 3; ++k) {
                    FbxAnimCurveNode* curveNode = *cached[k];
                    const int channels = curveNode ? curveNode->GetChannelsCount() : 0;
                    if (channels <= 0)
                        continue;
                    // The buffer has room for every channel of the curve node, although at most
                    // three values are copied out of it.
                    if (curveNodeValues_.size() < static_cast<std::size_t>(channels))
                        curveNodeValues_.resize(static_cast<std::size_t>(channels));
                    curveNode->Evaluate(curveNodeValues_.data(), time);
                    // A curve node with two channels sets X and Y and leaves Z at the 0 it was
                    // reset to.
                    for (int i = 0; i < channels && i < 3; ++i)
                        (*values[k])[i] = curveNodeValues_[static_cast<std::size_t>(i)];
                }
                continue;
            }
            for (int k = 0; k < 3; ++k)
                EvaluateCurveNode(*values[k], *properties[k], layer, time, k, state);
        }
    }

    // This stands outside the time test, so limits also apply to static values. The limit-only
    // flag is taken from the source pivot set, whichever set is being evaluated.
    ApplyLimits(node.GetTransform(), node.TranslationActive.Get<FbxBool>(),
                node.RotationActive.Get<FbxBool>(), node.ScalingActive.Get<FbxBool>(),
                node.GetRotationSpaceForLimitOnly(FbxNode::eSourcePivot), t, r, s);
    t[3] = r[3] = s[3] = 1.0;
    state.mLT = t;
    state.mLR = r;
    state.mLS = s;
}

// Leaves v alone when the layer has no curve node with channels for the property. The channel
// values go through curveNodeValues_, which the next call overwrites, so they must be blended
// before this returns.
void FbxAnimEvalClassic::EvaluateCurveNode(FbxVector4& v, FbxProperty& property, FbxAnimLayer* layer,
                                           FbxTime time, int kind, const FbxAnimEvalState& state) {
    FbxAnimCurveNode* curveNode = layer ? property.GetCurveNode(layer, false) : nullptr;
    const int channels = curveNode ? curveNode->GetChannelsCount() : 0;
    if (channels <= 0)
        return;
    if (curveNodeValues_.size() < static_cast<std::size_t>(channels))
        curveNodeValues_.resize(static_cast<std::size_t>(channels));
    curveNode->Evaluate(curveNodeValues_.data(), time);

    int blendMode = layer->BlendMode.Get<FbxInt>();
    // A layer that bypasses blending for the property's data type overrides, whatever blend mode
    // it names.
    if (layer->GetBlendModeBypass(static_cast<int>(property.GetPropertyDataType().GetType())))
        blendMode = 1;
    double weight = layer->Weight.Get<FbxDouble>();
    if (FbxAnimCurveNode* weightNode = layer->Weight.GetCurveNode(layer, false)) {
        // A weight animated on this same layer replaces the static one. The array holds four
        // values, so a weight curve node with more than four channels is passed over and the
        // static weight stays. Weights are percentages: 50 becomes 0.5 below.
        double animated[4] = {weight, 0.0, 0.0, 0.0};
        if (weightNode->GetChannelsCount() >= 1 && weightNode->GetChannelsCount() <= 4) {
            weightNode->Evaluate(animated, time);
            weight = animated[0];
        }
    }
    weight /= 100.0;

    const int count = channels < 3 ? channels : 3;
    switch (kind) {
    case eTranslationKind:
        BlendValues(v, curveNodeValues_.data(), count, weight, blendMode);
        break;
    case eRotationKind:
        // Blending through quaternions needs the axis order, which comes from the state's
        // transform; a state without one uses order 0.
        BlendRotation(v, curveNodeValues_.data(), count, weight, blendMode,
                      layer->RotationAccumulationMode.Get<FbxInt>(),
                      state.mTransform ? state.mTransform->GetRotationOrder().GetOrder() : 0);
        break;
    case eScalingKind:
        BlendScaling(v, curveNodeValues_.data(), count, weight, blendMode,
                     layer->ScaleAccumulationMode.Get<FbxInt>());
        break;
    default:
        break;
    }
}

// The parent is asked for at the same time, pivot set and target setting as this node, so both
// matrices describe the same pose. A node without a parent is composed with a null matrix and a
// scaling of 1.
void FbxAnimEvalClassic::ComputeGlobalTransform(FbxAnimEvalState& state, FbxNode& node, FbxTime time,
                                                FbxAnimStack* /*context*/, int pivotSet, bool applyTarget) {
    const FbxNodeTransformData& transform = node.GetTransform();
    const FbxAnimEvalState* parentState = nullptr;
    if (FbxNode* parent = node.GetParent())
        parentState = GetNodeEvalState(parent, state.mParentPosition, time, pivotSet, applyTarget, false);
    FbxVector4 translation;
    FbxAMatrix rotation, scaling;
    ComposeGlobal(transform, state.mLT, state.mLR, state.mLS, parentState ? &parentState->mGX : nullptr,
                  parentState ? parentState->mLS : FbxVector4(1.0, 1.0, 1.0), translation, rotation, scaling);

    if (applyTarget)
        if (FbxNode* target = node.GetTarget()) {
            // From here the result may depend on nodes outside the parent chain. The target and up
            // node are asked for with applyTarget false, so their own look-at is left out and two
            // nodes aiming at each other do not chase one another.
            NoteOtherNodesUsed(state);
            const FbxAnimEvalState* targetState =
                GetNodeEvalState(target, state.mTargetPosition, time, pivotSet, false, false);
            // Holds the up node's position while upPosition points to it, so it must outlive the
            // AimRotation call; without an up node the pointer stays null.
            FbxVector4 up;
            const FbxVector4* upPosition = nullptr;
            if (FbxNode* upNode = node.GetTargetUp())
                if (const FbxAnimEvalState* upState =
                        GetNodeEvalState(upNode, state.mUpVectorPosition, time, pivotSet, false, false)) {
                    up = upState->mGX.GetT();
                    upPosition = &up;
                }
            // Only the rotation is replaced; the composed translation and scaling stay. Without a
            // target state the composed rotation stays too.
            if (targetState)
                rotation = AimRotation(translation, targetState->mGX.GetT(), upPosition,
                                       node.GetPostTargetRotation());
        }

    transform.ComposeTRS(state.mGX, translation, rotation, scaling);
}

// Needs mGX from ComputeGlobalTransform, so the local matrix also carries the limits and any
// look-at rotation. With plain translations, a parent at X 10 and a node at X 12 give a local X of
// 2.
void FbxAnimEvalClassic::ComputeLocalTransform(FbxAnimEvalState& state, FbxNode& node, FbxTime time,
                                               FbxAnimStack* /*context*/, int pivotSet, bool applyTarget) {
    FbxNode* parent = node.GetParent();
    const FbxAnimEvalState* parentState =
        parent ? GetNodeEvalState(parent, state.mParentPosition, time, pivotSet, applyTarget, false)
               : nullptr;
    if (parentState)
        state.mLX = parentState->mGX.Inverse() * state.mGX;
    else
        state.mLX = state.mGX;
}

} // namespace fbx

namespace fbx {

// The static value sets how many numbers are returned, and layers never change that count. An
// invalid property gives an empty vector. Here the base is the first unmuted layer that has
// channels for the property, whatever its index.
std::vector<double> FbxAnimEvalClassic::EvaluatePropertyValue(FbxProperty& property, FbxTime time) {
    std::vector<double> values;
    if (!property.IsValid())
        return values;
    switch (property.GetType()) {
    case eFbxDouble2: {
        const FbxDouble2 v = property.Get<FbxDouble2>();
        values = {v[0], v[1]};
        break;
    }
    case eFbxDouble3: {
        const FbxDouble3 v = property.Get<FbxDouble3>();
        values = {v[0], v[1], v[2]};
        break;
    }
    case eFbxDouble4: {
        const FbxDouble4 v = property.Get<FbxDouble4>();
        values = {v[0], v[1], v[2], v[3]};
        break;
    }
    // Any other type is read as a single double, so only the first channel of its curve nodes
    // counts.
    default:
        values = {property.Get<FbxDouble>()};
        break;
    }
    FbxAnimStack* context = GetContext();
    if (!context || time.Get() == FbxTime::kInfinite)
        return values;
    bool first = true;
    const int layerCount = context->GetSrcObjectCount<FbxAnimLayer>();
    for (int p = 0; p < layerCount; ++p) {
        FbxAnimLayer* layer = context->GetSrcObject<FbxAnimLayer>(p);
        FbxAnimCurveNode* curveNode =
            layer && !layer->Mute.Get<FbxBool>() ? property.GetCurveNode(layer, false) : nullptr;
        const int channels = curveNode ? curveNode->GetChannelsCount() : 0;
        if (channels <= 0)
            continue;
        std::vector<double> layerValues(static_cast<std::size_t>(channels));
        curveNode->Evaluate(layerValues.data(), time);
        // Surplus channels are dropped, and components without a channel keep what they had: three
        // values and two channels leave the third untouched.
        const std::size_t n = std::min(values.size(), layerValues.size());
        // The base layer replaces the static value outright, without weight or blend mode.
        if (first) {
            for (std::size_t i = 0; i < n; ++i)
                values[i] = layerValues[i];
            first = false;
            continue;
        }
        int blendMode = layer->BlendMode.Get<FbxInt>();
        if (layer->GetBlendModeBypass(static_cast<int>(property.GetPropertyDataType().GetType())))
            blendMode = 1;
        const double weight = layer->Weight.Get<FbxDouble>() / 100.0;
        // Each component is blended alone in the X slot of a temporary vector. BlendValues handles
        // at most three values, so passing them together would leave out the fourth of an
        // FbxDouble4.
        for (std::size_t i = 0; i < n; ++i) {
            FbxVector4 v(values[i], 0.0, 0.0);
            BlendValues(v, &layerValues[i], 1, weight, blendMode);
            values[i] = v[0];
        }
    }
    return values;
}

} // namespace fbx
