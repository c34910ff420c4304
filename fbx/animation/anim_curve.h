#pragma once
// The animation curve as a scene object ("AnimationCurve" in files). Every
// FbxAnimCurve the class registry makes is an FbxAnimCurveKFCurve, which
// owns one curve core (KFCurve) and forwards the key operations to it; an
// object without a core answers neutral values.
//
// The object keeps a copy of the core's four extrapolation settings. Reading
// copies them from the core, GetKFCurve and the setters copy them to it.
#include <cstdint>

#include "fbx/animation/anim_curve_key.h"
#include "fbx/animation/kfcurve.h"
#include "fbx/core/fbx_object.h"

namespace fbx {

class FbxIO;

class FbxAnimCurveBase : public FbxObject {
    FBX_OBJECT_DECLARE(FbxAnimCurveBase, FbxObject)

public:
    enum EExtrapolationType { eConstant = 1, eRepetition = 2, eMirrorRepetition = 3, eKeepSlope = 4 };

    void SetPreExtrapolation(EExtrapolationType type);
    EExtrapolationType GetPreExtrapolation() const { return static_cast<EExtrapolationType>(preType_); }
    void SetPreExtrapolationCount(uint32_t count);
    uint32_t GetPreExtrapolationCount() const { return static_cast<uint32_t>(preCount_); }
    void SetPostExtrapolation(EExtrapolationType type);
    EExtrapolationType GetPostExtrapolation() const { return static_cast<EExtrapolationType>(postType_); }
    void SetPostExtrapolationCount(uint32_t count);
    uint32_t GetPostExtrapolationCount() const { return static_cast<uint32_t>(postCount_); }

protected:
    void Construct(const FbxObject* cloneSource) override;
    // Called after a setter changed the settings kept on the object.
    virtual void ExtrapolationChanged() {}

    int32_t preType_ = eConstant;
    int32_t preCount_ = 0;
    int32_t postType_ = eConstant;
    int32_t postCount_ = 0;
};

class FbxAnimCurve : public FbxAnimCurveBase {
    FBX_OBJECT_DECLARE(FbxAnimCurve, FbxAnimCurveBase)

public:
    // The core, or null; every key operation goes through it.
    virtual KFCurve* Core() const = 0;

    // Keys.
    void KeyClear();
    int KeyGetCount() const;
    int KeyAdd(FbxTime time, const FbxAnimCurveKey& key, int* last = nullptr);
    int KeyAdd(FbxTime time, int* last = nullptr); // a default key
    bool KeySet(int i, const FbxAnimCurveKey& key);
    void KeySet(int i, FbxTime time, float value, uint32_t interpolation = KFCurveFlags::Cubic,
                uint32_t tangentMode = KFCurveFlags::TangeantAuto, float data0 = 0.0f, float data1 = 0.0f,
                uint32_t weightedMode = 0, float rightWeight = 1.0f / 3, float nextLeftWeight = 1.0f / 3,
                float rightVelocity = 0.0f, float nextLeftVelocity = 0.0f);
    void KeySetTCB(int i, FbxTime time, float value, float tension = 0.0f, float continuity = 0.0f,
                   float bias = 0.0f);
    bool KeyRemove(int i);
    bool KeyRemove(int first, int last);
    int KeyInsert(FbxTime time, int* last = nullptr);
    double KeyFind(FbxTime time, int* last = nullptr) const;
    FbxAnimCurveKey KeyGet(int i) const;
    void ResizeKeyBuffer(int keyCount);
    void KeyModifyBegin();
    void KeyModifyEnd();

    // Parts of one key; indices outside the keys answer the neutral values.
    FbxTime KeyGetTime(int i) const;
    void KeySetTime(int i, FbxTime time);
    float KeyGetValue(int i) const;
    void KeySetValue(int i, float value);
    void KeyIncValue(int i, float delta);
    void KeyMultValue(int i, float factor);
    // Multiplies the stored slopes of the key by the factor, so that the
    // tangents follow values multiplied by it; 1 changes nothing.
    void KeyMultTangent(int i, float factor);
    bool KeyScaleValue(float factor);
    bool KeyScaleValueAndTangent(float factor);
    uint32_t KeyGetInterpolation(int i) const;
    void KeySetInterpolation(int i, uint32_t interpolation);
    uint32_t KeyGetConstantMode(int i) const;
    void KeySetConstantMode(int i, uint32_t mode);
    uint32_t KeyGetTangentMode(int i, bool withGeneric = false) const;
    void KeySetTangentMode(int i, uint32_t mode);
    bool KeyGetBreak(int i) const;
    void KeySetBreak(int i, bool on);

    // Tangents.
    float KeyGetLeftDerivative(int i) const;
    void KeySetLeftDerivative(int i, float derivative);
    float KeyGetLeftAuto(int i, bool applyClamping = false) const;
    KFCurveTangentInfo KeyGetLeftDerivativeInfo(int i) const;
    void KeySetLeftDerivativeInfo(int i, const KFCurveTangentInfo& info, bool force = false);
    float KeyGetRightDerivative(int i) const;
    void KeySetRightDerivative(int i, float derivative);
    float KeyGetRightAuto(int i, bool applyClamping = false) const;
    KFCurveTangentInfo KeyGetRightDerivativeInfo(int i) const;
    void KeySetRightDerivativeInfo(int i, const KFCurveTangentInfo& info, bool force = false);
    bool KeyIsLeftTangentWeighted(int i) const;
    bool KeyIsRightTangentWeighted(int i) const;
    float KeyGetLeftTangentWeight(int i) const;
    float KeyGetRightTangentWeight(int i) const;
    void KeySetLeftTangentWeight(int i, float weight, bool adjustTangent = false);
    void KeySetRightTangentWeight(int i, float weight, bool adjustTangent = false);
    float KeyGetLeftTangentVelocity(int i) const;
    float KeyGetRightTangentVelocity(int i) const;

    // Evaluation.
    float Evaluate(FbxTime time, int* last = nullptr);
    float EvaluateIndex(double index) const;
    float EvaluateLeftDerivative(FbxTime time, int* last = nullptr);
    float EvaluateRightDerivative(FbxTime time, int* last = nullptr);
    // From the first to the last key; false with fewer than two keys.
    bool GetTimeInterval(FbxTimeSpan& span) const;

    // The value of the property the curve drives as its index-th
    // destination, or the core's default value when there is none.
    float GetValue(int index = 0) const;
    void SetValue(float value, int index = 0);

    // Copies the object's properties and settings, and with keys the core.
    void CopyFrom(FbxAnimCurve& source, bool withKeys = true);
    // Reads the curve body of the current block; false without "Default".
    bool Retrieve(FbxIO* parser);

    // Class registration after the curve classes' rows: FbxAnimCurve takes the
    // allocator of FbxAnimCurveKFCurve, and the key hooks are installed.
    static void CompleteClassRegistration();
};

class FbxAnimCurveKFCurve : public FbxAnimCurve {
    FBX_OBJECT_DECLARE(FbxAnimCurveKFCurve, FbxAnimCurve)

public:
    // The object when it is one of this class, whatever class it was created
    // as (an FbxAnimCurve made through the registry is one); else null.
    static FbxAnimCurveKFCurve* FromObject(FbxObject* object);

    KFCurve* Core() const override { return core_; }
    // The core, after the object's extrapolation settings are copied to it.
    KFCurve* GetKFCurve();
    // Takes over the core; the one held before is destroyed.
    void SetKFCurve(KFCurve* core);

    FbxObject& Copy(const FbxObject& other) override;

protected:
    void Construct(const FbxObject* cloneSource) override;
    void Destruct(bool recursive) override;
    void ExtrapolationChanged() override;

private:
    void PushExtrapolation();

    KFCurve* core_ = nullptr;
};

} // namespace fbx
