/*
 * Tests criteria, which select the connected objects and properties that a count or lookup
 * considers. A criteria wraps a query, operators combine queries, and the holder's connection
 * point keeps a view for the query's filter. The fixture connects five known sources, so counts
 * can be worked out by hand. Other tests check that equal queries share a view, that views outlast
 * the criteria that made them, and that copies share their query.
 */
#include "fbx/core/criteria.h"

#include <gtest/gtest.h>

#include "fbx/core/fbx_object.h"
#include "tests/support/test_objects.h"
#include "tests/support/self_assign.h"

using namespace fbx;
using fbx::test::TestDerivedThing;
using fbx::test::TestGuard;
using fbx::test::TestModel;
using fbx::test::TestThing;

namespace {

// A holder with, as sources: a plain object, a thing, a derived thing, a
// guard and a property of another thing.
struct Sources : ::testing::Test {
    void SetUp() override {
        holder = FbxObject::Create(model.manager, "holder");
        plain = FbxObject::Create(model.manager, "plain");
        thing = TestThing::Create(model.manager, "thing");
        derived = TestDerivedThing::Create(model.manager, "derived");
        guard = TestGuard::Create(model.manager, "guard");
        other = TestThing::Create(model.manager, "other");
        // The casts give the braced list one element type, since the pointers are of different
        // classes.
        for (FbxObject* o : {plain, static_cast<FbxObject*>(thing), static_cast<FbxObject*>(derived),
                             static_cast<FbxObject*>(guard)})
            ASSERT_TRUE(holder->ConnectSrcObject(o));
        // Connects the property Size, not the object that has it, so `other` does not itself count
        // among the holder's sources.
        ASSERT_TRUE(holder->ConnectSrcProperty(other->Size));
    }
    // Object connections hang on the root property. Its page and id lead to the point behind it,
    // which lets a test count the views.
    FbxConnectionPoint* HolderPoint() const {
        const FbxPropertyHandle& h = holder->RootProperty().GetHandle();
        return h.GetPage()->FindConnectionPoint(h.GetId());
    }

    TestModel model;
    FbxObject *holder, *plain, *guard;
    TestThing *thing, *other;
    TestDerivedThing* derived;
};

} // namespace

TEST_F(Sources, CountsByCriteria) {
    const FbxProperty& root = holder->RootProperty();
    const FbxCriteria strict = FbxCriteria::ObjectTypeStrict(TestThing::ClassId);
    struct Case {
        const char* what;
        FbxCriteria criteria;
        int count;
    };
    // The sources are plain, thing, derived, guard and the property Size. TestThing matches thing
    // and derived, so leaving out the strict matches keeps derived alone. The "or" row finds guard
    // and Size. A null criteria selects nothing, and so does a conjunction with it.
    const Case cases[] = {
        {"object type of a base counts derived classes", FbxCriteria::ObjectType(TestThing::ClassId), 2},
        {"strict object type counts the class only", strict, 1},
        {"every object", FbxCriteria::ObjectType(FbxObject::ClassId), 4},
        {"properties only", FbxCriteria::IsProperty(), 1},
        {"not a property", !FbxCriteria::IsProperty(), 4},
        {"or", FbxCriteria::ObjectType(TestGuard::ClassId) || FbxCriteria::IsProperty(), 2},
        {"and not", FbxCriteria::ObjectType(TestThing::ClassId) && !strict, 1},
        {"null criteria", FbxCriteria(), 0},
        {"and with null", FbxCriteria::IsProperty() && FbxCriteria(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(root.GetSrcCount(c.criteria), c.count) << c.what;
    // Calling without a criteria counts all five, unlike passing a null one.
    EXPECT_EQ(root.GetSrcCount(), 5);
    // The index counts matches in connection order: thing is 0 and derived is 1.
    EXPECT_EQ(root.GetSrc(FbxCriteria::ObjectType(TestThing::ClassId), 1).GetFbxObject(), derived);
    EXPECT_EQ(root.GetSrc(FbxCriteria::IsProperty(), 0), other->Size);
}

TEST_F(Sources, EqualCriteriaShareOneView) {
    const FbxCriteria a = FbxCriteria::ObjectType(TestThing::ClassId);
    const FbxCriteria b = FbxCriteria::ObjectType(TestThing::ClassId);
    const FbxCriteria strict = FbxCriteria::ObjectTypeStrict(TestThing::ClassId);
    // Asking twice for the same class yields the very same query object, not merely an equal one.
    EXPECT_EQ(a.GetQuery(), b.GetQuery());
    EXPECT_NE(FbxCriteria::ObjectType(TestGuard::ClassId).GetQuery(), a.GetQuery());

    FbxConnectionPoint* point = HolderPoint();
    const int before = point->GetViewCount();
    // These are overloaded operators, so both sides are evaluated and a new query is built. The
    // two results are separate objects that are equal only in structure.
    const FbxCriteria first = !FbxCriteria::IsProperty() && FbxCriteria::ObjectType(TestThing::ClassId);
    const FbxCriteria second = !FbxCriteria::IsProperty() && FbxCriteria::ObjectType(TestThing::ClassId);
    EXPECT_NE(first.GetQuery(), second.GetQuery());
    EXPECT_EQ(holder->RootProperty().GetSrcCount(first), 2);
    // The first count adds one view. The second must find that view by comparing filters, or
    // repeated calls with fresh criteria would keep adding views.
    EXPECT_EQ(point->GetViewCount(), before + 1);
    EXPECT_EQ(holder->RootProperty().GetSrcCount(second), 2);
    EXPECT_EQ(point->GetViewCount(), before + 1);
    EXPECT_EQ(point->GetView(first.GetFilter()), point->GetView(second.GetFilter()));

    struct Case {
        FbxCriteria x, y;
        bool equal;
    };
    // Equality covers the operator and the operands: the same two parts under "or" and "and"
    // differ, and negations are equal when what they negate is equal.
    const Case cases[] = {
        {FbxCriteria::IsProperty(), FbxCriteria::IsProperty(), true},
        {strict, FbxCriteria::ObjectTypeStrict(TestThing::ClassId), true},
        {strict, FbxCriteria::ObjectType(TestThing::ClassId), false},
        {a || FbxCriteria::IsProperty(), a && FbxCriteria::IsProperty(), false},
        {!a, !b, true},
        {!a, !FbxCriteria::IsProperty(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.x.GetQuery()->IsEqual(*c.y.GetQuery()), c.equal);
    FbxQuery* base = FbxQuery::Create();
    // The base query accepts even an empty property but equals nothing, itself included.
    EXPECT_FALSE(base->IsEqual(*base));
    EXPECT_TRUE(base->IsValid(FbxProperty()));
    // Create handed the test a reference, which it gives back here.
    base->Unref();
}

TEST_F(Sources, ViewsFollowLaterConnectionsAndOutliveTheirHandles) {
    int count = 0;
    {
        // This criteria ends with the block, after its view has been made on the holder.
        const FbxCriteria strict = FbxCriteria::ObjectTypeStrict(TestDerivedThing::ClassId);
        count = holder->RootProperty().GetSrcCount(strict);
    }
    EXPECT_EQ(count, 1);
    TestDerivedThing* more = TestDerivedThing::Create(model.manager, "more");
    ASSERT_TRUE(holder->ConnectSrcObject(more));
    // A new criteria of the same kind must also see the source connected in between, giving
    // derived and more.
    const FbxCriteria strict = FbxCriteria::ObjectTypeStrict(TestDerivedThing::ClassId);
    EXPECT_EQ(holder->RootProperty().GetSrcCount(strict), 2);
    // The template counts derived classes too: thing, derived and more. Destroying the last one
    // disconnects it, which brings the count back to 2.
    EXPECT_EQ(holder->GetSrcObjectCount<TestThing>(), 3);
    more->Destroy();
    EXPECT_EQ(holder->GetSrcObjectCount<TestThing>(), 2);
}

TEST(Criteria, CopiesShareTheQuery) {
    TestModel model;
    FbxCriteria a = FbxCriteria::IsProperty();
    FbxCriteria b = a;
    EXPECT_EQ(a.GetQuery(), b.GetQuery());
    // Assigning a handle to itself must not drop the query it holds.
    testsupport::SelfAssign(b);
    // Gives up the reference held by `a`. The copy must keep the query alive and usable.
    a = FbxCriteria();
    EXPECT_NE(b.GetQuery(), nullptr);
    EXPECT_TRUE(b.GetQuery()->IsValid(FbxProperty())); // a handle without a page counts as a property
}
