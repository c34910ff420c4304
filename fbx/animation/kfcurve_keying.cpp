// Keying on the curve's own shape, keying the cached value, and replacing a
// time range by the keys of another curve.
#include <algorithm>
#include <cmath>

#include "fbx/animation/kfcurve.h"
#include "fbx/animation/kfcurve_ticks.h"

namespace fbx {

namespace {

using F = KFCurveFlags;
using kfcurve::WrapAdd;
using kfcurve::WrapSub;

constexpr float kOneThird = 1.0f / 3.0f;

inline bool IsUserMode(uint32_t mode) { return mode == F::TangeantUser || mode == F::TangeantUserBreak; }

KFCurveTangentInfo PlainTangent(float derivative) {
    KFCurveTangentInfo info;
    info.mDerivative = derivative;
    return info;
}

} // namespace

// Tells ReplaceRange how to alter values. Only the fields that belong to kind have an effect:
// eOffset uses the two offsets and the mirror switches, eScale the two scales, ePlain none.
struct KFCurve::ReplaceOptions {
    enum Kind { ePlain, eOffset, eScale } kind = ePlain;
    float valueOffset = 0.0f;
    float afterOffset = 0.0f;
    bool mirrorInserted = false;
    bool mirrorAfter = false;
    float startScale = 1.0f;
    float stopScale = 1.0f;
};

// The value is evaluated before the key is added, so the key lands on the curve as it stood.
int KFCurve::KeyAppendOnCurve(FbxTime time, int* last) {
    KFCurveKey key;
    key.Set(time.Get(), Evaluate(time, last), F::Cubic, F::TangeantAuto, 0.0f, 0.0f, 0, kOneThird, kOneThird,
            0.0f, 0.0f);
    return KeyAdd(time, key, last);
}

// Returns the index of the key at that time; a key already there is left untouched. Otherwise the
// new key takes the interpolation and tangent mode of the key before it, or of key 0 when it goes
// in front.
int KFCurve::KeyInsert(FbxTime time, int* last) {
    if (keyCount_ == 0 || time.Get() > Key(keyCount_ - 1).mTime)
        return KeyAppendOnCurve(time, last);
    // KeyFind gives a fractional index between two keys, and rounding up picks the key that the
    // new one pushes back: 1.4 gives 2, the flags come from key 1 and the new key becomes key 2.
    const int k = std::min(static_cast<int>(std::ceil(KeyFind(time, last))), keyCount_ - 1);
    if (Key(k).mTime == time.Get())
        return k;
    const uint32_t flags = Flags(k == 0 ? 0 : k - 1);
    // A value already cached for this very time is keyed as it is, not evaluated again.
    if (time.Get() != cachedTime_)
        CacheSet(time, Evaluate(time, last));
    KeyFromCache(last, flags & F::InterpolationMask, flags & F::TangentMask, 0, true);
    return k;
}

// Only continuity 0 is keyed; the flat and shape-splitting continuity codes
// are refused.
bool KFCurve::KeyFromCache(int* last, uint32_t interpolation, uint32_t tangentMode, uint32_t continuity,
                           bool override, FbxTime time, double tolerance) {
    if (continuity != 0)
        return false;
    // A given time only moves the cache; the value keyed is still the one cached before.
    if (time.Get() != FbxTime::kInfinite)
        cachedTime_ = time.Get();
    if (cachedTime_ == FbxTime::kInfinite)
        return false;
    const FbxLongLong keyTime = cachedTime_;
    const float keyValue = cachedValue_;
    // A tolerance of half a key or more would find a key on both sides.
    tolerance = std::min(std::max(tolerance, 0.0), 0.499);
    // From here on each return has to pass KeyModifyEnd, the failed add included.
    KeyModifyBegin();
    const bool tcb = (interpolation & F::InterpolationMask) == F::Cubic && (tangentMode & F::TangeantTCB);
    KFCurveKey key;
    // A TCB key does not go through Set, which would pack default weights into word 2, where a TCB
    // tangent keeps its bias as a float.
    if (tcb) {
        key.mTime = keyTime;
        key.mValue = keyValue;
        key.mFlags = F::Cubic | F::TangeantTCB;
    } else {
        key.Set(keyTime, keyValue, interpolation, tangentMode, 0.0f, 0.0f, 0, kOneThird, kOneThird, 0.0f,
                0.0f);
    }
    if (keyCount_ == 0) {
        KeyAdd(keyTime, key, last);
        KeyModifyEnd();
        return true;
    }
    const double index = KeyFind(keyTime);
    // Both roundings agree only near a key. With tolerance 0.1, index 2.05 gives 2 and 2, so key 2
    // is reused; index 2.3 gives 2 and 3, so a new key goes between them.
    const int a = static_cast<int>(std::floor(index + tolerance));
    const int b = static_cast<int>(std::ceil(index - tolerance));
    const bool existing = a == b;
    const int previous = existing ? a - 1 : a;
    const int next = existing ? a + 1 : b;
    const bool hasPrevious = previous >= 0 && previous < keyCount_;
    const bool hasNext = next >= 0 && next < keyCount_;
    KFCurveTangentInfo previousRight, nextLeft;
    // The neighbours' facing tangents are read before the curve changes, since they are needed
    // later as they were without the new key.
    if (hasPrevious)
        previousRight = KeyGetRightTangentInfo(previous);
    if (hasNext)
        nextLeft = KeyGetLeftTangentInfo(next);
    int k;
    KFCurveTangentInfo keyLeft, keyRight;
    if (!existing) {
        // This is the slope before the key goes in. Using it on both sides lets the curve run
        // through the new key in its former direction.
        const float derivative = EvaluateLeftDerivative(keyTime);
        k = KeyAdd(keyTime, key, last);
        keyLeft = keyRight = PlainTangent(derivative);
    } else {
        k = a;
        keyLeft = KeyGetLeftTangentInfo(k);
        keyRight = KeyGetRightTangentInfo(k);
        // Without override only value and time move and the attributes stay; with it the whole
        // content is replaced. The tangents saved above are put back in either case.
        if (!override) {
            KeySetValue(k, keyValue);
            KeySetTime(k, keyTime);
        } else if (tcb) {
            KeySetTCB(k, keyTime, keyValue, 0.0f, 0.0f, 0.0f);
        } else {
            KeySetAll(k, keyTime, keyValue, interpolation, tangentMode, 0.0f, 0.0f, 0, kOneThird, kOneThird,
                      0.0f, 0.0f);
        }
    }
    if (k < 0) {
        KeyModifyEnd();
        return false;
    }
    KeySetLeftTangentInfo(k, keyLeft, false);
    KeySetRightTangentInfo(k, keyRight, false);
    // The left side of key k + 1 is stored in the record of the key before it, which is now the
    // new key, so it has to be written again.
    if (!existing && hasNext)
        KeySetLeftTangentInfo(k + 1, nextLeft, false);
    if (!existing && hasPrevious != hasNext) {
        // The one neighbour keeps the side that faces the new key.
        if (hasPrevious) {
            const int p = k - 1;
            const uint32_t mode = TangentMode(p);
            // User tangents, and auto tangents whose left auto value is not zero, are forced.
            // Unless the tangent is broken, the left side then receives the same tangent, so that
            // both sides agree.
            const bool forced =
                (mode & F::TangeantUser) || ((mode & F::TangeantAuto) && KeyGetLeftAuto(p, false) != 0.0f);
            KeySetRightTangentInfo(p, previousRight, forced);
            if (KFCurveHasAll(mode, F::TangeantAuto | F::GenericBreak))
                KeySetRightAuto(p, 100.0f);
            if (forced && !(mode & F::GenericBreak))
                KeySetLeftTangentInfo(p, previousRight, forced);
        } else {
            // Same steps with left and right exchanged, for a key added in front of the former
            // first one.
            const int q = k + 1;
            const uint32_t mode = TangentMode(q);
            const bool forced =
                (mode & F::TangeantUser) || ((mode & F::TangeantAuto) && KeyGetRightAuto(q, false) != 0.0f);
            KeySetLeftTangentInfo(q, nextLeft, forced);
            if (KFCurveHasAll(mode, F::TangeantAuto | F::GenericBreak))
                KeySetLeftAuto(q, 100.0f);
            if (forced && !(mode & F::GenericBreak))
                KeySetRightTangentInfo(q, nextLeft, forced);
        }
    }
    KeyModifyEnd();
    return true;
}

void KFCurve::Replace(KFCurve& other, FbxTime start, FbxTime stop, bool keepRange, bool keepEnds,
                      FbxTime offset) {
    ReplaceRange(other, start, stop, keepRange, keepEnds, offset, ReplaceOptions());
}

// With valueOffset 10, an inserted value of 3 becomes 13, or 7 when mirrorInserted is set. The
// after pair does the same to the keys behind the range.
void KFCurve::ReplaceWithOffset(KFCurve& other, FbxTime start, FbxTime stop, float valueOffset,
                                float afterOffset, bool mirrorInserted, bool mirrorAfter, bool keepRange,
                                bool keepEnds, FbxTime offset) {
    ReplaceOptions options;
    options.kind = ReplaceOptions::eOffset;
    options.valueOffset = valueOffset;
    options.afterOffset = afterOffset;
    options.mirrorInserted = mirrorInserted;
    options.mirrorAfter = mirrorAfter;
    ReplaceRange(other, start, stop, keepRange, keepEnds, offset, options);
}

void KFCurve::ReplaceWithScale(KFCurve& other, FbxTime start, FbxTime stop, float startScale, float stopScale,
                               bool keepRange, bool keepEnds, FbxTime offset) {
    ReplaceOptions options;
    options.kind = ReplaceOptions::eScale;
    options.startScale = startScale;
    options.stopScale = stopScale;
    ReplaceRange(other, start, stop, keepRange, keepEnds, offset, options);
}

// Works in two time frames: start and stop select keys of the other curve, while t0 and t1 are the
// same range moved by the offset onto this curve. Own keys in the range are removed, the source
// keys copied in and altered, then the slopes at both borders restored and the later keys shifted.
void KFCurve::ReplaceRange(KFCurve& other, FbxTime startTime, FbxTime stopTime, bool keepRange, bool keepEnds,
                           FbxTime offsetTime, const ReplaceOptions& options) {
    if (keyCount_ == 0 && other.keyCount_ == 0)
        return;
    const bool scaled = options.kind == ReplaceOptions::eScale;
    const bool shifted = options.kind == ReplaceOptions::eOffset;
    const FbxLongLong offset = offsetTime.Get();
    FbxLongLong start = startTime.Get();
    FbxLongLong stop = stopTime.Get();
    KeyModifyBegin();

    FbxLongLong from = start, to = stop, t0 = start, t1 = stop;
    const int otherCount = other.keyCount_;
    if (otherCount > 0) {
        // An open end becomes the other curve's first or last key time. If that first key is at
        // 100 and the offset is 50, t0 is 150.
        if (start == kOpenStart)
            from = other.Key(0).mTime;
        if (stop == kOpenStop)
            to = other.Key(otherCount - 1).mTime;
        t0 = WrapAdd(from, offset);
        t1 = WrapAdd(to, offset);
    }
    // The other curve's keys a..b that the range covers; a is -1 for none.
    int a = -1, b = -1;
    if (scaled) {
        int hint = 0;
        other.KeyFind(WrapSub(start, 1), &hint);
        a = hint;
        hint = 0;
        other.KeyFind(stop, &hint);
        b = std::min(hint, otherCount - 1);
    } else if (otherCount > 0) {
        // Rounding inwards keeps only keys inside the range. With keys at 0, 10 and 20, the range
        // 5 to 15 gives a = b = 1, while 12 to 18 gives a = 2 and b = 1, and the copy loop then
        // adds nothing.
        const int first = static_cast<int>(std::ceil(other.KeyFind(from)));
        a = first < otherCount ? first : -1;
        b = std::min(static_cast<int>(std::floor(other.KeyFind(to))), otherCount - 1);
    }
    // Narrows the source range to the keys found. t0 and t1 are already fixed, so the removal
    // still covers the range asked for.
    if (!keepRange) {
        if (a >= 0 && a < otherCount)
            start = other.Key(a).mTime;
        if (b >= 0)
            stop = other.Key(b).mTime;
    }
    // Tested after the narrowing, so an open end that was replaced by a key time counts as closed
    // from here on.
    const bool startOpen = start == kOpenStart;
    const bool stopOpen = stop == kOpenStop;

    int f = 0;
    if (keyCount_ > 0) {
        if (scaled) {
            KeyFind(t0, &f);
        } else {
            f = static_cast<int>(std::ceil(KeyFind(t0)));
        }
    }
    // Both border slopes must be read before the removal, which takes away the keys that shape
    // them.
    const float leftDerivative = EvaluateLeftDerivative(t0);
    const float rightDerivative = EvaluateRightDerivative(t1);
    if (scaled)
        KeyRemoveTimeRange(t0, WrapAdd(t1, 1), false);
    else
        KeyRemoveTimeRange(WrapSub(t0, 1), WrapAdd(t1, 1), false);

    if (a < 0 || a >= otherCount) {
        if (keepEnds && !scaled) {
            // Hold this curve's own values outside the range and the other
            // curve's default inside it, with flat tangents at the range ends.
            auto keyValueAt = [&](FbxLongLong time, float value) {
                CacheSet(time, value);
                KeyFromCache(nullptr, F::Cubic, F::TangeantUser, 0, true);
            };
            // The outer keys are set first, because the keys at t0 and t1 carry the other curve's
            // default and would change what Evaluate returns just outside the range.
            if (!startOpen)
                keyValueAt(WrapSub(t0, 1), Evaluate(WrapSub(t0, 1)));
            if (!stopOpen)
                keyValueAt(WrapAdd(t1, 1), Evaluate(WrapAdd(t1, 1)));
            if (!startOpen)
                keyValueAt(t0, other.defaultValue_);
            if (!stopOpen)
                keyValueAt(t1, other.defaultValue_);
            auto flatten = [&](FbxLongLong time) {
                const double index = KeyFind(time);
                const int k = static_cast<int>(index);
                // A fractional index means that no key sits at this time.
                if (index != k || !ValidIndex(k))
                    return;
                // Slot 1 of the key before holds this key's left slope, and slot 0 of the key
                // itself its right one.
                if (k > 0)
                    KeySetDataFloat(k - 1, 1, 0.0f);
                KeySetDataFloat(k, 0, 0.0f);
            };
            if (!startOpen)
                flatten(t0);
            if (!stopOpen)
                flatten(t1);
        }
        KeyModifyEnd();
        return;
    }

    // Offsets smaller than 1e-6 count as none, and the mirror switch that goes with such an offset
    // then has no effect either.
    const bool offsetValues = shifted && std::fabs(options.valueOffset) >= 1e-6f;
    const bool offsetAfter = shifted && std::fabs(options.afterOffset) >= 1e-6f;
    // Turning values upside down reverses their slopes. Slot 1 belongs to the next key's left
    // side, so passing false for both leaves the key's own right slope alone.
    auto mirrorSlopes = [&](int k, bool both) {
        if (!IsCubic(k) || !IsUserMode(TangentMode(k)))
            return;
        if (both)
            KeySetDataFloat(k, 0, -Word(k, 0));
        KeySetDataFloat(k, 1, -Word(k, 1));
    };

    CacheClear();
    int j = static_cast<int>(std::ceil(other.KeyFind(start)));
    j = std::max(j, 0);
    int beforeFirst = -1;
    if (offsetValues && options.mirrorInserted && j < otherCount && keyCount_ > 0) {
        // Finds the own key just before the first insertion, whose record holds the slope leading
        // into it: index 3.4 gives 3, 3.0 gives 2, and 0.0 gives -1 for none.
        const double index = KeyFind(WrapAdd(other.Key(j).mTime, offset));
        const double lower = std::floor(index);
        beforeFirst = static_cast<int>(lower == index ? lower - 1 : lower);
    }
    int lastAdded = -1;
    for (; j < otherCount && other.Key(j).mTime <= stop; ++j) {
        const FbxLongLong sourceTime = other.Key(j).mTime;
        const int k = KeyAddFromCurve(WrapAdd(sourceTime, offset), other, j);
        if (k < 0)
            break;
        lastAdded = k;
        if (scaled) {
            float u = 0.0f;
            // The factor runs linearly across the range. From 0 to 100 with scales 1 and 3, a key
            // at 25 has u = 0.25 and factor 1.5. With an open end u stays 0 and startScale alone
            // applies; the last test avoids dividing by zero.
            if (!startOpen && !stopOpen && stop > start)
                u = static_cast<float>(WrapSub(sourceTime, start)) / static_cast<float>(WrapSub(stop, start));
            const float factor = (1.0f - u) * options.startScale + u * options.stopScale;
            KeySetValue(k, Key(k).mValue * factor);
        } else if (offsetValues) {
            const float value = Key(k).mValue;
            KeySetValue(k,
                        options.mirrorInserted ? options.valueOffset - value : options.valueOffset + value);
            if (options.mirrorInserted)
                mirrorSlopes(k, true);
        }
    }
    if (beforeFirst >= 0 && beforeFirst < keyCount_)
        mirrorSlopes(beforeFirst, false);

    // f was found before the removal but still fits, since the keys in front of it keep their
    // indexes. The time test stops the old slope from going to a key beyond the range.
    if (!startOpen && keyCount_ > 0 && f < keyCount_ && Key(f).mTime <= t1) {
        int target = f;
        if (Key(f).mTime < t0 && f + 1 < keyCount_)
            target = f + 1;
        if (scaled || (TangentMode(target) & (F::TangeantUser | F::TangeantAuto)))
            KeySetLeftDerivative(target, leftDerivative);
    }
    if (!stopOpen && keyCount_ > 0) {
        const int target = lastAdded >= 0 ? lastAdded : 0;
        // The last inserted key leaves the range with the slope this curve had there.
        if (TangentMode(target) & (F::TangeantUser | F::TangeantAuto))
            KeySetRightDerivative(target, rightDerivative);
    }

    if (offsetAfter) {
        int firstAfter = lastAdded + 1;
        // With nothing inserted there is no index to continue from, so the first key beyond t1 is
        // searched for.
        if (lastAdded < 0) {
            firstAfter = 0;
            while (firstAfter < keyCount_ && Key(firstAfter).mTime <= t1)
                ++firstAfter;
        }
        for (int k = firstAfter; k < keyCount_; ++k) {
            const float value = Key(k).mValue;
            KeySetValue(k, options.mirrorAfter ? options.afterOffset - value : options.afterOffset + value);
            if (options.mirrorAfter)
                mirrorSlopes(k, true);
        }
        // The last inserted key stores the left slope of the first shifted key, so just that slot
        // is reversed.
        if (options.mirrorAfter && lastAdded >= 0)
            mirrorSlopes(lastAdded, false);
    }
    KeyModifyEnd();
}

} // namespace fbx
