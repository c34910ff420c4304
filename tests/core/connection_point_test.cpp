/*
 * Tests connection points, which keep ordered lists of sources and destinations, and the filtered
 * views built on them. A connect asks both ends first and then enters the pair in both lists,
 * except that a one-way destination alone records it. Views show the sources their filter accepts,
 * in the parent's order, and must follow later connects, moves and disconnects. A view refers to
 * its filter, so filters are declared before the points and destroyed after them.
 */
#include "fbx/core/connection_point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace fbx;
using Point = FbxConnectionPoint;

namespace {

// Points named by a small integer held as their owner.
struct Named : Point {
    // The tag is stored as a pointer value and only cast back, never followed. Without a log the
    // point records nothing.
    explicit Named(intptr_t tag, std::vector<std::string>* log = nullptr)
        : Point(reinterpret_cast<void*>(tag)), log(log) {}
    // Writes "tag:event@index" before deciding, so a refused request is logged too. Events that
    // are not refused go on to the base class, whose answer counts.
    bool ConnectNotify(int event, Point* point, int index, Point* peer, uint32_t type,
                       Point* other) override {
        if (log)
            log->push_back(std::to_string(Tag(this)) + ":" + std::to_string(event) + "@" +
                           std::to_string(index));
        // The default of -1 refuses nothing, since event numbers start at 0.
        if (refuse >= 0 && event == refuse)
            return false;
        return Point::ConnectNotify(event, point, index, peer, type, other);
    }
    static intptr_t Tag(const Point* p) { return reinterpret_cast<intptr_t>(p->GetOwner()); }
    std::vector<std::string>* log;
    int refuse = -1;
};

// Accepts peers whose tag is a multiple of `modulus`.
struct MultipleOf : FbxConnectionPointFilter {
    explicit MultipleOf(int modulus) : modulus(modulus) {}
    uint32_t GetUniqueId() const override { return 0x7700; }
    // Tag 0 is a multiple of any modulus and so is accepted, while a null point is turned down
    // before its tag is read.
    bool IsValid(Point* point) const override { return point && Named::Tag(point) % modulus == 0; }
    // The id above is the same for any modulus, so this comparison has to tell filters apart. The
    // cast gives null for another kind of filter, which then counts as unequal.
    bool IsEqual(FbxConnectionPointFilter* other) const override {
        auto* o = dynamic_cast<MultipleOf*>(other);
        return o && o->modulus == modulus;
    }
    int modulus;
};

// Reads through the public accessors in list order, so the same helper serves a point and a view.
std::vector<intptr_t> Sources(const Point& p) {
    std::vector<intptr_t> tags;
    for (int i = 0; i < p.GetSrcCount(); ++i)
        tags.push_back(Named::Tag(p.GetSrc(i)));
    return tags;
}

std::vector<intptr_t> Destinations(const Point& p) {
    std::vector<intptr_t> tags;
    for (int i = 0; i < p.GetDstCount(); ++i)
        tags.push_back(Named::Tag(p.GetDst(i)));
    return tags;
}

} // namespace

TEST(ConnectionPoint, RefusesNullAndSelf) {
    Named a(1);
    EXPECT_FALSE(a.ConnectSrc(nullptr, 0));
    EXPECT_FALSE(a.ConnectSrc(&a, 0));
    EXPECT_FALSE(Point::DisconnectConnection(nullptr, &a));
    // The refused self-connection must not leave half a pair behind in either list.
    EXPECT_EQ(a.GetSrcCount(), 0);
    EXPECT_EQ(a.GetDstCount(), 0);
}

TEST(ConnectionPoint, KeepsOrderAtBothEnds) {
    Named dst(0), s1(1), s2(2), s3(3), s4(4);
    struct Step {
        Point* src;
        int at;
        uint32_t type;
    };
    // A position of -1 appends. The list grows as 1, then 1 2, then 3 1 2, and inserting tag 4 at
    // index 2 gives 3 1 4 2.
    const Step steps[] = {{&s1, -1, 10}, {&s2, -1, 20}, {&s3, 0, 30}, {&s4, 2, 40}};
    for (const Step& s : steps)
        ASSERT_TRUE(s.at < 0 ? dst.ConnectSrc(s.src, s.type) : dst.ConnectSrcAt(s.at, s.src, s.type));
    EXPECT_EQ(Sources(dst), (std::vector<intptr_t>{3, 1, 4, 2}));
    // Types move with their sources when an insert shifts the entries.
    const uint32_t types[] = {30, 10, 40, 20};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dst.GetSrcType(i), types[i]);
    EXPECT_EQ(Destinations(s4), (std::vector<intptr_t>{0}));
    EXPECT_EQ(s4.GetDstType(0), 40u);
    EXPECT_EQ(dst.FindSrc(&s4), 2);
    // Positions out of range answer null or 0 instead of reading outside the list, and a point
    // that is not a source is found at -1.
    EXPECT_EQ(dst.GetSrc(4), nullptr);
    EXPECT_EQ(dst.GetSrcType(-1), 0u);
    EXPECT_EQ(dst.FindSrc(&dst), -1);
}

TEST(ConnectionPoint, DuplicatePairsAndOneSidedDisconnect) {
    MultipleOf anything(1); // outlives the view of dst that refers to it
    Named dst(0), src(1);
    // The same pair may be connected more than once. The types 1 and 2 tell the two entries apart.
    ASSERT_TRUE(dst.ConnectSrc(&src, 1));
    ASSERT_TRUE(dst.ConnectSrc(&src, 2));
    EXPECT_EQ(dst.GetSrcCount(), 2);
    EXPECT_TRUE(dst.DisconnectSrc(&src));
    ASSERT_EQ(dst.GetSrcCount(), 1);
    // The older entry went first, so the one with type 2 remains.
    EXPECT_EQ(dst.GetSrcType(0), 2u);
    EXPECT_TRUE(dst.DisconnectSrc(&src));
    EXPECT_FALSE(dst.DisconnectSrc(&src));

    // Among other entries the first of a repeated pair still goes first,
    // in the list and in a view, though the last one stands nearer an end.
    Named other(3), last(4);
    ASSERT_TRUE(dst.ConnectSrc(&src, 1));
    ASSERT_TRUE(dst.ConnectSrc(&other, 0));
    ASSERT_TRUE(dst.ConnectSrc(&last, 0));
    ASSERT_TRUE(dst.ConnectSrc(&src, 2));
    ASSERT_TRUE(dst.ConnectSrc(&other, 0));
    Point* view = dst.GetView(&anything);
    ASSERT_EQ(view->GetSrcCount(), 5);
    EXPECT_TRUE(dst.DisconnectSrc(&src));
    ASSERT_EQ(dst.GetSrcCount(), 4);
    // The sources were src, other, last, src, other. Without the first they are other, last, src,
    // other, so the remaining src stands at index 2 with type 2.
    EXPECT_EQ(dst.GetSrc(2), &src);
    EXPECT_EQ(dst.GetSrcType(2), 2u);
    EXPECT_EQ(view->GetSrc(2), &src);
    dst.DisconnectAllSrc();
    EXPECT_EQ(view->GetSrcCount(), 0);

    // A one-way destination records its source; the source never lists it,
    // and the disconnect still removes the one entry there is.
    Named oneWay(2);
    oneWay.SetFlags(oneWay.GetFlags() | Point::eOneWayDst);
    ASSERT_TRUE(oneWay.ConnectSrc(&src, 0x6));
    // The stored type is the caller's value with the one-way bit added, which marks that the
    // source has no matching entry.
    EXPECT_EQ(oneWay.GetSrcType(0), 0x6u | Point::kOneWayConnection);
    EXPECT_EQ(src.GetDstCount(), 0);
    EXPECT_TRUE(oneWay.DisconnectSrc(&src));
    EXPECT_EQ(oneWay.GetSrcCount(), 0);
}

// Whether two points are connected, asked of either end, whichever of the
// two lists is the longer, a repeated pair and a one-way source included.
TEST(ConnectionPoint, MembershipFromEitherEnd) {
    Named hub(0), one(1), loose(2), oneWaySource(3);
    std::vector<std::unique_ptr<Named>> many;
    // After this setup the hub lists twelve sources, while `one` lists ten sources and three
    // destinations. The questions below thus meet long and short lists at either end.
    for (int tag = 10; tag < 20; ++tag) {
        many.push_back(std::make_unique<Named>(tag));
        ASSERT_TRUE(hub.ConnectSrc(many.back().get(), 0)); // the hub holds many sources
        ASSERT_TRUE(one.ConnectSrc(many.back().get(), 0)); // and each source many destinations
    }
    ASSERT_TRUE(hub.ConnectSrc(&one, 0));
    ASSERT_TRUE(hub.ConnectSrc(&one, 0));
    ASSERT_TRUE(one.ConnectDst(&loose, 0)); // `one` now has destinations hub, hub, loose

    struct Case {
        const Point* from;
        const Point* peer;
        bool source, destination;
    };
    // Direction matters: a source of the hub is not also its destination. The last row asks about
    // a point with no connections yet.
    const Case cases[] = {
        {&hub, &one, true, false},           {&one, &hub, false, true},
        {&hub, many[4].get(), true, false},  {many[4].get(), &hub, false, true},
        {&one, many[9].get(), true, false},  {&hub, &loose, false, false},
        {&loose, &one, true, false},         {&one, &loose, false, true},
        {&hub, &oneWaySource, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.from->IsConnectedSrc(c.peer), c.source)
            << Named::Tag(c.from) << " " << Named::Tag(c.peer);
        EXPECT_EQ(c.from->IsConnectedDst(c.peer), c.destination)
            << Named::Tag(c.from) << " " << Named::Tag(c.peer);
    }

    // One disconnect of the repeated pair leaves it connected.
    ASSERT_TRUE(hub.DisconnectSrc(&one));
    // The second entry of the pair is still listed at both ends.
    EXPECT_TRUE(hub.IsConnectedSrc(&one));
    EXPECT_TRUE(one.IsConnectedDst(&hub));

    // A one-way end lists a source that does not list it back: the source
    // is found from the end that holds it only.
    Named oneWay(4);
    oneWay.SetFlags(oneWay.GetFlags() | Point::eOneWayDst);
    for (auto& source : many)
        ASSERT_TRUE(oneWay.ConnectSrc(source.get(), 0));
    ASSERT_TRUE(oneWay.ConnectSrc(&oneWaySource, 0));
    EXPECT_TRUE(oneWay.IsConnectedSrc(&oneWaySource));
    EXPECT_FALSE(oneWaySource.IsConnectedDst(&oneWay));
    // This source has two destinations while the one-way end has eleven sources. Searching only
    // the shorter list would miss the connection, since the source does not list it.
    EXPECT_TRUE(oneWay.IsConnectedSrc(many[0].get()));
    EXPECT_FALSE(many[0]->IsConnectedDst(&oneWay));
}

TEST(ConnectionPoint, AcceptBitsGateConnections) {
    Named dst(0), src(1);
    // A point needs the source bit to take a source, and its peer needs the destination bit to be
    // one.
    dst.SetFlags(Point::eAcceptDst);
    EXPECT_FALSE(dst.ConnectSrc(&src, 0));
    // The destination accepts both kinds again, so the second refusal can only come from the
    // source.
    dst.SetFlags(Point::eAcceptSrc | Point::eAcceptDst);
    src.SetFlags(Point::eAcceptSrc);
    EXPECT_FALSE(dst.ConnectSrc(&src, 0));
    EXPECT_EQ(dst.GetSrcCount(), 0);
    EXPECT_EQ(src.GetDstCount(), 0);
}

TEST(ConnectionPoint, EventOrder) {
    std::vector<std::string> log;
    // Both points write to one log, which shows how their events interleave.
    Named dst(0, &log), src(1, &log);
    ASSERT_TRUE(dst.ConnectSrc(&src, 0));
    // The destination is told each stage before the source. The index is -1 until the entry
    // exists, so only the last pair of events carries position 0.
    EXPECT_EQ(log, (std::vector<std::string>{"0:0@-1", "1:1@-1", "0:2@-1", "1:3@-1", "0:4@0", "1:5@0"}));
    log.clear();
    ASSERT_TRUE(dst.DisconnectSrc(&src));
    // On a disconnect the position is known from the start, and the events after the removal still
    // report where the entry was.
    EXPECT_EQ(log, (std::vector<std::string>{"0:6@0", "1:7@0", "0:8@0", "1:9@0"}));
}

TEST(ConnectionPoint, RefusedRequestChangesNeitherEnd) {
    struct Case {
        int refuser;
        int event;
    };
    // Refuses once at the destination and once at the source. Both requests come before either
    // list is touched, so nothing has to be undone.
    const Case cases[] = {{0, Point::eRequestSrc}, {1, Point::eRequestDst}};
    for (const Case& c : cases) {
        std::vector<std::string> log;
        Named dst(0, &log), src(1, &log);
        (c.refuser == 0 ? dst : src).refuse = c.event;
        EXPECT_FALSE(dst.ConnectSrc(&src, 0));
        EXPECT_EQ(dst.GetSrcCount(), 0);
        EXPECT_EQ(src.GetDstCount(), 0);
        for (const std::string& line : log)
            EXPECT_EQ(line.find(":2@"), std::string::npos) << line; // nobody heard "adding"
    }
}

// Filters outlive the points whose views keep them.
TEST(ConnectionPoint, ViewsFollowTheParentOrder) {
    MultipleOf even(2), evenAgain(2), triple(3);
    Named dst(0);
    std::vector<std::unique_ptr<Named>> srcs;
    for (int tag = 1; tag <= 6; ++tag)
        srcs.push_back(std::make_unique<Named>(tag));
    for (int i : {0, 1, 3, 5}) // tags 1 2 4 6
        ASSERT_TRUE(dst.ConnectSrc(srcs[i].get(), 0));

    // A view made after the connections is filled from the sources already there.
    Point* evenView = dst.GetView(&even);
    EXPECT_EQ(Sources(*evenView), (std::vector<intptr_t>{2, 4, 6}));
    // An equal filter finds the existing view even though it is another object, and a null filter
    // stands for the point itself.
    EXPECT_EQ(dst.GetView(&evenAgain), evenView);
    EXPECT_EQ(dst.GetView(nullptr), &dst);
    Point* tripleView = dst.GetView(&triple);
    EXPECT_NE(tripleView, evenView);
    EXPECT_EQ(Sources(*tripleView), (std::vector<intptr_t>{6}));

    // A connect in the middle of the parent list lands at the matching place.
    ASSERT_TRUE(dst.ConnectSrcAt(2, srcs[2].get(), 0)); // tag 3 before tag 4
    EXPECT_EQ(Sources(dst), (std::vector<intptr_t>{1, 2, 3, 4, 6}));
    EXPECT_EQ(Sources(*tripleView), (std::vector<intptr_t>{3, 6}));
    Named eight(8);
    ASSERT_TRUE(dst.ConnectSrcAt(1, &eight, 0));
    // Tag 8 went in at index 1 of the parent, ahead of tag 2, so the view must put it first
    // instead of appending it.
    EXPECT_EQ(Sources(*evenView), (std::vector<intptr_t>{8, 2, 4, 6}));

    ASSERT_TRUE(dst.DisconnectSrc(srcs[3].get())); // tag 4
    EXPECT_EQ(Sources(*evenView), (std::vector<intptr_t>{8, 2, 6}));
    ASSERT_TRUE(dst.DisconnectSrc(&eight));
}

TEST(ConnectionPoint, ConnectingThroughAViewReachesTheRoot) {
    MultipleOf even(2);
    Named dst(0), src(2), odd(3);
    Point* view = dst.GetView(&even);
    // Tag 3 is odd. The point itself has no such limit, so the refusal comes from the view.
    EXPECT_FALSE(view->ConnectSrc(&odd, 0)); // the view's filter refuses
    ASSERT_TRUE(view->ConnectSrc(&src, 0));
    // The connection is held by the root and shown by the view, while the source lists a single
    // destination.
    EXPECT_EQ(Sources(dst), (std::vector<intptr_t>{2}));
    EXPECT_EQ(Sources(*view), (std::vector<intptr_t>{2}));
    EXPECT_EQ(Destinations(src), (std::vector<intptr_t>{0}));
}

TEST(ConnectionPoint, ManyViewsHaveNoFixedLimit) {
    std::vector<std::unique_ptr<MultipleOf>> filters;
    Named dst(0), src(600);
    // No two moduli are equal, so no view is shared and 300 filters make 300 views.
    for (int m = 1; m <= 300; ++m) {
        filters.push_back(std::make_unique<MultipleOf>(m));
        dst.GetView(filters.back().get());
    }
    EXPECT_EQ(dst.GetViewCount(), 300);
    ASSERT_TRUE(dst.ConnectSrc(&src, 0));
    int holding = 0;
    for (auto& f : filters)
        holding += dst.FindView(f.get())->GetSrcCount();
    // 600 has 24 divisors, and the largest, 600 itself, has no filter here.
    EXPECT_EQ(holding, 23); // the divisors of 600 up to 300
    ASSERT_TRUE(dst.DisconnectSrc(&src));
    for (auto& f : filters)
        EXPECT_EQ(dst.FindView(f.get())->GetSrcCount(), 0);
}

TEST(ConnectionPoint, MovesKeepViewsInStep) {
    struct Case {
        int from, to;
        std::vector<intptr_t> parent, evens;
    };
    // The target position is counted before the entry is taken out: 0 to 4 puts tag 1 in front of
    // tag 5, and 1 to 5 puts tag 2 at the end. Moving an odd tag leaves the even view as it was.
    const Case cases[] = {
        {0, 4, {2, 3, 4, 1, 5}, {2, 4}},
        {3, 0, {4, 1, 2, 3, 5}, {4, 2}},
        {1, 1, {1, 2, 3, 4, 5}, {2, 4}},
        {1, 5, {1, 3, 4, 5, 2}, {4, 2}},
    };
    for (const Case& c : cases) {
        MultipleOf even(2);
        Named dst(0);
        std::vector<std::unique_ptr<Named>> srcs;
        for (int tag = 1; tag <= 5; ++tag) {
            srcs.push_back(std::make_unique<Named>(tag));
            dst.ConnectSrc(srcs.back().get(), 0);
        }
        Point* view = dst.GetView(&even);
        // A move onto its own position changes nothing but still succeeds.
        EXPECT_TRUE(dst.MoveSrcAt(c.from, c.to));
        EXPECT_EQ(Sources(dst), c.parent) << c.from << "->" << c.to;
        EXPECT_EQ(Sources(*view), c.evens) << c.from << "->" << c.to;
    }
    Named dst(0);
    EXPECT_FALSE(dst.MoveSrcAt(0, 0)); // nothing to move
}

TEST(ConnectionPoint, SwapAndMoveToPositionOf) {
    Named dst(0);
    std::vector<std::unique_ptr<Named>> s;
    for (int tag = 1; tag <= 4; ++tag) {
        s.push_back(std::make_unique<Named>(tag));
        dst.ConnectSrc(s.back().get(), 0);
    }
    ASSERT_TRUE(dst.SwapSrc(0, 3));
    EXPECT_EQ(Sources(dst), (std::vector<intptr_t>{4, 2, 3, 1}));
    ASSERT_TRUE(dst.MoveSrcToPositionOf(s[1].get(), s[0].get())); // tag 2 to where tag 1 is
    // Tag 1 stood at index 3 and tag 2 takes that index. Taking tag 2 out first shifts tag 1 down,
    // so tag 2 ends up behind it.
    EXPECT_EQ(Sources(dst), (std::vector<intptr_t>{4, 3, 1, 2}));
    // With four sources index 4 is one too far, and a source cannot be moved to its own place.
    EXPECT_FALSE(dst.SwapSrc(0, 4));
    EXPECT_FALSE(dst.MoveSrcToPositionOf(s[1].get(), s[1].get()));
}

TEST(ConnectionPoint, ReplaceKeepsThePosition) {
    Named dst(0), a(1), b(2), c(3), fresh(4);
    // The casts give the braced list a single element type, which the loop needs.
    for (Point* p : {(Point*)&a, (Point*)&b, (Point*)&c})
        dst.ConnectSrc(p, 0x6);
    ASSERT_TRUE(dst.ReplaceSrc(&b, &fresh, -1));
    EXPECT_EQ(Sources(dst), (std::vector<intptr_t>{1, 4, 3}));
    // The replaced source must drop its own entry, or it would go on listing a destination that no
    // longer lists it.
    EXPECT_EQ(b.GetDstCount(), 0);
    EXPECT_EQ(Destinations(fresh), (std::vector<intptr_t>{0}));
    EXPECT_FALSE(dst.ReplaceSrc(&b, &c, -1));      // b is no longer a source
    EXPECT_FALSE(dst.ReplaceSrc(&a, nullptr, -1)); // refused before disconnecting
    EXPECT_EQ(dst.GetSrcCount(), 3);
    // Setting by index replaces the source there: tag 1 leaves, tag 2 takes index 0 and the others
    // stay.
    ASSERT_TRUE(dst.SetSrcAt(0, &b));
    EXPECT_EQ(Sources(dst), (std::vector<intptr_t>{2, 4, 3}));
}

TEST(ConnectionPoint, DestructionDisconnectsBothEnds) {
    MultipleOf any(1);
    Named dst(0), src2(2);
    {
        // Lives only in this block, so its destructor runs while dst and the view still list it.
        Named src(1);
        dst.ConnectSrc(&src, 0);
        dst.ConnectDst(&src2, 0);
        dst.GetView(&any);
        EXPECT_EQ(dst.GetView(&any)->GetSrcCount(), 1);
    }
    // Only the destroyed source has gone. The destination, which outlives the block, is still
    // connected.
    EXPECT_EQ(dst.GetSrcCount(), 0);
    EXPECT_EQ(dst.GetDstCount(), 1);
    {
        // Stands on both sides of the same peer, so its destructor has to clear an entry from each
        // of src2's lists.
        Named scoped(5);
        scoped.ConnectSrc(&src2, 0);
        scoped.ConnectDst(&src2, 0);
    }
    // The earlier connection from dst, tag 0, must survive.
    EXPECT_EQ(Sources(src2), (std::vector<intptr_t>{0}));
    EXPECT_EQ(src2.GetDstCount(), 0);
}

// Sources taken out of the middle of a long list one after the other, down
// and then up, leave the rest in order on the point and in its view, and
// each removal is told at the position it had.
TEST(ConnectionPoint, RemovalsFromTheMiddleKeepTheOrder) {
    MultipleOf even(2);
    std::vector<std::string> log;
    Named dst(0, &log);
    std::vector<std::unique_ptr<Named>> srcs;
    std::vector<intptr_t> expected;
    // Only dst has the log, so the first line after a clear is its own first event.
    for (int tag = 1; tag <= 300; ++tag) {
        srcs.push_back(std::make_unique<Named>(tag));
        ASSERT_TRUE(dst.ConnectSrc(srcs.back().get(), 0));
        expected.push_back(tag);
    }
    Point* view = dst.GetView(&even);
    // Takes the expected position before the tag leaves the model. A failed ASSERT returns from
    // the lambda only, and the test goes on.
    auto disconnect = [&](int tag) {
        const int at = static_cast<int>(std::find(expected.begin(), expected.end(), tag) - expected.begin());
        log.clear();
        ASSERT_TRUE(dst.DisconnectSrc(srcs[static_cast<size_t>(tag - 1)].get()));
        expected.erase(expected.begin() + at);
        EXPECT_EQ(log.front(), "0:6@" + std::to_string(at));
    };
    for (int tag = 200; tag > 100; tag -= 3)
        disconnect(tag);
    // Some of these tags, such as 104, went in the first pass and are skipped.
    for (int tag = 20; tag < 280; tag += 7)
        if (std::find(expected.begin(), expected.end(), tag) != expected.end())
            disconnect(tag);
    EXPECT_EQ(Sources(dst), expected);
    std::vector<intptr_t> evens;
    for (intptr_t tag : expected)
        if (tag % 2 == 0)
            evens.push_back(tag);
    EXPECT_EQ(Sources(*view), evens);
    // Removing neighbours must not have touched the entries that the remaining sources keep.
    for (intptr_t tag : expected)
        EXPECT_EQ(Destinations(*srcs[static_cast<size_t>(tag - 1)]), (std::vector<intptr_t>{0}));
}
