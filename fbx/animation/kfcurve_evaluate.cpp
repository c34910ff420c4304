// Evaluation: the key search with its hint, extrapolation, segment
// interpolation, derivatives at a time, the value cache and segment extrema.
#include <algorithm>
#include <cmath>

#include "fbx/animation/kfcurve.h"
#include "fbx/animation/kfcurve_ticks.h"

namespace fbx {

namespace {

using F = KFCurveFlags;
using kfcurve::Seconds;
using kfcurve::TickSpan;

// One de Casteljau step p + d·u: the product and sum in double, rounded to float.
inline float Step(float p, float d, double u) { return static_cast<float>(p + static_cast<double>(d) * u); }

// The interpolation step of weighted segments: p·(1 - s) in double plus the
// float product q·s, rounded to float.
inline float Lerp(float p, float q, float s) {
    return static_cast<float>(p * (1.0 - static_cast<double>(s)) + static_cast<double>(q * s));
}

// The two points of the last de Casteljau level of (q0, q1, q2, q3) at s.
inline void LastPair(float q0, float q1, float q2, float q3, float s, float& c, float& e) {
    // The middle point a feeds both results. Callers get the curve point as Lerp(c, e, s), and the
    // difference of c and e is proportional to the derivative at s.
    const float a = Lerp(q1, q2, s);
    const float b = Lerp(q0, q1, s);
    const float d = Lerp(q2, q3, s);
    c = Lerp(b, a, s);
    e = Lerp(a, d, s);
}

// Keep-slope passes this test, but KeyFindExtrapolated has no mapping for it: the time goes to
// KeyFind unchanged and yields an index beyond the end.
bool IsMappedExtrapolation(int type) {
    return type == KFCurve::eRepetition || type == KFCurve::eMirrorRepetition || type == KFCurve::eKeepSlope;
}

} // namespace

// Gives segment time at s minus the target, with time scaled to 0..1. The control times run
// backwards, so s = 0 is the end of the segment. With both weights one third, time is 1 - s, and
// target 0.25 is met at s = 0.75.
float KFCurveBezierTimeResidual(float s, float target, float rightWeight, float leftWeight) {
    float c, e;
    LastPair(1.0f, static_cast<float>(1.0 - leftWeight), rightWeight, 0.0f, s, c, e);
    return Lerp(c, e, s) - target;
}

float KFCurveSolveSecant(float (*function)(float, float, float, float), float a, float b, float target,
                         float rightWeight, float leftWeight) {
    const float fa = function(a, target, rightWeight, leftWeight);
    const float fb = function(b, target, rightWeight, leftWeight);
    float x0 = a, x1 = b, f0 = fa, f1 = fb;
    // The search starts from the end with the smaller residual as x1. The negated comparison also
    // swaps when a residual is not a number.
    if (!(std::fabs(fb) <= std::fabs(fa))) {
        x0 = b;
        x1 = a;
        f0 = fb;
        f1 = fa;
    }
    // Equal residuals would divide by zero, so they end the loop, as do 15 rounds. For target 0.25
    // and weights of one third, the residuals are 0.75 at 0 and -0.25 at 1; the step is -0.25, x1
    // becomes 0.75 and the residual vanishes.
    for (int iteration = 0; iteration < 15 && f1 != f0; ++iteration) {
        const float step = (x0 - x1) * f1 / (f1 - f0);
        x0 = x1;
        x1 = x1 + step;
        f0 = f1;
        f1 = function(x1, target, rightWeight, leftWeight);
        if (std::fabs(step) < 1e-6 || f1 == 0.0f)
            break;
    }
    return x1;
}

// Returns a whole number on a key, a fraction between two keys, -0.5 before the first, keyCount_ -
// 0.5 after the last and -1 without keys. The walk starts at the hint, so successive nearby times
// take few steps. Keys must be in ascending time order.
double KFCurve::KeyFind(FbxTime time, int* last) {
    if (keyCount_ == 0)
        return -1.0;
    int& hint = last ? *last : lastIndex_;
    const FbxLongLong t = time.Get();
    // The hint can be out of date after keys were removed, or equal keyCount_ after a search past
    // the end, so it is clamped before use.
    int s = std::min(std::max(hint, 0), keyCount_ - 1);
    const FbxLongLong ts = Key(s).mTime;
    if (t == ts) {
        hint = s;
        return s;
    }
    if (t > ts) {
        while (s < keyCount_ - 1 && t > Key(s + 1).mTime)
            ++s;
        if (s == keyCount_ - 1) {
            hint = keyCount_;
            return keyCount_ - 0.5;
        }
        // Times 0, 10, 20 with hint 0 and time 15 walk to s = 1 and return 1.5, leaving hint 2. A
        // time equal to that of key s + 1 gives a fraction of exactly 1 and thus a whole index.
        hint = s + 1;
        const FbxLongLong lower = Key(s).mTime;
        const double index = s + Seconds(t, lower) / Seconds(Key(s + 1).mTime, lower);
        return index < -0.5 ? -0.5 : index;
    }
    while (s > 0 && t < Key(s - 1).mTime)
        --s;
    if (s == 0) {
        hint = 0;
        return -0.5;
    }
    hint = s - 1;
    const FbxLongLong lower = Key(s - 1).mTime;
    return (s - 1) + Seconds(t, lower) / Seconds(Key(s).mTime, lower);
}

// Outside the keys, repetition and mirror repetition carry the time into the
// key range and every other type ends on the end key. The tick arithmetic is
// unsigned so that times anywhere in the 64-bit range neither overflow nor
// divide by a zero span; an unknown type counts as constant.
double KFCurve::KeyFindExtrapolated(FbxTime time, int* last) {
    if (keyCount_ == 0)
        return -1.0;
    const FbxLongLong t = time.Get();
    const FbxLongLong first = Key(0).mTime;
    const FbxLongLong lastTime = Key(keyCount_ - 1).mTime;
    if (t >= first && t <= lastTime)
        return KeyFind(time, last);
    // A single key, or keys that all lie at one time, give a span of 0. The mapping below is then
    // skipped, because it divides by the span.
    const uint64_t span = lastTime > first ? TickSpan(lastTime, first) : 0;
    if (t < first) {
        auto atStart = [&] {
            if (last)
                *last = 0;
            return 0.0;
        };
        if (!IsMappedExtrapolation(preType_) || span == 0)
            return atStart();
        const uint64_t distance = TickSpan(first, t);
        // Repetitions end where the next one would pass the smallest time.
        const uint64_t room = TickSpan(first, INT64_MIN) / span;
        uint64_t limit;
        // Comparing the count with the number of whole spans that fit keeps preCount_ * span from
        // overflowing.
        if (preCount_ > room) {
            if (room == 0)
                return atStart();
            limit = (room - 1) * span;
        } else {
            limit = preCount_ * span;
        }
        // Beyond the last repetition the curve rests on its first key. A count of 0 gives limit 0,
        // so this applies right away.
        if (distance >= limit)
            return atStart();
        const uint64_t periods = distance / span;
        const uint64_t rest = distance % span;
        FbxLongLong mapped = t;
        if (preType_ == eRepetition)
            mapped = static_cast<FbxLongLong>(static_cast<uint64_t>(first) + (span - rest));
        else if (preType_ == eMirrorRepetition)
            mapped = static_cast<FbxLongLong>(static_cast<uint64_t>(first) +
                                              (periods % 2 == 0 ? rest : span - rest));
        return KeyFind(mapped, last);
    }
    auto atEnd = [&] {
        if (last)
            *last = keyCount_ - 1;
        return static_cast<double>(keyCount_ - 1);
    };
    if (!IsMappedExtrapolation(postType_) || span == 0)
        return atEnd();
    const uint64_t distance = TickSpan(t, lastTime);
    const uint64_t room = TickSpan(INT64_MAX, lastTime);
    // The division tests whether the repetitions would pass the largest time without forming a
    // product that could overflow. If they would, the remaining room is the limit.
    const uint64_t limit = (postCount_ != 0 && span > room / postCount_) ? room : postCount_ * span;
    if (distance >= limit)
        return atEnd();
    const uint64_t periods = distance / span;
    const uint64_t rest = distance % span;
    FbxLongLong mapped = t;
    // For keys from 0 to 20 and time 25, repetition maps to 5 and mirroring to 20 - 5 = 15. At 45,
    // periods is 1 and both map to 5.
    if (postType_ == eRepetition)
        mapped = static_cast<FbxLongLong>(static_cast<uint64_t>(first) + rest);
    else if (postType_ == eMirrorRepetition)
        mapped = periods % 2 == 0 ? static_cast<FbxLongLong>(static_cast<uint64_t>(lastTime) - rest)
                                  : static_cast<FbxLongLong>(static_cast<uint64_t>(first) + rest);
    return KeyFind(mapped, last);
}

float KFCurve::Evaluate(FbxTime time, int* last) {
    // Keep-slope is handled here because its result lies on a line beyond the end key, which an
    // index into the keys cannot express. It needs two keys to have a segment slope.
    if (keyCount_ >= 2) {
        const FbxLongLong t = time.Get();
        const FbxLongLong first = Key(0).mTime;
        const FbxLongLong lastTime = Key(keyCount_ - 1).mTime;
        const uint64_t span = lastTime > first ? TickSpan(lastTime, first) : 0;
        if (preType_ == eKeepSlope && t < first) {
            const uint64_t distance = TickSpan(first, t);
            // An unlimited count, or one whose product with the span would overflow, means no
            // limit. Otherwise the distance is capped, and the value stays flat past the cap.
            const bool limited = preCount_ != kUnlimited && (span == 0 || preCount_ <= UINT64_MAX / span);
            const uint64_t limit = limited ? preCount_ * span : UINT64_MAX;
            const uint64_t used = (limited && distance > limit) ? limit : distance;
            const double seconds = -(static_cast<double>(used) / kfcurve::kTicksPerSecond);
            return static_cast<float>(seconds * KeyComputeRightDerivative(0)) + Key(0).mValue;
        }
        if (postType_ == eKeepSlope && t > lastTime) {
            const uint64_t distance = TickSpan(t, lastTime);
            const bool limited = postCount_ != kUnlimited && (span == 0 || postCount_ <= UINT64_MAX / span);
            const uint64_t limit = limited ? postCount_ * span : UINT64_MAX;
            const uint64_t used = (limited && distance > limit) ? limit : distance;
            const double seconds = static_cast<double>(used) / kfcurve::kTicksPerSecond;
            // With a span of 2 s, three repetitions, end slope 0.5 and end value 1, a time 10 s
            // after the last key uses 6 s and gives 0.5 * 6 + 1 = 4.
            return static_cast<float>(seconds * KeyComputeLeftDerivative(keyCount_ - 1)) +
                   Key(keyCount_ - 1).mValue;
        }
    }
    return EvaluateIndex(KeyFindExtrapolated(time, last));
}

// Indices outside the key range (a search that fell off either end) give the
// value of the nearer end key.
float KFCurve::EvaluateIndex(double index) const {
    if (keyCount_ == 0)
        return defaultValue_;
    // The negated comparison catches -0.5, -1 and an index that is not a number, besides 0 itself.
    if (keyCount_ == 1 || !(index > 0.0))
        return Key(0).mValue;
    // Handling the last key here guarantees that key i + 1 exists when EvaluateSegment is called.
    if (index >= keyCount_ - 1)
        return Key(keyCount_ - 1).mValue;
    const double lower = std::floor(index);
    const int i = static_cast<int>(lower);
    if (lower == index)
        return Key(i).mValue;
    return EvaluateSegment(i, index - lower);
}

void KFCurve::SegmentControls(int i, float& p0, float& p1, float& p2, float& p3, float& dt) const {
    const KFCurveKeyRecord& left = Key(i);
    const KFCurveKeyRecord& right = Key(i + 1);
    dt = static_cast<float>(Seconds(right.mTime, left.mTime));
    // The inner control points lie a third of the segment along each end slope. A value of 1,
    // slope 3 and dt 2 give a = 2 and p1 = 3. Tangent weights play no part here.
    const float a = static_cast<float>(KeyComputeRightDerivative(i) * dt / 3.0);
    const float b = static_cast<float>(KeyComputeLeftDerivative(i + 1) * dt / 3.0);
    p0 = left.mValue;
    p1 = left.mValue + a;
    p2 = right.mValue - b;
    p3 = right.mValue;
}

float KFCurve::EvaluateSegment(int i, double u) const {
    const KFCurveKeyRecord& left = Key(i);
    const KFCurveKeyRecord& right = Key(i + 1);
    // The record of the left key decides how the whole segment is interpolated.
    const uint32_t flags = left.mAttribute->mFlags;
    const float vi = left.mValue;
    const float vj = right.mValue;
    switch (flags & F::InterpolationMask) {
    case F::Constant:
        // The value holds across the segment. With ConstantNext it is that of the right key, so
        // the jump comes just after the left key.
        return (flags & F::ConstantNext) ? vj : vi;
    case F::Linear:
        return Step(vi, vj - vi, u);
    case F::Cubic:
        break;
    default:
        return 0.0f;
    }
    const float dt = static_cast<float>(Seconds(right.mTime, left.mTime));
    const float rightSpan = KeyComputeRightDerivative(i) * dt;
    const float leftSpan = KeyComputeLeftDerivative(i + 1) * dt;
    if (!(flags & F::WeightedMask)) {
        const float a = static_cast<float>(rightSpan / 3.0);
        const float b = static_cast<float>(leftSpan / 3.0);
        const float p1 = vi + a;
        const float p2 = vj - b;
        const float q0 = Step(vi, a, u);
        // The difference p2 - p1 is formed from vi and a, without using the rounded p1.
        const float q1 = Step(p1, (p2 - vi) - a, u);
        const float q2 = Step(p2, b, u);
        const float r0 = Step(q0, q1 - q0, u);
        const float r1 = Step(q1, q2 - q1, u);
        return Step(r0, r1 - r0, u);
    }
    const float wr = KeyGetRightTangentWeight(i);
    const float wl = KeyGetLeftTangentWeight(i + 1);
    // The weight takes the place of the one third used above, so it sets how far the control point
    // lies along the slope.
    const float p1 = vi + static_cast<float>(rightSpan * static_cast<double>(wr));
    const float p2 = vj - static_cast<float>(leftSpan * static_cast<double>(wl));
    // s runs from the end of the segment (0) back to its start (1).
    const float s = KFCurveSolveSecant(KFCurveBezierTimeResidual, 0.0f, 1.0f, static_cast<float>(u), wr, wl);
    float c, e;
    // The values are passed from end to start to match the direction of s.
    LastPair(vj, p2, p1, vi, s, c, e);
    return Lerp(c, e, s);
}

float KFCurve::SegmentDerivative(int i, double u) const {
    const KFCurveKeyRecord& left = Key(i);
    const KFCurveKeyRecord& right = Key(i + 1);
    const uint32_t flags = left.mAttribute->mFlags;
    switch (flags & F::InterpolationMask) {
    case F::Linear:
        return static_cast<float>(
            kfcurve::SafeDivide(right.mValue - left.mValue, Seconds(right.mTime, left.mTime)));
    case F::Cubic:
        break;
    default:
        return 0.0f;
    }
    float p0, p1, p2, p3, dt;
    if (!(flags & F::WeightedMask)) {
        SegmentControls(i, p0, p1, p2, p3, dt);
        const float uf = static_cast<float>(u);
        // The derivative is a quadratic Bezier over the control differences, times 3 and divided
        // by dt. Values 0, 2, 4, 6 over 2 s give a slope of 2 * 3 / 2 = 3 throughout.
        const float d0 = p1 - p0, d1 = p2 - p1, d2 = p3 - p2;
        const float e0 = d0 + (d1 - d0) * uf;
        const float e1 = d1 + (d2 - d1) * uf;
        const float slope = e0 + (e1 - e0) * uf;
        return static_cast<float>(kfcurve::SafeDivide(slope * 3.0, dt));
    }
    dt = static_cast<float>(Seconds(right.mTime, left.mTime));
    const float wr = KeyGetRightTangentWeight(i);
    const float wl = KeyGetLeftTangentWeight(i + 1);
    p0 = left.mValue;
    p3 = right.mValue;
    p1 = p0 + static_cast<float>((KeyComputeRightDerivative(i) * dt) * static_cast<double>(wr));
    p2 = p3 - static_cast<float>((KeyComputeLeftDerivative(i + 1) * dt) * static_cast<double>(wl));
    const float s = KFCurveSolveSecant(KFCurveBezierTimeResidual, 0.0f, 1.0f, static_cast<float>(u), wr, wl);
    // Value and time are both curves in s, so the slope is the ratio of their derivatives. The
    // common factor 3 and the reversed sign cancel, and dt turns the 0..1 time into seconds.
    float valueC, valueE, timeC, timeE;
    LastPair(p3, p2, p1, p0, s, valueC, valueE);
    LastPair(1.0f, static_cast<float>(1.0 - wl), wr, 0.0f, s, timeC, timeE);
    return static_cast<float>(kfcurve::SafeDivide(valueC - valueE, static_cast<double>(timeC - timeE) * dt));
}

float KFCurve::EvaluateCached(FbxTime time, int* last) {
    // The cache holds a single time and value and is matched by time alone. Code that alters keys
    // must therefore call CacheClear. A hit returns without touching last.
    if (time.Get() == cachedTime_)
        return cachedValue_;
    const float value = Evaluate(time, last);
    cachedValue_ = value;
    cachedTime_ = time.Get();
    return value;
}

void KFCurve::CacheSet(FbxTime time, double value) {
    cachedTime_ = time.Get();
    cachedValue_ = static_cast<float>(value);
}

float KFCurve::EvaluateLeftDerivative(FbxTime time, int* last) {
    if (keyCount_ < 2)
        return 0.0f;
    // The plain search is used, not the extrapolating one, so times outside the keys end in one of
    // the returns of 0 below.
    const double index = KeyFind(time, last);
    const double lower = std::floor(index);
    const int i = static_cast<int>(lower);
    const int j = static_cast<int>(std::ceil(index));
    if (i < 0)
        return 0.0f;
    // On a key the two sides can differ, so its own left derivative is returned.
    if (i == j)
        return KeyComputeLeftDerivative(i);
    if (j > keyCount_ - 1)
        return 0.0f;
    return SegmentDerivative(i, index - lower);
}

float KFCurve::EvaluateRightDerivative(FbxTime time, int* last) {
    if (keyCount_ < 2)
        return 0.0f;
    const double index = KeyFind(time, last);
    const int i = static_cast<int>(std::floor(index));
    const int j = static_cast<int>(std::ceil(index));
    if (j > keyCount_ - 1)
        return 0.0f;
    if (i == j)
        return KeyComputeRightDerivative(i);
    if (i < 0)
        return 0.0f;
    // Between two keys the curve has one slope, so the left version serves. Its repeated search
    // starts at the hint just stored.
    return EvaluateLeftDerivative(time, last);
}

int KFCurve::KeyGetPeriodExtremaTimes(int i, FbxTime& time1, FbxTime& time2) const {
    if (i < 0 || i >= keyCount_ - 1)
        return 0;
    float p0, p1, p2, p3, dt;
    SegmentControls(i, p0, p1, p2, p3, dt);
    // These are the coefficients of the derivative a·u² + b·u + c. Control values 0, 1, 1, 0 give
    // a = 0, b = -6, c = 3 and the root u = 0.5; with dt 2 s that is one second after the left
    // key.
    const float a = 3 * p3 - 9 * p2 + 9 * p1 - 3 * p0;
    const float b = 6 * p2 - 12 * p1 + 6 * p0;
    const float c = 3 * p1 - 3 * p0;
    double roots[2];
    int candidates = 0;
    if (a == 0.0f) {
        // The derivative is linear: one root, when it is not constant.
        if (b != 0.0f)
            roots[candidates++] = -static_cast<double>(c) / b;
    } else {
        const double discriminant = static_cast<double>(b) * b - 4.0 * static_cast<double>(a) * c;
        // A double root touches zero without changing sign: no extremum.
        if (discriminant > 0.0) {
            const double root = std::sqrt(discriminant);
            roots[0] = (-b - root) / (2.0 * a);
            roots[1] = (-b + root) / (2.0 * a);
            // A negative a reverses the order of the roots. Swapping them makes the reported times
            // ascend.
            if (roots[0] > roots[1])
                std::swap(roots[0], roots[1]);
            candidates = 2;
        }
    }
    const FbxLongLong start = Key(i).mTime;
    const FbxLongLong stop = Key(i + 1).mTime;
    FbxTime* outputs[2] = {&time1, &time2};
    int found = 0;
    for (int r = 0; r < candidates; ++r) {
        FbxTime offset;
        offset.SetSecondDouble(roots[r] * dt);
        const FbxLongLong t = kfcurve::WrapAdd(start, offset.Get());
        // Extrema must lie strictly between the two keys, which also drops roots outside 0..1. The
        // first one accepted goes to time1, even if it came from the second root, and unused
        // outputs keep their values.
        if (t > start && t < stop)
            *outputs[found++] = t;
    }
    return found;
}

int KFCurve::KeyGetPeriodExtremaValues(int i, float& value1, float& value2) {
    FbxTime times[2];
    const int found = KeyGetPeriodExtremaTimes(i, times[0], times[1]);
    // Outputs beyond the returned count are left untouched, so the caller has to check the count
    // before reading them.
    if (found > 0)
        value1 = Evaluate(times[0]);
    if (found > 1)
        value2 = Evaluate(times[1]);
    return found;
}

int KFCurve::KeyGetPeriodExtrema(int i, FbxTime* times, float* values) {
    FbxTime found[2];
    const int count = KeyGetPeriodExtremaTimes(i, found[0], found[1]);
    // Either array may be null to skip that output. One that is passed needs room for two entries.
    for (int k = 0; k < count; ++k) {
        if (times)
            times[k] = found[k];
        if (values)
            values[k] = Evaluate(found[k]);
    }
    return count;
}

} // namespace fbx
