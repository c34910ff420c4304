// Evaluation: interpolation, extrapolation, the search hint, the cache,
// derivatives at a time and segment extrema.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "fbx/animation/kfcurve.h"
#include "tests/animation/curve_helpers.h"

namespace {

using namespace animtest;
using F = fbx::KFCurveFlags;

// Keys (0 s, 0) and (1 s, 10), both linear.
CurvePtr LinearRamp() { return MakeCurve({{0, 0, kLinear}, {1, 10, kLinear}}); }

TEST(KFCurveEvaluate, Interpolation) {
    struct Case {
        const char* what;
        std::vector<KeyDef> keys;
        double seconds;
        float expected;
    };
    // The cubic rows follow 3u^2 - 2u^3: at u = 0.25 that is 0.1875 - 0.03125 = 0.15625. The
    // constant-next mode gives the next key's value only after its own key; exactly on that key
    // the key's own value holds. Flags naming no interpolation give 0, not a key's value.
    const Case cases[] = {
        {"linear quarter", {{0, 0, kLinear}, {1, 10, kLinear}}, 0.25, 2.5f},
        {"linear on the last key", {{0, 0, kLinear}, {1, 10, kLinear}}, 1.0, 10.0f},
        {"linear between three", {{0, 0, kLinear}, {1, 10, kLinear}, {3, 30, kLinear}}, 2.0, 20.0f},
        {"constant holds the key", {{0, 4, kConstant}, {1, 10}}, 0.99, 4.0f},
        {"constant next takes the next key", {{0, 4, kConstantNext}, {1, 10}}, 0.5, 10.0f},
        {"constant next on its own key", {{0, 4, kConstantNext}, {1, 10}}, 0.0, 4.0f},
        {"unknown interpolation", {{0, 4, 0}, {1, 10}}, 0.5, 0.0f},
        // User slopes 0 at both ends: the smoothstep Bezier (0, 0, 1, 1).
        {"cubic flat ends, middle", {{0, 0, kUser}, {1, 1, kUser}}, 0.5, 0.5f},
        {"cubic flat ends, quarter", {{0, 0, kUser}, {1, 1, kUser}}, 0.25, 0.15625f},
        // Default auto keys: the slope at the ends is the segment's, a straight line.
        {"cubic auto on two keys", {{0, 0}, {2, 4}}, 0.5, 1.0f},
    };
    for (const Case& c : cases) {
        CurvePtr curve = MakeCurve(c.keys);
        EXPECT_FLOAT_EQ(curve->Evaluate(Sec(c.seconds)), c.expected) << c.what;
    }
}

TEST(KFCurveEvaluate, Extrapolation) {
    struct Case {
        const char* what;
        int preType;
        uint32_t preCount;
        int postType;
        uint32_t postCount;
        double seconds;
        float expected;
    };
    const uint32_t kUnlimited = KFCurve::kUnlimited;
    // The ramp lasts one second, so a count is also a number of seconds beyond the end. A
    // repetition at 7.75 s reads the ramp at 0.75 s; a mirrored one at 1.25 s runs backwards and
    // reads it there too. Past the last counted repetition the end key's value holds. For keep
    // slope the count limits how far the line runs: with one span, 3 s gives 10 + 10 = 20, while
    // unlimited gives 30.
    const Case cases[] = {
        {"pre constant", KFCurve::eConstant, 0, KFCurve::eConstant, 0, -5.0, 0.0f},
        {"post constant", KFCurve::eConstant, 0, KFCurve::eConstant, 0, 5.0, 10.0f},
        {"post repetition, count 0", 1, 0, KFCurve::eRepetition, 0, 1.5, 10.0f},
        {"post repetition, unlimited", 1, 0, KFCurve::eRepetition, kUnlimited, 1.25, 2.5f},
        {"post repetition, unlimited, later", 1, 0, KFCurve::eRepetition, kUnlimited, 7.75, 7.5f},
        {"post repetition, past the count", 1, 0, KFCurve::eRepetition, 2, 3.5, 10.0f},
        {"post mirror, first repetition", 1, 0, KFCurve::eMirrorRepetition, 2, 1.25, 7.5f},
        {"post mirror, second repetition", 1, 0, KFCurve::eMirrorRepetition, 2, 2.25, 2.5f},
        {"post mirror, past the count", 1, 0, KFCurve::eMirrorRepetition, 2, 3.25, 10.0f},
        {"pre mirror, first repetition", KFCurve::eMirrorRepetition, 2, 1, 0, -0.25, 2.5f},
        {"pre mirror, second repetition", KFCurve::eMirrorRepetition, 2, 1, 0, -1.25, 7.5f},
        {"pre mirror, past the count", KFCurve::eMirrorRepetition, 2, 1, 0, -2.0, 0.0f},
        {"pre mirror, further", KFCurve::eMirrorRepetition, 2, 1, 0, -3.5, 0.0f},
        {"pre repetition", KFCurve::eRepetition, kUnlimited, 1, 0, -0.25, 7.5f},
        {"pre repetition, two back", KFCurve::eRepetition, kUnlimited, 1, 0, -1.75, 2.5f},
        {"post keep slope, unlimited", 1, 0, KFCurve::eKeepSlope, kUnlimited, 3.0, 30.0f},
        {"post keep slope, one span", 1, 0, KFCurve::eKeepSlope, 1, 3.0, 20.0f},
        {"post keep slope, count 0", 1, 0, KFCurve::eKeepSlope, 0, 3.0, 10.0f},
        {"pre keep slope, unlimited", KFCurve::eKeepSlope, kUnlimited, 1, 0, -1.0, -10.0f},
        {"pre keep slope, half a span", KFCurve::eKeepSlope, 1, 1, 0, -0.5, -5.0f},
        // Types a file can give that mean nothing: the end key's value.
        {"post unknown type", 1, 0, 0, 5, 1.5, 10.0f},
        {"pre unknown type", 9, 5, 1, 0, -0.5, 0.0f},
    };
    for (const Case& c : cases) {
        CurvePtr curve = LinearRamp();
        curve->SetPreExtrapolation(c.preType);
        curve->SetPreExtrapolationCount(c.preCount);
        curve->SetPostExtrapolation(c.postType);
        curve->SetPostExtrapolationCount(c.postCount);
        EXPECT_FLOAT_EQ(curve->Evaluate(Sec(c.seconds)), c.expected) << c.what;
    }
}

// Combines extrapolation types with counts on both sides of the 32-bit sign bit and with times at
// the limits of 64 bits, where careless tick arithmetic would overflow.
TEST(KFCurveEvaluate, ExtremeTimesStayInsideTheKeys) {
    const FbxLongLong times[] = {INT64_MIN, INT64_MIN + 1, -1, INT64_MAX - 1, INT64_MAX};
    const int types[] = {0, 1, 2, 3, 4, 5};
    const uint32_t counts[] = {0, 1, 3, 0x7FFFFFFF, 0x80000000, KFCurve::kUnlimited};
    for (int type : types)
        for (uint32_t count : counts) {
            // Keys far apart, so that spans and repetitions reach the ends of the tick range.
            CurvePtr curve(KFCurve::Create());
            // The keys are 2^63 ticks apart, one more than a signed 64-bit number can hold, so
            // even the span between them cannot be computed as a plain signed difference.
            curve->KeyAppendFast(FbxTime(-(INT64_C(1) << 62)), 0.0f);
            curve->KeyAppendFast(FbxTime(INT64_C(1) << 62), 10.0f);
            for (int k = 0; k < 2; ++k)
                curve->KeySetInterpolation(k, F::Linear);
            curve->SetPreExtrapolation(type);
            curve->SetPreExtrapolationCount(count);
            curve->SetPostExtrapolation(type);
            curve->SetPostExtrapolationCount(count);
            for (FbxLongLong t : times) {
                const float value = curve->Evaluate(FbxTime(t));
                // Keep slope may rightly leave the range of the keys, so only a finite result is
                // asked for.
                if (type == KFCurve::eKeepSlope)
                    EXPECT_TRUE(std::isfinite(value));
                else
                    EXPECT_TRUE(value >= 0.0f && value <= 10.0f) << type << " " << count << " " << t;
            }
        }
}

// Without keys, evaluation gives the default value, the searches give -1 and the derivative is 0.
// With one key the curve has no span, so a repetition would have nothing to divide by; the key's
// value must come back for each type, despite its slope of 5.
TEST(KFCurveEvaluate, OneKeyAndNoKeys) {
    CurvePtr empty(KFCurve::Create());
    empty->SetValue(3.0f);
    EXPECT_EQ(empty->Evaluate(Sec(1)), 3.0f);
    EXPECT_EQ(empty->KeyFind(Sec(1)), -1.0);
    EXPECT_EQ(empty->KeyFindExtrapolated(Sec(1)), -1.0);
    EXPECT_EQ(empty->EvaluateLeftDerivative(Sec(1)), 0.0f);
    for (int type = 0; type <= 4; ++type) {
        CurvePtr curve = MakeCurve({{1, 7, kUser, 5.0f}});
        curve->SetPreExtrapolation(type);
        curve->SetPostExtrapolation(type);
        curve->SetPreExtrapolationCount(KFCurve::kUnlimited);
        curve->SetPostExtrapolationCount(KFCurve::kUnlimited);
        for (double s : {-100.0, 0.0, 1.0, 2.0, 1e6})
            EXPECT_EQ(curve->Evaluate(Sec(s)), 7.0f) << type << " at " << s;
        EXPECT_EQ(curve->Evaluate(FbxTime(FbxTime::kInfinite)), 7.0f);
    }
}

TEST(KFCurveEvaluate, KeyFindWalksFromTheHint) {
    // KeyFind returns a fractional index: 1.5 is halfway between keys 1 and 2. Before the first
    // key it gives -0.5, and after the last one the last index plus 0.5.
    CurvePtr curve = MakeCurve({{0, 0, kLinear}, {1, 10, kLinear}, {2, 0, kLinear}});
    struct Step {
        double seconds;
        double index;
        int hintAfter;
    };
    // One hint across calls: forward steps leave it on the upper key,
    // backward steps on the lower one.
    const Step steps[] = {
        {0.5, 0.5, 1}, {0.25, 0.25, 0}, {1.0, 1.0, 1}, {1.5, 1.5, 2},
        {5.0, 2.5, 3}, {-1.0, -0.5, 0}, {2.0, 2.0, 2}, {0.0, 0.0, 0},
    };
    int hint = 0;
    for (const Step& s : steps) {
        EXPECT_DOUBLE_EQ(curve->KeyFind(Sec(s.seconds), &hint), s.index) << s.seconds;
        EXPECT_EQ(hint, s.hintAfter) << s.seconds;
    }
    // Early answers of the extrapolated search set a caller's hint only.
    hint = 1;
    // Unlike KeyFind, the extrapolated search settles on the end keys themselves: 0 and 2, not
    // -0.5 and 2.5.
    EXPECT_EQ(curve->KeyFindExtrapolated(Sec(-3), &hint), 0.0);
    EXPECT_EQ(hint, 0);
    EXPECT_EQ(curve->KeyFindExtrapolated(Sec(9), &hint), 2.0);
    EXPECT_EQ(hint, 2);
}

TEST(KFCurveEvaluate, CacheAnswersItsTime) {
    CurvePtr curve = MakeCurve({{0, 5, kLinear}, {1, 10, kLinear}});
    // The cache is still empty. The 0 matches neither key's value, so the infinite time is not
    // evaluated on the curve.
    EXPECT_EQ(curve->EvaluateCached(FbxTime(FbxTime::kInfinite)), 0.0f);
    EXPECT_FLOAT_EQ(curve->EvaluateCached(Sec(0.5)), 7.5f);
    EXPECT_TRUE(curve->CacheIsSet());
    EXPECT_EQ(curve->CacheGetTime(), Sec(0.5));
    // The curve itself gives 6.25 at this time, so 99 can only come from the cache.
    curve->CacheSet(Sec(0.25), 99.0);
    EXPECT_EQ(curve->EvaluateCached(Sec(0.25)), 99.0f);
    curve->KeySetValue(0, 6.0f); // a key write empties the cache
    EXPECT_FALSE(curve->CacheIsSet());
    // Evaluated afresh with the new value: 6 + 0.25 * (10 - 6) = 7.
    EXPECT_FLOAT_EQ(curve->EvaluateCached(Sec(0.25)), 7.0f);
}

TEST(KFCurveEvaluate, WeightedSegments) {
    // Both weights 1/3 give the unweighted segment, up to the solver's tolerance.
    const float slope = 3.0f;
    CurvePtr plain = MakeCurve({{0, 0, kUser, slope, -1.0f}, {1, 1, kUser, -1.0f}});
    const uint32_t weighted = kUser | F::WeightedRight | F::WeightedNextLeft;
    // The weights come from the KeyDef default, 3333 of 9999 for each side. The flags make the
    // evaluation take the weighted path, which solves for the curve parameter numerically; hence
    // the tolerance below.
    CurvePtr third = MakeCurve({{0, 0, weighted, slope, -1.0f}, {1, 1, kUser, -1.0f}});
    EXPECT_TRUE(third->KeyIsRightTangentWeighted(0));
    for (double u = 0.05; u < 1.0; u += 0.1)
        EXPECT_NEAR(third->Evaluate(Sec(u)), plain->Evaluate(Sec(u)), 2e-5) << u;
    // Equal small weights keep the segment symmetric about its middle.
    const uint32_t small = 999 | (999u << 16);
    CurvePtr flat = MakeCurve({{0, 0, kUser | F::WeightedMask, 0.0f, 0.0f, small}, {1, 1, kUser}});
    EXPECT_NEAR(flat->Evaluate(Sec(0.5)), 0.5f, 1e-5);
    // Symmetry about the middle (0.5, 0.5) means that values at mirrored times add up to 1.
    EXPECT_NEAR(flat->Evaluate(Sec(0.25)) + flat->Evaluate(Sec(0.75)), 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(flat->Evaluate(Sec(0.0)), 0.0f);
    EXPECT_FLOAT_EQ(flat->Evaluate(Sec(1.0)), 1.0f);
}

// Solves for the parameter at which the Bezier reaches time u. The values 0 and 1 for u put the
// root at an end of the interval, where the solver must not divide by a vanishing difference.
TEST(KFCurveEvaluate, SecantSolveFindsTheParameter) {
    const float third = 1.0f / 3.0f;
    for (float u : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) {
        const float s = fbx::KFCurveSolveSecant(fbx::KFCurveBezierTimeResidual, 0.0f, 1.0f, u, third, third);
        // With weights 1/3 the time Bezier is linear: s runs back from the end.
        EXPECT_NEAR(s, 1.0f - u, 1e-6) << u;
        EXPECT_NEAR(fbx::KFCurveBezierTimeResidual(s, u, third, third), 0.0f, 1e-6);
    }
}

TEST(KFCurveEvaluate, DerivativesAtATime) {
    struct Case {
        const char* what;
        std::vector<KeyDef> keys;
        double seconds;
        float left, right;
    };
    // Derivatives are per second. Outside the keys both sides are 0, but exactly on the last key
    // the right side still reports the slope of the final segment. Smoothstep has the slope 6u(1 -
    // u), which is 1.5 in the middle. On the broken key, the left side sees the linear segment's 1
    // and the right side the user slope 4.
    const Case cases[] = {
        {"linear inside", {{0, 0, kLinear}, {1, 10, kLinear}}, 0.5, 10.0f, 10.0f},
        {"before the first key", {{0, 0, kLinear}, {1, 10, kLinear}}, -1.0, 0.0f, 0.0f},
        {"after the last key", {{0, 0, kLinear}, {1, 10, kLinear}}, 2.0, 0.0f, 0.0f},
        {"on the last key", {{0, 0, kLinear}, {1, 10, kLinear}}, 1.0, 10.0f, 10.0f},
        {"constant", {{0, 0, kConstant}, {1, 10}}, 0.5, 0.0f, 0.0f},
        {"cubic smoothstep middle", {{0, 0, kUser}, {1, 1, kUser}}, 0.5, 1.5f, 1.5f},
        {"broken tangent on its key",
         {{0, 0, kLinear}, {1, 1, kUserBreak, 4.0f}, {2, 0, kLinear}},
         1.0,
         1.0f,
         4.0f},
    };
    for (const Case& c : cases) {
        CurvePtr curve = MakeCurve(c.keys);
        EXPECT_NEAR(curve->EvaluateLeftDerivative(Sec(c.seconds)), c.left, 1e-5) << c.what;
        EXPECT_NEAR(curve->EvaluateRightDerivative(Sec(c.seconds)), c.right, 1e-5) << c.what;
    }
}

TEST(KFCurveEvaluate, SegmentExtrema) {
    // Slopes +4 and -4 over one second: a single maximum in the middle.
    CurvePtr hump = MakeCurve({{0, 0, kUser, 4.0f, -4.0f}, {1, 0, kUser}});
    FbxTime times[2];
    float values[2];
    ASSERT_EQ(hump->KeyGetPeriodExtrema(0, times, values), 1);
    EXPECT_EQ(times[0], Sec(0.5));
    EXPECT_FLOAT_EQ(values[0], 1.0f);
    // An S-curve rising through its keys has a maximum and then a minimum.
    CurvePtr wave = MakeCurve({{0, 0, kUser, 12.0f, 12.0f}, {1, 1, kUser}});
    FbxTime first, second;
    ASSERT_EQ(wave->KeyGetPeriodExtremaTimes(0, first, second), 2);
    EXPECT_LT(first, second);
    float high, low;
    EXPECT_EQ(wave->KeyGetPeriodExtremaValues(0, high, low), 2);
    EXPECT_GT(high, 1.0f);
    EXPECT_LT(low, 0.0f);
    CurvePtr ramp = MakeCurve({{0, 0, kUser, 1.0f, 1.0f}, {1, 1, kUser}});
    // A straight line has no extremum, and the last key starts no segment, so both calls report 0.
    EXPECT_EQ(ramp->KeyGetPeriodExtremaTimes(0, first, second), 0);
    EXPECT_EQ(ramp->KeyGetPeriodExtremaTimes(1, first, second), 0);
}

} // namespace
