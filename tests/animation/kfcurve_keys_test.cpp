// Key attributes, whole keys, storage, attribute sharing and change notification.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fbx/animation/kfcurve.h"
#include "tests/animation/curve_helpers.h"

namespace {

using namespace animtest;
using fbx::KFCurveChange;
using fbx::KFCurveChangeRecord;
using fbx::KFCurveKeyAttribute;
using F = fbx::KFCurveFlags;

// A weight is stored as its value times 9999, cut to a whole number, after a clamp to [0.00010001,
// 0.99]. So 1.0 becomes 0.99 * 9999 = 9899 and 0.5 becomes 4999. The compensating store may also
// rescale the slope beside the weight, while the plain store never touches it.
TEST(KFCurveKeyAttribute, WeightEncodings) {
    struct Case {
        float weight;
        uint16_t stored;
        float slopeFactor; // for the compensating store
    };
    // 0.005 * 9999 = 49.995 is cut to 49, so the slope grows by 49.995 / 49 to keep slope times
    // weight unchanged. At 0.5 and 1.0 the slope is expected as it was, and a zero weight takes
    // the slope to zero.
    const Case compensated[] = {
        {1.0f, 9899, 1.0f},
        {0.5f, 4999, 1.0f},
        {0.0f, 1, 0.0f},
        {0.005f, 49, static_cast<float>(0.005f * 9999.0 / 49)},
    };
    for (const Case& c : compensated) {
        KFCurveKeyAttribute record;
        record.SetFloat(0, 2.0f);
        // Slot 2 is the low half of word 2, and its slope is word 0. The slope must be set first,
        // because this call rescales what is already there.
        fbx::KFCurveSetTangentWeight(2, c.weight, record.mData);
        EXPECT_EQ(record.GetHalf(2, 0), c.stored) << c.weight;
        EXPECT_FLOAT_EQ(record.GetFloat(0), 2.0f * c.slopeFactor) << c.weight;
    }
    // The plain store clamps to [0.00010001, 0.99] and leaves slopes alone.
    const Case plain[] = {
        {0.0f, 1, 1}, {1.0f, 9899, 1}, {1.5f, 9899, 1}, {0.00001f, 1, 1}, {1.0f / 3, 3333, 1}};
    for (const Case& c : plain) {
        KFCurveKeyAttribute record;
        record.SetFloat(1, 2.0f);
        // Slots 2 to 5 address the four halves of words 2 and 3, so slot 3 is the high half of
        // word 2 and slot 5 the high half of word 3.
        record.SetDataFloat(3, c.weight);
        EXPECT_EQ(record.GetHalf(2, 1), c.stored) << c.weight;
        EXPECT_EQ(record.GetFloat(1), 2.0f);
    }
    KFCurveKeyAttribute record;
    record.SetDataFloat(5, 0.25f);
    EXPECT_EQ(record.GetHalf(3, 1), 2499);
    fbx::KFCurveSetTangentWeight(4, 0.5f, record.mData); // not a weight slot: nothing
    EXPECT_EQ(record.mData[2], 0u);
}

// Equality decides which keys may share a record, so it covers the flags and the data words but
// not the reference count. Comparing as floats makes 0.0 and -0.0 equal although their bits
// differ.
TEST(KFCurveKeyAttribute, EqualityComparesWordsAsFloats) {
    KFCurveKeyAttribute a, b;
    a.SetFloat(0, 0.0f);
    b.SetFloat(0, -0.0f);
    EXPECT_TRUE(a.Equals(b));
    a.mRefCount = 7;
    EXPECT_TRUE(a.Equals(b));
    a.mData[3] = 0x7FC00000; // a NaN pattern equals nothing, itself included
    EXPECT_FALSE(a.Equals(a));
    // The data of b is still only a negative zero, which compares equal to zero, so the flags
    // alone make the difference here.
    b.mFlags = 1;
    EXPECT_FALSE(b.Equals(KFCurveKeyAttribute()));
}

// The same TangeantAuto request ends as 0x2100 on a cubic key but as 0x0100 on a linear one: the
// extra 0x2000 bit goes to cubic auto tangents, not to user tangents.
TEST(KFCurveKey, SetBuildsTheAttributeContent) {
    struct Case {
        uint32_t interpolation, tangent, expectedTangentBits;
    };
    const Case cases[] = {
        {F::Cubic, F::TangeantAuto, 0x2100},
        {F::Cubic, F::TangeantUser, 0x0400},
        {F::Cubic, F::TangeantAutoBreak | F::GenericClamp, 0x3900},
        {F::Linear, F::TangeantAuto, 0x0100},
    };
    for (const Case& c : cases) {
        KFCurveKey key;
        // Stale bits are planted first, to show that Set replaces the interpolation and clears
        // both show bits instead of adding to them.
        key.mFlags = F::TangeantShowLeft | F::TangeantShowRight | F::Linear;
        key.Set(5, 1.5f, c.interpolation, c.tangent, 0.25f, -0.5f, F::WeightedRight, 0.0f, 2.0f, 0.5f, 0.1f);
        EXPECT_EQ(key.mFlags & F::TangentWithGenericMask, c.expectedTangentBits);
        EXPECT_EQ(key.mFlags & F::InterpolationMask, c.interpolation);
        EXPECT_EQ(key.mFlags & (F::TangeantShowLeft | F::TangeantShowRight), 0u);
        EXPECT_EQ(key.mFlags & F::WeightedMask, F::WeightedRight);
        // Weights are packed low half first: 0.0 and 2.0 clamp to 1 and 9899 in word 2, then 0.5
        // and 0.1 give 4999 and 999 in word 3.
        EXPECT_EQ(key.mData[2], 1u | (9899u << 16));
        EXPECT_EQ(key.mData[3], 4999u | (999u << 16));
        // The slopes stay as passed even beside a zero weight, unlike with the compensating store.
        EXPECT_EQ(key.GetFloat(0), 0.25f);
        EXPECT_EQ(key.GetFloat(1), -0.5f);
        EXPECT_EQ(key.mTime, 5);
    }
}

TEST(KFCurve, NewCurveDefaults) {
    CurvePtr curve(KFCurve::Create());
    EXPECT_EQ(curve->KeyGetCount(), 0);
    EXPECT_EQ(curve->GetValue(), 0.0f);
    EXPECT_EQ(curve->GetColor()[0], 1.0f);
    EXPECT_EQ(curve->GetColor()[2], 1.0f);
    EXPECT_EQ(curve->GetPreExtrapolation(), KFCurve::eConstant);
    EXPECT_EQ(curve->GetPostExtrapolation(), KFCurve::eConstant);
    EXPECT_EQ(curve->GetPreExtrapolationCount(), 0u);
    EXPECT_TRUE(curve->GetNotification());
    EXPECT_TRUE(curve->GetAttributeSharing());
    EXPECT_EQ(curve->GetAttributeSharingThreshold(), 16);
    EXPECT_FALSE(curve->CacheIsSet());
    EXPECT_TRUE(curve->IsValid());
    // Values that are too small are raised to 2 rather than refused.
    curve->SetAttributeSharingThreshold(-4);
    EXPECT_EQ(curve->GetAttributeSharingThreshold(), 2);
}

TEST(KFCurve, DefaultAttributeRecord) {
    const KFCurveKeyAttribute* record = fbx::KFCurveGetDefaultAttribute();
    EXPECT_EQ(record->mFlags, 0x2108u);
    EXPECT_EQ(record->mData[0], 0u);
    EXPECT_EQ(record->mData[2], kNeutralWeights);
    // Only a lower bound holds, because keys whose content equals this record can point to it and
    // raise its count.
    EXPECT_GE(record->mRefCount, 1u);
}

// A key must lie strictly between its neighbours in time, so a time equal to a neighbour's is
// refused as well. The first and last keys are bounded on one side only. An index equal to the
// count appends, provided the time is later than the last key's.
TEST(KFCurve, KeySetRefusesTimesOutsideTheNeighbours) {
    struct Case {
        int index;
        double seconds;
        bool accepted;
    };
    const Case cases[] = {
        {0, 1.0, false}, {0, 0.5, true},  {0, -9.0, true}, {1, 0.0, false}, {1, 2.0, false},
        {1, 1.5, true},  {2, 1.0, false}, {2, 9.0, true},  {3, 2.0, false}, {3, 2.5, true},
    };
    for (const Case& c : cases) {
        CurvePtr curve = MakeCurve({{0, 0}, {1, 1}, {2, 2}});
        KFCurveKey key = ToKey(KeyDef{c.seconds, 7.0f, kLinear});
        EXPECT_EQ(curve->KeySet(c.index, key), c.accepted) << c.index << " at " << c.seconds;
        if (c.accepted) {
            EXPECT_EQ(curve->KeyGetTime(c.index), Sec(c.seconds));
            EXPECT_EQ(curve->KeyGetFlags(c.index), kLinear);
        } else if (c.index < 3) {
            // Key i starts at second i, so a refused call must leave that time in place. Index 3
            // is left out because no such key exists after a refusal.
            EXPECT_EQ(curve->KeyGetTime(c.index), Sec(c.index));
        }
        EXPECT_EQ(curve->KeyGetCount(), c.index == 3 && c.accepted ? 4 : 3);
    }
}

// Sharing needs more keys than the threshold of 16, so 17 keys share and 16 do not. A key first
// takes the record of an equal earlier key, and the default record only if there is none. That is
// why keys equal to both key 0 and the default end up with key 0's record.
TEST(KFCurve, AttributesAreSharedAtTheEndOfABracketAboveTheThreshold) {
    struct Case {
        const char* what;
        int keys;
        uint32_t firstFlags, flags; // of key 0 and of the others
        bool shared;                // keys 1.. share one record
        bool takesDefault;          // ... the default record
    };
    const Case cases[] = {
        {"above the threshold", 17, kUser, kUser, true, false},
        {"at the threshold", 16, kUser, kUser, false, false},
        {"equal to the default record", 17, kUser, kAuto, true, true},
        {"equal to key 0, which equals the default", 17, kAuto, kAuto, true, false},
    };
    for (const Case& c : cases) {
        CurvePtr curve(KFCurve::Create());
        // The bracket puts sharing off until its end, when all the keys are present.
        curve->KeyModifyBegin();
        for (int i = 0; i < c.keys; ++i)
            curve->KeyAdd(Sec(i), ToKey(KeyDef{double(i), 0.0f, i == 0 ? c.firstFlags : c.flags}));
        curve->KeyModifyEnd();
        const fbx::KFCurveKeyAttribute* second = curve->KeyGetAttribute(1);
        for (int i = 2; i < c.keys; ++i)
            EXPECT_EQ(curve->KeyGetAttribute(i) == second, c.shared) << c.what << ", key " << i;
        EXPECT_EQ(second == fbx::KFCurveGetDefaultAttribute(), c.takesDefault) << c.what;
        // Key 0 joins the others only when its flags match theirs and sharing took place at all.
        EXPECT_EQ(curve->KeyGetAttribute(0) == second, c.shared && c.firstFlags == c.flags) << c.what;
    }
}

// Twenty keys are above the threshold, so the end of the bracket does try to share. Each record
// still differs from the rest, because a NaN word makes equality fail even between identical bits.
TEST(KFCurve, RecordsWithNaNWordsAreNeverShared) {
    CurvePtr curve(KFCurve::Create());
    curve->KeyModifyBegin();
    for (int i = 0; i < 20; ++i) {
        KeyDef def{double(i), 0.0f, kUser, std::numeric_limits<float>::quiet_NaN()};
        curve->KeyAdd(Sec(i), ToKey(def));
    }
    curve->KeyModifyEnd();
    EXPECT_EQ(curve->KeyShareAttributes(0, 19), 19);
    for (int i = 1; i < 20; ++i)
        EXPECT_NE(curve->KeyGetAttribute(i), curve->KeyGetAttribute(i - 1));
}

TEST(KFCurve, CopyOnWriteLeavesOtherKeysAlone) {
    CurvePtr curve = MakeUniformCurve(3, kUser, 1.0f);
    // An explicit call shares at once, even with three keys, far below the threshold.
    curve->KeyShareAttributes(0, 2);
    ASSERT_EQ(curve->KeyGetAttribute(0), curve->KeyGetAttribute(2));
    const KFCurveKeyAttribute* shared = curve->KeyGetAttribute(0);
    EXPECT_EQ(shared->mRefCount, 3u);
    // Writing to one key of a shared record must first give that key a record of its own, or keys
    // 0 and 2 would change too. The shared count drops from 3 to 2.
    curve->KeySetTangentMode(1, F::TangeantAuto);
    EXPECT_EQ(curve->KeyGetFlags(1) & F::TangentWithGenericMask, 0x2100u);
    EXPECT_NE(curve->KeyGetAttribute(1), shared);
    EXPECT_EQ(curve->KeyGetAttribute(0), shared);
    EXPECT_EQ(curve->KeyGetAttribute(2), shared);
    EXPECT_EQ(shared->mRefCount, 2u);
    EXPECT_EQ(shared->mFlags, kUser);
    // With the last argument true the mode is stored as given, without the 0x2000 bit that key 1
    // received.
    curve->KeySetTangentMode(0, F::TangeantAuto, true);
    EXPECT_EQ(curve->KeyGetFlags(0) & F::TangentWithGenericMask, 0x0100u);
}

TEST(KFCurve, ChangeRecordAndUpdateCounter) {
    CurvePtr curve(KFCurve::Create());
    // With notifications off, changes pile up in the change record, where they can be read back.
    curve->SetNotification(false);
    curve->NotifyChange(KFCurveChange::Select, 3);
    EXPECT_EQ(curve->GetUpdateCounter(), 0x10000u);
    // A key value change adds one to the counter. The edit count is 1 after both calls.
    curve->NotifyChange(KFCurveChange::KeyValue, 3);
    EXPECT_EQ(curve->GetUpdateCounter(), 0x10001u);
    EXPECT_EQ(curve->KeyGetEditCount(), 1u);
    // Without this, index 3 from the earlier calls would widen the range checked below.
    curve->ClearChangeRecord();
    // Index -1 stands for no key: it adds to the count and the flags but leaves the index range
    // alone, so first and last are both 5.
    curve->NotifyChange(KFCurveChange::Value, -1);
    curve->NotifyChange(KFCurveChange::KeyValue, 5);
    const KFCurveChangeRecord& record = curve->GetChangeRecord();
    EXPECT_EQ(record.mFirstIndex, 5);
    EXPECT_EQ(record.mLastIndex, 5);
    EXPECT_EQ(record.mCount, 2);
    EXPECT_EQ(record.mFlags, KFCurveChange::Value | KFCurveChange::KeyValue);
}

struct Delivery {
    int calls = 0;
    uint32_t flags = 0;
    int count = 0;
};

// Sums up what arrives, so that a test can tell one delivery of two changes from two deliveries of
// one.
void Record(KFCurve*, KFCurveChangeRecord* record, void* data) {
    Delivery* delivery = static_cast<Delivery*>(data);
    ++delivery->calls;
    delivery->flags |= record->mFlags;
    delivery->count += record->mCount;
}

TEST(KFCurve, BracketsDeliverOnceAndEndWithNotificationsOn) {
    CurvePtr curve = MakeCurve({{0, 0}, {1, 1}});
    Delivery delivery;
    curve->AddListener(Record, &delivery);
    // Switched off on purpose: the outermost end of a bracket turns notifications on, whatever the
    // state was before.
    curve->SetNotification(false);
    curve->KeyModifyBegin();
    curve->KeyModifyBegin();
    curve->KeySetValue(0, 3.0f);
    curve->KeySetValue(1, 4.0f);
    // This closes only the inner bracket, so both changes are still held back.
    curve->KeyModifyEnd();
    EXPECT_EQ(delivery.calls, 0);
    curve->KeyModifyEnd();
    EXPECT_EQ(delivery.calls, 1);
    EXPECT_EQ(delivery.count, 2);
    EXPECT_EQ(delivery.flags, KFCurveChange::KeyValue);
    EXPECT_TRUE(curve->GetNotification());
    // Outside a bracket each change is delivered at once.
    curve->KeySetValue(0, 5.0f);
    EXPECT_EQ(delivery.calls, 2);
    curve->RemoveListener(Record, &delivery);
    curve->KeySetValue(0, 6.0f);
    EXPECT_EQ(delivery.calls, 2);
}

// Keys sit in blocks of 42, and the table of blocks grows in steps of 32, so capacity moves by 42
// * 32 = 1344 keys. Key 43 needs a second block but no larger table; key 1345 needs both.
TEST(KFCurve, KeyBlocksAndTheBlockTableGrow) {
    struct Case {
        int keys;
        int capacity;
    };
    const Case cases[] = {{1, 1344}, {42, 1344}, {43, 1344}, {1344, 1344}, {1345, 2688}};
    for (const Case& c : cases) {
        CurvePtr curve(KFCurve::Create());
        for (int i = 0; i < c.keys; ++i)
            curve->KeyAppendFast(FbxTime(i), float(i));
        EXPECT_EQ(curve->GetKeyCapacity(), c.capacity) << c.keys;
        EXPECT_TRUE(curve->IsValid());
        EXPECT_EQ(curve->KeyGetValue(c.keys - 1), float(c.keys - 1));
        EXPECT_EQ(curve->KeyGetTime(c.keys - 1), FbxTime(c.keys - 1));
    }
}

TEST(KFCurve, RecordsGoBackToThePool) {
    fbx::KFCurveInitMemoryPools();
    // The pools are shared by the whole process, so counts are compared with a baseline, not with
    // fixed numbers.
    const int before = fbx::KFCurveGetAttributeCount();
    {
        CurvePtr curve = MakeCurve({{0, 0, kUser, 1}, {1, 1, kLinear}, {2, 2, kConstant}});
        EXPECT_EQ(fbx::KFCurveGetAttributeCount(), before + 3);
        // Copying a curve shares its records: the number of records stays the same and each one's
        // reference count rises to 2.
        CurvePtr copy(curve->Copy());
        EXPECT_EQ(fbx::KFCurveGetAttributeCount(), before + 3);
        EXPECT_EQ(copy->KeyGetAttribute(1), curve->KeyGetAttribute(1));
        EXPECT_EQ(curve->KeyGetAttribute(1)->mRefCount, 2u);
    }
    EXPECT_EQ(fbx::KFCurveGetAttributeCount(), before);
}

TEST(KFCurveMemoryPools, ReleaseAndInitAgain) {
    fbx::KFCurveReleaseMemoryPools();
    fbx::KFCurveInitMemoryPools();
    EXPECT_EQ(fbx::KFCurveGetKeyBlockSize(), 1024);
    const int live = fbx::KFCurveGetAttributeCount();
    const uint32_t bytes = fbx::KFCurveGetKeyBlockByteCount();
    {
        CurvePtr curve = MakeUniformCurve(100, kLinear);
        // A hundred keys at 42 to a block need three blocks.
        EXPECT_GE(fbx::KFCurveGetKeyBlockByteCount(), bytes + 3 * 1024u);
        // The helper's keys each hold a record of their own, although 100 is above the sharing
        // threshold.
        EXPECT_EQ(fbx::KFCurveGetAttributeCount(), live + 100);
    }
    EXPECT_EQ(fbx::KFCurveGetAttributeCount(), live);
    // A curve that outlives the pools still lets go of its keys safely.
    CurvePtr survivor = MakeCurve({{0, 1, kUser}, {1, 2}});
    survivor->KeyAppendFast(Sec(2), 3.0f);
    fbx::KFCurveReleaseMemoryPools();
    survivor.reset();
    // The pools must be up again for the tests that run later in this process.
    fbx::KFCurveInitMemoryPools();
    EXPECT_EQ(fbx::KFCurveGetDefaultAttribute()->mFlags, 0x2108u);
}

} // namespace
