/*
 * Implements the storage that sizes and zeroes the element block, and the array that guards and
 * edits it. A typical edit checks its arguments, takes the write lock, which first refreshes a
 * hooked storage, changes the block, sets the status and unlocks, which commits to the hooks.
 * GetLocked instead keeps its lock after returning and records it in lockMode_, handing out either
 * the block itself or a converted copy listed in handedOut_. A matching Release ends that lock
 * and, after a write, converts such a copy back into the block.
 */
#include "fbx/geometry/layer_element_array.h"

#include "platform/large_blocks.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "fbx/core/type_conversion.h"

namespace fbx {

namespace {

constexpr int kMaxGroups = (INT_MAX / 4) + 1; // enough groups for INT_MAX elements

// Rounds up to whole groups, with one as the minimum: 0 and 4 give 1, 5 gives 2. The sum is made
// in 64 bits because count + 3 would overflow an int near INT_MAX.
int GroupsFor(int count) { return std::max(1, static_cast<int>((static_cast<int64_t>(count) + 3) / 4)); }

// Codes whose values are plain bytes; strings and blobs own memory and are
// never converted into or out of a raw buffer.
bool IsBytewiseCode(EFbxType type) {
    return type > eFbxUndefined && type < eFbxTypeCount && type != eFbxString && type != eFbxBlob;
}

} // namespace

// ---------------------------------------------------------------------------
// Storage

FbxLayerElementArrayStorage::FbxLayerElementArrayStorage(std::size_t stride) : stride_(stride) {}

FbxLayerElementArrayStorage::~FbxLayerElementArrayStorage() { std::free(data_); }

// Changes only the block and groups_. Callers set count_ themselves, and only after this has
// succeeded.
bool FbxLayerElementArrayStorage::Reallocate(int groups) {
    if (groups > kMaxGroups)
        return false;
    const std::size_t oldBytes = static_cast<std::size_t>(groups_) * 4 * stride_;
    // One byte at least, so that a block of zero-sized elements has an address.
    const std::size_t bytes = std::max<std::size_t>(1, static_cast<std::size_t>(groups) * 4 * stride_);
    unsigned char* data = nullptr;
    if (!hasBlock_) {
        data = static_cast<unsigned char*>(std::calloc(bytes, 1));
        if (!data)
            return false;
        platform::AdviseLargeWrite(data, bytes);
    } else {
        data = static_cast<unsigned char*>(std::realloc(data_, bytes));
        // A failed realloc leaves the old block valid, and data_ still points to it, so returning
        // here loses nothing.
        if (!data)
            return false;
        // Unlike calloc, realloc leaves the added tail with undefined bytes, so it is cleared to
        // keep everything past the last element zero.
        if (bytes > oldBytes) {
            platform::AdviseLargeWrite(data + oldBytes, bytes - oldBytes);
            std::memset(data + oldBytes, 0, bytes - oldBytes);
        }
    }
    data_ = data;
    groups_ = groups;
    hasBlock_ = true;
    return true;
}

// Shrinking from 10 elements to 5 goes from 3 groups to 2, keeps elements 0 to 4 and zeroes the
// room of 5 to 7. A count of 0 still leaves a block of one group.
bool FbxLayerElementArrayStorage::SetCount(int count) {
    count = std::max(count, 0);
    const int groups = GroupsFor(count);
    if (!hasBlock_ || groups != groups_) {
        if (!Reallocate(groups))
            return false;
    }
    // count_ still holds the old count here, even if the block has just shrunk below it, so the
    // smaller of the two bounds what survives.
    const int kept = std::min(count_, count);
    const std::size_t keptBytes = static_cast<std::size_t>(kept) * stride_;
    const std::size_t blockBytes = static_cast<std::size_t>(groups_) * 4 * stride_;
    if (blockBytes > keptBytes)
        std::memset(data_ + keptBytes, 0, blockBytes - keptBytes);
    count_ = count;
    return true;
}

// Unlike SetCount, this never shrinks the block, and a count of 0 on a storage without a block
// succeeds without allocating.
bool FbxLayerElementArrayStorage::Resize(int count) {
    count = std::max(count, 0);
    if (count <= count_) {
        // The dropped elements are zeroed now, so they read as zero when a
        // later growth brings them back.
        if (hasBlock_ && count < count_)
            std::memset(At(count), 0, static_cast<std::size_t>(count_ - count) * stride_);
        count_ = count;
        return true;
    }
    if (!hasBlock_ || count > Capacity()) {
        // At least doubling, so that growing one element at a time (a mesh
        // recording an index per polygon vertex) stays linear.
        const int groups = std::max(GroupsFor(count), std::min(kMaxGroups, groups_ * 2));
        // Falls back to the exact size when the doubled block cannot be had. With 2 full groups,
        // Resize(9) first asks for 4 groups and then for 3.
        if (!Reallocate(groups) && !Reallocate(GroupsFor(count)))
            return false;
    }
    count_ = count; // the room past the old count is zero already
    return true;
}

// Leaves count_ alone: InsertAt raises it afterwards through Resize, which then needs no
// allocation. At INT_MAX the next count would not fit an int.
bool FbxLayerElementArrayStorage::MakeRoomForOne() {
    if (count_ == INT_MAX)
        return false;
    if (hasBlock_ && count_ < Capacity())
        return true;
    // Successive growth from nothing gives 1, 2, 4 groups, that is room for 4, 8, 16 elements.
    const int groups = groups_ == 0 ? 1 : std::min(kMaxGroups, groups_ * 2);
    return Reallocate(std::max(groups, GroupsFor(count_ + 1)));
}

// Clearing count_ elements is enough, as the room behind them is zero already. Count and block
// stay as they are.
void FbxLayerElementArrayStorage::ZeroAll() {
    if (hasBlock_)
        std::memset(data_, 0, static_cast<std::size_t>(count_) * stride_);
}

// Returns to the state before the first allocation, so the next growth takes the calloc path. The
// stride is kept.
void FbxLayerElementArrayStorage::Free() {
    std::free(data_);
    data_ = nullptr;
    count_ = 0;
    groups_ = 0;
    hasBlock_ = false;
}

// ---------------------------------------------------------------------------
// Construction

FbxLayerElementArray::FbxLayerElementArray(EFbxType dataType) : FbxLayerElementArray(dataType, nullptr) {}

// elementSize_ stays fixed, while stride_ changes as long as a converted buffer is out. A storage
// passed in must have been built with this same element size, since At steps by the storage's
// stride while copies move elementSize_ bytes.
FbxLayerElementArray::FbxLayerElementArray(EFbxType dataType,
                                           std::unique_ptr<FbxLayerElementArrayStorage> storage)
    : type_(dataType), storage_(std::move(storage)), stride_(FbxTypeSizeof(dataType)),
      elementSize_(FbxTypeSizeof(dataType)) {
    // The allocation does not throw, so storage_ may stay null; this is why the operations test it
    // before use.
    if (!storage_)
        storage_.reset(new (std::nothrow) FbxLayerElementArrayStorage(elementSize_));
}

// Converted buffers that were never released are freed here, so a caller's pointer to one ends
// with the array. The block itself goes with the storage.
FbxLayerElementArray::~FbxLayerElementArray() {
    for (const Handed& handed : handedOut_)
        std::free(handed.buffer);
}

// ---------------------------------------------------------------------------
// Locks

void FbxLayerElementArray::RefreshHooked() const {
    // Read locks are const but the hook takes a mutable array, hence the cast. Even a read can
    // therefore change the count.
    storage_->Refresh(const_cast<FbxLayerElementArray&>(*this));
}

// Sets no status when readers are in the way; callers put eNoWriteLock there beforehand. The flag
// is not a counter, so write locks do not nest and one WriteUnlock ends them.
bool FbxLayerElementArray::WriteLock() {
    if (readLocks_ > 0)
        return false;
    // eReadWriteLock is 3 and contains the read bit, so a buffer handed out for reading and
    // writing is caught here too.
    if (lockMode_ & eReadLock) {
        status_ = eDirectLockExist;
        return false;
    }
    Refresh();
    writeFlag_ = true;
    return true;
}

void FbxLayerElementArray::WriteUnlock() {
    // While a lock taken by GetLocked is recorded, only Release may end it, so the write flag
    // stays set.
    if (lockMode_ != 0) {
        status_ = eDirectLockExist;
        return;
    }
    // Commit runs before the flag is cleared, so ReadLock still refuses readers during the hook.
    if (storage_ && storage_->HasHooks())
        storage_->Commit(*this);
    writeFlag_ = false;
}

// ---------------------------------------------------------------------------
// Reading

bool FbxLayerElementArray::GetLast(void* destination, EFbxType type) const {
    // An empty array gives index -1, which GetAt treats as out of range: the destination is zeroed
    // and the result is false.
    return GetAt(StorageCount() - 1, destination, type);
}

int FbxLayerElementArray::FindAfter(int position, const void* value, EFbxType /*type*/) const {
    status_ = eBadValue;
    if (!storage_ || !value)
        return -1;
    if (position < -1 || position >= storage_->Count())
        return -1;
    status_ = eNoReadLock;
    if (!ReadLock())
        return -1;
    int found = -1;
    // Counted after the lock, because taking it may have refreshed the storage.
    const int count = storage_->Count();
    for (int i = position + 1; i < count; ++i)
        if (std::memcmp(storage_->At(i), value, elementSize_) == 0) {
            found = i;
            break;
        }
    ReadUnlock();
    // A value that is absent also ends in eSuccess, so the status tells "not found" from "refused"
    // when the result is -1.
    status_ = eSuccess;
    return found;
}

FbxColor FbxLayerElementArray::GetColorAt(const FbxLayerElementArray& array, int index) {
    FbxColor color;
    // GetAt ignores the type code and copies one element of the array's own size, so the array
    // must hold colour-sized elements. If the read lock is refused, the default colour is
    // returned.
    array.GetAt(index, &color, eFbxDouble4);
    return color;
}

// ---------------------------------------------------------------------------
// Writing

void FbxLayerElementArray::SetAt(int index, const void* value, EFbxType type) {
    // The status is set to the failure of the coming check before each check, so a bare return
    // already leaves the right code.
    status_ = eBadValue;
    if (!storage_ || !value)
        return;
    if (!TypeAccepted(type)) {
        status_ = eUnsupportedDTConversion;
        return;
    }
    if (index < 0 || index >= storage_->Count())
        return;
    status_ = eNoWriteLock;
    if (!WriteLock())
        return;
    // Tested again because the refresh inside WriteLock may have shortened the array since the
    // first test.
    if (index < storage_->Count())
        std::memcpy(storage_->At(index), value, elementSize_);
    // Set before unlocking, so that WriteUnlock can still replace it with eDirectLockExist.
    status_ = eSuccess;
    WriteUnlock();
}

void FbxLayerElementArray::SetLast(const void* value, EFbxType type) {
    // On an empty array the index is -1, so nothing is written and the status is eBadValue.
    SetAt(StorageCount() - 1, value, type);
}

// An index equal to the count appends. The value must not point into this array's own block, which
// may move or shift before the value is copied.
int FbxLayerElementArray::InsertAt(int index, const void* value, EFbxType type) {
    status_ = eBadValue;
    if (!storage_ || !value)
        return -1;
    if (!TypeAccepted(type)) {
        status_ = eUnsupportedDTConversion;
        return -1;
    }
    if (index < 0 || index > storage_->Count())
        return -1;
    status_ = eNoWriteLock;
    if (!WriteLock())
        return -1;
    if (index > storage_->Count() || !storage_->MakeRoomForOne()) {
        WriteUnlock();
        return -1;
    }
    const int count = storage_->Count();
    storage_->Resize(count + 1); // within the room just made: cannot fail
    // The count is raised first so the last element has a slot to move into. Inserting at 2 among
    // 5 moves elements 2 to 4 to 3 to 5; the ranges overlap, hence memmove.
    if (index < count)
        std::memmove(storage_->At(index + 1), storage_->At(index),
                     static_cast<std::size_t>(count - index) * elementSize_);
    std::memcpy(storage_->At(index), value, elementSize_);
    status_ = eSuccess;
    WriteUnlock();
    return index;
}

int FbxLayerElementArray::Add(const void* value, EFbxType type) {
    // The count is asked through the lock, so a mirroring storage is
    // refreshed before the position is taken.
    const int count = GetCount();
    // While the write flag is set GetCount gives -1, which InsertAt rejects as a bad index, so Add
    // must not be called between WriteLock and WriteUnlock.
    return InsertAt(count, value, type);
}

void FbxLayerElementArray::SetCount(int count) {
    status_ = eBadValue;
    if (!storage_)
        return;
    status_ = eNoWriteLock;
    if (!WriteLock())
        return;
    status_ = storage_->SetCount(count) ? eSuccess : eBadValue;
    WriteUnlock();
}

void FbxLayerElementArray::Resize(int count) {
    status_ = eBadValue;
    if (!storage_)
        return;
    status_ = eNoWriteLock;
    if (!WriteLock())
        return;
    status_ = storage_->Resize(count) ? eSuccess : eBadValue;
    WriteUnlock();
}

void FbxLayerElementArray::Clear() {
    status_ = eBadValue;
    if (!storage_)
        return;
    status_ = eNoWriteLock;
    if (!WriteLock())
        return;
    // Gives the memory back, where SetCount(0) would keep one group. Element pointers obtained
    // earlier are invalid from here on.
    storage_->Free();
    status_ = eSuccess;
    WriteUnlock();
}

// A count of 0 empties the array and allows null values. The values must lie outside this array's
// block, since SetCount may move or zero it before the copy.
bool FbxLayerElementArray::Assign(const void* values, int count, EFbxType type) {
    status_ = eBadValue;
    if (!storage_ || count < 0 || (count > 0 && !values))
        return false;
    if (!TypeAccepted(type)) {
        status_ = eUnsupportedDTConversion;
        return false;
    }
    status_ = eNoWriteLock;
    if (!WriteLock())
        return false;
    const bool sized = storage_->SetCount(count);
    if (sized && count > 0)
        std::memcpy(storage_->At(0), values, static_cast<std::size_t>(count) * elementSize_);
    status_ = sized ? eSuccess : eBadValue;
    WriteUnlock();
    return sized;
}

// The lock is over by the time the caller has the pointer, which holds only until the block moves
// or is freed, for example by a growing InsertAt or by Clear.
void* FbxLayerElementArray::GetPointerAt(int index, EFbxType type) {
    status_ = eBadValue;
    if (!storage_)
        return nullptr;
    if (!TypeAccepted(type)) {
        status_ = eUnsupportedDTConversion;
        return nullptr;
    }
    status_ = eNoWriteLock;
    if (!WriteLock())
        return nullptr;
    void* pointer = nullptr;
    if (index >= 0 && index < storage_->Count()) {
        pointer = storage_->At(index);
        status_ = eSuccess;
    } else {
        // Needed because the status was changed to eNoWriteLock for the lock step.
        status_ = eBadValue;
    }
    WriteUnlock();
    return pointer;
}

// On success the caller owes a WriteUnlock; on refusal the elements are untouched.
bool FbxLayerElementArray::WriteLockAndReset() {
    if (!storage_ || !WriteLock())
        return false;
    storage_->ZeroAll();
    return true;
}

void FbxLayerElementArray::CopyFrom(const FbxLayerElementArray& other, EFbxType /*type*/) {
    // Copying onto itself would zero the source before reading it.
    if (&other == this)
        return;
    status_ = eNoWriteLock;
    if (!WriteLockAndReset())
        return;
    // A write-locked source reports -1, which is taken as 0 elements.
    const int count = std::max(0, other.GetCount());
    if (storage_->Resize(count) && count > 0 && other.storage_ && other.ReadLock()) {
        // Both arrays hold elements of one type: a copy of the whole block
        // does what an element-by-element copy would.
        const int available = std::min(count, other.storage_->Count());
        // The smaller size keeps both sides within their elements. With 16-byte sources and
        // 32-byte targets, the upper 16 bytes of each target stay zero from the reset.
        const std::size_t size = std::min(elementSize_, other.elementSize_);
        if (size == elementSize_ && size == other.elementSize_) {
            if (available > 0)
                std::memcpy(storage_->At(0), other.storage_->At(0),
                            static_cast<std::size_t>(available) * size);
        } else {
            for (int i = 0; i < available; ++i)
                std::memcpy(storage_->At(i), other.storage_->At(i), size);
        }
        other.ReadUnlock();
    }
    WriteUnlock();
    status_ = eSuccess;
}

// ---------------------------------------------------------------------------
// Direct access

void* FbxLayerElementArray::ConvertDataType(EFbxType type, std::size_t* stride) {
    const std::size_t size = type == eFbxReference ? 8 : FbxTypeSizeof(type);
    // Only plain-byte types on both sides can be converted. This also refuses eFbxUndefined, so
    // that code is no request for the array's own type here.
    if (!storage_ || size == 0 || !IsBytewiseCode(type) || !IsBytewiseCode(type_))
        return nullptr;
    const int count = storage_->Count();
    void* buffer = std::calloc(std::max<std::size_t>(1, static_cast<std::size_t>(count) * size), 1);
    if (!buffer)
        return nullptr;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    // One element that cannot be converted discards the whole buffer; the caller gets null rather
    // than a partial copy.
    for (int i = 0; i < count; ++i)
        if (!FbxTypeCopy(out + static_cast<std::size_t>(i) * size, type, storage_->At(i), type_)) {
            std::free(buffer);
            return nullptr;
        }
    // The record lets Release recognise the pointer, convert it back with the right type and
    // count, and free it.
    handedOut_.push_back({buffer, type, count});
    *stride = size;
    return buffer;
}

// Undoes the lock step of GetLocked when there is no buffer to hand out. It runs no Commit.
void FbxLayerElementArray::GiveBackLock(int lockMode) {
    if (lockMode == eReadLock) {
        if (readLocks_ > 0)
            --readLocks_;
    } else {
        writeFlag_ = false;
    }
    lockMode_ = 0;
}

void* FbxLayerElementArray::GetLocked(int lockMode, EFbxType type) {
    if (!storage_)
        return nullptr;
    switch (lockMode) {
    case eReadLock:
        if (writeFlag_) {
            status_ = eLockMismatch;
            return nullptr;
        }
        if (lockMode_ & eWriteLock) {
            status_ = eDirectLockExist;
            return nullptr;
        }
        Refresh();
        // Read locks add up, so several read buffers may be out together, each needing its own
        // Release.
        ++readLocks_;
        break;
    case eReadWriteLock:
        if (readLocks_ > 0)
            return nullptr;
        if (lockMode_ & eReadLock) {
            status_ = eDirectLockExist;
            return nullptr;
        }
        // Keeps the current content, unlike the write-only case below.
        Refresh();
        writeFlag_ = true;
        break;
    case eWriteLock:
        if (readLocks_ > 0) {
            status_ = eLockMismatch;
            return nullptr;
        }
        // A write-only lock hands out zeroes, not the content.
        if (!WriteLockAndReset())
            return nullptr;
        break;
    default:
        return nullptr;
    }
    lockMode_ |= lockMode;

    void* buffer = nullptr;
    if (storage_->Count() > 0) {
        // With a matching type the caller gets the block itself and edits it in place; otherwise
        // it gets a separate converted copy. A reference array also accepts eFbxUndefined as its
        // own type.
        if (type != type_ && !(type_ == eFbxReference && type == eFbxUndefined)) {
            std::size_t stride = stride_;
            buffer = ConvertDataType(type, &stride);
            if (buffer)
                stride_ = stride;
        } else {
            buffer = storage_->At(0);
        }
    }
    // A null result leaves no lock behind, so an empty array needs no Release.
    if (!buffer)
        GiveBackLock(lockMode);
    return buffer;
}

void FbxLayerElementArray::Release(void** buffer, EFbxType /*type*/) {
    // Kept because the bits are cleared below, while the copy back still has to know whether this
    // was a write lock.
    const int recorded = lockMode_;
    if (lockMode_ & eWriteLock) {
        lockMode_ &= ~eWriteLock;
        if (storage_ && storage_->HasHooks())
            storage_->Commit(*this);
        writeFlag_ = false;
    }
    // A read-write lock goes from 3 to 1 above and to 0 here, as it holds no counted read lock.
    // With two read buffers out, the first Release lowers the count to 1 and keeps the bit; the
    // second clears it.
    if (lockMode_ & eReadLock) {
        if (readLocks_ > 0)
            --readLocks_;
        if (readLocks_ == 0)
            lockMode_ &= ~eReadLock;
    }
    if (!buffer || !*buffer)
        return;
    // Edits to the block are already in place, so only the pointer and the stride are reset.
    if (storage_ && storage_->HasBlock() && *buffer == storage_->At(0)) {
        *buffer = nullptr;
        stride_ = elementSize_;
        return;
    }
    auto it = std::find_if(handedOut_.begin(), handedOut_.end(),
                           [&](const Handed& handed) { return handed.buffer == *buffer; });
    if (it == handedOut_.end()) {
        // An unknown pointer is neither freed nor set to null.
        status_ = eNotOwner;
        return;
    }
    // The buffer is converted back from the type it was made in, which the
    // array recorded: a caller's other code cannot make it read past its end.
    const Handed handed = *it;
    // Removed from the list so the destructor does not free the buffer a second time.
    handedOut_.erase(it);
    // Only a write lock copies back; changes to a read-only copy are dropped. The lock can be
    // taken anew because the recorded bits are cleared by now, and its WriteUnlock commits the
    // converted content to the hooks.
    if ((recorded & eWriteLock) && WriteLockAndReset()) {
        const std::size_t size = FbxTypeSizeof(handed.type);
        // The lock just taken may have refreshed the storage to another count, so the smaller one
        // limits both sides.
        const int count = std::min(handed.count, storage_->Count());
        const unsigned char* in = static_cast<const unsigned char*>(handed.buffer);
        for (int i = 0; i < count; ++i)
            if (!FbxTypeCopy(storage_->At(i), type_, in + static_cast<std::size_t>(i) * size, handed.type)) {
                // Elements before the failing one keep their converted values, and those after it
                // stay zero.
                status_ = eCorruptedCopyback;
                break;
            }
        WriteUnlock();
    }
    std::free(handed.buffer);
    *buffer = nullptr;
    stride_ = elementSize_;
}

} // namespace fbx
