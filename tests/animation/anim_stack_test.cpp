// Animation stacks and layers: their properties, the blend-mode bypass,
// curve nodes made on a layer and found again from a property, the curves
// gathered from a stack, and the baking of layers.
#include "fbx/animation/anim_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_key.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/core/manager.h"
#include "fbx/core/property_page.h"
#include "fbx/core/take_info.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "fbx/scene/thumbnail.h"
#include "tests/support/counting_evaluator.h"

using namespace fbx;
using test::CountingEvaluator;

namespace {

// Each test starts with a fresh manager holding one scene, one stack with a single layer connected
// to it, and one node under the scene root. The tests reach curve nodes from two sides, from a
// layer through CreateCurveNode and from a property through GetCurveNode or GetCurve, and expect
// lookups to return the object made earlier. Layers count in the order of their connection to the
// stack, so base comes first and AddLayer puts others after it. The baking tests swap in a
// counting evaluator, registered with the manager before it is installed in the scene.
struct Stacks : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "scene");
        stack = FbxAnimStack::CreateInObject(scene, "Take 001");
        base = FbxAnimLayer::CreateInObject(scene, "Base");
        stack->ConnectSrcObject(base);
        node = FbxNode::CreateInObject(scene, "node");
        scene->GetRootNode()->AddChild(node);
    }
    void TearDown() override {
        // Frees the scene and the objects made with the manager, which is why no test deletes
        // anything. Unregister then runs after every test, also after those that never registered
        // the evaluator.
        manager->Destroy();
        CountingEvaluator::Unregister();
    }

    // Creation puts the layer in the scene, and the connection puts it in the stack. Without the
    // second step it would be no layer of this stack.
    FbxAnimLayer* AddLayer(const char* name) {
        FbxAnimLayer* layer = FbxAnimLayer::CreateInObject(scene, name);
        stack->ConnectSrcObject(layer);
        return layer;
    }
    // Keys on every channel of the node's curve node of the property.
    void Animate(FbxProperty& property, FbxAnimLayer* layer, std::vector<double> seconds) {
        FbxAnimCurveNode* curveNode = property.GetCurveNode(layer, true);
        // A failed ASSERT returns from the enclosing function alone, so this helper must stay void
        // and the calling test runs on.
        ASSERT_NE(curveNode, nullptr);
        for (int c = 0; c < curveNode->GetChannelsCount(); ++c) {
            FbxAnimCurve* curve = curveNode->CreateCurve(curveNode->GetName(), c);
            ASSERT_NE(curve, nullptr);
            for (double s : seconds) {
                FbxTime t;
                t.SetSecondDouble(s);
                // The key's value is its time in seconds, so {0, 2} gives each channel a key of 0
                // and a key of 2.
                curve->KeyAdd(t, FbxAnimCurveKey(t, static_cast<float>(s)));
            }
        }
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    FbxAnimStack* stack = nullptr;
    FbxAnimLayer* base = nullptr;
    FbxNode* node = nullptr;
};

} // namespace

TEST_F(Stacks, PropertiesInOrderWithTheirDefaults) {
    // The value is compared for numbers and for all three parts of a colour. Strings and
    // references ignore it, and a time is compared with 0 whatever the row says.
    struct Row {
        const char* name;
        const char* dataType;
        double value;
    };
    const Row layerRows[] = {
        {"Weight", "Number", 100},
        {"Mute", "Bool", 0},
        {"Solo", "Bool", 0},
        {"Lock", "Bool", 0},
        {"Color", "Color", 0.8},
        {"BlendMode", "Enum", 0},
        {"RotationAccumulationMode", "Enum", 0},
        {"ScaleAccumulationMode", "Enum", 0},
        {"BlendModeBypass", "ULongLong", 0},
    };
    const Row stackRows[] = {
        {"Description", "KString", 0}, {"LocalStart", "Time", 0},    {"LocalStop", "Time", 0},
        {"ReferenceStart", "Time", 0}, {"ReferenceStop", "Time", 0}, {"TakeThumbnail", "object", 0},
    };
    auto check = [](const FbxObject& object, const Row* begin, const Row* end) {
        FbxProperty p = object.GetFirstProperty();
        // Row and property advance together, so the table fixes the order of the properties as
        // well as their names.
        for (const Row* row = begin; row != end; ++row, p = object.GetNextProperty(p)) {
            ASSERT_TRUE(p.IsValid()) << row->name;
            EXPECT_EQ(p.GetName(), row->name);
            EXPECT_STREQ(p.GetPropertyDataType().GetName(), row->dataType) << row->name;
            EXPECT_TRUE(p.GetFlag(FbxPropertyFlags::eClassDefined)) << row->name;
            // The colour is read as three doubles, so its row of 0.8 stands for (0.8, 0.8, 0.8).
            if (p.GetType() == eFbxDouble3) {
                EXPECT_EQ(p.Get<FbxDouble3>(), FbxDouble3(row->value, row->value, row->value)) << row->name;
            } else if (p.GetType() == eFbxTime) {
                EXPECT_EQ(p.Get<FbxTime>().Get(), 0) << row->name;
            } else if (p.GetType() != eFbxString && p.GetType() != eFbxReference) {
                // Bools, enums and the 64-bit mask are read converted to double, so one comparison
                // serves them all.
                EXPECT_DOUBLE_EQ(p.Get<FbxDouble>(), row->value) << row->name;
            }
        }
        // Past the last row the walk must have run out, so a property added to the class without a
        // row here fails.
        EXPECT_FALSE(p.IsValid());
    };
    FbxAnimLayer* later = AddLayer("later");
    for (FbxAnimLayer* layer : {base, later}) {
        check(*layer, std::begin(layerRows), std::end(layerRows));
        EXPECT_TRUE(layer->Weight.GetFlag(FbxPropertyFlags::eAnimatable));
        EXPECT_FALSE(layer->Mute.GetFlag(FbxPropertyFlags::eAnimatable));
    }
    // The later layer's page holds a single entry of its own, so the nine properties just checked
    // are not stored there one by one.
    EXPECT_EQ(later->RootProperty().GetHandle().GetPage()->GetOwnEntryCount(), 1); // the root's connections
    check(*stack, std::begin(stackRows), std::end(stackRows));
    EXPECT_TRUE(stack->TakeThumbnail.GetFlag(FbxPropertyFlags::eNotSavable));
    // The table walk skips the values of strings, so the default of the description is tested
    // here.
    EXPECT_EQ(stack->Description.Get<FbxString>(), "");
}

TEST_F(Stacks, BlendModeBypassIsABitPerValueType) {
    // The steps act on one layer in turn, so value is the whole mask after this step and all those
    // before it.
    struct Step {
        int code;
        bool state;
        FbxULongLong value;
    };
    // A code from 1 to 23 switches the bit of that number: with 5 and 23 set, clearing 5 leaves 1
    // << 23. Code 24 switches bits 0 to 23 together, 2^24 - 1 = 16777215, while 0 and 25 leave the
    // mask unchanged.
    const Step steps[] = {
        {0, true, 0},         {25, true, 0},         {5, true, 1u << 5}, {23, true, (1u << 5) | (1u << 23)},
        {5, false, 1u << 23}, {24, true, 16777215u}, {24, false, 0},     {1, true, 2},
    };
    for (const Step& step : steps) {
        base->SetBlendModeBypass(step.code, step.state);
        EXPECT_EQ(base->BlendModeBypass.Get<FbxULongLong>(), step.value) << step.code;
    }
    // The last step left the mask at 2, which is bit 1 alone.
    EXPECT_TRUE(base->GetBlendModeBypass(1));
    base->SetBlendModeBypass(24, true);
    EXPECT_TRUE(base->GetBlendModeBypass(23));
    // Code 24 can be set but not asked for, and code 0 reads false although bit 0 is now set in
    // the mask.
    EXPECT_FALSE(base->GetBlendModeBypass(24));
    EXPECT_FALSE(base->GetBlendModeBypass(0));
    // Moves two values off their defaults so that the reset has something to undo; the mask is
    // already non-zero from the call above.
    base->Weight.Set<FbxDouble>(50);
    base->Mute.Set<FbxBool>(true);
    base->ResetProperties();
    EXPECT_EQ(base->Weight.Get<FbxDouble>(), 100.0);
    EXPECT_FALSE(base->Mute.Get<FbxBool>());
    EXPECT_EQ(base->BlendModeBypass.Get<FbxULongLong>(), 0u);
}

TEST_F(Stacks, CurveNodesAreMadeForAnimatablePropertiesOfLayersInAScene) {
    EXPECT_EQ(base->CreateCurveNode(node->Show), nullptr); // not animatable
    FbxAnimLayer* loose = FbxAnimLayer::Create(manager, "loose");
    EXPECT_EQ(loose->CreateCurveNode(node->LclTranslation), nullptr); // in no scene
    // A refused call must leave no half-made curve node connected to the property.
    EXPECT_EQ(node->LclTranslation.GetSrcObjectCount(), 0);
    // An invalid property is refused from both sides, as the argument of the layer's method and as
    // the object of its own.
    FbxProperty invalid;
    EXPECT_EQ(base->CreateCurveNode(invalid), nullptr);
    EXPECT_EQ(invalid.CreateCurveNode(base), nullptr);
    EXPECT_EQ(node->LclTranslation.CreateCurveNode(nullptr), nullptr);

    FbxAnimCurveNode* curveNode = node->LclTranslation.CreateCurveNode(base);
    ASSERT_NE(curveNode, nullptr);
    EXPECT_STREQ(curveNode->GetName(), "T");
    EXPECT_EQ(curveNode->GetChannelsCount(), 3);
    // Making the node connects it twice, as a member of the layer and as a source of the property,
    // and flags the property as animated.
    EXPECT_TRUE(base->IsMember(curveNode));
    EXPECT_EQ(curveNode->GetDstProperty(0), node->LclTranslation);
    EXPECT_TRUE(node->LclTranslation.GetFlag(FbxPropertyFlags::eAnimated));
    EXPECT_EQ(curveNode->GetScene(), scene);
}

TEST_F(Stacks, APropertyFindsItsCurveNodeOnALayer) {
    FbxAnimLayer* upper = AddLayer("upper");
    FbxAnimCurveNode* onBase = node->LclRotation.GetCurveNode(base, true);
    ASSERT_NE(onBase, nullptr);
    // Without the create flag the call only looks. It must return the very node made above, and on
    // the upper layer null instead of the node of the base.
    EXPECT_EQ(node->LclRotation.GetCurveNode(base), onBase);
    EXPECT_EQ(node->LclRotation.GetCurveNode(upper), nullptr);
    FbxAnimCurveNode* onUpper = node->LclRotation.GetCurveNode(upper, true);
    ASSERT_NE(onUpper, nullptr);
    EXPECT_NE(onUpper, onBase);
    EXPECT_EQ(node->LclRotation.GetCurveNode(nullptr, true), nullptr);

    // In a stack: the named one, or the first stack, and its first layer.
    FbxAnimStack* second = FbxAnimStack::CreateInObject(scene, "Second");
    FbxAnimLayer* secondBase = FbxAnimLayer::CreateInObject(scene, "Second base");
    second->ConnectSrcObject(secondBase);
    EXPECT_EQ(node->LclRotation.GetCurveNodeInStack(), onBase);
    EXPECT_EQ(node->LclRotation.GetCurveNodeInStack(false, ""), onBase);
    // The stack exists, but its layer has no curve node for the property yet, so a plain lookup
    // gives null and does not fall back to the first stack.
    EXPECT_EQ(node->LclRotation.GetCurveNodeInStack(false, "Second"), nullptr);
    FbxAnimCurveNode* inSecond = node->LclRotation.GetCurveNodeInStack(true, "Second");
    ASSERT_NE(inSecond, nullptr);
    EXPECT_TRUE(secondBase->IsMember(inSecond));
    // The create flag makes a curve node, not a stack: an unknown name gives null.
    EXPECT_EQ(node->LclRotation.GetCurveNodeInStack(true, "Missing"), nullptr);
    // A layer's own property is looked up on that layer.
    FbxAnimCurveNode* weight = upper->Weight.GetCurveNode(upper, true);
    ASSERT_NE(weight, nullptr);
    // Base, the first layer of the stack, has no curve node for this property, so a search there
    // would come back with null.
    EXPECT_EQ(upper->Weight.GetCurveNodeInStack(), weight);
    // Outside a scene there is no stack to look in.
    FbxNode* outside = FbxNode::Create(manager, "outside");
    EXPECT_EQ(outside->LclRotation.GetCurveNodeInStack(true), nullptr);
}

TEST_F(Stacks, APropertyFindsAndMakesItsCurves) {
    EXPECT_EQ(node->Show.GetCurve(base, "Show", "Show", true), nullptr); // not animatable
    EXPECT_EQ(node->LclTranslation.GetCurve(base, "", "X", true), nullptr);
    // The refused calls above must have made nothing, so a plain lookup still finds no curve.
    EXPECT_EQ(node->LclTranslation.GetCurve(base, "T", "X", false), nullptr);
    EXPECT_EQ(node->LclTranslation.GetCurve(nullptr, "T", "X", true), nullptr);

    // Set before the curve is made, so that channel Y already holds 2 when the curve gets its
    // default. Three different values also tell the channels apart.
    node->LclTranslation.Set<FbxDouble3>(FbxDouble3(1, 2, 3));
    FbxAnimCurve* y = node->LclTranslation.GetCurve(base, "T", "Y", true);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(node->LclTranslation.GetCurve(base, "T", "Y"), y);
    // Making the curve of Y leaves the other channels without one, though the curve node has all
    // three channels.
    EXPECT_EQ(node->LclTranslation.GetCurve(base, "T", "Z"), nullptr);
    EXPECT_EQ(node->LclTranslation.GetCurve(base, "T", "W", true), nullptr); // no such channel
    FbxAnimCurveNode* curveNode = node->LclTranslation.GetCurveNode(base);
    ASSERT_NE(curveNode, nullptr);
    // Channels are numbered in the order X, Y, Z, so Y is channel 1.
    EXPECT_EQ(curveNode->GetCurve(1), y);
    EXPECT_EQ(y->Evaluate(FbxTime(0)), 2.0f); // the channel's value as the curve's default
    // The long name finds the node through its shortened one.
    EXPECT_EQ(node->LclTranslation.GetCurve(base, "Lcl Translation", "Y"), y);
}

TEST_F(Stacks, CurvesAreGatheredLayerByLayerAndChannelByChannel) {
    FbxAnimLayer* upper = AddLayer("upper");
    FbxAnimCurve* tx = node->LclTranslation.GetCurve(base, "T", "X", true);
    FbxAnimCurve* sz = node->LclScaling.GetCurve(base, "S", "Z", true);
    FbxAnimCurve* rx = node->LclRotation.GetCurve(upper, "R", "X", true);
    FbxNode* other = FbxNode::CreateInObject(scene, "other");
    // Made after rx but on the base layer, so the gathered list must place it before rx: layer
    // order counts, not the order of creation.
    FbxAnimCurve* otherY = other->LclTranslation.GetCurve(base, "T", "Y", true);
    ASSERT_TRUE(tx && sz && rx && otherY);

    // The leftover null must be gone from the result, which shows that the array is replaced and
    // not appended to.
    std::vector<FbxAnimCurve*> curves{nullptr};
    FbxGetObjectAnimCurves(node, stack, curves);
    // The curve of the other node lies on the same base layer and must be left out here; only the
    // call for the whole stack returns it.
    EXPECT_EQ(curves, (std::vector<FbxAnimCurve*>{tx, sz, rx}));
    FbxGetAllAnimCurves(stack, curves);
    EXPECT_EQ(curves, (std::vector<FbxAnimCurve*>{tx, sz, otherY, rx}));
    // Null arguments leave the array as it is.
    FbxGetObjectAnimCurves(nullptr, stack, curves);
    FbxGetObjectAnimCurves(node, nullptr, curves);
    FbxGetAllAnimCurves(nullptr, curves);
    EXPECT_EQ(curves.size(), 4u);
}

TEST_F(Stacks, ResetFromTakeInfoTakesTheDescriptionAndSpans) {
    // The four times all differ, so a swap of start and stop, or of the local and reference span,
    // would show.
    FbxTakeInfo take;
    take.mDescription = "walk cycle";
    take.mLocalTimeSpan = FbxTimeSpan(FbxTime(1), FbxTime(2));
    take.mReferenceTimeSpan = FbxTimeSpan(FbxTime(3), FbxTime(4));
    stack->ResetFromTakeInfo(&take);
    EXPECT_EQ(stack->Description.Get<FbxString>(), "walk cycle");
    EXPECT_EQ(stack->GetLocalTimeSpan(), take.mLocalTimeSpan);
    EXPECT_EQ(stack->GetReferenceTimeSpan(), take.mReferenceTimeSpan);
    // A null take does not keep the old values: the description is emptied and both spans become 0
    // to 0.
    stack->ResetFromTakeInfo(nullptr);
    EXPECT_EQ(stack->Description.Get<FbxString>(), "");
    EXPECT_EQ(stack->GetLocalTimeSpan(), FbxTimeSpan(FbxTime(0), FbxTime(0)));
    EXPECT_EQ(stack->GetReferenceTimeSpan(), FbxTimeSpan(FbxTime(0), FbxTime(0)));
}

TEST_F(Stacks, TheTakeThumbnailIsTheOnlySourceAndComesWithTheTake) {
    FbxThumbnail* first = FbxThumbnail::Create(manager, "first");
    FbxThumbnail* second = FbxThumbnail::Create(manager, "second");
    stack->SetTakeThumbnail(first);
    EXPECT_EQ(stack->GetTakeThumbnail(), first);
    stack->SetTakeThumbnail(second);
    EXPECT_EQ(stack->GetTakeThumbnail(), second);
    // The replaced thumbnail must be disconnected; if it stayed, the count would be 2.
    EXPECT_EQ(stack->TakeThumbnail.GetSrcObjectCount(), 1);
    // Another object in the thumbnail's place is none.
    FbxObject* other = FbxObject::Create(manager, "other");
    // Cleared first, so that the plain object is the only source. The property accepts the
    // connection, so it is the getter that has to check the type.
    stack->TakeThumbnail.DisconnectAllSrcObject();
    ASSERT_TRUE(stack->TakeThumbnail.ConnectSrcObject(other));
    EXPECT_EQ(stack->GetTakeThumbnail(), nullptr);

    FbxTakeInfo take;
    take.SetTakeThumbnail(first);
    stack->ResetFromTakeInfo(&take);
    EXPECT_EQ(stack->GetTakeThumbnail(), first);
    // The take's thumbnail has pushed out the plain object, so again there is one source.
    EXPECT_EQ(stack->TakeThumbnail.GetSrcObjectCount(), 1);
    // Null resets the description and spans, as the test before shows, but leaves the thumbnail
    // connected. A take that exists and has no thumbnail does remove it.
    stack->ResetFromTakeInfo(nullptr);
    EXPECT_EQ(stack->GetTakeThumbnail(), first) << "without a take the thumbnail stays";
    const FbxTakeInfo without;
    stack->ResetFromTakeInfo(&without);
    EXPECT_EQ(stack->TakeThumbnail.GetSrcObjectCount(), 0) << "a take without one leaves none";
}

TEST_F(Stacks, BakingRefusesWhatItCannotSample) {
    CountingEvaluator::Register(*manager);
    CountingEvaluator::Install(scene);
    FbxAnimEvaluator* evaluator = scene->GetAnimationEvaluator();
    ASSERT_NE(evaluator, nullptr);
    Animate(node->LclTranslation, base, {0, 1});
    // One second in the ticks of FbxTime.
    const FbxTime second(46186158000LL);
    EXPECT_FALSE(stack->BakeLayers(evaluator, FbxTime(0), second, FbxTime(1000))); // one layer

    // With a second layer the first reason to refuse is gone, so each case below is refused for
    // its own times.
    FbxAnimLayer* upper = AddLayer("upper");
    Animate(node->LclRotation, upper, {0, 1});
    struct Case {
        FbxTime start, stop, period;
    };
    // Sampling goes on to the first time not below the stop. In the last case that means 0, then
    // kInfinite - 1, which is still below, and then 2 * kInfinite - 2, beyond the largest time.
    const Case refused[] = {
        {FbxTime(0), second, FbxTime(0)},                      // would never reach the stop
        {FbxTime(0), second, FbxTime(-5)},                     // goes the other way
        {FbxTime(0), FbxTime(FbxTime::kInfinite), FbxTime(1)}, // more keys than a curve holds
        {FbxTime(0), FbxTime(FbxTime::kInfinite),
         FbxTime(FbxTime::kInfinite - 1)}, // the last sample past the end
    };
    for (const Case& c : refused)
        EXPECT_FALSE(stack->BakeLayers(evaluator, c.start, c.stop, c.period)) << c.period.Get();
    // Layers and times would do here, so only the missing evaluator is left to refuse.
    EXPECT_FALSE(stack->BakeLayers(nullptr, FbxTime(0), second, second));
    // A refusal has to come before any work: both layers stay, nothing is connected to the
    // evaluator and not one value is sampled.
    EXPECT_EQ(stack->GetSrcObjectCount<FbxAnimLayer>(), 2);
    EXPECT_EQ(evaluator->GetSrcObjectCount(), 0);
    EXPECT_EQ(static_cast<CountingEvaluator*>(evaluator)->evaluations, 0);
}

TEST_F(Stacks, BakingMergesTheLayersIntoTheBase) {
    CountingEvaluator::Register(*manager);
    CountingEvaluator::Install(scene);
    auto* evaluator = static_cast<CountingEvaluator*>(scene->GetAnimationEvaluator());
    ASSERT_NE(evaluator, nullptr);
    FbxAnimLayer* upper = AddLayer("upper");
    // The evaluator answers with these static values, so baked keys of 1, 2, 3 and 0.5 show that
    // the values were sampled and not copied from the layers' keys.
    node->LclTranslation.Set<FbxDouble3>(FbxDouble3(1, 2, 3));
    node->Visibility.Set<FbxDouble>(0.5);
    Animate(node->LclTranslation, base, {0, 1});
    Animate(node->LclTranslation, upper, {0, 2});
    // Animated on the upper layer alone, so baking has to give the property a curve node on the
    // base.
    Animate(node->Visibility, upper, {1});
    Animate(node->LclScaling, base, {0}); // only in the base layer: kept as it is
    // Remembered to show that the very same object is still there after baking, not an equal copy.
    FbxAnimCurveNode* scaling = node->LclScaling.GetCurveNode(base);

    // Samples at 0, 0.4, 0.8, 1.2: the last is the first not below the stop.
    FbxTime start(0), stop, period;
    stop.SetSecondDouble(1.0);
    period.SetSecondDouble(0.4);
    ASSERT_TRUE(stack->BakeLayers(evaluator, start, stop, period));
    EXPECT_EQ(stack->GetSrcObjectCount<FbxAnimLayer>(), 1);
    // One curve node each for translation, visibility and scaling.
    EXPECT_EQ(base->GetSrcObjectCount<FbxAnimCurveNode>(), 3);
    EXPECT_EQ(node->LclScaling.GetCurveNode(base), scaling);

    FbxAnimCurveNode* translation = node->LclTranslation.GetCurveNode(base);
    ASSERT_NE(translation, nullptr);
    EXPECT_EQ(node->LclTranslation.GetSrcObjectCount(FbxCriteria::ObjectType(FbxAnimCurveNode::ClassId)),
              1); // the old ones went
    ASSERT_EQ(translation->GetChannelsCount(), 3);
    for (int c = 0; c < 3; ++c) {
        FbxAnimCurve* curve = translation->GetCurve(c);
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->KeyGetCount(), 4);
        // Compared as a multiple of the period, not as 1.2 seconds, so no rounding from seconds to
        // ticks enters the check.
        EXPECT_EQ(curve->KeyGetTime(3), period * 3);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(curve->KeyGetValue(k), static_cast<float>(c + 1)); // the evaluator's static values
    }
    FbxAnimCurveNode* visibility = node->Visibility.GetCurveNode(base);
    ASSERT_NE(visibility, nullptr);
    ASSERT_EQ(visibility->GetCurveCount(0), 1);
    EXPECT_EQ(visibility->GetCurve(0)->KeyGetValue(2), 0.5f);
    // The evaluator must have been pointed at this stack for the sampling.
    EXPECT_EQ(evaluator->GetContext(), stack);
    // The local span became that of the base layer's curves.
    EXPECT_EQ(stack->GetLocalTimeSpan(), FbxTimeSpan(FbxTime(0), period * 3));
}
