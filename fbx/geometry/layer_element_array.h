#pragma once
// The typed, lockable value array of a layer element: one packed block of
// elements of one type code, read and written by index or handed out whole
// (GetLocked). Its locks are counters for one thread that keep readers,
// writers and handed-out buffers apart; every operation leaves its outcome
// in the status. Bytes past the last element are always zero, so elements
// made by growing the count read as zero.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "fbx/core/fbx_color.h"
#include "fbx/core/fbx_types.h"
#include "fbx/math/fbx_vector2.h"
#include "fbx/math/fbx_vector4.h"

namespace fbx {

class FbxLayerElementArray;

// Where the elements live: a block of groups of four elements. The hooks run
// only for storages that set `hooks_` (the plain storage has none), so the
// plain read path makes no virtual call.
class FbxLayerElementArrayStorage {
public:
    explicit FbxLayerElementArrayStorage(std::size_t stride);
    virtual ~FbxLayerElementArrayStorage();
    FbxLayerElementArrayStorage(const FbxLayerElementArrayStorage&) = delete;
    FbxLayerElementArrayStorage& operator=(const FbxLayerElementArrayStorage&) = delete;

    // After a write lock is released, and before any lock is taken.
    virtual void Commit(FbxLayerElementArray& /*array*/) {}
    virtual void Refresh(FbxLayerElementArray& /*array*/) {}
    bool HasHooks() const { return hooks_; }

    bool HasBlock() const { return hasBlock_; }
    int Count() const { return count_; }
    int Capacity() const { return groups_ * 4; }
    std::size_t Stride() const { return stride_; }
    unsigned char* At(int index) const { return data_ + static_cast<std::size_t>(index) * stride_; }

    // The block sized for exactly `count` (at least one group); the bytes
    // from min(old count, count) on are zero. False, unchanged, when the
    // memory cannot be had.
    bool SetCount(int count);
    // A larger count appends zeroed elements (the block at least doubles
    // when it must grow); a smaller one lowers the count, keeps the memory
    // and zeroes what it drops.
    bool Resize(int count);
    // Room for one more element, doubling the groups when the block is full.
    bool MakeRoomForOne();
    void ZeroAll();
    void Free();

protected:
    bool hooks_ = false;

private:
    bool Reallocate(int groups);

    unsigned char* data_ = nullptr;
    int count_ = 0;
    int groups_ = 0;
    bool hasBlock_ = false;
    std::size_t stride_;
};

class FbxLayerElementArray {
public:
    enum ELockMode { eReadLock = 1, eWriteLock = 2, eReadWriteLock = 3 };
    enum EStatus {
        eSuccess = 0,
        eUnsupportedDTConversion = 1, // a type code neither 0 nor the array's
        eCorruptedCopyback = 2,       // a converted buffer did not convert back
        eBadValue = 3,                // no storage, a null value, an index out of range
        eLockMismatch = 4,            // GetLocked refused
        eNoWriteLock = 5,             // a write lock refused while read locks are held
        eNoReadLock = 6,              // a read lock refused while the write flag is set
        eNotOwner = 7,                // Release of a pointer the array did not hand out
        eDirectLockExist = 8,         // the lock recorded by GetLocked stood in the way
    };

    explicit FbxLayerElementArray(EFbxType dataType);
    virtual ~FbxLayerElementArray();
    FbxLayerElementArray(const FbxLayerElementArray&) = delete;
    FbxLayerElementArray& operator=(const FbxLayerElementArray&) = delete;

    EFbxType GetDataType() const { return type_; }
    int GetStatus() const { return status_; }
    void ClearStatus() { status_ = eSuccess; }
    bool IsWriteLocked() const { return writeFlag_; }
    int GetReadLockCount() const { return readLocks_; }
    bool IsInLockedMode() const { return lockMode_ != 0; }
    // Room in the block, in elements (groups of four); 0 without a block.
    int GetCapacity() const { return storage_ ? storage_->Capacity() : 0; }

    // The lock steps every operation takes (read: the new count or 0 when
    // refused; write: false when refused).
    int ReadLock() const {
        if (writeFlag_)
            return 0;
        if (lockMode_ & eWriteLock) {
            status_ = eDirectLockExist;
            return 0;
        }
        Refresh();
        return ++readLocks_;
    }
    int ReadUnlock() const {
        if (writeFlag_)
            return -1;
        if (lockMode_ & eWriteLock) {
            status_ = eDirectLockExist;
            return -1;
        }
        return readLocks_ > 0 ? --readLocks_ : -1;
    }
    bool WriteLock();
    void WriteUnlock();

    // Reading. The type code is not compared: element bytes are copied as
    // they are. An index out of range zero-fills the destination.
    int GetCount() const { // -1 while the write flag is set
        status_ = eBadValue;
        if (!storage_)
            return 0;
        status_ = eNoReadLock;
        if (!ReadLock())
            return -1;
        const int count = storage_->Count();
        ReadUnlock();
        status_ = eSuccess;
        return count;
    }
    bool GetAt(int index, void* destination, EFbxType /*type*/) const {
        return ReadElement(index, destination, elementSize_);
    }
    bool GetLast(void* destination, EFbxType type) const;
    int Find(const void* value, EFbxType type) const { return FindAfter(-1, value, type); }
    int FindAfter(int position, const void* value, EFbxType type) const; // byte equality

    // Writing; the type code must be 0 or the array's.
    void SetAt(int index, const void* value, EFbxType type);
    void SetLast(const void* value, EFbxType type);
    int InsertAt(int index, const void* value, EFbxType type); // the index, or -1
    int Add(const void* value, EFbxType type);                 // InsertAt at GetCount
    void SetCount(int count);                                  // exact groups; a negative count counts as 0
    void Resize(int count);                                    // appends zeroes or lowers the count
    void Clear();                                              // frees the block
    // Replaces the whole array by `count` elements copied from `values` in one
    // step; false when the type, the lock or the memory is refused.
    bool Assign(const void* values, int count, EFbxType type);
    // The address of an element to write through; null for an index outside
    // the array, a wrong type or a refused lock.
    void* GetPointerAt(int index, EFbxType type);
    // Takes the write lock and keeps it, zeroing every element.
    bool WriteLockAndReset();

    // The whole array as one buffer, converted to `type` when it differs;
    // null when refused or empty. Release gives it back.
    virtual void* GetLocked(int lockMode, EFbxType type);
    virtual void Release(void** buffer, EFbxType type);
    virtual std::size_t GetStride() const { return stride_; }

    // A colour read with type code 15: opaque white without storage,
    // (0, 0, 0, 0) for an index out of range.
    static FbxColor GetColorAt(const FbxLayerElementArray& array, int index);

    // The element copy of two arrays, of the types of `type`.
    void CopyFrom(const FbxLayerElementArray& other, EFbxType type);

protected:
    // An array over a storage of its own kind (the material element's).
    FbxLayerElementArray(EFbxType dataType, std::unique_ptr<FbxLayerElementArrayStorage> storage);

    virtual void* ConvertDataType(EFbxType type, std::size_t* stride);

    FbxLayerElementArrayStorage* Storage() const { return storage_.get(); }
    int StorageCount() const { return storage_ ? storage_->Count() : 0; }
    std::size_t ElementSize() const { return elementSize_; }

    // GetAt with the element size given (the typed front ends know it at
    // compile time). Copies are of one element of the array's type, whatever
    // stride a converted buffer has set.
    bool ReadElement(int index, void* destination, std::size_t size) const {
        status_ = eBadValue;
        if (!storage_ || !destination)
            return false;
        if (index < 0 || index >= storage_->Count()) {
            std::memset(destination, 0, size);
            return false;
        }
        status_ = eNoReadLock;
        if (!ReadLock())
            return false;
        if (index < storage_->Count()) // a refresh may have changed the count
            std::memcpy(destination, storage_->At(index), size);
        else
            std::memset(destination, 0, size);
        ReadUnlock();
        status_ = eSuccess;
        return true;
    }

private:
    struct Handed {
        void* buffer;
        EFbxType type;
        int count;
    };

    void Refresh() const {
        if (storage_ && storage_->HasHooks())
            RefreshHooked();
    }
    void RefreshHooked() const;
    bool TypeAccepted(EFbxType type) const { return type == eFbxUndefined || type == type_; }
    void GiveBackLock(int lockMode);

    EFbxType type_;
    mutable int status_ = eSuccess;
    mutable int readLocks_ = 0;
    bool writeFlag_ = false;
    std::unique_ptr<FbxLayerElementArrayStorage> storage_;
    std::size_t stride_;
    std::size_t elementSize_;
    int lockMode_ = 0;
    std::vector<Handed> handedOut_;
};

// The type code of an element type: references of any pointer type are 20.
template <class T> struct FbxLayerElementArrayTypeCode;
template <> struct FbxLayerElementArrayTypeCode<bool> { static constexpr EFbxType value = eFbxBool; };
template <> struct FbxLayerElementArrayTypeCode<int> { static constexpr EFbxType value = eFbxInt; };
template <> struct FbxLayerElementArrayTypeCode<float> { static constexpr EFbxType value = eFbxFloat; };
template <> struct FbxLayerElementArrayTypeCode<double> { static constexpr EFbxType value = eFbxDouble; };
template <> struct FbxLayerElementArrayTypeCode<FbxVector2> {
    static constexpr EFbxType value = eFbxDouble2;
};
template <> struct FbxLayerElementArrayTypeCode<FbxVector4> {
    static constexpr EFbxType value = eFbxDouble4;
};
template <> struct FbxLayerElementArrayTypeCode<FbxColor> { static constexpr EFbxType value = eFbxDouble4; };
template <class T> struct FbxLayerElementArrayTypeCode<T*> {
    static constexpr EFbxType value = eFbxReference;
};

// The typed front end: the array with T's type code fixed.
template <class T> class FbxLayerElementArrayTemplate : public FbxLayerElementArray {
    static_assert(std::is_trivially_copyable<T>::value, "elements are copied as bytes");

public:
    static constexpr EFbxType kType = FbxLayerElementArrayTypeCode<T>::value;

    FbxLayerElementArrayTemplate() : FbxLayerElementArray(kType) {}
    explicit FbxLayerElementArrayTemplate(std::unique_ptr<FbxLayerElementArrayStorage> storage)
        : FbxLayerElementArray(kType, std::move(storage)) {}

    // The element, or a T of zero bytes for an index out of range (T's
    // default when the array has no storage).
    T GetAt(int index) const {
        T value{};
        ReadElement(index, &value, sizeof(T));
        return value;
    }
    T GetFirst() const { return GetAt(0); }
    T GetLast() const {
        T value{};
        FbxLayerElementArray::GetLast(&value, kType);
        return value;
    }
    T operator[](int index) const { return GetAt(index); }
    void SetAt(int index, const T& value) { FbxLayerElementArray::SetAt(index, &value, kType); }
    void SetLast(const T& value) { FbxLayerElementArray::SetLast(&value, kType); }
    int InsertAt(int index, const T& value) { return FbxLayerElementArray::InsertAt(index, &value, kType); }
    int Add(const T& value) { return FbxLayerElementArray::Add(&value, kType); }
    int Find(const T& value) const { return FbxLayerElementArray::Find(&value, kType); }
    int FindAfter(int position, const T& value) const {
        return FbxLayerElementArray::FindAfter(position, &value, kType);
    }
    bool Assign(const T* values, int count) { return FbxLayerElementArray::Assign(values, count, kType); }
    bool Assign(const std::vector<T>& values) {
        return values.size() <= 0x7fffffff && Assign(values.data(), static_cast<int>(values.size()));
    }

    T* GetLocked(int lockMode = eReadWriteLock) {
        return static_cast<T*>(FbxLayerElementArray::GetLocked(lockMode, kType));
    }
    void Release(T** buffer) {
        void* raw = *buffer;
        FbxLayerElementArray::Release(&raw, kType);
        *buffer = static_cast<T*>(raw);
    }

    FbxLayerElementArrayTemplate& operator=(const FbxLayerElementArrayTemplate& other) {
        CopyFrom(other, kType);
        return *this;
    }
};

} // namespace fbx
