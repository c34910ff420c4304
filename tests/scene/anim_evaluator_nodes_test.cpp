// The scene's evaluator on real nodes: static values at the infinite time,
// its cache and what makes a cached state out of date, and layers at a
// finite time.
#include <gtest/gtest.h>

#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/scene/anim_eval_classic.h"
#include "tests/scene/scene_fixture.h"
#include "tests/scene/transform_math.h"

namespace {

using namespace transformtest;
using fbx::FbxAnimEvaluator;
using fbx::FbxDouble3;
using fbx::FbxNode;
using fbx::FbxTime;

class Evaluator : public SceneTest {
protected:
    FbxAnimEvaluator& Eval() { return *scene->GetAnimationEvaluator(); }
    const FbxAMatrix& Global(FbxNode* node) { return Eval().GetNodeGlobalTransform(node); }
    const FbxAMatrix& Local(FbxNode* node) { return Eval().GetNodeLocalTransform(node); }
    // A layer of the scene, the stack's last.
    fbx::FbxAnimLayer* AddLayer(fbx::FbxAnimStack* stack, const char* name) {
        fbx::FbxAnimLayer* layer = fbx::FbxAnimLayer::CreateInObject(scene, name);
        stack->ConnectSrcObject(layer);
        return layer;
    }
};

TEST_F(Evaluator, IsTheSceneDefaultEvaluator) {
    FbxAnimEvaluator* evaluator = scene->GetAnimationEvaluator();
    ASSERT_NE(evaluator, nullptr);
    EXPECT_STREQ(evaluator->GetName(), "FbxDefaultEvaluator");
    EXPECT_NE(fbx::FbxCast<fbx::FbxAnimEvalClassic>(evaluator), nullptr);
    EXPECT_EQ(scene->GetAnimationEvaluator(), evaluator);
}

TEST_F(Evaluator, StaticValuesWithPivotsOffsetsAndRotationSpace) {
    // Read from properties the way a reader leaves them.
    FbxNode* node = AddNode("node");
    SetTRS(node, FbxDouble3(10, 0, 0), FbxDouble3(0, 0, 90), FbxDouble3(2, 3, 1));
    node->RotationOffset.Set<FbxDouble3>(FbxDouble3(1, 0, 0));
    node->RotationPivot.Set<FbxDouble3>(FbxDouble3(0, 1, 0));
    node->ScalingOffset.Set<FbxDouble3>(FbxDouble3(0, 0, 5));
    node->ScalingPivot.Set<FbxDouble3>(FbxDouble3(1, 1, 0));
    node->UpdatePivotsAndLimitsFromProperties();
    EXPECT_TRUE(Near(Global(node), Rows(FbxVector4(0, 2, 0), FbxVector4(-3, 0, 0), FbxVector4(0, 0, 1),
                                        FbxVector4(14, 0, 5))));
    // Below the root, the local matrix is the global one.
    EXPECT_TRUE(Near(Local(node), Global(node)));

    // Pre- and post-rotation act once "RotationActive" is on.
    FbxNode* spaced = AddNode("spaced");
    SetTRS(spaced, FbxDouble3(0, 0, 0), FbxDouble3(90, 0, 0));
    spaced->PreRotation.Set<FbxDouble3>(FbxDouble3(0, 0, 90));
    spaced->PostRotation.Set<FbxDouble3>(FbxDouble3(0, 90, 0));
    spaced->UpdatePivotsAndLimitsFromProperties();
    EXPECT_TRUE(Near(Global(spaced), AxisRotation(0, 90)));
    spaced->RotationActive.Set<fbx::FbxBool>(true);
    spaced->UpdatePivotsAndLimitsFromProperties();
    EXPECT_TRUE(Near(Global(spaced), AxisRotation(2, 90) * AxisRotation(0, 90) * AxisRotation(1, -90)));
}

TEST_F(Evaluator, EveryRotationOrderOfTheNode) {
    const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    const FbxDouble3 r(30, 45, 60);
    for (int order = 0; order < 6; ++order) {
        FbxNode* node = AddNode("ordered");
        SetTRS(node, FbxDouble3(0, 0, 0), r);
        node->RotationOrder.Set<fbx::FbxInt>(order);
        node->RotationActive.Set<fbx::FbxBool>(true);
        node->UpdatePivotsAndLimitsFromProperties();
        EXPECT_EQ(node->GetTransform().GetRotationOrder().GetOrder(), 2 * order);
        const int* a = axes[order];
        EXPECT_TRUE(Near(Global(node), AxisRotation(a[2], r[a[2]]) * AxisRotation(a[1], r[a[1]]) *
                                           AxisRotation(a[0], r[a[0]])))
            << "order " << order;
    }
}

TEST_F(Evaluator, ARotationOrderOutsideTheEnumReadsAsTheDefault) {
    // A file may hold any value; doubling the largest would overflow, and
    // the codes of 7, 9 and -1 would compose the inverse rotation.
    const FbxDouble3 r(30, 45, 60);
    FbxNode* plain = AddNode("plain");
    SetTRS(plain, FbxDouble3(0, 0, 0), r);
    plain->RotationActive.Set<fbx::FbxBool>(true);
    plain->UpdatePivotsAndLimitsFromProperties();
    for (const int order : {7, 9, -1, 2147483647, -2147483647 - 1}) {
        FbxNode* node = AddNode("odd");
        SetTRS(node, FbxDouble3(0, 0, 0), r);
        node->RotationOrder.Set<fbx::FbxInt>(order);
        node->RotationActive.Set<fbx::FbxBool>(true);
        node->UpdatePivotsAndLimitsFromProperties();
        EXPECT_EQ(node->GetRotationOrder(fbx::FbxNode::eSourcePivot), 0) << order;
        EXPECT_EQ(node->GetTransform().GetRotationOrder().GetOrder(), 0) << order;
        EXPECT_TRUE(Near(Global(node), Global(plain))) << order;
        node->SetRotationOrder(fbx::FbxNode::eDestinationPivot, order);
        EXPECT_EQ(node->GetRotationOrder(fbx::FbxNode::eDestinationPivot), 0) << order;
    }
}

TEST_F(Evaluator, InheritTypesAndAParentWithoutInverse) {
    FbxNode* parent = AddNode("parent");
    SetTRS(parent, FbxDouble3(0, 0, 0), FbxDouble3(0, 0, 0), FbxDouble3(2, 1, 1));
    struct Case {
        int inheritType;
        FbxAMatrix expected;
    };
    const Case cases[] = {
        {0, TurnedUnderAWideParent(0)},
        {1, TurnedUnderAWideParent(1)},
        {2, TurnedUnderAWideParent(2)},
        {5, TurnedUnderAWideParent(0)}, // read as "RrSs"
    };
    for (const Case& c : cases) {
        FbxNode* child = AddNode("child", parent);
        SetTRS(child, FbxDouble3(0, 0, 0), FbxDouble3(0, 0, 90));
        child->InheritType.Set<fbx::FbxInt>(c.inheritType);
        EXPECT_TRUE(Near(Global(child), c.expected)) << "inherit type " << c.inheritType;
        EXPECT_TRUE(Near(Local(child), Global(parent).Inverse() * Global(child)));
    }

    // A parent of zero scale has no inverse: the child's local matrix is its
    // global one, and nothing is NaN.
    FbxNode* flat = AddNode("flat");
    SetTRS(flat, FbxDouble3(1, 2, 3), FbxDouble3(0, 0, 30), FbxDouble3(0, 1, 1));
    FbxNode* below = AddNode("below", flat);
    SetTRS(below, FbxDouble3(1, 1, 1), FbxDouble3(10, 20, 30));
    EXPECT_TRUE(AllFinite(Global(below)));
    EXPECT_TRUE(Near(Local(below), Global(below)));
}

TEST_F(Evaluator, RotationLimitsFromProperties) {
    FbxNode* node = AddNode("limited");
    SetTRS(node, FbxDouble3(0, 0, 0), FbxDouble3(0, 0, 80));
    node->RotationActive.Set<fbx::FbxBool>(true);
    node->RotationMaxZ.Set<fbx::FbxBool>(true);
    node->RotationMax.Set<FbxDouble3>(FbxDouble3(0, 0, 30));
    node->UpdatePivotsAndLimitsFromProperties();
    EXPECT_TRUE(Near(Eval().GetNodeLocalRotation(node), FbxVector4(0, 0, 30)));
    EXPECT_TRUE(Near(Global(node), AxisRotation(2, 30)));
    // Switched off, the limits do nothing.
    node->RotationActive.Set<fbx::FbxBool>(false);
    EXPECT_TRUE(Near(Global(node), AxisRotation(2, 80)));
}

TEST_F(Evaluator, CachedStatesFollowChangesOfTheNodeAndItsAncestors) {
    FbxNode* parent = AddNode("parent");
    FbxNode* child = AddNode("child", parent);
    FbxNode* grandchild = AddNode("grandchild", child);
    SetTRS(grandchild, FbxDouble3(0, 0, 1), FbxDouble3(0, 0, 0));
    EXPECT_TRUE(Near(Global(grandchild).GetT(), FbxVector4(0, 0, 1)));
    const std::uint64_t evaluations = Eval().GetEvaluationCount();
    Global(grandchild);
    EXPECT_EQ(Eval().GetEvaluationCount(), evaluations); // answered from the cache

    // A property of an ancestor.
    parent->LclTranslation.Set<FbxDouble3>(FbxDouble3(5, 0, 0));
    EXPECT_TRUE(Near(Global(grandchild).GetT(), FbxVector4(5, 0, 1)));
    // A pivot-set write of an ancestor, which sets no property.
    child->LclRotation.Set<FbxDouble3>(FbxDouble3(0, 0, 90));
    Global(grandchild);
    child->SetRotationPivot(FbxNode::eSourcePivot, FbxVector4(1, 0, 0));
    EXPECT_TRUE(Near(Global(grandchild).GetT(), FbxVector4(6, -1, 1)));
    // Another parent.
    FbxNode* other = AddNode("other");
    other->LclTranslation.Set<FbxDouble3>(FbxDouble3(0, 7, 0));
    other->AddChild(grandchild);
    EXPECT_TRUE(Near(Global(grandchild).GetT(), FbxVector4(0, 7, 1)));
    // Limits set on the record directly.
    grandchild->GetTranslationLimits().SetMaxActive(false, false, true);
    grandchild->TranslationActive.Set<fbx::FbxBool>(true);
    EXPECT_TRUE(Near(Global(grandchild).GetT(), FbxVector4(0, 7, 0)));
}

// What an evaluation writes into the record of the node it evaluates (its
// inherit type; the destination pivot set and back) is no edit of the
// scene: the states cached for other nodes stay current, so a query of a
// deep chain does not walk up to the root again for every node. A write
// that changes nothing is no edit either.
TEST_F(Evaluator, EvaluationsEditNoOtherState) {
    FbxNode* parent = AddNode("parent");
    FbxNode* child = AddNode("child", parent);
    for (FbxNode* node : {parent, child}) {
        node->InheritType.Set<fbx::FbxInt>(fbx::eInheritRSrs); // the record still holds 0
        node->SetRotationPivot(FbxNode::eSourcePivot, FbxVector4(0, 1, 0));
        node->SetRotationOrder(FbxNode::eDestinationPivot, 2);
    }
    for (int pivotSet : {FbxNode::eSourcePivot, FbxNode::eDestinationPivot}) {
        SCOPED_TRACE(pivotSet);
        Eval().Reset();
        const FbxTime infinite(FbxTime::kInfinite);
        Eval().GetNodeGlobalTransform(parent, infinite, pivotSet);
        const std::uint64_t edits = fbx::FbxTransformEditStamp::GetEditCount();
        Eval().GetNodeGlobalTransform(child, infinite, pivotSet);
        EXPECT_EQ(fbx::FbxTransformEditStamp::GetEditCount(), edits);
        // The record ends as the evaluation leaves it (read through a
        // const node: the writable accessors count as edits).
        const fbx::FbxNodeTransformData& record = static_cast<const FbxNode*>(child)->GetTransform();
        EXPECT_EQ(record.GetInheritType(), fbx::eInheritRSrs);
        EXPECT_EQ(record.GetRotationOrder().GetOrder(), 0);
        EXPECT_TRUE(Near(record.GetRotationPivot(), FbxVector4(0, 1, 0)));
        const std::uint64_t evaluations = Eval().GetEvaluationCount();
        Eval().GetNodeGlobalTransform(child, infinite, pivotSet);
        EXPECT_EQ(Eval().GetEvaluationCount(), evaluations);
    }
    const std::uint64_t edits = fbx::FbxTransformEditStamp::GetEditCount();
    child->SetRotationOrder(FbxNode::eSourcePivot, 0);
    child->ApplyPivotSetToTransform(FbxNode::eSourcePivot);
    EXPECT_EQ(fbx::FbxTransformEditStamp::GetEditCount(), edits);
}

TEST_F(Evaluator, DeepChainsNeedNoStack) {
    FbxNode* parent = root;
    for (int i = 0; i < 20000; ++i) {
        FbxNode* node = AddNode("link", parent);
        node->LclTranslation.Set<FbxDouble3>(FbxDouble3(1, 0, 0));
        parent = node;
    }
    EXPECT_TRUE(Near(Global(parent).GetT(), FbxVector4(20000, 0, 0)));
    ASSERT_EQ(root->GetChildCount(), 1);
    ASSERT_NE(root->GetChild(0), nullptr);
    root->GetChild(0)->LclTranslation.Set<FbxDouble3>(FbxDouble3(2, 0, 0));
    EXPECT_TRUE(Near(Global(parent).GetT(), FbxVector4(20001, 0, 0)));
}

TEST_F(Evaluator, ACycleOfParentsEnds) {
    FbxNode* a = AddNode("a");
    FbxNode* b = AddNode("b", a);
    // A malformed graph: a below b as well, past the tree's own refusal.
    a->DisconnectDstObject(root);
    b->ConnectSrcObject(a);
    SetTRS(a, FbxDouble3(1, 0, 0), FbxDouble3(0, 0, 0));
    SetTRS(b, FbxDouble3(0, 1, 0), FbxDouble3(0, 0, 0));
    EXPECT_TRUE(AllFinite(Global(a)));
    EXPECT_TRUE(AllFinite(Global(b)));
}

TEST_F(Evaluator, LookAtTarget) {
    FbxNode* target = AddNode("target");
    target->LclTranslation.Set<FbxDouble3>(FbxDouble3(0, 0, 5));
    FbxNode* aiming = AddNode("aiming");
    aiming->SetTarget(target);
    const FbxAMatrix& aimed = Eval().GetNodeGlobalTransform(aiming, FbxTime(FbxTime::kInfinite), 0, true);
    EXPECT_TRUE(Near(aimed, Rows(FbxVector4(0, 0, 1), FbxVector4(0, 1, 0), FbxVector4(-1, 0, 0))));
    // Without the target flag the node keeps its own rotation.
    EXPECT_TRUE(Near(Eval().GetNodeGlobalTransform(aiming), FbxAMatrix()));
}

TEST_F(Evaluator, LayersAtAFiniteTime) {
    fbx::FbxAnimStack* stack = fbx::FbxAnimStack::CreateInObject(scene, "take");
    fbx::FbxAnimLayer* base = AddLayer(stack, "base");
    fbx::FbxAnimLayer* second = AddLayer(stack, "second");
    FbxNode* node = AddNode("animated");
    node->LclTranslation.Set<FbxDouble3>(FbxDouble3(1, 1, 1));
    fbx::FbxAnimCurveNode* first = base->CreateCurveNode(node->LclTranslation);
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 3; ++i)
        first->SetChannelDouble(i, 5.0 + i);
    fbx::FbxAnimCurveNode* added = second->CreateCurveNode(node->LclTranslation);
    ASSERT_NE(added, nullptr);
    added->SetChannelDouble(0, 2.0);
    added->SetChannelDouble(1, 0.0);
    added->SetChannelDouble(2, 0.0);
    second->Weight.Set<fbx::FbxDouble>(50.0);

    const FbxTime frame(1000);
    EXPECT_TRUE(Near(Eval().GetNodeLocalTranslation(node, frame), FbxVector4(6, 6, 7)));
    // The infinite time reads the property alone.
    EXPECT_TRUE(Near(Eval().GetNodeLocalTranslation(node), FbxVector4(1, 1, 1)));
    // A muted base layer: the second layer blends into (0, 0, 0).
    base->Mute.Set<fbx::FbxBool>(true);
    EXPECT_TRUE(Near(Eval().GetNodeLocalTranslation(node, FbxTime(2000)), FbxVector4(1, 0, 0)));
}

TEST_F(Evaluator, LaterLayersBlendByTheirOwnSettings) {
    // A base layer sets (5, 6, 7); a second layer of (2, 4, 0) blends in.
    fbx::FbxAnimStack* stack = fbx::FbxAnimStack::CreateInObject(scene, "take");
    fbx::FbxAnimLayer* base = AddLayer(stack, "base");
    fbx::FbxAnimLayer* second = AddLayer(stack, "second");
    FbxNode* node = AddNode("animated");
    fbx::FbxAnimCurveNode* first = base->CreateCurveNode(node->LclTranslation);
    fbx::FbxAnimCurveNode* added = second->CreateCurveNode(node->LclTranslation);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(added, nullptr);
    const double baseValues[3] = {5, 6, 7}, addedValues[3] = {2, 4, 0};
    for (int i = 0; i < 3; ++i) {
        first->SetChannelDouble(i, baseValues[i]);
        added->SetChannelDouble(i, addedValues[i]);
    }
    // Layer settings are no property of the node: every query asks at a
    // time of its own, so that no cached state answers.
    fbx::FbxLongLong tick = 1000;
    auto translation = [&]() { return Eval().GetNodeLocalTranslation(node, FbxTime(tick += 1000)); };

    second->Weight.Set<fbx::FbxDouble>(50.0);
    EXPECT_TRUE(Near(translation(), FbxVector4(6, 8, 7)));
    // A bypassed value type is blended as an override whatever the mode.
    second->SetBlendModeBypass(fbx::eFbxDouble3, true);
    EXPECT_TRUE(Near(translation(), FbxVector4(1, 2, 0)));
    second->SetBlendModeBypass(fbx::eFbxDouble3, false);
    // An animated weight is the value of the layer's own curve node of "Weight".
    fbx::FbxAnimCurveNode* weight = second->CreateCurveNode(second->Weight);
    ASSERT_NE(weight, nullptr);
    weight->SetChannelDouble(0, 25.0);
    EXPECT_TRUE(Near(translation(), FbxVector4(5.5, 7, 7)));

    // A third layer's curve node of one channel blends x alone, though the
    // scratch values of the layer before still hold three.
    fbx::FbxAnimLayer* third = fbx::FbxAnimLayer::CreateInObject(scene, "third");
    stack->ConnectSrcObject(third);
    fbx::FbxAnimCurveNode* single = fbx::FbxAnimCurveNode::CreateTypedCurveNode(node->Visibility, scene);
    ASSERT_NE(single, nullptr);
    ASSERT_EQ(single->GetChannelsCount(), 1);
    single->SetChannelDouble(0, 10.0);
    third->ConnectSrcObject(single);
    node->LclTranslation.ConnectSrcObject(single);
    EXPECT_TRUE(Near(translation(), FbxVector4(15.5, 7, 7)));
}

} // namespace
