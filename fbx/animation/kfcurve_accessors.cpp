// Weights, velocities, selection and display bits of keys, operations on the
// values of many keys, and inspection of the key sequence.
#include <algorithm>
#include <cstring>

#include "fbx/animation/kfcurve.h"
#include "fbx/animation/kfcurve_ticks.h"

namespace fbx {

namespace {

using F = KFCurveFlags;

// A side without its weighted flag reports this weight. With one third on both sides, the inner
// Bezier times sit at 1/3 and 2/3, so time runs linearly along the segment.
constexpr float kOneThird = 1.0f / 3.0f;

// A key whose right side a weight or velocity can shape.
inline bool IsCubicSide(uint32_t flags) {
    return (flags & F::InterpolationMask) == F::Cubic && (flags & 0x00000D00) != 0;
}

} // namespace

// The left side of key i is kept in the record of key i - 1, so i may equal keyCount_, which reads
// the record of the last key. A right side needs a following key, hence the tighter bound in the
// right-hand methods.
bool KFCurve::KeyIsLeftTangentWeighted(int i) const {
    return i >= 1 && i <= keyCount_ && (Flags(i - 1) & F::WeightedNextLeft);
}

bool KFCurve::KeyIsRightTangentWeighted(int i) const {
    return i >= 0 && i < keyCount_ - 1 && IsCubicSide(Flags(i)) && (Flags(i) & F::WeightedRight);
}

float KFCurve::KeyGetLeftTangentWeight(int i) const {
    if (i < 1 || i > keyCount_)
        return kOneThird;
    const KFCurveKeyAttribute& previous = *Key(i - 1).mAttribute;
    // Word 2 packs two weights: half 0 for the key's own right side, half 1 for the left side of
    // the next key. The flag is tested first because the half has no meaning as a weight without
    // it.
    return (previous.mFlags & F::WeightedNextLeft) ? KFCurveDecodeUnit(previous.GetHalf(2, 1)) : kOneThird;
}

float KFCurve::KeyGetRightTangentWeight(int i) const {
    if (i < 0 || i >= keyCount_ - 1)
        return kOneThird;
    const KFCurveKeyAttribute& own = *Key(i).mAttribute;
    return (IsCubicSide(own.mFlags) && (own.mFlags & F::WeightedRight)) ? KFCurveDecodeUnit(own.GetHalf(2, 0))
                                                                        : kOneThird;
}

bool KFCurve::KeyIsLeftTangentVelocity(int i) const {
    return i >= 1 && i <= keyCount_ && (Flags(i - 1) & F::VelocityNextLeft);
}

bool KFCurve::KeyIsRightTangentVelocity(int i) const {
    return i >= 0 && i < keyCount_ - 1 && IsCubicSide(Flags(i)) && (Flags(i) & F::VelocityRight);
}

float KFCurve::KeyGetLeftTangentVelocity(int i) const {
    if (i < 1 || i > keyCount_)
        return 0.0f;
    const KFCurveKeyAttribute& previous = *Key(i - 1).mAttribute;
    // Word 3 is split like word 2, with the right velocity in half 0 and the next key's left
    // velocity in half 1. Without the flag the velocity reads as 0, not as one third.
    return (previous.mFlags & F::VelocityNextLeft) ? KFCurveDecodeUnit(previous.GetHalf(3, 1)) : 0.0f;
}

float KFCurve::KeyGetRightTangentVelocity(int i) const {
    if (i < 0 || i >= keyCount_ - 1)
        return 0.0f;
    const KFCurveKeyAttribute& own = *Key(i).mAttribute;
    return (IsCubicSide(own.mFlags) && (own.mFlags & F::VelocityRight)) ? KFCurveDecodeUnit(own.GetHalf(3, 0))
                                                                        : 0.0f;
}

void KFCurve::KeySetLeftTangentWeightedMode(int i, bool weighted) {
    if (i <= 0 || i > keyCount_ || !IsCubic(i - 1))
        return;
    // Passing the flag as mask and 0 as bits clears it. The getter tests the flag before decoding,
    // so the weight reads as one third again from then on.
    SetKeyFlags(i - 1, F::WeightedNextLeft, weighted ? F::WeightedNextLeft : 0);
}

void KFCurve::KeySetRightTangentWeightedMode(int i, bool weighted) {
    if (i < 0 || i >= keyCount_ - 1 || !IsCubic(i))
        return;
    SetKeyFlags(i, F::WeightedRight, weighted ? F::WeightedRight : 0);
}

// Sets the weighted flag of one side of key `holder` and stores the weight
// in its slot; with adjust the slope of that side follows the truncation of
// small weights. Every write goes to a record private to the key.
void KFCurve::SetSideWeight(int holder, uint32_t flag, int slot, float weight, bool adjust) {
    KeyModifyBegin();
    // The flag goes first, and the steps below fetch the record through Key(holder) again, because
    // a flag change may give the key a different record.
    SetKeyFlags(holder, flag, flag);
    if (adjust) {
        // The new weight is worked out on a copy of the four words. A shared record is then split
        // off, and a notice sent, only when the copy really differs.
        uint32_t words[4];
        std::memcpy(words, Key(holder).mAttribute->mData, sizeof words);
        KFCurveSetTangentWeight(slot, weight, words);
        if (std::memcmp(words, Key(holder).mAttribute->mData, sizeof words) != 0) {
            std::memcpy(KeyAttributeForWrite(holder)->mData, words, sizeof words);
            NotifyChange(KFCurveChange::KeyAttribute, holder);
        }
    } else {
        // KeySetDataFloat makes its own comparison, private record and notice, so nothing more is
        // needed on this path.
        KeySetDataFloat(holder, slot, weight);
    }
    KeyModifyEnd();
}

void KFCurve::KeySetLeftTangentWeight(int i, float weight, bool adjustTangent) {
    // KeySetTCB stores the bias as a whole float in word 2, where the weight halves live. Writing
    // a left weight into such a record would destroy the bias, so the call is ignored.
    if (i <= 0 || i > keyCount_ || !IsCubic(i - 1) || (Flags(i - 1) & F::TangeantTCB))
        return;
    // Slot 3 is half 1 of word 2 in the preceding key's record, the place KeyGetLeftTangentWeight
    // reads.
    SetSideWeight(i - 1, F::WeightedNextLeft, 3, weight, adjustTangent);
}

void KFCurve::KeySetRightTangentWeight(int i, float weight, bool adjustTangent) {
    if (i < 0 || i >= keyCount_ - 1 || !IsCubic(i))
        return;
    SetSideWeight(i, F::WeightedRight, 2, weight, adjustTangent);
}

void KFCurve::KeySetLeftTangentVelocityMode(int i, bool on) {
    if (i <= 0 || i > keyCount_ || !IsCubic(i - 1))
        return;
    SetKeyFlags(i - 1, F::VelocityNextLeft, on ? F::VelocityNextLeft : 0);
}

void KFCurve::KeySetRightTangentVelocityMode(int i, bool on) {
    if (i < 0 || i >= keyCount_ - 1 || !IsCubic(i))
        return;
    SetKeyFlags(i, F::VelocityRight, on ? F::VelocityRight : 0);
}

void KFCurve::KeySetLeftTangentVelocity(int i, float velocity) {
    if (i <= 0 || i > keyCount_ || !IsCubic(i - 1) || (Flags(i - 1) & F::TangeantTCB))
        return;
    // Setting the flag and storing slot 5 are two changes with a notice each, so they are
    // bracketed as one modification.
    KeyModifyBegin();
    SetKeyFlags(i - 1, F::VelocityNextLeft, F::VelocityNextLeft);
    KeySetDataFloat(i - 1, 5, velocity);
    KeyModifyEnd();
}

void KFCurve::KeySetRightTangentVelocity(int i, float velocity) {
    if (i < 0 || i >= keyCount_ - 1 || !IsCubic(i))
        return;
    KeyModifyBegin();
    SetKeyFlags(i, F::VelocityRight, F::VelocityRight);
    KeySetDataFloat(i, 4, velocity);
    KeyModifyEnd();
}

// ---- Selection and display ----

void KFCurve::KeySelectAll() {
    KeyModifyBegin();
    ChangeAllFlags(F::SelectPoint, F::SelectLeft | F::SelectRight, false, false);
    NotifyChange(KFCurveChange::Select, -1);
    KeyModifyEnd();
}

void KFCurve::KeyUnselectAll() {
    KeyModifyBegin();
    ChangeAllFlags(0, F::SelectPoint | F::SelectLeft | F::SelectRight, true, true);
    KeyModifyEnd();
}

// Counts keys by their point bit. A key with just a tangent side selected does not add to the
// result.
int KFCurve::KeyGetSelectionCount() const {
    int selected = 0;
    for (int k = 0; k < keyCount_; ++k)
        if (Flags(k) & F::SelectPoint)
            ++selected;
    return selected;
}

void KFCurve::KeyShowTangentsOff() {
    KeyModifyBegin();
    ChangeAllFlags(0, F::TangeantShowLeft | F::TangeantShowRight, false, false);
    // The index -1 stands in for a key index because the change concerns the curve as a whole.
    NotifyChange(KFCurveChange::Select, -1);
    KeyModifyEnd();
}

// ---- Values of many keys ----

bool KFCurve::ValuesSet(bool selectedOnly, float value) {
    KeyModifyBegin();
    CacheClear();
    // An empty curve has its default value as its value, so that is what gets set. With
    // selectedOnly there is no selected key to change, and the default stays. The result is true
    // in each of these cases.
    if (keyCount_ == 0) {
        if (!selectedOnly)
            SetValue(value);
    } else {
        for (int k = 0; k < keyCount_; ++k)
            if (!selectedOnly || (Flags(k) & F::SelectPoint))
                KeySetValue(k, value);
    }
    KeyModifyEnd();
    return true;
}

// Scales values, tangents or both, of every key or of the selected ones.
void KFCurve::ScaleKeys(bool selectedOnly, float factor, bool values, bool tangents) {
    KeyModifyBegin();
    CacheClear();
    if (!selectedOnly && (values || keyCount_ > 0))
        SetValue(defaultValue_ * factor);
    for (int k = 0; k < keyCount_; ++k) {
        if (selectedOnly && !(Flags(k) & F::SelectPoint))
            continue;
        if (values)
            KeySetValue(k, Key(k).mValue * factor);
        // The slopes reached here are those in the record of key k: its own right slope and the
        // left slope of key k + 1. The left slope of key k itself belongs to the record of key k -
        // 1.
        if (tangents)
            KeyMultTangents(k, factor);
    }
    KeyModifyEnd();
}

bool KFCurve::ValuesScale(bool selectedOnly, float factor) {
    ScaleKeys(selectedOnly, factor, true, false);
    return true;
}

bool KFCurve::ValuesAndTangentsScale(bool selectedOnly, float factor) {
    ScaleKeys(selectedOnly, factor, true, true);
    return true;
}

bool KFCurve::TangentsScale(bool selectedOnly, float factor) {
    ScaleKeys(selectedOnly, factor, false, true);
    return true;
}

// Appends to indices without emptying it first, so results of several calls can be gathered. Both
// value bounds are inclusive, and the index range is clamped: first -3 and last 100 on five keys
// scan keys 0 to 4.
void KFCurve::KeyFindInValueRange(std::vector<int>& indices, int first, int last, double low,
                                  double high) const {
    const int end = std::min(last, keyCount_ - 1);
    for (int k = std::max(first, 0); k <= end; ++k) {
        const double value = Key(k).mValue;
        if (low <= value && value <= high)
            indices.push_back(k);
    }
}

// ---- Inspection ----

void KFCurve::KeyGetPeriods(FbxTime& average, FbxTime& smallest, FbxTime& largest) const {
    smallest = FbxTime::kInfinite;
    largest = 0;
    // One key or none has no period: smallest and average stay infinite and largest stays 0. The
    // return also keeps the division below from dividing by zero.
    if (keyCount_ < 2) {
        average = FbxTime::kInfinite;
        return;
    }
    for (int k = 1; k < keyCount_; ++k) {
        const FbxLongLong difference = kfcurve::WrapSub(Key(k).mTime, Key(k - 1).mTime);
        smallest = std::min(smallest.Get(), difference);
        largest = std::max(largest.Get(), difference);
    }
    const FbxLongLong total = kfcurve::WrapSub(Key(keyCount_ - 1).mTime, Key(0).mTime);
    // Integer division drops the remainder. Keys at ticks 0, 10 and 25 give smallest 10, largest
    // 15 and average 25 / 2 = 12.
    average = total / (keyCount_ - 1);
}

uint32_t KFCurve::GetTotalKeyCount() const {
    const uint32_t keys = static_cast<uint32_t>(keyCount_);
    // Each repetition shares an end key with its neighbour and so adds one key less than the curve
    // has. Four keys with one pre and two post repetitions give 3 * 3 + 4 = 13.
    return (preCount_ + postCount_) * (keys - 1) + keys;
}

// The repeated key sequence: pre repetitions, the curve, post repetitions.
// Zones: 0 before it, 1 the pre repetitions, 2 the curve, 3 the post
// repetitions, 4 after them. Mirrored repetitions are the odd ones counted
// outward from the curve, starting with the one next to it.
int KFCurve::MapTotalKeyIndex(int index, int& zone) const {
    const int64_t keys = keyCount_;
    const int64_t period = keys - 1;
    if (index < 0 || keys == 0) {
        zone = 0;
        return 0;
    }
    // A single key has a period of zero, which the modulo operations below could not take.
    if (period == 0) {
        zone = index == 0 ? 2 : 4;
        return 0;
    }
    // The products are formed in 64 bits because a repetition count times the period can exceed 32
    // bits.
    const int64_t prePart = static_cast<int64_t>(preCount_) * period;
    const int64_t postPart = static_cast<int64_t>(postCount_) * period;
    const int64_t at = index;
    if (at < prePart) {
        zone = 1;
        switch (preType_) {
        case eConstant:
            return 0;
        case eRepetition:
            return static_cast<int>(at % period);
        case eMirrorRepetition: {
            // With four keys (period 3) and two pre repetitions, prePart is 6. Index 5 has
            // fromCurve 1 and gives key 1, index 3 gives key 3, and index 2 has fromCurve 4,
            // repetition 1, offset 1 and gives key 2.
            const int64_t fromCurve = prePart - at; // 1 .. prePart
            const int64_t repetition = (fromCurve - 1) / period;
            const int64_t offset = (fromCurve - 1) % period + 1;
            return static_cast<int>(repetition % 2 == 0 ? offset : period - offset);
        }
        default:
            return index;
        }
    }
    if (at < prePart + keys) {
        zone = 2;
        return static_cast<int>(at - prePart);
    }
    if (at >= prePart + keys + postPart) {
        zone = 4;
        return keyCount_ - 1;
    }
    zone = 3;
    switch (postType_) {
    case eConstant:
        return keyCount_ - 1;
    case eRepetition:
        // The sum equals two periods plus the steps past the curve's last key. With four keys and
        // no pre repetition, index 4 gives 7 % 3 = 1 and index 6 gives 9 % 3 = 0, the key shared
        // with the next repetition.
        return static_cast<int>((keys - prePart + at - 1) % period);
    case eMirrorRepetition: {
        // With period 3, the first index after the curve has offset 1 and gives key 2, walking
        // backwards. The fourth has repetition 1, offset 1 and gives key 1, walking forwards
        // again.
        const int64_t fromCurve = at - prePart - keys; // 0 .. postPart - 1
        const int64_t repetition = fromCurve / period;
        const int64_t offset = fromCurve % period + 1;
        return static_cast<int>(repetition % 2 == 0 ? period - offset : offset);
    }
    default:
        return index;
    }
}

bool KFCurve::HasDefaultAutoKeys() const {
    for (int k = 1; k < keyCount_; ++k) {
        const KFCurveKeyAttribute& attribute = *Key(k).mAttribute;
        if ((attribute.mFlags & F::InterpolationMask) == F::Cubic &&
            (attribute.mFlags & F::TangentMask) == F::TangeantAuto && attribute.GetFloat(0) == 0.0f &&
            attribute.GetFloat(1) == 0.0f)
            return true;
    }
    return false;
}

// Returns 0 for an empty curve or one whose keys break the rules below, 1 for uneven spacing and 2
// for even spacing. A single key gives 1 with period 0. Both outputs are set even when a later key
// leads to 0.
int KFCurve::GetSamplingKind(FbxTime& firstTime, FbxTime& period) const {
    if (keyCount_ == 0) {
        firstTime = 0;
        period = 0;
        return 0;
    }
    firstTime = Key(0).mTime;
    const FbxLongLong step = keyCount_ >= 2 ? kfcurve::WrapSub(Key(1).mTime, Key(0).mTime) : 0;
    period = step;
    bool even = keyCount_ >= 2;
    for (int k = 1; k < keyCount_; ++k) {
        const uint32_t flags = Flags(k);
        const uint32_t interpolation = flags & F::InterpolationMask;
        // A key may not have an interpolation bit that its predecessor lacks.
        if (interpolation & ~(Flags(k - 1) & F::InterpolationMask))
            return 0;
        const uint32_t mode = flags & F::TangentMask;
        if (interpolation == F::Cubic && mode != F::TangeantAuto && mode != F::TangeantAutoBreak)
            return 0;
        const FbxLongLong difference = kfcurve::WrapSub(Key(k).mTime, Key(k - 1).mTime);
        // Each gap is compared with the first one, with one tick of tolerance for rounding. Times
        // 0, 10, 21, 30 deviate by 1 and -1 and count as even; 0, 10, 22 deviates by 2 and does
        // not.
        const FbxLongLong deviation = kfcurve::WrapSub(difference, step);
        if (deviation > 1 || deviation < -1)
            even = false;
    }
    return even ? 2 : 1;
}

} // namespace fbx
