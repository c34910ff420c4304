// Whole-scene conversions: a Z-up scene to Y-up and a metre scene to
// millimetres, nodes, curves, limits, clusters, cameras, lights and poses.
#include <gtest/gtest.h>

#include <cmath>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/core/system_unit.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/skin.h"
#include "fbx/scene/anim_evaluator.h"
#include "fbx/scene/axis_system.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/light.h"
#include "fbx/scene/pose.h"
#include "fbx/scene/scene_node_collector.h"
#include "tests/scene/scene_fixture.h"
#include "tests/scene/transform_math.h"

namespace {

using namespace transformtest;
using fbx::FbxAxisSystem;
using fbx::FbxDouble3;
using fbx::FbxMatrix;
using fbx::FbxNode;
using fbx::FbxPose;
using fbx::FbxSystemUnit;

// Builds small scenes, converts them with ConvertScene of an axis system or a system unit, and
// compares the result with values worked out by hand. The conversions act mainly on the nodes
// directly below the root, whose descendants follow through the hierarchy, while data held in
// other spaces, such as limits, clusters, camera values and poses, is checked separately.
// Transforms are read through the scene's evaluator, whose cached states must be dropped by a
// conversion that changes something. A test sets the unit or axis system first, because the
// conversion is computed from that setting to the target.
FbxVector4 V(const fbx::FbxProperty& p) { return FbxVector4(p.Get<FbxDouble3>()); }

// The control point of the skinned meshes below: no conversion moves it.
const FbxVector4 kVertex(1, 2, 3, 1);

// Adds to the shared scene fixture the short cuts the tests need. Global and Local return
// references to what the evaluator holds, so a matrix that is compared after a conversion has to
// be copied first.
class Conversion : public SceneTest {
protected:
    fbx::FbxGlobalSettings& Settings() { return *scene->GetGlobalSettings(); }
    const FbxAMatrix& Global(FbxNode* node) {
        return scene->GetAnimationEvaluator()->GetNodeGlobalTransform(node);
    }
    const FbxAMatrix& Local(FbxNode* node) {
        return scene->GetAnimationEvaluator()->GetNodeLocalTransform(node);
    }

    // The layer becomes the first of a new stack, and it is the first layer whose curve nodes the
    // collector gathers.
    fbx::FbxAnimLayer* MakeLayer() {
        fbx::FbxAnimStack* stack = fbx::FbxAnimStack::CreateInObject(scene, "take");
        fbx::FbxAnimLayer* layer = fbx::FbxAnimLayer::CreateInObject(scene, "base");
        stack->ConnectSrcObject(layer);
        return layer;
    }
    // A curve of two keys on the channel, values a and b.
    fbx::FbxAnimCurve* Keyed(fbx::FbxAnimCurveNode* curveNode, int channel, float a, float b) {
        fbx::FbxAnimCurve* curve = fbx::FbxAnimCurve::CreateInObject(scene, "curve");
        // KeyAdd returns the index of the new key, which KeySet then fills with time and value.
        curve->KeySet(curve->KeyAdd(fbx::FbxTime(0)), fbx::FbxTime(0), a);
        curve->KeySet(curve->KeyAdd(fbx::FbxTime(1000)), fbx::FbxTime(1000), b);
        curveNode->ConnectToChannel(curve, channel);
        return curve;
    }
    // The four cluster matrices start out equal, so a difference afterwards shows which of them a
    // conversion touched.
    fbx::FbxCluster* AddSkinnedMesh(FbxNode* node, const FbxAMatrix& m) {
        fbx::FbxMesh* mesh = fbx::FbxMesh::CreateInObject(scene, "mesh");
        mesh->InitControlPoints(1);
        mesh->SetControlPointAt(kVertex, 0);
        node->SetNodeAttribute(mesh);
        fbx::FbxSkin* skin = fbx::FbxSkin::CreateInObject(scene, "skin");
        mesh->AddDeformer(skin);
        fbx::FbxCluster* cluster = fbx::FbxCluster::CreateInObject(scene, "cluster");
        skin->AddCluster(cluster);
        cluster->SetTransformMatrix(m);
        cluster->SetTransformLinkMatrix(m);
        cluster->SetTransformAssociateModelMatrix(m);
        cluster->SetTransformParentMatrix(m);
        return cluster;
    }
};

const FbxAxisSystem kZUp(3, -2, 0); // up +Z, front -Y, coordinate +X

TEST_F(Conversion, ZUpToYUp) {
    Settings().SetAxisSystem(kZUp);
    FbxNode* top = AddNode("top");
    top->LclTranslation.Set<FbxDouble3>(FbxDouble3(1, 2, 3));
    // The limits are symmetric but differ per axis, so a swapped axis shows in the numbers; a
    // single active flag shows where an activation ends up.
    top->GetTranslationLimits().SetMin(FbxDouble3(-1, -2, -3));
    top->GetTranslationLimits().SetMax(FbxDouble3(1, 2, 3));
    top->GetTranslationLimits().SetMinActive(false, true, false);
    FbxNode* child = AddNode("child", top);
    child->LclTranslation.Set<FbxDouble3>(FbxDouble3(4, 5, 6));
    child->LclRotation.Set<FbxDouble3>(FbxDouble3(10, 20, 30));

    fbx::FbxCamera* camera = fbx::FbxCamera::CreateInObject(scene, "camera");
    child->SetNodeAttribute(camera);
    camera->Position.Set<FbxDouble3>(FbxDouble3(1, 2, 3));
    camera->UpVector.Set<FbxDouble3>(FbxDouble3(0, 0, 1));
    FbxNode* skinned = AddNode("skinned", top);
    const FbxAMatrix bind = Translation(FbxVector4(1, 2, 3));
    fbx::FbxCluster* cluster = AddSkinnedMesh(skinned, bind);

    fbx::FbxAnimLayer* layer = MakeLayer();
    // The curve node takes its channel values from the property, here 1, 2 and 3, and the
    // conversion has to carry these along as well as the curves.
    fbx::FbxAnimCurveNode* curveNode = layer->CreateCurveNode(top->LclTranslation);
    ASSERT_NE(curveNode, nullptr);
    fbx::FbxAnimCurve* yCurve = Keyed(curveNode, 1, 2.0f, 4.0f);
    fbx::FbxAnimCurve* zCurve = Keyed(curveNode, 2, 3.0f, 6.0f);
    // A user slope on both curves' first keys: the negated curve's turns with it.
    for (fbx::FbxAnimCurve* curve : {yCurve, zCurve})
        curve->KeySet(0, fbx::FbxTime(0), curve->KeyGetValue(0), fbx::KFCurveFlags::Cubic,
                      fbx::KFCurveFlags::TangeantUser, 0.5f, 0.25f);
    // Makes sure that the user slope was really stored; otherwise the sign check after the
    // conversion would prove nothing.
    ASSERT_FLOAT_EQ(yCurve->KeyGetRightDerivative(0), 0.5f);

    FbxPose* pose = FbxPose::Create(manager, "pose");
    scene->AddPose(pose);
    const FbxMatrix m(Translation(FbxVector4(1, 2, 3)));
    // The flag says whether the matrix is local. The mix of global, local and global is what makes
    // the reordering checked below visible.
    pose->Add(top, m, false);
    pose->Add(child, m, true);
    pose->Add(skinned, m, false);

    // A copy, since the conversion drops the evaluator's states behind the reference that Global
    // returns.
    const FbxAMatrix vertexSpaceBefore = Global(child);
    FbxAxisSystem::YUpRightHanded.ConvertScene(scene);

    EXPECT_TRUE(Settings().GetAxisSystem() == FbxAxisSystem::YUpRightHanded);
    // The conversion maps (x, y, z) to (x, z, -y), so (1, 2, 3) becomes (1, 3, -2).
    EXPECT_TRUE(Near(V(top->LclTranslation), FbxVector4(1, 3, -2)));
    // The turn goes into the pre-rotation, so the node's own rotation and its curves can keep
    // their values.
    EXPECT_TRUE(Near(top->GetPreRotation(FbxNode::eSourcePivot), FbxVector4(-90, 0, 0), 1e-9));
    // Without this switch the pre-rotation would have no effect on the node's transform.
    EXPECT_TRUE(top->RotationActive.Get<fbx::FbxBool>());
    // Below the top level nothing local changes; the world moves with the top.
    EXPECT_TRUE(Near(V(child->LclTranslation), FbxVector4(4, 5, 6)));
    EXPECT_TRUE(Near(V(child->LclRotation), FbxVector4(10, 20, 30)));
    // The rows are the images of the old axes: Y goes to -Z and Z to +Y. For (1, 2, 3) that is
    // 1*(1,0,0) + 2*(0,0,-1) + 3*(0,1,0) = (1, 3, -2).
    const FbxAMatrix c = Rows(FbxVector4(1, 0, 0), FbxVector4(0, 0, -1), FbxVector4(0, 1, 0));
    EXPECT_TRUE(Near(Global(child), c * vertexSpaceBefore, 1e-9));

    // Translation limits: the active Y minimum is now an active Z maximum.
    const fbx::FbxLimits& limits = top->GetTransform().GetTranslationLimits();
    // Y takes the old Z range, -3 to 3. Z takes the negated Y range, in which the ends change
    // places: the old maximum 2 gives the minimum -2.
    EXPECT_TRUE(limits.GetMin() == FbxDouble3(-1, -3, -2));
    EXPECT_TRUE(limits.GetMax() == FbxDouble3(1, 3, 2));
    bool x, y, z;
    limits.GetMinActive(x, y, z);
    // The old flag sat on the Y minimum. Negation turns a minimum into a maximum, so no minimum
    // may be active any more.
    EXPECT_TRUE(!x && !y && !z);
    limits.GetMaxActive(x, y, z);
    EXPECT_TRUE(!x && !y && z);

    // The Y curve is now the negated Z curve; the Z curve the Y one.
    EXPECT_EQ(curveNode->GetCurve(2, 0), yCurve);
    // The curve objects change channels and keep their identity, so pointers a caller holds stay
    // usable but drive another axis.
    EXPECT_EQ(curveNode->GetCurve(1, 0), zCurve);
    // The key of 4 is negated because the curve now drives Z, which is the old -Y.
    EXPECT_FLOAT_EQ(yCurve->KeyGetValue(1), -4.0f);
    // The old Z becomes the new Y without a change of sign, so these keys stay as they were.
    EXPECT_FLOAT_EQ(zCurve->KeyGetValue(1), 6.0f);
    EXPECT_FLOAT_EQ(yCurve->KeyGetRightDerivative(0), -0.5f);
    EXPECT_FLOAT_EQ(zCurve->KeyGetRightDerivative(0), 0.5f);
    // The channels' static values follow the same mapping as the curves: Y gets the old 3 and Z
    // the negated 2.
    EXPECT_DOUBLE_EQ(curveNode->GetChannel(1).Get<fbx::FbxDouble>(), 3.0);
    EXPECT_DOUBLE_EQ(curveNode->GetChannel(2).Get<fbx::FbxDouble>(), -2.0);

    // The camera hangs on a node below the top level, yet its position and up vector are
    // converted, unlike the local values of that node.
    EXPECT_TRUE(Near(V(camera->Position), FbxVector4(1, 3, -2)));
    EXPECT_TRUE(Near(V(camera->UpVector), FbxVector4(0, 1, 0)));
    // The link matrix is turned like a global transform, with the conversion applied from the
    // left, while the parent matrix keeps its value.
    EXPECT_TRUE(Near(cluster->GetTransformLinkMatrix(), c * bind));
    EXPECT_TRUE(Near(cluster->GetTransformParentMatrix(), bind));
    // The mesh itself is untouched; the turn reaches its points through the node above it.
    EXPECT_TRUE(Near(skinned->GetMesh()->GetControlPointAt(0), kVertex, 0, 4));

    // Global entries converted and moved behind the local one, in reverse.
    ASSERT_EQ(pose->GetCount(), 3);
    // The entries were added as top, child, skinned and now read child, skinned, top, so an index
    // into the pose does not survive a conversion.
    EXPECT_EQ(pose->GetNode(0), child);
    EXPECT_EQ(pose->GetNode(1), skinned);
    EXPECT_EQ(pose->GetNode(2), top);
    // A local matrix below the top level stays valid, just as the child's own local values do.
    EXPECT_TRUE(pose->GetMatrix(0) == m);
    EXPECT_TRUE(pose->GetMatrix(2) == FbxMatrix(c) * m);

    // A second conversion to the same system changes nothing.
    FbxAxisSystem::YUpRightHanded.ConvertScene(scene);
    // Applying the mapping once more would give (1, -2, -3), so the unchanged value shows that the
    // call recognised the target system.
    EXPECT_TRUE(Near(V(top->LclTranslation), FbxVector4(1, 3, -2)));
}

TEST_F(Conversion, MetresToMillimetres) {
    Settings().SetSystemUnit(FbxSystemUnit::Meter);
    FbxNode* top = AddNode("top");
    top->LclTranslation.Set<FbxDouble3>(FbxDouble3(1, 2, 3));
    FbxNode* child = AddNode("child", top);
    child->LclTranslation.Set<FbxDouble3>(FbxDouble3(4, 5, 6));
    // These limits sit on a node whose translation is not converted, which lets the test tell the
    // two apart.
    child->GetTranslationLimits().SetMax(FbxDouble3(1, 2, 3));
    // Nodes that drop their parent's own scaling: the one below the top
    // node must take the scale itself; the one below the unscaled child
    // gets it from the child's global scale already.
    FbxNode* loose = AddNode("loose", child);
    loose->InheritType.Set<fbx::FbxInt>(fbx::eInheritRrs);
    loose->LclScaling.Set<FbxDouble3>(FbxDouble3(2, 2, 2));
    FbxNode* looseAtTop = AddNode("loose at the top", top);
    looseAtTop->InheritType.Set<fbx::FbxInt>(fbx::eInheritRrs);
    looseAtTop->LclScaling.Set<FbxDouble3>(FbxDouble3(2, 2, 2));

    fbx::FbxCamera* camera = fbx::FbxCamera::CreateInObject(scene, "camera");
    child->SetNodeAttribute(camera);
    camera->NearPlane.Set<fbx::FbxDouble>(0.5);
    FbxNode* lamp = AddNode("lamp", top);
    fbx::FbxLight* light = fbx::FbxLight::CreateInObject(scene, "light");
    lamp->SetNodeAttribute(light);
    // The decay decides the power of the factor that the intensity keys are multiplied by;
    // quadratic means its square.
    light->DecayType.Set<fbx::FbxInt>(fbx::FbxLight::eQuadratic);
    fbx::FbxAnimLayer* layer = MakeLayer();
    fbx::FbxAnimCurveNode* intensity = layer->CreateCurveNode(light->Intensity);
    ASSERT_NE(intensity, nullptr);
    fbx::FbxAnimCurve* intensityCurve = Keyed(intensity, 0, 1.0f, 2.0f);
    fbx::FbxAnimCurveNode* moving = layer->CreateCurveNode(top->LclTranslation);
    fbx::FbxAnimCurve* xCurve = Keyed(moving, 0, 1.0f, 2.0f);
    FbxNode* skinned = AddNode("skinned", top);
    fbx::FbxCluster* cluster = AddSkinnedMesh(skinned, Translation(FbxVector4(1, 0, 0)));

    FbxPose* pose = FbxPose::Create(manager, "pose");
    scene->AddPose(pose);
    const FbxMatrix m(Translation(FbxVector4(1, 2, 3)));
    pose->Add(top, m, true);   // local below the root: scaled, becomes global
    pose->Add(child, m, true); // local deeper: kept

    // A metre is 100 and a millimetre 0.1 in the unit settings, so the factor is 100 / 0.1 = 1000.
    FbxSystemUnit::Millimeter.ConvertScene(scene);

    EXPECT_TRUE(Near(V(top->LclTranslation), FbxVector4(1000, 2000, 3000)));
    // The top node takes the factor into its scaling, which is why the nodes below it can keep
    // their local translations.
    EXPECT_TRUE(Near(V(top->LclScaling), FbxVector4(1000, 1000, 1000)));
    EXPECT_TRUE(Near(V(child->LclTranslation), FbxVector4(4, 5, 6)));
    EXPECT_TRUE(Near(V(loose->LclScaling), FbxVector4(2, 2, 2)));
    // This node does not receive the scaling of its parent, the top node, so it has to carry the
    // factor itself: 2 * 1000.
    EXPECT_TRUE(Near(V(looseAtTop->LclScaling), FbxVector4(2000, 2000, 2000)));
    EXPECT_DOUBLE_EQ(Settings().UnitScaleFactor.Get<fbx::FbxDouble>(), 0.1);
    // The unit the scene had before the conversion is remembered here as 100, while
    // UnitScaleFactor moves on to the new one.
    EXPECT_DOUBLE_EQ(Settings().OriginalUnitScaleFactor.Get<fbx::FbxDouble>(), 100.0);
    // The top node's matrix is the old one scaled by 1000.
    EXPECT_TRUE(
        Near(Local(top), Scaling(FbxVector4(1000, 1000, 1000)) * Translation(FbxVector4(1, 2, 3)), 1e-6));

    // The keys are scaled together with the static translation; otherwise the animated node would
    // still move in metres.
    EXPECT_FLOAT_EQ(xCurve->KeyGetValue(1), 2000.0f);
    // The last key was 2 and the factor for quadratic decay is 1000 * 1000, which gives 2,000,000.
    EXPECT_FLOAT_EQ(intensityCurve->KeyGetValue(1), 2.0e6f);
    EXPECT_DOUBLE_EQ(light->Intensity.Get<fbx::FbxDouble>(), 100.0); // the static value stays
    // A distance of the camera is scaled directly, 0.5 to 500, although the node carrying it keeps
    // its local values.
    EXPECT_DOUBLE_EQ(camera->NearPlane.Get<fbx::FbxDouble>(), 500.0);
    // The maximum is scaled even though the child's translation stays (4, 5, 6), so limits and
    // translations follow different rules below the top level.
    EXPECT_TRUE(child->GetTransform().GetTranslationLimits().GetMax() == FbxDouble3(1000, 2000, 3000));
    // The factor is applied from the left, so it scales both the axes and the offset of the
    // matrix: the translation of 1 becomes 1000.
    EXPECT_TRUE(Near(cluster->GetTransformMatrix(),
                     Scaling(FbxVector4(1000, 1000, 1000)) * Translation(FbxVector4(1, 0, 0))));
    EXPECT_TRUE(Near(skinned->GetMesh()->GetControlPointAt(0), kVertex, 0, 4));

    ASSERT_EQ(pose->GetCount(), 2);
    // The converted entry of the top node moved behind the kept one, so the two have changed
    // places.
    EXPECT_EQ(pose->GetNode(0), child);
    EXPECT_TRUE(pose->IsLocalMatrix(0));
    EXPECT_TRUE(pose->GetMatrix(0) == m);
    EXPECT_EQ(pose->GetNode(1), top);
    // The entry was added as local; after the scaling it is marked global, so a reader must ask
    // the flag again and not rely on what was added.
    EXPECT_FALSE(pose->IsLocalMatrix(1));
    EXPECT_TRUE(pose->GetMatrix(1) == FbxMatrix(Scaling(FbxVector4(1000, 1000, 1000))) * m);
}

TEST_F(Conversion, PivotAndOffsetKeepTheTransformScaled) {
    Settings().SetSystemUnit(FbxSystemUnit::Centimeter);
    FbxNode* top = AddNode("top");
    top->LclRotation.Set<FbxDouble3>(FbxDouble3(0, 0, 90));
    top->SetRotationPivot(FbxNode::eSourcePivot, FbxVector4(1, 0, 0));
    top->SetRotationOffset(FbxNode::eSourcePivot, FbxVector4(0, 1, 0));
    // Copied by value, because it is compared with the evaluator's new result after the
    // conversion.
    const FbxAMatrix before = Local(top);
    // From centimetres, unit factor 1, to 0.1 gives 1 / 0.1 = 10.
    FbxSystemUnit(0.1).ConvertScene(scene); // f = 10
    const FbxVector4 sum =
        top->GetRotationPivot(FbxNode::eSourcePivot) + top->GetRotationOffset(FbxNode::eSourcePivot);
    // Pivot (1, 0, 0) and offset (0, 1, 0) add up to (1, 1, 0), scaled to (10, 10, 0). The check
    // is on the sum and leaves open how it is divided between the two.
    EXPECT_TRUE(Near(sum, FbxVector4(10, 10, 0), 1e-9));
    // The quarter turn takes the pivot to (0, 1, 0), so the old translation is (1, 1, 0) - (0, 1,
    // 0) = (1, 0, 0); it must now be ten times that, with the axes scaled alike.
    EXPECT_TRUE(Near(Local(top), Scaling(FbxVector4(10, 10, 10)) * before, 1e-9));
}

TEST_F(Conversion, UnitEdgeCases) {
    // Already in the target: only the two settings are written.
    Settings().SetSystemUnit(FbxSystemUnit::Millimeter);
    FbxNode* top = AddNode("top");
    top->LclTranslation.Set<FbxDouble3>(FbxDouble3(1, 2, 3));
    FbxSystemUnit::Millimeter.ConvertScene(scene);
    EXPECT_TRUE(Near(V(top->LclTranslation), FbxVector4(1, 2, 3)));
    // The original unit is written even though no node changed.
    EXPECT_DOUBLE_EQ(Settings().OriginalUnitScaleFactor.Get<fbx::FbxDouble>(), 0.1);

    // A target that is no positive length is refused and changes nothing.
    Settings().SetSystemUnit(FbxSystemUnit::Meter);
    // NaN is in the list because it is neither below nor equal to zero, so a plain test for "not
    // positive" by those comparisons would let it pass.
    for (double factor : {0.0, -1.0, std::nan("")}) {
        FbxSystemUnit(factor).ConvertScene(scene);
        EXPECT_TRUE(Near(V(top->LclTranslation), FbxVector4(1, 2, 3)));
        // A refused conversion must leave the unit at metres as well; otherwise the setting would
        // no longer match the nodes.
        EXPECT_DOUBLE_EQ(Settings().UnitScaleFactor.Get<fbx::FbxDouble>(), 100.0);
    }
    // With the non-inheriting option off, an "Rrs" descendant keeps its scaling.
    FbxNode* child = AddNode("child", top);
    FbxNode* loose = AddNode("loose", child);
    loose->InheritType.Set<fbx::FbxInt>(fbx::eInheritRrs);
    fbx::FbxUnitConversionOptions options;
    options.ScaleNonInheritingNodes = false;
    FbxSystemUnit::Millimeter.ConvertScene(scene, options);
    EXPECT_TRUE(Near(V(loose->LclScaling), FbxVector4(1, 1, 1)));
    // Shows that the conversion did run with these options, so the unchanged scaling above is not
    // the result of a refused call.
    EXPECT_TRUE(Near(V(top->LclTranslation), FbxVector4(1000, 2000, 3000)));
}

TEST_F(Conversion, TheEvaluatorForgetsTheOldTransforms) {
    Settings().SetSystemUnit(FbxSystemUnit::Meter);
    FbxNode* top = AddNode("top");
    FbxNode* child = AddNode("child", top);
    child->LclTranslation.Set<FbxDouble3>(FbxDouble3(1, 0, 0));
    top->LclTranslation.Set<FbxDouble3>(FbxDouble3(1, 0, 0));
    // Reading the transform also fills the evaluator's cache; without it there would be no old
    // state to forget.
    EXPECT_TRUE(Near(Global(child).GetT(), FbxVector4(2, 0, 0)));
    // A reference to the live cache, so the counts read further down show its state at that
    // moment.
    const fbx::FbxAnimEvalStateCache& cache = scene->GetAnimationEvaluator()->GetCache();
    FbxSystemUnit::Millimeter.ConvertScene(scene);
    EXPECT_EQ(cache.GetNodeCount(), 0); // every state dropped
    // The top node contributes 1000 and its scaling turns the child's 1 into another 1000. A stale
    // state would still give 2.
    EXPECT_TRUE(Near(Global(child).GetT(), FbxVector4(2000, 0, 0), 1e-9));
    // This changes just the declared axes, not the nodes, and so gives the next conversion
    // something to do.
    Settings().SetAxisSystem(kZUp);
    FbxAxisSystem::YUpRightHanded.ConvertScene(scene);
    EXPECT_EQ(cache.GetNodeCount(), 0);
    // X is the axis the turn leaves alone, so the position is the same before and after it. The
    // read also fills the cache again for the check below.
    EXPECT_TRUE(Near(Global(child).GetT(), FbxVector4(2000, 0, 0), 1e-9));
    // A conversion to the system the scene has already does nothing at all.
    const int states = cache.GetNodeCount();
    // With an empty cache the comparison after the conversion would hold even if states had been
    // dropped.
    ASSERT_GT(states, 0);
    FbxAxisSystem::YUpRightHanded.ConvertScene(scene);
    EXPECT_EQ(cache.GetNodeCount(), states);
}

TEST_F(Conversion, TheCollectorGathersNodesByModeAndCurveNodesOfEveryStack) {
    // root: a (b (c (cc))), d (e); b, cc and d are "Rrs".
    FbxNode* a = AddNode("a");
    FbxNode* b = AddNode("b", a);
    FbxNode* c = AddNode("c", b);
    FbxNode* cc = AddNode("cc", c);
    FbxNode* d = AddNode("d");
    FbxNode* e = AddNode("e", d);
    for (FbxNode* node : {b, cc, d})
        node->InheritType.Set<fbx::FbxInt>(fbx::eInheritRrs);

    // Curve nodes of the first layer of each stack count, of a later layer not.
    fbx::FbxAnimLayer* firstOfOne = MakeLayer();
    fbx::FbxAnimStack* two = fbx::FbxAnimStack::CreateInObject(scene, "two");
    fbx::FbxAnimLayer* firstOfTwo = fbx::FbxAnimLayer::CreateInObject(scene, "first");
    fbx::FbxAnimLayer* laterOfTwo = fbx::FbxAnimLayer::CreateInObject(scene, "later");
    // The order of connection decides which layer counts as the first of the stack.
    two->ConnectSrcObject(firstOfTwo);
    two->ConnectSrcObject(laterOfTwo);
    fbx::FbxAnimCurveNode* t1 = firstOfOne->CreateCurveNode(a->LclTranslation);
    fbx::FbxAnimCurveNode* t2 = firstOfTwo->CreateCurveNode(a->LclTranslation);
    fbx::FbxAnimCurveNode* r2 = firstOfTwo->CreateCurveNode(a->LclRotation);
    // This is the sole curve node for scaling, and it lies in a later layer, so the scaling list
    // has to stay empty.
    laterOfTwo->CreateCurveNode(d->LclScaling);

    struct Case {
        int mode;
        std::vector<FbxNode*> nodes;
    };
    // Descendants come depth first, a parent before its children. The non-inheriting mode leaves
    // out d although it is "Rrs", because it sits directly below the root.
    const Case cases[] = {
        {fbx::FbxSceneNodeCollector::eChildren, {a, d}},
        {fbx::FbxSceneNodeCollector::eDescendants, {a, b, c, cc, d, e}},
        {fbx::FbxSceneNodeCollector::eNonInheriting, {b, cc}},
    };
    for (const Case& k : cases) {
        fbx::FbxSceneNodeCollector collector;
        collector.Collect(root, k.mode);
        EXPECT_EQ(collector.mRoot, root);
        EXPECT_EQ(collector.mNodes, k.nodes) << "mode " << k.mode;
        if (k.mode == fbx::FbxSceneNodeCollector::eChildren) {
            // The same property has a curve node in both stacks; both are gathered, in the order
            // of the stacks.
            EXPECT_EQ(collector.mTranslationCurveNodes, (std::vector<fbx::FbxAnimCurveNode*>{t1, t2}));
            EXPECT_EQ(collector.mRotationCurveNodes, (std::vector<fbx::FbxAnimCurveNode*>{r2}));
            EXPECT_TRUE(collector.mScalingCurveNodes.empty());
        }
        // Clearing must drop the root as well as the lists, so that the collector holds no
        // pointers from the last run.
        collector.Clear();
        EXPECT_TRUE(collector.mNodes.empty() && collector.mTranslationCurveNodes.empty());
        EXPECT_EQ(collector.mRoot, nullptr);
    }
}

TEST_F(Conversion, LightIntensityCurvesFollowTheDecay) {
    // Centimetres to millimetres: f = 10; the keys take f to the decay's power.
    struct Case {
        int decay;
        float factor;
    };
    // The factors are 10 to the powers 0, 1, 2 and 3, so light without decay keeps its keys.
    const Case cases[] = {{fbx::FbxLight::eNone, 1.0f},
                          {fbx::FbxLight::eLinear, 10.0f},
                          {fbx::FbxLight::eQuadratic, 100.0f},
                          {fbx::FbxLight::eCubic, 1000.0f}};
    fbx::FbxAnimLayer* layer = MakeLayer();
    std::vector<fbx::FbxAnimCurve*> curves;
    std::vector<fbx::FbxAnimCurveNode*> curveNodes;
    std::vector<fbx::FbxLight*> lights;
    for (const Case& c : cases) {
        fbx::FbxLight* light = fbx::FbxLight::CreateInObject(scene, "light");
        AddNode("lamp")->SetNodeAttribute(light);
        light->DecayType.Set<fbx::FbxInt>(c.decay);
        fbx::FbxAnimCurveNode* intensity = layer->CreateCurveNode(light->Intensity);
        ASSERT_NE(intensity, nullptr);
        curveNodes.push_back(intensity);
        curves.push_back(Keyed(intensity, 0, 1.0f, 2.0f));
        lights.push_back(light);
    }
    // The unit is declared after the scene is built, which is early enough, since it is read when
    // the conversion runs.
    Settings().SetSystemUnit(FbxSystemUnit::Centimeter);
    FbxSystemUnit::Millimeter.ConvertScene(scene);
    // The three vectors were filled in the order of the cases, so one index names the curve, curve
    // node and light that belong together.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const float g = cases[i].factor;
        EXPECT_FLOAT_EQ(curves[i]->KeyGetValue(0), g) << "decay " << cases[i].decay;
        EXPECT_FLOAT_EQ(curves[i]->KeyGetValue(1), 2.0f * g) << "decay " << cases[i].decay;
        // The channel's own value started at the light's 100 and is scaled like the keys, so it
        // parts from the property, which stays at 100.
        EXPECT_FLOAT_EQ(curveNodes[i]->GetChannelFloat(0, 0.0f), 100.0f * g) << "decay " << cases[i].decay;
        EXPECT_DOUBLE_EQ(lights[i]->Intensity.Get<fbx::FbxDouble>(), 100.0); // the static value stays
    }
}

} // namespace
