/*
 * Implements the key object, which edits one packed curve key, and the value-type wrapper that
 * owns such an object and forwards to it. The wrapper holds the time twice, in mTime and in the
 * key object, so its time setters write both. Three file-level function pointers create, copy and
 * free the key objects for the whole process. An allocator may return null, so the forwarding
 * methods test the pointer first and otherwise do nothing or give a default. Interpolation and
 * tangent mode interact on cubic keys, so the order in which they are set matters.
 */
#include "fbx/animation/anim_curve_key.h"

#include <cstring>

namespace fbx {

namespace {

using F = KFCurveFlags;

FbxAnimCurveKey::Allocator sAllocator = &FbxAnimCurveKeyImplAllocate;
FbxAnimCurveKey::CopyAllocator sCopyAllocator = &FbxAnimCurveKeyImplCopy;
FbxAnimCurveKey::Deallocator sDeallocator = &FbxAnimCurveKeyImplFree;

} // namespace

FbxAnimCurveKeyImpl::FbxAnimCurveKeyImpl(FbxTime time) {
    key_.Set(time.Get(), 0.0f, F::Cubic, F::TangeantAuto, 0.0f, 0.0f, 0, 1.0f / 3, 1.0f / 3, 0.0f, 0.0f);
}

// Weights and velocities are reset just on the change to Cubic. Setting Cubic on a key that is
// already Cubic keeps them, so repeating the call loses no tangent data.
void FbxAnimCurveKeyImpl::SetInterpolation(uint32_t interpolation) {
    const uint32_t wanted = interpolation & F::InterpolationMask;
    if (wanted == F::Cubic && (key_.mFlags & F::InterpolationMask) != F::Cubic) {
        KFCurveKeyAttribute attribute = key_.Attribute();
        attribute.ResetWeights();
        key_.mFlags = attribute.mFlags;
        std::memcpy(key_.mData, attribute.mData, sizeof key_.mData);
    }
    // The interpolation bits are replaced last because the flags copied back from the attribute
    // still come from the key's previous state.
    key_.mFlags = (key_.mFlags & ~F::InterpolationMask) | wanted;
}

uint32_t FbxAnimCurveKeyImpl::GetTangentMode(bool withGeneric) const {
    return key_.mFlags & (withGeneric ? F::TangentWithGenericMask : F::TangentMask);
}

// The test reads the key's present interpolation, so call SetInterpolation first when both change.
// An auto mode set while the key is not Cubic does not get the time-independent bit here.
void FbxAnimCurveKeyImpl::SetTangentMode(uint32_t mode) {
    if ((key_.mFlags & F::InterpolationMask) == F::Cubic && (mode & F::TangeantAuto))
        mode |= F::GenericTimeIndependent;
    key_.mFlags = (key_.mFlags & ~F::TangentWithGenericMask) | (mode & F::TangentWithGenericMask);
}

void FbxAnimCurveKeyImpl::SetConstantMode(uint32_t mode) {
    KFCurveSetFlag(key_.mFlags, F::ConstantNext, (mode & F::ConstantNext) != 0);
}

void FbxAnimCurveKeyImpl::SetBreak(bool on) { KFCurveSetFlag(key_.mFlags, F::GenericBreak, on); }

float FbxAnimCurveKeyImpl::GetDataFloat(int slot) const { return key_.Attribute().GetDataFloat(slot); }

// The edit is made on an attribute copy, and just the data words are written back. The flags stay
// as they were, so weight and velocity modes have to be set through their own methods.
void FbxAnimCurveKeyImpl::SetDataFloat(int slot, float value) {
    KFCurveKeyAttribute attribute = key_.Attribute();
    attribute.SetDataFloat(slot, value);
    std::memcpy(key_.mData, attribute.mData, sizeof key_.mData);
}

// Bits outside the mask keep their state, which lets one side be changed alone: a mask with a
// single weight bit and mode 0 clears that bit and leaves the other weight bits set.
void FbxAnimCurveKeyImpl::SetTangentWeightMode(uint32_t mode, uint32_t mask) {
    mask &= F::WeightedMask;
    key_.mFlags = (key_.mFlags & ~mask) | (mode & mask);
}

void FbxAnimCurveKeyImpl::SetTangentVelocityMode(uint32_t mode, uint32_t mask) {
    mask &= F::VelocityMask;
    key_.mFlags = (key_.mFlags & ~mask) | (mode & mask);
}

void FbxAnimCurveKeyImpl::Set(FbxTime time, float value, uint32_t interpolation, uint32_t tangentMode,
                              float data0, float data1, uint32_t weightedMode, float rightWeight,
                              float nextLeftWeight, float rightVelocity, float nextLeftVelocity) {
    key_.Set(time.Get(), value, interpolation, tangentMode, data0, data1, weightedMode, rightWeight,
             nextLeftWeight, rightVelocity, nextLeftVelocity);
}

// Assigns the flags as a whole, so earlier break, weight and velocity bits are dropped. The three
// parameters take the first three data words, and the fourth is zeroed to leave nothing of the
// former tangent data.
void FbxAnimCurveKeyImpl::SetTCB(FbxTime time, float value, float tension, float continuity, float bias) {
    key_.mTime = time.Get();
    key_.mValue = value;
    key_.mFlags = F::Cubic | F::TangeantTCB;
    key_.SetFloat(0, tension);
    key_.SetFloat(1, continuity);
    key_.SetFloat(2, bias);
    key_.mData[3] = 0;
}

FbxAnimCurveKeyImpl* FbxAnimCurveKeyImplAllocate() { return new FbxAnimCurveKeyImpl(); }

FbxAnimCurveKeyImpl* FbxAnimCurveKeyImplCopy(const FbxAnimCurveKeyImpl& source) {
    return new FbxAnimCurveKeyImpl(source);
}

void FbxAnimCurveKeyImplFree(FbxAnimCurveKeyImpl* key) { delete key; }

FbxAnimCurveKey::FbxAnimCurveKey() : impl_(sAllocator()) {}

// The allocator takes no arguments, so the time has to be passed on to the new object afterwards.
FbxAnimCurveKey::FbxAnimCurveKey(FbxTime time) : FbxAnimCurveKeyBase(time), impl_(sAllocator()) {
    if (impl_)
        impl_->SetTime(time);
}

FbxAnimCurveKey::FbxAnimCurveKey(FbxTime time, float value) : FbxAnimCurveKey(time) {
    if (impl_)
        impl_->SetValue(value);
}

// Each key owns its object, so a copy gets a separate one and later edits do not reach the source.
FbxAnimCurveKey::FbxAnimCurveKey(const FbxAnimCurveKey& other)
    : FbxAnimCurveKeyBase(other), impl_(other.impl_ ? sCopyAllocator(*other.impl_) : sAllocator()) {}

FbxAnimCurveKey& FbxAnimCurveKey::operator=(const FbxAnimCurveKey& other) {
    if (this == &other)
        return *this;
    FbxAnimCurveKeyBase::operator=(other);
    if (other.impl_) {
        // An existing object is overwritten in place, so a pointer taken from GetImpl stays valid
        // across the assignment.
        if (impl_)
            *impl_ = *other.impl_;
        else
            impl_ = sCopyAllocator(*other.impl_);
    }
    return *this;
}

// The hook is also called when the key has no object, so an installed deallocator must accept
// null, as the built-in delete does.
FbxAnimCurveKey::~FbxAnimCurveKey() { sDeallocator(impl_); }

void FbxAnimCurveKey::SetTime(const FbxTime& time) {
    FbxAnimCurveKeyBase::SetTime(time);
    if (impl_)
        impl_->SetTime(time);
}

void FbxAnimCurveKey::SetValue(float value) {
    if (impl_)
        impl_->SetValue(value);
}

void FbxAnimCurveKey::SetInterpolation(uint32_t interpolation) {
    if (impl_)
        impl_->SetInterpolation(interpolation);
}

uint32_t FbxAnimCurveKey::GetTangentMode(bool withGeneric) const {
    return impl_ ? impl_->GetTangentMode(withGeneric) : F::TangeantAuto;
}

void FbxAnimCurveKey::SetTangentMode(uint32_t mode) {
    if (impl_)
        impl_->SetTangentMode(mode);
}

void FbxAnimCurveKey::SetDataFloat(int slot, float value) {
    if (impl_)
        impl_->SetDataFloat(slot, value);
}

void FbxAnimCurveKey::Set(FbxTime time, float value, uint32_t interpolation, uint32_t tangentMode,
                          float data0, float data1, uint32_t weightedMode, float rightWeight,
                          float nextLeftWeight, float rightVelocity, float nextLeftVelocity) {
    mTime = time;
    if (impl_)
        impl_->Set(time, value, interpolation, tangentMode, data0, data1, weightedMode, rightWeight,
                   nextLeftWeight, rightVelocity, nextLeftVelocity);
}

void FbxAnimCurveKey::SetTCB(FbxTime time, float value, float tension, float continuity, float bias) {
    mTime = time;
    if (impl_)
        impl_->SetTCB(time, value, tension, continuity, bias);
}

// Null brings the built-in hook back. A key does not record which hook made its object, so the
// allocator, copy allocator and deallocator in force must belong together for as long as keys
// exist.
void FbxAnimCurveKey::SetAllocator(Allocator allocator) {
    sAllocator = allocator ? allocator : &FbxAnimCurveKeyImplAllocate;
}

void FbxAnimCurveKey::SetCopyAllocator(CopyAllocator allocator) {
    sCopyAllocator = allocator ? allocator : &FbxAnimCurveKeyImplCopy;
}

void FbxAnimCurveKey::SetDeallocator(Deallocator deallocator) {
    sDeallocator = deallocator ? deallocator : &FbxAnimCurveKeyImplFree;
}

} // namespace fbx
