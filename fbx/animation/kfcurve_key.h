#pragma once
// The records of the curve core: the flag bits of a key attribute, the shared
// attribute record itself, a whole key outside the storage, one side of a
// key's tangent and the change record handed to listeners.
//
// Weights and velocities are 16-bit fixed point, value × 9999 truncated;
// word 2 of an attribute holds the two weights (right in the low half), word 3
// the two velocities. For a TCB tangent word 2 is the float bias instead.
#include <cstdint>

#include "fbx/core/fbx_types.h"

namespace fbx {

// Flag bits of a key attribute; the names are the words a curve writer prints.
struct KFCurveFlags {
    static constexpr uint32_t Constant = 0x00000002;
    static constexpr uint32_t Linear = 0x00000004;
    static constexpr uint32_t Cubic = 0x00000008;
    static constexpr uint32_t InterpolationMask = 0x0000000E;

    static constexpr uint32_t ConstantNext = 0x00000100; // with Constant; without it ConstantStandard
    static constexpr uint32_t TangeantAuto = 0x00000100;
    static constexpr uint32_t TangeantTCB = 0x00000200;
    static constexpr uint32_t TangeantUser = 0x00000400;
    static constexpr uint32_t GenericBreak = 0x00000800;
    static constexpr uint32_t TangeantAutoBreak = TangeantAuto | GenericBreak;
    static constexpr uint32_t TangeantUserBreak = TangeantUser | GenericBreak;
    static constexpr uint32_t TangentMask = 0x00000F00;
    static constexpr uint32_t GenericClamp = 0x00001000;
    static constexpr uint32_t GenericTimeIndependent = 0x00002000;
    static constexpr uint32_t GenericClampProgressive = 0x00006000;
    static constexpr uint32_t GenericMask = 0x00007000;
    static constexpr uint32_t TangentWithGenericMask = 0x00007F00;

    static constexpr uint32_t SelectPoint = 0x00010000;
    static constexpr uint32_t SelectLeft = 0x00020000;
    static constexpr uint32_t SelectRight = 0x00040000;
    static constexpr uint32_t Marked4Manipulation = 0x00080000;
    static constexpr uint32_t TangeantShowLeft = 0x00100000;
    static constexpr uint32_t TangeantShowRight = 0x00200000;

    static constexpr uint32_t WeightedRight = 0x01000000;
    static constexpr uint32_t WeightedNextLeft = 0x02000000;
    static constexpr uint32_t WeightedMask = 0x03000000;
    static constexpr uint32_t VelocityRight = 0x10000000;
    static constexpr uint32_t VelocityNextLeft = 0x20000000;
    static constexpr uint32_t VelocityMask = 0x30000000;
};

// Change flags of a change record.
struct KFCurveChange {
    static constexpr uint32_t Value = 0x0001;  // default value
    static constexpr uint32_t Keys = 0x0010;   // with one of the four below
    static constexpr uint32_t Select = 0x0100; // selection or display bits
    static constexpr uint32_t Destroy = 0x0200;
    static constexpr uint32_t KeyAdd = 0x0810;
    static constexpr uint32_t KeyRemove = 0x1010;
    static constexpr uint32_t KeyValue = 0x2010;
    static constexpr uint32_t KeyTime = 0x4010;
    static constexpr uint32_t KeyAttribute = 0x8010;
    static constexpr uint32_t KeyReplace = 0xE010;
};

// Neutral 16-bit weight (reads back as exactly 1/3) and its clamp range.
constexpr uint16_t kKFCurveDefaultWeight = 3333;
constexpr float kKFCurveMinWeight = 0.00010001f;
constexpr float kKFCurveMaxWeight = 0.99f;

// A float truncated to an integer as the hardware conversion does it:
// NaN and values outside the int range give INT_MIN.
int KFCurveTruncate(double value);
// value × 9999 in single precision, truncated, kept in 16 bits.
uint16_t KFCurveEncodeUnit(float value);
inline float KFCurveDecodeUnit(uint16_t stored) { return static_cast<float>(stored / 9999.0); }
// Clamps to [0.00010001, 0.99] first.
uint16_t KFCurveEncodeWeight(float weight);

// The attribute record of one or more consecutive keys: how the curve runs
// from the key to the next. Equality compares the flags as integers and the
// data words as floats (so NaN words are never equal); never the count.
struct KFCurveKeyAttribute {
    uint32_t mFlags = 0;
    uint32_t mData[4] = {};
    uint32_t mRefCount = 0;

    float GetFloat(int word) const;
    void SetFloat(int word, float value);
    uint16_t GetHalf(int word, int half) const { return static_cast<uint16_t>(mData[word] >> (16 * half)); }
    void SetHalf(int word, int half, uint16_t value);

    bool Equals(const KFCurveKeyAttribute& other) const;
    // Flags and data words of the other record; the count stays.
    void CopyContent(const KFCurveKeyAttribute& other);

    // Slots 0 and 1: the float words; 2 and 3: right and next-left weight,
    // clamped; 4 and 5: right and next-left velocity.
    void SetDataFloat(int slot, float value);
    // The stored value of a slot: a float word, or a weight or velocity read back.
    float GetDataFloat(int slot) const;

    // Clears the weighted and velocity bits, both weights 3333, velocities 0.
    void ResetWeights();

    // The whole content from separate values; GenericTimeIndependent joins an
    // auto tangent of a Cubic key unless noTimeIndependent is set.
    void SetAll(uint32_t interpolation, uint32_t tangentMode, float data0, float data1, uint32_t weightedMode,
                float rightWeight, float nextLeftWeight, float rightVelocity, float nextLeftVelocity,
                bool noTimeIndependent = false);
};

// Stores a weight into slot 2 (right) or 3 (next left) of the record whose
// words start at `data`, compensating the slope of the same side for the
// truncation of small weights. Other slots do nothing.
void KFCurveSetTangentWeight(int slot, float weight, uint32_t* data);

// One key outside the storage.
struct KFCurveKey {
    FbxLongLong mTime = 0;
    float mValue = 0.0f;
    uint32_t mFlags = 0;
    uint32_t mData[4] = {};

    float GetFloat(int word) const;
    void SetFloat(int word, float value);

    void Set(FbxLongLong time, float value, uint32_t interpolation, uint32_t tangentMode, float data0,
             float data1, uint32_t weightedMode, float rightWeight, float nextLeftWeight, float rightVelocity,
             float nextLeftVelocity);
    // The attribute content of this key (count 0).
    KFCurveKeyAttribute Attribute() const;
};

// One side of a key's tangent.
struct KFCurveTangentInfo {
    float mDerivative = 0.0f;
    float mWeight = 1.0f / 3.0f;
    float mVelocity = 0.0f;
    float mAuto = 0.0f;
    bool mWeighted = false;
    bool mHasVelocity = false;
};

// The changes gathered since the last delivery.
struct KFCurveChangeRecord {
    uint32_t mFlags = 0;
    int mFirstIndex = -1;
    int mLastIndex = -1;
    int mCount = 0;

    void Clear() { *this = KFCurveChangeRecord(); }
};

// Flag helpers.
inline void KFCurveSetFlag(uint32_t& flags, uint32_t mask, bool on) {
    flags = on ? (flags | mask) : (flags & ~mask);
}
inline bool KFCurveHasAll(uint32_t flags, uint32_t mask) { return (flags & mask) == mask; }

} // namespace fbx
