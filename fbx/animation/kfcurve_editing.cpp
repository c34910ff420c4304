// Editing: emptying, adding and removing keys, setting a key's parts with
// copy on write of shared records, multiplying tangents, copying curves.
#include <cmath>
#include <cstring>

#include "fbx/animation/kfcurve.h"

namespace fbx {

namespace {

using F = KFCurveFlags;

// These tests compare the whole mode, so the argument must already be reduced to its tangent bits.
inline bool IsUserMode(uint32_t mode) { return mode == F::TangeantUser || mode == F::TangeantUserBreak; }
inline bool IsAutoMode(uint32_t mode) { return mode == F::TangeantAuto || mode == F::TangeantAutoBreak; }

} // namespace

void KFCurve::KeyClear() {
    CacheClear();
    // The count is read before the storage goes, because the second notice below still needs it.
    const int oldCount = keyCount_;
    FreeStorage();
    KeyModifyBegin();
    NotifyChange(KFCurveChange::KeyRemove, 0);
    NotifyChange(KFCurveChange::KeyRemove, oldCount);
    KeyModifyEnd();
}

// Adds a key at the given time or replaces the one already there, and returns its index. A curve
// at kMaxKeys returns -1 before the search, so even a replacement is refused then.
int KFCurve::KeyAdd(FbxTime time, const KFCurveKey& key, int* last) {
    if (keyCount_ >= kMaxKeys)
        return -1;
    ResizeKeyBuffer(keyCount_ + 1, false);
    int c = 0;
    if (keyCount_ > 0) {
        const double index = KeyFind(time, last);
        // KeyFind gives a whole number for an exact hit and a fraction otherwise, so rounding up
        // yields the insert position. On three keys, -0.5 gives 0, 1.25 gives 2 and 2.5 gives 3,
        // the end.
        c = static_cast<int>(std::ceil(index));
        if (index == c) {
            // The time argument takes precedence over the time stored in the key passed in.
            KFCurveKey replacement = key;
            replacement.mTime = time.Get();
            KeySet(c, replacement);
            return c;
        }
    }
    MoveKeys(c + 1, c, keyCount_ - c);
    ++keyCount_;
    // The pointer formerly in slot c now belongs to key c + 1. Starting from null keeps the two
    // slots from claiming one reference before KeySetAttribute supplies the record.
    Key(c) = KFCurveKeyRecord{time.Get(), nullptr, key.mValue};
    KeySetAttribute(c, key.Attribute());
    if (last)
        *last = c;
    NotifyChange(KFCurveChange::KeyAdd, c);
    return c;
}

int KFCurve::KeyAddFromCurve(FbxTime time, const KFCurve& other, int j, int* last) {
    if (!other.ValidIndex(j) || keyCount_ >= kMaxKeys)
        return -1;
    // Read the source first: with this curve as the source, the gap moves it.
    KFCurveKeyAttribute* shared = other.Key(j).mAttribute;
    const float value = other.Key(j).mValue;
    ResizeKeyBuffer(keyCount_ + 1, false);
    int c = 0;
    if (keyCount_ > 0) {
        const double index = KeyFind(time, last);
        c = static_cast<int>(std::ceil(index));
        if (index == c) {
            KFCurveKeyRecord& key = Key(c);
            key.mTime = time.Get();
            key.mValue = value;
            // The new reference is taken before the old one is released. When the key already uses
            // the same record its count is right as it stands, one per key, and must not change.
            if (key.mAttribute != shared) {
                ++shared->mRefCount;
                KFCurveReleaseAttribute(key.mAttribute);
                key.mAttribute = shared;
            }
            return c;
        }
    }
    MoveKeys(c + 1, c, keyCount_ - c);
    ++keyCount_;
    // The record is shared, not copied, so the new key has to be counted as a further holder.
    ++shared->mRefCount;
    Key(c) = KFCurveKeyRecord{time.Get(), shared, value};
    if (last)
        *last = c;
    NotifyChange(KFCurveChange::KeyAdd, c);
    return c;
}

int KFCurve::KeyAppendFast(FbxTime time, float value) {
    // There is no search here, so the caller must append in time order; an earlier time is refused
    // with -1. A time equal to that of the last key is accepted and makes a second key at that
    // time.
    if ((keyCount_ > 0 && time.Get() < Key(keyCount_ - 1).mTime) || keyCount_ >= kMaxKeys)
        return -1;
    ResizeKeyBuffer(keyCount_ + 1, false);
    KFCurveKeyAttribute* defaultRecord = KFCurveGetDefaultAttribute();
    // All keys appended this way share the default record, and each holds one reference to it.
    // Later edits go through KeyAttributeForWrite and so leave the shared record alone.
    ++defaultRecord->mRefCount;
    Key(keyCount_) = KFCurveKeyRecord{time.Get(), defaultRecord, value};
    ++updateCounter_;
    // The old count is the index of the new key. It is raised last, after the slot has been
    // filled.
    return keyCount_++;
}

bool KFCurve::KeyRemove(int i) {
    if (!ValidIndex(i))
        return false;
    KeyModifyBegin();
    // An empty curve evaluates to its default value, so handing over the last key's value keeps
    // the curve at the same height.
    if (keyCount_ == 1)
        SetValue(Key(0).mValue);
    // The key after the removed one keeps its incoming tangent although its
    // predecessor changes.
    const bool hasNext = i < keyCount_ - 1;
    KFCurveTangentInfo incoming;
    if (hasNext)
        incoming = KeyGetLeftTangentInfo(i + 1);
    // The move overwrites slot i, so the pointer is set aside and its reference released
    // afterwards. Removing key 2 of five moves keys 3 and 4 down, clears slot 4 and leaves a count
    // of 4.
    KFCurveKeyAttribute* dropped = Key(i).mAttribute;
    MoveKeys(i, i + 1, keyCount_ - i - 1);
    ClearSlots(keyCount_ - 1, keyCount_);
    --keyCount_;
    KFCurveReleaseAttribute(dropped);
    // The follower has moved down and now has index i. Its left tangent is stored with its new
    // predecessor, which is why it has to be written again.
    if (hasNext)
        KeySetLeftTangentInfo(i, incoming, false);
    CacheClear();
    NotifyChange(KFCurveChange::KeyRemove, i);
    KeyModifyEnd();
    return true;
}

bool KFCurve::KeyRemoveRange(int first, int last) {
    if (keyCount_ == 0)
        return false;
    CacheClear();
    // The first value is read while the keys exist. If the whole range goes, it becomes the
    // default value at the end, since KeyClear does not set one.
    const float firstValue = Key(0).mValue;
    KeyModifyBegin();
    // A range of one key goes to KeyRemove, which checks the index itself. A range with first
    // above last removes nothing, yet the method still returns true.
    if (first == last) {
        KeyRemove(first);
    } else if (first <= last) {
        first = std::max(first, 0);
        last = std::min(last, keyCount_ - 1);
        if (first == 0 && last == keyCount_ - 1) {
            KeyClear();
        } else if (first <= last) {
            KFCurveTangentInfo incoming;
            if (last + 1 < keyCount_)
                incoming = KeyGetLeftTangentInfo(last + 1);
            const int removed = last - first + 1;
            // References are released before the move, which overwrites their pointers. Removing
            // keys 1 to 3 of six moves keys 4 and 5 to slots 1 and 2, clears slots 3 to 5 and
            // leaves a count of 3.
            ReleaseKeyAttributes(first, last + 1);
            MoveKeys(first, last + 1, keyCount_ - last - 1);
            ClearSlots(keyCount_ - removed, keyCount_);
            keyCount_ -= removed;
            KeySetLeftTangentInfo(first, incoming, false);
            NotifyChange(KFCurveChange::KeyRemove, first);
            NotifyChange(KFCurveChange::KeyRemove, last);
        }
    }
    if (keyCount_ == 0)
        SetValue(firstValue);
    KeyModifyEnd();
    return true;
}

bool KFCurve::KeyRemoveTimeRange(FbxTime start, FbxTime stop, bool inclusive) {
    if (keyCount_ == 0)
        return false;
    const double from = KeyFind(start);
    const double to = KeyFind(stop);
    // Rounding inwards selects the keys within the range. With keys at 0, 10, 20 and 30, times 5
    // to 25 give 0.5 and 2.5, so keys 1 and 2. A range between two neighbours gives first above
    // last and removes nothing.
    int first = static_cast<int>(std::ceil(from));
    int last = static_cast<int>(std::floor(to));
    // A whole index means the bound hits a key exactly. Exclusive bounds 10 and 30 on the keys
    // above give 1 and 3, narrowed to key 2 alone.
    if (!inclusive) {
        if (from == std::floor(from))
            ++first;
        if (to == std::floor(to))
            --last;
    }
    return KeyRemoveRange(first, last);
}

void KFCurve::KeySetAll(int i, FbxTime time, float value, uint32_t interpolation, uint32_t tangentMode,
                        float data0, float data1, uint32_t weightedMode, float rightWeight,
                        float nextLeftWeight, float rightVelocity, float nextLeftVelocity) {
    // An index equal to keyCount_ passes, provided EnsureSlot can supply the slot. The time is
    // stored without sorting, so the caller must keep the keys in ascending order for KeyFind.
    if (i > keyCount_ || !EnsureSlot(i))
        return;
    KFCurveKeyRecord& key = Key(i);
    key.mTime = time.Get();
    key.mValue = value;
    KFCurveKeyAttribute content;
    // A new slot may have no record yet. An existing one is copied, so that the edit is made on a
    // local record and not on one shared with other keys.
    if (key.mAttribute)
        content.CopyContent(*key.mAttribute);
    content.SetAll(interpolation, tangentMode, data0, data1, weightedMode, rightWeight, nextLeftWeight,
                   rightVelocity, nextLeftVelocity);
    KeySetAttribute(i, content);
}

void KFCurve::KeySetTCB(int i, FbxTime time, float value, float tension, float continuity, float bias) {
    if (i > keyCount_ || !EnsureSlot(i))
        return;
    KFCurveKeyRecord& key = Key(i);
    key.mTime = time.Get();
    key.mValue = value;
    // Content starts fresh, with flags assigned as a whole, so no weight or velocity flag
    // survives. Words 0 to 2 then hold tension, continuity and bias.
    KFCurveKeyAttribute content;
    content.mFlags = F::Cubic | F::TangeantTCB;
    content.SetFloat(0, tension);
    content.SetFloat(1, continuity);
    content.SetFloat(2, bias);
    KeySetAttribute(i, content);
}

void KFCurve::KeySetValue(int i, float value) {
    if (!ValidIndex(i))
        return;
    Key(i).mValue = value;
    CacheClear();
    NotifyChange(KFCurveChange::KeyValue, i);
}

void KFCurve::KeySetTime(int i, FbxTime time) {
    if (!ValidIndex(i))
        return;
    // The key keeps its index whatever the new time is. Callers must not move it past a neighbour,
    // since KeyFind walks the keys assuming ascending times.
    Key(i).mTime = time.Get();
    CacheClear();
    NotifyChange(KFCurveChange::KeyTime, i);
}

void KFCurve::KeySetInterpolation(int i, uint32_t interpolation) {
    if (!ValidIndex(i))
        return;
    const uint32_t wanted = interpolation & F::InterpolationMask;
    // Returning early when nothing changes avoids splitting off a private copy of a shared record.
    if ((Flags(i) & F::InterpolationMask) == wanted)
        return;
    KFCurveKeyAttribute* attribute = KeyAttributeForWrite(i);
    // A key that turns Cubic starts from reset weights; a change to another interpolation leaves
    // the weight data as it is.
    if (wanted == F::Cubic)
        attribute->ResetWeights();
    attribute->mFlags = (attribute->mFlags & ~F::InterpolationMask) | wanted;
    CacheClear();
    NotifyChange(KFCurveChange::KeyAttribute, i);
}

void KFCurve::SetKeyFlags(int i, uint32_t mask, uint32_t bits) {
    if (!ValidIndex(i))
        return;
    CacheClear();
    // ChangeFlags reports whether the bits changed, and listeners hear about real changes alone.
    // The flag setters of this class for one key come through here.
    if (ChangeFlags(i, mask, bits))
        NotifyChange(KFCurveChange::KeyAttribute, i);
}

void KFCurve::KeySetConstantMode(int i, uint32_t mode) { SetKeyFlags(i, F::ConstantNext, mode); }

void KFCurve::KeySetTangentMode(int i, uint32_t mode, bool noTimeIndependent) {
    if (!ValidIndex(i))
        return;
    // An auto mode on a Cubic key gains the time-independent bit unless the caller declines it.
    // The mask below covers the generic bits too, so those absent from mode are cleared.
    if (IsCubic(i) && (mode & F::TangeantAuto) && !noTimeIndependent)
        mode |= F::GenericTimeIndependent;
    SetKeyFlags(i, F::TangentWithGenericMask, mode);
}

void KFCurve::KeySetBreak(int i, bool on) { SetKeyFlags(i, F::GenericBreak, on ? F::GenericBreak : 0); }

void KFCurve::KeySetTangentWeightMode(int i, uint32_t value, uint32_t mask) {
    SetKeyFlags(i, mask & F::WeightedMask, value);
}

void KFCurve::KeySetTangentVelocityMode(int i, uint32_t value, uint32_t mask) {
    SetKeyFlags(i, mask & F::VelocityMask, value);
}

void KFCurve::KeySetDataFloat(int i, int slot, float value) {
    if (!ValidIndex(i) || slot < 0 || slot > 5)
        return;
    CacheClear();
    // Slots 2 to 5 address the halves of words 2 and 3, whereas KeySetDataWord writes a whole
    // word. An equal value leaves a shared record shared and sends no notice.
    if (Key(i).mAttribute->GetDataFloat(slot) == value)
        return;
    KeyAttributeForWrite(i)->SetDataFloat(slot, value);
    NotifyChange(KFCurveChange::KeyAttribute, i);
}

void KFCurve::KeySetDataWord(int i, int word, float value) {
    if (!ValidIndex(i) || word < 0 || word > 3)
        return;
    CacheClear();
    if (Key(i).mAttribute->GetFloat(word) == value)
        return;
    KeyAttributeForWrite(i)->SetFloat(word, value);
    NotifyChange(KFCurveChange::KeyAttribute, i);
}

// Word 1 of a key holds the next key's left slope only when that key is a
// user-tangent Cubic key, or a Linear or Constant key after a user tangent;
// otherwise it is an auto value, which a change of scale leaves alone.
void KFCurve::KeyMultTangents(int i, float factor) {
    if (factor == 1.0f || !ValidIndex(i) || !Key(i).mAttribute || !IsCubic(i))
        return;
    const uint32_t mode = TangentMode(i);
    if (!IsUserMode(mode) && !IsAutoMode(mode))
        return;
    const bool ownSlope = IsUserMode(mode);
    bool nextSlope = false;
    if (i + 1 < keyCount_) {
        const bool nextCubic = IsCubic(i + 1);
        nextSlope = nextCubic ? IsUserMode(TangentMode(i + 1)) : ownSlope;
    }
    // This test comes before KeyAttributeForWrite, so a key with nothing to scale keeps its shared
    // record. An auto key before a user-tangent Cubic key passes: word 0 stays, and a word 1 of
    // 0.5 scaled by 2 becomes 1.
    if (!ownSlope && !nextSlope)
        return;
    KFCurveKeyAttribute* attribute = KeyAttributeForWrite(i);
    if (ownSlope)
        attribute->SetFloat(0, attribute->GetFloat(0) * factor);
    if (nextSlope)
        attribute->SetFloat(1, attribute->GetFloat(1) * factor);
    CacheClear();
    NotifyChange(KFCurveChange::KeyAttribute, i);
}

void KFCurve::CopyFrom(const KFCurve& other, bool withKeys) {
    // A curve copied onto itself stays as it is.
    if (&other == this)
        return;
    KeyModifyBegin();
    KeyClear();
    defaultValue_ = other.defaultValue_;
    const bool copyKeys = withKeys && other.keyCount_ > 0;
    if (!copyKeys)
        NotifyChange(KFCurveChange::Value, -1);
    if (withKeys) {
        NotifyChange(KFCurveChange::KeyRemove, 0);
        if (copyKeys) {
            ResizeKeyBuffer(other.keyCount_, false);
            // Whole blocks are copied, up to the one holding the last key. A count equal to
            // kKFCurveBlockKeyCount gives 0, so one block.
            const int lastBlock = (other.keyCount_ - 1) / kKFCurveBlockKeyCount;
            for (int b = 0; b <= lastBlock; ++b)
                std::memcpy(blocks_[b], other.blocks_[b], sizeof(KFCurveKeyBlock));
            keyCount_ = other.keyCount_;
            // The block copy duplicated the record pointers without counting them. Each key adds
            // its own reference, so a record used by three keys gains three; without this,
            // clearing one curve would free records the other still uses.
            for (int k = 0; k < keyCount_; ++k)
                ++Key(k).mAttribute->mRefCount;
            NotifyChange(KFCurveChange::KeyAdd, 0);
            NotifyChange(KFCurveChange::KeyAdd, keyCount_ - 1);
        }
    }
    std::memcpy(color_, other.color_, sizeof color_);
    userInt_ = other.userInt_;
    cachedTime_ = other.cachedTime_;
    cachedValue_ = other.cachedValue_;
    preType_ = other.preType_;
    preCount_ = other.preCount_;
    postType_ = other.postType_;
    postCount_ = other.postCount_;
    NotifyChange(KFCurveChange::KeyAttribute, -1);
    KeyModifyEnd();
}

KFCurve* KFCurve::Copy(FbxTime start, FbxTime stop) const {
    KFCurve* copy = Create();
    if (!copy)
        return nullptr;
    if (start.Get() == kOpenStart && stop.Get() == kOpenStop) {
        // The two curves share attribute records after this. They stay independent because edits
        // to a key's attributes first obtain a record through KeyAttributeForWrite.
        copy->CopyFrom(*this, true);
    } else {
        copy->defaultValue_ = defaultValue_;
        copy->userInt_ = userInt_;
        copy->cachedTime_ = cachedTime_;
        copy->cachedValue_ = cachedValue_;
        copy->updateCounter_ = updateCounter_;
    }
    return copy;
}

} // namespace fbx
