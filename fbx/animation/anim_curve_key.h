#pragma once
// A curve key as the animation curve interface passes it, by value: a time
// and a key object that holds the whole key (value, attribute flags, data
// words). Key objects are made, copied and freed through three process-wide
// hooks that class registration installs; until then the built-in ones serve.
#include <cstdint>

#include "fbx/animation/kfcurve_key.h"
#include "fbx/core/fbx_time.h"

namespace fbx {

// The key object. A new one is Cubic with an auto, time-independent tangent,
// auto values 0, neutral weights and no velocities.
class FbxAnimCurveKeyImpl {
public:
    explicit FbxAnimCurveKeyImpl(FbxTime time = FbxTime(0));
    FbxAnimCurveKeyImpl(const FbxAnimCurveKeyImpl&) = default;
    FbxAnimCurveKeyImpl& operator=(const FbxAnimCurveKeyImpl&) = default;
    virtual ~FbxAnimCurveKeyImpl() = default;

    virtual FbxTime GetTime() const { return key_.mTime; }
    virtual void SetTime(FbxTime time) { key_.mTime = time.Get(); }
    virtual float GetValue() const { return key_.mValue; }
    virtual void SetValue(float value) { key_.mValue = value; }
    virtual uint32_t GetInterpolation() const { return key_.mFlags & KFCurveFlags::InterpolationMask; }
    // Becoming Cubic resets the weights and velocities.
    virtual void SetInterpolation(uint32_t interpolation);
    virtual uint32_t GetTangentMode(bool withGeneric = false) const;
    // An auto tangent on a Cubic key is also time independent.
    virtual void SetTangentMode(uint32_t mode);
    virtual uint32_t GetConstantMode() const { return key_.mFlags & KFCurveFlags::ConstantNext; }
    virtual void SetConstantMode(uint32_t mode);
    virtual bool GetBreak() const { return (key_.mFlags & KFCurveFlags::GenericBreak) != 0; }
    virtual void SetBreak(bool on);
    // Slots 0 and 1: the float data words; 2 and 3: right and next-left
    // weight; 4 and 5: right and next-left velocity.
    virtual float GetDataFloat(int slot) const;
    virtual void SetDataFloat(int slot, float value);
    virtual uint32_t GetTangentWeightMode() const { return key_.mFlags & KFCurveFlags::WeightedMask; }
    virtual void SetTangentWeightMode(uint32_t mode, uint32_t mask = KFCurveFlags::WeightedMask);
    virtual uint32_t GetTangentVelocityMode() const { return key_.mFlags & KFCurveFlags::VelocityMask; }
    virtual void SetTangentVelocityMode(uint32_t mode, uint32_t mask = KFCurveFlags::VelocityMask);

    virtual void Set(FbxTime time, float value, uint32_t interpolation = KFCurveFlags::Cubic,
                     uint32_t tangentMode = KFCurveFlags::TangeantAuto, float data0 = 0.0f,
                     float data1 = 0.0f, uint32_t weightedMode = 0, float rightWeight = 1.0f / 3,
                     float nextLeftWeight = 1.0f / 3, float rightVelocity = 0.0f,
                     float nextLeftVelocity = 0.0f);
    virtual void SetTCB(FbxTime time, float value, float tension = 0.0f, float continuity = 0.0f,
                        float bias = 0.0f);

    const KFCurveKey& GetKey() const { return key_; }
    KFCurveKey& GetKey() { return key_; }

private:
    KFCurveKey key_;
};

class FbxAnimCurveKeyBase {
public:
    explicit FbxAnimCurveKeyBase(FbxTime time = FbxTime(0)) : mTime(time) {}
    virtual ~FbxAnimCurveKeyBase() = default;
    virtual FbxTime GetTime() const { return mTime; }
    virtual void SetTime(const FbxTime& time) { mTime = time; }

protected:
    FbxAnimCurveKeyBase(const FbxAnimCurveKeyBase&) = default;
    FbxAnimCurveKeyBase& operator=(const FbxAnimCurveKeyBase&) = default;

    FbxTime mTime;
};

class FbxAnimCurveKey : public FbxAnimCurveKeyBase {
public:
    using Allocator = FbxAnimCurveKeyImpl* (*)();
    using CopyAllocator = FbxAnimCurveKeyImpl* (*)(const FbxAnimCurveKeyImpl& source);
    using Deallocator = void (*)(FbxAnimCurveKeyImpl* key);

    FbxAnimCurveKey();
    explicit FbxAnimCurveKey(FbxTime time);
    FbxAnimCurveKey(FbxTime time, float value);
    FbxAnimCurveKey(const FbxAnimCurveKey& other);
    FbxAnimCurveKey& operator=(const FbxAnimCurveKey& other);
    ~FbxAnimCurveKey() override;

    // The key's time, in the key and in its key object alike.
    void SetTime(const FbxTime& time) override;

    // The key object's data; neutral answers when the key has none.
    float GetValue() const { return impl_ ? impl_->GetValue() : 0.0f; }
    void SetValue(float value);
    uint32_t GetInterpolation() const { return impl_ ? impl_->GetInterpolation() : KFCurveFlags::Cubic; }
    void SetInterpolation(uint32_t interpolation);
    uint32_t GetTangentMode(bool withGeneric = false) const;
    void SetTangentMode(uint32_t mode);
    float GetDataFloat(int slot) const { return impl_ ? impl_->GetDataFloat(slot) : 0.0f; }
    void SetDataFloat(int slot, float value);
    void Set(FbxTime time, float value, uint32_t interpolation = KFCurveFlags::Cubic,
             uint32_t tangentMode = KFCurveFlags::TangeantAuto, float data0 = 0.0f, float data1 = 0.0f,
             uint32_t weightedMode = 0, float rightWeight = 1.0f / 3, float nextLeftWeight = 1.0f / 3,
             float rightVelocity = 0.0f, float nextLeftVelocity = 0.0f);
    void SetTCB(FbxTime time, float value, float tension = 0.0f, float continuity = 0.0f, float bias = 0.0f);

    FbxAnimCurveKeyImpl* GetImpl() const { return impl_; }

    static void SetAllocator(Allocator allocator);
    static void SetCopyAllocator(CopyAllocator allocator);
    static void SetDeallocator(Deallocator deallocator);

private:
    FbxAnimCurveKeyImpl* impl_ = nullptr;
};

// The built-in hooks: a new default key object, a copy, and its release.
FbxAnimCurveKeyImpl* FbxAnimCurveKeyImplAllocate();
FbxAnimCurveKeyImpl* FbxAnimCurveKeyImplCopy(const FbxAnimCurveKeyImpl& source);
void FbxAnimCurveKeyImplFree(FbxAnimCurveKeyImpl* key);

} // namespace fbx
