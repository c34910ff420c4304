// Reading legacy "Channel" blocks into curve node trees, from fixture files
// in both encodings: channels matched by type and name, new and skipped
// channels, layer types, layer channels with their ids, and time warps.
#include "fbx/animation/kfcurve_node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/animation/channel_file.h"
#include "tests/animation/legacy_node_helpers.h"

namespace {

using namespace animtest;

// The parameter picks the encoding and reaches the tests only through Binary(), which they hand to
// ChannelFile. No test branches on it, so each expectation has to hold for text and binary input
// alike; keep it so when adding a case.
class ChannelReading : public ::testing::TestWithParam<bool> {
protected:
    bool Binary() const { return GetParam(); }
};

// Lists direct children only, in child order. Comparing the whole vector checks count, order and
// spelling at once, which is why callers can index GetChild(i) freely after an ASSERT_EQ on it.
std::vector<std::string> ChildNames(const KFCurveNode& node) {
    std::vector<std::string> names;
    for (int i = 0; i < node.GetChildCount(); ++i)
        names.emplace_back(node.GetChild(i)->GetName());
    return names;
}

// Only X gets keys: its value at 0 s and one more at 1 s. Y and Z have a default and no keys, so a
// test can tell keyed and constant components apart. Xyz(1, 2, 3) evaluates to 1.5, 2, 3 at half a
// second.
std::vector<Record> Xyz(double x, double y, double z) {
    return {CurveChannel("X", x, {{0, x}, {1, x + 1}}), CurveChannel("Y", y), CurveChannel("Z", z)};
}

// The fields go in after the children the channel already has, so a LayerType added to a vector
// channel stands behind its X, Y and Z in the block. Both arguments are taken by value, which
// leaves the caller's records untouched.
Record WithFields(Record channel, std::vector<Record> fields) {
    for (Record& field : fields)
        channel.children.push_back(std::move(field));
    return channel;
}

// Reads the next channel, without making nodes, under a parent whose one
// child is the leaf "Known": it must land on the leaf with the value. The
// parent.
NodePtr ExpectReadIntoKnown(fbx::FbxIO* io, float value) {
    NodePtr parent(KFCurveNode::Create("Parent", nullptr));
    KFCurveNode* known = Leaf("Known", {});
    parent->AddChild(known);
    // Both callers put channels of other names ahead of "Known", so getting the leaf back also
    // shows that the read went on past those. The checks are EXPECT rather than ASSERT because a
    // fatal assertion cannot be used in a function that returns a value.
    EXPECT_EQ(KFCurveNode::Retrieve(io, parent.get(), false, false, false), known);
    EXPECT_EQ(known->GetCurve()->GetValue(), value);
    return parent;
}

TEST_P(ChannelReading, ATransformChannelBecomesATree) {
    // The two outermost channels are consumed by successive CreateAndRetrieve calls on the same
    // parser: the first takes "Transform" with everything nested in it, the second "Visibility",
    // and the third finds nothing left and gives null.
    ChannelFile file(
        {Channel("Transform",
                 {WithFields(Channel("T", Xyz(1, 2, 3)), {IntField("LayerType", 1)}),
                  WithFields(Channel("R", Xyz(10, 20, 30)), {IntField("LayerType", 2)}),
                  WithFields(Channel("S", Xyz(1, 1, 1)),
                             {IntField("LayerType", 3), Record{"UserName", {Value::String("Size")}}})}),
         CurveChannel("Visibility", 1.0, {{0, 1}, {2, 0}})},
        Binary());
    ASSERT_TRUE(file.Entered());
    NodePtr transform(KFCurveNode::CreateAndRetrieve(file.Parser()));
    ASSERT_TRUE(transform);
    EXPECT_STREQ(transform->GetName(), "Transform");
    EXPECT_EQ(transform->GetType(), nullptr);
    // A channel that only groups others ends up with neither a type nor a curve; the curves sit on
    // the X, Y and Z nodes two levels below.
    EXPECT_EQ(transform->GetCurve(), nullptr);
    ASSERT_EQ(ChildNames(*transform), (std::vector<std::string>{"T", "R", "S"}));
    const int types[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        KFCurveNode* channel = transform->GetChild(i);
        EXPECT_EQ(channel->GetLayerType(), types[i]) << channel->GetName();
        ASSERT_EQ(ChildNames(*channel), (std::vector<std::string>{"X", "Y", "Z"}));
        EXPECT_EQ(channel->GetChild(0)->GetCurve()->KeyGetCount(), 2);
        EXPECT_EQ(channel->GetChild(1)->GetCurve()->KeyGetCount(), 0);
    }
    EXPECT_STREQ(transform->GetChild(2)->GetUserName(), "Size");
    // Only "S" has a UserName record. For "R" the user name falls back to the node's own name.
    EXPECT_STREQ(transform->GetChild(1)->GetUserName(), "R");
    // The nine values come in tree order, three per vector channel: T at 0 to 2, R at 3 to 5, S at
    // 6 to 8. T's X runs from 1 to 2 over the first second, hence 1.5 halfway; index 5 is R's Z, a
    // constant 30.
    const std::vector<double> values = Evaluate(*transform, 0.5);
    ASSERT_EQ(values.size(), 9u);
    EXPECT_DOUBLE_EQ(values[0], 1.5);
    EXPECT_DOUBLE_EQ(values[1], 2.0);
    EXPECT_DOUBLE_EQ(values[5], 30.0);

    NodePtr visibility(KFCurveNode::CreateAndRetrieve(file.Parser()));
    ASSERT_TRUE(visibility);
    ASSERT_NE(visibility->GetCurve(), nullptr);
    EXPECT_EQ(visibility->GetCurve()->GetValue(), 1.0f);
    // The keys go from 1 at 0 s to 0 at 2 s, so 1 s lies halfway. The curve's own value stays at
    // the default of 1 read from the channel, apart from what the keys evaluate to.
    EXPECT_FLOAT_EQ(visibility->GetCurve()->Evaluate(Sec(1)), 0.5f);
    EXPECT_EQ(KFCurveNode::CreateAndRetrieve(file.Parser()), nullptr);
}

TEST_P(ChannelReading, ChannelsFindTypedChildrenAndNamesWithoutSuffixes) {
    // Each Retrieve call below consumes one of these channels in turn, so the calls and this list
    // must keep the same order. The sixth call finds the list used up and returns null.
    ChannelFile file({CurveChannel("R", 45.0), CurveChannel("r", 5.0), CurveChannel("intensity (Light)", 7.0),
                      CurveChannel("Intensity  (Light)", 8.0), CurveChannel("Intensity   (Light)", 9.0)},
                     Binary());
    ASSERT_TRUE(file.Entered());
    NodePtr parent(KFCurveNode::Create("Transform", nullptr));
    // Three of the children could be mistaken for the target of "R": this one has the rotation
    // type but another name, "Rotate" only resembles it, and the last is really named "R". Getting
    // this one back shows that type is tried before name.
    KFCurveNode* turn = Leaf("Turn", {}, 0.0f, KFCurveNodeTypes::LclRotation);
    KFCurveNode* plainR = Leaf("Rotate", {});
    KFCurveNode* lowerR = Leaf("R", {});
    KFCurveNode* intensity = Leaf("Intensity", {});
    for (KFCurveNode* child : {turn, plainR, lowerR, intensity})
        parent->AddChild(child);

    fbx::FbxIO* io = file.Parser();
    // "R" goes to the child of type "Lcl Rotation" whatever its name; "r" by name only.
    EXPECT_EQ(KFCurveNode::Retrieve(io, parent.get(), false, true, false), turn);
    EXPECT_EQ(turn->GetCurve()->GetValue(), 45.0f);
    // The lower-case "r" is not taken as the short form of the rotation type, so it falls through
    // to the name comparison, which ignores case and finds the child "R".
    EXPECT_EQ(KFCurveNode::Retrieve(io, parent.get(), false, true, false), lowerR);
    EXPECT_EQ(lowerR->GetCurve()->GetValue(), 5.0f);
    // Up to two blanks before a suffix in parentheses are dropped with it.
    EXPECT_EQ(KFCurveNode::Retrieve(io, parent.get(), false, true, false), intensity);
    EXPECT_EQ(intensity->GetCurve()->GetValue(), 7.0f);
    EXPECT_EQ(KFCurveNode::Retrieve(io, parent.get(), false, true, false), intensity);
    // Two channels land on the same child, and the later one wins: 8 replaces the 7 read just
    // before.
    EXPECT_EQ(intensity->GetCurve()->GetValue(), 8.0f);
    // With three blanks, dropping two would still leave one at the end of the name, so nothing
    // matches "Intensity". As creating is allowed, a fifth child is made, and it keeps the full
    // name as written, suffix included.
    KFCurveNode* made = KFCurveNode::Retrieve(io, parent.get(), false, true, false);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), "Intensity   (Light)");
    EXPECT_EQ(made->GetParent(), parent.get());
    EXPECT_EQ(parent->GetChildCount(), 5);
    EXPECT_EQ(KFCurveNode::Retrieve(io, parent.get(), false, true, false), nullptr);
}

TEST_P(ChannelReading, UnmatchedChannelsAreMadeOrPassedOver) {
    // Reading uses up a file, so each of the three parts below opens a fresh one from these same
    // records. "New" comes first so that it has to be dealt with before "Known" can be reached.
    std::vector<Record> channels = {CurveChannel("New", 3.0), CurveChannel("Known", 4.0)};
    ChannelFile file(channels, Binary());
    ASSERT_TRUE(file.Entered());
    // Without create the unknown channel is passed over for the next one.
    NodePtr parent = ExpectReadIntoKnown(file.Parser(), 4.0f);
    EXPECT_EQ(parent->GetChildCount(), 1);

    // With create it becomes a new child of a node without a curve ...
    ChannelFile again(channels, Binary());
    // The parent is the one from the part above and already holds "Known". The call stops at "New"
    // because it could make a node for it, so the count goes from 1 to 2.
    EXPECT_STREQ(KFCurveNode::Retrieve(again.Parser(), parent.get(), false, true, false)->GetName(), "New");
    EXPECT_EQ(parent->GetChildCount(), 2);

    // ... but under a leaf with a curve it is passed over too.
    ChannelFile third(channels, Binary());
    NodePtr leaf(Leaf("Leaf", {}));
    // Null here means that both channels were passed over and the end was reached: the create flag
    // alone is not enough when the parent has a curve of its own.
    EXPECT_EQ(KFCurveNode::Retrieve(third.Parser(), leaf.get(), false, true, false), nullptr);
    EXPECT_EQ(leaf->GetChildCount(), 0);
}

TEST_P(ChannelReading, ManyPassedOverChannelsAreReadInALoop) {
    std::vector<Record> channels;
    // The number is chosen against recursion: if passing over a channel took a nested call, 30000
    // of them would pile up as many stack frames before "Known" is reached. Keep it large if the
    // test is changed.
    for (int i = 0; i < 30000; ++i)
        channels.push_back(Channel("Unknown"));
    channels.push_back(CurveChannel("Known", 6.0));
    ChannelFile file(channels, Binary());
    ASSERT_TRUE(file.Entered());
    ExpectReadIntoKnown(file.Parser(), 6.0f);
}

TEST_P(ChannelReading, DeepNestingIsReadToABoundedDepth) {
    Record nested = CurveChannel("Leaf", 1.0);
    // Each turn wraps the tree so far in one more "Transform", giving 501 levels with the leaf,
    // far beyond the depth that is kept.
    for (int i = 0; i < 500; ++i)
        nested = Channel("Transform", {nested});
    ChannelFile file({nested, CurveChannel("After", 2.0)}, Binary());
    ASSERT_TRUE(file.Entered());
    NodePtr tree(KFCurveNode::CreateAndRetrieve(file.Parser()));
    ASSERT_TRUE(tree);
    // Counts nodes down the first children, the root included. The bounds only say that ordinary
    // nesting survives and that at most 64 levels are built; they do not fix the exact limit, so
    // it may change between them.
    int depth = 1;
    for (KFCurveNode* node = tree.get(); node->GetChildCount() > 0; node = node->GetChild(0))
        ++depth;
    EXPECT_GT(depth, 8);
    EXPECT_LE(depth, 64);
    // Reading goes on after the deep channel.
    NodePtr after(KFCurveNode::CreateAndRetrieve(file.Parser()));
    ASSERT_TRUE(after);
    EXPECT_STREQ(after->GetName(), "After");
}

TEST_P(ChannelReading, LayerTypesFollowNamesAndChildren) {
    struct Case {
        Record channel;
        int expected;
    };
    std::vector<Case> cases;
    // Short names such as "R" get their type only with three components: with X and Y alone the
    // written 2 is dropped to 0, while the next case reaches 2 without any LayerType field.
    cases.push_back(
        {WithFields(Channel("R", {CurveChannel("X", 0), CurveChannel("Y", 0)}), {IntField("LayerType", 2)}),
         0});
    cases.push_back({Channel("R", Xyz(0, 0, 0)), 2});
    // For long transform names the name outranks the field, even with no children: a written 3
    // becomes 1 here, and a written 1 becomes 3 for "Lcl Scaling" below.
    cases.push_back({WithFields(Channel("Translation", {}), {IntField("LayerType", 3)}), 1});
    cases.push_back({WithFields(Channel("Lcl Scaling", {}), {IntField("LayerType", 1)}), 3});
    // "X" implies no layer type, so the written 3 is kept. The case after it has neither a telling
    // name nor a field and stays at 0.
    cases.push_back({WithFields(CurveChannel("X", 0), {IntField("LayerType", 3)}), 3});
    cases.push_back({CurveChannel("X", 0), 0});
    for (Case& c : cases) {
        // The name is the record's first value, held as raw bytes behind a pointer that can be
        // null, so the string is built from the byte range. It serves only to label the failing
        // case.
        const std::string name = c.channel.values[0].data ? std::string(c.channel.values[0].data->begin(),
                                                                        c.channel.values[0].data->end())
                                                          : "";
        SCOPED_TRACE(name);
        ChannelFile file({c.channel}, Binary());
        ASSERT_TRUE(file.Entered());
        NodePtr node(KFCurveNode::CreateAndRetrieve(file.Parser()));
        ASSERT_TRUE(node);
        EXPECT_EQ(node->GetLayerType(), c.expected);
    }
}

TEST_P(ChannelReading, SectionsOfVersion4000DropTheTypeOfLongTransformNames) {
    // The same record is read under both section versions, so the version is the only thing that
    // can account for a different layer type.
    for (uint32_t version : {4000u, 6100u}) {
        SCOPED_TRACE(version);
        ChannelFile file({WithFields(Channel("Rotation", Xyz(0, 0, 0)), {IntField("LayerType", 2)})},
                         Binary(), version);
        ASSERT_TRUE(file.Entered());
        // Confirms that the version really reached the parser; otherwise both rounds could run
        // under the same one and the comparison at the end would mean little.
        ASSERT_EQ(file.Parser()->ProjectGetCurrentSectionVersion(), static_cast<int>(version));
        NodePtr parent(KFCurveNode::Create("Transform", nullptr));
        KFCurveNode* rotation = KFCurveNode::Create("Rotation", KFCurveNodeTypes::LclRotation);
        parent->AddChild(rotation);
        ASSERT_EQ(KFCurveNode::Retrieve(file.Parser(), parent.get(), false, true, false), rotation);
        EXPECT_EQ(rotation->GetChildCount(), 3);
        // The channel has three components and a written 2, which version 6100 keeps. Under 4000
        // the long name "Rotation" leads to 0 instead, although the components are still read and
        // the node matched is the same.
        EXPECT_EQ(rotation->GetLayerType(), version == 4000 ? 0 : 2);
    }
}

TEST_P(ChannelReading, TimeWarpsAttachByIdAndComponentsPassThemUp) {
    NodePtr warp(Leaf("Warp", {}, 2.0f, KFCurveNodeTypes::TimeWarp));
    warp->IncReferenceCount(); // held by the set
    // Id 7 occurs twice, and the lookup has to give the entry with the warp, not the null one
    // after it. Id 3 is present without a node, and id 8 is absent altogether.
    const fbx::KFCurveNodeTimeWarpSet set = {{3, nullptr}, {7, warp.get()}, {7, nullptr}};
    KFCurveNode::SetTimeWarpSet(&set);
    EXPECT_EQ(KFCurveNode::FindTimeWarpById(7), warp.get());
    EXPECT_EQ(KFCurveNode::FindTimeWarpById(8), nullptr);

    // Three ways to name a warp: X has a known id on a component, Y an id that is not in the set,
    // and Z a known id on its layer only. The first moves up to T, the second attaches nothing,
    // the third stays on the layer.
    ChannelFile file({Channel("T", {CurveChannel("X", 0, {{0, 0}, {4, 4}}, {IntField("TimeWarpID", 7)}),
                                    CurveChannel("Y", 0, {}, {IntField("TimeWarpID", 99)}),
                                    CurveChannel("Z", 0, {},
                                                 {Record{"LayerChannel",
                                                         {Value::String("Z")},
                                                         {IntField("LayerID", 1), IntField("TimeWarpID", 7),
                                                          Record{"Default", {Value::F64(0)}}}}})})},
                     Binary());
    ASSERT_TRUE(file.Entered());
    NodePtr t(KFCurveNode::CreateAndRetrieve(file.Parser()));
    // The set is static state that outlives the read. It is cleared before the next ASSERT, which
    // could leave the test early, so that later tests do not resolve ids through this local set.
    KFCurveNode::SetTimeWarpSet(nullptr);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetTimeWarp(), warp.get());
    EXPECT_EQ(t->GetChild(0)->GetTimeWarp(), nullptr);
    EXPECT_EQ(t->GetChild(1)->GetTimeWarp(), nullptr);
    KFCurveNode* layer = t->GetChild(2)->GetNextLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetTimeWarp(), warp.get());
    // One count was added by hand for the set, one belongs to T and one to Z's layer. X has passed
    // its warp up and holds none.
    EXPECT_EQ(warp->GetReferenceCount(), 3);
    // The warp's 2 seconds replace the time asked.
    EXPECT_DOUBLE_EQ(Evaluate(*t, 3.0)[0], 2.0);
    t.reset();
    EXPECT_EQ(warp->GetReferenceCount(), 1);
}

TEST_P(ChannelReading, LayerChannelsMakeAChainSharingTheBaseNames) {
    Record innermost{"LayerChannel", {Value::String("X")}, Curve(30.0, {{0, 30}})};
    // The id has to be added before the record is put into the middle one, because push_back
    // copies it as it stands. The same holds for the middle layer, which the base channel then
    // copies in turn.
    innermost.children.push_back(IntField("LayerID", 2));
    Record middle{"LayerChannel", {Value::String("X")}, Curve(20.0, {{0, 20}})};
    middle.children.push_back(IntField("LayerID", 1));
    middle.children.push_back(innermost);
    ChannelFile file(
        {CurveChannel("X", 10.0, {{0, 10}}, {Record{"UserName", {Value::String("Width")}}, middle})},
        Binary());
    ASSERT_TRUE(file.Entered());
    NodePtr x(KFCurveNode::CreateAndRetrieve(file.Parser()));
    ASSERT_TRUE(x);
    std::vector<int> ids;
    for (KFCurveNode* node = x.get(); node; node = node->GetNextLayer()) {
        ids.push_back(node->GetLayerID());
        // Compares the record pointers, not the text: all layers use one name record, so the user
        // name "Width", written only on the base, shows up on each of them.
        EXPECT_EQ(node->GetNameRecord(), x->GetNameRecord());
        EXPECT_STREQ(node->GetUserName(), "Width");
        EXPECT_EQ(node->GetBaseLayerNode(), x.get());
    }
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(x->FindLayer(2)->GetCurve()->GetValue(), 30.0f);
    // The layers add up: 10 from the base, 20 and 30 from the two layers above it.
    EXPECT_DOUBLE_EQ(Evaluate(*x, 0.0)[0], 60.0);
}

TEST_P(ChannelReading, LayerIdsThatDoNotAscendAreRenumbered) {
    // Layers without ids, or with ids that do not rise, follow the one before;
    // the channels of a renumbered layer that carry its id follow it.
    auto layer = [](int id, std::vector<Record> more) {
        Record r{"LayerChannel", {Value::String("T")}, {IntField("LayerID", id)}};
        for (Record& field : more)
            r.children.push_back(std::move(field));
        return r;
    };
    // Built from the inside out, since each layer contains the next. The written ids from the base
    // on are 0, 0, 1, 7. The first layer must exceed 0 and becomes 1, the second must then exceed
    // 1 and becomes 2, and 7 is already higher and stays.
    Record third = layer(7, {});
    Record second = layer(1, {third});
    Record first = layer(0, {WithFields(CurveChannel("X", 1.0), {IntField("LayerID", 0)}), second});
    ChannelFile file({WithFields(Channel("T", Xyz(0, 0, 0)), {IntField("LayerID", 0), first})}, Binary());
    ASSERT_TRUE(file.Entered());
    NodePtr t(KFCurveNode::CreateAndRetrieve(file.Parser()));
    ASSERT_TRUE(t);
    std::vector<int> ids;
    for (KFCurveNode* node = t.get(); node; node = node->GetNextLayer())
        ids.push_back(node->GetLayerID());
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 7}));
    KFCurveNode* firstLayer = t->GetNextLayer();
    ASSERT_EQ(firstLayer->GetChildCount(), 1);
    KFCurveNode* x = firstLayer->GetChild(0);
    // X was written with id 0, the same as its layer, so it moves to 1 along with it. It is then
    // tied to the base's X, sharing that node's name record, just as T's layer is tied to T.
    EXPECT_EQ(x->GetLayerID(), 1);
    EXPECT_EQ(x->GetBaseLayerNode(), t->GetChild(0));
    EXPECT_EQ(x->GetNameRecord(), t->GetChild(0)->GetNameRecord());
}

TEST_P(ChannelReading, ReadingAgainRefillsOrKeepsTheCurve) {
    ChannelFile file({CurveChannel("A", 5.0, {{0, 1}, {1, 2}, {2, 3}}),
                      Channel("A", {Record{"UserName", {Value::String("")}}}),
                      Channel("B", {Channel("B1"), Record{"Default", {Value::F64(4)}}})},
                     Binary());
    ASSERT_TRUE(file.Entered());
    NodePtr parent(KFCurveNode::Create("Parent", nullptr));
    KFCurveNode* a = Leaf("A", {{0, 9}});
    // Kept to check that reading refills this very curve object instead of putting another in its
    // place, so pointers held elsewhere stay good. Its single key of value 9 gives way to the
    // three from the file.
    KFCurve* curve = a->GetCurve();
    parent->AddChild(a);
    KFCurveNode* b = KFCurveNode::Create("B", nullptr);
    b->AddChild(KFCurveNode::Create("B1", nullptr));
    parent->AddChild(b);
    fbx::FbxIO* io = file.Parser();
    ASSERT_EQ(KFCurveNode::Retrieve(io, parent.get(), false, true, false), a);
    EXPECT_EQ(a->GetCurve(), curve);
    EXPECT_EQ(curve->KeyGetCount(), 3);
    EXPECT_EQ(curve->GetValue(), 5.0f);
    // No "Default": the curve stays; an empty user name keeps the name.
    ASSERT_EQ(KFCurveNode::Retrieve(io, parent.get(), false, true, false), a);
    EXPECT_EQ(curve->KeyGetCount(), 3);
    EXPECT_STREQ(a->GetUserName(), "A");
    // A node with children drops the curve read for it.
    ASSERT_EQ(KFCurveNode::Retrieve(io, parent.get(), false, true, false), b);
    EXPECT_EQ(b->GetCurve(), nullptr);
    // "B1" in the file was matched to the child already there; a second one would have made the
    // count 2.
    EXPECT_EQ(b->GetChildCount(), 1);
}

TEST_P(ChannelReading, OnlyDefaultsLeaveTheKeys) {
    ChannelFile file({CurveChannel("V", 5.0, {{0, 1}, {1, 2}})}, Binary());
    ASSERT_TRUE(file.Entered());
    NodePtr parent(KFCurveNode::Create("Parent", nullptr));
    // The first flag asks for defaults only: the value 5 is read while both keys in the file are
    // left out. The second allows the node to be made, as the parent starts empty.
    KFCurveNode* v = KFCurveNode::Retrieve(file.Parser(), parent.get(), true, true, false);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetCurve()->GetValue(), 5.0f);
    EXPECT_EQ(v->GetCurve()->KeyGetCount(), 0);
}

TEST_P(ChannelReading, AChannelWithoutABlockHoldsNothing) {
    // A channel record with a name but no block at all, unlike Channel("..."), which the other
    // tests use. "Next" follows to show that the reader does not take its block for the one that
    // "Bare" lacks.
    Record bare{"Channel", {Value::String("Bare")}};
    ChannelFile file({bare, CurveChannel("Next", 1.0)}, Binary());
    ASSERT_TRUE(file.Entered());
    NodePtr node(KFCurveNode::CreateAndRetrieve(file.Parser()));
    ASSERT_TRUE(node);
    EXPECT_STREQ(node->GetName(), "Bare");
    EXPECT_EQ(node->GetCurve(), nullptr);
    NodePtr next(KFCurveNode::CreateAndRetrieve(file.Parser()));
    ASSERT_TRUE(next);
    EXPECT_STREQ(next->GetName(), "Next");
}

INSTANTIATE_TEST_SUITE_P(Encodings, ChannelReading, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Gives each run a readable suffix in place of an index, so a failure
                             // shows at once which encoding it belongs to.
                             return info.param ? "Binary" : "Ascii";
                         });

} // namespace
