// Conversion of a whole scene to another axis system. Only what is stated
// in world space changes: the nodes below the root, cameras, skin clusters
// and poses; the hierarchy carries the change to everything below.
#include <cmath>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/geometry.h"
#include "fbx/geometry/skin.h"
#include "fbx/scene/anim_evaluator.h"
#include "fbx/scene/axis_system.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/node.h"
#include "fbx/scene/pose.h"
#include "fbx/scene/scene.h"
#include "fbx/scene/scene_node_collector.h"

namespace fbx {

namespace {

// Where each target axis takes its value from, with the sign: target[i] =
// source[from[i]] * factor[i], role by role (up, front, coordinate).
struct AxisMapping {
    int from[3];
    double factor[3];

    // Pairs the axes that play the same role. From Z up with front -Y to Y up with front +Z, both
    // with X as coordinate axis, the up role gives from[1] = 2 with factor 1 and the front role
    // gives from[2] = 1 with factor -1, so (1, 2, 3) becomes (1, 3, -2).
    AxisMapping(const FbxAxisSystem& source, const FbxAxisSystem& target) {
        const int sourceAxes[3] = {source.UpAxis, source.FrontAxis, source.CoordAxis};
        const int sourceSigns[3] = {source.UpAxisSign, source.FrontAxisSign, source.CoordAxisSign};
        const int targetAxes[3] = {target.UpAxis, target.FrontAxis, target.CoordAxis};
        const int targetSigns[3] = {target.UpAxisSign, target.FrontAxisSign, target.CoordAxisSign};
        // Identity entries first, so that a role with an axis outside 0 to 2 leaves a usable
        // mapping.
        for (int i = 0; i < 3; ++i) {
            from[i] = i;
            factor[i] = 1.0;
        }
        for (int role = 0; role < 3; ++role) {
            const int axis = targetAxes[role];
            if (axis < 0 || axis > 2 || sourceAxes[role] < 0 || sourceAxes[role] > 2)
                continue;
            from[axis] = sourceAxes[role];
            factor[axis] = double(targetSigns[role] * sourceSigns[role]);
        }
    }

    // in and out must be different arrays: with swapped axes, writing in place would overwrite a
    // component still to be read.
    void Apply(const double in[3], double out[3]) const {
        for (int i = 0; i < 3; ++i)
            out[i] = in[from[i]] * factor[i];
    }
};

FbxAMatrix Affine(const FbxMatrix& m) {
    FbxAMatrix a;
    for (int r = 0; r < 4; ++r)
        a.SetRow(r, m.GetRow(r));
    return a;
}

void AdjustTranslation(const std::vector<FbxNode*>& nodes, const AxisMapping& mapping) {
    for (FbxNode* node : nodes) {
        if (!node)
            continue;
        const FbxDouble3 t = node->LclTranslation.Get<FbxDouble3>();
        const double in[3] = {t[0], t[1], t[2]};
        double out[3];
        mapping.Apply(in, out);
        node->LclTranslation.Set<FbxDouble3>(FbxDouble3(out[0], out[1], out[2]));
    }
}

// Does for animated translations what AdjustTranslation does for static ones. Curves move whole
// from channel to channel: in a mapping of (x, y, z) to (x, z, -y), the Z curve goes to channel Y
// unchanged and the Y curve to channel Z with its keys negated.
void ConvertAnimation(const std::vector<FbxAnimCurveNode*>& curveNodes, const AxisMapping& mapping) {
    for (FbxAnimCurveNode* curveNode : curveNodes) {
        if (!curveNode)
            continue;
        const int channels = curveNode->GetChannelsCount();
        double defaults[3];
        for (int j = 0; j < 3; ++j)
            defaults[j] = j < channels ? curveNode->GetChannel(j).Get<FbxDouble>() : 0.0;
        double mapped[3];
        // All three defaults are read before any is written, because the mapping may swap them.
        mapping.Apply(defaults, mapped);
        for (int j = 0; j < 3 && j < channels; ++j)
            curveNode->SetChannelDouble(j, mapped[j]);

        FbxAnimCurve* curves[3] = {nullptr, nullptr, nullptr};
        // Every curve is detached before one is attached again. Moving them one at a time would
        // leave two curves on a channel halfway through a swap. Only the first curve of each
        // channel takes part.
        for (int j = 0; j < 3; ++j) {
            curves[j] = j < channels ? curveNode->GetCurve(j, 0) : nullptr;
            if (curves[j])
                curveNode->DisconnectFromChannel(curves[j], j);
        }
        for (int target = 0; target < 3; ++target) {
            FbxAnimCurve* curve = curves[mapping.from[target]];
            if (!curve)
                continue;
            // Keys are multiplied by -1 and not by the factor, which relies on the axis signs
            // being 1 or -1. Tangents change sign with the values, or the curve would bend the
            // wrong way between its keys.
            if (mapping.factor[target] < 0.0) {
                curve->KeyModifyBegin();
                const int keys = curve->KeyGetCount();
                for (int k = 0; k < keys; ++k) {
                    curve->KeyMultValue(k, -1.0f);
                    curve->KeyMultTangent(k, -1.0f);
                }
                curve->KeyModifyEnd();
            }
            curveNode->ConnectToChannel(curve, target);
        }
    }
}

void AdjustPreRotation(FbxNode& node, const FbxAMatrix& c) {
    FbxAMatrix rotation;
    rotation.SetROnly(node.GetPreRotation(FbxNode::eSourcePivot));
    // The pre-rotation is the leftmost factor of the node's rotation, so multiplying it by c from
    // the left turns the whole result and leaves the animated angles alone.
    node.SetPreRotation(FbxNode::eSourcePivot, (c * rotation).GetR());
}

// The rotation the node's transform record composes from "Lcl Rotation".
FbxAMatrix ComposedRotation(const FbxNode& node) {
    FbxAMatrix rotation;
    node.GetTransform().RotationToMatrix(rotation, FbxVector4(node.LclRotation.Get<FbxDouble3>()), false);
    return rotation;
}

bool SameRotation(const FbxAMatrix& a, const FbxAMatrix& b) {
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            if (!(std::fabs(a.Get(r, k) - b.Get(r, k)) <= 1e-12))
                return false;
    return true;
}

// Makes the node's rotation active and turns it by c. A node whose
// rotation was active already (or composes the same once active) gets its
// pre-rotation turned. One whose rotation order, pre- or post-rotation
// only start to act now gets the pre-rotation that makes the active
// rotation c times the one it composed before: Pre' * R * Post^-1 =
// c * before.
void TurnRotation(FbxNode& node, const FbxAMatrix& c) {
    // Must be taken before the rotation is made active, since that call can change what the same
    // angles compose to.
    const FbxAMatrix before = ComposedRotation(node);
    node.SetRotationActive(true);
    if (SameRotation(ComposedRotation(node), before)) {
        AdjustPreRotation(node, c);
        return;
    }
    const FbxNodeTransformData& record = node.GetTransform();
    FbxAMatrix plain;
    // The animated rotation R alone, in the node's own rotation order, without pre- or
    // post-rotation.
    record.GetRotationOrder().V2M(plain, FbxVector4(node.LclRotation.Get<FbxDouble3>()));
    FbxAMatrix post;
    // A post-rotation that the record does not flag stays the identity, so it drops out of the
    // formula.
    if (record.GetRotationSpaceFlags() & FbxNodeTransformData::kPostRotation)
        post = record.GetPostRotation();
    // Solves Pre' * R * Post^-1 = c * before for Pre'. Putting the result back cancels Post and R
    // and leaves c * before.
    node.SetPreRotation(FbxNode::eSourcePivot, (c * before * post * plain.Inverse()).GetR());
}

// The rotation pivot stays as it is and the offset absorbs the change. A node places a point x at
// T + o + p + R(x - p); turning this by c while p is kept requires o' = c*o + c*p - p. With c
// taking (x, y, z) to (x, z, -y), a pivot of (0, 0, 5) and no offset, the new offset is (0, 5,
// -5).
void AdjustPivots(FbxNode& node, const FbxAMatrix& c) {
    const FbxVector4 pivot = node.GetRotationPivot(FbxNode::eSourcePivot);
    const FbxVector4 offset = node.GetRotationOffset(FbxNode::eSourcePivot);
    FbxAMatrix p, o;
    p.SetTOnly(pivot);
    o.SetTOnly(offset);
    const FbxVector4 newPivot = (c * p).GetT();
    const FbxVector4 newOffset = (c * o).GetT();
    FbxVector4 result = newOffset + newPivot - pivot;
    // The sums above also touched w, so the offset's own value is put back.
    result[3] = offset[3];
    node.SetRotationOffset(FbxNode::eSourcePivot, result);
}

void AdjustLimits(FbxNode& node, const FbxAMatrix& c) {
    FbxLimits& limits = node.GetTranslationLimits();
    bool minActive[3], maxActive[3];
    limits.GetMinActive(minActive[0], minActive[1], minActive[2]);
    limits.GetMaxActive(maxActive[0], maxActive[1], maxActive[2]);
    const FbxDouble3 min = limits.GetMin();
    const FbxDouble3 max = limits.GetMax();
    // Results go into copies because the axes may trade places, and each one must be read from the
    // original limits.
    bool newMinActive[3] = {minActive[0], minActive[1], minActive[2]};
    bool newMaxActive[3] = {maxActive[0], maxActive[1], maxActive[2]};
    FbxDouble3 newMin = min, newMax = max;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            // Row k holds the image of source axis k, so a nonzero entry in column i names the
            // source axis that now lies along i. The exact test against zero relies on a matrix
            // that only swaps and flips axes; the first match ends the search.
            const double sigma = c.Get(k, i);
            if (sigma == 0.0)
                continue;
            if (sigma > 0.0) {
                newMin[i] = min[k];
                newMax[i] = max[k];
                newMinActive[i] = minActive[k];
                newMaxActive[i] = maxActive[k];
            } else {
                // Flipping an axis turns the range round, so the bounds trade places along with
                // their active flags: a range of -2 to 5 becomes -5 to 2, and a lone minimum
                // becomes a lone maximum.
                newMin[i] = -max[k];
                newMax[i] = -min[k];
                newMinActive[i] = maxActive[k];
                newMaxActive[i] = minActive[k];
            }
            break;
        }
    limits.SetMinActive(newMinActive[0], newMinActive[1], newMinActive[2]);
    limits.SetMaxActive(newMaxActive[0], newMaxActive[1], newMaxActive[2]);
    limits.SetMin(newMin);
    limits.SetMax(newMax);
}

void ConvertCamera(FbxNode& node, const FbxAMatrix& c) {
    FbxCamera* camera = node.GetCamera();
    if (!camera)
        return;
    // These properties are stated in world space, not relative to the camera's node, so turning
    // the parents does not move them and they are converted here.
    for (FbxProperty* property : {&camera->Position, &camera->UpVector, &camera->InterestPosition}) {
        const FbxVector4 v = c.MultT(FbxVector4(property->Get<FbxDouble3>()));
        property->Set<FbxDouble3>(FbxDouble3(v[0], v[1], v[2]));
    }
}

} // namespace

// Multiplies the bind matrices of each skin cluster by m from the left. As the mesh and link
// matrices get the same factor, their relation is kept: (m * L)^-1 * (m * T) = L^-1 * T. A node
// without geometry is left alone.
void FbxTransformNodeClusters(FbxNode& node, const FbxAMatrix& m) {
    FbxGeometry* geometry = node.GetGeometry();
    if (!geometry)
        return;
    const int skins = geometry->GetDeformerCountOfType(FbxDeformer::eSkin);
    for (int s = 0; s < skins; ++s) {
        FbxSkin* skin = FbxCast<FbxSkin>(geometry->GetDeformer(s, FbxDeformer::eSkin));
        const int clusters = skin ? skin->GetClusterCount() : 0;
        for (int i = 0; i < clusters; ++i) {
            FbxCluster* cluster = skin->GetCluster(i);
            if (!cluster)
                continue;
            cluster->SetTransformMatrix(m * cluster->GetTransformMatrix());
            cluster->SetTransformLinkMatrix(m * cluster->GetTransformLinkMatrix());
            cluster->SetTransformAssociateModelMatrix(m * cluster->GetTransformAssociateModelMatrix());
        }
    }
}

void FbxAxisSystem::ConvertChildren(FbxNode* root, const FbxAxisSystem& source) const {
    if (!root || source == *this)
        return;
    const FbxAMatrix c = Affine(GetConversionMatrix(source));
    // The same change as c, stated per channel: curves can only be moved and negated, not
    // multiplied by a matrix.
    const AxisMapping mapping(source, *this);

    FbxSceneNodeCollector collector;
    // Only the root's direct children are turned. Deeper nodes are relative to their parents and
    // inherit the change; converting them too would apply it twice.
    collector.Collect(root, FbxSceneNodeCollector::eChildren);
    ConvertAnimation(collector.mTranslationCurveNodes, mapping);
    AdjustTranslation(collector.mNodes, mapping);
    for (FbxNode* node : collector.mNodes) {
        TurnRotation(*node, c);
        AdjustPivots(*node, c);
        AdjustLimits(*node, c);
    }
    collector.Clear();

    // Cameras and clusters hold world-space values at any depth, so this pass takes all
    // descendants.
    collector.Collect(root, FbxSceneNodeCollector::eDescendants);
    for (FbxNode* node : collector.mNodes) {
        ConvertCamera(*node, c);
        FbxTransformNodeClusters(*node, c);
    }
}

// Converts the nodes first, then the poses, and records the new system last. Calling it again with
// the same target does nothing, because the settings then already name this system.
void FbxAxisSystem::ConvertScene(FbxScene* scene) const {
    if (!scene)
        return;
    FbxGlobalSettings* settings = scene->GetGlobalSettings();
    if (!settings)
        return;
    const FbxAxisSystem source = settings->GetAxisSystem();
    if (source == *this)
        return;
    ConvertChildren(scene->GetRootNode(), source);

    const FbxMatrix c = GetConversionMatrix(source);
    const int poseCount = scene->GetPoseCount();
    for (int p = 0; p < poseCount; ++p) {
        FbxPose* pose = scene->GetPose(p);
        if (!pose)
            continue;
        // Global entries only; an entry whose node is gone could not be
        // added back and stays.
        pose->ConvertEntries([&](FbxNode&, bool local, FbxMatrix& matrix) {
            // A local entry is relative to its parent and is reported as unchanged.
            if (local)
                return false;
            matrix = c * matrix;
            return true;
        });
    }
    // The settings name the system the data is in, so they change only once the nodes and poses
    // have been converted.
    settings->SetAxisSystem(*this);
    // Every transform below the root moved: no cached state still holds.
    if (FbxAnimEvaluator* evaluator = scene->FindAnimationEvaluator())
        evaluator->Reset();
}

} // namespace fbx
