// Keying on the curve's shape, keying the cached value, range replacement.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fbx/animation/kfcurve.h"
#include "tests/animation/curve_helpers.h"

namespace {

using namespace animtest;
using F = fbx::KFCurveFlags;

TEST(KFCurveKeying, InsertKeepsTheShape) {
    struct Case {
        const char* what;
        std::vector<KeyDef> keys;
        double at;
        double tolerance; // of the shape elsewhere; negative: not kept
    };
    const Case cases[] = {
        {"linear", {{0, 0, kLinear}, {1, 10, kLinear}, {2, 4, kLinear}}, 0.3, 1e-5},
        {"constant", {{0, 3, kConstant}, {1, 10, kConstant}}, 0.5, 0.0},
        // Time-independent auto tangents follow their neighbours, the new key
        // among them: only the values at the keys stay.
        {"auto cubic", {{0, 0}, {1, 10}, {2, 4}, {3, 6}}, 1.4, -1},
        // A cubic segment is fixed by its end values and derivatives, which the
        // new key takes from the curve: the shape stays.
        {"user cubic", {{0, 0, kUser, 3.0f, 1.0f}, {1, 1, kUser, 1.0f, -2.0f}, {2, 0, kUser}}, 0.5, 1e-5},
        {"before the first key", {{1, 1, kLinear}, {2, 5, kLinear}}, 0.5, 1e-5},
    };
    for (const Case& c : cases) {
        CurvePtr curve = MakeCurve(c.keys);
        CurvePtr original(curve->Copy());
        const float expected = curve->Evaluate(Sec(c.at));
        const int index = curve->KeyInsert(Sec(c.at));
        ASSERT_GE(index, 0) << c.what;
        EXPECT_EQ(curve->KeyGetCount(), static_cast<int>(c.keys.size()) + 1) << c.what;
        EXPECT_EQ(curve->KeyGetTime(index), Sec(c.at)) << c.what;
        EXPECT_EQ(curve->KeyGetValue(index), expected) << c.what;
        EXPECT_EQ(curve->Evaluate(Sec(c.at)), expected) << c.what;
        // The other keys keep their values, and the curve stays near its shape.
        for (const KeyDef& key : c.keys)
            EXPECT_EQ(curve->Evaluate(Sec(key.seconds)), key.value) << c.what;
        for (double s = c.keys.front().seconds; c.tolerance >= 0 && s <= c.keys.back().seconds; s += 0.05)
            EXPECT_NEAR(curve->Evaluate(Sec(s)), original->Evaluate(Sec(s)), c.tolerance)
                << c.what << " at " << s;
    }
}

TEST(KFCurveKeying, InsertAtExistingTimesAndAtTheEnds) {
    CurvePtr curve = MakeCurve({{0, 0, kLinear}, {1, 10, kLinear}});
    EXPECT_EQ(curve->KeyInsert(Sec(1)), 1);
    EXPECT_EQ(curve->KeyGetCount(), 2);
    curve->SetPostExtrapolation(KFCurve::eKeepSlope);
    curve->SetPostExtrapolationCount(KFCurve::kUnlimited);
    EXPECT_EQ(curve->KeyInsert(Sec(2)), 2);
    EXPECT_EQ(curve->KeyGetValue(2), 20.0f);
    EXPECT_EQ(curve->KeyGetFlags(2), kAuto);

    CurvePtr empty(KFCurve::Create());
    empty->SetValue(6.0f);
    EXPECT_EQ(empty->KeyInsert(Sec(3)), 0);
    EXPECT_EQ(empty->KeyGetCount(), 1);
    EXPECT_EQ(empty->KeyGetValue(0), 6.0f);
}

TEST(KFCurveKeying, KeyFromCache) {
    CurvePtr curve = MakeCurve({{0, 0, kLinear}, {2, 2, kLinear}});
    EXPECT_FALSE(curve->KeyFromCache(nullptr, F::Linear, 0, 0, true)); // nothing cached
    curve->CacheSet(Sec(1), 5.0);
    EXPECT_TRUE(curve->KeyFromCache(nullptr, F::Linear, 0, 0, true));
    ASSERT_EQ(curve->KeyGetCount(), 3);
    EXPECT_EQ(curve->KeyGetValue(1), 5.0f);
    // Keying onto an existing key without override keeps its attribute.
    curve->CacheSet(Sec(2), 7.0);
    EXPECT_TRUE(curve->KeyFromCache(nullptr, F::Cubic, F::TangeantUser, 0, false));
    EXPECT_EQ(curve->KeyGetCount(), 3);
    EXPECT_EQ(curve->KeyGetValue(2), 7.0f);
    EXPECT_EQ(curve->KeyGetFlags(2) & F::InterpolationMask, F::Linear);
    // A TCB request gives a TCB key with zero parameters.
    curve->CacheSet(Sec(3), 1.0);
    EXPECT_TRUE(curve->KeyFromCache(nullptr, F::Cubic, F::TangeantTCB, 0, true));
    EXPECT_EQ(curve->KeyGetFlags(3) & F::TangentMask, F::TangeantTCB);
    // Only continuity 0 is keyed.
    curve->CacheSet(Sec(4), 1.0);
    EXPECT_FALSE(curve->KeyFromCache(nullptr, F::Cubic, F::TangeantAuto, 0x100000, true));
}

TEST(KFCurveKeying, ReplaceARange) {
    CurvePtr curve = MakeCurve(
        {{0, 0, kLinear}, {10, 10, kLinear}, {15, 15, kLinear}, {20, 20, kLinear}, {30, 30, kLinear}});
    CurvePtr other = MakeCurve({{0, 100, kUser}, {5, 105, kUser}, {15, 115, kConstant}});
    curve->Replace(*other, Sec(10), Sec(20), true, false, FbxTime(0));
    ASSERT_EQ(curve->KeyGetCount(), 3);
    EXPECT_EQ(curve->KeyGetTime(0), Sec(0));
    EXPECT_EQ(curve->KeyGetTime(1), Sec(15));
    EXPECT_EQ(curve->KeyGetValue(1), 115.0f);
    EXPECT_EQ(curve->KeyGetAttribute(1), other->KeyGetAttribute(2));
    EXPECT_EQ(curve->KeyGetTime(2), Sec(30));

    // With an offset the other curve's keys move into this one.
    CurvePtr shifted = MakeCurve({{0, 0, kLinear}, {100, 1, kLinear}});
    shifted->Replace(*other, FbxTime(KFCurve::kOpenStart), FbxTime(KFCurve::kOpenStop), false, false,
                     Sec(40));
    ASSERT_EQ(shifted->KeyGetCount(), 5);
    EXPECT_EQ(shifted->KeyGetTime(1), Sec(40));
    EXPECT_EQ(shifted->KeyGetTime(3), Sec(55));
    EXPECT_EQ(shifted->KeyGetValue(3), 115.0f);
}

TEST(KFCurveKeying, ReplaceWithScaleAndOffset) {
    CurvePtr source = MakeCurve({{0, 2, kLinear}, {5, 2, kLinear}, {10, 2, kLinear}});
    CurvePtr scaled(KFCurve::Create());
    scaled->ReplaceWithScale(*source, Sec(0), Sec(10), 1.0f, 0.0f, false, false, FbxTime(0));
    ASSERT_EQ(scaled->KeyGetCount(), 3);
    EXPECT_EQ(scaled->KeyGetValue(0), 2.0f);
    EXPECT_EQ(scaled->KeyGetValue(1), 1.0f);
    EXPECT_EQ(scaled->KeyGetValue(2), 0.0f);

    CurvePtr other = MakeCurve({{1, 0.5f, kUser, 2.0f, 3.0f}, {2, 0.5f, kUser}});
    CurvePtr curve = MakeCurve({{0, 0, kUser, 1.0f, 1.0f}, {5, 1, kLinear}, {6, 1, kLinear}});
    // An open start leaves the first key added its own tangents.
    curve->ReplaceWithOffset(*other, FbxTime(KFCurve::kOpenStart), Sec(2), 2.0f, 10.0f, true, false, true,
                             false, FbxTime(0));
    ASSERT_EQ(curve->KeyGetCount(), 5);
    EXPECT_EQ(curve->KeyGetValue(1), 1.5f);
    EXPECT_EQ(curve->KeyGetAttribute(1)->GetFloat(0), -2.0f);
    EXPECT_EQ(curve->KeyGetAttribute(0)->GetFloat(1), -1.0f); // the key before the first added
    EXPECT_EQ(curve->KeyGetValue(3), 11.0f);                  // keys after: value + afterOffset
    EXPECT_EQ(other->KeyGetAttribute(0)->GetFloat(0), 2.0f);  // the other curve's record is untouched
}

TEST(KFCurveKeying, ReplaceByAnEmptyCurveHoldsTheEnds) {
    CurvePtr curve = MakeCurve({{0, 0, kLinear}, {10, 10, kLinear}, {20, 20, kLinear}});
    CurvePtr empty(KFCurve::Create());
    empty->SetValue(-1.0f);
    curve->Replace(*empty, Sec(5), Sec(15), true, true, FbxTime(0));
    EXPECT_EQ(curve->Evaluate(Sec(10)), -1.0f);
    EXPECT_NEAR(curve->Evaluate(Sec(2)), 2.0f, 1e-4);
    EXPECT_NEAR(curve->Evaluate(Sec(18)), 18.0f, 1e-4);
    for (int i = 0; i < curve->KeyGetCount(); ++i)
        EXPECT_TRUE(curve->KeyGetTime(i) < Sec(5) || curve->KeyGetTime(i) > Sec(15) ||
                    curve->KeyGetValue(i) == -1.0f);
}

} // namespace
