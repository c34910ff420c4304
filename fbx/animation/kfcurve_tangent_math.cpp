/*
 * Converts the tangent of a key side between an auto value and a derivative, in both directions,
 * and works out limited derivatives and TCB parameters from a curve. The two OnSide functions hold
 * the formula and its inverse in terms of an own and an other slope; the left and right wrappers
 * decide which slope is which and narrow the result to float. The variants that take a curve first
 * read the slopes around key i and then use the same wrappers. No state is kept and the curve is
 * only read. A change to the formula needs the matching change in its inverse.
 */
#include "fbx/animation/kfcurve_tangent_math.h"

#include <algorithm>
#include <cmath>

#include "fbx/animation/kfcurve_ticks.h"

namespace fbx {

namespace {

constexpr double kSlopeTolerance = 1e-5;

// The sign of the quadratic term beyond +500 and below -500. On the right
// side slopes within the tolerance count as equal.
double PlusFactor(double own, double other, bool rightSide) {
    // The tie rule differs by side so that mirrored values agree. With both slopes equal to 2, a
    // right auto value of 1000 adds +1000; a left one of -1000 adds +1000 too, because own > other
    // is false there and MinusFactor flips the -1000.
    const bool up = rightSide ? (own >= other || std::fabs(own - other) < kSlopeTolerance) : own > other;
    return up ? 1000.0 : -1000.0;
}

double MinusFactor(double own, double other, bool rightSide) { return -PlusFactor(own, other, rightSide); }

// The slope from key a to key b, as a float quotient.
double SegmentSlope(const KFCurve& curve, int a, int b) {
    const float rise = curve.KeyGetValue(b) - curve.KeyGetValue(a);
    const float run =
        static_cast<float>(kfcurve::Seconds(curve.KeyGetTime(b).Get(), curve.KeyGetTime(a).Get()));
    // Two keys at the same time give a run of 0 and count as flat, which keeps infinities out of
    // the slopes.
    return run == 0.0f ? 0.0 : static_cast<double>(rise / run);
}

// A conversion of one side's value on the neighbour slopes of key i; 0 for
// a curve without keys.
float OnNeighbourSlopes(const KFCurve& curve, int i, float value, float (*convert)(float, double, double)) {
    // Only the empty curve stops here. A single key or an index out of range goes on with both
    // slopes 0, so an auto value within ±500 still converts to 0.
    if (curve.KeyGetCount() == 0)
        return 0.0f;
    double left, right;
    KFCurveKeyNeighbourSlopes(curve, i, left, right);
    return convert(value, left, right);
}

} // namespace

double KFCurveAutoExtension(double autoValue, double own, double other, bool rightSide) {
    if (autoValue > 500.0) {
        // The reach is measured from the ±500 limit, so the term starts at 0 there and the
        // derivative has no jump. At 750 the reach is 0.5 and the term is ±250.
        const double reach = (autoValue - 500.0) / 500.0;
        return reach * reach * PlusFactor(own, other, rightSide);
    }
    if (autoValue < -500.0) {
        const double reach = (autoValue + 500.0) / 500.0;
        return reach * reach * MinusFactor(own, other, rightSide);
    }
    return 0.0;
}

double KFCurveAutoToDerivativeOnSide(double autoValue, double own, double other, bool rightSide) {
    if (std::fabs(autoValue - 100.0) < kSlopeTolerance)
        return own;
    if (std::fabs(autoValue + 100.0) < kSlopeTolerance)
        return other;
    // With own 2 and other 1, an auto value of 0 gives 1.5 and 500 gives 4, which is 3 · own - 2 ·
    // other. The inverse relies on that end value to tell the straight part from the bent one.
    const double base = ((autoValue + 100.0) / 100.0 * own + (100.0 - autoValue) / 100.0 * other) * 0.5;
    return base + KFCurveAutoExtension(autoValue, own, other, rightSide);
}

double KFCurveDerivativeToAutoOnSide(double derivative, double own, double other, bool rightSide) {
    // Tiny values are set to 0 so that rounding noise on a flat key stays in the straight part.
    // With both slopes 0, a derivative of 1e-7 would otherwise solve to an auto value of about
    // 500.005 instead of 0.
    auto flush = [](double v) { return std::fabs(v) < kSlopeTolerance ? 0.0 : v; };
    const double d = flush(derivative);
    const double atPlus = flush(3.0 * own - 2.0 * other);
    const double atMinus = flush(3.0 * other - 2.0 * own);
    // The derivatives at +500 and -500 bound the straight part. Which one is larger depends on the
    // order of the slopes, hence min and max.
    if (d >= std::min(atPlus, atMinus) && d <= std::max(atPlus, atMinus)) {
        // With equal slopes the straight part shrinks to one derivative that all auto values
        // within ±500 share; 0 is chosen, and the division by own - other is avoided.
        if (std::fabs(own - other) < kSlopeTolerance)
            return 0.0;
        return 100.0 * (2.0 * d - own - other) / (own - other);
    }
    // Beyond ±500: solve base(a) + s·((a ∓ 500) / 500)² = d for a.
    const double plus = PlusFactor(own, other, rightSide);
    // The derivative lies on the +500 side when it has passed atPlus in the direction in which the
    // quadratic term grows there. Multiplying by the signed factor covers rising and falling cases
    // in one test.
    const bool plusSide = (d - atPlus) * plus > 0.0;
    const double s = plusSide ? plus : MinusFactor(own, other, rightSide);
    const double qa = s / 250000.0;
    const double qb = (own - other) / 200.0 + (plusSide ? -2.0 : 2.0) * s / 500.0;
    const double qc = (own + other) / 2.0 + s - d;
    // With equal slopes the discriminant goes to 0 near the limit, and rounding could push it
    // below; the square root would then be NaN.
    const double discriminant = std::max(0.0, qb * qb - 4.0 * qa * qc);
    const double root = std::sqrt(discriminant);
    const double r1 = (-qb - root) / (2.0 * qa);
    const double r2 = (-qb + root) / (2.0 * qa);
    // The outer root is the one beyond the limit; the order of r1 and r2 flips with the sign of
    // qa. For own 2, other 1 and derivative 1006.5, s is 1000, the root is 4.005 and r2 is 1000,
    // the value that the forward formula turns into 1006.5.
    return plusSide ? std::max(r1, r2) : std::min(r1, r2);
}

float KFCurveAutoToDerivative(float leftAuto, double leftSlope, double rightSlope) {
    return static_cast<float>(KFCurveAutoToDerivativeOnSide(leftAuto, leftSlope, rightSlope, false));
}

float KFCurveRightAutoToDerivativeFromSlopes(float rightAuto, double leftSlope, double rightSlope) {
    // The right side's own segment is the one after the key, so the slopes swap places compared
    // with the left wrapper.
    return static_cast<float>(KFCurveAutoToDerivativeOnSide(rightAuto, rightSlope, leftSlope, true));
}

float KFCurveLeftDerivativeToAutoFromSlopes(float leftDerivative, double leftSlope, double rightSlope) {
    return static_cast<float>(KFCurveDerivativeToAutoOnSide(leftDerivative, leftSlope, rightSlope, false));
}

float KFCurveRightDerivativeToAutoFromSlopes(float rightDerivative, double leftSlope, double rightSlope) {
    return static_cast<float>(KFCurveDerivativeToAutoOnSide(rightDerivative, rightSlope, leftSlope, true));
}

void KFCurveAutoToDerivativeBoth(float leftAuto, float rightAuto, double leftSlope, double rightSlope,
                                 float& leftDerivative, float& rightDerivative) {
    leftDerivative = KFCurveAutoToDerivative(leftAuto, leftSlope, rightSlope);
    rightDerivative = KFCurveRightAutoToDerivativeFromSlopes(rightAuto, leftSlope, rightSlope);
}

void KFCurveDerivativeToAutoBoth(float leftDerivative, float rightDerivative, double leftSlope,
                                 double rightSlope, float& leftAuto, float& rightAuto) {
    leftAuto = KFCurveLeftDerivativeToAutoFromSlopes(leftDerivative, leftSlope, rightSlope);
    rightAuto = KFCurveRightDerivativeToAutoFromSlopes(rightDerivative, leftSlope, rightSlope);
}

void KFCurveKeyNeighbourSlopes(const KFCurve& curve, int i, double& leftSlope, double& rightSlope) {
    leftSlope = rightSlope = 0.0;
    const int count = curve.KeyGetCount();
    if (count < 2 || i < 0 || i >= count)
        return;
    if (i < count - 1)
        rightSlope = SegmentSlope(curve, i, i + 1);
    if (i > 0)
        leftSlope = SegmentSlope(curve, i - 1, i);
    // An end key borrows its one slope for the missing side. This must follow both segment
    // computations, since it copies their results. With equal slopes, auto values within ±500 all
    // give that slope.
    if (i == 0)
        leftSlope = rightSlope;
    if (i == count - 1)
        rightSlope = leftSlope;
}

float KFCurveLeftAutoToDerivative(const KFCurve& curve, int i, float leftAuto) {
    return OnNeighbourSlopes(curve, i, leftAuto, KFCurveAutoToDerivative);
}

float KFCurveRightAutoToDerivative(const KFCurve& curve, int i, float rightAuto) {
    return OnNeighbourSlopes(curve, i, rightAuto, KFCurveRightAutoToDerivativeFromSlopes);
}

float KFCurveLeftDerivativeToAuto(const KFCurve& curve, int i, float leftDerivative) {
    return OnNeighbourSlopes(curve, i, leftDerivative, KFCurveLeftDerivativeToAutoFromSlopes);
}

float KFCurveRightDerivativeToAuto(const KFCurve& curve, int i, float rightDerivative) {
    return OnNeighbourSlopes(curve, i, rightDerivative, KFCurveRightDerivativeToAutoFromSlopes);
}

void KFCurveKeyAutoToDerivatives(const KFCurve& curve, int i, float leftAuto, float rightAuto,
                                 float& leftDerivative, float& rightDerivative) {
    leftDerivative = KFCurveLeftAutoToDerivative(curve, i, leftAuto);
    rightDerivative = KFCurveRightAutoToDerivative(curve, i, rightAuto);
}

void KFCurveKeyDerivativesToAuto(const KFCurve& curve, int i, float leftDerivative, float rightDerivative,
                                 float& leftAuto, float& rightAuto) {
    leftAuto = KFCurveLeftDerivativeToAuto(curve, i, leftDerivative);
    rightAuto = KFCurveRightDerivativeToAuto(curve, i, rightDerivative);
}

float KFCurveClampProgressiveDerivative(const KFCurve& curve, int i) {
    const int count = curve.KeyGetCount();
    if (i <= 0 || i >= count - 1)
        return 0.0f;
    const float vp = curve.KeyGetValue(i - 1), vi = curve.KeyGetValue(i), vn = curve.KeyGetValue(i + 1);
    const FbxLongLong tp = curve.KeyGetTime(i - 1).Get(), ti = curve.KeyGetTime(i).Get(),
                      tn = curve.KeyGetTime(i + 1).Get();
    const float across = static_cast<float>(kfcurve::Seconds(tn, tp));
    const float before = static_cast<float>(kfcurve::Seconds(ti, tp));
    const float after = static_cast<float>(kfcurve::Seconds(tn, ti));
    const double c = kfcurve::SafeDivide(vn - vp, across);
    // A cubic segment stays monotone while its end derivatives are at most three times its slope,
    // so l and r are the limits from each side and c is the wanted slope across both segments.
    const double l = kfcurve::SafeDivide(3.0 * (vi - vp), before);
    const double r = kfcurve::SafeDivide(3.0 * (vn - vi), after);
    auto sign = [](double x) { return x < 0.0 ? -1 : 1; };
    // A sign change means a peak or valley, where only 0 avoids overshoot. Zero counts as positive
    // here; a flat segment beside a rising one still ends at 0 through the minimum below.
    if (sign(l) != sign(r) || sign(c) != sign(r))
        return 0.0f;
    // Takes the candidate nearest to 0. Values 0, 1, 10 at 0, 1, 2 seconds give c = 5, l = 3, r =
    // 27, so the result is 3.
    return static_cast<float>(r >= 0.0 ? std::min({c, r, l}) : std::max({c, r, l}));
}

void KFCurveTCBFromDerivatives(const KFCurve& curve, int i, double x, double y, double& tension,
                               double& continuity, double& bias) {
    constexpr double kEpsilon = 2.220446049250313e-16;
    const int count = curve.KeyGetCount();
    double neighbourLeft, neighbourRight;
    KFCurveKeyNeighbourSlopes(curve, i, neighbourLeft, neighbourRight);
    double leftSlope = 0.0, rightSlope = 0.0;
    if (i == 0) {
        x = 0.0;
        // An end key's TCB derivative lacks the factor 0.5 of inner keys, so halving fits it to
        // the inner-key equations with the missing slope 0. For key 0 with right slope 4, y = 6
        // and tension 0, this gives bias 0.25 and continuity -1, and (1 - 0.25) · (1 + 1) · 4 is 6
        // again.
        y = y / 2.0;
    } else {
        leftSlope = neighbourLeft;
    }
    if (i == count - 1) {
        x = x / 2.0;
        y = 0.0;
    } else {
        rightSlope = neighbourRight;
    }
    if (std::fabs(rightSlope - leftSlope) >= kEpsilon) {
        // The incoming tension is kept as a given and divides below. Near 1 it would flatten the
        // tangent whatever the other two are, so it is replaced by 0, which the caller also gets
        // back.
        if (std::fabs(1.0 - tension) < 0.01)
            tension = 0.0;
        // Adding the two TCB equations cancels continuity, which gives the bias first; the
        // continuity then follows from the right one. Slopes 1 and 3 with x = 1, y = 3 and tension
        // 0 give bias 0 and continuity 2 / -2 = -1.
        bias = ((x + y) / (1.0 - tension) - (rightSlope + leftSlope)) / (leftSlope - rightSlope);
        continuity = 2.0 * y / (1.0 - tension) - rightSlope - leftSlope - (leftSlope - rightSlope) * bias;
        const double divisor = (rightSlope + leftSlope) * bias + (leftSlope - rightSlope);
        if (std::fabs(divisor) > kEpsilon)
            continuity /= divisor;
        return;
    }
    // Equal slopes on both sides: every bias and continuity give both sides
    // the derivative slope · (1 - tension), so only the tension can follow
    // the mean of the two derivatives.
    const double slope = (leftSlope + rightSlope) / 2.0;
    const double mean = (x + y) / 2.0;
    continuity = 0.0;
    bias = 0.0;
    // With slope 2 and a mean derivative of 1 the tension is 0.5. A flat key has no slope to
    // scale, so its tension is 0.
    tension = std::fabs(slope) < kEpsilon ? 0.0 : 1.0 - mean / slope;
}

} // namespace fbx
