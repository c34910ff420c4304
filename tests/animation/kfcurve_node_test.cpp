// The legacy curve node's structure: children and lookups, names shared
// between layers, curves, time warps, the layer chain and the key
// operations over a tree.
#include "fbx/animation/kfcurve_node.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fbx/core/ascii_case.h"
#include "tests/animation/legacy_node_helpers.h"

namespace {

using namespace animtest;

// Starts at the node given and follows the chain forward, so layers in front of that node are not
// listed. The tests pass the base to see the whole chain.
std::vector<int> ChainIds(KFCurveNode* node) {
    std::vector<int> ids;
    for (; node; node = node->GetNextLayer())
        ids.push_back(node->GetLayerID());
    return ids;
}

TEST(LegacyNodeTree, ChildrenAndLookups) {
    NodePtr root(KFCurveNode::Create("T", nullptr));
    // The tree has a typed node one level down, inside "Group", and an untyped "t" directly under
    // the root. That lets the lookups below tell direct children from deeper ones and type matches
    // from name matches.
    KFCurveNode* group = KFCurveNode::Create("Group", nullptr);
    KFCurveNode* move = KFCurveNode::Create("Move", KFCurveNodeTypes::LclTranslation);
    group->AddChild(move);
    KFCurveNode* lower = KFCurveNode::Create("t", nullptr);
    EXPECT_EQ(root->AddChild(group), 0);
    EXPECT_EQ(root->AddChild(lower), 1);
    // A null child is refused with -1 and takes no position; otherwise the result is the index of
    // the child just added.
    EXPECT_EQ(root->AddChild(nullptr), -1);

    EXPECT_EQ(group->GetParent(), root.get());
    EXPECT_EQ(root->GetChild(1), lower);
    // An index outside the children, on either side, gives null, so callers may probe without
    // checking the count first.
    EXPECT_EQ(root->GetChild(2), nullptr);
    EXPECT_EQ(root->GetChild(-1), nullptr);
    EXPECT_TRUE(root->IsChild(group));
    // Only direct children count unless the second argument asks for the whole subtree.
    // FindChildIndex has no such option and gives -1 for the same node.
    EXPECT_FALSE(root->IsChild(move));
    EXPECT_TRUE(root->IsChild(move, true));
    EXPECT_EQ(root->FindChildIndex(lower), 1);
    EXPECT_EQ(root->FindChildIndex(move), -1);
    EXPECT_EQ(root->FindChildIndexByName("GROUP"), 0);
    EXPECT_EQ(root->FindChildIndexByName("none"), -1);
    EXPECT_EQ(group->FindChildByType(KFCurveNodeTypes::LclTranslation), move);
    EXPECT_EQ(group->FindChildByType(KFCurveNodeTypes::LclRotation), nullptr);

    // "T" finds the typed child inside the first subtree before the child named "t";
    // longer names match by name only, and the node asked is never a result.
    EXPECT_EQ(root->FindRecursive("T"), move);
    EXPECT_EQ(root->FindRecursive("move"), move);
    EXPECT_EQ(root->FindRecursive("Translation"), nullptr);
    // The node asked would fit "T" by both name and type, yet the search covers only what is below
    // it, and there is nothing there.
    NodePtr alone(KFCurveNode::Create("T", KFCurveNodeTypes::LclTranslation));
    EXPECT_EQ(alone->FindRecursive("T"), nullptr);

    // Destroying a child takes it out of its parent.
    KFCurveNode::Destroy(group);
    ASSERT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(root->GetChild(0), lower);
    // Unlike Destroy, RemoveChild only detaches: the child stays alive with a null parent, and
    // whoever took it out has to destroy it, as done at the end.
    root->RemoveChild(0);
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_EQ(lower->GetParent(), nullptr);
    KFCurveNode::Destroy(lower);
}

TEST(LegacyNodeTree, InsertChildSortedIgnoresCase) {
    NodePtr root(KFCurveNode::Create("root", nullptr));
    for (const char* name : {"b", "D", "c"})
        root->AddChild(KFCurveNode::Create(name, nullptr));
    NodePtr sortedRoot(KFCurveNode::Create("sorted", nullptr));
    std::vector<std::string> order;
    for (const char* name : {"c", "A", "b", "B"}) {
        KFCurveNode* child = KFCurveNode::Create(name, nullptr);
        sortedRoot->InsertChildSorted(child);
        child->SetParent(sortedRoot.get());
    }
    for (int i = 0; i < sortedRoot->GetChildCount(); ++i)
        order.push_back(sortedRoot->GetChild(i)->GetName());
    // "B" is inserted last and meets a "b" that is equal when case is ignored; it lands in front
    // of it. So among equal names the newest comes first: c, then A c, then A b c, then A B b c.
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "b", "c"}));
}

TEST(LegacyNodeTree, LayerTypeFourAddsAndTypeTwoRemovesTheWChild) {
    NodePtr rotation(Vector("R", KFCurveNodeTypes::LclRotation, 0, {Constant(1), Constant(2), Constant(3)}));
    rotation->SetLayerType(KFCurveNode::eLayerQuaternion);
    // Switching a three-component node to the quaternion type appends a "W" of type Number with an
    // empty curve. Switching back takes exactly that fourth child away again.
    ASSERT_EQ(rotation->GetChildCount(), 4);
    KFCurveNode* w = rotation->GetChild(3);
    EXPECT_STREQ(w->GetName(), "W");
    EXPECT_EQ(w->GetType(), KFCurveNodeTypes::Number);
    ASSERT_NE(w->GetCurve(), nullptr);
    EXPECT_EQ(w->GetCurve()->KeyGetCount(), 0);
    rotation->SetLayerType(KFCurveNode::eLayerRotation);
    EXPECT_EQ(rotation->GetChildCount(), 3);

    // With two children there is no triple to complete, so no W is added, but the layer type is
    // set all the same.
    NodePtr two(Vector("V", nullptr, 0, {Constant(1), Constant(2)}));
    two->SetLayerType(KFCurveNode::eLayerQuaternion);
    EXPECT_EQ(two->GetChildCount(), 2);
    EXPECT_EQ(two->GetLayerType(), KFCurveNode::eLayerQuaternion);
}

TEST(LegacyNodeTree, NamesAndUserNamesAreSharedWithInstances) {
    NodePtr warp(KFCurveNode::Create("Warp", KFCurveNodeTypes::TimeWarp));
    // Without a user name of its own, a node normally answers with its name, as "Intensity" does
    // below; a time warp answers with an empty string instead.
    EXPECT_STREQ(warp->GetUserName(), "");
    NodePtr plain(KFCurveNode::Create("Intensity", KFCurveNodeTypes::Intensity));
    EXPECT_STREQ(plain->GetUserName(), "Intensity");
    NodePtr byName(KFCurveNode::CreateByTypeName("Lens", "My lens", "FieldOfView", 0, 0));
    // The type is looked up from its text and compared by address: types are shared objects, and
    // equal names on separate objects would not do.
    EXPECT_EQ(byName->GetType(), KFCurveNodeTypes::FieldOfView);
    EXPECT_STREQ(byName->GetUserName(), "My lens");

    // An instance takes the same name record and raises its count to 2. Setting the user name on
    // either node therefore changes it for both.
    NodePtr layer(KFCurveNode::CreateInstance(plain.get()));
    EXPECT_EQ(layer->GetNameRecord(), plain->GetNameRecord());
    EXPECT_EQ(plain->GetNameRecord()->mRefCount, 2u);
    layer->SetUserName("Brightness");
    EXPECT_STREQ(plain->GetUserName(), "Brightness");
    layer->SetNameRecord(layer->GetNameRecord()); // sharing a record with itself changes nothing
    EXPECT_EQ(plain->GetNameRecord()->mRefCount, 2u);
    plain.reset();
    // The record outlives the node that first held it: with "plain" gone the count drops to 1, and
    // the layer can still read its name.
    EXPECT_STREQ(layer->GetName(), "Intensity");
    EXPECT_EQ(layer->GetNameRecord()->mRefCount, 1u);
}

TEST(LegacyNodeTree, CurveOwnership) {
    NodePtr node(KFCurveNode::Create("X", KFCurveNodeTypes::Number));
    KFCurve* first = KFCurve::Create();
    KFCurve* second = KFCurve::Create();
    // SetCurve returns the curve it displaced, and the caller then owns it. Null means there was
    // nothing to hand back, either because the node was empty or because it already held this
    // curve.
    EXPECT_EQ(node->SetCurve(first), nullptr);
    EXPECT_EQ(node->SetCurve(first), nullptr); // already held
    EXPECT_EQ(node->GetCurve(), first);
    EXPECT_EQ(node->SetCurve(second), first); // handed back to the caller
    KFCurve::Destroy(first);
    // With the second argument set, the displaced curve is destroyed by the node and null comes
    // back, so "second" must not be touched or destroyed after this.
    EXPECT_EQ(node->SetCurve(KFCurve::Create(), true), nullptr); // second destroyed
    node->ReplaceCurve(KFCurve::Create());
    EXPECT_NE(node->GetCurve(), nullptr);

    NodePtr tree(Vector("T", nullptr, 1, {Constant(1), Constant(2)}));
    // Leaves two children without curves, this one and the new "Z". CreateMissingCurves fills
    // both, but gives none to the tree itself, since curves belong on the leaves.
    tree->GetChild(0)->SetCurve(nullptr, true);
    tree->AddChild(KFCurveNode::Create("Z", nullptr));
    tree->CreateMissingCurves();
    EXPECT_NE(tree->GetChild(0)->GetCurve(), nullptr);
    EXPECT_NE(tree->GetChild(2)->GetCurve(), nullptr);
    EXPECT_EQ(tree->GetCurve(), nullptr);
}

TEST(LegacyNodeTree, ASharedCurveStaysWithItsOwner) {
    // A quaternion node whose four curves belong to someone else (the
    // animation curves of a curve node): type 2 drops the fourth child, and
    // neither that nor anything else done to the node destroys a shared
    // curve; the sanitizers see one destruction of each, by its owner.
    std::vector<CurvePtr> owned;
    // Declared after the list of curves, so it is destroyed before them: the nodes let go of the
    // shared curves while these still exist.
    NodePtr quaternion(
        KFCurveNode::Create("Q", KFCurveNodeTypes::LclRotation, KFCurveNode::eLayerQuaternion));
    for (const char* name : {"X", "Y", "Z", "W"}) {
        owned.emplace_back(KFCurve::Create());
        KFCurveNode* child = KFCurveNode::Create(name, KFCurveNodeTypes::Number);
        child->SetSharedCurve(owned.back().get());
        EXPECT_TRUE(child->IsCurveShared());
        quaternion->AddChild(child);
    }
    quaternion->SetLayerType(KFCurveNode::eLayerRotation);
    EXPECT_EQ(quaternion->GetChildCount(), 3);
    // Writes to the curve of the W child just dropped. Had the child taken its curve along, this
    // would touch freed memory and the sanitizers would report it.
    owned[3]->KeyAppendFast(FbxTime(0), 1.0f);

    KFCurveNode* x = quaternion->GetChild(0);
    // The flag asks for the old curve to be destroyed, but that applies only to a curve the node
    // owns. The new one is owned, so the shared mark goes.
    x->SetCurve(KFCurve::Create(), true); // lets go of the shared one
    EXPECT_FALSE(x->IsCurveShared());
    KFCurveNode* y = quaternion->GetChild(1);
    y->ReplaceCurve(KFCurve::Create());
    KFCurveNode* z = quaternion->GetChild(2);
    EXPECT_EQ(z->SetCurve(nullptr), owned[2].get()); // handed back, still the owner's
    // Shared again, so that Clear has to deal with a child still holding a borrowed curve, next to
    // two that own theirs.
    z->SetSharedCurve(owned[2].get());
    quaternion->Clear();
    EXPECT_EQ(quaternion->GetChildCount(), 0);

    NodePtr leaf(KFCurveNode::Create("L", KFCurveNodeTypes::Number));
    leaf->SetCurve(KFCurve::Create());
    // The reverse direction: the leaf owns a curve first, which is destroyed when the shared one
    // takes its place. Destroying the leaf afterwards must leave the shared one alone.
    leaf->SetSharedCurve(owned[0].get()); // its own curve goes
    leaf.reset();
    for (const CurvePtr& curve : owned)
        EXPECT_TRUE(curve->IsValid());
}

TEST(LegacyNodeTree, LookupsAmongManyChildrenFollowTheChildren) {
    // Enough children for the lookups to go through the index; each step
    // changes the children and the lookups are checked against a walk.
    NodePtr root(KFCurveNode::Create("root", nullptr));
    // Makes "c0" to "c39". Those at 3, 10, 17, 24, 31 and 38 have the rotation type, so a type
    // lookup has several candidates and must give the first.
    for (int i = 0; i < 40; ++i)
        root->AddChild(KFCurveNode::Create(("c" + std::to_string(i)).c_str(),
                                           i % 7 == 3 ? KFCurveNodeTypes::LclRotation : nullptr));
    // The reference for the lookups: a plain walk that ignores case and stops at the first match.
    // It reads the current children each time, so it cannot go stale as an index could.
    auto walkByName = [&](const std::string& name) {
        for (int i = 0; i < root->GetChildCount(); ++i)
            if (fbx::FbxEqualsNoCase(root->GetChild(i)->GetName(), name))
                return i;
        return -1;
    };
    auto walkByType = [&](const KFCurveNodeType* type) -> KFCurveNode* {
        for (int i = 0; i < root->GetChildCount(); ++i)
            if (root->GetChild(i)->GetType() == type)
                return root->GetChild(i);
        return nullptr;
    };
    NodePtr typedOwner(KFCurveNode::Create("C5", KFCurveNodeTypes::LclScaling));
    // A record carries both name and type. Handing this one to a child turns it into a scaling
    // node named "C5" in one step, without any call on the parent, which still has to notice.
    fbx::KFCurveNodeNameRecord* typed = typedOwner->GetNameRecord();
    // Each step works on what the earlier ones left behind, so the positions used depend on the
    // order. Together they cover adding, destroying, sorted insertion and renaming, the last of
    // these partly behind the parent's back.
    const std::function<void()> steps[] = {
        [&] { root->AddChild(KFCurveNode::Create("C3", nullptr)); }, // a second "c3", found later
        [&] { root->GetChild(3)->SetNameRecord(typed); },            // the first "c3" becomes "C5"
        [&] { root->GetChild(5)->SetNameRecord(typed); },            // "c5" keeps its name, changes type
        [&] { root->DestroyChild(0); },                              // positions move
        [&] { root->InsertChildSorted(KFCurveNode::Create("a", nullptr)); },
        [&] { root->GetChild(10)->SetName("c3"); },       // renamed through its record
        [&] { KFCurveNode::Destroy(root->GetChild(2)); }, // out of its parent
        [&] { root->AddChild(KFCurveNode::Create("late", KFCurveNodeTypes::LclScaling)); },
    };
    // Mixes names that occur twice, differ in case, turn up only after some step, or never exist.
    // The types likewise include null, which finds the first child without a type, and one that no
    // child has.
    const char* names[] = {"c1", "C3", "c5", "c9", "A", "late", "LATE", "none", "c39"};
    const KFCurveNodeType* types[] = {nullptr, KFCurveNodeTypes::LclRotation, KFCurveNodeTypes::LclScaling,
                                      KFCurveNodeTypes::Number};
    // One round more than there are steps: the first checks the children as built, and each later
    // round checks them after one more change.
    for (size_t step = 0; step <= std::size(steps); ++step) {
        SCOPED_TRACE("after step " + std::to_string(step));
        for (const char* name : names)
            EXPECT_EQ(root->FindChildIndexByName(name), walkByName(name)) << name;
        for (const KFCurveNodeType* type : types)
            EXPECT_EQ(root->FindChildByType(type), walkByType(type));
        if (step < std::size(steps))
            steps[step]();
    }
}

TEST(LegacyNodeTree, TimeWarpsAreCountedByTheirUsers) {
    // A plain pointer on purpose: the nodes using the warp own it through its count, and a NodePtr
    // here would destroy it a second time after the last user has.
    KFCurveNode* warp = Leaf("Warp", {}, 1.0f, KFCurveNodeTypes::TimeWarp);
    NodePtr a(KFCurveNode::Create("A", nullptr));
    NodePtr b(KFCurveNode::Create("B", nullptr));
    a->SetTimeWarp(warp);
    a->SetTimeWarp(warp);
    b->SetTimeWarp(warp);
    // Setting the same warp twice on one node counts once, so the total is one for A and one for
    // B.
    EXPECT_EQ(warp->GetReferenceCount(), 2);
    a.reset();
    EXPECT_EQ(warp->GetReferenceCount(), 1);
    EXPECT_EQ(b->GetTimeWarp(), warp);
    b->SetTimeWarp(nullptr); // the last user destroys it (checked by the sanitizers)
    EXPECT_EQ(b->GetTimeWarp(), nullptr);
}

TEST(LegacyNodeTree, CreateLayerGivesNeutralCurvesOfTheSameShape) {
    NodePtr scaling(Vector("S", KFCurveNodeTypes::LclScaling, 3, {Constant(2), Constant(3), Constant(4)}));
    // Put on Y's curve only, to show further down that a new layer takes over the colour of the
    // matching base curve: its green component is 0 as well.
    const float red[3] = {1.0f, 0.0f, 0.0f};
    scaling->GetChild(1)->GetCurve()->SetColor(red);
    KFCurveNode* layer = scaling->CreateLayer(1, true);
    ASSERT_EQ(scaling->GetNextLayer(), layer);
    ASSERT_EQ(layer->GetChildCount(), 3);
    EXPECT_EQ(layer->GetLayerID(), 1);
    EXPECT_EQ(layer->GetLayerType(), 3);
    EXPECT_EQ(layer->GetBaseLayerNode(), scaling.get());
    // Every child of the layer mirrors the base child at the same position: same name, the layer's
    // id, and a link to that child and not to the base's root. Its curve has no keys and starts at
    // 1, which changes nothing when scaling.
    for (int i = 0; i < 3; ++i) {
        KFCurveNode* child = layer->GetChild(i);
        EXPECT_EQ(child->GetLayerID(), 1);
        EXPECT_EQ(child->GetBaseLayerNode(), scaling->GetChild(i));
        ASSERT_NE(child->GetCurve(), nullptr);
        EXPECT_EQ(child->GetCurve()->KeyGetCount(), 0);
        EXPECT_EQ(child->GetCurve()->GetValue(), 1.0f);
        EXPECT_STREQ(child->GetName(), scaling->GetChild(i)->GetName());
    }
    EXPECT_EQ(layer->GetChild(1)->GetCurve()->GetColor()[1], 0.0f);

    NodePtr quaternion(KFCurveNode::Create("Q", KFCurveNodeTypes::LclQuaternion, 4));
    for (const char* name : {"X", "Y", "Z", "W"})
        quaternion->AddChild(Leaf(name, Constant(5)));
    KFCurveNode* qLayer = quaternion->CreateLayer(2, true);
    // The neutral quaternion is the identity: 0 for X, Y and Z, but 1 for W. The base's 5s are not
    // copied.
    const float expected[4] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(qLayer->GetChild(i)->GetCurve()->GetValue(), expected[i]);
}

TEST(LegacyNodeTree, InsertLayerKeepsTheChainAscending) {
    NodePtr base(Leaf("Weight", Constant(1)));
    base->InsertLayer(2);
    base->InsertLayer(5);
    EXPECT_EQ(ChainIds(base.get()), (std::vector<int>{0, 2, 5}));
    // Id 3 goes between 2 and 5 and not to the end, since lookups and evaluation rely on ids
    // rising along the chain.
    base->InsertLayer(3);
    EXPECT_EQ(ChainIds(base.get()), (std::vector<int>{0, 2, 3, 5}));
    // Both ids are already in the chain, 0 being the base itself, so neither call adds a node.
    base->InsertLayer(3);
    base->InsertLayer(0);
    EXPECT_EQ(ChainIds(base.get()), (std::vector<int>{0, 2, 3, 5}));
    base->InsertLayer(9);
    EXPECT_EQ(ChainIds(base.get()), (std::vector<int>{0, 2, 3, 5, 9}));
    // From a node further down, a lower id is never put after it.
    base->FindLayer(5)->InsertLayer(4);
    EXPECT_EQ(ChainIds(base.get()), (std::vector<int>{0, 2, 3, 5, 9}));

    EXPECT_EQ(base->FindLayer(3)->GetLayerID(), 3);
    // An id in a gap and one beyond the last layer both give null; FindLayer does not settle for
    // the nearest.
    EXPECT_EQ(base->FindLayer(4), nullptr);
    EXPECT_EQ(base->FindLayer(10), nullptr);
    EXPECT_EQ(base->FindLayer(2)->FindLayerFrom(9)->GetLayerID(), 9);
}

TEST(LegacyNodeTree, KeyCountsIntervalsAndNeighbourKeys) {
    // X has keys at 1 and 3 s, Y one at 2 s, Z none. The times interleave, so neighbour lookups
    // have to compare all the components rather than walk a single curve.
    NodePtr t(Vector("T", KFCurveNodeTypes::LclTranslation, 1,
                     {{{1, 0, kLinear}, {3, 1, kLinear}}, {{2, 0, kLinear}}, {}}));
    EXPECT_EQ(t->KeyGetCount(), 3);
    // Starts as an empty interval, with the start above and the stop below any real time, so that
    // any key found moves both ends.
    FbxTime start(FbxTime::kInfinite), stop(FbxTime::kMinusInfinite);
    ASSERT_TRUE(t->GetAnimationInterval(start, stop));
    EXPECT_EQ(start, Sec(1));
    EXPECT_EQ(stop, Sec(3));

    KFCurveNode* layer = t->CreateLayer(1, true);
    // The layer's only key lies at 7 s, later than all base keys. It adds to the key count only
    // when layers are asked for, while the animation interval takes it in without asking.
    layer->GetChild(2)->GetCurve()->KeyAdd(Sec(7), ToKey({7, 1, kLinear}));
    EXPECT_EQ(t->KeyGetCount(false), 3);
    EXPECT_EQ(t->KeyGetCount(true), 4);
    ASSERT_TRUE(t->GetAnimationInterval(start, stop));
    EXPECT_EQ(stop, Sec(7));

    NodePtr empty(Vector("E", nullptr, 0, {{}, {}}));
    FbxTime s(5), e(6);
    // With no keys at all the call reports false and leaves both times as they were, so callers
    // can keep their own defaults.
    EXPECT_FALSE(empty->GetAnimationInterval(s, e));
    EXPECT_EQ(s, FbxTime(5));
    EXPECT_EQ(e, FbxTime(6));

    struct Case {
        double at;
        double previous, next;
    };
    const Case cases[] = {
        {0.5, 0.5, 1}, // nothing earlier: the time itself
        {1, 1, 2},     // on a key: the key before it, none
        {2, 1, 3},     {2.5, 2, 3}, {3, 2, 3}, {4, 3, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t->GetPrevKeyTime(Sec(c.at)), Sec(c.previous)) << c.at;
        EXPECT_EQ(t->GetNextKeyTime(Sec(c.at)), Sec(c.next)) << c.at;
    }
    EXPECT_EQ(t->GetNextKeyTime(Sec(4), nullptr, true), Sec(7));
    // Child Y (index 1) left out: only X's keys count.
    const uint8_t onlyX[3] = {1, 0, 0};
    EXPECT_EQ(t->GetNextKeyTime(Sec(1), onlyX), Sec(3));
    EXPECT_EQ(t->GetPrevKeyTime(Sec(2.5), onlyX), Sec(1));
}

TEST(LegacyNodeTree, CloneCopiesTheShapeNotTheWarpOrLayers) {
    NodePtr source(
        Vector("R", KFCurveNodeTypes::LclRotation, 2, {{{0, 1, kLinear}, {1, 2, kLinear}}, {}, {}}));
    source->SetRotationOrder(4);
    source->SetQuaternionInterpolation(2);
    source->CreateLayer(1, true);
    // A copy stands alone: it has its own name record and its own curves with the same keys. Type,
    // layer type, rotation order and quaternion setting come along, but the layer made just above
    // does not.
    NodePtr copy(KFCurveNode::Copy(source.get(), false));
    EXPECT_STREQ(copy->GetName(), "R");
    EXPECT_NE(copy->GetNameRecord(), source->GetNameRecord());
    EXPECT_EQ(copy->GetType(), KFCurveNodeTypes::LclRotation);
    EXPECT_EQ(copy->GetLayerType(), 2);
    EXPECT_EQ(copy->GetRotationOrder(), 4);
    EXPECT_EQ(copy->GetQuaternionInterpolation(), 2);
    EXPECT_EQ(copy->GetNextLayer(), nullptr);
    ASSERT_EQ(copy->GetChildCount(), 3);
    EXPECT_EQ(copy->GetChild(0)->GetCurve()->KeyGetCount(), 2);
    EXPECT_NE(copy->GetChild(0)->GetCurve(), source->GetChild(0)->GetCurve());

    // With these flags the clone is an instance: it shares the name records at each level
    // compared, and its children come without curves, to be filled by the caller.
    NodePtr instance(KFCurveNode::Clone(source.get(), true, false, false, -1));
    EXPECT_EQ(instance->GetNameRecord(), source->GetNameRecord());
    EXPECT_EQ(instance->GetChild(0)->GetNameRecord(), source->GetChild(0)->GetNameRecord());
    EXPECT_EQ(instance->GetChild(0)->GetCurve(), nullptr);
}

TEST(LegacyNodeTree, KeyAppendAdjustsEulerTriplesToThePreviousKey) {
    NodePtr rotation(Vector("R", KFCurveNodeTypes::LclRotation, 2, {{{0, 0}}, {{0, 0}}, {{0, 0}}}));
    // The last key of X is 0, so 350 degrees is turned into the equivalent angle nearest to it:
    // 350 - 360 = -10. This avoids almost a full turn between the two keys.
    const double near[3] = {350.0, 0.0, 0.0};
    const double* end = rotation->KeyAppend(Sec(1), near, true);
    // The result points just past the values used, one per child, so that several nodes can be fed
    // from one array by passing it on.
    EXPECT_EQ(end, near + 3);
    EXPECT_FLOAT_EQ(rotation->GetChild(0)->GetCurve()->KeyGetValue(1), -10.0f);

    const double plain[3] = {350.0, 5.0, 6.0};
    rotation->KeyAppend(Sec(2), plain, false);
    // Without the adjustment the 350 is stored as given, even though the key before it is -10.
    EXPECT_FLOAT_EQ(rotation->GetChild(0)->GetCurve()->KeyGetValue(2), 350.0f);
    EXPECT_FLOAT_EQ(rotation->GetChild(2)->GetCurve()->KeyGetValue(2), 6.0f);
    // A key before the last one is not appended, its value consumed all the same.
    const double late[3] = {1, 2, 3};
    EXPECT_EQ(rotation->KeyAppend(Sec(1.5), late, false), late + 3);
    EXPECT_EQ(rotation->GetChild(0)->GetCurve()->KeyGetCount(), 3);
}

TEST(LegacyNodeTree, EulerOffsetsAndRangeReplacement) {
    NodePtr rotation(Vector("R", KFCurveNodeTypes::LclRotation, 2, {{}, {}, {}}));
    double offsets[3];
    const double v[3] = {10.0, 20.0, 30.0};
    const double ref[3] = {370.0, 20.0, -330.0};
    // Each offset is the multiple of 360 that brings the value closest to its reference: 10 + 360
    // = 370, 20 needs nothing, and 30 - 360 = -330.
    EXPECT_FALSE(rotation->GetEulerOffsets(v, ref, offsets));
    EXPECT_EQ(offsets[0], 360.0);
    EXPECT_EQ(offsets[1], 0.0);
    EXPECT_EQ(offsets[2], -360.0);

    NodePtr target(Leaf("V", {{0, 0, kLinear}, {10, 10, kLinear}, {20, 20, kLinear}}));
    NodePtr source(Leaf("V", {{12, 100, kLinear}, {15, 150, kLinear}}));
    // Target keys from 10 to 20 s, both ends included, give way to the source's keys in that
    // range. The key at 0 s lies outside and stays, so the result has keys at 0, 12 and 15 s.
    target->Replace(source.get(), Sec(10), Sec(20), true, false, FbxTime(0));
    KFCurve& curve = *target->GetCurve();
    ASSERT_EQ(curve.KeyGetCount(), 3);
    EXPECT_EQ(curve.KeyGetTime(1), Sec(12));
    EXPECT_EQ(curve.KeyGetValue(2), 150.0f);
}

TEST(LegacyNodeTree, NeutralValuesAndValueCounts) {
    NodePtr scaling(Vector("S", nullptr, 3, {Constant(1), Constant(2), Constant(3)}));
    double values[4] = {};
    // The three values add up to 3 because each is the scaling neutral of 1; what the curves hold,
    // 1, 2 and 3, plays no part. A single leaf without a layer type gives one value, 0.
    EXPECT_EQ(scaling->GetNeutralValues(values), 3);
    EXPECT_EQ(values[0] + values[1] + values[2], 3.0);
    NodePtr leaf(Leaf("V", Constant(1)));
    EXPECT_EQ(leaf->GetNeutralValues(values), 1);
    EXPECT_EQ(values[0], 0.0);

    NodePtr parent(KFCurveNode::Create("Transform", nullptr));
    parent->AddChild(Vector("T", nullptr, 1, {Constant(1), Constant(2), Constant(3)}));
    parent->AddChild(Vector("R", nullptr, 2, {Constant(1), Constant(2)}));
    // Counts the curves that exist, three under T and two under R. The next count is 3 + 3, so
    // buffers for evaluated values must be sized by GetValueCount, not by this one.
    EXPECT_EQ(parent->GetCurveValueCount(), 5);
    EXPECT_EQ(parent->GetValueCount(), 6); // a rotation node writes three
}

} // namespace
