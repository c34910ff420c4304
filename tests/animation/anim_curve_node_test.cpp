// The animation curve node: its class, typed creation, channels and their
// curves, evaluation, lookups, and the legacy node it builds on demand.
#include "fbx/animation/anim_curve_node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/kfcurve_node.h"
#include "fbx/core/data_type.h"
#include "fbx/core/manager.h"
#include "fbx/core/property_page.h"
#include "fbx/scene/fbx_matrix.h"
#include "fbx/scene/scene.h"
#include "tests/animation/legacy_node_helpers.h"

namespace {

using namespace animtest;
using fbx::FbxAnimCurve;
using fbx::FbxAnimCurveKFCurve;
using fbx::FbxAnimCurveNode;
using fbx::FbxDataType;
using fbx::FbxManager;
using fbx::FbxObject;
using fbx::FbxProperty;
using fbx::FbxPropertyFlags;

// Gives each test a fresh manager, a scene and an owner object. Properties made on the owner are
// turned into curve nodes in the scene, which the tests then evaluate, query, copy and expose
// through a legacy node. Objects are created through the manager and not freed one by one, so
// nothing made in a test may be used after TearDown has destroyed the manager.
struct CurveNodes : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        scene = fbx::FbxScene::Create(manager, "Scene");
        owner = FbxObject::Create(manager, "Owner");
    }
    void TearDown() override { manager->Destroy(); }

    // The value's type T is deduced from the argument and passed on to Set, so it has to suit the
    // data type: a FbxDouble3 for a three-part type, a FbxDouble4x4 for a matrix.
    template <typename T> FbxProperty Property(const FbxDataType& type, const char* name, const T& value) {
        FbxProperty property = FbxProperty::CreateInObject(owner, type, name);
        property.Set<T>(value);
        property.ModifyFlag(FbxPropertyFlags::eAnimatable, true);
        return property;
    }

    // A translation node with a curve of keys on the channels given.
    FbxAnimCurveNode* Translation(const std::vector<std::vector<KeyDef>>& keys) {
        // The static channel values 1, 2 and 3 come from this property, and many expectations
        // below rest on them. The node itself ends up named "T", the short form of "Lcl
        // Translation".
        FbxAnimCurveNode* node = FbxAnimCurveNode::CreateTypedCurveNode(
            Property(fbx::FbxLclTranslationDT, "Lcl Translation", fbx::FbxDouble3(1, 2, 3)), scene);
        // The position in the outer list is the channel index. An empty inner list leaves that
        // channel without a curve, so {{}, {...}, {}} animates Y alone, and {} gives a node with
        // no curves.
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].empty())
                continue;
            FbxAnimCurve* curve = node->CreateCurve("T", static_cast<int>(i));
            // Keys go straight into the core, since KeyDef converts to the core's own key type.
            // The cast holds because creating an FbxAnimCurve yields an FbxAnimCurveKFCurve
            // object.
            for (const KeyDef& def : keys[i])
                static_cast<FbxAnimCurveKFCurve*>(curve)->Core()->KeyAdd(Sec(def.seconds), ToKey(def));
        }
        return node;
    }

    FbxManager* manager = nullptr;
    FbxObject* scene = nullptr;
    FbxObject* owner = nullptr;
};

// Builds a key for the public curve interface, as opposed to the core's key that ToKey gives.
// Interpolation is cubic unless the caller asks for another.
fbx::FbxAnimCurveKey FbxAnimCurveKeyAt(double seconds, float value,
                                       uint32_t interpolation = KFCurveFlags::Cubic) {
    fbx::FbxAnimCurveKey key(Sec(seconds), value);
    key.SetInterpolation(interpolation);
    return key;
}

// The buffer is sized from the channel count at the time of the call, so channels added earlier
// are covered. It is filled with -1 first, which lets a channel that evaluation skipped show up as
// -1 instead of a plausible zero.
std::vector<double> Evaluate(FbxAnimCurveNode& node, double seconds) {
    std::vector<double> values(static_cast<size_t>(node.GetChannelsCount()), -1.0);
    node.Evaluate(values.data(), Sec(seconds));
    return values;
}

TEST_F(CurveNodes, TheClassIsRegisteredWithItsChannelCompound) {
    EXPECT_EQ(manager->FindClass("FbxAnimCurveNode"), FbxAnimCurveNode::ClassId);
    EXPECT_EQ(manager->FindFbxFileClass("AnimationCurveNode", ""), FbxAnimCurveNode::ClassId);
    FbxAnimCurveNode* node = FbxAnimCurveNode::Create(manager, "Plain");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetNameWithNameSpacePrefix(), "AnimCurveNode::Plain");
    // The compound "d" is the parent of the channels. A node created without a property has the
    // compound but nothing in it, hence both channel counts of zero.
    const FbxProperty d = node->FindProperty("d");
    ASSERT_TRUE(d.IsValid());
    EXPECT_EQ(d.GetPropertyDataType(), fbx::FbxCompoundDT);
    EXPECT_EQ(node->GetChannelsCount(), 0);
    EXPECT_EQ(node->GetTypedChannelCount(), 0);
    // With true the call only reports a legacy node that has already been built. Without the
    // argument it would build one.
    EXPECT_EQ(node->GetKFCurveNode(true), nullptr);
    EXPECT_EQ(FbxAnimCurveNode::CreateInObject(nullptr, "none"), nullptr);
    FbxAnimCurveNode* inside = FbxAnimCurveNode::CreateInObject(scene, "Inside");
    EXPECT_EQ(scene->GetSrcObject<FbxAnimCurveNode>(0), inside);
}

// Each row pairs a property with the node name, channel names, channel values and transform kind
// it must produce. The order of the rows matters, because rows 0, 5 and 6 are used again by index
// after the loop.
TEST_F(CurveNodes, TypedCreationFollowsThePropertysValue) {
    struct Case {
        FbxProperty property;
        std::string node;
        std::vector<std::string> channels;
        std::vector<double> values;
        uint32_t kind;
    };
    fbx::FbxDouble4x4 matrix;
    // Each element holds its own flat index, so a swap of rows and columns would show. Row 2,
    // column 3 holds 2 * 4 + 3 = 11, which must arrive in channel "B".
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix[r][c] = r * 4 + c;
    // The transform kind can come from the data type or from the name: "Spin" is a rotation
    // through its type, while a plain vector becomes a translation when it is called "Lcl
    // Translation". Names outside the known transform names are kept unshortened.
    std::vector<Case> cases = {
        {Property(fbx::FbxBoolDT, "Visibility", true), "Visibility", {"Visibility"}, {1}, 0},
        {Property(fbx::FbxNumberDT, "Intensity", 75.5), "Intensity", {"Intensity"}, {75.5}, 0},
        {Property(fbx::FbxVector2DT, "Offset", fbx::FbxDouble2(4, 5)), "Offset", {"X", "Y"}, {4, 5}, 0},
        {Property(fbx::FbxColorDT, "Color", fbx::FbxDouble3(0.25, 0.5, 1)),
         "Color",
         {"X", "Y", "Z"},
         {0.25, 0.5, 1},
         0},
        {Property(fbx::FbxVector4DT, "Plane", fbx::FbxDouble4(1, 2, 3, 4)),
         "Plane",
         {"X", "Y", "Z", "W"},
         {1, 2, 3, 4},
         0},
        {Property(fbx::FbxVectorDT, "Lcl Translation", fbx::FbxDouble3(7, 8, 9)),
         "T",
         {"X", "Y", "Z"},
         {7, 8, 9},
         FbxAnimCurveNode::eTranslation},
        {Property(fbx::FbxLclRotationDT, "Spin", fbx::FbxDouble3()),
         "Spin",
         {"X", "Y", "Z"},
         {0, 0, 0},
         FbxAnimCurveNode::eRotation},
        {Property(fbx::FbxLclScalingDT, "Lcl Scaling", fbx::FbxDouble3(1, 1, 1)),
         "S",
         {"X", "Y", "Z"},
         {1, 1, 1},
         FbxAnimCurveNode::eScaling},
        {Property(fbx::FbxLclQuaternionDT, "Turn", fbx::FbxDouble4(0, 0, 0, 1)),
         "Turn",
         {"X", "Y", "Z", "W"},
         {0, 0, 0, 1},
         FbxAnimCurveNode::eQuaternion},
        {Property(fbx::FbxMatrixDT, "Frame", matrix),
         "Frame",
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        FbxAnimCurveNode* node = FbxAnimCurveNode::CreateTypedCurveNode(c.property, scene);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetName(), c.node);
        EXPECT_EQ(node->GetTransformKind(), c.kind);
        EXPECT_TRUE(scene->IsConnectedSrcObject(node));
        ASSERT_EQ(node->GetChannelsCount(), static_cast<int>(c.channels.size()));
        EXPECT_EQ(node->GetTypedChannelCount(), static_cast<int>(c.channels.size()));
        for (size_t i = 0; i < c.channels.size(); ++i) {
            const int index = static_cast<int>(i);
            const FbxProperty channel = node->GetChannel(index);
            // A lone channel takes the property's own name, while several channels take axis
            // letters or, for a matrix, hexadecimal digits.
            EXPECT_EQ(node->GetChannelName(index), c.channels[i]);
            EXPECT_TRUE(channel.GetFlag(FbxPropertyFlags::eAnimatable));
            // A single channel keeps the property's data type, so Visibility stays a bool and
            // reads as 1 through Get<double>. Where a value is split into several channels, each
            // one is a plain number.
            EXPECT_EQ(channel.GetPropertyDataType(),
                      c.channels.size() == 1 ? c.property.GetPropertyDataType() : fbx::FbxNumberDT);
            EXPECT_DOUBLE_EQ(channel.Get<double>(), c.values[i]) << c.channels[i];
        }
    }
    // A typed node needs both a container and a valid property. Lacking either, the result is null
    // and no half-made node is returned.
    EXPECT_EQ(FbxAnimCurveNode::CreateTypedCurveNode(cases[0].property, nullptr), nullptr);
    EXPECT_EQ(FbxAnimCurveNode::CreateTypedCurveNode(FbxProperty(), scene), nullptr);

    FbxAnimCurveNode* detected = FbxAnimCurveNode::Create(manager, "R");
    // Detection on an existing node replaces the kind it had. The plain vector that became a
    // translation at creation gives no transform here, so the second call also clears the rotation
    // found by the first.
    detected->DetectTransformType(cases[6].property);
    EXPECT_EQ(detected->GetTransformKind(), FbxAnimCurveNode::eRotation);
    detected->DetectTransformType(cases[5].property); // a plain vector named "Lcl Translation"
    EXPECT_EQ(detected->GetTransformKind(), FbxAnimCurveNode::eNoTransform);

    EXPECT_EQ(FbxAnimCurveNode::ShortenTRSName("Lcl Rotation"), "R");
    // The match is exact: one trailing space is enough for the name to come back unchanged. Null
    // gives an empty string.
    EXPECT_EQ(FbxAnimCurveNode::ShortenTRSName("Lcl Rotation "), "Lcl Rotation ");
    EXPECT_EQ(FbxAnimCurveNode::ShortenTRSName(nullptr), "");
}

TEST_F(CurveNodes, ChannelAccessors) {
    FbxAnimCurveNode* node = Translation({});
    // GetChannel treats a negative index as 0, but GetChannelName does not and answers an empty
    // name for -1. Callers can't assume that the two handle a bad index alike.
    EXPECT_EQ(node->GetChannel(-3), node->GetChannel(0));
    EXPECT_FALSE(node->GetChannel(3).IsValid());
    EXPECT_EQ(node->GetChannelName(-1), "");
    EXPECT_EQ(node->GetChannelName(3), "");
    // An empty or null name stands for the first channel. Other names are matched with case, so
    // "z" gives -1 although "Z" is channel 2.
    EXPECT_EQ(node->GetChannelIndex(""), 0);
    EXPECT_EQ(node->GetChannelIndex(nullptr), 0);
    EXPECT_EQ(node->GetChannelIndex("Z"), 2);
    EXPECT_EQ(node->GetChannelIndex("z"), -1);
    EXPECT_EQ(node->GetChannelByName(nullptr), node->GetChannel(0));
    EXPECT_EQ(node->GetChannelByName("Y"), node->GetChannel(1));

    node->SetChannelDouble(1, 12.5);
    // Writing to a channel that doesn't exist is ignored. Reading it back returns the caller's
    // fallback, -1 here, and neither call adds a channel.
    node->SetChannelDouble(7, 99.0);
    EXPECT_EQ(node->GetChannelFloat(1, -1.0f), 12.5f);
    EXPECT_EQ(node->GetChannelFloat(7, -1.0f), -1.0f);
    EXPECT_EQ(node->GetChannelValueByName("Y", -1.0f), 12.5f);
    EXPECT_EQ(node->GetChannelValueByName("Q", -1.0f), -1.0f);

    // Channels are the children of the compound, so a property created under the same parent
    // counts as a fourth one without any call to the node.
    FbxProperty extra = FbxProperty::Create(node->GetChannel(0).GetParent(), fbx::FbxNumberDT, "Extra");
    EXPECT_TRUE(extra.IsValid());
    EXPECT_EQ(node->GetChannelsCount(), 4);
    // This trims the node back to the channels its typed creation gave it: four become three, and
    // X, Y and Z stay in place.
    node->RemoveAddedChannels();
    EXPECT_EQ(node->GetChannelsCount(), 3);
    EXPECT_EQ(node->GetChannelName(2), "Z");
}

TEST_F(CurveNodes, EvaluationTakesCurvesOrStaticValues) {
    // Only X has a curve, rising in a straight line from 0 to 0.1f over one second. Y and Z answer
    // with their static values.
    FbxAnimCurveNode* node = Translation({{{0, 0, kLinear}, {1, 0.1f, kLinear}}, {}, {}});
    node->SetChannelDouble(1, 0.1);
    std::vector<double> values = Evaluate(*node, 1.0);
    // Curve values are floats widened to double, and 0.1f is not equal to the double 0.1. Exact
    // comparison therefore tells whether a result came from a curve or straight from the channel's
    // property.
    EXPECT_EQ(values[0], static_cast<double>(0.1f)); // through float precision
    EXPECT_EQ(values[1], 0.1);                       // the static value itself
    EXPECT_EQ(values[2], 3.0);
    EXPECT_DOUBLE_EQ(Evaluate(*node, 0.5)[0], static_cast<double>(0.05f));
    node->Evaluate(nullptr, Sec(1)); // nothing to write into

    // A channel added after the first evaluation is evaluated all the same.
    FbxProperty extra = FbxProperty::Create(node->GetChannel(0).GetParent(), fbx::FbxNumberDT, "Extra");
    ASSERT_TRUE(extra.IsValid());
    FbxAnimCurve* curve = FbxAnimCurve::Create(manager, "extra");
    // One key at 0 holds 5, and constant extrapolation carries that value on to the two seconds
    // asked for below.
    curve->KeyAdd(Sec(0), FbxAnimCurveKeyAt(0, 5.0f));
    ASSERT_TRUE(node->ConnectToChannel(curve, 3));
    values = Evaluate(*node, 2.0);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[3], 5.0);
}

TEST_F(CurveNodes, CurvesAreCreatedInTheScene) {
    FbxAnimCurveNode* node = Translation({});
    // The value is set before the curve is made because a new curve takes its default from the
    // channel at that moment: 4.5 here, not the 3 the property supplied.
    node->SetChannelDouble(2, 4.5);
    // The first argument has to name a curve node. Null, empty or unknown names create nothing,
    // even though channel 0 exists.
    EXPECT_EQ(node->CreateCurve(nullptr, 0), nullptr);
    EXPECT_EQ(node->CreateCurve("", 0), nullptr);
    EXPECT_EQ(node->CreateCurve("Elsewhere", 0), nullptr);
    FbxAnimCurve* curve = node->CreateCurve("T", 2);
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(scene->IsConnectedSrcObject(curve));
    EXPECT_EQ(node->GetCurve(2), curve);
    EXPECT_EQ(node->GetCurveCount(2), 1);
    EXPECT_EQ(static_cast<FbxAnimCurveKFCurve*>(curve)->Core()->GetValue(), 4.5f);
    // The long name also finds the node, although it is stored as "T". The new curve's default is
    // 2, the Y value of the property.
    FbxAnimCurve* byName = node->CreateCurveByName("Lcl Translation", "Y");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(node->GetCurve(1), byName);
    EXPECT_EQ(static_cast<FbxAnimCurveKFCurve*>(byName)->Core()->GetValue(), 2.0f);
    // A negative channel gives no curve here, unlike GetChannel, which would fall back to channel
    // 0. Too high a curve index or channel index also gives null, and the count for a missing
    // channel is 0.
    EXPECT_EQ(node->GetCurve(-1), nullptr);
    EXPECT_EQ(node->GetCurve(2, 1), nullptr);
    EXPECT_EQ(node->GetCurve(5), nullptr);
    EXPECT_EQ(node->GetCurveCount(5), 0);

    // Outside a scene no curve is made.
    FbxAnimCurveNode* loose = FbxAnimCurveNode::CreateTypedCurveNode(node->GetChannel(0), scene);
    scene->DisconnectSrcObject(loose);
    EXPECT_EQ(loose->CreateCurve(loose->GetName(), 0), nullptr);

    // Through a child node found by name, the default comes from this node's channel.
    FbxAnimCurveNode* parent = FbxAnimCurveNode::CreateTypedCurveNode(
        Property(fbx::FbxVectorDT, "Parent", fbx::FbxDouble3(10, 20, 30)), scene);
    // The name "T" doesn't match the parent itself, so the search moves on to this connected
    // child.
    parent->ConnectSrcObject(node);
    FbxAnimCurve* childCurve = parent->CreateCurve("T", 1);
    ASSERT_NE(childCurve, nullptr);
    // The child's Y channel already holds the curve made by name, so the new one comes second, at
    // index 1. Its default is nevertheless 20, from the parent's Y, and not the child's 2.
    EXPECT_EQ(node->GetCurve(1, 1), childCurve);
    EXPECT_EQ(parent->GetCurve(1, 1, "T"), childCurve);
    EXPECT_EQ(static_cast<FbxAnimCurveKFCurve*>(childCurve)->Core()->GetValue(), 20.0f);
}

TEST_F(CurveNodes, ConnectingInFrontMakesTheCurveTheOneEvaluated) {
    FbxAnimCurveNode* node = Translation({});
    FbxAnimCurve* a = FbxAnimCurve::Create(manager, "A");
    FbxAnimCurve* b = FbxAnimCurve::Create(manager, "B");
    FbxAnimCurve* c = FbxAnimCurve::Create(manager, "C");
    // The letter of the name sets the value: A holds 1, B holds 2 and C holds 3, so the evaluated
    // number tells which curve was used.
    for (FbxAnimCurve* curve : {a, b, c})
        curve->KeyAdd(Sec(0), FbxAnimCurveKeyAt(0, curve->GetName()[0] - 'A' + 1.0f));
    ASSERT_TRUE(node->ConnectToChannel(a, 0));
    ASSERT_TRUE(node->ConnectToChannel(b, 0));
    // The last argument puts C ahead of the curves already connected. The order becomes C, A, B,
    // and evaluation reads the first one, giving 3.
    ASSERT_TRUE(node->ConnectToChannel(c, 0, true));
    EXPECT_EQ(node->GetCurve(0, 0), c);
    EXPECT_EQ(node->GetCurve(0, 1), a);
    EXPECT_EQ(node->GetCurve(0, 2), b);
    EXPECT_EQ(Evaluate(*node, 0)[0], 3.0);
    EXPECT_FALSE(node->ConnectToChannel(nullptr, 0));
    EXPECT_FALSE(node->ConnectToChannel(a, 9));
    // A curve may serve several channels at once: A stays on X and is now on Z as well.
    EXPECT_TRUE(node->ConnectToChannelByName(a, "Z"));

    // Removing the front curve moves the others up, so A is first again. A second removal of C
    // fails because it is no longer connected there.
    EXPECT_TRUE(node->DisconnectFromChannel(c, 0));
    EXPECT_EQ(node->GetCurve(0, 0), a);
    EXPECT_FALSE(node->DisconnectFromChannel(c, 0));
    EXPECT_FALSE(node->DisconnectFromChannel(a, 3));
    EXPECT_FALSE(node->DisconnectFromChannel(nullptr, 0));
}

TEST_F(CurveNodes, LookupsQueriesAndCopies) {
    FbxAnimCurveNode* node = Translation({{}, {{0, 1}, {2, 3}}, {}});
    // Both the long and the short transform name find the node itself, while an empty name finds
    // nothing.
    EXPECT_EQ(node->Find("Lcl Translation"), node);
    EXPECT_EQ(node->Find("T"), node);
    EXPECT_EQ(node->Find(""), nullptr);
    EXPECT_TRUE(node->IsAnimated());
    EXPECT_FALSE(node->IsComposite());
    // The span starts turned inside out, with its start at plus infinity and its stop at minus
    // infinity, so neither end can look right by chance. The keys on Y supply 0 and 2 seconds.
    fbx::FbxTimeSpan span{FbxTime(FbxTime::kInfinite), FbxTime(FbxTime::kMinusInfinite)};
    ASSERT_TRUE(node->GetAnimationInterval(span));
    EXPECT_EQ(span.GetStart(), Sec(0));
    EXPECT_EQ(span.GetStop(), Sec(2));

    FbxAnimCurveNode* composite = FbxAnimCurveNode::Create(manager, "Transform");
    composite->ConnectSrcObject(node);
    // A node counts as composite once another curve node is connected to it. It has no channels of
    // its own, so it is animated only when the query may descend into the child.
    EXPECT_TRUE(composite->IsComposite());
    EXPECT_FALSE(composite->IsAnimated(false));
    EXPECT_TRUE(composite->IsAnimated(true));
    EXPECT_EQ(composite->Find("Lcl Translation"), node);
    EXPECT_EQ(FbxAnimCurveNode::FindChild(composite, "T"), node);
    EXPECT_EQ(FbxAnimCurveNode::FindChild(nullptr, "T"), nullptr);
    fbx::FbxTimeSpan wide{FbxTime(FbxTime::kInfinite), FbxTime(FbxTime::kMinusInfinite)};
    EXPECT_TRUE(composite->GetAnimationInterval(wide));
    EXPECT_EQ(wide, span);

    // Curve nodes connected in a circle: the walks end.
    node->ConnectSrcObject(composite);
    // A name that isn't there is the hard case for a circle: no match ends the search early, so
    // the walk has to notice nodes it has already visited.
    EXPECT_EQ(composite->Find("Missing"), nullptr);
    EXPECT_TRUE(composite->IsAnimated(true));
    EXPECT_TRUE(composite->GetAnimationInterval(wide));
    node->DisconnectSrcObject(composite);

    ASSERT_TRUE(node->SetQuaternionInterpolation(3));
    // A refused mode returns false and leaves the earlier one, 3, in force.
    EXPECT_FALSE(node->SetQuaternionInterpolation(5));
    EXPECT_EQ(node->GetQuaternionInterpolation(), 3);
    FbxAnimCurveNode* copy = FbxAnimCurveNode::Create(manager, "Copy");
    // The copy takes over the channels with their values, the typed channel count and the
    // interpolation mode. It gets no legacy node.
    copy->Copy(*node);
    EXPECT_EQ(copy->GetTypedChannelCount(), 3);
    EXPECT_EQ(copy->GetQuaternionInterpolation(), 3);
    EXPECT_EQ(copy->GetChannelsCount(), 3);
    EXPECT_EQ(copy->GetChannelFloat(2, 0), 3.0f);
    EXPECT_EQ(copy->GetKFCurveNode(true), nullptr);
}

TEST_F(CurveNodes, TheLegacyNodeSharesTheChannelsCurves) {
    // X has two keys and Z has one, while Y has no curve. This covers channels that lend their
    // core to the legacy node and one that needs a core made for it.
    FbxAnimCurveNode* node = Translation({{{0, 1}, {1, 2}}, {}, {{0, 5}}});
    FbxAnimCurve* x = node->GetCurve(0);
    KFCurveNode* legacy = node->GetKFCurveNode();
    ASSERT_NE(legacy, nullptr);
    EXPECT_STREQ(legacy->GetName(), "T");
    EXPECT_EQ(legacy->GetType(), KFCurveNodeTypes::Translation);
    EXPECT_EQ(legacy->GetLayerType(), KFCurveNode::eLayerTranslation);
    ASSERT_EQ(legacy->GetChildCount(), 3);
    // The pointers are equal: the legacy child uses the very core of the channel's curve, so an
    // edit on either side shows on the other.
    EXPECT_EQ(legacy->GetChild(0)->GetCurve(), static_cast<FbxAnimCurveKFCurve*>(x)->Core());
    EXPECT_FALSE(node->GetChannelFlag(0));
    EXPECT_TRUE(node->GetChannelFlag(1)); // a core made for the legacy node
    EXPECT_FALSE(node->GetChannelFlag(2));
    // The core made for Y has no keys and carries the channel's static value, 2, as its default.
    EXPECT_EQ(legacy->GetChild(1)->GetCurve()->GetValue(), 2.0f);
    EXPECT_EQ(x->Core()->GetValue(), 1.0f); // the channel's value became the default

    // A key added through the legacy node is the curve's key.
    legacy->GetChild(0)->GetCurve()->KeyAdd(Sec(3), ToKey({3, 9}));
    EXPECT_EQ(x->KeyGetCount(), 3);

    // Building again rebuilds it from the channels.
    EXPECT_EQ(node->GetKFCurveNode(), legacy);
    EXPECT_EQ(legacy->GetChildCount(), 3);
    // Release drops the legacy tree but not the cores that belong to curve objects: X still has
    // its three keys and Z its one.
    node->ReleaseKFCurveNode();
    EXPECT_EQ(node->GetKFCurveNode(true), nullptr);
    EXPECT_EQ(x->KeyGetCount(), 3);
    EXPECT_EQ(node->GetCurve(2)->KeyGetCount(), 1);

    // A one-channel node holds its curve itself.
    FbxAnimCurveNode* single =
        FbxAnimCurveNode::CreateTypedCurveNode(Property(fbx::FbxNumberDT, "Weight", 50.0), scene);
    KFCurveNode* one = single->GetKFCurveNode();
    ASSERT_NE(one, nullptr);
    // With one channel there is no child level. The curve sits on the root, and its default is the
    // channel's 50.
    EXPECT_EQ(one->GetChildCount(), 0);
    ASSERT_NE(one->GetCurve(), nullptr);
    EXPECT_EQ(one->GetCurve()->GetValue(), 50.0f);
    EXPECT_EQ(one->GetType(), KFCurveNodeTypes::Number);
}

TEST_F(CurveNodes, ACoreTakenOutOfTheLegacyNodeSurvivesTheRelease) {
    // No channel has a curve, so the cores in the legacy tree are made by the build itself and
    // would normally go with it.
    FbxAnimCurveNode* node = Translation({});
    KFCurveNode* legacy = node->GetKFCurveNode();
    KFCurveNode* y = legacy->GetChild(1);
    KFCurve* core = y->GetCurve();
    core->KeyAdd(Sec(1), ToKey({1, 7}));
    // As the take reading does: a curve object adopts the core.
    FbxAnimCurveKFCurve* curve = static_cast<FbxAnimCurveKFCurve*>(FbxAnimCurve::Create(manager, "taken"));
    // Ownership moves in steps, to be finished before the release: the curve object takes the
    // core, the legacy child lets go of it, and the channel flag that marked it as made for the
    // legacy node is cleared. Skipping one would leave two owners for the same core.
    curve->SetKFCurve(core);
    y->SetCurve(nullptr);
    node->ResetChannelFlag(1);
    ASSERT_TRUE(node->ConnectToChannel(curve, 1));
    node->ReleaseKFCurveNode();
    EXPECT_EQ(curve->KeyGetCount(), 1);
    EXPECT_EQ(Evaluate(*node, 1.0)[1], 7.0);

    // The legacy node's time warp outlives it.
    KFCurveNode* again = node->GetKFCurveNode();
    KFCurveNode* warp = Leaf("Warp", {}, 1.0f, KFCurveNodeTypes::TimeWarp);
    // The test takes a reference of its own. That one is left after the release, so the test has
    // to destroy the warp itself.
    warp->IncReferenceCount();
    again->SetTimeWarp(warp);
    node->ReleaseKFCurveNode();
    EXPECT_EQ(warp->GetReferenceCount(), 1);
    KFCurveNode::Destroy(warp);
}

TEST_F(CurveNodes, RotationModesEvaluateThroughTheLegacyNode) {
    FbxAnimCurveNode* node = FbxAnimCurveNode::CreateTypedCurveNode(
        Property(fbx::FbxLclRotationDT, "Lcl Rotation", fbx::FbxDouble3()), scene);
    // X and Y both run in a straight line from 0 to 90 degrees over one second, and Z stays at its
    // static 0.
    for (int i = 0; i < 2; ++i) {
        FbxAnimCurve* curve = node->CreateCurve("R", i);
        curve->KeyAdd(Sec(0), FbxAnimCurveKeyAt(0, 0.0f, KFCurveFlags::Linear));
        curve->KeyAdd(Sec(1), FbxAnimCurveKeyAt(1, 90.0f, KFCurveFlags::Linear));
    }
    const std::vector<double> perChannel = Evaluate(*node, 0.5);
    EXPECT_DOUBLE_EQ(perChannel[0], 45.0);
    // In the default mode each angle was interpolated alone, giving 45. A nonzero mode makes
    // Evaluate build the legacy node on demand, as the check after the evaluation shows.
    ASSERT_TRUE(node->SetQuaternionInterpolation(2));
    const std::vector<double> slerped = Evaluate(*node, 0.5);
    ASSERT_NE(node->GetKFCurveNode(true), nullptr);
    fbx::FbxAMatrix half, full;
    // The angles of a halfway rotation are hard to state directly, so the test uses a property of
    // it. The start is no rotation at all, so the halfway rotation applied twice must equal the
    // full one.
    half.SetR(fbx::FbxVector4(slerped[0], slerped[1], slerped[2]));
    full.SetR(fbx::FbxVector4(90, 90, 0));
    EXPECT_EQ((half * half).Compare(full, 1e-9), 0);
    // On a key the legacy evaluation gives the channel values.
    const std::vector<double> onKey = Evaluate(*node, 1.0);
    EXPECT_NEAR(onKey[0], 90.0, 1e-9);
    EXPECT_NEAR(onKey[1], 90.0, 1e-9);
}

TEST_F(CurveNodes, LegacyValuesFillTheChannelsAndNoMore) {
    // A quaternion node's legacy evaluation gives three angles for four channels.
    FbxAnimCurveNode* quaternion = FbxAnimCurveNode::CreateTypedCurveNode(
        Property(fbx::FbxLclQuaternionDT, "Turn", fbx::FbxDouble4(0, 0, 1, 1)), scene);
    ASSERT_TRUE(quaternion->SetQuaternionInterpolation(1));
    std::vector<double> values = Evaluate(*quaternion, 0.0);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_NEAR(values[0], 0.0, 1e-9);
    EXPECT_NEAR(values[1], 0.0, 1e-9);
    EXPECT_NEAR(values[2], 90.0, 1e-9);
    // The legacy result has no fourth number, yet the slot must not keep the -1 it was filled
    // with: it is written as 0.
    EXPECT_EQ(values[3], 0.0);

    // Sixteen channels through a legacy node: all sixteen, nothing beyond.
    fbx::FbxDouble4x4 matrix;
    // Values run from 1 to 16, so a channel left at zero can't pass for a correct one.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix[r][c] = r * 4 + c + 1;
    FbxAnimCurveNode* wide =
        FbxAnimCurveNode::CreateTypedCurveNode(Property(fbx::FbxMatrixDT, "Frame", matrix), scene);
    ASSERT_TRUE(wide->SetQuaternionInterpolation(2));
    // The seventeenth slot is a guard. It must still hold -1 afterwards, which shows that the
    // write stops at the channel count.
    std::vector<double> sixteen(17, -1.0);
    wide->Evaluate(sixteen.data(), Sec(0));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(sixteen[static_cast<size_t>(i)], i + 1.0) << i;
    EXPECT_EQ(sixteen[16], -1.0);
}

TEST_F(CurveNodes, CurveDefaultsCopyToTheChannels) {
    FbxAnimCurveNode* node = Translation({{{0, 1}}, {}, {}});
    // Sets the curve's default without touching the channel. A null curve is accepted and ignored.
    FbxAnimCurveNode::SetCurveDefaultValue(node->GetCurve(0), 8.25);
    FbxAnimCurveNode::SetCurveDefaultValue(nullptr, 1.0);
    KFCurveNode* legacy = node->GetKFCurveNode();
    // Building the legacy node gives the cores their channels' values as defaults, so X's default
    // has to be set again after it. Setting it just before the build would have no effect on the
    // copy below.
    legacy->GetChild(0)->GetCurve()->SetValue(8.25f);
    legacy->GetChild(2)->GetCurve()->SetValue(-4.0f);
    // Defaults flow back from the cores to the channels: X gets 8.25 and Z gets -4. Y's core was
    // left alone and still holds 2, so its channel keeps that value.
    node->CopyCurveDefaultsToChannels();
    EXPECT_EQ(node->GetChannelFloat(0, 0), 8.25f);
    EXPECT_EQ(node->GetChannelFloat(1, 0), 2.0f);
    EXPECT_EQ(node->GetChannelFloat(2, 0), -4.0f);
}

} // namespace
