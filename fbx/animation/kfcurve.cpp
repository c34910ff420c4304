// The curve object, its key storage, whole-key writes, attribute sharing and
// change notification.
#include "fbx/animation/kfcurve.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace fbx {

namespace {

// The block table grows in steps of 32 blocks, 1344 keys.
constexpr int64_t kKeysPerTableStep = 1344;
// Must stay equal to kKeysPerTableStep divided by the 42 keys of a block, because ResizeKeyBuffer
// rounds up with one constant and sizes the table with the other.
constexpr int64_t kBlocksPerTableStep = 32;

} // namespace

KFCurve::KFCurve() = default;

// The notify flag is forced on after the keys are gone, so listeners get the Destroy change even
// when a modification bracket is still open or notification was switched off.
KFCurve::~KFCurve() {
    KeyClear();
    flags_ |= kNotifyFlag;
    NotifyChange(KFCurveChange::Destroy, -1);
    listeners_.clear();
}

KFCurve* KFCurve::Create() { return new (std::nothrow) KFCurve; }

void KFCurve::Destroy(KFCurve* curve) { delete curve; }

void KFCurve::SetValue(float value) {
    defaultValue_ = value;
    NotifyChange(KFCurveChange::Value, -1);
}

void KFCurve::SetColor(const float* rgb) {
    if (rgb)
        std::memcpy(color_, rgb, sizeof color_);
}

void KFCurve::SetAttributeSharing(bool on) { KFCurveSetFlag(flags_, kSharingFlag, on); }

void KFCurve::SetStorageLock(int lock, bool on) {
    KFCurveSetFlag(flags_, lock == 0 ? kLockFlagA : kLockFlagB, on);
}

bool KFCurve::GetStorageLock(int lock) const { return (flags_ & (lock == 0 ? kLockFlagA : kLockFlagB)) != 0; }

bool KFCurve::IsValid() const {
    if (blocks_.empty())
        return lastBlock_ == -1 && keyCount_ == 0;
    if (lastBlock_ == -1)
        return false;
    // Blocks must fill the table without gaps up to this limit, with null entries after it. With
    // 43 keys and lastBlock_ at 1, entries 0 and 1 must be set and 2 to 31 null.
    const int limit = std::max((keyCount_ - 1) / kKFCurveBlockKeyCount, lastBlock_);
    const int tableBlocks = keyCapacity_ / kKFCurveBlockKeyCount;
    for (int j = 0; j < tableBlocks && j < static_cast<int>(blocks_.size()); ++j) {
        const bool present = blocks_[j] != nullptr;
        if (present != (j <= limit))
            return false;
    }
    return true;
}

void KFCurve::SetPreExtrapolation(int type) {
    preType_ = type;
    // Cleared before the notification, since a listener may be called at once and could otherwise
    // read a value cached under the old extrapolation.
    CacheClear();
    NotifyChange(KFCurveChange::KeyAttribute, -1);
}

void KFCurve::SetPreExtrapolationCount(uint32_t count) {
    preCount_ = count;
    CacheClear();
    NotifyChange(KFCurveChange::KeyAttribute, -1);
}

void KFCurve::SetPostExtrapolation(int type) {
    postType_ = type;
    CacheClear();
    NotifyChange(KFCurveChange::KeyAttribute, -1);
}

void KFCurve::SetPostExtrapolationCount(uint32_t count) {
    postCount_ = count;
    CacheClear();
    NotifyChange(KFCurveChange::KeyAttribute, -1);
}

// ---- Storage ----

void KFCurve::ResizeKeyBuffer(int keyCount, bool reset) {
    if (keyCount > kMaxKeys)
        keyCount = kMaxKeys;
    if (keyCount > keyCapacity_) {
        // Only the pointer table grows here, in whole steps: 1345 keys give 2 steps, 64 entries
        // and a capacity of 2688 keys.
        const int64_t steps = (static_cast<int64_t>(keyCount) + kKeysPerTableStep - 1) / kKeysPerTableStep;
        const size_t entries = static_cast<size_t>(steps * kBlocksPerTableStep);
        // Has to run before the resize, because the added bytes are worked out from the old table
        // size.
        KFCurveCountTableBytes(static_cast<int64_t>((entries - blocks_.size()) * sizeof(KFCurveKeyBlock*)));
        blocks_.resize(entries, nullptr);
        keyCapacity_ = static_cast<int>(entries) * kKFCurveBlockKeyCount;
    }
    if (keyCount > 0) {
        // Blocks are allocated only as far as the requested count reaches: 43 keys need index 42,
        // so blocks 0 and 1. A smaller request frees nothing.
        const int lastNeeded = (keyCount - 1) / kKFCurveBlockKeyCount;
        while (lastBlock_ < lastNeeded) {
            ++lastBlock_;
            blocks_[lastBlock_] = KFCurveNewKeyBlock();
        }
    }
    // A reset drops the keys but keeps blocks and capacity for reuse, and it records no change.
    if (reset) {
        ReleaseKeyAttributes(0, keyCount_);
        ClearSlots(0, keyCount_);
        keyCount_ = 0;
    }
    CacheClear();
}

void KFCurve::ResizeKeyBufferIfAllowed(int keyCount, bool reset) {
    // The locks are tested only on this path. EnsureSlot calls ResizeKeyBuffer directly, so a
    // write past the allocated blocks still grows the buffer of a locked curve.
    if (!IsStorageLocked())
        ResizeKeyBuffer(keyCount, reset);
}

// Makes the memory for slot i exist but leaves keyCount_ alone; the slot becomes a key only once
// CountWrittenKey has run.
bool KFCurve::EnsureSlot(int i) {
    if (i < 0 || i >= kMaxKeys)
        return false;
    if (i / kKFCurveBlockKeyCount > lastBlock_)
        ResizeKeyBuffer(i + 1, false);
    return true;
}

// After a write into slot i: a slot past the end adds keys up to it, the
// skipped ones with the default record; a slot inside replaces its key.
void KFCurve::CountWrittenKey(int i) {
    if (i < keyCount_) {
        NotifyChange(KFCurveChange::KeyReplace, i);
        return;
    }
    // With 3 keys and a write into slot 5, slots 3 and 4 take the default record, whose count
    // rises by 2, and the key count becomes 6. The two KeyAdd changes at 3 and 5 make the recorded
    // range span all the new keys.
    const int oldCount = keyCount_;
    KFCurveKeyAttribute* defaultRecord = KFCurveGetDefaultAttribute();
    for (int k = oldCount; k < i; ++k) {
        Key(k).mAttribute = defaultRecord;
        ++defaultRecord->mRefCount;
    }
    keyCount_ = i + 1;
    NotifyChange(KFCurveChange::KeyAdd, oldCount);
    NotifyChange(KFCurveChange::KeyAdd, i);
}

void KFCurve::ReleaseKeyAttributes(int first, int end) {
    for (int k = first; k < end; ++k) {
        KFCurveKeyRecord& key = Key(k);
        KFCurveReleaseAttribute(key.mAttribute);
        key.mAttribute = nullptr;
    }
}

// Overwrites the attribute pointers without releasing them, so the references must already have
// been released or moved elsewhere. The null matters later: KeySetAttribute takes a non-null
// pointer in a slot for a record the key holds.
void KFCurve::ClearSlots(int first, int end) {
    for (int k = first; k < end; ++k)
        Key(k) = KFCurveKeyRecord{0, nullptr, 0.0f};
}

void KFCurve::FreeStorage() {
    if (blocks_.empty())
        return;
    // Records are reached through the keys, so their references must be given up before the blocks
    // go.
    ReleaseKeyAttributes(0, keyCount_);
    for (int b = lastBlock_; b >= 0; --b)
        KFCurveFreeKeyBlock(blocks_[b]);
    KFCurveCountTableBytes(-static_cast<int64_t>(blocks_.size() * sizeof(KFCurveKeyBlock*)));
    // Swapping with an empty vector gives the table's memory back, which clear() would not do.
    std::vector<KFCurveKeyBlock*>().swap(blocks_);
    keyCount_ = 0;
    keyCapacity_ = 0;
    lastBlock_ = -1;
}

// Moves `count` keys from index `from` to index `to`, overlapping ranges
// included, one run within a block pair at a time.
void KFCurve::MoveKeys(int to, int from, int count) {
    // Keys are moved as raw bytes and reference counts stay as they are. The caller must have
    // released records in slots that get overwritten, and must treat vacated source slots as stale
    // copies, not as holders of a reference.
    if (count <= 0 || to == from)
        return;
    constexpr int kBlock = kKFCurveBlockKeyCount;
    if (to < from) {
        for (int done = 0; done < count;) {
            const int source = from + done;
            const int target = to + done;
            // Moving down runs from the front so that no source is overwritten before it is read.
            // Moving 50 keys from 44 to 40 takes runs of 2, 38, 4 and 6, each ending where source
            // or target reaches a block end.
            const int run = std::min({count - done, kBlock - source % kBlock, kBlock - target % kBlock});
            std::memmove(&Key(target), &Key(source), run * sizeof(KFCurveKeyRecord));
            done += run;
        }
    } else {
        for (int left = count; left > 0;) {
            const int sourceEnd = from + left;
            const int targetEnd = to + left;
            // Moving up runs from the back for the same reason. Moving 10 keys from 40 to 45 first
            // copies the 8 keys 42 to 49, which lie in the second source block, then keys 40 and
            // 41.
            const int run = std::min({left, (sourceEnd - 1) % kBlock + 1, (targetEnd - 1) % kBlock + 1});
            std::memmove(&Key(targetEnd - run), &Key(sourceEnd - run), run * sizeof(KFCurveKeyRecord));
            left -= run;
        }
    }
}

// ---- Whole keys ----

KFCurveKey KFCurve::KeyGet(int i) const {
    const KFCurveKeyRecord& key = Key(i);
    KFCurveKey out;
    out.mTime = key.mTime;
    out.mValue = key.mValue;
    out.mFlags = key.mAttribute->mFlags;
    std::memcpy(out.mData, key.mAttribute->mData, sizeof out.mData);
    return out;
}

bool KFCurve::KeySet(int i, const KFCurveKey& key) {
    CacheClear();
    if (i < 0)
        return false;
    // The left neighbour is checked only if it exists: with 3 keys, slot 3 is compared with key 2,
    // while slot 5 has no key before it to compare with.
    if (i >= 1 && i <= keyCount_ && key.mTime <= Key(i - 1).mTime)
        return false;
    if (i < keyCount_ - 1 && key.mTime >= Key(i + 1).mTime)
        return false;
    if (!EnsureSlot(i))
        return false;
    KFCurveKeyRecord& record = Key(i);
    record.mTime = key.mTime;
    record.mValue = key.mValue;
    // Comes last because for a new slot, whose record is null, this call goes on to
    // CountWrittenKey, which raises the key count.
    KeySetAttribute(i, key.Attribute());
    return true;
}

bool KFCurve::KeySetFromCurve(int i, const KFCurve& other, int j) {
    CacheClear();
    if (i < 0 || !other.ValidIndex(j))
        return false;
    // This reference survives EnsureSlot even when both curves are the same, because growth
    // reallocates the pointer table and not the blocks.
    const KFCurveKeyRecord& source = other.Key(j);
    if (i >= 1 && i <= keyCount_ && source.mTime <= Key(i - 1).mTime)
        return false;
    if (i < keyCount_ - 1 && source.mTime >= Key(i + 1).mTime)
        return false;
    if (!EnsureSlot(i))
        return false;
    KFCurveKeyAttribute* shared = source.mAttribute;
    KFCurveKeyRecord& key = Key(i);
    key.mTime = source.mTime;
    key.mValue = source.mValue;
    if (key.mAttribute != shared) {
        ++shared->mRefCount;
        KFCurveReleaseAttribute(key.mAttribute);
        key.mAttribute = shared;
    }
    CountWrittenKey(i);
    return true;
}

void KFCurve::KeySetAttribute(int i, const KFCurveKeyAttribute& content) {
    if (!EnsureSlot(i))
        return;
    CacheClear();
    KFCurveKeyRecord& key = Key(i);
    KFCurveKeyAttribute* current = key.mAttribute;
    if (current == &content || (current && current->Equals(content)))
        return;
    // Other holders must keep their content, so this key gives up its reference and takes a new
    // record below. A record held by this key alone is overwritten in place.
    if (current && current->mRefCount >= 2) {
        --current->mRefCount;
        current = nullptr;
    }
    if (!current) {
        current = KFCurveNewAttribute();
        current->mRefCount = 1;
        key.mAttribute = current;
    }
    current->CopyContent(content);
    CountWrittenKey(i);
}

void KFCurve::KeyAttributeMakePrivate(int i) {
    KFCurveKeyRecord& key = Key(i);
    KFCurveKeyAttribute* current = key.mAttribute;
    if (current && current->mRefCount < 2)
        return;
    KFCurveKeyAttribute* copy = KFCurveNewAttribute();
    if (current) {
        // The count was at least 2, so the old record still has a holder and can be read after the
        // decrement.
        --current->mRefCount;
        copy->CopyContent(*current);
    }
    copy->mRefCount = 1;
    key.mAttribute = copy;
}

// Neither clears the cache nor records a change; a caller that writes through the pointer has to
// do both where they matter.
KFCurveKeyAttribute* KFCurve::KeyAttributeForWrite(int i) {
    KeyAttributeMakePrivate(i);
    return Key(i).mAttribute;
}

int KFCurve::KeyShareAttributes(int first, int last) {
    // Each step compares key k with key k - 1, for k from low + 1 to high + 1. With 10 keys, the
    // range 2 to 4 examines keys 3, 4 and 5 and returns 5; key 2 serves only as a source.
    const int high = std::min(last, keyCount_ - 2);
    const int low = std::max(first, 0);
    if (low > high)
        return keyCount_ - 1;
    KFCurveKeyAttribute* defaultRecord = KFCurveGetDefaultAttribute();
    int k = low + 1;
    for (; k <= high + 1; ++k) {
        // Read afresh on each pass, so a run of equal keys collapses onto the record of its first
        // key.
        KFCurveKeyAttribute* previous = Key(k - 1).mAttribute;
        KFCurveKeyRecord& key = Key(k);
        KFCurveKeyAttribute* own = key.mAttribute;
        if (previous == own || own == defaultRecord)
            continue;
        if (previous->Equals(*own)) {
            KFCurveReleaseAttribute(own);
            key.mAttribute = previous;
            ++previous->mRefCount;
        } else if (own->Equals(*defaultRecord)) {
            KFCurveReleaseAttribute(own);
            key.mAttribute = defaultRecord;
            ++defaultRecord->mRefCount;
        }
    }
    return k - 1;
}

// Sets the bits of `mask` on key i to `bits`, copying a shared record first;
// true when the flags changed.
bool KFCurve::ChangeFlags(int i, uint32_t mask, uint32_t bits) {
    const uint32_t old = Flags(i);
    const uint32_t updated = (old & ~mask) | (bits & mask);
    // Leaving early avoids splitting a shared record when the flags would stay the same.
    if (updated == old)
        return false;
    KeyAttributeForWrite(i)->mFlags = updated;
    return true;
}

// Sets and clears flag bits on every key (or every selected key). Records
// shared with other curves or with the process-wide default are never
// written: a key's record is changed in place only when no one else holds
// it, and a run of keys sharing one record moves to one shared copy.
void KFCurve::ChangeAllFlags(uint32_t setMask, uint32_t clearMask, bool onlySelected, bool recordEach) {
    KFCurveKeyAttribute* replaced = nullptr;
    KFCurveKeyAttribute* replacement = nullptr;
    for (int k = keyCount_ - 1; k >= 0; --k) {
        KFCurveKeyRecord& key = Key(k);
        KFCurveKeyAttribute* own = key.mAttribute;
        if (onlySelected && !(own->mFlags & KFCurveFlags::SelectPoint))
            continue;
        const uint32_t updated = (own->mFlags | setMask) & ~clearMask;
        if (updated != own->mFlags) {
            // Tested before the reference count on purpose. If five keys alone share a record, the
            // first one visited makes the copy and the others join it; by the last key the old
            // count is 1, and the next branch would leave that key with a separate record.
            if (own == replaced) {
                KFCurveReleaseAttribute(own);
                key.mAttribute = replacement;
                ++replacement->mRefCount;
            } else if (own->mRefCount < 2) {
                own->mFlags = updated;
            } else {
                KFCurveKeyAttribute* copy = KFCurveNewAttribute();
                copy->CopyContent(*own);
                copy->mFlags = updated;
                copy->mRefCount = 1;
                --own->mRefCount;
                key.mAttribute = copy;
                replaced = own;
                replacement = copy;
            }
        }
        if (recordEach)
            NotifyChange(KFCurveChange::Select, k);
    }
}

// ---- Change notification ----

void KFCurve::NotifyChange(uint32_t changeFlags, int index) {
    changes_.mFlags |= changeFlags;
    ++changes_.mCount;
    // A stored first index of -1 gives way to whatever index comes next, while the last index only
    // grows until the record is cleared.
    if (changes_.mFirstIndex == -1 || index < changes_.mFirstIndex)
        changes_.mFirstIndex = index;
    changes_.mLastIndex = std::max(changes_.mLastIndex, index);
    // Selection changes count in the upper 16 bits, so they leave KeyGetEditCount, which reads the
    // lower 16, unchanged.
    updateCounter_ += (changeFlags & KFCurveChange::Select) ? 0x10000u : 1u;
    if (flags_ & kNotifyFlag)
        DeliverChanges();
}

void KFCurve::DeliverChanges() {
    // The loop holds iterators into listeners_, so a listener must not add or remove listeners on
    // this curve while it is being called.
    for (const auto& listener : listeners_)
        listener.first(this, &changes_, listener.second);
    changes_.Clear();
}

void KFCurve::KeyModifyBegin() {
    ++modifyDepth_;
    flags_ &= ~kNotifyFlag;
}

void KFCurve::KeyModifyEnd() {
    // Only the outermost end goes further. Calls must pair up: an extra end leaves the depth at
    // -1, and the next bracket then closes at depth 0 without delivering.
    const int depth = modifyDepth_--;
    if (depth != 1)
        return;
    constexpr uint32_t kShareTriggers = 0x0800 | 0x8000;
    // Starting one key early compares the first changed key with its predecessor. Changes at 5 to
    // 7 in a curve of 20 keys examine keys 5 to 8. Sharing runs before delivery, so listeners see
    // the final records.
    if (!IsStorageLocked() && (flags_ & kSharingFlag) && changes_.mCount > 0 &&
        keyCount_ > sharingThreshold_ && (changes_.mFlags & kShareTriggers))
        KeyShareAttributes(changes_.mFirstIndex - 1, changes_.mLastIndex);
    CacheClear();
    if (!(flags_ & kNotifyFlag)) {
        if (changes_.mCount > 0)
            DeliverChanges();
        changes_.Clear();
        // Set after delivery, so that a change recorded directly by a listener does not start
        // another delivery; it is cleared with the record. Notification is on after the outermost
        // end, even if it was off before the bracket.
        flags_ |= kNotifyFlag;
    }
}

void KFCurve::SetNotification(bool on) {
    if (GetNotification() == on)
        return;
    if (on) {
        // Changes gathered while notification was off arrive as one combined record.
        if (changes_.mCount > 0)
            DeliverChanges();
        changes_.Clear();
        flags_ |= kNotifyFlag;
    } else {
        flags_ &= ~kNotifyFlag;
    }
}

void KFCurve::AddListener(Listener function, void* userData) { listeners_.emplace_back(function, userData); }

void KFCurve::RemoveListener(Listener function, void* userData) {
    // Searches from the back, so of several equal registrations the newest goes first and each
    // needs its own removal.
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
        if (it->first == function && it->second == userData) {
            // A reverse iterator's base() points one element further on, so it is advanced first
            // to erase the matched entry itself.
            listeners_.erase(std::next(it).base());
            return;
        }
    }
}

} // namespace fbx
