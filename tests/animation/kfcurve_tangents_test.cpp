// Derivatives at keys in every tangent mode, auto values and their
// conversions, clamping, TCB, and the tangent setters.
#include <gtest/gtest.h>

#include <vector>

#include "fbx/animation/kfcurve.h"
#include "fbx/animation/kfcurve_tangent_math.h"
#include "tests/animation/curve_helpers.h"

namespace {

using namespace animtest;
using F = fbx::KFCurveFlags;

// Each case builds a small curve and reads both sides of one key. The left slope is not stored
// with the key itself: it comes from the segment before, so it depends on the mode of the previous
// key as much as on the mode of this one.
TEST(KFCurveTangents, DerivativesAtKeys) {
    struct Case {
        const char* what;
        std::vector<KeyDef> keys;
        int key;
        float left, right;
    };
    // Clamping flattens a key that has a neighbour of equal value. Without it, the middle key of
    // 0, 10, 10 at 0, 1 and 2 s would get (10 - 0) / 2 = 5 instead of 0.
    const uint32_t clamped = kAuto | F::GenericClamp;
    // In a user key the fourth field is its right slope and the fifth the left slope of the next
    // key, which is how 2.5 and -3 end up on the two sides of key 1. Time-independent auto gives
    // (10 - 0) / (3 - 0), plain auto (10 + 0) / 2. The TCB cases have slopes 2 before and 4 after
    // the key: zero parameters give the mean 3, full tension scales it to 0, continuity 1 puts 4
    // on the left and 2 on the right, and bias 1 keeps just the 2.
    const Case cases[] = {
        {"time-independent auto: slope between the neighbours",
         {{0, 0}, {1, 10}, {3, 10}},
         1,
         10.0f / 3,
         10.0f / 3},
        {"time-independent auto, first key", {{0, 0}, {1, 10}, {3, 10}}, 0, 10.0f, 10.0f},
        {"plain auto 0: mean of the neighbour slopes",
         {{0, 0, kPlainAuto}, {1, 10, kPlainAuto}, {3, 10, kPlainAuto}},
         1,
         5.0f,
         5.0f},
        {"clamped next to an equal value", {{0, 0}, {1, 10}, {2, 10, clamped}}, 2, 0.0f, 0.0f},
        {"clamped key between a rise and a plateau", {{0, 0}, {1, 10, clamped}, {2, 10}}, 1, 0.0f, 0.0f},
        {"user slopes",
         {{0, 0, kUser, 0.0f, 2.5f}, {1, 1, kUserBreak, -3.0f}, {2, 0, kLinear}},
         1,
         2.5f,
         -3.0f},
        {"after a linear key", {{0, 0, kLinear}, {1, 2, kUser, 7.0f}, {2, 0}}, 1, 2.0f, 7.0f},
        {"after a constant key", {{0, 0, kConstant}, {1, 2, kUser, 7.0f}, {2, 0}}, 1, 0.0f, 7.0f},
        {"TCB after a cubic key, zero parameters",
         {{0, 0, kUser}, Tcb(1, 2, 0, 0, 0), {2, 6, kLinear}},
         1,
         3.0f,
         3.0f},
        {"TCB with full tension", {{0, 0, kUser}, Tcb(1, 2, 1, 0, 0), {2, 6, kLinear}}, 1, 0.0f, 0.0f},
        {"TCB continuity breaks the tangent",
         {{0, 0, kUser}, Tcb(1, 2, 0, 1, 0), {2, 6, kLinear}},
         1,
         4.0f,
         2.0f},
        {"TCB bias", {{0, 0, kUser}, Tcb(1, 2, 0, 0, 1), {2, 6, kLinear}}, 1, 2.0f, 2.0f},
        {"user key after a TCB key takes its own slope",
         {Tcb(0, 0, 0, 0, 0), {1, 1, kUser, 6.0f}, {2, 0}},
         1,
         6.0f,
         6.0f},
        {"last user key after a TCB key", {Tcb(0, 0, 0, 0, 0), {1, 1, kUser, 6.0f}}, 1, 0.0f, 0.0f},
        {"one key", {{0, 4, kUser, 9.0f}}, 0, 0.0f, 0.0f},
    };
    // The tolerance is needed because slopes such as 10 / 3 have no exact float value.
    for (const Case& c : cases) {
        CurvePtr curve = MakeCurve(c.keys);
        EXPECT_NEAR(curve->KeyComputeLeftDerivative(c.key), c.left, 1e-5) << c.what;
        EXPECT_NEAR(curve->KeyComputeRightDerivative(c.key), c.right, 1e-5) << c.what;
    }
}

// The auto value blends the slopes SL and SR of the two segments around the key. From -500 to 500
// the rows lie on one line, (SL + SR) / 2 + auto / 200 * (SR - SL): with slopes 2 and 4, 500 gives
// 3 + 2.5 * 2 = 8. At 600 the line alone gives 9, and 40 more is added in the direction of SR -
// SL.
TEST(KFCurveTangents, AutoValuesOnAPlainAutoKey) {
    struct Case {
        float leftValue, rightValue; // key 1 between keys at 0 and 2 s
        float autoValue;
        float expected;
    };
    // SL = leftValue / 1 s, SR = (rightValue - leftValue) / 1 s.
    const Case cases[] = {
        {2, 6, 100, 4.0f},   // own slope SR
        {2, 6, -100, 2.0f},  // the other slope SL
        {2, 6, 0, 3.0f},     // the mean
        {2, 6, 500, 8.0f},   // 3 SR - 2 SL
        {2, 6, -500, -2.0f}, // 3 SL - 2 SR
        {2, 6, 600, 49.0f},  // 0.5 (7 SR - 5 SL) + 40, SR >= SL
        {4, 6, 600, -43.0f}, // 0.5 (7 SR - 5 SL) - 40, SR < SL
    };
    for (const Case& c : cases) {
        CurvePtr curve = MakeCurve(
            {{0, 0, kPlainAuto}, {1, c.leftValue, kPlainAuto, c.autoValue}, {2, c.rightValue, kPlainAuto}});
        EXPECT_NEAR(curve->KeyComputeRightDerivative(1), c.expected, 1e-4) << c.autoValue;
        // The stored auto value must read back as it was set, also beyond 500, where the
        // derivative no longer follows the line.
        EXPECT_NEAR(curve->KeyGetRightAuto(1), c.autoValue, 1e-4);
    }
}

// Turning a derivative into an auto value and back must return the derivative, on either side of
// the key and outside the range the two slopes span.
TEST(KFCurveTangents, DerivativeAndAutoValueRoundTrip) {
    const double slopes[][2] = {{2.0, 4.0}, {4.0, 2.0}, {-1.0, 3.0}, {1.0, 1.0}};
    // For slopes 2 and 4 the linear part of the table above runs from -2 to 8, so 0, 1, 2.5 and
    // 3.9 test that part, and -40, -3, 9 and 60 the steeper parts beyond it.
    const double derivatives[] = {-40.0, -3.0, 0.0, 1.0, 2.5, 3.9, 9.0, 60.0};
    for (const auto& pair : slopes)
        for (double d : derivatives)
            for (bool right : {false, true}) {
                // The roles swap with the side: an auto value of 100 means the slope of the side
                // asked for, which is SR on the right and SL on the left.
                const double own = right ? pair[1] : pair[0];
                const double other = right ? pair[0] : pair[1];
                if (own == other)
                    continue; // a single slope: every auto value gives it
                const double autoValue = fbx::KFCurveDerivativeToAutoOnSide(d, own, other, right);
                // The tolerance grows with the square of the derivative, from 1e-6 at 0 to about
                // 0.0036 at 60, since far values lose more digits on the way through the auto
                // value.
                EXPECT_NEAR(fbx::KFCurveAutoToDerivativeOnSide(autoValue, own, other, right), d,
                            1e-6 * (1 + d * d))
                    << own << " " << other << " " << d << " " << right;
            }
}

TEST(KFCurveTangents, ClampProgressive) {
    const uint32_t progressive = kPlainAuto | F::GenericClampProgressive;
    // The slopes around the peak are 10 and -5. As their signs differ, any slope but 0 would make
    // the curve overshoot the key.
    CurvePtr peak = MakeCurve({{0, 0}, {1, 10, progressive}, {2, 5}});
    EXPECT_EQ(peak->KeyComputeRightDerivative(1), 0.0f);
    // The slopes here are 1 and 9, whose mean 5 is too steep for the flat side. A cubic segment
    // stays monotone while its end slopes are at most three times the slope of its chord, so the
    // bound of 3 is the one that bites and 27 is far off.
    CurvePtr monotone = MakeCurve({{0, 0}, {1, 1, progressive}, {2, 10}});
    const float d = monotone->KeyComputeRightDerivative(1);
    EXPECT_GT(d, 0.0f);
    EXPECT_LE(d, 3.0f * 1.0f);
    EXPECT_LE(d, 3.0f * 9.0f);
    // The end keys have one neighbour each, so there are no two slopes to compare and the function
    // answers 0.
    EXPECT_EQ(fbx::KFCurveClampProgressiveDerivative(*monotone, 0), 0.0f);
    EXPECT_EQ(fbx::KFCurveClampProgressiveDerivative(*monotone, 2), 0.0f);
}

TEST(KFCurveTangents, LeftAutoValues) {
    struct Case {
        std::vector<KeyDef> keys;
        float expected;
    };
    // The previous key decides: a linear one gives 100, a constant one 0, an auto one the left
    // value it stores for the next key, here 25. After a TCB key an unbroken key mirrors its own
    // right value, 30 to -30, because own and other slope change places between the sides. A
    // broken key does not mirror and gets 100. A lone key returns its own value.
    const Case cases[] = {
        {{{0, 0, kLinear}, {1, 2, kAuto, 30.0f}}, 100.0f},
        {{{0, 0, kConstant}, {1, 2, kAuto, 30.0f}}, 0.0f},
        {{{0, 0, kAuto, 0.0f, 25.0f}, {1, 2, kAuto}}, 25.0f},
        {{Tcb(0, 0, 0, 0, 0), {1, 2, kAuto, 30.0f}, {2, 0}}, -30.0f},
        {{Tcb(0, 0, 0, 0, 0), {1, 2, kAuto | F::GenericBreak, 30.0f}, {2, 0}}, 100.0f},
        {{{0, 0, kAuto, 40.0f}}, 40.0f},
    };
    for (const Case& c : cases) {
        CurvePtr curve = MakeCurve(c.keys);
        EXPECT_FLOAT_EQ(curve->KeyGetLeftAuto(static_cast<int>(c.keys.size() == 1 ? 0 : 1)), c.expected);
    }
}

TEST(KFCurveTangents, SettingDerivativesAndAutoValues) {
    // An unbroken user key keeps both sides equal.
    CurvePtr user = MakeCurve({{0, 0, kUser}, {1, 1, kUser}, {2, 0, kUser}});
    // The new left slope has to reach the right side too, or the key would get a corner its
    // unbroken flag rules out.
    user->KeySetLeftDerivative(1, 2.5f);
    EXPECT_FLOAT_EQ(user->KeyComputeLeftDerivative(1), 2.5f);
    EXPECT_FLOAT_EQ(user->KeyComputeRightDerivative(1), 2.5f);
    // A broken one keeps its right side.
    CurvePtr broken = MakeCurve({{0, 0, kUser}, {1, 1, kUserBreak, 4.0f}, {2, 0, kUser}});
    broken->KeySetLeftDerivative(1, 2.5f);
    EXPECT_FLOAT_EQ(broken->KeyComputeLeftDerivative(1), 2.5f);
    EXPECT_FLOAT_EQ(broken->KeyComputeRightDerivative(1), 4.0f);
    // An auto key stores the auto value that gives the derivative.
    CurvePtr automatic = MakeCurve({{0, 0, kPlainAuto}, {1, 2, kPlainAuto}, {2, 6, kPlainAuto}});
    // The slopes are 2 and 4, so 3.5 lies a quarter of their difference above the mean 3, which is
    // the auto value 50.
    automatic->KeySetRightDerivative(1, 3.5f);
    EXPECT_NEAR(automatic->KeyComputeRightDerivative(1), 3.5f, 1e-5);
    EXPECT_NEAR(automatic->KeyGetRightAuto(1), 50.0f, 1e-4);
    // On the left side -100 selects the other slope, which is the right one, 4.
    automatic->KeySetLeftAuto(1, -100.0f);
    EXPECT_NEAR(automatic->KeyComputeLeftDerivative(1), 4.0f, 1e-5);
    // Setters outside their range or mode change nothing.
    CurvePtr linear = MakeCurve({{0, 0, kLinear}, {1, 1, kLinear}});
    // The counter shows a write even where the value read back would look the same. Key 1 has no
    // segment to its right and key 0 none to its left, and key 0 is linear.
    const uint32_t before = linear->GetUpdateCounter();
    linear->KeySetRightDerivative(0, 9.0f);
    linear->KeySetRightDerivative(1, 9.0f);
    linear->KeySetLeftDerivative(0, 9.0f);
    EXPECT_EQ(linear->GetUpdateCounter(), before);
}

// A Bezier handle sits a third of the segment away from its key. With 1 s between the keys, the
// right handle of key 0 is 0 + 3 / 3 = 1 and the left handle of key 1 is 0 - (-3) / 3 = 1. The
// outer sides of the first and last key have no segment and give the key's own value.
TEST(KFCurveTangents, BezierHandlesAndSlopeSteps) {
    CurvePtr curve = MakeCurve({{0, 0, kUser, 3.0f, -3.0f}, {1, 0, kUser, 0.0f}, {2, 1, kLinear}});
    EXPECT_FLOAT_EQ(curve->KeyGetRightBezierValue(0), 1.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetLeftBezierValue(1), 1.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetLeftBezierValue(0), 0.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetRightBezierValue(2), 1.0f);
    // Setting a handle value converts it back to a slope: (2 - 0) * 3 = 6 for this segment of 1 s.
    curve->KeySetRightBezierValue(0, 2.0f);
    EXPECT_FLOAT_EQ(curve->KeyComputeRightDerivative(0), 6.0f);
    curve->KeyIncRightSlope(0, 1.0f);
    EXPECT_FLOAT_EQ(curve->KeyComputeRightDerivative(0), 7.0f);
    curve->KeyIncLeftSlope(1, -1.0f);
    EXPECT_FLOAT_EQ(curve->KeyComputeLeftDerivative(1), -4.0f);
    curve->KeyMultDerivative(1, 2.0f); // user key: both sides scale
    EXPECT_FLOAT_EQ(curve->KeyComputeLeftDerivative(1), -8.0f);
}

TEST(KFCurveTangents, TangentRecords) {
    // Weights and velocities are stored as integers in steps of 1 / 9999: 4999 reads as 0.49995
    // and 1999 as 0.19992. The low 16 bits of the packed weight belong to the right side of this
    // key.
    const uint32_t weighted = kUser | F::WeightedRight | F::VelocityRight;
    CurvePtr curve = MakeCurve({{0, 0, weighted, 2.0f, 1.0f, 4999 | (3333u << 16), 1999}, {1, 1, kUser}});
    fbx::KFCurveTangentInfo right = curve->KeyGetRightTangentInfo(0);
    EXPECT_FLOAT_EQ(right.mDerivative, 2.0f);
    EXPECT_NEAR(right.mWeight, 0.49995f, 1e-5);
    EXPECT_TRUE(right.mWeighted);
    EXPECT_TRUE(right.mHasVelocity);
    EXPECT_NEAR(right.mVelocity, 0.19992f, 1e-5);
    fbx::KFCurveTangentInfo left = curve->KeyGetLeftTangentInfo(1);
    EXPECT_FLOAT_EQ(left.mDerivative, 1.0f);
    EXPECT_FLOAT_EQ(left.mWeight, 1.0f / 3);
    EXPECT_FALSE(left.mWeighted);

    CurvePtr target = MakeCurve({{0, 0, kUser}, {1, 1, kUser}});
    // The record carries slope, weight and the weighted flag together, so a key that was not
    // weighted becomes so by this one call.
    target->KeySetRightTangentInfo(0, right);
    EXPECT_FLOAT_EQ(target->KeyComputeRightDerivative(0), 2.0f);
    EXPECT_TRUE(target->KeyIsRightTangentWeighted(0));
    EXPECT_NEAR(target->KeyGetRightTangentWeight(0), 0.49995f, 1e-5);
    target->KeySetLeftTangentInfo(1, right, true);
    EXPECT_FLOAT_EQ(target->KeyComputeLeftDerivative(1), 2.0f);
}

TEST(KFCurveTangents, TcbFromDerivativesGivesThemBack) {
    CurvePtr curve = MakeCurve({{0, 0, kUser}, Tcb(1, 2, 0, 0, 0), {2, 6, kUser}});
    double tension = 0.25, continuity = 0, bias = 0;
    // The last three arguments are written by the call. Slopes 2 and 4 with a continuity of -0.5
    // and no tension or bias would give 2.5 and 3.5, but the test asks for no particular triple,
    // just for one that leads back to both derivatives.
    fbx::KFCurveTCBFromDerivatives(*curve, 1, 2.5, 3.5, tension, continuity, bias);
    CurvePtr rebuilt =
        MakeCurve({{0, 0, kUser}, Tcb(1, 2, float(tension), float(continuity), float(bias)), {2, 6, kUser}});
    EXPECT_NEAR(rebuilt->KeyComputeLeftDerivative(1), 2.5f, 1e-4);
    EXPECT_NEAR(rebuilt->KeyComputeRightDerivative(1), 3.5f, 1e-4);
    // Equal slopes on both sides: the tension carries the mean derivative.
    CurvePtr straight = MakeCurve({{0, 0, kUser}, Tcb(1, 2, 0, 0, 0), {2, 4, kUser}});
    // Continuity is left as the first call wrote it, so the zero expected below must come from the
    // second call. Both slopes are 2 and the wanted derivative is 1, hence (1 - 0.5) * 2.
    tension = 0;
    fbx::KFCurveTCBFromDerivatives(*straight, 1, 1.0, 1.0, tension, continuity, bias);
    EXPECT_DOUBLE_EQ(tension, 0.5);
    EXPECT_DOUBLE_EQ(continuity, 0.0);
    EXPECT_DOUBLE_EQ(bias, 0.0);
}

} // namespace
