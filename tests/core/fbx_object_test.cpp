/*
 * Tests the life of objects under a manager: creation, names, casts, cloning, property values,
 * content loading and destruction. Much of it rests on one arrangement: a class keeps a template
 * page with its default property values, and an object reads through to it until a value of its
 * own is set. Objects are linked as sources and destinations, and these links help decide what
 * goes along when one is destroyed. Counters kept by the test classes, such as sLive and
 * sConstructLog, make visible what was built and what is still alive.
 */
#include "fbx/core/fbx_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/core/peripheral.h"
#include "fbx/geometry/geometry_weighted_map.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/skin.h"
#include "fbx/scene/constraint.h"
#include "fbx/scene/document.h"
#include "fbx/scene/node.h"
#include "tests/support/test_objects.h"

using namespace fbx;
using fbx::test::TestDerivedThing;
using fbx::test::TestModel;
using fbx::test::TestThing;

namespace {

// Each test gets a fresh model and with it a manager. Tests that destroy the manager put a new one
// in model.manager, so the fixture is not left with a dangling pointer.
struct Objects : ::testing::Test {
    TestModel model;
    FbxManager* manager() const { return model.manager; }
};

} // namespace

TEST_F(Objects, TemplatePageIsBuiltByTheFirstObjectAndDiesWithTheLast) {
    // A copy of the class ID, yet later calls on it show the current instance count and template,
    // so both refer to the same class record.
    FbxClassId cls = TestThing::ClassId;
    EXPECT_FALSE(cls.GetRootPropertyHandle()->IsValid());

    TestThing* first = TestThing::Create(manager(), "first");
    TestThing* second = TestThing::Create(manager(), "second");
    ASSERT_TRUE(first && second);
    // One entry per construction, true where the object had to build the template: the first does,
    // the second finds it ready.
    EXPECT_EQ(TestThing::sConstructLog, (std::vector<bool>{true, false}));
    EXPECT_EQ(cls.GetInstanceRef(), 2);

    // The template holds the definitions and defaults; the objects hold nothing.
    const FbxProperty classRoot = first->GetClassRootProperty();
    ASSERT_TRUE(classRoot.IsValid());
    EXPECT_DOUBLE_EQ(classRoot.Find("Size").Get<FbxDouble>(), 1.5);
    for (TestThing* t : {first, second}) {
        EXPECT_EQ(t->RootProperty().GetHandle().GetPage()->GetOwnEntryCount(), 0);
        EXPECT_DOUBLE_EQ(t->Size.Get<FbxDouble>(), 1.5);
        // The property handle stays on the object's own page although the value is inherited, so a
        // later Set writes there; that is why second can hold 4.0 while first still reads 1.5.
        EXPECT_EQ(t->Size.GetHandle().GetPage(), t->RootProperty().GetHandle().GetPage());
        EXPECT_EQ(t->GetPropertyCount(), 3);
    }
    EXPECT_TRUE(second->Size.Set<FbxDouble>(4.0));
    EXPECT_DOUBLE_EQ(first->Size.Get<FbxDouble>(), 1.5);

    first->Destroy();
    // The template does not belong to the object that built it; it stays while the instance count
    // is above zero.
    EXPECT_TRUE(cls.GetRootPropertyHandle()->IsValid());
    second->Destroy();
    EXPECT_EQ(cls.GetInstanceRef(), 0);
    EXPECT_FALSE(cls.GetRootPropertyHandle()->IsValid());

    TestThing* third = TestThing::Create(manager(), "third");
    EXPECT_EQ(TestThing::sConstructLog, (std::vector<bool>{true, false, true}));
    EXPECT_DOUBLE_EQ(third->Size.Get<FbxDouble>(), 1.5);
}

TEST_F(Objects, CreationSetsNamesFlagsClassesAndIds) {
    FbxObject* a = FbxObject::Create(manager(), "Cube");
    FbxObject* b = FbxObject::Create(manager(), nullptr);
    TestDerivedThing* d = TestDerivedThing::Create(manager(), "Derived");
    ASSERT_TRUE(a && b && d);
    EXPECT_STREQ(a->GetName(), "Cube");
    EXPECT_STREQ(a->GetInitialName(), "Cube");
    EXPECT_STREQ(b->GetName(), "");
    EXPECT_EQ(a->GetAllObjectFlags(), 0x25u);
    EXPECT_EQ(a->GetFbxManager(), manager());
    EXPECT_EQ(a->RootProperty().GetName(), "Cube");
    EXPECT_LT(a->GetUniqueID(), b->GetUniqueID());

    EXPECT_EQ(d->GetRuntimeClassId(), TestDerivedThing::ClassId);
    EXPECT_TRUE(d->Is(TestThing::ClassId));
    EXPECT_TRUE(d->Is(FbxObject::ClassId));
    EXPECT_FALSE(a->Is(TestThing::ClassId));
    EXPECT_FALSE(d->HasRuntimeClass());
    EXPECT_STREQ(d->GetFbxFileSubTypeName(), "Derived");
    EXPECT_TRUE(d->FindProperty("Depth").IsValid());
    EXPECT_TRUE(d->FindProperty("Size").IsValid());

    EXPECT_EQ(FbxObject::Create(nullptr, "x"), nullptr);
    EXPECT_EQ(TestThing::CreateInObject(nullptr, "x"), nullptr);
    EXPECT_EQ(manager()->CreateNewObjectFromClassId(FbxClassId(), "x"), nullptr);
}

TEST_F(Objects, CastNeedsTheClassOrADerivedOne) {
    FbxObject* plain = FbxObject::Create(manager(), "plain");
    TestThing* thing = TestThing::Create(manager(), "thing");
    TestDerivedThing* derived = TestDerivedThing::Create(manager(), "derived");
    EXPECT_EQ(FbxCast<TestThing>(plain), nullptr);
    EXPECT_EQ(FbxCast<TestThing>(thing), thing);
    EXPECT_EQ(FbxCast<TestThing>(derived), derived);
    EXPECT_EQ(FbxCast<TestDerivedThing>(thing), nullptr);
    EXPECT_EQ(FbxCast<FbxObject>(derived), derived);
    EXPECT_EQ(FbxCast<TestThing>(static_cast<FbxObject*>(nullptr)), nullptr);

    // A runtime class over a base allocator does not make the object a thing.
    const FbxClassId runtime = manager()->RegisterRuntimeFbxClass("FakeThing", TestThing::ClassId,
                                                                  &FbxObject::Allocate, "Fake", nullptr);
    FbxObject* fake = manager()->CreateNewObjectFromClassId(runtime, "fake");
    ASSERT_NE(fake, nullptr);
    EXPECT_TRUE(fake->Is(TestThing::ClassId));
    EXPECT_TRUE(fake->HasRuntimeClass());
    // The runtime class names TestThing as its parent, so Is agrees, but FbxObject::Allocate made
    // a plain FbxObject. A cast that relied on Is alone would return a pointer to members that do
    // not exist.
    EXPECT_EQ(FbxCast<TestThing>(fake), nullptr);
    EXPECT_EQ(fake->GetNameSpacePrefix(), "");
}

TEST(ObjectNames, PrefixesAndNameSpaces) {
    struct Case {
        const char* text;
        const char* stripped;
        const char* afterLastColon;
    };
    // StripPrefix cuts after the first "::" and leaves single colons alone; StripColonPrefix cuts
    // after the last colon of either kind. "Model::ns::Cube" therefore gives "ns::Cube" from the
    // one and "Cube" from the other.
    const Case strip[] = {
        {"Cube", "Cube", "Cube"},
        {"Model::Cube", "Cube", "Cube"},
        {"Model::ns::Cube", "ns::Cube", "Cube"},
        {"a:b", "a:b", "b"},
        {"", "", ""},
    };
    for (const Case& c : strip) {
        EXPECT_EQ(FbxObject::StripPrefix(c.text), c.stripped) << c.text;
        EXPECT_EQ(FbxObject::StripColonPrefix(c.text), c.afterLastColon) << c.text;
    }

    TestModel model;
    FbxObject* o = FbxObject::Create(model.manager, "ns:Cube");
    struct Space {
        const char* nameSpace;
        std::vector<FbxString> parts;
        const char* withoutPrefix;
    };
    // The parts come back innermost first, so "a:b:c" gives c, b, a. As that text does not occur
    // in "ns:Cube", the name is returned whole.
    const Space spaces[] = {
        {"", {}, "ns:Cube"},
        {"ns", {"ns"}, "Cube"},
        {"a:b:c", {"c", "b", "a"}, "ns:Cube"},
        {"Cube", {"Cube"}, "s:"},
    };
    for (const Space& s : spaces) {
        o->SetNameSpace(s.nameSpace);
        EXPECT_EQ(o->GetNameSpaceArray(':'), s.parts) << s.nameSpace;
        EXPECT_EQ(o->GetNameWithoutNameSpacePrefix(), s.withoutPrefix) << s.nameSpace;
    }
    // The separator is part of the name space text, and the name keeps its own "ns:", hence the
    // doubled prefix.
    o->SetNameSpace("ns:");
    EXPECT_EQ(o->GetNameWithNameSpace(), "ns:ns:Cube");
    o->SetNameSpace("");
    EXPECT_EQ(o->GetNameWithNameSpace(), "ns:Cube");
    // SetInitialName changes the current name too, while SetName leaves the initial one as it was.
    o->SetInitialName("Sphere");
    EXPECT_STREQ(o->GetName(), "Sphere");
    o->SetName("Ball");
    EXPECT_STREQ(o->GetInitialName(), "Sphere");
    FbxClassId(model.manager->FindClass("TestThing")).SetObjectTypePrefix("Thing::");
    TestThing* t = TestThing::Create(model.manager, "Box");
    EXPECT_EQ(t->GetNameWithNameSpacePrefix(), "Thing::Box");
}

TEST_F(Objects, InstanceCloneInheritsFromItsSourceAndCopyClonesNames) {
    TestThing* source = TestThing::Create(manager(), "source");
    source->Size.Set<FbxDouble>(7.0);
    source->SetNameSpace("ns");

    // Despite the names, it is eInstanceClone that stays linked to its source; eReferenceClone
    // gives a copy without a link that has the same values.
    auto* instance = FbxCast<TestThing>(source->Clone(FbxObject::eInstanceClone));
    auto* copy = FbxCast<TestThing>(source->Clone(FbxObject::eReferenceClone));
    ASSERT_TRUE(instance && copy);
    EXPECT_EQ(instance->GetReferenceTo(), source);
    EXPECT_EQ(source->GetReferencedByCount(), 1);
    EXPECT_EQ(source->GetReferencedBy(0), instance);
    EXPECT_FALSE(copy->IsAReferenceTo());
    for (TestThing* t : {instance, copy}) {
        EXPECT_STREQ(t->GetName(), "source");
        EXPECT_EQ(t->GetNameSpace(), "");
        EXPECT_DOUBLE_EQ(t->Size.Get<FbxDouble>(), 7.0);
    }
    EXPECT_EQ(instance->RootProperty().GetHandle().GetPage()->GetOwnEntryCount(), 0);
    EXPECT_EQ(source->Clone(static_cast<FbxObject::ECloneType>(5)), nullptr);

    // The instance keeps its values when its source goes.
    source->Destroy();
    // The instance had no entry of its own and read 7.0 through its source, so the inherited
    // values must be handed over before the source's page goes.
    EXPECT_DOUBLE_EQ(instance->Size.Get<FbxDouble>(), 7.0);
    EXPECT_FALSE(instance->IsAReferenceTo());

    FbxObject* plain = FbxObject::Create(manager(), "plain");
    plain->Copy(*copy); // another class: nothing
    EXPECT_STREQ(plain->GetName(), "plain");
    EXPECT_FALSE(plain->IsCopyableFrom(copy));
    // Copying needs the same class and a different object: copy is refused as its own source, but
    // instance, another TestThing, accepts it.
    EXPECT_FALSE(copy->IsCopyableFrom(copy));
    EXPECT_TRUE(instance->IsCopyableFrom(copy));
}

TEST_F(Objects, CompareAndPropertyCopies) {
    TestThing* a = TestThing::Create(manager(), "a");
    TestThing* b = TestThing::Create(manager(), "b");
    EXPECT_TRUE(a->Compare(*b));
    b->Label.Set<FbxString>("changed");
    EXPECT_TRUE(a->IsNotEqual(*b));
    a->CopyProperties(*b);
    EXPECT_EQ(a->Label.Get<FbxString>(), "changed");
    EXPECT_TRUE(a->Compare(*b));

    // A compound with children compares by its children.
    FbxProperty compound = FbxProperty::CreateInObject(a, FbxCompoundDT, "Extra");
    FbxProperty::Create(compound, FbxNumberDT, "X").Set<FbxDouble>(2.0);
    FbxProperty::CopyChildren(b->RootProperty(), a->RootProperty());
    EXPECT_DOUBLE_EQ(b->FindPropertyHierarchical("Extra|X").Get<FbxDouble>(), 2.0);
    EXPECT_TRUE(a->Compare(*b));
    EXPECT_FALSE(a->Compare(*FbxObject::Create(manager(), "other")));

    a->CopyPropertiesFromClassRoot();
    EXPECT_EQ(a->Label.Get<FbxString>(), "none");
    // Label is back to inheriting from the template, not merely set to the same text.
    EXPECT_FALSE(a->Label.IsValueOverridden());
}

TEST_F(Objects, UrlUserDataAndLoadCount) {
    TestThing* t = TestThing::Create(manager(), "t");
    FbxObject* plain = FbxObject::Create(manager(), "plain");
    EXPECT_TRUE(t->SetUrl("file:///a.fbx"));
    EXPECT_EQ(t->GetUrl(), "file:///a.fbx");
    EXPECT_FALSE(plain->SetUrl("x"));
    EXPECT_EQ(plain->GetUrl(), "");

    int x = 0, y = 0;
    // The pointers are kept per ID: the second call for 7 replaces &x and leaves 9 alone, and an
    // ID that was not set reads as null.
    t->SetUserDataPtr(7, &x);
    t->SetUserDataPtr(9, &y);
    t->SetUserDataPtr(7, &y);
    EXPECT_EQ(t->GetUserDataPtr(7), &y);
    EXPECT_EQ(t->GetUserDataPtr(9), &y);
    EXPECT_EQ(t->GetUserDataPtr(8), nullptr);

    // A new object starts with one load. Releases stop at zero, so after two of them a single
    // AddLoadCount is enough to make it loaded again; a count of -1 would need two.
    EXPECT_TRUE(t->HasLoadCount());
    EXPECT_EQ(t->ReleaseLoadCount(), 0);
    EXPECT_EQ(t->ReleaseLoadCount(), 0);
    t->AddLoadCount();
    EXPECT_TRUE(t->HasLoadCount());
    EXPECT_TRUE(t->ContentIsLoaded());
}

namespace {

// A content loader that counts its calls and answers as it is told.
struct CountingPeripheral : FbxPeripheral {
    // Returned by both callbacks; false plays a loader that refuses.
    bool answer = true;
    int loads = 0;
    int unloads = 0;
    bool ContentLoad(FbxObject*) override {
        ++loads;
        return answer;
    }
    bool ContentUnload(FbxObject*) override {
        ++unloads;
        return answer;
    }
};

} // namespace

TEST_F(Objects, ContentGoesThroughTheDocumentsLoader) {
    // Without a document, or a document without a loader, nothing loads.
    TestThing* loose = TestThing::Create(manager(), "loose");
    EXPECT_EQ(loose->ContentLoad(), 0);
    EXPECT_EQ(loose->ContentUnload(), 0);
    FbxDocument* document = FbxDocument::Create(manager(), "document");
    TestThing* t = TestThing::Create(manager(), "t");
    // The source link is what ties t to the document, and through it the document's loader is
    // found.
    document->ConnectSrcObject(t);
    EXPECT_EQ(t->ContentLoad(), 0);

    CountingPeripheral loader;
    document->SetPeripheral(&loader);
    EXPECT_EQ(t->GetPeripheral(), &loader);
    // Loaded from the start: one load more is counted, the loader is not asked.
    EXPECT_EQ(t->ContentLoad(), 2);
    EXPECT_EQ(loader.loads, 0);
    // The content goes only when the last load is let go.
    EXPECT_EQ(t->ContentUnload(), 0);
    EXPECT_TRUE(t->ContentIsLoaded());
    // The count falls from 2 to 1 to 0, and the loader is asked only at the step to zero. The
    // result is 0 while a load remains, 1 when the content goes and 2 when there was nothing left
    // to unload.
    EXPECT_EQ(t->ContentUnload(), 1);
    EXPECT_EQ(loader.unloads, 1);
    EXPECT_FALSE(t->ContentIsLoaded());
    EXPECT_EQ(t->ContentUnload(), 2);

    loader.answer = false;
    // A load that the loader refuses is not counted, so the next successful one returns 1.
    EXPECT_EQ(t->ContentLoad(), 0);
    EXPECT_FALSE(t->ContentIsLoaded());
    loader.answer = true;
    EXPECT_EQ(t->ContentLoad(), 1);
    EXPECT_TRUE(t->ContentIsLoaded());
    EXPECT_TRUE(t->HasLoadCount());
    loader.answer = false;
    EXPECT_EQ(t->ContentUnload(), 0); // the loader refuses: the content stays
    EXPECT_TRUE(t->ContentIsLoaded());
    // The loader lives on this function's stack and the document lives on in the fixture's
    // manager, so the link has to be cut first.
    document->SetPeripheral(nullptr);
}

TEST_F(Objects, SourcesThatGoWithTheirObjectByClass) {
    FbxManager* m = manager();
    FbxNode* node = FbxNode::Create(m, "node");
    FbxMesh* mesh = FbxMesh::Create(m, "mesh");
    FbxConstraintAim* constraint = FbxConstraintAim::Create(m, "aim");
    FbxGeometryWeightedMap* map = FbxGeometryWeightedMap::Create(m, "map");
    FbxSkin* skin = FbxSkin::Create(m, "skin");
    TestThing* thing = TestThing::Create(m, "thing");
    struct Case {
        FbxObject* object;
        FbxObject* source;
        bool goes;
    };
    // The classes decide: a skin goes with a node as well as a mesh, while of these objects a
    // constraint goes with the node alone and a weighted map with the mesh alone. Null on either
    // side gives false.
    const Case cases[] = {
        {node, constraint, true}, {node, skin, true},     {node, map, false},       {node, thing, false},
        {mesh, map, true},        {mesh, skin, true},     {mesh, constraint, false}, {thing, map, false},
        {nullptr, map, false},    {mesh, nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m->IsDependentSource(c.object, c.source, false), c.goes)
            << (c.object ? c.object->GetName() : "null") << " / " << (c.source ? c.source->GetName() : "null");
        // With the last argument true, the pairs refused above count as dependent as well,
        // whatever their classes.
        if (c.object && c.source && !c.goes) {
            EXPECT_TRUE(m->IsDependentSource(c.object, c.source, true));
        }
    }
    EXPECT_EQ(m->FindFbxFileClass("GeometryWeightedMap", ""), FbxGeometryWeightedMap::ClassId);

    // Destroying the geometry takes its weighted map along, the node its
    // constraint: a third object that also held them holds nothing after.
    mesh->ConnectSrcObject(map);
    node->ConnectSrcObject(constraint);
    thing->ConnectSrcObject(map);
    thing->ConnectSrcObject(constraint);
    mesh->Destroy();
    // thing held both. The map went with mesh, so the constraint is left until node takes it.
    EXPECT_EQ(thing->GetSrcObjectCount(), 1);
    node->Destroy();
    EXPECT_EQ(thing->GetSrcObjectCount(), 0);
}

TEST_F(Objects, PropertyChangesAreEmittedOnceConstructed) {
    struct Listener : FbxEventHandler {
        uint32_t GetHandlerEventType() const override { return FbxObjectPropertyChanged::GetStaticTypeId(); }
        void FunctionCall(const FbxEventBase& e) override {
            // The cast holds because GetHandlerEventType asks for this event type alone.
            names.push_back(static_cast<const FbxObjectPropertyChanged&>(e).GetProperty().GetName());
        }
        std::vector<std::string>& names;
        explicit Listener(std::vector<std::string>& n) : names(n) {}
    };
    std::vector<std::string> names;
    TestThing* t = TestThing::Create(manager(), "t");
    t->GetEmitter().AddListenerHandle(new Listener(names));
    t->Size.Set<FbxDouble>(3.0);
    t->Size.Set<FbxDouble>(1.5); // back to the template's value
    t->Size.Set<FbxDouble>(1.5); // inherited already: no notice
    t->Label.Set<FbxString>("x");
    EXPECT_EQ(names, (std::vector<std::string>{"Size", "Size", "Label"}));
}

TEST_F(Objects, ManagerDestroysWhatIsLeftAndDestroyedObjectsLeaveIt) {
    std::vector<TestThing*> things;
    for (int i = 0; i < 300; ++i)
        things.push_back(TestThing::Create(manager(), "t"));
    for (int i = 0; i < 300; ++i)
        if (i % 3 != 0)
            things[i]->Destroy(); // squeezes the manager's list on the way
    // The multiples of 3 from 0 to 297 survive, which makes 100.
    EXPECT_EQ(TestThing::sLive, 100);
    manager()->RemoveObject(things[0]);
    things[0]->Destroy();
    // A second entry would have the shutdown below meet the same object twice.
    manager()->AddObject(things[3]); // listed once only
    EXPECT_EQ(TestThing::sLive, 99);
    model.manager->Destroy();
    model.manager = FbxManager::Create();
    EXPECT_EQ(TestThing::sLive, 0);
}

namespace {

// Things connected in a line: each one a source of the one before it.
std::vector<TestThing*> Chain(FbxManager* manager, int length) {
    std::vector<TestThing*> chain;
    chain.reserve(length);
    for (int i = 0; i < length; ++i) {
        chain.push_back(TestThing::Create(manager, "link"));
        if (i > 0)
            chain[i - 1]->ConnectSrcObject(chain[i]);
    }
    return chain;
}

} // namespace

TEST_F(Objects, RecursiveDestroyTakesTheSourcesAlong) {
    struct Case {
        const char* what;
        bool recursive;
        bool closeCycle;
        int leftAlive;
    };
    const Case cases[] = {
        {"non-recursive keeps the sources", false, false, 3},
        {"recursive destroys the chain", true, false, 0},
        {"a cycle back to the head ends", true, true, 0},
    };
    for (const Case& c : cases) {
        std::vector<TestThing*> chain = Chain(manager(), 4);
        if (c.closeCycle)
            chain.back()->ConnectSrcObject(chain.front());
        chain.front()->Destroy(c.recursive);
        EXPECT_EQ(TestThing::sLive, c.leftAlive) << c.what;
        if (c.leftAlive) {
            // The second link has lost its destination with the head but keeps its own source, so
            // the remaining three are still joined.
            EXPECT_EQ(chain[1]->GetDstObjectCount(), 0) << c.what;
            EXPECT_EQ(chain[1]->GetSrcObjectCount(), 1) << c.what;
            // Clears the three survivors, because the next row compares sLive with an absolute
            // number.
            chain[1]->Destroy(true);
        }
    }
}

TEST_F(Objects, SharedSourceGoesWithTheFirstOwnerAndLeavesTheOther) {
    TestThing *a = TestThing::Create(manager(), "a"), *b = TestThing::Create(manager(), "b");
    TestThing* shared = TestThing::Create(manager(), "shared");
    a->ConnectSrcObject(shared);
    b->ConnectSrcObject(shared);
    a->Destroy(true);
    // Only b is left alive, and its link to shared was cut when shared went with a.
    EXPECT_EQ(TestThing::sLive, 1);
    EXPECT_EQ(b->GetSrcObjectCount(), 0);
}

TEST_F(Objects, LongChainsAndCyclesFromFilesDestroyWithoutDeepRecursion) {
    // Deep enough that one nested call per link would risk running out of stack. The tail also
    // points back to link 50000, so the walk must cope with objects it has already met.
    constexpr int kLength = 100000;
    std::vector<TestThing*> chain = Chain(manager(), kLength);
    chain.back()->ConnectSrcObject(chain[kLength / 2]); // and a cycle in its second half
    chain.front()->Destroy(true);
    EXPECT_EQ(TestThing::sLive, 0);

    // The manager's own shutdown walks the same graph without the flag.
    Chain(manager(), kLength);
    model.manager->Destroy();
    model.manager = FbxManager::Create();
    EXPECT_EQ(TestThing::sLive, 0);
}

TEST_F(Objects, DestroyedObjectLeavesNoConnectionBehindEvenWhenRefused) {
    std::vector<std::string> log;
    auto* holder = fbx::test::TestGuard::Create(manager(), "holder");
    holder->log = &log;
    TestThing* thing = TestThing::Create(manager(), "thing");
    holder->ConnectSrcObject(thing);
    holder->ConnectSrcProperty(thing->Size);
    // Set after both connections are made, so the refusal falls in the destruction. One link goes
    // to the object and one to its Size property, and neither may remain.
    holder->refuseEvent = 3;
    thing->Destroy();
    EXPECT_EQ(holder->RootProperty().GetSrcCount(), 0);
    EXPECT_EQ(holder->GetSrcObjectCount(), 0);
    // Destroyed here because holder points to log, a local that ends with this function.
    holder->Destroy();
}
