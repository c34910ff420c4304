#pragma once
// The default evaluator ("FbxAnimEvalClassic", file type
// "AnimationEvaluator"): a node's local values are its "Lcl" properties at
// the infinite time, or the first layer of the context stack evaluated and
// every later layer blended in at a finite time; then limits, then the
// composition with the transform record and the parent's global matrix.
#include <vector>

#include "fbx/scene/anim_evaluator.h"
#include "fbx/scene/node_transform_data.h"

namespace fbx {

// The default evaluator ("FbxAnimEvalClassic", file type "AnimationEvaluator").
class FbxAnimEvalClassic : public FbxAnimEvaluator {
    FBX_OBJECT_DECLARE(FbxAnimEvalClassic, FbxAnimEvaluator)

public:
    // ---- Layer blending ----
    // Blends one layer's values of the property into v (kind 0 translation,
    // 1 rotation, 2 scaling).
    void EvaluateCurveNode(FbxVector4& v, FbxProperty& property, FbxAnimLayer* layer, FbxTime time, int kind,
                           const FbxAnimEvalState& state);
    // Blend modes: 0 additive, 1 override, 2 override with pass-through;
    // any other leaves v as it is. Only the first `count` values (at most
    // three) are blended.
    static void BlendValues(FbxVector4& v, const double* values, int count, double weight, int blendMode);
    // Scale accumulation 0 multiplies magnitudes (weighted as powers) and
    // keeps the signs of the factors, so mirroring survives; 1 blends as
    // BlendValues.
    static void BlendScaling(FbxVector4& v, const double* values, int count, double weight, int blendMode,
                             int accumulationMode);
    // Rotation accumulation 0 blends through quaternions in the order's
    // axes; 1 blends per channel as BlendValues.
    static void BlendRotation(FbxVector4& v, const double* values, int count, double weight, int blendMode,
                              int accumulationMode, int order);
    // q raised to the power t.
    static FbxQuaternion ScaleQuaternion(const FbxQuaternion& q, double t);
    static FbxQuaternion SlerpQuaternion(const FbxQuaternion& a, const FbxQuaternion& b, double t);

    // ---- Transform composition (the other nodes current in the cache) ----
    void ComputeLocalTRS(FbxAnimEvalState& state, FbxNode& node, FbxTime time, FbxAnimStack* context);
    void ComputeGlobalTransform(FbxAnimEvalState& state, FbxNode& node, FbxTime time, FbxAnimStack* context,
                                int pivotSet, bool applyTarget);
    void ComputeLocalTransform(FbxAnimEvalState& state, FbxNode& node, FbxTime time, FbxAnimStack* context,
                               int pivotSet, bool applyTarget);

    // The global matrix of a node with local t, r, s and the given record
    // under a parent (null for none) with its global matrix and local
    // scaling; the parts are returned for a look-at to replace the rotation.
    static void ComposeGlobal(const FbxNodeTransformData& transform, const FbxVector4& t, const FbxVector4& r,
                              const FbxVector4& s, const FbxAMatrix* parentGlobal,
                              const FbxVector4& parentLocalScaling, FbxVector4& globalTranslation,
                              FbxAMatrix& globalRotation, FbxAMatrix& globalScaling);
    // The rotation that aims X at the target from `position`, Y toward
    // `upPosition` (or +Y without one), then the post-target rotation.
    static FbxAMatrix AimRotation(const FbxVector4& position, const FbxVector4& targetPosition,
                                  const FbxVector4* upPosition, const FbxVector4& postTargetRotation);
    // Limits and the rotation space applied to T, R, S as the node's
    // "TranslationActive", "RotationActive" and "ScalingActive" ask.
    static void ApplyLimits(const FbxNodeTransformData& transform, bool translationActive,
                            bool rotationActive, bool scalingActive, bool limitOnly, FbxVector4& t,
                            FbxVector4& r, FbxVector4& s);

protected:
    void Construct(const FbxObject* cloneSource) override;
    // The steps in order: the destination pivot set loaded when asked for,
    // local T, R, S, the inherit type, the global, then the local matrix.
    void EvaluateNodeTransform(FbxAnimEvalState& state, FbxNode& node, FbxTime time, FbxAnimStack* context,
                               int pivotSet, bool applyTarget) override;
    // The property's static value, or at a finite time its first animated
    // layer's values with the later layers blended in as translations are.
    std::vector<double> EvaluatePropertyValue(FbxProperty& property, FbxTime time) override;

private:
    std::vector<double> curveNodeValues_; // grows to the largest channel count met
};

} // namespace fbx
