/*
 * Checks how objects and properties are linked as sources and destinations of one another, and how
 * guards on either side can refuse a link. The fixture's model supplies the manager in which the
 * objects are created, and tests then connect them and read the result back from both ends, since
 * one link shows up as a source on one object and as a destination on the other. Guards append a
 * line to the fixture's shared log when a connection event reaches them, so the order of requests
 * and notices can be compared as plain strings. Tests that look at the log clear it after their
 * setup links.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/criteria.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/property.h"
#include "tests/support/test_objects.h"

using namespace fbx;
using fbx::test::TestGuard;
using fbx::test::TestModel;
using fbx::test::TestThing;

namespace {

struct Connections : ::testing::Test {
    TestThing* Thing(const char* name) { return TestThing::Create(model.manager, name); }
    // The log pointer is set before the guard is returned, so the first connection a test makes is
    // already recorded.
    TestGuard* Guard(const char* name) {
        TestGuard* g = TestGuard::Create(model.manager, name);
        g->log = &log;
        return g;
    }
    // Reads names by index from 0 up to the count, so the result also shows the order in which the
    // holder keeps its links, duplicates included.
    std::vector<std::string> Names(const FbxObject* holder, bool sources) {
        std::vector<std::string> names;
        const int n = sources ? holder->GetSrcObjectCount() : holder->GetDstObjectCount();
        for (int i = 0; i < n; ++i)
            names.push_back((sources ? holder->GetSrcObject(i) : holder->GetDstObject(i))->GetName());
        return names;
    }

    // Members are destroyed in reverse order of declaration, so this must stay above model.
    std::vector<std::string> log; // outlives the guards, which log until the manager goes
    TestModel model;
};

} // namespace

TEST_F(Connections, ObjectsKeepConnectionOrderAtBothEnds) {
    TestThing* parent = Thing("parent");
    TestThing *a = Thing("a"), *b = Thing("b"), *c = Thing("c");
    // The order b, a, c differs from both name order and creation order, so only connection order
    // can give the expected list.
    for (TestThing* child : {b, a, c})
        ASSERT_TRUE(parent->ConnectSrcObject(child));
    // This makes a the source of a second object, which gives its destination list two entries to
    // put in order.
    ASSERT_TRUE(a->ConnectDstObject(c));
    EXPECT_EQ(Names(parent, true), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(Names(a, false), (std::vector<std::string>{"parent", "c"}));
    EXPECT_TRUE(parent->IsConnectedSrcObject(a));
    EXPECT_TRUE(a->IsConnectedDstObject(parent));
    EXPECT_FALSE(a->IsConnectedSrcObject(parent));
    EXPECT_EQ(parent->GetSrcObject(3), nullptr);
    EXPECT_EQ(parent->GetSrcObject(-1), nullptr);

    // The first call removes the link and closes the gap between b and c. The second finds no link
    // and answers false.
    ASSERT_TRUE(parent->DisconnectSrcObject(a));
    EXPECT_FALSE(parent->DisconnectSrcObject(a));
    EXPECT_EQ(Names(parent, true), (std::vector<std::string>{"b", "c"}));
    EXPECT_FALSE(parent->ConnectSrcObject(nullptr));
    EXPECT_FALSE(parent->IsConnectedSrcObject(nullptr));
}

TEST_F(Connections, FindSourcesByExactName) {
    TestThing* holder = Thing("holder");
    TestThing *first = Thing("twin"), *second = Thing("twin"), *other = Thing("Twin");
    for (TestThing* t : {first, other, second})
        holder->ConnectSrcObject(t);
    holder->ConnectSrcProperty(first->Label);
    struct Case {
        const char* name;
        int start;
        FbxObject* found;
    };
    // The holder's source objects are twin, Twin, twin at indices 0, 1 and 2. Starting at 1
    // therefore skips the first twin and reaches the second at index 2, while 3 is past the end.
    // Label is linked as a property, so the object search does not see it.
    const Case cases[] = {
        {"twin", 0, first},   {"twin", 1, second},   {"twin", 3, nullptr},  {"Twin", 0, other},
        {"TWIN", 0, nullptr}, {"Label", 0, nullptr}, {nullptr, 0, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(holder->FindSrcObject(c.name, c.start), c.found) << (c.name ? c.name : "(null)") << c.start;
    // The typed search compares the name and also the class, so asking for a TestGuard called twin
    // finds nothing although two things carry that name.
    EXPECT_EQ(holder->FindSrcObject<TestThing>("twin", 1), second);
    EXPECT_EQ(holder->FindSrcObject<TestGuard>("twin"), nullptr);
    // Property-level search compares property names; an object root answers its object's name.
    const FbxProperty& root = holder->RootProperty();
    EXPECT_EQ(root.FindSrc(FbxCriteria::IsProperty(), "Label"), first->Label);
    EXPECT_EQ(root.FindSrc(!FbxCriteria::IsProperty(), "Twin").GetFbxObject(), other);
}

TEST_F(Connections, ObjectAndPropertyEndsAreCountedApart) {
    TestThing *obj = Thing("obj"), *target = Thing("target");
    ASSERT_TRUE(obj->ConnectDstProperty(target->Size));
    ASSERT_TRUE(obj->ConnectDstObject(target));
    // This link is made from the property's end, yet it is listed on obj beside the one made from
    // the object's end, in the order of connection.
    ASSERT_TRUE(target->Label.ConnectSrcObject(obj));

    EXPECT_EQ(obj->GetDstObjectCount(), 1);
    EXPECT_EQ(obj->GetDstPropertyCount(), 2);
    EXPECT_EQ(obj->GetDstProperty(0), target->Size);
    EXPECT_EQ(obj->GetDstProperty(1), target->Label);
    EXPECT_EQ(target->GetSrcObjectCount(), 1);
    EXPECT_EQ(target->Size.GetSrcObjectCount(), 1);
    EXPECT_EQ(target->Size.GetSrcObject(), obj);
    EXPECT_EQ(target->Size.GetFbxObject(), target);
    EXPECT_TRUE(target->Size.IsConnectedSrcObject(obj));

    // Property to property: counted as neither object.
    ASSERT_TRUE(target->Size.ConnectSrcProperty(obj->Size));
    // Size now has two sources, obj and obj's own Size. The object count stays at 1 and the total
    // rises to 2.
    EXPECT_EQ(target->Size.GetSrcObjectCount(), 1);
    EXPECT_EQ(target->Size.GetSrcCount(), 2);
    EXPECT_TRUE(target->Size.IsConnectedSrcProperty(obj->Size));
    EXPECT_EQ(obj->Size.GetDstPropertyCount(), 1);
}

TEST_F(Connections, BothOwnersConsentAndHearInOrder) {
    TestGuard *dst = Guard("dst"), *src = Guard("src");
    ASSERT_TRUE(dst->ConnectSrcObject(src));
    // In each phase the source hears first and the destination second. Both are asked with event 0
    // before either hears event 1, so a refusal can still stop the change.
    EXPECT_EQ(log,
              (std::vector<std::string>{"src:0/0", "dst:0/0", "src:1/0", "dst:1/0", "src:2/0", "dst:2/0"}));

    struct Case {
        TestGuard* refuser;
        int event;
        bool connect;
    };
    // Event 0 is refused while connecting and event 3 while disconnecting, once by each side.
    const Case cases[] = {{src, 0, true}, {dst, 0, true}, {src, 3, false}, {dst, 3, false}};
    // Each round starts with the pair connected. A connect case therefore disconnects first and
    // connects again at its end, and a refused disconnect leaves the link in place for the next
    // round.
    for (const Case& c : cases) {
        if (c.connect)
            dst->DisconnectSrcObject(src);
        // Cleared after the preparing disconnect, whose later events would otherwise fail the
        // check on the log lines below.
        log.clear();
        c.refuser->refuseEvent = c.event;
        const bool done = c.connect ? dst->ConnectSrcObject(src) : src->DisconnectDstObject(dst);
        EXPECT_FALSE(done);
        c.refuser->refuseEvent = -1;
        EXPECT_EQ(dst->GetSrcObjectCount(), c.connect ? 0 : 1);
        EXPECT_EQ(src->GetDstObjectCount(), c.connect ? 0 : 1);
        // A refused change may log requests, but no line from a later phase.
        for (const std::string& line : log)
            EXPECT_TRUE(line.find(":0/") != std::string::npos || line.find(":3/") != std::string::npos)
                << line;
        if (c.connect) {
            ASSERT_TRUE(dst->ConnectSrcObject(src));
        }
    }
}

TEST_F(Connections, DisconnectAllWalksFromTheLastEnd) {
    TestThing* holder = Thing("holder");
    TestGuard *g1 = Guard("g1"), *g2 = Guard("g2"), *g3 = Guard("g3");
    TestThing* thing = Thing("thing");
    for (FbxObject* o : std::vector<FbxObject*>{g1, g2, g3, thing})
        holder->ConnectSrcObject(o);
    holder->ConnectSrcProperty(thing->Size);

    log.clear();
    g2->refuseEvent = 3;
    // The walk goes g3, g2, g1. g2 refuses and stays, but g1 is still removed afterwards, so one
    // refusal makes the answer false without ending the walk. The criterion passes over thing.
    EXPECT_FALSE(holder->DisconnectAllSrcObject(FbxCriteria::ObjectType(TestGuard::ClassId)));
    EXPECT_EQ(log.front(), "g3:3/0");
    EXPECT_EQ(Names(holder, true), (std::vector<std::string>{"g2", "thing"}));
    g2->refuseEvent = -1;

    FbxProperty root = holder->RootProperty();
    // Three sources are left here: g2, thing and the property thing->Size. The criterion picks the
    // property, which brings the total down to 2.
    EXPECT_TRUE(root.DisconnectAllSrcObjectMatching(FbxCriteria::IsProperty()));
    EXPECT_EQ(holder->RootProperty().GetSrcCount(), 2);
    EXPECT_TRUE(holder->DisconnectAllSrcObject());
    EXPECT_EQ(holder->RootProperty().GetSrcCount(), 0);

    thing->ConnectDstObject(holder);
    thing->ConnectDstObject(g1);
    // The criterion is applied to the destination, so the link to holder goes and the one to the
    // guard g1 stays.
    EXPECT_TRUE(thing->DisconnectAllDstObject(FbxCriteria::ObjectType(TestThing::ClassId)));
    EXPECT_EQ(Names(thing, false), (std::vector<std::string>{"g1"}));
    EXPECT_TRUE(thing->DisconnectAllDstObject());
    EXPECT_EQ(thing->GetDstObjectCount(), 0);
}

TEST_F(Connections, InstancesSeeOnlyTheirOwnConnections) {
    TestThing* source = Thing("source");
    TestThing* texture = Thing("texture");
    ASSERT_TRUE(source->Label.ConnectSrcObject(texture));
    auto* instance = FbxCast<TestThing>(source->Clone(FbxObject::eInstanceClone));
    ASSERT_NE(instance, nullptr);
    // The clone inherits the property but not its connection, so its count starts at 0 and its own
    // link leaves the source's count at 1.
    EXPECT_EQ(instance->Label.GetSrcObjectCount(), 0);
    ASSERT_TRUE(instance->Label.ConnectSrcObject(texture));
    EXPECT_EQ(instance->Label.GetSrcObjectCount(), 1);
    EXPECT_EQ(source->Label.GetSrcObjectCount(), 1);
    EXPECT_EQ(texture->GetDstPropertyCount(), 2);
}

TEST_F(Connections, PreferredDestinationMustStayADestination) {
    TestThing *child = Thing("child"), *parent = Thing("parent"), *stranger = Thing("stranger");
    // An object that is not yet a destination cannot be preferred, and the same holds for stranger
    // below.
    EXPECT_FALSE(child->SetPreferredDestination(parent));
    child->ConnectDstObject(parent);
    // Connecting the same pair again adds a second link, which is what keeps parent a destination
    // after one disconnect.
    child->ConnectDstObject(parent);
    EXPECT_FALSE(child->SetPreferredDestination(stranger));
    EXPECT_TRUE(child->SetPreferredDestination(parent));
    child->DisconnectDstObject(parent); // one of two connections goes
    EXPECT_EQ(child->GetPreferredDestination(), parent);
    // Destroying parent removes the last link, and the preference must go with it rather than
    // point at a dead object.
    parent->Destroy();
    EXPECT_FALSE(child->HasPreferredDestination());
}

TEST_F(Connections, CreateInObjectConnectsTheNewObjectToItsContainer) {
    TestThing* container = Thing("container");
    TestThing* member = TestThing::CreateInObject(container, "member");
    FbxObject* plain = FbxObject::CreateInObject(container, "plain");
    ASSERT_TRUE(member && plain);
    EXPECT_EQ(Names(container, true), (std::vector<std::string>{"member", "plain"}));
    EXPECT_EQ(container->GetSrcObject<TestThing>(0), member);
    // A typed index counts matches of that type, so plain does not take up index 1.
    EXPECT_EQ(container->GetSrcObject<TestThing>(1), nullptr);
    EXPECT_EQ(member->GetDstObject<TestThing>(), container);
    // Starts as true, so the false read afterwards shows that the failing call wrote to it.
    bool found = true;
    EXPECT_FALSE(FbxProperty::CreateInObject(nullptr, FbxNumberDT, "x", "", true, &found).IsValid());
    EXPECT_FALSE(found);
    EXPECT_TRUE(FbxProperty::CreateInObject(plain, FbxNumberDT, "x").IsValid());
    EXPECT_TRUE(plain->FindProperty("x").IsValid());
}
