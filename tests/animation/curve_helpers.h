/*
 * Turns short key descriptions into KFCurve objects that the tests own. A KeyDef gives seconds, a
 * value, flags and four data words; ToKey converts it to a KFCurveKey, and MakeCurve adds the keys
 * one by one to a new curve held by a CurvePtr. Omitted KeyDef fields give an auto key with
 * neutral weights, so tests spell out only what matters to them.
 */
#pragma once
// Building curve cores from a few lines of key description, for the tests of
// this folder.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "fbx/animation/kfcurve.h"

namespace animtest {

using fbx::FbxLongLong;
using fbx::FbxTime;
using fbx::KFCurve;
using fbx::KFCurveFlags;
using fbx::KFCurveKey;

// Ticks in one second; Sec(0.5) is 23093079000 ticks.
constexpr FbxLongLong kSecond = 46186158000LL;
constexpr uint32_t kNeutralWeights = 0x0D050D05; // both weights 3333

inline FbxTime Sec(double seconds) { return FbxTime(std::llround(seconds * kSecond)); }

// Flag words used across the tests.
constexpr uint32_t kConstant = KFCurveFlags::Constant;
constexpr uint32_t kConstantNext = KFCurveFlags::Constant | KFCurveFlags::ConstantNext;
constexpr uint32_t kLinear = KFCurveFlags::Linear;
constexpr uint32_t kAuto =
    KFCurveFlags::Cubic | KFCurveFlags::TangeantAuto | KFCurveFlags::GenericTimeIndependent;
constexpr uint32_t kPlainAuto = KFCurveFlags::Cubic | KFCurveFlags::TangeantAuto;
constexpr uint32_t kUser = KFCurveFlags::Cubic | KFCurveFlags::TangeantUser;
constexpr uint32_t kUserBreak = KFCurveFlags::Cubic | KFCurveFlags::TangeantUserBreak;
constexpr uint32_t kTcb = KFCurveFlags::Cubic | KFCurveFlags::TangeantTCB;

// Copies the bit pattern, not the number, so that a float can travel in an integer data word.
inline uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float FloatOf(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// One key: time in seconds, value, attribute flags and data words.
struct KeyDef {
    double seconds;
    float value;
    uint32_t flags = kAuto;
    // For user tangents, data0 is the slope leaving this key and data1 the slope arriving at the
    // next key.
    float data0 = 0.0f;
    float data1 = 0.0f;
    uint32_t data2 = kNeutralWeights;
    uint32_t data3 = 0;
};

// The third float, bias, shares word 2 with the weights of other keys, hence Bits().
inline KeyDef Tcb(double seconds, float value, float tension, float continuity, float bias) {
    return KeyDef{seconds, value, kTcb, tension, continuity, Bits(bias), 0};
}

// Curves come from KFCurve::Create and must go back through Destroy, not delete.
struct CurveDeleter {
    void operator()(KFCurve* curve) const { KFCurve::Destroy(curve); }
};
using CurvePtr = std::unique_ptr<KFCurve, CurveDeleter>;

inline KFCurveKey ToKey(const KeyDef& def) {
    KFCurveKey key;
    key.mTime = Sec(def.seconds).Get();
    key.mValue = def.value;
    key.mFlags = def.flags;
    key.SetFloat(0, def.data0);
    key.SetFloat(1, def.data1);
    key.mData[2] = def.data2;
    key.mData[3] = def.data3;
    return key;
}

// Keys may be listed in any time order; a repeated time replaces the earlier key.
inline CurvePtr MakeCurve(const std::vector<KeyDef>& keys) {
    CurvePtr curve(KFCurve::Create());
    for (const KeyDef& def : keys)
        curve->KeyAdd(Sec(def.seconds), ToKey(def));
    return curve;
}

// A curve of the given count of keys, all with the same attribute content.
inline CurvePtr MakeUniformCurve(int count, uint32_t flags, float data0 = 0.0f) {
    CurvePtr curve(KFCurve::Create());
    // Values cycle through 0, 1, 2, so neighbouring keys differ.
    for (int i = 0; i < count; ++i)
        curve->KeyAdd(Sec(i), ToKey(KeyDef{double(i), float(i % 3), flags, data0}));
    return curve;
}

} // namespace animtest
