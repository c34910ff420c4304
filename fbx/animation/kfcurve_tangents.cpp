// Derivatives at the keys for every interpolation and tangent mode, auto
// values, Bezier handles, tangent records and the operations that set them.
#include <cmath>

#include "fbx/animation/kfcurve.h"
#include "fbx/animation/kfcurve_tangent_math.h"
#include "fbx/animation/kfcurve_ticks.h"

namespace fbx {

namespace {

using F = KFCurveFlags;

// Compares the whole mode, so the argument must already be reduced to the tangent bits; a flag
// word that still carries its interpolation bits would not match.
inline bool IsAutoMode(uint32_t mode) { return mode == F::TangeantAuto || mode == F::TangeantAutoBreak; }
inline bool IsUserMode(uint32_t mode) { return mode == F::TangeantUser || mode == F::TangeantUserBreak; }

} // namespace

// (v_after - v_before) / seconds(t_after - t_before): the slope an auto
// tangent with a time-independent flag and an auto value near 0 takes.
float KFCurve::TimeIndependentSlope(int before, int after) const {
    const KFCurveKeyRecord& a = Key(before);
    const KFCurveKeyRecord& b = Key(after);
    return static_cast<float>(kfcurve::SafeDivide(b.mValue - a.mValue, kfcurve::Seconds(b.mTime, a.mTime)));
}

// The parameters are passed in because a broken user key after a TCB key is evaluated with that
// key's values rather than its own. Key i - 1 is read without a check, so i must be at least 1.
float KFCurve::LeftTcbDerivative(int i, float tension, float continuity, float bias) const {
    const KFCurveKeyRecord& previous = Key(i - 1);
    const KFCurveKeyRecord& key = Key(i);
    const float incoming = static_cast<float>(kfcurve::SafeDivide(
        (1.0 - continuity) * (1.0 + bias) * static_cast<double>(key.mValue - previous.mValue),
        kfcurve::Seconds(key.mTime, previous.mTime)));
    // The last key has no outgoing segment. The incoming term then counts in full, without the 0.5
    // that averages two terms.
    if (i == keyCount_ - 1)
        return static_cast<float>(incoming * (1.0 - tension));
    const KFCurveKeyRecord& next = Key(i + 1);
    const float outgoing = static_cast<float>(
        kfcurve::SafeDivide((1.0 - bias) * (1.0 + continuity) * static_cast<double>(next.mValue - key.mValue),
                            kfcurve::Seconds(next.mTime, key.mTime)));
    // With all three parameters 0 this is the plain mean of the segment slopes: 1 and 3 give 2.
    // The right side uses the opposite continuity signs, so a continuity other than 0 can split
    // the two sides.
    return static_cast<float>((incoming + outgoing) * ((1.0 - tension) * 0.5));
}

float KFCurve::KeyComputeRightDerivative(int i) const {
    if (i < 0 || i >= keyCount_)
        return 0.0f;
    // The last key takes its left derivative, while key 0 takes its right one in
    // KeyComputeLeftDerivative. The count test keeps a single key from bouncing between the two
    // methods forever.
    if (i == keyCount_ - 1)
        return keyCount_ < 2 ? 0.0f : KeyComputeLeftDerivative(i);
    const KFCurveKeyRecord& key = Key(i);
    const KFCurveKeyRecord& next = Key(i + 1);
    const uint32_t flags = key.mAttribute->mFlags;
    switch (flags & F::InterpolationMask) {
    case F::Linear:
        return static_cast<float>(
            kfcurve::SafeDivide(next.mValue - key.mValue, kfcurve::Seconds(next.mTime, key.mTime)));
    case F::Cubic:
        break;
    default:
        return 0.0f;
    }
    const uint32_t mode = flags & F::TangentMask;
    // Word 0 of a key belongs to its own right side and word 1 to the left side of the next key.
    // User keys keep derivatives there and auto keys keep auto values, while a TCB key uses words
    // 0 to 2 for tension, continuity and bias.
    if (IsUserMode(mode))
        return key.mAttribute->GetFloat(0);
    if (mode == F::TangeantTCB) {
        const double tension = key.mAttribute->GetFloat(0);
        const double continuity = key.mAttribute->GetFloat(1);
        const double bias = key.mAttribute->GetFloat(2);
        const float outgoing = static_cast<float>(kfcurve::SafeDivide(
            (1.0 - bias) * (1.0 - continuity) * static_cast<double>(next.mValue - key.mValue),
            kfcurve::Seconds(next.mTime, key.mTime)));
        if (i == 0)
            return static_cast<float>((1.0 - tension) * outgoing);
        const KFCurveKeyRecord& previous = Key(i - 1);
        const float incoming = static_cast<float>(kfcurve::SafeDivide(
            (1.0 + bias) * (1.0 + continuity) * static_cast<double>(key.mValue - previous.mValue),
            kfcurve::Seconds(key.mTime, previous.mTime)));
        return static_cast<float>((incoming + outgoing) * ((1.0 - tension) * 0.5));
    }
    if (!IsAutoMode(mode))
        return 0.0f;
    bool leftClamped, rightClamped;
    KeyIsClamped(i, leftClamped, rightClamped);
    // Clamping comes before the stored auto value and before the progressive and time-independent
    // flags, so a clamped side is flat whatever those say.
    if (rightClamped)
        return 0.0f;
    const float autoValue = key.mAttribute->GetFloat(0);
    // Tested ahead of the time-independent flag, so a key that has both gets the limited
    // derivative.
    if (KFCurveHasAll(flags, F::GenericClampProgressive))
        return KFCurveClampProgressiveDerivative(*this, i);
    // The slope between the two neighbours weighs each segment by its length. Rises of 1 over 1
    // second and 9 over 3 seconds give 10 / 4 = 2.5, where auto value 0 would give the mean of 1
    // and 3, which is 2. Key 0 stands in for its missing neighbour.
    if ((flags & F::GenericTimeIndependent) && std::fabs(autoValue) < 0.01f)
        return TimeIndependentSlope(i == 0 ? 0 : i - 1, i + 1);
    double leftSlope, rightSlope;
    KFCurveKeyNeighbourSlopes(*this, i, leftSlope, rightSlope);
    return KFCurveRightAutoToDerivativeFromSlopes(autoValue, leftSlope, rightSlope);
}

// The left derivative of key i from auto value a, decided by the generic
// bits of `flags` (key i's, or key i-1's before a non-cubic key).
float KFCurve::AutoLeftDerivative(int i, float autoValue, uint32_t flags) const {
    if (KFCurveHasAll(flags, F::GenericClampProgressive))
        return KFCurveClampProgressiveDerivative(*this, i);
    // The last key serves as its own right neighbour, which leaves the slope of the final segment.
    // As the left neighbour is read directly, i must be at least 1.
    if ((flags & F::GenericTimeIndependent) && std::fabs(autoValue) < 0.01f)
        return TimeIndependentSlope(i - 1, i == keyCount_ - 1 ? i : i + 1);
    double leftSlope, rightSlope;
    KFCurveKeyNeighbourSlopes(*this, i, leftSlope, rightSlope);
    return KFCurveAutoToDerivative(autoValue, leftSlope, rightSlope);
}

float KFCurve::KeyComputeLeftDerivative(int i) const {
    if (i < 0 || i >= keyCount_)
        return 0.0f;
    if (i == 0)
        return keyCount_ < 2 ? 0.0f : KeyComputeRightDerivative(0);
    const KFCurveKeyRecord& previous = Key(i - 1);
    const KFCurveKeyRecord& key = Key(i);
    const KFCurveKeyAttribute& before = *previous.mAttribute;
    const uint32_t previousFlags = before.mFlags;
    const uint32_t flags = key.mAttribute->mFlags;
    // The segment left of key i is shaped by key i - 1, so its interpolation decides first. Only
    // in a cubic segment does the mode of key i matter, and it tells how the stored left value is
    // to be read.
    switch (previousFlags & F::InterpolationMask) {
    case F::Linear:
        // Both differences run backwards, so their signs cancel: from 2 at 0 seconds to 8 at 3
        // seconds this is -6 / -3 = 2.
        return static_cast<float>(
            kfcurve::SafeDivide(previous.mValue - key.mValue, kfcurve::Seconds(previous.mTime, key.mTime)));
    case F::Cubic:
        break;
    default:
        return 0.0f;
    }
    // After a TCB key word 1 holds the continuity, not a left tangent value, so each mode below
    // needs another source for the left side.
    const bool afterTcb = (previousFlags & F::TangeantTCB) != 0;
    const bool lastKey = i == keyCount_ - 1;
    switch (flags & F::InterpolationMask) {
    case F::Cubic: {
        const uint32_t mode = flags & F::TangentMask;
        if (mode == F::TangeantUser) {
            // An unbroken user key has one derivative for both sides, so the right one in word 0
            // stands in for the left.
            if (afterTcb)
                return lastKey ? 0.0f : key.mAttribute->GetFloat(0);
            return before.GetFloat(1);
        }
        if (mode == F::TangeantUserBreak) {
            if (afterTcb)
                return LeftTcbDerivative(i, before.GetFloat(0), before.GetFloat(1), before.GetFloat(2));
            return before.GetFloat(1);
        }
        if (mode == F::TangeantTCB) {
            const KFCurveKeyAttribute& own = *key.mAttribute;
            return LeftTcbDerivative(i, own.GetFloat(0), own.GetFloat(1), own.GetFloat(2));
        }
        if (!IsAutoMode(mode))
            return 0.0f;
        bool leftClamped, rightClamped;
        KeyIsClamped(i, leftClamped, rightClamped);
        if (leftClamped)
            return 0.0f;
        float autoValue;
        if (afterTcb)
            autoValue = (flags & F::GenericBreak) ? 100.0f : (lastKey ? 0.0f : -key.mAttribute->GetFloat(0));
        else
            autoValue = before.GetFloat(1);
        return AutoLeftDerivative(i, autoValue, flags);
    }
    case F::Linear:
    case F::Constant: {
        const uint32_t previousMode = previousFlags & F::TangentMask;
        // A key that is not cubic has no tangent mode in use, so the previous key supplies both
        // the auto value and the generic flags.
        if (IsAutoMode(previousMode))
            return AutoLeftDerivative(i, before.GetFloat(1), previousFlags);
        if (previousMode == F::TangeantTCB) {
            // The last key must leave here: its right derivative is computed from its left one,
            // and the call below would never end.
            if ((flags & F::InterpolationMask) == F::Constant || lastKey)
                return 0.0f;
            return KeyComputeRightDerivative(i);
        }
        if (IsUserMode(previousMode))
            return before.GetFloat(1);
        return 0.0f;
    }
    default:
        return 0.0f;
    }
}

void KFCurve::KeyIsClamped(int i, bool& leftClamped, bool& rightClamped) const {
    leftClamped = rightClamped = false;
    if (i < 0 || i >= keyCount_)
        return;
    const KFCurveKeyRecord& key = Key(i);
    const uint32_t flags = key.mAttribute->mFlags;
    // Only auto keys with the clamp flag are clamped; other keys report false on both sides.
    if (!KFCurveHasAll(flags, F::TangeantAuto | F::GenericClamp))
        return;
    const bool broken = (flags & F::GenericBreak) != 0;
    // The left side can be clamped only when a cubic segment leads into the key, since other
    // segments take no tangent from it.
    const bool previousCubic = i > 0 && IsCubic(i - 1);
    // Neighbours within 0.0001 count as level. An unbroken key is then flat on both sides, so the
    // right neighbour need not be looked at; a broken key goes on and judges its right side
    // separately.
    if (previousCubic && std::fabs(key.mValue - Key(i - 1).mValue) <= 0.0001f) {
        leftClamped = true;
        if (!broken) {
            rightClamped = true;
            return;
        }
    }
    if (i < keyCount_ - 1 && std::fabs(key.mValue - Key(i + 1).mValue) <= 0.0001f) {
        rightClamped = true;
        if (!broken && previousCubic)
            leftClamped = true;
    }
}

float KFCurve::KeyGetRightAuto(int i, bool applyClamping) const {
    if (i < 0 || i >= keyCount_)
        return 0.0f;
    const bool autoKey = IsCubic(i) && IsAutoMode(TangentMode(i));
    if (autoKey) {
        bool leftClamped = false, rightClamped = false;
        if (applyClamping)
            KeyIsClamped(i, leftClamped, rightClamped);
        // The stored value is valid unless clamping overrides it. A clamped side falls through and
        // has its flat derivative converted back: with slopes 0 on the left and 4 on the right,
        // derivative 0 becomes -100.
        if (!rightClamped)
            return Word(i, 0);
    }
    // An auto key at the end still gets this far when clamped, so only other modes stop at 0.
    if (i == keyCount_ - 1 && !autoKey)
        return 0.0f;
    return KFCurveRightDerivativeToAuto(*this, i, KeyComputeRightDerivative(i));
}

float KFCurve::KeyGetLeftAuto(int i, bool applyClamping) const {
    if (i < 0 || i >= keyCount_)
        return 0.0f;
    // Key 0 has no segment before it, so its own word 0 serves both sides.
    if (i == 0)
        return (IsCubic(0) && IsAutoMode(TangentMode(0))) ? Word(0, 0) : 0.0f;
    const uint32_t previousInterpolation = Flags(i - 1) & F::InterpolationMask;
    if (previousInterpolation == F::Constant)
        return 0.0f;
    // A linear segment meets the key with exactly its own slope, which is auto value 100 by
    // definition.
    if (previousInterpolation == F::Linear)
        return 100.0f;
    if (IsCubic(i) && IsAutoMode(TangentMode(i))) {
        bool leftClamped = false, rightClamped = false;
        if (applyClamping)
            KeyIsClamped(i, leftClamped, rightClamped);
        if (!leftClamped) {
            // The same substitutes as in KeyComputeLeftDerivative, because the previous key's word
            // 1 is its continuity.
            if (previousInterpolation == F::Cubic && (Flags(i - 1) & F::TangeantTCB))
                return (Flags(i) & F::GenericBreak) ? 100.0f : -Word(i, 0);
            return Word(i - 1, 1);
        }
    }
    // Reached by keys without a usable stored auto value, such as user, TCB and clamped ones; the
    // value is worked back from the derivative in effect.
    return KFCurveLeftDerivativeToAuto(*this, i, KeyComputeLeftDerivative(i));
}

float KFCurve::KeyGetRightBezierValue(int i) const {
    if (keyCount_ == 0 || i < 0)
        return 0.0f;
    if (keyCount_ == 1)
        return Key(0).mValue;
    // An index past the end gives the last key's value, while a negative one gives 0. The left
    // handle does the reverse.
    if (i >= keyCount_ - 1)
        return Key(keyCount_ - 1).mValue;
    const KFCurveKeyRecord& key = Key(i);
    switch (Flags(i) & F::InterpolationMask) {
    case F::Constant:
        return key.mValue;
    case F::Linear:
    case F::Cubic:
        break;
    default:
        return 0.0f;
    }
    const float dt = static_cast<float>(kfcurve::Seconds(Key(i + 1).mTime, key.mTime));
    // The handle sits a third of the way along the segment. Value 2, derivative 3 and a segment of
    // 2 seconds give 2 + 3 · 2 / 3 = 4. On a linear segment this point lies on the line itself.
    return key.mValue + static_cast<float>(KeyComputeRightDerivative(i) * dt / 3.0);
}

float KFCurve::KeyGetLeftBezierValue(int i) const {
    if (keyCount_ == 0 || i >= keyCount_)
        return 0.0f;
    if (keyCount_ == 1 || i <= 0)
        return Key(0).mValue;
    const KFCurveKeyRecord& key = Key(i);
    switch (Flags(i - 1) & F::InterpolationMask) {
    case F::Constant:
        return key.mValue;
    case F::Linear:
    case F::Cubic:
        break;
    default:
        return 0.0f;
    }
    const float dt = static_cast<float>(kfcurve::Seconds(key.mTime, Key(i - 1).mTime));
    // The left handle lies before the key, so the same step is subtracted.
    return key.mValue - static_cast<float>(KeyComputeLeftDerivative(i) * dt / 3.0);
}

bool KFCurve::KeyIsAutoFlat(int i) const {
    if (!ValidIndex(i) || !KFCurveHasAll(Flags(i), F::Cubic | F::TangeantAuto))
        return false;
    // Looks at auto values without clamping, so a key that is flat only because it is clamped does
    // not qualify through that. Auto value 0 means the mean slope, not a derivative of 0.
    return KeyGetLeftAuto(i, false) == 0.0f && KeyGetRightAuto(i, false) == 0.0f;
}

KFCurveTangentInfo KFCurve::KeyGetRightTangentInfo(int i) const {
    KFCurveTangentInfo info;
    if (!ValidIndex(i))
        return info;
    info.mDerivative = KeyComputeRightDerivative(i);
    info.mWeight = KeyGetRightTangentWeight(i);
    info.mWeighted = KeyIsRightTangentWeighted(i);
    info.mHasVelocity = KeyIsRightTangentVelocity(i);
    info.mVelocity = KeyGetRightTangentVelocity(i);
    // The stored auto value is reported even when the side is clamped, so it can differ from what
    // mDerivative, which includes clamping, would convert to.
    if (IsCubic(i) && IsAutoMode(TangentMode(i)))
        info.mAuto = Word(i, 0);
    else if (i == keyCount_ - 1)
        info.mAuto = 0.0f;
    else
        info.mAuto = KFCurveRightDerivativeToAuto(*this, i, info.mDerivative);
    return info;
}

KFCurveTangentInfo KFCurve::KeyGetLeftTangentInfo(int i) const {
    KFCurveTangentInfo info;
    if (!ValidIndex(i))
        return info;
    info.mDerivative = KeyComputeLeftDerivative(i);
    info.mWeight = KeyGetLeftTangentWeight(i);
    info.mWeighted = KeyIsLeftTangentWeighted(i);
    info.mHasVelocity = KeyIsLeftTangentVelocity(i);
    info.mVelocity = KeyGetLeftTangentVelocity(i);
    // Clamping is left out of the auto value here as on the right side, while the derivative above
    // includes it.
    info.mAuto = KeyGetLeftAuto(i, false);
    return info;
}

// ---- Setting tangents ----

void KFCurve::KeySetRightDerivative(int i, float derivative) {
    CacheClear();
    // The last key has no segment to its right, so it is refused. A TCB key passes this test but
    // matches neither branch below, which keeps its tension intact.
    if (i < 0 || i >= keyCount_ - 1 || !IsCubic(i))
        return;
    const uint32_t mode = TangentMode(i);
    if (IsUserMode(mode))
        KeySetDataFloat(i, 0, derivative);
    else if (IsAutoMode(mode))
        KeySetDataFloat(i, 0, KFCurveRightDerivativeToAuto(*this, i, derivative));
}

void KFCurve::KeySetRightAuto(int i, float autoValue) {
    CacheClear();
    if (i < 0 || i >= keyCount_ || !IsCubic(i))
        return;
    const uint32_t mode = TangentMode(i);
    // Without a right segment there is no slope to convert with, so the last key takes the value
    // only in auto mode, where it is stored as it is.
    if (i == keyCount_ - 1) {
        if (IsAutoMode(mode))
            KeySetDataFloat(i, 0, autoValue);
        return;
    }
    if (IsAutoMode(mode))
        KeySetDataFloat(i, 0, autoValue);
    else if (IsUserMode(mode))
        KeySetDataFloat(i, 0, KFCurveRightAutoToDerivative(*this, i, autoValue));
}

void KFCurve::KeySetLeftDerivative(int i, float derivative) {
    CacheClear();
    // An index equal to the key count is allowed: the left side lives in the previous key, so it
    // can be written before key i exists. All reads of key i are therefore guarded by keyExists.
    if (i <= 0 || i > keyCount_)
        return;
    const int previous = i - 1;
    const bool keyExists = i < keyCount_;
    const int slopeKey = keyExists ? i : previous; // a missing key i has no slopes of its own
    const bool keyCubic = keyExists && IsCubic(i);
    const bool keyUser = keyCubic && (Flags(i) & F::TangeantUser);
    // Refused calls return before this point, so each begin is matched by the end below; a new
    // early return must not come between them.
    KeyModifyBegin();
    switch (Flags(previous) & F::InterpolationMask) {
    case F::Constant:
    case F::Linear:
        // Linear and constant segments ignore this word when derivatives are computed, so the
        // value has no effect on them.
        KeySetDataFloat(previous, 1, derivative);
        break;
    case F::Cubic: {
        const uint32_t mode = TangentMode(previous);
        if (IsUserMode(mode)) {
            // The unit of the word follows key i when that key is cubic: a derivative for user
            // keys, an auto value otherwise. Without a cubic key i, the mode of the previous key
            // decides. If the previous key is TCB nothing is written, since its word 1 is the
            // continuity.
            const bool holdsAuto = keyCubic && !keyUser;
            KeySetDataFloat(previous, 1,
                            holdsAuto ? KFCurveLeftDerivativeToAuto(*this, slopeKey, derivative)
                                      : derivative);
        } else if (IsAutoMode(mode)) {
            KeySetDataFloat(previous, 1,
                            keyUser ? derivative : KFCurveLeftDerivativeToAuto(*this, slopeKey, derivative));
        }
        break;
    }
    default:
        break;
    }
    // An unbroken user key shares one derivative, so its right side follows. Broken keys have a
    // different mode value and keep their right side.
    if (keyCubic && TangentMode(i) == F::TangeantUser)
        KeySetRightDerivative(i, derivative);
    KeyModifyEnd();
}

void KFCurve::KeySetLeftAuto(int i, float autoValue) {
    CacheClear();
    if (i <= 0 || i > keyCount_)
        return;
    const int previous = i - 1;
    const bool keyExists = i < keyCount_;
    const bool keyCubic = keyExists && IsCubic(i);
    const bool keyAuto = keyCubic && (Flags(i) & F::TangeantAuto);
    KeyModifyBegin();
    switch (Flags(previous) & F::InterpolationMask) {
    case F::Constant:
    case F::Linear:
        KeySetDataFloat(previous, 1, autoValue);
        break;
    case F::Cubic: {
        const uint32_t mode = TangentMode(previous);
        if (IsUserMode(mode)) {
            const bool storesAuto = !keyExists || keyAuto;
            KeySetDataFloat(previous, 1,
                            storesAuto ? autoValue : KFCurveLeftAutoToDerivative(*this, i, autoValue));
        } else if (IsAutoMode(mode)) {
            // A cubic key i that is not auto is read as a derivative, so the value is converted
            // first: on a user key with left slope 2, auto value 100 is stored as 2.
            const bool storesSlope = keyCubic && !keyAuto;
            KeySetDataFloat(previous, 1,
                            storesSlope ? KFCurveLeftAutoToDerivative(*this, i, autoValue) : autoValue);
        }
        break;
    }
    default:
        break;
    }
    if (keyCubic && TangentMode(i) == F::TangeantUser)
        KeySetRightAuto(i, autoValue);
    KeyModifyEnd();
}

void KFCurve::KeyIncRightSlope(int i, float amount) {
    CacheClear();
    // The amount is a slope, so it may be added only where word 0 holds a derivative; on an auto
    // key it would shift a percentage.
    if (i < 0 || i >= keyCount_ - 1 || !IsCubic(i) || !IsUserMode(TangentMode(i)))
        return;
    KeySetDataFloat(i, 0, Word(i, 0) + amount);
}

void KFCurve::KeyIncLeftSlope(int i, float amount) {
    CacheClear();
    // The left word sits in key i - 1, so that key's mode is tested, and an index equal to the key
    // count is accepted.
    if (i <= 0 || i > keyCount_ || !IsCubic(i - 1) || !IsUserMode(TangentMode(i - 1)))
        return;
    KeySetDataFloat(i - 1, 1, Word(i - 1, 1) + amount);
}

void KFCurve::KeySetRightBezierValue(int i, float value) {
    if (i < 0 || i >= keyCount_ - 1)
        return;
    const KFCurveKeyRecord& key = Key(i);
    const float slope = static_cast<float>(
        kfcurve::SafeDivide(value - key.mValue, kfcurve::Seconds(Key(i + 1).mTime, key.mTime)));
    // Undoes KeyGetRightBezierValue: a handle at 4 on a key of value 2 with a segment of 2 seconds
    // gives slope 1 and derivative 3. The derivative setter may still ignore it, depending on the
    // key's mode.
    KeySetRightDerivative(i, static_cast<float>(slope * 3.0));
}

void KFCurve::KeySetLeftBezierValue(int i, float value) {
    if (i <= 0 || i >= keyCount_)
        return;
    const KFCurveKeyRecord& key = Key(i);
    const float slope = static_cast<float>(
        kfcurve::SafeDivide(key.mValue - value, kfcurve::Seconds(key.mTime, Key(i - 1).mTime)));
    // The difference is key minus handle, because the left handle comes first in time; a handle
    // below the key therefore gives a rising derivative.
    KeySetLeftDerivative(i, static_cast<float>(slope * 3.0));
}

void KFCurve::KeyMultDerivative(int i, float factor) {
    if (!ValidIndex(i) || !(Flags(i) & (F::TangeantUser | F::GenericBreak)))
        return;
    KeyModifyBegin();
    KeySetRightDerivative(i, KeyComputeRightDerivative(i) * factor);
    KeySetLeftDerivative(i, KeyComputeLeftDerivative(i) * factor);
    KeyModifyEnd();
}

void KFCurve::KeySetRightTangentInfo(int i, const KFCurveTangentInfo& info, bool derivativeOnly) {
    // TCB keys are refused because their words hold tension, continuity and bias, which a
    // derivative or auto value would overwrite.
    if (!ValidIndex(i) || (Flags(i) & F::TangeantTCB))
        return;
    CacheClear();
    if (i == keyCount_ - 1) {
        if (KFCurveHasAll(Flags(i), F::Cubic | F::TangeantAuto))
            KeySetDataFloat(i, 0, info.mAuto);
        return;
    }
    KeyModifyBegin();
    if (IsCubic(i))
        KeySetRightTangentWeight(i, info.mWeight, false);
    KeySetRightTangentWeightedMode(i, info.mWeighted);
    KeySetRightTangentVelocity(i, info.mVelocity);
    KeySetRightTangentVelocityMode(i, info.mHasVelocity);
    // An auto value is taken relative to the slopes at this key, so 0 copied from elsewhere
    // becomes the mean slope here. The derivative path instead aims for the same steepness
    // whatever the neighbours are.
    if (!derivativeOnly && KFCurveHasAll(Flags(i), F::Cubic | F::TangeantAuto))
        KeySetRightAuto(i, info.mAuto);
    else
        KeySetRightDerivative(i, info.mDerivative);
    KeyModifyEnd();
}

void KFCurve::KeySetLeftTangentInfo(int i, const KFCurveTangentInfo& info, bool force) {
    if (i < 1 || i >= keyCount_ || (Flags(i) & F::TangeantTCB))
        return;
    KeyModifyBegin();
    KeySetLeftTangentWeight(i, info.mWeight, false);
    KeySetLeftTangentWeightedMode(i, info.mWeighted);
    KeySetLeftTangentVelocity(i, info.mVelocity);
    KeySetLeftTangentVelocityMode(i, info.mHasVelocity);
    bool useAuto;
    // With force the derivative is used even on auto keys. Otherwise a cubic key i decides by its
    // own mode and any other key by the cubic key before it, the same order in which
    // KeyComputeLeftDerivative reads the left side.
    if (force)
        useAuto = false;
    else if (IsCubic(i))
        useAuto = (Flags(i) & F::TangeantAuto) != 0;
    else
        useAuto = IsCubic(i - 1) && (Flags(i - 1) & F::TangeantAuto);
    if (useAuto)
        KeySetLeftAuto(i, info.mAuto);
    else
        KeySetLeftDerivative(i, info.mDerivative);
    KeyModifyEnd();
}

} // namespace fbx
