// Poses, the node's services on top of its properties, limit utilities and
// the fix-ups after reading.
#include <gtest/gtest.h>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/core/surface_material.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/texture.h"
#include "fbx/scene/limits_utilities.h"
#include "fbx/scene/pose.h"
#include "fbx/scene/skeleton.h"
#include "tests/scene/scene_fixture.h"
#include "tests/scene/transform_math.h"

namespace {

using namespace transformtest;
using fbx::FbxDouble3;
using fbx::FbxMatrix;
using fbx::FbxNode;
using fbx::FbxPose;

// The manager, the scene, its root and AddNode come from the SceneTest fixture. Helpers outside
// the class, such as PoseOf, have to be given the manager.
class NodeServices : public SceneTest {};

// Differs from another such matrix only in its x translation, so a single number tells pose
// entries apart.
FbxMatrix Moved(double x) { return FbxMatrix(Translation(FbxVector4(x, 0, 0))); }

// Follows one pose through adding, refusing and removing entries, and then through the destruction
// of a node. The indices in the later checks depend on the calls before them, so the order of the
// steps matters.
TEST_F(NodeServices, PoseEntries) {
    FbxPose* pose = FbxPose::Create(manager, "bind");
    scene->AddPose(pose);
    EXPECT_STREQ(pose->GetFbxFileSubTypeName(), "RestPose");
    pose->SetIsBindPose(true);
    EXPECT_STREQ(pose->GetFbxFileSubTypeName(), "BindPose");
    FbxNode* a = AddNode("a");
    FbxNode* b = AddNode("b");
    FbxNode* c = AddNode("c");
    // A null node is refused and leaves no entry behind, which is why the next node gets index 0.
    EXPECT_EQ(pose->Add(nullptr, Moved(1)), -1);
    EXPECT_EQ(pose->Add(a, Moved(1), false, false), 0);
    EXPECT_EQ(pose->Add(b, Moved(2), true, false), 1);
    EXPECT_EQ(pose->Add(c, Moved(3), false, false), 2);
    // The same node again: its entry, unchanged; another matrix is refused
    // unless several bind poses are allowed.
    EXPECT_EQ(pose->Add(a, Moved(1 + 1e-7), true, false), 0);
    // A difference of 1e-7 passed as the same matrix just above; a translation of 5 against 1 does
    // not. The 2.001 against 2 further down is also far enough apart to be refused.
    EXPECT_EQ(pose->Add(a, Moved(5), false, false), -1);
    EXPECT_EQ(pose->Add(a, Moved(5), true, true), 0);
    // The accepted calls answered index 0 without writing anything: the matrix is still the first
    // one, and the entry is still not local although two calls passed true.
    EXPECT_TRUE(pose->GetMatrix(0) == Moved(1));
    EXPECT_FALSE(pose->IsLocalMatrix(0));
    // Indices out of range are allowed when reading and give a default-built matrix and false.
    EXPECT_TRUE(pose->GetMatrix(5) == FbxMatrix());
    EXPECT_FALSE(pose->IsLocalMatrix(-1));

    // Another bind pose of another scene of the manager holding the node.
    fbx::FbxScene* other = fbx::FbxScene::Create(manager, "other");
    FbxPose* second = FbxPose::Create(manager, "second");
    second->SetIsBindPose(true);
    other->AddPose(second);
    // The first pose holds b with a translation of 2, so 2.001 conflicts even though that pose
    // belongs to another scene. The last argument lifts the refusal, and b gets entry 0 here.
    EXPECT_EQ(second->Add(b, Moved(2.001), false, false), -1);
    EXPECT_EQ(second->Add(b, Moved(2.001), false, true), 0);

    // Later entries move down by one, and the connections in "Nodes" must move with them, since
    // entry i and connection i have to name the same node.
    pose->Remove(0);
    ASSERT_EQ(pose->GetCount(), 2);
    EXPECT_EQ(pose->GetNode(0), b);
    EXPECT_EQ(pose->GetNode(1), c);
    EXPECT_EQ(pose->Nodes.GetSrcObject(0), b);
    EXPECT_EQ(pose->Nodes.GetSrcObject(1), c);
    // An index past the end is ignored.
    pose->Remove(7);
    EXPECT_EQ(pose->GetCount(), 2);

    // A destroyed node leaves every pose that held it.
    b->Destroy();
    EXPECT_EQ(pose->GetCount(), 1);
    EXPECT_EQ(pose->GetNode(0), c);
    EXPECT_EQ(second->GetCount(), 0);
}

// What PoseOf needs for one entry; the matrix is not listed because it follows from the entry's
// position.
struct PoseEntry {
    FbxNode* node;
    bool local;
};

// A pose of the scene holding exactly these entries, entry i with a
// translation by i. Adding never gives a node a second entry: a node that
// comes again gets it the way a copied pose takes its nodes from "Nodes".
FbxPose* PoseOf(fbx::FbxManager* manager, const std::vector<PoseEntry>& entries) {
    FbxPose* pose = FbxPose::Create(manager, "pose");
    // One distinct node per entry, so that Add makes an entry each time even where the wanted node
    // repeats.
    std::vector<FbxNode*> standIns;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        standIns.push_back(FbxNode::Create(manager, "stand-in"));
        pose->Add(standIns.back(), Moved(double(i)), entries[i].local, true);
    }
    pose->Nodes.DisconnectAllSrcObject();
    for (const PoseEntry& entry : entries)
        pose->Nodes.ConnectSrcObject(entry.node);
    FbxPose* empty = FbxPose::Create(manager, "pose");
    // Copying makes each entry take its node anew from "Nodes", entry i from connection i. The
    // source is empty, and the pose keeps its own matrices and local flags.
    pose->Copy(*empty);
    empty->Destroy();
    for (FbxNode* node : standIns)
        node->Destroy();
    return pose;
}

// Converting the entries in one walk ends as removing each converted entry
// and adding its node back, from the last entry to the first, would: the
// converted entries after the others in reverse order, one whose node the
// pose still holds dropped, and "Nodes" in entry order.
TEST_F(NodeServices, PoseConversionEndsAsRemoveAndAddWould) {
    FbxNode* a = AddNode("a");
    FbxNode* b = AddNode("b");
    FbxNode* c = AddNode("c");
    // In the second case the walk from the end skips the local c, then drops the later a because
    // the pose still holds the first one. It moves b behind c and finally the first a behind b, so
    // the pose ends as c, b, a. The other cases cover a repeated node with a local entry before or
    // after the converted one, a pose with nothing to convert and an empty pose.
    const std::vector<std::vector<PoseEntry>> cases = {
        {{a, false}, {b, true}, {c, false}},
        {{a, false}, {b, false}, {a, false}, {c, true}},
        {{a, true}, {b, false}, {a, false}},
        {{c, false}, {c, false}, {c, true}, {b, false}},
        {{b, true}},
        {},
    };
    // Adds 100 to the translation, so entry 2 goes from 2 to 102. Converted entries thus differ
    // both from unconverted ones and from each other.
    const FbxMatrix converted = Moved(100);
    int caseIndex = 0;
    for (const std::vector<PoseEntry>& entries : cases) {
        SCOPED_TRACE(caseIndex++);
        FbxPose* stepwise = PoseOf(manager, entries);
        FbxPose* walked = PoseOf(manager, entries);
        // Going from last to first keeps the indices still to come valid: Remove shifts only
        // entries behind i, and Add appends at the end.
        for (int i = stepwise->GetCount() - 1; i >= 0; --i) {
            if (stepwise->IsLocalMatrix(i))
                continue;
            // The node and the matrix are read before Remove, because afterwards the same index
            // names another entry or none.
            FbxNode* node = stepwise->GetNode(i);
            const FbxMatrix m = converted * stepwise->GetMatrix(i);
            stepwise->Remove(i);
            stepwise->Add(node, m, false, true);
        }
        // The callback changes the matrix in place and returns true for a converted entry.
        // Returning false leaves the entry ahead of the converted ones, as the skipped local
        // entries are in the stepwise pose.
        walked->ConvertEntries([&](FbxNode&, bool local, FbxMatrix& m) {
            if (local)
                return false;
            m = converted * m;
            return true;
        });
        ASSERT_EQ(walked->GetCount(), stepwise->GetCount());
        ASSERT_EQ(walked->Nodes.GetSrcObjectCount(), stepwise->Nodes.GetSrcObjectCount());
        for (int i = 0; i < walked->GetCount(); ++i) {
            EXPECT_EQ(walked->GetNode(i), stepwise->GetNode(i));
            EXPECT_EQ(walked->IsLocalMatrix(i), stepwise->IsLocalMatrix(i));
            EXPECT_TRUE(walked->GetMatrix(i) == stepwise->GetMatrix(i));
            EXPECT_EQ(walked->Nodes.GetSrcObject(i), walked->GetNode(i));
        }
        // Both poses go before the next case, so that they don't go on holding the nodes that the
        // next poses use.
        stepwise->Destroy();
        walked->Destroy();
    }
}

// A destroyed node leaves a pose that holds it twice whole: no entry keeps
// its address. Entries leave "Nodes" in step with them, also after another
// object joined "Nodes" behind the pose's back.
TEST_F(NodeServices, DestroyedNodesLeaveNoEntryBehind) {
    FbxNode* a = AddNode("a");
    FbxNode* twice = AddNode("twice");
    FbxNode* c = AddNode("c");
    // The repeated node sits on both sides of c, so its destruction has to remove entries 1 and 3
    // and still keep entry 2 between them.
    FbxPose* pose = PoseOf(manager, {{a, false}, {twice, false}, {c, false}, {twice, true}});
    scene->AddPose(pose);
    ASSERT_EQ(pose->GetNode(3), twice);

    twice->Destroy();
    ASSERT_EQ(pose->GetCount(), 2);
    EXPECT_EQ(pose->GetNode(0), a);
    EXPECT_EQ(pose->GetNode(1), c);
    // c was entry 2 and keeps its translation by 2 at its new index. A matrix left behind at its
    // old position would show here.
    EXPECT_TRUE(pose->GetMatrix(1) == Moved(2));
    EXPECT_EQ(pose->Find(c), 1);
    ASSERT_EQ(pose->Nodes.GetSrcObjectCount(), 2);
    EXPECT_EQ(pose->Nodes.GetSrcObject(1), c);

    // "Nodes" now has three connections for two entries. Removing entry 0 leaves c alone in it, so
    // Remove brings the connections back in line with the entries and drops the stranger too,
    // rather than taking out a single connection.
    fbx::FbxObject* stranger = fbx::FbxObject::Create(manager, "stranger");
    pose->Nodes.ConnectSrcObject(stranger);
    pose->Remove(0);
    ASSERT_EQ(pose->GetCount(), 1);
    ASSERT_EQ(pose->Nodes.GetSrcObjectCount(), 1);
    EXPECT_EQ(pose->Nodes.GetSrcObject(0), c);
    c->Destroy();
    EXPECT_EQ(pose->GetCount(), 0);
    EXPECT_EQ(pose->Nodes.GetSrcObjectCount(), 0);

    // Removing the later entry of a node held twice.
    FbxNode* x = AddNode("x");
    FbxNode* y = AddNode("y");
    FbxPose* repeated = PoseOf(manager, {{x, false}, {y, false}, {x, false}, {y, false}});
    // Removing index 3 must leave x, y, x, and removing index 2 then x, y. Disconnecting by node
    // alone could take out the first y and leave the connections as x, x, y, out of step with the
    // entries.
    for (int index : {3, 2}) {
        repeated->Remove(index);
        ASSERT_EQ(repeated->Nodes.GetSrcObjectCount(), repeated->GetCount());
        for (int i = 0; i < repeated->GetCount(); ++i)
            EXPECT_EQ(repeated->Nodes.GetSrcObject(i), repeated->GetNode(i)) << index << " " << i;
    }
}

// The update carries property values into the node's pivot sets and its transform. It runs once on
// an untouched node, which must stay without records, and once on a node with pivot and limit
// properties set.
TEST_F(NodeServices, UpdatePivotsAndLimitsFromProperties) {
    FbxNode* plain = AddNode("plain");
    plain->UpdatePivotsAndLimitsFromProperties();
    EXPECT_FALSE(plain->GetPivots().HasRecord(FbxNode::eSourcePivot));
    EXPECT_FALSE(plain->GetPivots().HasRecord(FbxNode::eDestinationPivot));

    FbxNode* node = AddNode("node");
    node->RotationPivot.Set<FbxDouble3>(FbxDouble3(1, 2, 3));
    node->GeometricScaling.Set<FbxDouble3>(FbxDouble3(2, 2, 2));
    node->TranslationActive.Set<fbx::FbxBool>(true);
    node->TranslationMinY.Set<fbx::FbxBool>(true);
    node->TranslationMin.Set<FbxDouble3>(FbxDouble3(0, -1, 0));
    // Written straight into the destination set, past the properties, to show that the update
    // clears it.
    node->GetPivots().SetRotationPivot(FbxNode::eDestinationPivot, FbxVector4(9, 9, 9));
    node->UpdatePivotsAndLimitsFromProperties();
    EXPECT_TRUE(Near(node->GetRotationPivot(FbxNode::eSourcePivot), FbxVector4(1, 2, 3, 1), 0, 4));
    // The pivot has to arrive in two places, the source set and the transform that evaluation
    // works with.
    EXPECT_TRUE(Near(node->GetTransform().GetRotationPivot(), FbxVector4(1, 2, 3, 1), 0, 4));
    EXPECT_TRUE(Near(node->GetGeometricScaling(FbxNode::eSourcePivot), FbxVector4(2, 2, 2)));
    EXPECT_FALSE(node->GetRotationSpaceForLimitOnly(FbxNode::eSourcePivot));
    EXPECT_TRUE(node->GetPivots().HasRecord(FbxNode::eSourcePivot));
    // The destination set holds no pivot values afterwards.
    EXPECT_TRUE(Near(node->GetRotationPivot(FbxNode::eDestinationPivot), FbxVector4(0, 0, 0, 1), 0, 4));
    const fbx::FbxLimits& limits = node->GetTransform().GetTranslationLimits();
    // The active flag comes from TranslationActive, and the minimum switches come one by one from
    // their own properties. Only y was switched on, so x and z must stay off although the minimum
    // has values for them.
    EXPECT_TRUE(limits.GetActive());
    bool x, y, z;
    limits.GetMinActive(x, y, z);
    EXPECT_TRUE(!x && y && !z);
    EXPECT_TRUE(limits.GetMin() == FbxDouble3(0, -1, 0));
}

TEST_F(NodeServices, QuaternionInterpolationReachesTheRotationCurveNodes) {
    fbx::FbxAnimStack* first = fbx::FbxAnimStack::CreateInObject(scene, "first");
    fbx::FbxAnimLayer* layer = fbx::FbxAnimLayer::CreateInObject(scene, "layer");
    first->ConnectSrcObject(layer);
    // A second stack without layers. The update still has to find the curve node in the layer of
    // the first one.
    fbx::FbxAnimStack::CreateInObject(scene, "second");
    FbxNode* node = AddNode("node");
    fbx::FbxAnimCurveNode* rotation = layer->CreateCurveNode(node->LclRotation);
    ASSERT_NE(rotation, nullptr);
    node->QuaternionInterpolate.Set<fbx::FbxInt>(3);
    // Passes the property's 3 on to the rotation curve node and to the source pivot set.
    node->UpdatePivotsAndLimitsFromProperties();
    EXPECT_EQ(rotation->GetQuaternionInterpolation(), 3);
    EXPECT_EQ(node->GetQuaternionInterpolation(FbxNode::eSourcePivot), 3);
}

// Covers what Copy carries over, what it declines, and what the evaluation shortcuts answer for
// nodes without a scene or without animation.
TEST_F(NodeServices, CopyAndEvaluationShortcuts) {
    FbxNode* source = AddNode("source");
    source->SetRotationPivot(FbxNode::eSourcePivot, FbxVector4(1, 0, 0));
    source->SetShadingMode(5);
    source->SetCulling(FbxNode::eCullingOnCW);
    source->LclRotation.Set<FbxDouble3>(FbxDouble3(0, 0, 90));
    FbxNode* target = AddNode("target");
    target->Copy(*source);
    EXPECT_TRUE(Near(target->GetRotationPivot(FbxNode::eSourcePivot), FbxVector4(1, 0, 0)));
    EXPECT_EQ(target->GetShadingMode(), 5);
    EXPECT_EQ(target->GetCulling(), FbxNode::eCullingOnCW);
    EXPECT_TRUE(Near(target->EvaluateGlobalTransform(), source->EvaluateGlobalTransform()));
    // The pivot puts the origin at (-1, 0, 0) relative to it. Turning that by 90 degrees about z
    // gives (0, -1, 0), and adding the pivot back gives (1, -1, 0). The copy must therefore carry
    // both the pivot and the rotation.
    EXPECT_TRUE(Near(target->EvaluateGlobalTransform().GetT(), FbxVector4(1, -1, 0)));
    // Not into itself, nor into another class.
    target->Copy(*target);
    fbx::FbxObject* plainObject = fbx::FbxObject::Create(manager, "object");
    // Copying from an object of another class returns the target as usual, so the call can still
    // be chained.
    EXPECT_EQ(&target->Copy(*plainObject), target);
    // A fresh copy target of a node without pivot records stays without.
    FbxNode* bare = AddNode("bare");
    FbxNode* fresh = AddNode("fresh");
    fresh->Copy(*bare);
    EXPECT_FALSE(fresh->GetPivots().HasRecord(FbxNode::eSourcePivot));
    EXPECT_FALSE(fresh->GetPivots().HasRecord(FbxNode::eDestinationPivot));

    // Outside any scene the shortcuts answer one identity.
    FbxNode* loose = FbxNode::Create(manager, "loose");
    loose->LclTranslation.Set<FbxDouble3>(FbxDouble3(1, 2, 3));
    // Compares addresses, not values: both calls return a reference to the same matrix. The
    // translation set above has no effect on it.
    EXPECT_EQ(&loose->EvaluateGlobalTransform(), &loose->EvaluateGlobalTransform());
    EXPECT_TRUE(Near(loose->EvaluateGlobalTransform(), FbxAMatrix()));

    fbx::FbxTimeSpan span;
    EXPECT_FALSE(source->GetAnimationInterval(span));
    // Without keys the span is left inside out, with its start above its stop. Callers must check
    // the returned bool before using it as a range.
    EXPECT_EQ(span.GetStart().Get(), fbx::FbxTime::kInfinite);
    EXPECT_EQ(span.GetStop().Get(), fbx::FbxTime::kMinusInfinite);
}

// The parent has no curves of its own, so the interval it reports can come only from its child.
TEST_F(NodeServices, AnimationIntervalOfAChild) {
    fbx::FbxAnimStack* stack = fbx::FbxAnimStack::CreateInObject(scene, "take");
    fbx::FbxAnimLayer* layer = fbx::FbxAnimLayer::CreateInObject(scene, "layer");
    stack->ConnectSrcObject(layer);
    FbxNode* parent = AddNode("parent");
    FbxNode* child = AddNode("child", parent);
    fbx::FbxAnimCurveNode* curveNode = layer->CreateCurveNode(child->LclTranslation);
    fbx::FbxAnimCurve* curve = fbx::FbxAnimCurve::CreateInObject(scene, "curve");
    // KeyAdd returns the index of the new key, which KeySet then fills. The two key times, 100 and
    // 900, are the bounds expected below.
    curve->KeySet(curve->KeyAdd(fbx::FbxTime(100)), fbx::FbxTime(100), 1.0f);
    curve->KeySet(curve->KeyAdd(fbx::FbxTime(900)), fbx::FbxTime(900), 2.0f);
    curveNode->ConnectToChannel(curve, 0);
    fbx::FbxTimeSpan span;
    EXPECT_TRUE(parent->GetAnimationInterval(span));
    EXPECT_EQ(span.GetStart().Get(), 100);
    EXPECT_EQ(span.GetStop().Get(), 900);
}

// The utilities work on the node they were built for, so the effects are read back from its
// limits, pivot sets and transform. The steps build on each other: the limits changed by one call
// are the starting point of the next.
TEST_F(NodeServices, LimitsUtilities) {
    FbxNode* node = AddNode("node");
    fbx::FbxLimitsUtilities utilities(node);
    EXPECT_DOUBLE_EQ(utilities.GetAxisLength(), 1.0);
    // Turning auto off makes the limits active. For the rotation it also sets the limit-only
    // rotation space on the source set, which the translation further down does not check.
    utilities.SetAuto(fbx::FbxLimitsUtilities::eRotation, false);
    EXPECT_TRUE(node->GetTransform().GetRotationLimits().GetActive());
    EXPECT_TRUE(node->GetRotationSpaceForLimitOnly(FbxNode::eSourcePivot));
    utilities.SetAuto(fbx::FbxLimitsUtilities::eTranslation, true);
    EXPECT_FALSE(node->GetTransform().GetTranslationLimits().GetActive());

    // Enabling: all six switches, unless some already are.
    fbx::FbxLimits& translation = node->GetTranslationLimits();
    // A single switch is enough to count as enabled, so the first disabling call has something to
    // clear.
    translation.SetMinActive(true, false, false);
    utilities.SetEnable(fbx::FbxLimitsUtilities::eTranslation, false);
    EXPECT_FALSE(translation.GetAnyMinMaxActive());
    // Disabling twice must leave the switches off; the call sets a state and does not toggle it.
    utilities.SetEnable(fbx::FbxLimitsUtilities::eTranslation, false);
    EXPECT_FALSE(translation.GetAnyMinMaxActive());
    utilities.SetEnable(fbx::FbxLimitsUtilities::eScaling, true);
    bool x, y, z;
    node->GetTransform().GetScalingLimits().GetMaxActive(x, y, z);
    EXPECT_TRUE(x && y && z);

    // What a default means depends on the kind: for the translation it becomes both minimum and
    // maximum, read back below as kind 0, while for the rotation it goes into the source set's
    // pre-rotation.
    utilities.SetDefault(fbx::FbxLimitsUtilities::eTranslation, FbxVector4(1, 2, 3));
    EXPECT_TRUE(Near(utilities.GetMin(0), FbxVector4(1, 2, 3, 1), 0, 4));
    EXPECT_TRUE(Near(utilities.GetMax(0), FbxVector4(1, 2, 3, 1), 0, 4));
    utilities.SetDefault(fbx::FbxLimitsUtilities::eRotation, FbxVector4(0, 0, 45));
    EXPECT_TRUE(Near(node->GetPreRotation(FbxNode::eSourcePivot), FbxVector4(0, 0, 45)));
    // The axis ends up in the post-rotation of the source set, beside the pre-rotation written
    // just before.
    utilities.SetRotationAxis(FbxVector4(10, 0, 0));
    EXPECT_TRUE(Near(node->GetPostRotation(FbxNode::eSourcePivot), FbxVector4(10, 0, 0)));
    utilities.SetRotationType(fbx::FbxLimitsUtilities::eQuaternion);
    // The quaternion type shows in the transform as rotation order 12, and going back to Euler
    // gives order 0.
    EXPECT_EQ(node->GetTransform().GetRotationOrder().GetOrder(), 12);
    utilities.SetRotationType(fbx::FbxLimitsUtilities::eEuler);
    EXPECT_EQ(node->GetTransform().GetRotationOrder().GetOrder(), 0);
    // A kind outside 0..2: nothing set, zeros read.
    utilities.SetMax(3, FbxVector4(7, 7, 7));
    // All four components are zero, unlike the limits read above, whose fourth component is 1.
    EXPECT_TRUE(Near(utilities.GetMax(3), FbxVector4(0, 0, 0, 0), 0, 4));
}

TEST_F(NodeServices, OldSkeletonInheritance) {
    struct Case {
        bool oldModel, skeletonParent;
        int expected;
    };
    // Each bone starts with eInheritRrs, which has the value 2. Only an old model under a parent
    // without a skeleton is changed, to 1; a skeleton parent or a newer model keeps the 2.
    const Case cases[] = {{true, false, 1}, {true, true, 2}, {false, false, 2}};
    for (const Case& c : cases) {
        FbxNode* parent = AddNode("parent");
        if (c.skeletonParent)
            parent->SetNodeAttribute(fbx::FbxSkeleton::CreateInObject(scene, "parentBone"));
        FbxNode* bone = AddNode("bone", parent);
        bone->SetNodeAttribute(fbx::FbxSkeleton::CreateInObject(scene, "bone"));
        bone->SetOldModel(c.oldModel);
        bone->SetTransformationInheritType(fbx::eInheritRrs);
        // Starts at the root and so passes over the bones of earlier cases again, whose results
        // have already been checked.
        scene->FixInheritType(root);
        int inheritType = -1;
        bone->GetTransformationInheritType(inheritType);
        EXPECT_EQ(inheritType, c.expected);
        // The new type has to reach the transform as well as the node's own setting, or evaluation
        // would go on with the old one.
        EXPECT_EQ(bone->GetTransform().GetInheritType(), c.expected);
    }
}

TEST_F(NodeServices, LegacyMaterialIndices) {
    FbxNode* node = AddNode("node");
    fbx::FbxSurfaceMaterial* a = fbx::FbxSurfaceMaterial::CreateInObject(scene, "A");
    fbx::FbxSurfaceMaterial* b = fbx::FbxSurfaceMaterial::CreateInObject(scene, "B");
    fbx::FbxMesh* mesh = fbx::FbxMesh::CreateInObject(scene, "mesh");
    node->SetNodeAttribute(mesh);
    node->AddMaterial(a);
    node->AddMaterial(b);
    // The layer has to exist before GetLayer(0) can be given the element.
    mesh->CreateLayer();
    fbx::FbxLayerElementMaterial* element = fbx::FbxLayerElementMaterial::Create(mesh, "materials");
    mesh->GetLayer(0)->SetMaterials(element);
    element->SetReferenceMode(fbx::FbxLayerElement::eIndex);
    // The node's materials are A at 0 and B at 1, so the first three indices name B, A and B. The
    // 2 is past the end and the -1 is negative, and both must come out as -1.
    for (int i : {1, 0, 1, 2, -1})
        element->GetIndexArray().Add(i);
    scene->ConvertLegacyMaterialIndices();
    EXPECT_EQ(element->GetReferenceMode(), fbx::FbxLayerElement::eIndexToDirect);
    std::vector<int> indices;
    for (int j = 0; j < element->GetIndexArray().GetCount(); ++j)
        indices.push_back(element->GetIndexArray().GetAt(j));
    ASSERT_EQ(indices.size(), 5u);
    EXPECT_EQ(indices[3], -1);
    EXPECT_EQ(indices[4], -1);
    // Each index now names the same material through the direct array.
    EXPECT_EQ(element->GetDirectArray().GetAt(indices[0]), b);
    EXPECT_EQ(element->GetDirectArray().GetAt(indices[1]), a);
    EXPECT_EQ(element->GetDirectArray().GetAt(indices[2]), b);
}

// The older files' pass over material elements in every mode; the direct
// array of a material element mirrors its node's materials.
TEST_F(NodeServices, LegacyMaterialElements) {
    FbxNode* node = AddNode("node");
    fbx::FbxMesh* mesh = fbx::FbxMesh::CreateInObject(scene, "mesh");
    node->SetNodeAttribute(mesh);
    std::vector<fbx::FbxSurfaceMaterial*> materials;
    for (const char* name : {"A", "B", "C"}) {
        materials.push_back(fbx::FbxSurfaceMaterial::CreateInObject(scene, name));
        node->AddMaterial(materials.back());
    }
    using E = fbx::FbxLayerElement;
    // One material element before and after the conversion. The indices are kept as they were so
    // that the checks can work out which material each of them named.
    struct Case {
        E::EReferenceMode mode;
        std::vector<int> indices; // node material indices before
        E::EReferenceMode expectedMode;
    };
    const Case cases[] = {
        {E::eDirect, {}, E::eDirect},
        {E::eIndex, {2, 0, 2, 3, -1}, E::eIndexToDirect},
        {E::eIndexToDirect, {1, 0, 7}, E::eIndexToDirect},
    };
    // Each case gets a layer of its own, with the number of the case. A single conversion then
    // handles all of them, and the second loop finds each element again by the same number.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        mesh->CreateLayer();
        fbx::FbxLayerElementMaterial* element = fbx::FbxLayerElementMaterial::Create(mesh, "materials");
        mesh->GetLayer(static_cast<int>(i))->SetMaterials(element);
        element->SetReferenceMode(cases[i].mode);
        for (int j : cases[i].indices)
            element->GetIndexArray().Add(j);
    }
    scene->ConvertLegacyMaterialElements();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        fbx::FbxLayerElementMaterial* element = mesh->GetLayer(static_cast<int>(i))->GetMaterials();
        EXPECT_EQ(element->GetReferenceMode(), c.expectedMode) << "case " << i;
        const auto& direct = element->GetDirectArray();
        ASSERT_EQ(element->GetIndexArray().GetCount(), static_cast<int>(c.indices.size())) << "case " << i;
        if (c.mode == E::eDirect) {
            // The node's materials in node order.
            ASSERT_EQ(direct.GetCount(), 3);
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(direct.GetAt(j), materials[static_cast<std::size_t>(j)]);
        }
        // Every index names the material it named on the node, or is -1.
        for (std::size_t j = 0; j < c.indices.size(); ++j) {
            // For {2, 0, 2, 3, -1} the first index must still lead to C and the second to A,
            // whatever their new numbers are. With three materials on the node, 3 and -1 name
            // nothing and become -1, as does the 7 of the last case.
            const int before = c.indices[j];
            const int after = element->GetIndexArray().GetAt(static_cast<int>(j));
            if (before < 0 || before >= 3)
                EXPECT_EQ(after, -1) << "case " << i << " index " << j;
            else
                EXPECT_EQ(direct.GetAt(after), materials[static_cast<std::size_t>(before)])
                    << "case " << i << " index " << j;
        }
    }
}

TEST_F(NodeServices, LegacyTextureElements) {
    FbxNode* node = AddNode("node");
    fbx::FbxMesh* mesh = fbx::FbxMesh::CreateInObject(scene, "mesh");
    node->SetNodeAttribute(mesh);
    fbx::FbxTexture* t[2] = {fbx::FbxTexture::CreateInObject(scene, "t0"),
                             fbx::FbxTexture::CreateInObject(scene, "t1")};
    // The order of connection matters: the old indices count the node's textures, so 0 is t0 and 1
    // is t1.
    node->ConnectSrcObject(t[0]);
    node->ConnectSrcObject(t[1]);
    mesh->CreateLayer();
    fbx::FbxLayer* layer = mesh->GetLayer(0);
    using E = fbx::FbxLayerElement;
    struct Case {
        int channel;
        E::EReferenceMode mode;
        std::vector<int> indices;
        E::EReferenceMode expectedMode;
        // Positions in t, not pointers; the check loop turns them into textures.
        std::vector<int> expectedDirect;
        std::vector<int> expectedIndices;
    };
    // In the third case index 1 names t1, the first texture used, which takes place 0 of the
    // direct array. The 5 is past the two textures and becomes -1 like the -1 itself, and the last
    // 1 finds t1 again at place 0. The direct array thus holds only the textures in use, each
    // once, and the result is {0, -1, -1, 0}.
    const Case cases[] = {
        {E::eTextureDiffuse, E::eDirect, {}, E::eDirect, {0, 1}, {}}, // the diffuse channel is filled
        {E::eTextureDiffuse + 1, E::eDirect, {}, E::eDirect, {}, {}}, // any other is left alone
        {E::eTextureDiffuse + 2, E::eIndex, {1, 5, -1, 1}, E::eIndexToDirect, {1}, {0, -1, -1, 0}},
        {30, E::eIndexToDirect, {0}, E::eIndexToDirect, {0}, {0}},
    };
    // The cases share one layer, so their channels must differ, or one element would replace
    // another before the conversion runs.
    for (const Case& c : cases) {
        fbx::FbxLayerElementTexture* element = fbx::FbxLayerElementTexture::Create(mesh, "textures");
        layer->SetTextures(c.channel, element);
        element->SetReferenceMode(c.mode);
        for (int j : c.indices)
            element->GetIndexArray().Add(j);
    }
    scene->ConvertLegacyTextureElements();
    for (const Case& c : cases) {
        fbx::FbxLayerElementTexture* element = layer->GetTextures(c.channel);
        ASSERT_NE(element, nullptr) << c.channel;
        EXPECT_EQ(element->GetReferenceMode(), c.expectedMode) << c.channel;
        // Comparing whole vectors checks the number and the order of the textures at once,
        // including the direct array that must stay empty.
        std::vector<fbx::FbxTexture*> expectedDirect, direct;
        for (int d : c.expectedDirect)
            expectedDirect.push_back(t[d]);
        for (int j = 0; j < element->GetDirectArray().GetCount(); ++j)
            direct.push_back(element->GetDirectArray().GetAt(j));
        EXPECT_EQ(direct, expectedDirect) << c.channel;
        std::vector<int> indices;
        for (int j = 0; j < element->GetIndexArray().GetCount(); ++j)
            indices.push_back(element->GetIndexArray().GetAt(j));
        EXPECT_EQ(indices, c.expectedIndices) << c.channel;
    }
}

} // namespace
