// What the take readings of 5.x and 6.x files share: a 5.x object's channels
// read into its properties and curves, the time warps of a take, the curve
// handles, and the optional merge step with its layer merge, key-synchronised
// Euler unrolling and constant-key reduction.
#include "fbx/readers/legacy_shared/legacy_take_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/core/manager.h"
#include "fbx/core/property_page.h"
#include "fbx/readers/legacy_shared/legacy_take_filters.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "tests/animation/channel_file.h"
#include "tests/animation/legacy_node_helpers.h"

using namespace fbx;
using namespace animtest;

namespace {

using Keys = std::vector<std::pair<double, float>>;

// Gives the keys as pairs of seconds and value, so that whole curves compare in one line. A null
// curve gives an empty list, the same as a curve without keys, so a test that cares about the
// difference must check the pointer itself.
Keys KeysOf(const KFCurve* curve) {
    Keys keys;
    if (curve)
        for (int i = 0; i < curve->KeyGetCount(); ++i)
            keys.emplace_back(static_cast<double>(curve->KeyGetTime(i).Get()) / kSecond,
                              curve->KeyGetValue(i));
    return keys;
}

Keys KeysOf(const FbxAnimCurve* curve) { return KeysOf(curve ? curve->Core() : nullptr); }

// A scene with one take, one layer and one node, the least that channel reading needs. The
// pointers are valid only until the manager is destroyed, in TearDown or in Fresh.
struct LegacyTakes : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "scene");
        stack = FbxAnimStack::CreateInObject(scene, "Take 001");
        layer = FbxAnimLayer::CreateInObject(scene, "Layer0");
        stack->AddMember(layer);
        node = FbxNode::CreateInObject(scene, "Cube");
    }
    void TearDown() override { manager->Destroy(); }
    // A new manager and scene for the next round of a loop.
    void Fresh() {
        // The old manager must go first: SetUp overwrites the pointer, so the other order would
        // lose the old manager and destroy the new one. Properties and curves fetched before this
        // call are invalid after it, which is why loops create theirs after Fresh.
        TearDown();
        SetUp();
    }

    // Adds a property of the given type to the current cube and marks it animatable, so that a
    // channel of the same name can find it and drive it.
    FbxProperty UserProperty(const FbxDataType& type, const char* name) {
        FbxProperty property = FbxProperty::CreateInObject(node, type, name);
        property.ModifyFlag(FbxPropertyFlags::eAnimatable, true);
        return property;
    }
    // The channels of a 5.x object block read into the cube.
    void ReadChannels(const std::vector<Record>& channels, bool onlyDefault = false, bool binary = true) {
        ChannelFile file(channels, binary, 5800);
        ASSERT_TRUE(file.Entered());
        ReadLegacyObjectChannels(*file.Parser(), node, layer, onlyDefault);
    }
    FbxAnimCurveNode* CurveNodeOf(const char* property) {
        FbxProperty p = node->FindProperty(property);
        // The false asks for an existing curve node only. A null result therefore means that the
        // reading made none, which the default-only rounds rely on.
        return p.GetCurveNode(layer, false);
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    FbxAnimStack* stack = nullptr;
    FbxAnimLayer* layer = nullptr;
    FbxNode* node = nullptr;
};

// Builds a channel with X, Y and Z children holding plain defaults; further records follow them in
// the same block.
Record Vector3(const char* name, double x, double y, double z, std::vector<Record> more = {}) {
    std::vector<Record> body = {CurveChannel("X", x), CurveChannel("Y", y), CurveChannel("Z", z)};
    for (Record& r : more)
        body.push_back(std::move(r));
    return Channel(name, std::move(body));
}

// The type is a single character in the file; 'R' is read back as eRepetition further down.
Record Extrapolation(const char* side, char type, int repetition) {
    Record r{side, {}, {{"Type", {Value::Char(type)}}, IntField("Repetition", repetition)}};
    r.childBlock = true;
    return r;
}

} // namespace

// ---------------------------------------------------------------------------
// 5.x object channels

TEST_F(LegacyTakes, DefaultValuesOfChannelsSetThePropertiesWithoutCurves) {
    for (bool onlyDefault : {false, true}) {
        SCOPED_TRACE(onlyDefault ? "only defaults" : "with curves");
        Fresh();
        ReadChannels({Channel("Transform", {Vector3("T", 1, 2, 3)})}, onlyDefault);
        const FbxDouble3 t = node->LclTranslation.Get<FbxDouble3>();
        EXPECT_EQ(t, FbxDouble3(1, 2, 3));
        FbxAnimCurveNode* curveNode = CurveNodeOf("Lcl Translation");
        // Without the default-only flag a curve node is made even though no channel has a key; its
        // three slots then stay without a curve.
        EXPECT_EQ(curveNode != nullptr, !onlyDefault);
        // The condition tests the pointer first, so the default-only round, which has no curve
        // node, skips the loop.
        for (int c = 0; curveNode && c < 3; ++c) {
            EXPECT_EQ(curveNode->GetCurve(c), nullptr);
        }
    }
}

TEST_F(LegacyTakes, PropertyValuesTakeAsManyComponentsAsThePropertyHolds) {
    for (bool onlyDefault : {false, true}) {
        SCOPED_TRACE(onlyDefault ? "only defaults" : "with curves");
        Fresh();
        FbxProperty tint = UserProperty(FbxColorAndAlphaDT, "Tint");
        FbxProperty weight = UserProperty(FbxNumberDT, "Weight");
        FbxProperty offset = UserProperty(FbxVectorDT, "Offset");
        // Starting from 7 shows that the missing Y is written as 0 and not left as it was: the
        // result is (1, 0, 3), not (1, 7, 3).
        offset.Set(FbxDouble3(7, 7, 7));
        ReadChannels(
            {
                // Three values for four components: the fourth is 0.
                Vector3("Tint", 0.5, 0.25, 0.125),
                // Three values for one: the first one counts.
                Vector3("Weight", 4, 5, 6),
                // Five for three, Y missing: Y is 0, the two extra are left out.
                Channel("Offset", {CurveChannel("X", 1), CurveChannel("Z", 3), CurveChannel("U", 8),
                                   CurveChannel("V", 9)}),
            },
            onlyDefault);
        EXPECT_EQ(tint.Get<FbxDouble4>(), FbxDouble4(0.5, 0.25, 0.125, 0));
        EXPECT_EQ(weight.Get<FbxDouble>(), 4.0);
        EXPECT_EQ(offset.Get<FbxDouble3>(), FbxDouble3(1, 0, 3));
    }
}

TEST_F(LegacyTakes, KeyedChannelsAreCopiedIntoCurvesWithTheirExtrapolation) {
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        Fresh();
        // Only X has keys. Y and Z bring just a default, so the rotation gets a curve for X alone
        // and the slot of Y stays empty.
        ReadChannels(
            {Channel("Transform", {Channel("R", {CurveChannel("X", 10, {{0, 10}, {1, 20}},
                                                              {Extrapolation("Post-Extrapolation", 'R', 3)}),
                                                 CurveChannel("Y", 0), CurveChannel("Z", 0)})})},
            false, binary);
        FbxAnimCurveNode* r = CurveNodeOf("Lcl Rotation");
        ASSERT_NE(r, nullptr);
        const FbxAnimCurve* x = r->GetCurve(0);
        EXPECT_EQ(KeysOf(x), (Keys{{0, 10.0f}, {1, 20.0f}}));
        // The key comparison above does not stop on a null curve, so the pointer is asserted
        // before it is used.
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->GetPostExtrapolation(), FbxAnimCurveBase::eRepetition);
        EXPECT_EQ(x->GetPostExtrapolationCount(), 3u);
        // The extrapolation must reach both the curve object and its core, as each can be asked
        // for it.
        EXPECT_EQ(x->Core()->GetPostExtrapolation(), KFCurve::eRepetition);
        EXPECT_EQ(r->GetCurve(1), nullptr);

        // A second read copies into the curve the channel already has.
        ReadChannels({Channel("Transform", {Channel("R", {CurveChannel("X", 0, {{2, 5}})})})}, false, binary);
        // The channel still has one curve, and its keys are replaced, not added to: the keys at 0
        // and 1 s are gone and only the one at 2 s remains.
        EXPECT_EQ(r->GetCurveCount(0), 1);
        EXPECT_EQ(KeysOf(r->GetCurve(0)), (Keys{{2, 5.0f}}));
    }
}

// ---------------------------------------------------------------------------
// Time warps

namespace {

// A file whose take block holds the records; entered down to the take.
class TakeBlockFile {
public:
    TakeBlockFile(std::vector<Record> content, bool binary) {
        // The counter gives each file of the process a name of its own, so one round does not
        // overwrite a file that another still has open.
        static int counter = 0;
        const std::vector<Record> top = {
            fbxtest::HeaderExtension(6100),
            Record{"Takes", {}, {Record{"Take", {Value::String("Take 001")}, std::move(content)}}}};
        const std::string name = "takeblock_" + std::to_string(++counter) + (binary ? ".fbx" : "_ascii.fbx");
        fbxtest::BinaryOptions binaryOptions;
        binaryOptions.version = 6100;
        fbxtest::AsciiOptions asciiOptions;
        asciiOptions.version = 6100;
        const std::string path =
            binary ? fbxtest::WriteTempFile(name, fbxtest::WriteBinaryFbx(top, binaryOptions))
                   : fbxtest::WriteTempFile(name, fbxtest::WriteAsciiFbx(top, asciiOptions));
        // The steps follow the nesting of the file, Takes and then Take, and each needs the one
        // before it. The chain stops at the first failure and leaves entered_ false.
        entered_ = io_.ProjectOpen(path.c_str()) && io_.ProjectOpenMainSection() &&
                   io_.FieldReadBegin("Takes") && io_.FieldReadBlockBegin() && io_.FieldReadBegin("Take") &&
                   io_.FieldReadBlockBegin();
    }
    bool Entered() const { return entered_; }
    FbxIO& Parser() { return io_; }

private:
    FbxStatus status_;
    // Built from status_, so status_ has to stay declared above it: members are constructed in
    // that order and destroyed in reverse.
    FbxIO io_{status_};
    bool entered_ = false;
};

// Builds one warp entry: the id that channels refer to through TimeWarpID, and a single channel
// with the warp's keys.
Record TimeWarp(int id, Record channel) {
    Record warp{"TW", {Value::I32(id)}, {std::move(channel)}};
    warp.childBlock = true;
    return warp;
}

Record TimeWarps(std::vector<Record> warps) {
    std::vector<Record> body = {IntField("Version", 100)};
    for (Record& w : warps)
        body.push_back(std::move(w));
    return Record{"TimeWarps", {}, std::move(body)};
}

Record Object(std::vector<Record> channels) {
    Record object{"Model", {Value::String("Model::Cube")}, std::move(channels)};
    object.childBlock = true;
    return object;
}

} // namespace

TEST_F(LegacyTakes, TimeWarpsOutliveTheTreesThatUseThem) {
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        // The Visibility channel has no keys of its own and refers to warp 3 by id. The warps come
        // first in the block, so they can be read before the object that needs them.
        TakeBlockFile file({TimeWarps({TimeWarp(3, CurveChannel("Warp", 0, {{0, 0}, {2, 1}}))}),
                            Object({CurveChannel("Visibility", 1, {}, {IntField("TimeWarpID", 3)})})},
                           binary);
        ASSERT_TRUE(file.Entered());
        LegacyTimeWarpSet set;
        ReadLegacyTimeWarps(file.Parser(), set, nullptr, nullptr);
        ASSERT_EQ(set.GetCount(), 1);
        KFCurveNode* warp = set.Entries()[0].second;
        EXPECT_EQ(set.Entries()[0].first, 3);
        // Without a scene the warp keeps its curve.
        EXPECT_EQ(KeysOf(warp->GetCurve()), (Keys{{0, 0.0f}, {2, 1.0f}}));

        NodePtr tree;
        {
            // Ids are looked up in the installed set while the tree is read, so the scope has to
            // surround CreateAndRetrieve. The braces end it before the checks below.
            const LegacyTimeWarpScope installed(set);
            ASSERT_TRUE(file.Parser().FieldReadBegin("Model") && file.Parser().FieldReadBlockBegin());
            tree.reset(KFCurveNode::CreateAndRetrieve(&file.Parser()));
            file.Parser().FieldReadBlockEnd();
        }
        EXPECT_EQ(KFCurveNode::FindTimeWarpById(3), nullptr); // the scope took the set away again
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->GetTimeWarp(), warp);
        // One share belongs to the set and one to the tree's node.
        EXPECT_EQ(warp->GetReferenceCount(), 2);
        tree.reset();
        // The set's own share keeps the warp.
        EXPECT_EQ(warp->GetReferenceCount(), 1);
        EXPECT_EQ(KeysOf(warp->GetCurve()), (Keys{{0, 0.0f}, {2, 1.0f}}));
        // This gives up the last share, so warp must not be used after it.
        set.Clear();
        EXPECT_EQ(set.GetCount(), 0);
    }
}

TEST_F(LegacyTakes, TimeWarpsOfASceneMoveIntoCurvesOfTheTakeRecord) {
    // A warp channel naming a warp id: warps are read with no set installed.
    LegacyTimeWarpSet stale;
    KFCurveNode* other = KFCurveNode::Create("Other", nullptr);
    // The stale set offers another node under the same id 5. If reading looked into it, the new
    // warp would get that node as its own time warp; GetTimeWarp answering null below shows that
    // it does not.
    stale.Insert(5, other);
    const LegacyTimeWarpScope staleScope(stale);

    TakeBlockFile file(
        {TimeWarps({TimeWarp(5, CurveChannel("Warp", 0, {{0, 0}, {1, 2}}, {IntField("TimeWarpID", 5)}))})},
        true);
    ASSERT_TRUE(file.Entered());
    LegacyTimeWarpSet set;
    FbxSceneTakeRecord* record = scene->AddTakeRecord("Take 001");
    // With a scene and a take record given, each warp's keys go into a curve object of the scene,
    // filed in the record under the warp's id.
    ReadLegacyTimeWarps(file.Parser(), set, scene, record);
    ASSERT_EQ(set.GetCount(), 1);
    KFCurveNode* warp = set.Entries()[0].second;
    EXPECT_EQ(warp->GetTimeWarp(), nullptr);
    FbxAnimCurve* curve = static_cast<FbxAnimCurve*>(record->Find(5));
    ASSERT_NE(curve, nullptr);
    // The set still knows which curve a warp's keys went to, so a node that refers to the warp can
    // be led to the curve.
    EXPECT_EQ(set.CurveOf(warp), curve);
    EXPECT_STREQ(curve->GetName(), "Warp");
    EXPECT_EQ(curve->GetScene(), scene);
    // The curve took the warp's core over.
    EXPECT_EQ(warp->GetCurve(), nullptr);
    // The keys are read only after the set has let go of its warp, to prove that the curve owns
    // the core and does not borrow it.
    set.Clear();
    EXPECT_EQ(KeysOf(curve), (Keys{{0, 0.0f}, {1, 2.0f}}));
}

TEST(LegacyTimeWarpSet, LookupsFindTheLatestEntryOfAnId) {
    LegacyTimeWarpSet set;
    KFCurveNode* a = KFCurveNode::Create("A", nullptr);
    KFCurveNode* b = KFCurveNode::Create("B", nullptr);
    KFCurveNode* c = KFCurveNode::Create("C", nullptr);
    set.Insert(5, a);
    set.Insert(2, b);
    set.Insert(5, c);
    // A null node is not stored, so the count stays at 3.
    set.Insert(9, nullptr);
    ASSERT_EQ(set.GetCount(), 3);
    // Entries are kept sorted by id, and a later entry goes in front of older ones of the same id.
    // Inserting 5 a, 2 b, 5 c therefore gives 2 b, 5 c, 5 a, and a search for 5 meets c first.
    EXPECT_EQ(set.Entries()[0].first, 2);
    EXPECT_EQ(set.Entries()[1].second, c);
    const LegacyTimeWarpScope installed(set);
    EXPECT_EQ(KFCurveNode::FindTimeWarpById(5), c);
    EXPECT_EQ(KFCurveNode::FindTimeWarpById(2), b);
    EXPECT_EQ(KFCurveNode::FindTimeWarpById(7), nullptr);
    int32_t id = 0;
    // This search goes by node, so the older entry a is still found although a lookup of id 5 now
    // gives c.
    EXPECT_TRUE(set.FindId(a, id));
    EXPECT_EQ(id, 5);
    EXPECT_FALSE(set.FindId(nullptr, id));
}

// ---------------------------------------------------------------------------
// Handles

TEST_F(LegacyTakes, CurveHandlesAnswerForBareCoresCurvesAndNothing) {
    CurvePtr core = MakeCurve({{0, 1.0f, kLinear}});
    core->SetValue(2.5f);
    core->SetPreExtrapolation(KFCurve::eKeepSlope);
    core->SetPostExtrapolationCount(4);
    FbxAnimCurve* animCurve = FbxAnimCurve::CreateInObject(scene, "curve");
    ASSERT_NE(animCurve, nullptr);

    const KFCurveHandle bare = KFCurveHandle::FromKFCurve(core.get());
    const KFCurveHandle none = KFCurveHandle::FromAnimCurve(nullptr);
    const KFCurveHandle wrapped = KFCurveHandle::FromAnimCurve(animCurve);
    // A handle on nothing tests as false yet can still be asked: the value and key count are 0,
    // but both extrapolations answer 1, not 0.
    EXPECT_FALSE(none);
    EXPECT_EQ(none.GetValue(), 0.0f);
    EXPECT_EQ(none.KeyGetCount(), 0);
    EXPECT_EQ(none.GetPreExtrapolation(), 1);
    EXPECT_EQ(none.GetPostExtrapolation(), 1);
    EXPECT_EQ(bare.GetValue(), 2.5f);
    EXPECT_EQ(bare.KeyGetCount(), 1);
    EXPECT_EQ(bare.GetPreExtrapolation(), KFCurve::eKeepSlope);
    EXPECT_EQ(bare.GetPostExtrapolationCount(), 4u);

    // This copies, so the source core stays with its owner and is used again below. The handle
    // named wrapped refers to the same curve object and sees the new keys at once.
    bare.CopyKeysInto(animCurve);
    EXPECT_EQ(wrapped.KeyGetCount(), 1);
    EXPECT_EQ(wrapped.GetValue(), 2.5f);
    // The curve's own settings follow the copied core.
    EXPECT_EQ(animCurve->GetPreExtrapolation(), FbxAnimCurveBase::eKeepSlope);
    EXPECT_EQ(animCurve->GetPostExtrapolationCount(), 4u);

    // Adopting no core leaves the curve's own; adopting one hands it over.
    wrapped.AdoptKFCurve(nullptr);
    EXPECT_EQ(animCurve->KeyGetCount(), 1);
    // Ownership passes to the curve. The release is needed because the smart pointer would
    // otherwise delete the same core a second time; from here on core is empty.
    wrapped.AdoptKFCurve(core.release());
    EXPECT_EQ(wrapped.GetPreExtrapolation(), KFCurve::eKeepSlope);
    EXPECT_EQ(KeysOf(animCurve), (Keys{{0, 1.0f}}));
}

TEST_F(LegacyTakes, NodeHandlesOnNothingAnswerNothing) {
    // Every call on an empty node handle must give an empty handle, null, 0 or false, and Destroy
    // must accept it too, so callers can chain lookups without testing each step.
    KFCurveNodeHandle none;
    EXPECT_FALSE(none.GetTimeWarp());
    EXPECT_FALSE(none.FindLayer(0));
    EXPECT_FALSE(none.FindRecursive("X"));
    EXPECT_EQ(none.GetChildCount(), 0);
    EXPECT_EQ(none.GetCurve(-1), nullptr);
    EXPECT_EQ(none.GetUserName(), nullptr);
    EXPECT_FALSE(KFCurveNodeHandle::FromCurveNode(nullptr));
    EXPECT_FALSE(KFCurveNodeHandle::Retrieve(nullptr, none, false));
    EXPECT_FALSE(KFCurveNodeHandle::MergeLayers(none, none));
    none.Destroy();

    // Y is built without keys but still counts as a child, so the vector has three.
    KFCurveNodeHandle vector(
        Vector("T", KFCurveNodeTypes::LclTranslation, 1, {Constant(1), {}, Constant(3)}));
    EXPECT_EQ(vector.GetChildCount(), 3);
    EXPECT_EQ(vector.GetChild(1).Get()->GetName(), std::string("Y"));
    // An index past the last child and a negative one both give null on a node with children.
    EXPECT_EQ(vector.GetCurve(3), nullptr);
    EXPECT_EQ(vector.GetCurve(-1), nullptr);
    KFCurve* z = vector.GetCurve(2);
    ASSERT_NE(z, nullptr);
    // Putting null in the slot only detaches the old curve and does not delete it. That is why z
    // was fetched beforehand and is destroyed by hand afterwards.
    vector.SetCurve(nullptr, 2);
    EXPECT_EQ(vector.GetCurve(2), nullptr);
    KFCurve::Destroy(z);
    // Destroy deletes the node and also empties the handle, which then tests as false.
    vector.Destroy();
    EXPECT_FALSE(vector);
}

// ---------------------------------------------------------------------------
// The merge step

namespace {

// "T" with X keyed from 0 to 1 over one second, and a translation layer
// whose X adds 10.
KFCurveNode* TranslationWithLayer() {
    KFCurveNode* t = Vector("T", KFCurveNodeTypes::LclTranslation, KFCurveNode::eLayerTranslation,
                            {{{0, 0.0f, kLinear}, {1, 1.0f, kLinear}}, Constant(0), Constant(0)});
    KFCurveNode* layer = t->CreateLayer(1, true);
    // A single key holds its value at all times, so the layer adds 10 over the whole second: X
    // runs from 10 to 11 once merged.
    layer->GetChild(0)->GetCurve()->KeyAdd(Sec(0), ToKey(KeyDef{0, 10.0f, kLinear}));
    return t;
}

} // namespace

TEST(LegacyMerge, LayersAreSampledIntoTheBaseLayer) {
    NodePtr t(TranslationWithLayer());
    // The second handle is empty, so the result goes into the base node itself. Its next layer is
    // gone afterwards because its values are now part of the base.
    ASSERT_TRUE(KFCurveNodeHandle::MergeLayers(KFCurveNodeHandle(t.get()), KFCurveNodeHandle()));
    EXPECT_EQ(t->GetNextLayer(), nullptr);
    const KFCurve* x = t->GetChild(0)->GetCurve();
    // Every frame at 30 frames per second over the keys' interval.
    ASSERT_EQ(x->KeyGetCount(), 31);
    for (int k = 0; k <= 30; ++k) {
        // Both ends are sampled, which makes 31 keys for 30 frames. The last one lies at 30 *
        // 1539538600 = 46186158000 ticks, exactly one second.
        EXPECT_EQ(x->KeyGetTime(k), FbxTime(1539538600LL * k)) << k;
        EXPECT_NEAR(x->KeyGetValue(k), 10.0 + k / 30.0, 1e-5) << k;
    }
    EXPECT_EQ(t->GetChild(1)->GetCurve()->KeyGetValue(30), 0.0f);
    // Frame 15 lies at half a second, where the base gives 0.5 and the layer adds 10.
    const std::vector<double> half = Evaluate(*t, 0.5);
    ASSERT_EQ(half.size(), 3u);
    EXPECT_NEAR(half[0], 10.5, 1e-5);
}

TEST(LegacyMerge, NothingChangesWhenTheMergeIsRefused) {
    struct Case {
        const char* what;
        bool layer;
        // The end of the interval in ticks, which starts at 0. With 0x3FFFFFFFFFFFFFFF and a
        // period of 1539538600 about 3.0 billion samples would be needed, more than a 32-bit int
        // can count.
        FbxLongLong stop;
        FbxLongLong period;
    };
    const Case cases[] = {
        {"no layer", false, kSecond, 1539538600LL},
        {"period of zero", true, kSecond, 0},
        {"too many samples", true, 0x3FFFFFFFFFFFFFFFLL, 1539538600LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodePtr t(c.layer ? TranslationWithLayer()
                          : Vector("T", KFCurveNodeTypes::LclTranslation, 1,
                                   {Constant(1), Constant(2), Constant(3)}));
        EXPECT_FALSE(KFCurveNodeMergeLayers(t.get(), FbxTime(0), FbxTime(c.stop), FbxTime(c.period)));
        // A refused merge must leave the layer attached and the keys as they were: two on X in the
        // layered node, one in the constant one.
        EXPECT_EQ(t->GetNextLayer() != nullptr, c.layer);
        EXPECT_EQ(t->GetChild(0)->GetCurve()->KeyGetCount(), c.layer ? 2 : 1);
    }
}

TEST(LegacyMerge, EulerUnrollingSynchronisesTheRotationKeysFirst) {
    NodePtr r(Vector("R", KFCurveNodeTypes::LclRotation, KFCurveNode::eLayerRotation,
                     {{{0, 170.0f, kLinear}, {1, -170.0f, kLinear}, {2, -160.0f, kLinear}},
                      {{0, 0.0f, kLinear}, {2, 20.0f, kLinear}},
                      {{0, 0.0f, kLinear}}}));
    ASSERT_TRUE(
        KFCurveNodeUnrollEuler(r.get(), FbxTime(FbxTime::kMinusInfinite), FbxTime(FbxTime::kInfinite)));
    // The step from 170 to -170 is -340 degrees, while the short way round is +20. The second key
    // therefore becomes 190, and the same 360 carries on to the third: -160 becomes 200.
    EXPECT_EQ(KeysOf(r->GetChild(0)->GetCurve()), (Keys{{0, 170.0f}, {1, 190.0f}, {2, 200.0f}}));
    // Y gets a key at 1 s holding the value it had there.
    EXPECT_EQ(KeysOf(r->GetChild(1)->GetCurve()), (Keys{{0, 0.0f}, {1, 10.0f}, {2, 20.0f}}));
    // Z had one key at 0 s and receives keys at 1 and 2 s with the value it holds there.
    EXPECT_EQ(KeysOf(r->GetChild(2)->GetCurve()), (Keys{{0, 0.0f}, {1, 0.0f}, {2, 0.0f}}));

    // Keys before the start are neither synchronised nor unrolled.
    NodePtr late(Vector("R", KFCurveNodeTypes::LclRotation, KFCurveNode::eLayerRotation,
                        {{{0, 170.0f, kLinear}, {1, -170.0f, kLinear}, {3, -150.0f, kLinear}},
                         {{0, 0.0f, kLinear}, {3, 30.0f, kLinear}},
                         {{0, 0.0f, kLinear}, {3, 0.0f, kLinear}}}));
    // Only the key at 3 s lies after the start of 2 s. Y gets no key at 1 s, and the jump from 170
    // to -170 stays because it lies before the start; the call still succeeds.
    ASSERT_TRUE(KFCurveNodeUnrollEuler(late.get(), Sec(2), FbxTime(FbxTime::kInfinite)));
    EXPECT_EQ(KeysOf(late->GetChild(1)->GetCurve()), (Keys{{0, 0.0f}, {3, 30.0f}}));
    EXPECT_EQ(KeysOf(late->GetChild(0)->GetCurve()), (Keys{{0, 170.0f}, {1, -170.0f}, {3, -150.0f}}));

    NodePtr flat(Vector("T", KFCurveNodeTypes::LclTranslation, 1, {Constant(0), Constant(0)}));
    // Two children do not make a rotation of three angles, so the node is refused.
    EXPECT_FALSE(KFCurveNodeUnrollEuler(flat.get(), FbxTime(0), FbxTime(0)));

    // Translations and scalings are no angles: their keys stay.
    for (const KFCurveNodeType* type : {KFCurveNodeTypes::LclTranslation, KFCurveNodeTypes::Scaling}) {
        // X has the same jump from 170 to -170 and the curves have keys at different times, so
        // either step would leave a trace if it ran for these types.
        NodePtr moved(Vector("T", type, 1,
                             {{{0, 170.0f, kLinear}, {1, -170.0f, kLinear}},
                              {{0, 0.0f, kLinear}, {2, 20.0f, kLinear}},
                              {{0, 0.0f, kLinear}}}));
        EXPECT_FALSE(
            KFCurveNodeUnrollEuler(moved.get(), FbxTime(FbxTime::kMinusInfinite), FbxTime(FbxTime::kInfinite)))
            << type->GetName();
        EXPECT_EQ(KeysOf(moved->GetChild(0)->GetCurve()), (Keys{{0, 170.0f}, {1, -170.0f}})) << type->GetName();
        EXPECT_EQ(moved->GetChild(1)->GetCurve()->KeyGetCount(), 2) << type->GetName();
    }
}

TEST_F(LegacyTakes, ConstantKeysBetweenEqualNeighboursAreRemoved) {
    FbxAnimCurveNode* curveNode = node->LclTranslation.GetCurveNode(layer, true);
    ASSERT_NE(curveNode, nullptr);
    FbxAnimCurve* x = curveNode->CreateCurve(curveNode->GetName(), 0);
    FbxAnimCurve* y = curveNode->CreateCurve(curveNode->GetName(), 1);
    ASSERT_TRUE(x && y);
    // X is 0 at 0, 1 and 2 s and 1 at 3 s. The key at 1 s has the same value on both sides and
    // goes. The one at 2 s stays because the next value differs, and the first and last keys have
    // a neighbour on one side only.
    for (const KeyDef& key :
         std::vector<KeyDef>{{0, 0, kLinear}, {1, 0, kConstant}, {2, 0, kLinear}, {3, 1, kLinear}})
        x->Core()->KeyAdd(Sec(key.seconds), ToKey(key));
    // Cubic keys may bend between equal values: they stay.
    for (const KeyDef& key : std::vector<KeyDef>{{0, 0, kAuto}, {1, 0, kAuto}, {2, 0, kAuto}, {3, 1, kAuto}})
        y->Core()->KeyAdd(Sec(key.seconds), ToKey(key));
    // The result is the number of keys removed over all curves of the node, 1 from X and 0 from Y.
    // The third component has no curve and is passed over.
    EXPECT_EQ(ReduceConstantKeys(curveNode), 1);
    EXPECT_EQ(KeysOf(x), (Keys{{0, 0.0f}, {2, 0.0f}, {3, 1.0f}}));
    EXPECT_EQ(y->KeyGetCount(), 4);
    EXPECT_EQ(ReduceConstantKeys(nullptr), 0);
}

TEST_F(LegacyTakes, TheMergeStepLinksLegacyNodesAndLeavesSingleLayersAlone) {
    // The key at 2 s lies between two keys of its own value, which makes it the sort of key a
    // reduction looks at. Finding it still there at the end shows that the reduction did not run.
    ReadChannels(
        {Channel("Transform", {Channel("T", {CurveChannel("X", 0, {{0, 1}, {1, 2}, {2, 2}, {3, 2}})})})});
    FbxAnimCurveNode* t = CurveNodeOf("Lcl Translation");
    ASSERT_NE(t, nullptr);
    KFCurveNodeTakeRead(node, layer);
    // A missing node or layer must be accepted and change nothing. These calls come after the real
    // one, so the checks below cover their effect as well.
    KFCurveNodeTakeRead(nullptr, layer);
    KFCurveNodeTakeRead(node, nullptr);
    KFCurveNode* legacy = t->GetKFCurveNode(true);
    ASSERT_NE(legacy, nullptr);
    // The legacy child holds the very core of the curve object, not a copy, so whatever the legacy
    // filters do to it shows in the curve at once.
    EXPECT_EQ(legacy->GetChild(0)->GetCurve(), t->GetCurve(0)->Core());
    // Without a further layer nothing is merged, unrolled or reduced.
    EXPECT_EQ(KeysOf(t->GetCurve(0)), (Keys{{0, 1.0f}, {1, 2.0f}, {2, 2.0f}, {3, 2.0f}}));
}
