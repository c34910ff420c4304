// Conversion of a whole scene to another unit. The nodes below the root are
// scaled with their animation and get pivots and offsets that keep each
// local transform the old one scaled; the hierarchy carries the change to
// everything below. Limits, clusters, lights, cameras and poses follow.
#include <cmath>
#include <unordered_set>
#include <vector>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/core/system_unit.h"
#include "fbx/scene/anim_evaluator.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/light.h"
#include "fbx/scene/node.h"
#include "fbx/scene/pose.h"
#include "fbx/scene/scene.h"
#include "fbx/scene/scene_node_collector.h"

namespace fbx {

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;

double Clamped(double scaleFactor) {
    if (std::fabs(scaleFactor) <= kEpsilon)
        return scaleFactor > 0.0 ? kEpsilon : -kEpsilon;
    return scaleFactor;
}

FbxAMatrix Tm(const FbxVector4& t) {
    FbxAMatrix m;
    m.SetTOnly(t);
    return m;
}

FbxAMatrix Sm(const FbxVector4& s) {
    FbxAMatrix m;
    m.SetSOnly(s);
    return m;
}

void Scale(FbxProperty& property, double f) {
    const FbxDouble3 v = property.Get<FbxDouble3>();
    property.Set<FbxDouble3>(FbxDouble3(v[0] * f, v[1] * f, v[2] * f));
}

void ScaleCurve(FbxAnimCurve* curve, float f, bool bracket) {
    if (!curve || curve->KeyGetCount() == 0)
        return;
    if (bracket)
        curve->KeyModifyBegin();
    const int keys = curve->KeyGetCount();
    for (int k = 0; k < keys; ++k) {
        curve->KeyMultValue(k, f);
        curve->KeyMultTangent(k, f);
    }
    if (bracket)
        curve->KeyModifyEnd();
}

void ScaleCurveNodes(const std::vector<FbxAnimCurveNode*>& curveNodes, double f) {
    for (FbxAnimCurveNode* curveNode : curveNodes) {
        if (!curveNode)
            continue;
        const int channels = curveNode->GetChannelsCount();
        for (int i = 0; i < 3 && i < channels; ++i) {
            curveNode->SetChannelDouble(i, curveNode->GetChannel(i).Get<FbxDouble>() * f);
            ScaleCurve(curveNode->GetCurve(i, 0), static_cast<float>(f), true);
        }
    }
}

// Pivot and offsets that make the node's local transform F * M, where M is
// the transform before the conversion and "Lcl Translation" and "Lcl
// Scaling" already hold the scaled values. The rotation between the pivots
// is the one the node's transform record composes (rotation order, pre-
// and post-rotation as they act), so the scaling offset makes up for all
// the rest and the composed transform is F * M whatever the node holds.
void ConvertNodeProperties(FbxNode& node, const FbxAMatrix& m, double f) {
    const FbxVector4 t(node.LclTranslation.Get<FbxDouble3>());
    const FbxVector4 s(node.LclScaling.Get<FbxDouble3>());
    const FbxVector4 r(node.LclRotation.Get<FbxDouble3>());
    const FbxVector4 roff = node.GetRotationOffset(FbxNode::eSourcePivot);
    const FbxVector4 rp = node.GetRotationPivot(FbxNode::eSourcePivot);
    const FbxVector4 sp = node.GetScalingPivot(FbxNode::eSourcePivot);
    const FbxAMatrix scaleF = Sm(FbxVector4(f, f, f));
    FbxAMatrix rot;
    node.GetTransform().RotationToMatrix(rot, r, false);

    const FbxVector4 unscaled(t[0] / f, t[1] / f, t[2] / f);
    const FbxVector4 x = (scaleF * Tm(unscaled) * Tm(roff) * Tm(rp) * rot * Tm(rp).Inverse()).MultT(rp);
    const FbxAMatrix y = Tm(t) * Tm(roff) * Tm(rp) * rot * Tm(rp).Inverse();
    FbxVector4 newPivot = y.Inverse().MultT(x);
    newPivot[3] = 1.0;
    node.SetRotationPivot(FbxNode::eSourcePivot, newPivot);

    const FbxAMatrix q = Tm(newPivot) * rot * Tm(newPivot).Inverse();
    const FbxAMatrix w = Tm(roff) * Tm(rp) * rot * Tm(rp).Inverse() * q.Inverse();
    FbxVector4 newOffset = w.GetT();
    newOffset[3] = 1.0;
    node.SetRotationOffset(FbxNode::eSourcePivot, newOffset);

    const FbxAMatrix z = Tm(t) * Tm(newOffset) * Tm(newPivot) * rot * Tm(newPivot).Inverse();
    const FbxAMatrix sc = Tm(sp) * Sm(s) * Tm(sp).Inverse();
    FbxVector4 scalingOffset = (z.Inverse() * scaleF * m * sc.Inverse()).GetT();
    scalingOffset[3] = 1.0;
    node.SetScalingOffset(FbxNode::eSourcePivot, scalingOffset);
}

// The curve nodes of the node's "Lcl Scaling" on the first layer of every
// animation stack of its scene.
std::vector<FbxAnimCurveNode*> ScalingCurveNodesOf(FbxNode& node) {
    std::vector<FbxAnimCurveNode*> curveNodes;
    FbxScene* scene = node.GetScene();
    const int stackCount = scene ? scene->GetSrcObjectCount<FbxAnimStack>() : 0;
    for (int i = 0; i < stackCount; ++i)
        if (FbxAnimStack* stack = scene->GetSrcObject<FbxAnimStack>(i))
            if (FbxAnimCurveNode* curveNode = node.LclScaling.GetCurveNodeInStack(false, stack->GetName()))
                curveNodes.push_back(curveNode);
    return curveNodes;
}

// "Lcl Scaling" times g, with the scaling offset moved so that the scaling
// pivot's term ((1 - S) * Sp) leaves the node's translation as it was.
void ScaleKeepingPivotPlace(FbxNode& node, double g) {
    const FbxDouble3 before = node.LclScaling.Get<FbxDouble3>();
    Scale(node.LclScaling, g);
    const FbxVector4 sp = node.GetScalingPivot(FbxNode::eSourcePivot);
    if (sp[0] == 0.0 && sp[1] == 0.0 && sp[2] == 0.0)
        return;
    const FbxDouble3 after = node.LclScaling.Get<FbxDouble3>();
    FbxVector4 offset = node.GetScalingOffset(FbxNode::eSourcePivot);
    for (int i = 0; i < 3; ++i)
        offset[i] += (after[i] - before[i]) * sp[i];
    node.SetScalingOffset(FbxNode::eSourcePivot, offset);
}

void ConvertLimits(FbxNode& node, double f) {
    for (FbxLimits* limits : {&node.GetScalingLimits(), &node.GetTranslationLimits()}) {
        const FbxDouble3 min = limits->GetMin();
        const FbxDouble3 max = limits->GetMax();
        limits->SetMin(FbxDouble3(min[0] * f, min[1] * f, min[2] * f));
        limits->SetMax(FbxDouble3(max[0] * f, max[1] * f, max[2] * f));
    }
}

void ConvertLightIntensity(FbxNode& node, double f) {
    FbxLight* light = node.GetLight();
    if (!light)
        return;
    double g;
    switch (light->DecayType.Get<FbxInt>()) {
    case FbxLight::eLinear:
        g = f;
        break;
    case FbxLight::eQuadratic:
        g = f * f;
        break;
    case FbxLight::eCubic:
        g = f * f * f;
        break;
    default:
        return;
    }
    FbxScene* scene = node.GetScene();
    if (g == 1.0 || !scene)
        return;
    const float factor = static_cast<float>(g);
    const std::string name = light->Intensity.GetName();
    const int stackCount = scene->GetSrcObjectCount<FbxAnimStack>();
    for (int s = 0; s < stackCount; ++s) {
        FbxAnimStack* stack = scene->GetSrcObject<FbxAnimStack>(s);
        const int layerCount = stack ? stack->GetSrcObjectCount<FbxAnimLayer>() : 0;
        for (int l = 0; l < layerCount; ++l) {
            FbxAnimLayer* layer = stack->GetSrcObject<FbxAnimLayer>(l);
            FbxAnimCurveNode* curveNode = layer ? light->Intensity.GetCurveNode(layer, false) : nullptr;
            if (!curveNode)
                continue;
            if (curveNode->GetChannelsCount() > 0)
                curveNode->SetChannelDouble(0,
                                            static_cast<float>(curveNode->GetChannelFloat(0, 0.0f) * factor));
            ScaleCurve(light->Intensity.GetCurve(layer, name.c_str(), name.c_str(), false), factor, false);
        }
    }
}

void ConvertLightShape(FbxNode& node, double f) {
    FbxLight* light = node.GetLight();
    if (!light)
        return;
    for (const char* name : {"illuminanceAt", "disc_radius", "cylinder_radius", "sphere_radius",
                             "rectangle_width", "rectangle_length"}) {
        FbxProperty property = light->FindProperty(name);
        if (property.IsValid())
            property.Set<FbxDouble>(property.Get<FbxDouble>() * f);
    }
    FbxProperty axis = light->FindProperty("cylinder_axis");
    if (axis.IsValid())
        Scale(axis, f);
}

void ConvertCameraPlanes(FbxNode& node, double f) {
    FbxCamera* camera = node.GetCamera();
    if (!camera)
        return;
    camera->NearPlane.Set<FbxDouble>(camera->NearPlane.Get<FbxDouble>() * f);
    camera->FarPlane.Set<FbxDouble>(camera->FarPlane.Get<FbxDouble>() * f);
}

void ConvertNodeTransforms(FbxNode* root, const FbxSystemUnit& target, const FbxSystemUnit& old,
                           const FbxUnitConversionOptions& options) {
    if (!root || old == target)
        return;
    const double f = Clamped(old.GetScaleFactor()) / target.GetScaleFactor();

    FbxSceneNodeCollector collector;
    collector.Collect(root, FbxSceneNodeCollector::eChildren);
    std::vector<FbxAMatrix> locals;
    locals.reserve(collector.mNodes.size());
    for (FbxNode* node : collector.mNodes)
        locals.push_back(
            node->EvaluateLocalTransform(FbxTime(FbxTime::kInfinite), FbxNode::eSourcePivot, false, true));
    ScaleCurveNodes(collector.mScalingCurveNodes, f);
    ScaleCurveNodes(collector.mTranslationCurveNodes, f);
    for (FbxNode* node : collector.mNodes) {
        Scale(node->LclTranslation, f);
        Scale(node->LclScaling, f);
    }
    for (std::size_t i = 0; i < collector.mNodes.size(); ++i)
        ConvertNodeProperties(*collector.mNodes[i], locals[i], f);

    if (options.ScaleNonInheritingNodes) {
        // A node that does not take its parent's scaling takes the parent's
        // global scale without the parent's own local scaling: the scale f
        // reaches it only through a parent whose own scaling was not scaled.
        // So it is scaled exactly when its parent's own scaling was (a node
        // below the root, or a node scaled here before it).
        std::unordered_set<const FbxNode*> scaled(collector.mNodes.begin(), collector.mNodes.end());
        collector.Clear();
        collector.Collect(root, FbxSceneNodeCollector::eNonInheriting);
        for (FbxNode* node : collector.mNodes) {
            if (scaled.count(node->GetParent()) == 0)
                continue;
            scaled.insert(node);
            ScaleCurveNodes(ScalingCurveNodesOf(*node), f);
            ScaleKeepingPivotPlace(*node, f * target.GetMultiplier());
        }
    }

    collector.Clear();
    collector.Collect(root, FbxSceneNodeCollector::eDescendants);
    FbxAMatrix scaling;
    scaling.SetSOnly(FbxVector4(f, f, f));
    for (FbxNode* node : collector.mNodes) {
        if (options.ScaleLimits)
            ConvertLimits(*node, f);
        if (options.ScaleClusters)
            FbxTransformNodeClusters(*node, scaling);
        if (options.ScaleLightIntensity)
            ConvertLightIntensity(*node, f);
        if (options.ScaleLightShape)
            ConvertLightShape(*node, f);
        if (options.ScaleCameraPlanes)
            ConvertCameraPlanes(*node, f);
    }
}

void ConvertPoses(FbxScene& scene, double f) {
    FbxAMatrix scaling;
    scaling.SetSOnly(FbxVector4(f, f, f));
    const FbxMatrix g(scaling);
    FbxNode* root = scene.GetRootNode();
    const int poseCount = scene.GetPoseCount();
    for (int p = 0; p < poseCount; ++p) {
        FbxPose* pose = scene.GetPose(p);
        if (!pose)
            continue;
        // A local matrix below a node other than the root is relative to a
        // parent that scales with it; an entry whose node is gone could not
        // be added back and stays.
        pose->ConvertEntries([&](FbxNode& node, bool local, FbxMatrix& matrix) {
            if (local && node.GetParent() != root)
                return false;
            matrix = g * matrix;
            return true;
        });
    }
}

} // namespace

void FbxSystemUnit::ConvertScene(FbxScene* scene, const FbxUnitConversionOptions& options) const {
    // A target that is not a positive length would flip or collapse every
    // node, or divide by zero.
    if (!scene || !(scaleFactor_ > 0.0) || !std::isfinite(scaleFactor_))
        return;
    FbxGlobalSettings* settings = scene->GetGlobalSettings();
    if (!settings)
        return;
    const FbxSystemUnit old = settings->GetSystemUnit();
    if (*this != old) {
        if (multiplier_ != 1.0) {
            FbxSceneNodeCollector collector;
            collector.Collect(scene->GetRootNode(), FbxSceneNodeCollector::eChildren);
            for (FbxNode* node : collector.mNodes)
                Scale(node->LclScaling, multiplier_);
        }
        ConvertNodeTransforms(scene->GetRootNode(), *this, old, options);
        ConvertPoses(*scene, Clamped(old.GetScaleFactor()) / scaleFactor_);
    }
    settings->SetOriginalSystemUnit(old);
    settings->SetSystemUnit(*this);
    // Every transform below the root moved: no cached state still holds.
    if (FbxAnimEvaluator* evaluator = scene->FindAnimationEvaluator())
        evaluator->Reset();
}

} // namespace fbx
