#pragma once
// The curve core: one scalar function of time given by keys. Keys live in
// blocks of 42 and hold a time, a float value and a shared, reference-counted
// attribute record that says how the curve runs to the next key; neighbouring
// keys with equal attributes share one record, which is copied before a
// write. The curve also has a default value (its value without keys), pre-
// and post-extrapolation, a one-entry value cache, and a change record that
// is delivered to listeners when a modification bracket closes.
//
// Key indices are not checked against the key count unless a comment says
// so: callers pass 0 <= i < KeyGetCount(). Times are FbxTime ticks.
#include <cstdint>
#include <utility>
#include <vector>

#include "fbx/animation/kfcurve_key.h"
#include "fbx/animation/kfcurve_memory.h"
#include "fbx/core/fbx_time.h"

namespace fbx {

class FbxIO;

class KFCurve {
public:
    using Listener = void (*)(KFCurve* curve, KFCurveChangeRecord* record, void* userData);

    // Extrapolation types before the first and after the last key.
    enum Extrapolation : int {
        eNone = 0,
        eConstant = 1,
        eRepetition = 2,
        eMirrorRepetition = 3,
        eKeepSlope = 4
    };
    // A repetition count without limit.
    static constexpr uint32_t kUnlimited = 0xFFFFFFFFu;
    // Open ends of a time range.
    static constexpr FbxLongLong kOpenStart = -0x7FFFFFFFFFFFFFFFLL;
    static constexpr FbxLongLong kOpenStop = 0x7FFFFFFFFFFFFFFFLL;

    KFCurve();
    virtual ~KFCurve();
    KFCurve(const KFCurve&) = delete;
    KFCurve& operator=(const KFCurve&) = delete;

    static KFCurve* Create();
    static void Destroy(KFCurve* curve);

    // ---- Settings and counters ----
    int KeyGetCount() const { return keyCount_; }
    float GetValue() const { return defaultValue_; }
    void SetValue(float value);
    const float* GetColor() const { return color_; }
    void SetColor(const float* rgb);
    int GetUserInt() const { return userInt_; }
    void SetUserInt(int value) { userInt_ = value; }
    void SetAttributeSharing(bool on);
    bool GetAttributeSharing() const { return (flags_ & kSharingFlag) != 0; }
    void SetAttributeSharingThreshold(int keys) { sharingThreshold_ = keys < 2 ? 2 : keys; }
    int GetAttributeSharingThreshold() const { return sharingThreshold_; }
    // Two storage locks; either one stops attribute sharing at the end of a
    // modification and the growth of the key buffer through the guarded paths.
    void SetStorageLock(int lock, bool on);
    bool GetStorageLock(int lock) const;
    bool IsStorageLocked() const { return (flags_ & (kLockFlagA | kLockFlagB)) != 0; }
    uint32_t GetUpdateCounter() const { return updateCounter_; }
    uint32_t KeyGetEditCount() const { return updateCounter_ & 0xFFFF; }
    void IncUpdateCounter(uint32_t amount) { updateCounter_ += amount; }
    int GetKeyCapacity() const { return keyCapacity_; }
    bool IsValid() const;

    // Extrapolation; each setter records an attribute change at index -1.
    int GetPreExtrapolation() const { return preType_; }
    void SetPreExtrapolation(int type);
    uint32_t GetPreExtrapolationCount() const { return preCount_; }
    void SetPreExtrapolationCount(uint32_t count);
    int GetPostExtrapolation() const { return postType_; }
    void SetPostExtrapolation(int type);
    uint32_t GetPostExtrapolationCount() const { return postCount_; }
    void SetPostExtrapolationCount(uint32_t count);

    // ---- Keys as a whole ----
    KFCurveKey KeyGet(int i) const;
    FbxTime KeyGetTime(int i) const { return Key(i).mTime; }
    float KeyGetValue(int i) const { return Key(i).mValue; }
    uint32_t KeyGetFlags(int i) const { return Key(i).mAttribute->mFlags; }
    const KFCurveKeyAttribute* KeyGetAttribute(int i) const { return Key(i).mAttribute; }
    // False, and nothing changed, when the time is not strictly between the
    // neighbours' times. i may be the key count (a key is appended).
    bool KeySet(int i, const KFCurveKey& key);
    bool KeySetFromCurve(int i, const KFCurve& other, int j);
    void KeySetAttribute(int i, const KFCurveKeyAttribute& content);
    void KeyAttributeMakePrivate(int i);
    // The key's record itself when no other key uses it, else a private copy.
    KFCurveKeyAttribute* KeyAttributeForWrite(int i);
    int KeyShareAttributes(int first, int last);

    // ---- Change notification ----
    void NotifyChange(uint32_t changeFlags, int index);
    void KeyModifyBegin();
    void KeyModifyEnd();
    void SetNotification(bool on);
    bool GetNotification() const { return (flags_ & kNotifyFlag) != 0; }
    void AddListener(Listener function, void* userData);
    void RemoveListener(Listener function, void* userData);
    const KFCurveChangeRecord& GetChangeRecord() const { return changes_; }
    void ClearChangeRecord() { changes_.Clear(); }

    // ---- Evaluation ----
    // `last` is an in-out search hint; without one the curve's own hint serves.
    float Evaluate(FbxTime time, int* last = nullptr);
    float EvaluateIndex(double index) const;
    double KeyFind(FbxTime time, int* last = nullptr);
    double KeyFindExtrapolated(FbxTime time, int* last = nullptr);
    float EvaluateCached(FbxTime time, int* last = nullptr);
    void CacheClear() { cachedTime_ = FbxTime::kInfinite; }
    void CacheSet(FbxTime time, double value);
    bool CacheIsSet() const { return cachedTime_ != FbxTime::kInfinite; }
    double CacheGetValue() const { return cachedValue_; }
    FbxTime CacheGetTime() const { return cachedTime_; }
    float EvaluateLeftDerivative(FbxTime time, int* last = nullptr);
    float EvaluateRightDerivative(FbxTime time, int* last = nullptr);
    // Local extrema strictly inside segment i; the result is their number.
    int KeyGetPeriodExtremaTimes(int i, FbxTime& time1, FbxTime& time2) const;
    int KeyGetPeriodExtremaValues(int i, float& value1, float& value2);
    int KeyGetPeriodExtrema(int i, FbxTime* times, float* values);

    // ---- Tangents ----
    float KeyComputeRightDerivative(int i) const;
    float KeyComputeLeftDerivative(int i) const;
    float KeyGetRightAuto(int i, bool applyClamping = false) const;
    float KeyGetLeftAuto(int i, bool applyClamping = false) const;
    void KeyIsClamped(int i, bool& leftClamped, bool& rightClamped) const;
    float KeyGetRightBezierValue(int i) const;
    float KeyGetLeftBezierValue(int i) const;
    bool KeyIsAutoFlat(int i) const;
    KFCurveTangentInfo KeyGetRightTangentInfo(int i) const;
    KFCurveTangentInfo KeyGetLeftTangentInfo(int i) const;
    void KeySetRightDerivative(int i, float derivative);
    void KeySetLeftDerivative(int i, float derivative);
    void KeySetRightAuto(int i, float autoValue);
    void KeySetLeftAuto(int i, float autoValue);
    void KeyIncRightSlope(int i, float amount);
    void KeyIncLeftSlope(int i, float amount);
    void KeySetRightBezierValue(int i, float value);
    void KeySetLeftBezierValue(int i, float value);
    void KeyMultDerivative(int i, float factor);
    void KeySetRightTangentInfo(int i, const KFCurveTangentInfo& info, bool derivativeOnly = false);
    void KeySetLeftTangentInfo(int i, const KFCurveTangentInfo& info, bool force = false);

    // ---- Weights, velocities, selection ----
    bool KeyIsLeftTangentWeighted(int i) const;
    bool KeyIsRightTangentWeighted(int i) const;
    float KeyGetLeftTangentWeight(int i) const;
    float KeyGetRightTangentWeight(int i) const;
    bool KeyIsLeftTangentVelocity(int i) const;
    bool KeyIsRightTangentVelocity(int i) const;
    float KeyGetLeftTangentVelocity(int i) const;
    float KeyGetRightTangentVelocity(int i) const;
    void KeySetLeftTangentWeightedMode(int i, bool weighted);
    void KeySetRightTangentWeightedMode(int i, bool weighted);
    void KeySetLeftTangentWeight(int i, float weight, bool adjustTangent = false);
    void KeySetRightTangentWeight(int i, float weight, bool adjustTangent = false);
    void KeySetLeftTangentVelocityMode(int i, bool on);
    void KeySetRightTangentVelocityMode(int i, bool on);
    void KeySetLeftTangentVelocity(int i, float velocity);
    void KeySetRightTangentVelocity(int i, float velocity);
    void KeySelectAll();
    void KeyUnselectAll();
    int KeyGetSelectionCount() const;
    void KeyShowTangentsOff();

    // ---- Values of many keys ----
    bool ValuesSet(bool selectedOnly, float value);
    bool ValuesScale(bool selectedOnly, float factor);
    bool ValuesAndTangentsScale(bool selectedOnly, float factor);
    bool TangentsScale(bool selectedOnly, float factor);
    void KeyFindInValueRange(std::vector<int>& indices, int first, int last, double low, double high) const;

    // ---- Inspection ----
    void KeyGetPeriods(FbxTime& average, FbxTime& smallest, FbxTime& largest) const;
    uint32_t GetTotalKeyCount() const;
    int MapTotalKeyIndex(int index, int& zone) const;
    bool HasDefaultAutoKeys() const;
    int GetSamplingKind(FbxTime& firstTime, FbxTime& period) const;

    // ---- Editing ----
    void ResizeKeyBuffer(int keyCount, bool reset = false);
    void ResizeKeyBufferIfAllowed(int keyCount, bool reset = false);
    void KeyClear();
    int KeyAdd(FbxTime time, const KFCurveKey& key, int* last = nullptr);
    int KeyAddFromCurve(FbxTime time, const KFCurve& other, int j, int* last = nullptr);
    // -1, and nothing added, for a time before the last key's time.
    int KeyAppendFast(FbxTime time, float value);
    bool KeyRemove(int i);
    bool KeyRemoveRange(int first, int last);
    bool KeyRemoveTimeRange(FbxTime start, FbxTime stop, bool inclusive = false);
    void KeySetAll(int i, FbxTime time, float value, uint32_t interpolation, uint32_t tangentMode,
                   float data0, float data1, uint32_t weightedMode, float rightWeight, float nextLeftWeight,
                   float rightVelocity, float nextLeftVelocity);
    void KeySetTCB(int i, FbxTime time, float value, float tension, float continuity, float bias);
    void KeySetValue(int i, float value);
    void KeySetTime(int i, FbxTime time);
    void KeySetInterpolation(int i, uint32_t interpolation);
    void KeySetConstantMode(int i, uint32_t mode);
    void KeySetTangentMode(int i, uint32_t mode, bool noTimeIndependent = false);
    void KeySetBreak(int i, bool on);
    void KeySetTangentWeightMode(int i, uint32_t value, uint32_t mask = KFCurveFlags::WeightedMask);
    void KeySetTangentVelocityMode(int i, uint32_t value, uint32_t mask = KFCurveFlags::VelocityMask);
    void KeySetDataFloat(int i, int slot, float value);
    void KeySetDataWord(int i, int word, float value);
    // Multiplies the stored slopes of key i so that they follow values scaled by the factor.
    void KeyMultTangents(int i, float factor);
    void CopyFrom(const KFCurve& other, bool withKeys = true);
    // A new curve: all keys for the open range, otherwise only the settings.
    KFCurve* Copy(FbxTime start = kOpenStart, FbxTime stop = kOpenStop) const;

    // ---- Keying and range replacement ----
    int KeyAppendOnCurve(FbxTime time, int* last = nullptr);
    int KeyInsert(FbxTime time, int* last = nullptr);
    bool KeyFromCache(int* last, uint32_t interpolation, uint32_t tangentMode, uint32_t continuity,
                      bool override, FbxTime time = FbxTime::kInfinite, double tolerance = 0.0);
    void Replace(KFCurve& other, FbxTime start, FbxTime stop, bool keepRange, bool keepEnds, FbxTime offset);
    void ReplaceWithOffset(KFCurve& other, FbxTime start, FbxTime stop, float valueOffset, float afterOffset,
                           bool mirrorInserted, bool mirrorAfter, bool keepRange, bool keepEnds,
                           FbxTime offset);
    void ReplaceWithScale(KFCurve& other, FbxTime start, FbxTime stop, float startScale, float stopScale,
                          bool keepRange, bool keepEnds, FbxTime offset);

    // ---- Reading from FBX files ----
    // Positioned in a curve block: false when it has no "Default".
    bool Retrieve(FbxIO* parser);
    // The whole body, the parser positioned on "Default"; always true.
    bool FbxRetrieveLegacy(FbxIO* parser, bool onlyDefault = false, bool withColor = false);
    void FbxRetrieveExtrapolation(FbxIO* parser);

private:
    friend class KFCurveReader;
    struct ReplaceOptions;

    static constexpr uint32_t kNotifyFlag = 0x1;
    static constexpr uint32_t kSharingFlag = 0x2;
    static constexpr uint32_t kLockFlagA = 0x4;
    static constexpr uint32_t kLockFlagB = 0x8;
    // Beyond this the capacity would not fit an int.
    static constexpr int kMaxKeys = 0x7FFF0000;

    KFCurveKeyRecord& Key(int i) {
        return blocks_[i / kKFCurveBlockKeyCount]->mKeys[i % kKFCurveBlockKeyCount];
    }
    const KFCurveKeyRecord& Key(int i) const {
        return blocks_[i / kKFCurveBlockKeyCount]->mKeys[i % kKFCurveBlockKeyCount];
    }
    uint32_t Flags(int i) const { return Key(i).mAttribute->mFlags; }
    float Word(int i, int word) const { return Key(i).mAttribute->GetFloat(word); }
    bool ValidIndex(int i) const { return i >= 0 && i < keyCount_; }
    bool IsCubic(int i) const { return (Flags(i) & KFCurveFlags::InterpolationMask) == KFCurveFlags::Cubic; }
    uint32_t TangentMode(int i) const { return Flags(i) & KFCurveFlags::TangentMask; }
    bool EnsureSlot(int i);
    void CountWrittenKey(int i);
    void ReleaseKeyAttributes(int first, int end);
    void FreeStorage();
    void MoveKeys(int to, int from, int count);
    void ClearSlots(int first, int end);
    void DeliverChanges();
    bool ChangeFlags(int i, uint32_t mask, uint32_t bits);
    // ChangeFlags on a key index that exists, and the attribute change told when it changed.
    void SetKeyFlags(int i, uint32_t mask, uint32_t bits);
    void ChangeAllFlags(uint32_t setMask, uint32_t clearMask, bool onlySelected, bool recordEach);
    void SetSideWeight(int holder, uint32_t flag, int slot, float weight, bool adjust);
    void ScaleKeys(bool selectedOnly, float factor, bool values, bool tangents);
    void RemoveKeys(const std::vector<int>& ascendingIndices);
    // Keys that fit the blocks allocated so far.
    int AllocatedKeySlots() const { return (lastBlock_ + 1) * kKFCurveBlockKeyCount; }
    float LeftTcbDerivative(int i, float tension, float continuity, float bias) const;
    float TimeIndependentSlope(int before, int after) const;
    float AutoLeftDerivative(int i, float autoValue, uint32_t flags) const;
    void SegmentControls(int i, float& p0, float& p1, float& p2, float& p3, float& dt) const;
    float EvaluateSegment(int i, double u) const;
    float SegmentDerivative(int i, double u) const;
    void ReplaceRange(KFCurve& other, FbxTime start, FbxTime stop, bool keepRange, bool keepEnds,
                      FbxTime offset, const ReplaceOptions& options);

    float color_[3] = {1.0f, 1.0f, 1.0f};
    float defaultValue_ = 0.0f;
    uint32_t updateCounter_ = 0;
    uint32_t flags_ = kNotifyFlag | kSharingFlag;
    int sharingThreshold_ = 16;
    int modifyDepth_ = 0;
    std::vector<KFCurveKeyBlock*> blocks_; // size: a multiple of 32 entries
    int keyCount_ = 0;
    int keyCapacity_ = 0;
    int lastBlock_ = -1;
    int preType_ = eConstant;
    uint32_t preCount_ = 0;
    int postType_ = eConstant;
    uint32_t postCount_ = 0;
    int userInt_ = 0;
    int lastIndex_ = 0;
    FbxLongLong cachedTime_ = FbxTime::kInfinite;
    float cachedValue_ = 0.0f;
    KFCurveChangeRecord changes_;
    std::vector<std::pair<Listener, void*>> listeners_;
};

// Reads a curve body into the given curve (emptied first) or, for null, into
// a new one; null, and nothing read, when the block has no "Default".
KFCurve* KFCurveRetrieveInto(FbxIO* parser, KFCurve* curve, bool onlyDefault = false, bool withColor = false);
KFCurve* KFCurveCreateAndRetrieve(FbxIO* parser, bool onlyDefault = false, bool withColor = false);

// Weighted segments: the time residual of the normalised Bezier at parameter
// s, and the secant solve of a residual over [a, b].
float KFCurveBezierTimeResidual(float s, float target, float rightWeight, float leftWeight);
float KFCurveSolveSecant(float (*function)(float, float, float, float), float a, float b, float target,
                         float rightWeight, float leftWeight);

} // namespace fbx
