// Services of the node on top of its properties and pivot data: the update
// of pivots and limits after reading, the evaluation shortcuts, the
// animation interval and the copy.
#include <unordered_set>

#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/scene/anim_evaluator.h"
#include "fbx/scene/node.h"
#include "fbx/scene/node_attribute.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

FbxVector4 Vector(const FbxProperty& property) { return FbxVector4(property.Get<FbxDouble3>()); }

// Compares exactly, without a tolerance: a component of 0.000001 already counts as different from
// 0.
bool Equals(const FbxProperty& property, double x, double y, double z) {
    const FbxDouble3 v = property.Get<FbxDouble3>();
    return v[0] == x && v[1] == y && v[2] == z;
}

// minEnabled and maxEnabled each point to three properties in the order x, y, z. All the values
// are copied even when the limit as a whole is inactive.
void CopyLimits(FbxLimits& limits, const FbxProperty& active, const FbxProperty* minEnabled,
                const FbxProperty* maxEnabled, const FbxProperty& min, const FbxProperty& max) {
    limits.SetActive(active.Get<FbxBool>());
    limits.SetMinActive(minEnabled[0].Get<FbxBool>(), minEnabled[1].Get<FbxBool>(),
                        minEnabled[2].Get<FbxBool>());
    limits.SetMaxActive(maxEnabled[0].Get<FbxBool>(), maxEnabled[1].Get<FbxBool>(),
                        maxEnabled[2].Get<FbxBool>());
    limits.SetMin(min.Get<FbxDouble3>());
    limits.SetMax(max.Get<FbxDouble3>());
}

// Widens the span by every curve node of the object's properties that
// belongs to the layer; true when any contributed.
bool CollectPropertyIntervals(const FbxObject& object, FbxAnimLayer& layer, FbxTimeSpan& interval) {
    bool any = false;
    const FbxCriteria curveNodes = FbxCriteria::ObjectType(FbxAnimCurveNode::ClassId);
    // Looks at every property of the object, not just the transform ones, so animated custom
    // values also widen the span.
    for (FbxProperty p = object.GetFirstProperty(); p.IsValid(); p = object.GetNextProperty(p)) {
        const int count = p.GetSrcObjectCount(curveNodes);
        for (int i = 0; i < count; ++i) {
            FbxAnimCurveNode* curveNode = FbxCast<FbxAnimCurveNode>(p.GetSrcObject(curveNodes, i));
            // A property can have curve nodes from several layers, and the direct connection to
            // the given layer picks out the right ones. The call stands left of the "or" on
            // purpose: the other way round, the first success would stop later curve nodes from
            // widening the span.
            if (curveNode && FbxObject::IsDirectlyConnected(curveNode->RootProperty(), layer.RootProperty()))
                any = curveNode->GetAnimationInterval(interval) || any;
        }
    }
    return any;
}

} // namespace

// ---------------------------------------------------------------------------
// Pivots and limits from the properties

void FbxNode::UpdatePivotsAndLimitsFromProperties() {
    // Nine vectors and two enums decide whether the source set is written at all; a node with all
    // of them at defaults makes no record here. With a PreRotation of (-90, 0, 0) as the only
    // difference, the whole group below is written: defaults ahead of it are dropped by a set
    // still at defaults, while PostRotation and the rest are stored even when zero, as the set has
    // by then left its defaults.
    const bool pivotsAtDefaults =
        Equals(RotationOffset, 0, 0, 0) && Equals(RotationPivot, 0, 0, 0) && Equals(ScalingOffset, 0, 0, 0) &&
        Equals(ScalingPivot, 0, 0, 0) && Equals(PreRotation, 0, 0, 0) && Equals(PostRotation, 0, 0, 0) &&
        Equals(GeometricTranslation, 0, 0, 0) && Equals(GeometricRotation, 0, 0, 0) &&
        Equals(GeometricScaling, 1, 1, 1) && RotationOrder.Get<FbxInt>() == 0 &&
        QuaternionInterpolate.Get<FbxInt>() == 0;
    if (!pivotsAtDefaults) {
        SetRotationOrder(eSourcePivot, RotationOrder.Get<FbxInt>());
        SetRotationOffset(eSourcePivot, Vector(RotationOffset));
        SetRotationPivot(eSourcePivot, Vector(RotationPivot));
        SetPreRotation(eSourcePivot, Vector(PreRotation));
        SetPostRotation(eSourcePivot, Vector(PostRotation));
        SetScalingOffset(eSourcePivot, Vector(ScalingOffset));
        SetScalingPivot(eSourcePivot, Vector(ScalingPivot));
        // The geometric values go straight to the pivot sets, since they are not among the values
        // that the transform record takes from a set.
        pivots_.SetGeometricTranslation(eSourcePivot, Vector(GeometricTranslation));
        pivots_.SetGeometricRotation(eSourcePivot, Vector(GeometricRotation));
        pivots_.SetGeometricScaling(eSourcePivot, Vector(GeometricScaling));
        SetUseRotationSpaceForLimitOnly(eSourcePivot, RotationSpaceForLimitOnly.Get<FbxBool>());
        SetQuaternionInterpolation(eSourcePivot, QuaternionInterpolate.Get<FbxInt>());
        // Empties the values of the destination set but keeps its state and at-defaults flag; a
        // set that was never written stays without a record.
        pivots_.ResetRecord(eDestinationPivot);
    }

    const FbxProperty translationMin[3] = {TranslationMinX, TranslationMinY, TranslationMinZ};
    const FbxProperty translationMax[3] = {TranslationMaxX, TranslationMaxY, TranslationMaxZ};
    // The limits are copied whether or not the pivots were at defaults, so this must stay outside
    // the block above.
    CopyLimits(transform_.GetTranslationLimits(), TranslationActive, translationMin, translationMax,
               TranslationMin, TranslationMax);
    const FbxProperty rotationMin[3] = {RotationMinX, RotationMinY, RotationMinZ};
    const FbxProperty rotationMax[3] = {RotationMaxX, RotationMaxY, RotationMaxZ};
    CopyLimits(transform_.GetRotationLimits(), RotationActive, rotationMin, rotationMax, RotationMin,
               RotationMax);
    const FbxProperty scalingMin[3] = {ScalingMinX, ScalingMinY, ScalingMinZ};
    const FbxProperty scalingMax[3] = {ScalingMaxX, ScalingMaxY, ScalingMaxZ};
    CopyLimits(transform_.GetScalingLimits(), ScalingActive, scalingMin, scalingMax, ScalingMin, ScalingMax);

    const int mode = QuaternionInterpolate.Get<FbxInt>();
    FbxScene* scene = GetScene();
    // Mode 0 leaves the curve nodes with the mode they have, and without a scene there are no
    // stacks to search.
    if (mode == 0 || !scene)
        return;
    const int stackCount = scene->GetSrcObjectCount<FbxAnimStack>();
    for (int i = 0; i < stackCount; ++i) {
        FbxAnimStack* stack = scene->GetSrcObject<FbxAnimStack>(i);
        if (!stack)
            continue;
        // The mode has to reach the rotation curve node of each stack, not just the first one.
        // Stacks that yield no such curve node are skipped. The modes 0 to 4 fit the narrower
        // type.
        if (FbxAnimCurveNode* curveNode = LclRotation.GetCurveNodeInStack(false, stack->GetName()))
            curveNode->SetQuaternionInterpolation(static_cast<uint16_t>(mode));
    }
}

// ---------------------------------------------------------------------------
// Evaluation shortcuts

const FbxAMatrix& FbxNode::EvaluateGlobalTransform(FbxTime time, EPivotSet pivotSet, bool applyTarget,
                                                   bool forceEval) {
    // The function returns a reference, so the fallback needs an object that outlives the call. A
    // caller cannot tell this identity from a real result, and gets it when the node has no scene
    // or the scene no evaluator.
    static const FbxAMatrix identity;
    if (FbxScene* scene = GetScene())
        if (FbxAnimEvaluator* evaluator = scene->GetAnimationEvaluator())
            return evaluator->GetNodeGlobalTransform(this, time, pivotSet, applyTarget, forceEval);
    return identity;
}

const FbxAMatrix& FbxNode::EvaluateLocalTransform(FbxTime time, EPivotSet pivotSet, bool applyTarget,
                                                  bool forceEval) {
    static const FbxAMatrix identity;
    if (FbxScene* scene = GetScene())
        if (FbxAnimEvaluator* evaluator = scene->GetAnimationEvaluator())
            return evaluator->GetNodeLocalTransform(this, time, pivotSet, applyTarget, forceEval);
    return identity;
}

// ---------------------------------------------------------------------------
// Animation interval

bool FbxNode::GetAnimationInterval(FbxTimeSpan& interval, FbxAnimStack* stack, int layerIndex) {
    // Starts inside out, with the start at plus infinity and the stop at minus infinity, so that
    // the first span found replaces both ends. Spans of 1 to 3 and then 0 to 2 seconds give 0 to
    // 3. When the function returns false the interval may still be inside out, so the result must
    // be checked before the interval is used.
    interval.Set(FbxTime(FbxTime::kInfinite), FbxTime(FbxTime::kMinusInfinite));
    if (!stack) {
        FbxScene* scene = GetScene();
        stack = scene ? scene->GetSrcObject<FbxAnimStack>(0) : nullptr;
    }
    // Without a stack argument the scene's first stack is used. A negative index is turned away
    // before the lookup, and a missing stack or layer ends in false.
    FbxAnimLayer* layer = stack && layerIndex >= 0 ? stack->GetSrcObject<FbxAnimLayer>(layerIndex) : nullptr;
    if (!layer)
        return false;
    return CollectAnimationInterval(interval, layer);
}

// Widens the interval it is given and does not reset it, so the caller must prepare it as
// GetAnimationInterval does; calls for several layers can then add up in one interval.
bool FbxNode::CollectAnimationInterval(FbxTimeSpan& interval, FbxAnimLayer* layer) {
    if (!layer)
        return false;
    // Depth first over the subtree without recursion, so that a deep tree
    // costs no stack; a node reached twice (a malformed graph) counts once.
    bool any = false;
    std::vector<FbxNode*> pending{this};
    // Holds the starting node from the outset, so a cycle that leads back to it does not queue it
    // again.
    std::unordered_set<const FbxNode*> seen{this};
    while (!pending.empty()) {
        FbxNode* node = pending.back();
        pending.pop_back();
        any = CollectPropertyIntervals(*node, *layer, interval) || any;
        // Only nodes are remembered as seen, so an attribute shared by several nodes is searched
        // once for each. That costs time but does not change the result, as widening by the same
        // span twice has no effect.
        if (FbxNodeAttribute* attribute = node->GetNodeAttribute())
            any = CollectPropertyIntervals(*attribute, *layer, interval) || any;
        // Pushed from last to first because the stack reverses them: children A, B, C are pushed
        // as C, B, A, and A is taken first with its whole subtree before B.
        for (int i = node->GetChildCount() - 1; i >= 0; --i) {
            FbxNode* child = node->GetChild(i);
            // Marked when pushed and not when taken, so a node with two parents cannot wait on the
            // stack twice.
            if (child && seen.insert(child).second)
                pending.push_back(child);
        }
    }
    return any;
}

// ---------------------------------------------------------------------------
// Copy

FbxObject& FbxNode::Copy(const FbxObject& source) {
    // The check is what makes the cast below valid. A source that is refused leaves this node
    // unchanged.
    if (!IsCopyableFrom(&source))
        return *this;
    const FbxNode& other = static_cast<const FbxNode&>(source);
    postTargetRotation_ = other.postTargetRotation_;
    upTargetRotation_ = other.upTargetRotation_;

    // Reduces visibility to on or off: 0.5 in the source becomes 1.0, and a source without a valid
    // property counts as 0.0.
    const double visible = other.Visibility.IsValid() && other.Visibility.Get<FbxDouble>() != 0.0 ? 1.0 : 0.0;
    if (Visibility.IsValid())
        Visibility.Set<FbxDouble>(visible);
    shadingMode_ = other.shadingMode_;

    // Set 0 through the node, which also writes the transform record.
    SetRotationOffset(eSourcePivot, other.GetRotationOffset(eSourcePivot));
    SetRotationPivot(eSourcePivot, other.GetRotationPivot(eSourcePivot));
    SetPreRotation(eSourcePivot, other.GetPreRotation(eSourcePivot));
    SetPostRotation(eSourcePivot, other.GetPostRotation(eSourcePivot));
    SetScalingOffset(eSourcePivot, other.GetScalingOffset(eSourcePivot));
    SetScalingPivot(eSourcePivot, other.GetScalingPivot(eSourcePivot));
    pivots_.SetGeometricTranslation(eSourcePivot, other.GetGeometricTranslation(eSourcePivot));
    pivots_.SetGeometricRotation(eSourcePivot, other.GetGeometricRotation(eSourcePivot));
    pivots_.SetGeometricScaling(eSourcePivot, other.GetGeometricScaling(eSourcePivot));
    SetQuaternionInterpolation(eSourcePivot, other.GetQuaternionInterpolation(eSourcePivot));

    // Set 1 through the pivot sets only.
    pivots_.SetRotationOffset(eDestinationPivot, other.GetRotationOffset(eDestinationPivot));
    // Defaults are dropped while this node's destination set is at its defaults, so copying from a
    // node that never used its own makes no record. If this set already holds values, the defaults
    // are stored over them.
    pivots_.SetRotationPivot(eDestinationPivot, other.GetRotationPivot(eDestinationPivot));
    pivots_.SetPreRotation(eDestinationPivot, other.GetPreRotation(eDestinationPivot));
    pivots_.SetPostRotation(eDestinationPivot, other.GetPostRotation(eDestinationPivot));
    pivots_.SetScalingOffset(eDestinationPivot, other.GetScalingOffset(eDestinationPivot));
    pivots_.SetScalingPivot(eDestinationPivot, other.GetScalingPivot(eDestinationPivot));
    pivots_.SetGeometricTranslation(eDestinationPivot, other.GetGeometricTranslation(eDestinationPivot));
    pivots_.SetGeometricRotation(eDestinationPivot, other.GetGeometricRotation(eDestinationPivot));
    pivots_.SetGeometricScaling(eDestinationPivot, other.GetGeometricScaling(eDestinationPivot));
    pivots_.SetQuaternionInterpolation(eDestinationPivot,
                                       other.GetQuaternionInterpolation(eDestinationPivot));

    // Assigned after the setters for set 0, replacing what they wrote into the record. It also
    // brings the limits and the inherit type, which none of the setters above carry.
    transform_ = other.transform_;
    culling_ = other.culling_;
    return ParentClass::Copy(source);
}

} // namespace fbx
