/*
 * Packs the settings of a curve key into a flag word and four 32-bit data words, and reads them
 * back. Plain floats are stored by their bits, while weights and velocities go through the
 * fixed-point encoders and share words 2 and 3 as 16-bit halves. Whole keys and attribute records
 * are both filled by BuildContent, so the same flag rules hold for either, and neither building
 * nor copying content touches the reference count.
 */
#include "fbx/animation/kfcurve_key.h"

#include <climits>
#include <cstring>

namespace fbx {

namespace {

using F = KFCurveFlags;

inline float WordToFloat(uint32_t word) {
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

inline uint32_t FloatToWord(float value) {
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

inline void SetHalfOf(uint32_t& word, int half, uint16_t value) {
    const int shift = 16 * half;
    word = (word & ~(0xFFFFu << shift)) | (static_cast<uint32_t>(value) << shift);
}

constexpr uint32_t kDefaultWeightWord = kKFCurveDefaultWeight | (uint32_t(kKFCurveDefaultWeight) << 16);

// The parts of a content build that a whole key and an attribute record share.
void BuildContent(uint32_t& flags, uint32_t* data, uint32_t interpolation, uint32_t tangentMode, float data0,
                  float data1, uint32_t weightedMode, float rightWeight, float nextLeftWeight,
                  float rightVelocity, float nextLeftVelocity, bool noTimeIndependent) {
    const uint32_t newInterpolation = interpolation & F::InterpolationMask;
    // A key that turns Cubic starts without velocity bits, while one that was Cubic already keeps
    // them. The weighted bits and both packed words get their final content from the arguments
    // further down.
    if (newInterpolation == F::Cubic && (flags & F::InterpolationMask) != F::Cubic) {
        flags &= ~(F::WeightedMask | F::VelocityMask);
        data[2] = kDefaultWeightWord;
        data[3] = 0;
    }
    flags = (flags & ~F::InterpolationMask) | newInterpolation;
    uint32_t mode = tangentMode;
    // TangeantAuto and ConstantNext are the same bit, 0x100, so the Cubic test keeps a Constant
    // key from picking up the extra bit. A Cubic key given 0x100 ends up with 0x2100.
    if (newInterpolation == F::Cubic && (mode & F::TangeantAuto) && !noTimeIndependent)
        mode |= F::GenericTimeIndependent;
    flags = (flags & ~F::TangentWithGenericMask) | (mode & F::TangentWithGenericMask);
    data[0] = FloatToWord(data0);
    data[1] = FloatToWord(data1);
    flags = (flags & ~F::WeightedMask) | (weightedMode & F::WeightedMask);
    data[2] = KFCurveEncodeWeight(rightWeight) | (uint32_t(KFCurveEncodeWeight(nextLeftWeight)) << 16);
    data[3] = KFCurveEncodeUnit(rightVelocity) | (uint32_t(KFCurveEncodeUnit(nextLeftVelocity)) << 16);
    flags &= ~(F::TangeantShowLeft | F::TangeantShowRight);
}

} // namespace

int KFCurveTruncate(double value) {
    // The negated range test also catches NaN, which fails each comparison; casting such values to
    // int would be undefined.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT_MIN;
    return static_cast<int>(value);
}

uint16_t KFCurveEncodeUnit(float value) {
    // For 0.5 the product is 4999.5, so 4999 is stored and decodes to about 0.49995.
    return static_cast<uint16_t>(static_cast<uint32_t>(KFCurveTruncate(value * 9999.0f)));
}

uint16_t KFCurveEncodeWeight(float weight) {
    // Negated so that NaN ends up at the minimum as well.
    if (!(weight >= kKFCurveMinWeight))
        weight = kKFCurveMinWeight;
    if (weight > kKFCurveMaxWeight)
        weight = kKFCurveMaxWeight;
    return KFCurveEncodeUnit(weight);
}

float KFCurveKeyAttribute::GetFloat(int word) const { return WordToFloat(mData[word]); }
void KFCurveKeyAttribute::SetFloat(int word, float value) { mData[word] = FloatToWord(value); }
void KFCurveKeyAttribute::SetHalf(int word, int half, uint16_t value) { SetHalfOf(mData[word], half, value); }

bool KFCurveKeyAttribute::Equals(const KFCurveKeyAttribute& other) const {
    if (mFlags != other.mFlags)
        return false;
    // The packed words are compared as floats too, so words 0 and 0x80000000 count as equal, being
    // +0 and -0.
    for (int k = 0; k < 4; ++k)
        if (!(GetFloat(k) == other.GetFloat(k)))
            return false;
    return true;
}

void KFCurveKeyAttribute::CopyContent(const KFCurveKeyAttribute& other) {
    mFlags = other.mFlags;
    std::memcpy(mData, other.mData, sizeof mData);
}

void KFCurveKeyAttribute::SetDataFloat(int slot, float value) {
    switch (slot) {
    case 0:
    case 1:
        SetFloat(slot, value);
        break;
    case 2:
    case 3:
        // Slot 3 becomes half 1 of word 2. Unlike KFCurveSetTangentWeight, this leaves the slope
        // alone.
        SetHalf(2, slot - 2, KFCurveEncodeWeight(value));
        break;
    case 4:
    case 5:
        SetHalf(3, slot - 4, KFCurveEncodeUnit(value));
        break;
    default:
        break;
    }
}

float KFCurveKeyAttribute::GetDataFloat(int slot) const {
    switch (slot) {
    case 0:
    case 1:
        return GetFloat(slot);
    case 2:
    case 3:
        return KFCurveDecodeUnit(GetHalf(2, slot - 2));
    case 4:
    case 5:
        return KFCurveDecodeUnit(GetHalf(3, slot - 4));
    default:
        return 0.0f;
    }
}

void KFCurveKeyAttribute::ResetWeights() {
    mFlags &= ~(F::WeightedMask | F::VelocityMask);
    mData[2] = kDefaultWeightWord;
    mData[3] = 0;
}

void KFCurveKeyAttribute::SetAll(uint32_t interpolation, uint32_t tangentMode, float data0, float data1,
                                 uint32_t weightedMode, float rightWeight, float nextLeftWeight,
                                 float rightVelocity, float nextLeftVelocity, bool noTimeIndependent) {
    BuildContent(mFlags, mData, interpolation, tangentMode, data0, data1, weightedMode, rightWeight,
                 nextLeftWeight, rightVelocity, nextLeftVelocity, noTimeIndependent);
}

void KFCurveSetTangentWeight(int slot, float weight, uint32_t* data) {
    if (slot != 2 && slot != 3)
        return;
    if (weight > kKFCurveMaxWeight)
        weight = kKFCurveMaxWeight;
    int stored = KFCurveTruncate(weight * 9999.0f);
    // Zero, negative and NaN weights are stored as 1, which also keeps the division below from
    // dividing by zero.
    if (stored < 1)
        stored = 1;
    // A weight of 0.00025 gives 2.49975 and is stored as 2, so a slope of 2.0 grows to about
    // 2.49975. From this limit up the stored number is about 100 or more, and truncation costs at
    // most about one percent.
    if (weight < 0.010001f) {
        // The truncated weight would change slope × weight; scale the slope
        // so that the handle keeps its length.
        const int slopeWord = slot - 2;
        const float slope = WordToFloat(data[slopeWord]);
        data[slopeWord] = FloatToWord(static_cast<float>(slope * (weight * 9999.0 / stored)));
    }
    SetHalfOf(data[2], slot - 2, static_cast<uint16_t>(stored));
}

float KFCurveKey::GetFloat(int word) const { return WordToFloat(mData[word]); }
void KFCurveKey::SetFloat(int word, float value) { mData[word] = FloatToWord(value); }

// Flags outside the interpolation, tangent, weighted and show bits survive from the earlier
// content, so a reused key keeps its selection bits.
void KFCurveKey::Set(FbxLongLong time, float value, uint32_t interpolation, uint32_t tangentMode, float data0,
                     float data1, uint32_t weightedMode, float rightWeight, float nextLeftWeight,
                     float rightVelocity, float nextLeftVelocity) {
    mTime = time;
    mValue = value;
    BuildContent(mFlags, mData, interpolation, tangentMode, data0, data1, weightedMode, rightWeight,
                 nextLeftWeight, rightVelocity, nextLeftVelocity, false);
}

KFCurveKeyAttribute KFCurveKey::Attribute() const {
    KFCurveKeyAttribute attribute;
    attribute.mFlags = mFlags;
    std::memcpy(attribute.mData, mData, sizeof mData);
    return attribute;
}

} // namespace fbx
