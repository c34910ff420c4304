// Adding, removing and setting keys, tangent multiplication and copies.
#include <gtest/gtest.h>

#include <vector>

#include "fbx/animation/kfcurve.h"
#include "tests/animation/curve_helpers.h"

namespace {

using namespace animtest;
using F = fbx::KFCurveFlags;

// KeyAdd returns the index the key ends up at, whether it goes in the middle, in front or at the
// end. A key at a time already taken replaces the old one, flags included, and the count stays the
// same.
TEST(KFCurveEditing, KeyAddInsertsInOrderOrReplaces) {
    CurvePtr curve = MakeCurve({{1, 1, kLinear}, {3, 3, kLinear}});
    // The caller's index starts at -1, meaning no known position, and receives the index of the
    // new key.
    int last = -1;
    EXPECT_EQ(curve->KeyAdd(Sec(2), ToKey(KeyDef{2, 2, kLinear}), &last), 1);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(curve->KeyAdd(Sec(0), ToKey(KeyDef{0, 0, kLinear})), 0);
    EXPECT_EQ(curve->KeyAdd(Sec(4), ToKey(KeyDef{4, 4, kLinear})), 4);
    ASSERT_EQ(curve->KeyGetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(curve->KeyGetTime(i), Sec(i));
        EXPECT_EQ(curve->KeyGetValue(i), float(i));
    }
    EXPECT_EQ(curve->KeyAdd(Sec(3), ToKey(KeyDef{3, 30, kConstant})), 3);
    EXPECT_EQ(curve->KeyGetCount(), 5);
    EXPECT_EQ(curve->KeyGetValue(3), 30.0f);
    EXPECT_EQ(curve->KeyGetFlags(3), kConstant);
    EXPECT_TRUE(curve->IsValid());
}

TEST(KFCurveEditing, InsertingAcrossBlocksKeepsEveryKey) {
    CurvePtr curve(KFCurve::Create());
    // Odd times first, then the even ones between them: every insertion
    // shifts keys across block boundaries.
    for (int i = 0; i < 100; ++i)
        curve->KeyAdd(FbxTime(2 * i + 1), ToKey(KeyDef{0, float(2 * i + 1), kLinear}));
    for (int i = 99; i >= 0; --i)
        curve->KeyAdd(FbxTime(2 * i), ToKey(KeyDef{0, float(2 * i), kLinear}));
    ASSERT_EQ(curve->KeyGetCount(), 200);
    for (int i = 0; i < 200; ++i) {
        // Value and time were given the same number, so a key whose parts were separated by a
        // shift would show up here.
        ASSERT_EQ(curve->KeyGetTime(i), FbxTime(i));
        ASSERT_EQ(curve->KeyGetValue(i), float(i));
    }
    // Runs from the back, because a removal only moves the keys behind it; the odd indices still
    // to come keep their meaning. The even times 0 to 198 remain.
    for (int i = 199; i >= 0; i -= 2)
        curve->KeyRemove(i);
    ASSERT_EQ(curve->KeyGetCount(), 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(curve->KeyGetTime(i), FbxTime(2 * i));
    EXPECT_TRUE(curve->IsValid());
}

TEST(KFCurveEditing, Removal) {
    struct Case {
        const char* what;
        int first, last; // last < 0 - 1: remove a single key with KeyRemove
        bool byTime;
        bool inclusive;
        std::vector<float> remaining;
        float defaultAfter;
    };
    // The default value is 9 beforehand and stays so while a key is left. Removing all four keys
    // replaces it with 0, the value of the first key. A reversed range succeeds but removes
    // nothing. Between 1 s and 3 s, the exclusive form removes only the key at 2 s, the inclusive
    // one also the keys at both ends.
    const Case cases[] = {
        {"one key", 1, -2, false, false, {0, 2, 3}, 9},
        {"range", 1, 2, false, false, {0, 3}, 9},
        {"every key", 0, 3, false, false, {}, 0},
        {"reversed range", 2, 1, false, false, {0, 1, 2, 3}, 9},
        {"time range without its ends", 1, 3, true, false, {0, 1, 3}, 9},
        {"time range with its ends", 1, 3, true, true, {0}, 9},
        {"time range between keys", 0, 0, true, true, {1, 2, 3}, 9},
    };
    for (const Case& c : cases) {
        CurvePtr curve = MakeCurve({{0, 0, kLinear}, {1, 1, kLinear}, {2, 2, kLinear}, {3, 3, kLinear}});
        curve->SetValue(9.0f);
        // For time ranges, first and last are seconds, except that first == 0 selects the range
        // from -1 s to 0.5 s, whose ends fall on no key.
        if (c.byTime)
            curve->KeyRemoveTimeRange(c.first == 0 ? Sec(-1) : Sec(c.first),
                                      c.first == 0 ? Sec(0.5) : Sec(c.last), c.inclusive);
        else if (c.last == -2)
            EXPECT_TRUE(curve->KeyRemove(c.first));
        else
            EXPECT_TRUE(curve->KeyRemoveRange(c.first, c.last));
        ASSERT_EQ(curve->KeyGetCount(), static_cast<int>(c.remaining.size())) << c.what;
        for (size_t i = 0; i < c.remaining.size(); ++i)
            EXPECT_EQ(curve->KeyGetValue(int(i)), c.remaining[i]) << c.what;
        EXPECT_EQ(curve->GetValue(), c.defaultAfter) << c.what;
        EXPECT_TRUE(curve->IsValid());
    }
    // Indices just outside the curve are refused. Removing the only key leaves its value, 4, as
    // the default, and the emptied curve then refuses a range.
    CurvePtr single = MakeCurve({{0, 4, kLinear}});
    EXPECT_FALSE(single->KeyRemove(1));
    EXPECT_FALSE(single->KeyRemove(-1));
    EXPECT_TRUE(single->KeyRemove(0));
    EXPECT_EQ(single->GetValue(), 4.0f);
    EXPECT_FALSE(single->KeyRemoveRange(0, 0));
}

// The slope arriving at a key is stored in the key before it. When key 1 goes, key 0 becomes that
// neighbour and has to take over the 7; with its own 1 the curve would enter the next key at
// another angle.
TEST(KFCurveEditing, RemovalKeepsTheIncomingTangentOfTheNextKey) {
    CurvePtr curve =
        MakeCurve({{0, 0, kUser, 1.0f, 1.0f}, {1, 5, kUser, 2.0f, 7.0f}, {2, 1, kUserBreak, 3.0f}, {3, 0}});
    const float incoming = curve->KeyComputeLeftDerivative(2);
    ASSERT_EQ(incoming, 7.0f);
    curve->KeyRemove(1);
    // The former key 2 is now key 1. Its own outgoing slope, 3, must not change.
    EXPECT_EQ(curve->KeyComputeLeftDerivative(1), incoming);
    EXPECT_EQ(curve->KeyComputeRightDerivative(1), 3.0f);
}

// KeyAppendFast only adds at the end: a time before the last key is refused with -1 and leaves the
// count and the update counter alone.
TEST(KFCurveEditing, AppendFast) {
    CurvePtr curve(KFCurve::Create());
    EXPECT_EQ(curve->KeyAppendFast(Sec(1), 1.0f), 0);
    EXPECT_EQ(curve->KeyAppendFast(Sec(1), 2.0f), 1); // an equal time is taken
    EXPECT_EQ(curve->KeyAppendFast(Sec(0), 3.0f), -1);
    EXPECT_EQ(curve->KeyGetCount(), 2);
    EXPECT_EQ(curve->KeyGetAttribute(0), fbx::KFCurveGetDefaultAttribute());
    EXPECT_EQ(curve->GetUpdateCounter(), 2u);
    // Equal times give a zero span that evaluation must survive.
    curve->KeyAppendFast(Sec(2), 4.0f);
    for (double s : {0.5, 1.0, 1.5, 2.5})
        EXPECT_TRUE(std::isfinite(curve->Evaluate(Sec(s))));
    // Key 1 has the same time as key 0, so a plain difference quotient would divide by zero.
    EXPECT_TRUE(std::isfinite(curve->KeyComputeLeftDerivative(1)));
}

// The setters run one after another on the same two keys, so the later checks build on the state
// left by the earlier ones.
TEST(KFCurveEditing, KeySetters) {
    CurvePtr curve = MakeCurve({{0, 0, kLinear}, {1, 1, kLinear | F::WeightedRight}});
    curve->KeySetInterpolation(1, F::Cubic);
    EXPECT_EQ(curve->KeyGetFlags(1) & F::InterpolationMask, F::Cubic);
    EXPECT_EQ(curve->KeyGetFlags(1) & F::WeightedMask, 0u); // becoming Cubic resets the weights
    curve->KeySetConstantMode(0, F::ConstantNext);
    EXPECT_TRUE(curve->KeyGetFlags(0) & F::ConstantNext);
    curve->KeySetBreak(1, true);
    EXPECT_TRUE(curve->KeyGetFlags(1) & F::GenericBreak);
    curve->KeySetTangentWeightMode(1, F::WeightedNextLeft);
    EXPECT_EQ(curve->KeyGetFlags(1) & F::WeightedMask, F::WeightedNextLeft);
    curve->KeySetTangentVelocityMode(1, F::VelocityRight, F::VelocityRight);
    EXPECT_EQ(curve->KeyGetFlags(1) & F::VelocityMask, F::VelocityRight);
    // Word 2 is written as a raw float here, over the weights that a user key would keep there.
    curve->KeySetDataWord(1, 2, 0.75f);
    EXPECT_EQ(curve->KeyGetAttribute(1)->GetFloat(2), 0.75f);
    // Replaces the whole flag word, so the break, weight and velocity flags set above must be
    // gone.
    curve->KeySetTCB(1, Sec(2), 5.0f, 0.1f, 0.2f, 0.3f);
    EXPECT_EQ(curve->KeyGetFlags(1), kTcb);
    EXPECT_EQ(curve->KeyGetAttribute(1)->GetFloat(2), 0.3f);
    EXPECT_EQ(curve->KeyGetTime(1), Sec(2));
    // The weights 0.5 and 0.25 become 4999 and 2499 on the 9999 scale, right in the low half and
    // left in the high half. The left one is stored although only the right flag is set. The
    // expected flags also contain the time-independent bit, which the call does not pass.
    curve->KeySetAll(0, Sec(0), 2.0f, F::Cubic, F::TangeantAuto, 10.0f, 20.0f, F::WeightedRight, 0.5f, 0.25f,
                     0.0f, 0.0f);
    EXPECT_EQ(curve->KeyGetFlags(0), kAuto | F::WeightedRight);
    EXPECT_EQ(curve->KeyGetAttribute(0)->GetFloat(1), 20.0f);
    EXPECT_EQ(curve->KeyGetAttribute(0)->mData[2], 4999u | (2499u << 16));
}

// Negating every value and every key's tangents negates the curve
// everywhere, whatever the mix of tangent modes: slopes are multiplied,
// auto values (which follow the values) are not.
TEST(KFCurveEditing, MultiplyingTangentsFollowsScaledValues) {
    CurvePtr curve = MakeCurve({
        {0, 0, kUser, 1.5f, 2.0f},
        {1, 2, kPlainAuto, 30.0f, -60.0f},
        {2, 1, kUser, -1.0f, 0.5f},
        {3, 4, kUserBreak, 2.0f, 3.0f},
        {4, 3, kAuto},
        Tcb(5, 5, 0.2f, 0.1f, -0.3f),
        {6, 2, kUser, 1.0f, 1.0f},
        {7, 2, kLinear},
        {8, 0, kConstant},
        {9, 1, kPlainAuto, 10.0f},
        {10, 0},
    });
    // The copy shares its attribute records with the original, so each KeyMultTangents has to
    // separate the record before writing to it.
    CurvePtr negated(curve->Copy());
    negated->KeyModifyBegin();
    for (int i = 0; i < negated->KeyGetCount(); ++i) {
        negated->KeySetValue(i, -negated->KeyGetValue(i));
        negated->KeyMultTangents(i, -1.0f);
    }
    negated->KeyModifyEnd();
    // Steps of 0.125 visit each key and seven points between neighbours, plus times before the
    // first key and after the last. The comparison is exact, since changing the sign of a float
    // loses nothing.
    for (double s = -0.5; s < 10.5; s += 0.125)
        EXPECT_EQ(negated->Evaluate(Sec(s)), -curve->Evaluate(Sec(s))) << s;
    // The original's records were shared with the copy and stay as they were.
    EXPECT_EQ(curve->KeyGetAttribute(0)->GetFloat(0), 1.5f);
}

// A user key has both of its stored slopes multiplied. An auto key takes its slope from the
// values, so the call must be a true no-op there: the data stays, and so does the update counter.
TEST(KFCurveEditing, MultiplyingTangentsOfSingleKeys) {
    CurvePtr user = MakeCurve({{0, 0, kUser, 2.0f, 3.0f}, {1, 1, kUser}});
    user->KeyMultTangents(0, -1.0f);
    EXPECT_EQ(user->KeyGetAttribute(0)->GetFloat(0), -2.0f);
    EXPECT_EQ(user->KeyGetAttribute(0)->GetFloat(1), -3.0f);
    CurvePtr automatic = MakeCurve({{0, 0, kAuto, 2.0f, 3.0f}, {1, 1, kAuto}});
    const uint32_t before = automatic->GetUpdateCounter();
    automatic->KeyMultTangents(0, -1.0f);
    automatic->KeyMultTangents(0, 1.0f);
    EXPECT_EQ(automatic->GetUpdateCounter(), before);
    EXPECT_EQ(automatic->KeyGetAttribute(0)->GetFloat(0), 2.0f);
}

TEST(KFCurveEditing, Copies) {
    CurvePtr curve = MakeCurve({{0, 1, kUser, 1}, {1, 2, kLinear}, {2, 3, kConstant}});
    curve->SetValue(5.0f);
    curve->SetPostExtrapolation(KFCurve::eMirrorRepetition);
    curve->SetUserInt(11);
    // A copy bounded by times takes over the settings but no keys, even though two keys lie within
    // the bounds.
    CurvePtr bounded(curve->Copy(Sec(0), Sec(1)));
    EXPECT_EQ(bounded->KeyGetCount(), 0);
    EXPECT_EQ(bounded->GetValue(), 5.0f);
    EXPECT_EQ(bounded->GetUserInt(), 11);

    CurvePtr target = MakeCurve({{7, 7}});
    // The key that target held at 7 s is dropped. The new keys point to the records of the source,
    // so each record counts one reference per curve.
    target->CopyFrom(*curve, true);
    ASSERT_EQ(target->KeyGetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(target->KeyGetAttribute(i), curve->KeyGetAttribute(i));
        EXPECT_EQ(curve->KeyGetAttribute(i)->mRefCount, 2u);
        EXPECT_EQ(target->KeyGetValue(i), curve->KeyGetValue(i));
    }
    EXPECT_EQ(target->GetPostExtrapolation(), KFCurve::eMirrorRepetition);
    // A write to the copy leaves the original's shared record alone.
    target->KeySetDataFloat(0, 0, 9.0f);
    EXPECT_EQ(curve->KeyGetAttribute(0)->GetFloat(0), 1.0f);
    // A curve copied onto itself stays as it is.
    curve->CopyFrom(*curve, true);
    EXPECT_EQ(curve->KeyGetCount(), 3);
    // Key 1 is still shared with target; only key 0 was separated by the write above.
    EXPECT_EQ(curve->KeyGetAttribute(1)->mRefCount, 2u);

    CurvePtr settings = MakeCurve({{0, 0}});
    // With false, only the settings come over, and the target's own key is removed as well.
    settings->CopyFrom(*curve, false);
    EXPECT_EQ(settings->KeyGetCount(), 0);
    EXPECT_EQ(settings->GetValue(), 5.0f);
}

// The key's time comes along with its value and record, so the call is refused when that time
// would break the order of the target's keys. The two curves then share the record itself, not a
// copy of its contents.
TEST(KFCurveEditing, KeySetFromCurveSharesTheRecord) {
    CurvePtr source = MakeCurve({{0, 1, kUser, 4.0f}, {5, 2, kLinear}});
    CurvePtr curve = MakeCurve({{0, 0, kLinear}, {1, 1, kLinear}});
    EXPECT_TRUE(curve->KeySetFromCurve(1, *source, 0) == false); // time 0 is not after key 0
    EXPECT_TRUE(curve->KeySetFromCurve(1, *source, 1));
    EXPECT_EQ(curve->KeyGetAttribute(1), source->KeyGetAttribute(1));
    EXPECT_EQ(curve->KeyGetTime(1), Sec(5));
    // The source has two keys, so index 7 does not exist.
    EXPECT_FALSE(curve->KeySetFromCurve(0, *source, 7));
}

} // namespace
