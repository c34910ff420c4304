// Weights, velocities, selection, bulk value operations and key-sequence inspection.
#include <gtest/gtest.h>

#include <vector>

#include "fbx/animation/kfcurve.h"
#include "tests/animation/curve_helpers.h"

namespace {

using namespace animtest;
using F = fbx::KFCurveFlags;

TEST(KFCurveAccessors, NeutralWeightsAndVelocities) {
    // Key 0 stores weights of 9000 and a velocity word of 500, but its flags enable neither. The
    // getters must go by the flags and answer 1/3 and 0, not the stored numbers.
    CurvePtr curve = MakeCurve({{0, 0, kUser, 0, 0, 9000 | (9000u << 16), 500}, {1, 1, kUser}});
    EXPECT_FLOAT_EQ(curve->KeyGetRightTangentWeight(0), 1.0f / 3); // no weight flag
    EXPECT_FLOAT_EQ(curve->KeyGetLeftTangentWeight(1), 1.0f / 3);
    EXPECT_FLOAT_EQ(curve->KeyGetLeftTangentWeight(0), 1.0f / 3);
    EXPECT_FLOAT_EQ(curve->KeyGetRightTangentWeight(1), 1.0f / 3);
    EXPECT_EQ(curve->KeyGetRightTangentVelocity(0), 0.0f);
    EXPECT_EQ(curve->KeyGetRightTangentVelocity(1), 0.0f);
    EXPECT_FALSE(curve->KeyIsLeftTangentWeighted(0));
    EXPECT_FALSE(curve->KeyIsRightTangentWeighted(1));
}

TEST(KFCurveAccessors, WeightSetters) {
    struct Case {
        float weight;
        bool adjust;
        uint16_t stored;
        float slope;
    };
    // Weights are stored as integers on a scale of 9999, with the fraction cut off: 0.5 gives
    // 4999.5 and is kept as 4999. The ends are limited, so 1.0 is kept as 9899, about 0.99, and 0
    // as 1. With adjust set, the slope makes up for the cut: 0.005 gives 49.995, kept as 49, and
    // the slope 2 grows by 49.995 / 49.
    const Case cases[] = {
        {1.0f, true, 9899, 2.0f},
        {0.005f, true, 49, static_cast<float>(2.0f * (0.005f * 9999.0 / 49))},
        {0.0f, false, 1, 2.0f},
        {0.5f, false, 4999, 2.0f},
    };
    for (const Case& c : cases) {
        CurvePtr curve = MakeCurve({{0, 0, kUser, 2.0f, 2.0f}, {1, 1, kUser}});
        curve->KeySetRightTangentWeight(0, c.weight, c.adjust);
        EXPECT_TRUE(curve->KeyIsRightTangentWeighted(0));
        EXPECT_EQ(curve->KeyGetAttribute(0)->GetHalf(2, 0), c.stored) << c.weight;
        EXPECT_FLOAT_EQ(curve->KeyGetAttribute(0)->GetFloat(0), c.slope) << c.weight;
        // The left side of key 1 is kept in the record of key 0: its weight in the high half of
        // word 2, its slope in float 1. That is why the checks below still read attribute 0.
        curve->KeySetLeftTangentWeight(1, c.weight, c.adjust);
        EXPECT_TRUE(curve->KeyIsLeftTangentWeighted(1));
        EXPECT_EQ(curve->KeyGetAttribute(0)->GetHalf(2, 1), c.stored) << c.weight;
        EXPECT_FLOAT_EQ(curve->KeyGetAttribute(0)->GetFloat(1), c.slope) << c.weight;
    }
    // The left setter refuses a TCB key before; the right setter does not test for TCB.
    CurvePtr tcb = MakeCurve({Tcb(0, 0, 0, 0, 0), {1, 1, kUser}});
    tcb->KeySetLeftTangentWeight(1, 0.5f);
    EXPECT_FALSE(tcb->KeyIsLeftTangentWeighted(1));
    tcb->KeySetRightTangentWeight(0, 0.5f);
    EXPECT_TRUE(tcb->KeyGetFlags(0) & F::WeightedRight);
}

// Several keys can point to one attribute record, so a setter has to give its key a separate
// record before writing. Both values of adjust are run because adjusting writes the slope as well
// as the weight.
TEST(KFCurveAccessors, WeightSettersNeverWriteASharedRecord) {
    for (bool adjust : {false, true}) {
        CurvePtr curve = MakeUniformCurve(4, kUser | F::WeightedRight, 0.001f);
        curve->KeyShareAttributes(0, 3);
        const fbx::KFCurveKeyAttribute* shared = curve->KeyGetAttribute(0);
        // The range is inclusive: keys 0 to 3 make four references. Keys 0, 2 and 3 still hold the
        // record after key 1 leaves it, so the pointer stays valid for the checks below.
        ASSERT_EQ(shared->mRefCount, 4u);
        curve->KeySetRightTangentWeight(1, 0.005f, adjust);
        EXPECT_NE(curve->KeyGetAttribute(1), shared);
        EXPECT_EQ(shared->GetHalf(2, 0), 3333);
        EXPECT_EQ(shared->GetFloat(0), 0.001f);
        EXPECT_EQ(curve->KeyGetAttribute(1)->GetHalf(2, 0), 49);
    }
}

TEST(KFCurveAccessors, VelocitySetters) {
    CurvePtr curve = MakeCurve({{0, 0, kUser}, {1, 1, kUser}, {2, 0, kUser}});
    curve->KeySetRightTangentVelocity(0, 0.5f);
    curve->KeySetLeftTangentVelocity(2, 0.25f);
    EXPECT_TRUE(curve->KeyIsRightTangentVelocity(0));
    EXPECT_NEAR(curve->KeyGetRightTangentVelocity(0), 0.5f, 1e-4);
    EXPECT_TRUE(curve->KeyIsLeftTangentVelocity(2));
    EXPECT_NEAR(curve->KeyGetLeftTangentVelocity(2), 0.25f, 1e-4);
    // Switching the mode off is enough for the getter to answer 0 again.
    curve->KeySetRightTangentVelocityMode(0, false);
    EXPECT_EQ(curve->KeyGetRightTangentVelocity(0), 0.0f);
    curve->KeySetRightTangentVelocity(2, 0.5f); // the last key has no right side
    EXPECT_FALSE(curve->KeyGetFlags(2) & F::VelocityRight);
}

// Selection is kept in the flags of the attribute records, which other curves may share. Selecting
// must therefore move the keys of this curve to another record and leave the default record, the
// second curve and the earlier copy untouched.
TEST(KFCurveAccessors, SelectionChangesOnlyThisCurve) {
    // Keys appended fast use the process-wide default record.
    CurvePtr curve(KFCurve::Create());
    CurvePtr other(KFCurve::Create());
    for (int i = 0; i < 20; ++i)
        curve->KeyAppendFast(Sec(i), float(i));
    for (int i = 0; i < 3; ++i)
        other->KeyAppendFast(Sec(i), float(i));
    // Without this sharing at the start, the checks below would pass without proving anything.
    ASSERT_EQ(curve->KeyGetAttribute(5), fbx::KFCurveGetDefaultAttribute());
    ASSERT_EQ(other->KeyGetAttribute(0), fbx::KFCurveGetDefaultAttribute());
    CurvePtr copy(curve->Copy());

    curve->KeySelectAll();
    EXPECT_EQ(curve->KeyGetSelectionCount(), 20);
    EXPECT_EQ(other->KeyGetSelectionCount(), 0);
    EXPECT_EQ(copy->KeyGetSelectionCount(), 0);
    EXPECT_EQ(fbx::KFCurveGetDefaultAttribute()->mFlags, 0x2108u);
    // The selected keys still share one record among themselves.
    EXPECT_EQ(curve->KeyGetAttribute(0), curve->KeyGetAttribute(19));

    curve->KeyUnselectAll();
    EXPECT_EQ(curve->KeyGetSelectionCount(), 0);
    // Now the other curve is selected, and a change of flags on the first one must not reach it.
    other->KeySelectAll();
    curve->KeyShowTangentsOff();
    EXPECT_EQ(other->KeyGetSelectionCount(), 3);
}

TEST(KFCurveAccessors, ValuesOfManyKeys) {
    struct Case {
        const char* what;
        int keys;
        bool selectedOnly;
        float defaultAfter;
        float firstAfter;
    };
    // No key is ever selected here, so the selectedOnly rows change no key. They also leave the
    // curve's default value at 1, while the unrestricted rows double it, with or without keys.
    const Case cases[] = {
        {"scale without keys", 0, false, 2.0f, 0.0f},
        {"scale selected without keys", 0, true, 1.0f, 0.0f},
        {"scale all keys", 2, false, 2.0f, 2.0f},
        {"scale selected keys", 2, true, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        CurvePtr curve(KFCurve::Create());
        curve->SetValue(1.0f);
        for (int i = 0; i < c.keys; ++i)
            curve->KeyAdd(Sec(i), ToKey(KeyDef{double(i), 1.0f, kLinear}));
        EXPECT_TRUE(curve->ValuesScale(c.selectedOnly, 2.0f));
        EXPECT_EQ(curve->GetValue(), c.defaultAfter) << c.what;
        if (c.keys) {
            EXPECT_EQ(curve->KeyGetValue(0), c.firstAfter) << c.what;
        }
    }
    CurvePtr curve = MakeCurve({{0, 1, kUser, 2.0f, 3.0f}, {1, 2, kUser}, {2, 3, kLinear}});
    // Values and slopes are both negated. The left derivative of key 1 comes from the second slope
    // of key 0, so 3 becomes -3.
    curve->ValuesAndTangentsScale(false, -1.0f);
    EXPECT_EQ(curve->KeyGetValue(1), -2.0f);
    EXPECT_EQ(curve->KeyComputeRightDerivative(0), -2.0f);
    EXPECT_EQ(curve->KeyComputeLeftDerivative(1), -3.0f);
    curve->ValuesSet(false, 5.0f);
    EXPECT_EQ(curve->KeyGetValue(2), 5.0f);
    std::vector<int> found;
    curve->KeySetValue(1, 7.0f);
    // The values are now 5, 7 and 5, so keys 0 and 2 match. The index bounds -5 and 99 lie outside
    // the curve, which the search has to tolerate.
    curve->KeyFindInValueRange(found, -5, 99, 4.5, 5.5);
    EXPECT_EQ(found, (std::vector<int>{0, 2}));
}

TEST(KFCurveAccessors, SamplingKind) {
    struct Case {
        std::vector<FbxLongLong> ticks;
        std::vector<uint32_t> flags;
        int kind;
    };
    // Evenly spaced keys of a suitable kind give 2, uneven ones 1, and user keys or a mix of
    // linear and auto keys 0. Gaps of 10 and 11 ticks still count as even, 10 and 12 do not. A
    // single linear key has no gap to measure and gives 1.
    const Case cases[] = {
        {{0, 10, 21}, {kLinear, kLinear, kLinear}, 2},
        {{0, 10, 22}, {kLinear, kLinear, kLinear}, 1},
        {{0, 10}, {kAuto, kLinear}, 0},
        {{0, 10}, {kLinear, kAuto}, 0},
        {{0, 10, 20}, {kAuto, kAuto, kAuto | F::GenericBreak}, 2},
        {{0, 10}, {kUser, kUser}, 0},
        {{5}, {kLinear}, 1},
    };
    for (const Case& c : cases) {
        CurvePtr curve(KFCurve::Create());
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            KFCurveKey key;
            key.mTime = c.ticks[i];
            key.mFlags = c.flags[i];
            curve->KeyAdd(FbxTime(c.ticks[i]), key);
        }
        FbxTime first, period;
        EXPECT_EQ(curve->GetSamplingKind(first, period), c.kind) << c.ticks.size() << " keys";
        EXPECT_EQ(first, FbxTime(c.ticks[0]));
    }
}

TEST(KFCurveAccessors, KeySequenceInspection) {
    CurvePtr curve = MakeCurve({{0, 0}, {1, 1}, {2, 2}, {4, 3}, {5, 4}});
    curve->SetPreExtrapolationCount(2);
    curve->SetPostExtrapolationCount(1);
    // Each repetition adds one key fewer than the curve has, as neighbouring repetitions meet at a
    // key: 5 + 2 * 4 + 1 * 4 = 17.
    EXPECT_EQ(curve->GetTotalKeyCount(), 17u);
    FbxTime average, smallest, largest;
    // The gaps are 1, 1, 2 and 1 seconds, so the average is 5 / 4.
    curve->KeyGetPeriods(average, smallest, largest);
    EXPECT_EQ(average, Sec(1.25));
    EXPECT_EQ(smallest, Sec(1));
    EXPECT_EQ(largest, Sec(2));
    EXPECT_TRUE(curve->HasDefaultAutoKeys());

    struct Case {
        int index, zone, key;
    };
    curve->SetPreExtrapolation(KFCurve::eRepetition);
    curve->SetPostExtrapolation(KFCurve::eConstant);
    // Zones 0 and 4 lie outside the total range. Indices 0 to 7 are the repetitions before the
    // curve, 8 to 12 its own keys and 13 to 16 the part after it. Index 5 is the second key of the
    // second repetition, 5 - 4 = 1; the constant side answers with the last key, 4.
    const Case cases[] = {{-1, 0, 0}, {0, 1, 0}, {5, 1, 1}, {8, 2, 0}, {12, 2, 4}, {13, 3, 4}, {17, 4, 4}};
    for (const Case& c : cases) {
        int zone = -1;
        EXPECT_EQ(curve->MapTotalKeyIndex(c.index, zone), c.key) << c.index;
        EXPECT_EQ(zone, c.zone) << c.index;
    }
    CurvePtr single = MakeCurve({{0, 0}});
    // One key has no gap, which is reported as an infinite average.
    single->KeyGetPeriods(average, smallest, largest);
    EXPECT_EQ(average, FbxTime(FbxTime::kInfinite));
}

} // namespace
