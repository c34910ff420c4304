/*
 * Gives scene curve objects their behaviour by forwarding key, tangent and evaluation calls to a
 * curve core that the concrete class owns. Creation goes through the class registry, where
 * CompleteClassRegistration supplies the allocator that turns a request for FbxAnimCurve into an
 * FbxAnimCurveKFCurve. Calls fetch the core first and fall back to a fixed neutral result without
 * one; some also check the key index here, others leave it to the core. Extrapolation is held
 * twice, on the object and in the core: setters and GetKFCurve push the object's copy down, while
 * Retrieve pulls the core's copy up.
 */
#include "fbx/animation/anim_curve.h"

#include "fbx/core/manager.h"

namespace fbx {

namespace {

using F = KFCurveFlags;

// The classes without an allocator of their own: the registry knows them,
// creating one goes through the allocator a class row gives them.
template <class Class> Class* CreateAbstract(FbxManager* manager, const char* name) {
    // The registry picks the allocator by class id, so the object may be of a derived class; the
    // cast brings it back to the type asked for.
    return FbxCast<Class>(FbxObject::CreateOfClass(manager, Class::ClassId, name, nullptr));
}

template <class Class> Class* CreateAbstractInObject(FbxObject* container, const char* name) {
    // The manager is taken from the container, so a null container has to be turned away before
    // the call.
    return container ? FbxCast<Class>(FbxObject::CreateOfClass(container->GetFbxManager(), Class::ClassId,
                                                               name, container))
                     : nullptr;
}

} // namespace

// ---- FbxAnimCurveBase ----

FbxClassId FbxAnimCurveBase::ClassId;

FbxAnimCurveBase* FbxAnimCurveBase::Create(FbxManager* manager, const char* name) {
    return CreateAbstract<FbxAnimCurveBase>(manager, name);
}

FbxAnimCurveBase* FbxAnimCurveBase::CreateInObject(FbxObject* container, const char* name) {
    return CreateAbstractInObject<FbxAnimCurveBase>(container, name);
}

FbxObject* FbxAnimCurveBase::Allocate(FbxManager*, const char*, const FbxObject*) { return nullptr; }

// The clone source only goes on to the parent. The extrapolation settings start at their defaults
// here, and CopyFrom is what carries them from one curve to another.
void FbxAnimCurveBase::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    preType_ = eConstant;
    preCount_ = 0;
    postType_ = eConstant;
    postCount_ = 0;
}

// The member must be stored before the hook runs, because the override reads the settings from the
// object. The other three setters keep the same order.
void FbxAnimCurveBase::SetPreExtrapolation(EExtrapolationType type) {
    preType_ = type;
    ExtrapolationChanged();
}

void FbxAnimCurveBase::SetPreExtrapolationCount(uint32_t count) {
    // Stored signed and cast back by the getter, so a large count survives the round trip:
    // 4294967295 is held as -1 and read as 4294967295.
    preCount_ = static_cast<int32_t>(count);
    ExtrapolationChanged();
}

void FbxAnimCurveBase::SetPostExtrapolation(EExtrapolationType type) {
    postType_ = type;
    ExtrapolationChanged();
}

void FbxAnimCurveBase::SetPostExtrapolationCount(uint32_t count) {
    postCount_ = static_cast<int32_t>(count);
    ExtrapolationChanged();
}

// ---- FbxAnimCurve ----

FbxClassId FbxAnimCurve::ClassId;

FbxAnimCurve* FbxAnimCurve::Create(FbxManager* manager, const char* name) {
    return CreateAbstract<FbxAnimCurve>(manager, name);
}

FbxAnimCurve* FbxAnimCurve::CreateInObject(FbxObject* container, const char* name) {
    return CreateAbstractInObject<FbxAnimCurve>(container, name);
}

FbxObject* FbxAnimCurve::Allocate(FbxManager* manager, const char* name, const FbxObject* cloneSource) {
    // FbxAnimCurve has a pure virtual Core and cannot be instantiated, so its allocator makes the
    // concrete class.
    return FbxAnimCurveKFCurve::Allocate(manager, name, cloneSource);
}

// Both classes get the same name prefix because a curve requested as FbxAnimCurve is really an
// FbxAnimCurveKFCurve. The three key hooks belong together: they decide how a key's implementation
// is made, copied and freed.
void FbxAnimCurve::CompleteClassRegistration() {
    ClassId.SetAllocator(&FbxAnimCurveKFCurve::Allocate);
    ClassId.SetObjectTypePrefix("AnimCurve::");
    FbxAnimCurveKFCurve::ClassId.SetObjectTypePrefix("AnimCurve::");
    FbxAnimCurveKey::SetAllocator(&FbxAnimCurveKeyImplAllocate);
    FbxAnimCurveKey::SetCopyAllocator(&FbxAnimCurveKeyImplCopy);
    FbxAnimCurveKey::SetDeallocator(&FbxAnimCurveKeyImplFree);
}

void FbxAnimCurve::KeyClear() {
    if (KFCurve* core = Core())
        core->KeyClear();
}

int FbxAnimCurve::KeyGetCount() const {
    KFCurve* core = Core();
    return core ? core->KeyGetCount() : 0;
}

// Without a core the answer is 0; a key that has no implementation gives -1, since there is no key
// data to hand over.
int FbxAnimCurve::KeyAdd(FbxTime time, const FbxAnimCurveKey& key, int* last) {
    KFCurve* core = Core();
    if (!core)
        return 0;
    if (!key.GetImpl())
        return -1;
    return core->KeyAdd(time, key.GetImpl()->GetKey(), last);
}

int FbxAnimCurve::KeyAdd(FbxTime time, int* last) { return KeyAdd(time, FbxAnimCurveKey(time), last); }

// False without a core, for a key with no implementation, or when the core refuses; the tests run
// in that order, so nothing null is dereferenced.
bool FbxAnimCurve::KeySet(int i, const FbxAnimCurveKey& key) {
    KFCurve* core = Core();
    return core && key.GetImpl() && core->KeySet(i, key.GetImpl()->GetKey());
}

void FbxAnimCurve::KeySet(int i, FbxTime time, float value, uint32_t interpolation, uint32_t tangentMode,
                          float data0, float data1, uint32_t weightedMode, float rightWeight,
                          float nextLeftWeight, float rightVelocity, float nextLeftVelocity) {
    if (KFCurve* core = Core())
        core->KeySetAll(i, time, value, interpolation, tangentMode, data0, data1, weightedMode, rightWeight,
                        nextLeftWeight, rightVelocity, nextLeftVelocity);
}

void FbxAnimCurve::KeySetTCB(int i, FbxTime time, float value, float tension, float continuity, float bias) {
    if (KFCurve* core = Core())
        core->KeySetTCB(i, time, value, tension, continuity, bias);
}

bool FbxAnimCurve::KeyRemove(int i) {
    KFCurve* core = Core();
    return core && core->KeyRemove(i);
}

bool FbxAnimCurve::KeyRemove(int first, int last) {
    KFCurve* core = Core();
    return core && core->KeyRemoveRange(first, last);
}

int FbxAnimCurve::KeyInsert(FbxTime time, int* last) {
    KFCurve* core = Core();
    return core ? core->KeyInsert(time, last) : 0;
}

// The result is a double because a time between two keys gives a fractional position; the key
// synchronisation filter rounds it up to reach the later key. Without a core it is -1.
double FbxAnimCurve::KeyFind(FbxTime time, int* last) const {
    KFCurve* core = Core();
    return core ? core->KeyFind(time, last) : -1.0;
}

// An index outside the keys gives a default key, so a caller that must tell the two apart checks
// KeyGetCount first.
FbxAnimCurveKey FbxAnimCurve::KeyGet(int i) const {
    KFCurve* core = Core();
    if (!core || i < 0 || i >= core->KeyGetCount())
        return FbxAnimCurveKey();
    // The key is built from the time to obtain an implementation, whose key data is then
    // overwritten as a whole with the core's. Should there be no implementation, the assignment is
    // skipped.
    FbxAnimCurveKey key(core->KeyGetTime(i));
    if (FbxAnimCurveKeyImpl* impl = key.GetImpl())
        impl->GetKey() = core->KeyGet(i);
    return key;
}

void FbxAnimCurve::ResizeKeyBuffer(int keyCount) {
    if (KFCurve* core = Core())
        core->ResizeKeyBufferIfAllowed(keyCount, false);
}

// Pair with KeyModifyEnd around a run of edits, as the key synchronisation filter does with the
// core's own calls.
void FbxAnimCurve::KeyModifyBegin() {
    if (KFCurve* core = Core())
        core->KeyModifyBegin();
}

void FbxAnimCurve::KeyModifyEnd() {
    if (KFCurve* core = Core())
        core->KeyModifyEnd();
}

// ---- Parts of one key ----

namespace {

// The core when it holds key i.
KFCurve* WithKey(KFCurve* core, int i) { return core && i >= 0 && i < core->KeyGetCount() ? core : nullptr; }

} // namespace

FbxTime FbxAnimCurve::KeyGetTime(int i) const {
    KFCurve* core = WithKey(Core(), i);
    // Infinite time marks a missing key, because 0 is a valid key time.
    return core ? core->KeyGetTime(i) : FbxTime(FbxTime::kInfinite);
}

void FbxAnimCurve::KeySetTime(int i, FbxTime time) {
    if (KFCurve* core = WithKey(Core(), i))
        core->KeySetTime(i, time);
}

float FbxAnimCurve::KeyGetValue(int i) const {
    KFCurve* core = WithKey(Core(), i);
    return core ? core->KeyGetValue(i) : 0.0f;
}

void FbxAnimCurve::KeySetValue(int i, float value) {
    if (KFCurve* core = WithKey(Core(), i))
        core->KeySetValue(i, value);
}

// Reads and writes back through the core, so a value of 2 with a delta of 0.5 becomes 2.5; an
// index outside the keys changes nothing.
void FbxAnimCurve::KeyIncValue(int i, float delta) {
    if (KFCurve* core = WithKey(Core(), i))
        core->KeySetValue(i, core->KeyGetValue(i) + delta);
}

// Sets the value only through KeySetValue: 3 times 2 gives 6. Call KeyMultTangent with the same
// factor when the slopes should follow.
void FbxAnimCurve::KeyMultValue(int i, float factor) {
    if (KFCurve* core = WithKey(Core(), i))
        core->KeySetValue(i, core->KeyGetValue(i) * factor);
}

void FbxAnimCurve::KeyMultTangent(int i, float factor) {
    if (KFCurve* core = Core())
        core->KeyMultTangents(i, factor);
}

bool FbxAnimCurve::KeyScaleValue(float factor) {
    KFCurve* core = Core();
    return core && core->ValuesScale(false, factor);
}

bool FbxAnimCurve::KeyScaleValueAndTangent(float factor) {
    KFCurve* core = Core();
    return core && core->ValuesAndTangentsScale(false, factor);
}

uint32_t FbxAnimCurve::KeyGetInterpolation(int i) const {
    KFCurve* core = WithKey(Core(), i);
    // Interpolation is a group of bits within the key's flags, hence the mask. A missing key
    // answers cubic, the default that KeySet uses too.
    return core ? core->KeyGetFlags(i) & F::InterpolationMask : F::Cubic;
}

void FbxAnimCurve::KeySetInterpolation(int i, uint32_t interpolation) {
    if (KFCurve* core = Core())
        core->KeySetInterpolation(i, interpolation);
}

// Answers the masked flag bits rather than a bool; 0 stands both for a key without them and for a
// missing key.
uint32_t FbxAnimCurve::KeyGetConstantMode(int i) const {
    KFCurve* core = WithKey(Core(), i);
    return core ? core->KeyGetFlags(i) & F::ConstantNext : 0;
}

void FbxAnimCurve::KeySetConstantMode(int i, uint32_t mode) {
    if (KFCurve* core = Core())
        core->KeySetConstantMode(i, mode);
}

uint32_t FbxAnimCurve::KeyGetTangentMode(int i, bool withGeneric) const {
    KFCurve* core = WithKey(Core(), i);
    if (!core)
        return F::TangeantAuto;
    // The wider mask keeps the generic bits in the answer; the narrow one drops them, so that the
    // result can be compared with a plain tangent mode.
    return core->KeyGetFlags(i) & (withGeneric ? F::TangentWithGenericMask : F::TangentMask);
}

void FbxAnimCurve::KeySetTangentMode(int i, uint32_t mode) {
    if (KFCurve* core = Core())
        core->KeySetTangentMode(i, mode, false);
}

bool FbxAnimCurve::KeyGetBreak(int i) const {
    KFCurve* core = WithKey(Core(), i);
    return core && (core->KeyGetFlags(i) & F::GenericBreak);
}

void FbxAnimCurve::KeySetBreak(int i, bool on) {
    if (KFCurve* core = Core())
        core->KeySetBreak(i, on);
}

// ---- Tangents ----

float FbxAnimCurve::KeyGetLeftDerivative(int i) const {
    // Unlike the getters above, the tangent methods do not check the index here; it reaches the
    // core as given.
    KFCurve* core = Core();
    return core ? core->KeyComputeLeftDerivative(i) : 0.0f;
}

void FbxAnimCurve::KeySetLeftDerivative(int i, float derivative) {
    if (KFCurve* core = Core())
        core->KeySetLeftDerivative(i, derivative);
}

float FbxAnimCurve::KeyGetLeftAuto(int i, bool applyClamping) const {
    KFCurve* core = Core();
    return core ? core->KeyGetLeftAuto(i, applyClamping) : 0.0f;
}

KFCurveTangentInfo FbxAnimCurve::KeyGetLeftDerivativeInfo(int i) const {
    KFCurve* core = Core();
    // Without a core the caller gets a default-constructed info, not an error.
    return core ? core->KeyGetLeftTangentInfo(i) : KFCurveTangentInfo();
}

void FbxAnimCurve::KeySetLeftDerivativeInfo(int i, const KFCurveTangentInfo& info, bool force) {
    if (KFCurve* core = Core())
        core->KeySetLeftTangentInfo(i, info, force);
}

float FbxAnimCurve::KeyGetRightDerivative(int i) const {
    KFCurve* core = Core();
    return core ? core->KeyComputeRightDerivative(i) : 0.0f;
}

void FbxAnimCurve::KeySetRightDerivative(int i, float derivative) {
    if (KFCurve* core = Core())
        core->KeySetRightDerivative(i, derivative);
}

float FbxAnimCurve::KeyGetRightAuto(int i, bool applyClamping) const {
    KFCurve* core = Core();
    return core ? core->KeyGetRightAuto(i, applyClamping) : 0.0f;
}

KFCurveTangentInfo FbxAnimCurve::KeyGetRightDerivativeInfo(int i) const {
    KFCurve* core = Core();
    return core ? core->KeyGetRightTangentInfo(i) : KFCurveTangentInfo();
}

void FbxAnimCurve::KeySetRightDerivativeInfo(int i, const KFCurveTangentInfo& info, bool force) {
    if (KFCurve* core = Core())
        core->KeySetRightTangentInfo(i, info, force);
}

bool FbxAnimCurve::KeyIsLeftTangentWeighted(int i) const {
    KFCurve* core = Core();
    return core && core->KeyIsLeftTangentWeighted(i);
}

bool FbxAnimCurve::KeyIsRightTangentWeighted(int i) const {
    KFCurve* core = Core();
    return core && core->KeyIsRightTangentWeighted(i);
}

float FbxAnimCurve::KeyGetLeftTangentWeight(int i) const {
    KFCurve* core = Core();
    return core ? core->KeyGetLeftTangentWeight(i) : 0.0f;
}

float FbxAnimCurve::KeyGetRightTangentWeight(int i) const {
    KFCurve* core = Core();
    return core ? core->KeyGetRightTangentWeight(i) : 0.0f;
}

void FbxAnimCurve::KeySetLeftTangentWeight(int i, float weight, bool adjustTangent) {
    if (KFCurve* core = Core())
        core->KeySetLeftTangentWeight(i, weight, adjustTangent);
}

void FbxAnimCurve::KeySetRightTangentWeight(int i, float weight, bool adjustTangent) {
    if (KFCurve* core = Core())
        core->KeySetRightTangentWeight(i, weight, adjustTangent);
}

float FbxAnimCurve::KeyGetLeftTangentVelocity(int i) const {
    KFCurve* core = Core();
    return core ? core->KeyGetLeftTangentVelocity(i) : 0.0f;
}

float FbxAnimCurve::KeyGetRightTangentVelocity(int i) const {
    KFCurve* core = Core();
    return core ? core->KeyGetRightTangentVelocity(i) : 0.0f;
}

// ---- Evaluation ----

float FbxAnimCurve::Evaluate(FbxTime time, int* last) {
    // The core evaluates with its own extrapolation settings, which is why the setters push theirs
    // at once. The last argument carries a search position between calls; the key synchronisation
    // filter keeps one per curve, starting at -1.
    KFCurve* core = Core();
    return core ? core->Evaluate(time, last) : 0.0f;
}

// Takes a position counted in keys instead of a time, so it may be fractional.
float FbxAnimCurve::EvaluateIndex(double index) const {
    KFCurve* core = Core();
    return core ? core->EvaluateIndex(index) : 0.0f;
}

float FbxAnimCurve::EvaluateLeftDerivative(FbxTime time, int* last) {
    KFCurve* core = Core();
    return core ? core->EvaluateLeftDerivative(time, last) : 0.0f;
}

float FbxAnimCurve::EvaluateRightDerivative(FbxTime time, int* last) {
    KFCurve* core = Core();
    return core ? core->EvaluateRightDerivative(time, last) : 0.0f;
}

// Keys at times 0, 5 and 9 give the span from 0 to 9. On false the span is left as the caller
// passed it.
bool FbxAnimCurve::GetTimeInterval(FbxTimeSpan& span) const {
    KFCurve* core = Core();
    if (!core || core->KeyGetCount() < 2)
        return false;
    span.Set(core->KeyGetTime(0), core->KeyGetTime(core->KeyGetCount() - 1));
    return true;
}

float FbxAnimCurve::GetValue(int index) const {
    KFCurve* core = Core();
    if (!core)
        return 0.0f;
    // A driven property takes precedence over the core's value. The core is tested first, so an
    // object without one answers 0 whatever it drives.
    const FbxProperty property = GetDstProperty(index);
    return property.IsValid() ? property.Get<float>() : core->GetValue();
}

void FbxAnimCurve::SetValue(float value, int index) {
    KFCurve* core = Core();
    if (!core)
        return;
    // Writes to the same place GetValue reads from: the property when there is one, else the core,
    // never both.
    FbxProperty property = GetDstProperty(index);
    if (property.IsValid())
        property.Set<float>(value);
    else
        core->SetValue(value);
}

void FbxAnimCurve::CopyFrom(FbxAnimCurve& source, bool withKeys) {
    if (!IsCopyableFrom(&source))
        return;
    // The base version is named explicitly because the override of Copy in FbxAnimCurveKFCurve
    // calls CopyFrom; a virtual call here would recurse without end.
    FbxObject::Copy(source);
    preType_ = source.preType_;
    preCount_ = source.preCount_;
    postType_ = source.postType_;
    postCount_ = source.postCount_;
    KFCurve* core = Core();
    FbxAnimCurveKFCurve* holder = FbxAnimCurveKFCurve::FromObject(&source);
    // GetKFCurve is used rather than Core so that the source's object settings reach its core
    // before that is copied. This can write to the source, which is why it is not const.
    KFCurve* sourceCore = holder ? holder->GetKFCurve() : source.Core();
    if (core && sourceCore)
        core->CopyFrom(*sourceCore, withKeys);
}

bool FbxAnimCurve::Retrieve(FbxIO* parser) {
    KFCurve* core = Core();
    if (!core)
        return false;
    const bool read = core->Retrieve(parser);
    // The object must take over what the core now holds; otherwise the next GetKFCurve would push
    // the old settings over those just read. This runs after a failed read too, so both copies
    // agree either way.
    preType_ = core->GetPreExtrapolation();
    preCount_ = static_cast<int32_t>(core->GetPreExtrapolationCount());
    postType_ = core->GetPostExtrapolation();
    postCount_ = static_cast<int32_t>(core->GetPostExtrapolationCount());
    return read;
}

// ---- FbxAnimCurveKFCurve ----

FBX_OBJECT_IMPLEMENT(FbxAnimCurveKFCurve)

FbxAnimCurveKFCurve* FbxAnimCurveKFCurve::FromObject(FbxObject* object) {
    // The class id must match exactly, which makes the static cast valid; an object of a class
    // derived from this one gives null.
    return object && object->GetClassId() == ClassId ? static_cast<FbxAnimCurveKFCurve*>(object) : nullptr;
}

void FbxAnimCurveKFCurve::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    // The parent has already set the default settings without calling the hook, so the core first
    // receives them with the next setter or GetKFCurve.
    core_ = KFCurve::Create();
}

void FbxAnimCurveKFCurve::Destruct(bool recursive) {
    // The core goes before the parent is torn down, and the pointer is cleared so that a later
    // Core call finds null instead of freed memory.
    KFCurve::Destroy(core_);
    core_ = nullptr;
    ParentClass::Destruct(recursive);
}

// Needs a core: both callers test the pointer first. The four settings are pushed together,
// whichever of them changed.
void FbxAnimCurveKFCurve::PushExtrapolation() {
    core_->SetPreExtrapolation(preType_);
    core_->SetPreExtrapolationCount(static_cast<uint32_t>(preCount_));
    core_->SetPostExtrapolation(postType_);
    core_->SetPostExtrapolationCount(static_cast<uint32_t>(postCount_));
}

// A setting changed on the object takes effect in the core at once, so that
// evaluation follows it.
void FbxAnimCurveKFCurve::ExtrapolationChanged() {
    if (core_)
        PushExtrapolation();
}

// The object's settings win: extrapolation changed directly on the returned core is overwritten by
// the next call here or by a setter.
KFCurve* FbxAnimCurveKFCurve::GetKFCurve() {
    if (core_)
        PushExtrapolation();
    return core_;
}

void FbxAnimCurveKFCurve::SetKFCurve(KFCurve* core) {
    // Handing back the core already held must do nothing, or it would be destroyed and then kept.
    if (core == core_)
        return;
    KFCurve::Destroy(core_);
    // The object's settings are not read from the new core; they replace the core's own at the
    // next push.
    core_ = core;
}

FbxObject& FbxAnimCurveKFCurve::Copy(const FbxObject& other) {
    // A source of an unsuitable class leaves this object unchanged. The check also has to come
    // before the downcast, and the const is cast away because CopyFrom may update the source's
    // core.
    if (IsCopyableFrom(&other))
        CopyFrom(*static_cast<FbxAnimCurve*>(const_cast<FbxObject*>(&other)), true);
    return *this;
}

} // namespace fbx
