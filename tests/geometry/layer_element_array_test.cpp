/*
 * Checks the lockable array behind layer elements: typed access through the template, and raw
 * access through its base class, which takes a type code with each call. Calls leave a status
 * behind, and the tests read it right after the call they are about. There are two ways to lock:
 * plain read and write locks, and recorded ones, where GetLocked lends a pointer that has to come
 * back through Release. Other tests cover growth in groups of four, zero filling, conversion
 * between value types and copying.
 */
#include "fbx/geometry/layer_element_array.h"

#include <gtest/gtest.h>

#include <vector>
#include "tests/support/self_assign.h"

using namespace fbx;

namespace {

using Status = FbxLayerElementArray::EStatus;

// Copies the elements out through the normal reads. No write lock may be held: GetCount is then
// -1, the loop does not run and the result is empty. The reads set the status as well, so a check
// on an earlier call's status has to come first.
template <class T> std::vector<T> Values(const FbxLayerElementArrayTemplate<T>& array) {
    std::vector<T> values;
    for (int i = 0; i < array.GetCount(); ++i)
        values.push_back(array.GetAt(i));
    return values;
}

// Clear gives the memory back first, so the capacity after a fill comes from the added values
// alone: three values leave a capacity of 4.
void Fill(FbxLayerElementArrayTemplate<int>& array, std::vector<int> values) {
    array.Clear();
    for (int value : values)
        array.Add(value);
}

} // namespace

TEST(LayerElementArray, ReadsOutOfRangeZeroFillAndReportBadValue) {
    FbxLayerElementArrayTemplate<FbxVector4> array;
    array.Add(FbxVector4(1, 2, 3, 4));
    // With one element stored, these are one below the range, one past the end, and far outside.
    for (int index : {-1, 1, 7}) {
        // The nines make the zero fill visible: a failed read that left the destination alone
        // would still show 9.
        FbxVector4 out(9, 9, 9, 9);
        EXPECT_FALSE(array.FbxLayerElementArray::GetAt(index, &out, eFbxDouble4)) << index;
        EXPECT_EQ(out.mData[0], 0.0);
        EXPECT_EQ(out.mData[3], 0.0);
        EXPECT_EQ(array.GetStatus(), Status::eBadValue);
    }
    EXPECT_FALSE(array.FbxLayerElementArray::GetAt(0, nullptr, eFbxDouble4));
    EXPECT_EQ(array.GetStatus(), Status::eBadValue);
    // A good read sets the status back to success, so the status tells about the latest call and
    // does not collect earlier failures.
    const FbxVector4 first = array.GetAt(0);
    EXPECT_EQ(first.mData[2], 3.0);
    EXPECT_EQ(array.GetStatus(), Status::eSuccess);
    // Typed reads out of range give zero bytes, not the type's default.
    FbxLayerElementArrayTemplate<FbxColor> colors;
    const FbxColor missing = colors.GetAt(0);
    EXPECT_EQ(missing.mRed, 0.0);
    EXPECT_EQ(missing.mAlpha, 0.0);
}

TEST(LayerElementArray, WritesCheckTypeAndIndex) {
    FbxLayerElementArrayTemplate<int> array;
    Fill(array, {1, 2});
    const double wrong = 5.0;
    // The base class call lets the test name a type that the array does not store. The write is
    // refused and element 0 keeps its 1.
    array.FbxLayerElementArray::SetAt(0, &wrong, eFbxDouble4);
    EXPECT_EQ(array.GetStatus(), Status::eUnsupportedDTConversion);
    EXPECT_EQ(array.GetAt(0), 1);
    EXPECT_EQ(array.FbxLayerElementArray::InsertAt(0, &wrong, eFbxDouble), -1);
    EXPECT_EQ(array.GetStatus(), Status::eUnsupportedDTConversion);

    const int seven = 7;
    array.FbxLayerElementArray::SetAt(0, &seven, eFbxUndefined); // code 0 stands for any type
    EXPECT_EQ(array.GetStatus(), Status::eSuccess);
    EXPECT_EQ(array.GetAt(0), 7);

    // Index 2 equals the count. Setting there is refused because no such element exists, whereas
    // inserting at the count is allowed and appends, as shown further down.
    array.SetAt(2, 9);
    EXPECT_EQ(array.GetStatus(), Status::eBadValue);
    array.FbxLayerElementArray::SetAt(0, nullptr, eFbxInt);
    EXPECT_EQ(array.GetStatus(), Status::eBadValue);
    EXPECT_EQ(array.InsertAt(3, 1), -1);
    EXPECT_EQ(array.InsertAt(-1, 1), -1);
    EXPECT_EQ(Values(array), (std::vector<int>{7, 2}));

    // Inserting 5 at 1 turns 7, 2 into 7, 5, 2; inserting 6 at 3 appends it; SetLast then turns
    // that 6 into 8.
    EXPECT_EQ(array.InsertAt(1, 5), 1);
    EXPECT_EQ(array.InsertAt(3, 6), 3);
    array.SetLast(8);
    EXPECT_EQ(Values(array), (std::vector<int>{7, 5, 2, 8}));
    EXPECT_EQ(array.GetLast(), 8);

    // An empty array has no last element: writing it is refused and reading it gives 0.
    FbxLayerElementArrayTemplate<int> empty;
    empty.SetLast(1);
    EXPECT_EQ(empty.GetStatus(), Status::eBadValue);
    EXPECT_EQ(empty.GetLast(), 0);
}

TEST(LayerElementArray, FindComparesBytesAfterAPosition) {
    FbxLayerElementArrayTemplate<int> array;
    EXPECT_EQ(array.Find(3), -1);
    Fill(array, {3, 4, 3});
    struct Case {
        int after;
        int value;
        int found;
    };
    // The search starts one past the given position, so -1 covers the whole array and 0 skips the
    // first 3 and finds the one at index 2. Position 2 leaves nothing to search, and -2 is outside
    // the range and finds nothing although the value is there.
    const Case cases[] = {{-1, 3, 0}, {0, 3, 2}, {1, 3, 2}, {2, 3, -1}, {-2, 3, -1}, {-1, 4, 1}, {-1, 5, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(array.FindAfter(c.after, c.value), c.found) << c.after << " " << c.value;
    // Byte equality: -0.0 is not 0.0.
    FbxLayerElementArrayTemplate<double> doubles;
    doubles.Add(-0.0);
    EXPECT_EQ(doubles.Find(0.0), -1);
    EXPECT_EQ(doubles.Find(-0.0), 0);
}

TEST(LayerElementArray, GrowthKeepsGroupsOfFourAndZeroes) {
    FbxLayerElementArrayTemplate<int> array;
    EXPECT_EQ(array.GetCapacity(), 0);
    // Five elements need two groups of four, hence a capacity of 8, and all five read as zero.
    array.SetCount(5);
    EXPECT_EQ(array.GetCount(), 5);
    EXPECT_EQ(array.GetCapacity(), 8);
    EXPECT_EQ(Values(array), (std::vector<int>(5, 0)));
    array.SetCount(-3); // counts as 0, the block stays with one group
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 4);
    // Clear also gives up the last group, which setting the count to zero keeps.
    array.Clear();
    EXPECT_EQ(array.GetCapacity(), 0);

    Fill(array, {1, 2, 3, 4});
    EXPECT_EQ(array.GetCapacity(), 4);
    array.Add(5); // a full block doubles
    EXPECT_EQ(array.GetCapacity(), 8);

    Fill(array, {1, 2, 3});
    array.Resize(2); // the memory stays, the dropped element reads as zero when it comes back
    EXPECT_EQ(array.GetCapacity(), 4);
    array.SetCount(3);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 0}));
    array.Resize(2);
    // Growing from 2 to 4 fits in the existing block, so the new elements lie on memory used
    // before and have to be zeroed.
    array.Resize(4);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 0, 0}));
    array.SetCount(2);
    array.SetCount(6);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 0, 0, 0, 0}));
}

TEST(LayerElementArray, AssignReplacesTheWholeArray) {
    FbxLayerElementArrayTemplate<FbxVector2> array;
    const std::vector<FbxVector2> uvs = {FbxVector2(0.5, 1), FbxVector2(2, 3), FbxVector2(4, 5)};
    EXPECT_TRUE(array.Assign(uvs));
    ASSERT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array.GetAt(2).mData[1], 5.0);
    // A shorter assignment replaces the longer content; the other two values do not stay behind
    // it.
    EXPECT_TRUE(array.Assign(uvs.data(), 1));
    EXPECT_EQ(array.GetCount(), 1);
    // A null source is an error only when values are asked for; with a count of 0 it is valid and
    // empties the array.
    EXPECT_FALSE(array.Assign(nullptr, 2));
    EXPECT_FALSE(array.FbxLayerElementArray::Assign(uvs.data(), 3, eFbxInt));
    EXPECT_EQ(array.GetStatus(), Status::eUnsupportedDTConversion);
    EXPECT_TRUE(array.Assign(nullptr, 0));
    EXPECT_EQ(array.GetCount(), 0);
}

TEST(LayerElementArray, LocksAndTheirRefusals) {
    FbxLayerElementArrayTemplate<int> array;
    Fill(array, {1, 2, 3});

    // A read lock returns the number of read locks now held, and unlocking returns the number
    // left. One unlock too many gives -1.
    EXPECT_EQ(array.ReadLock(), 1);
    EXPECT_EQ(array.ReadLock(), 2);
    array.SetAt(0, 9); // a write while read locks are held
    EXPECT_EQ(array.GetStatus(), Status::eNoWriteLock);
    EXPECT_EQ(array.GetAt(0), 1);
    EXPECT_EQ(array.ReadUnlock(), 1);
    EXPECT_EQ(array.ReadUnlock(), 0);
    EXPECT_EQ(array.ReadUnlock(), -1);

    EXPECT_TRUE(array.WriteLock());
    EXPECT_TRUE(array.WriteLock()); // the write flag itself is not tested
    // Even the count is a read, so under a write lock it is refused and comes back as -1, which is
    // not a usable size.
    EXPECT_EQ(array.GetCount(), -1);
    EXPECT_EQ(array.GetStatus(), Status::eNoReadLock);
    int out = 5;
    EXPECT_FALSE(array.FbxLayerElementArray::GetAt(0, &out, eFbxInt));
    EXPECT_EQ(out, 5); // a refused lock leaves the destination alone
    // A result of 0 means that the read lock was refused.
    EXPECT_EQ(array.ReadLock(), 0);
    // One unlock is enough after two write locks, because the lock is a flag and not a counter.
    array.WriteUnlock();
    EXPECT_EQ(array.GetCount(), 3);
}

TEST(LayerElementArray, WriteOnlyLockHandsOutZeroes) {
    FbxLayerElementArrayTemplate<int> array;
    Fill(array, {1, 2, 3, 4, 5});
    // A write-only lock does not show the old values 1 to 5. The caller has to fill all the
    // elements before Release, as the loop below does.
    int* values = array.GetLocked(FbxLayerElementArray::eWriteLock);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(std::vector<int>(values, values + 5), std::vector<int>(5, 0));
    for (int i = 0; i < 5; ++i)
        values[i] = 10 * i;
    EXPECT_EQ(array.GetCount(), -1); // the recorded write lock is out
    EXPECT_EQ(array.GetStatus(), Status::eNoReadLock);
    // Release takes the address of the pointer and sets it to null, so the caller cannot go on
    // using it by accident.
    array.Release(&values);
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(Values(array), (std::vector<int>{0, 10, 20, 30, 40}));
    EXPECT_FALSE(array.IsInLockedMode());
}

TEST(LayerElementArray, RecordedLocksStandInTheWay) {
    FbxLayerElementArrayTemplate<int> array;
    Fill(array, {1, 2});

    int* read = array.GetLocked(FbxLayerElementArray::eReadLock);
    ASSERT_NE(read, nullptr);
    // While a read pointer is out, no pointer that allows writing is given. The refusal has its
    // own status and differs from a refused plain write.
    EXPECT_EQ(array.GetLocked(FbxLayerElementArray::eWriteLock), nullptr);
    EXPECT_EQ(array.GetStatus(), Status::eLockMismatch);
    EXPECT_EQ(array.GetLocked(FbxLayerElementArray::eReadWriteLock), nullptr);
    EXPECT_EQ(array.GetAt(1), 2); // reading beside a read lock is fine
    array.Release(&read);

    int* write = array.GetLocked(FbxLayerElementArray::eReadWriteLock);
    ASSERT_NE(write, nullptr);
    // With a read-and-write pointer out, even another read pointer is refused.
    EXPECT_EQ(array.GetLocked(FbxLayerElementArray::eReadLock), nullptr);
    EXPECT_EQ(array.GetStatus(), Status::eLockMismatch);
    array.Release(&write);

    // A write under a recorded read-and-write lock meets the read bit.
    write = array.GetLocked(FbxLayerElementArray::eReadWriteLock);
    // A plain unlock cannot take the write flag away from a lent pointer; the flag goes only when
    // the pointer is released.
    array.WriteUnlock();
    EXPECT_EQ(array.GetStatus(), Status::eDirectLockExist);
    EXPECT_TRUE(array.IsWriteLocked());
    array.Release(&write);
    EXPECT_FALSE(array.IsWriteLocked());

    // Under a recorded write-only lock a write goes through but keeps the flag.
    write = array.GetLocked(FbxLayerElementArray::eWriteLock);
    array.SetCount(1);
    EXPECT_EQ(array.GetStatus(), Status::eDirectLockExist);
    EXPECT_TRUE(array.IsWriteLocked());
    EXPECT_EQ(array.ReadLock(), 0);
    array.Release(&write);
    // The smaller count set under the lock is still in place after the release, although that call
    // left a lock status behind.
    EXPECT_EQ(array.GetCount(), 1);
}

TEST(LayerElementArray, ReleaseOfAForeignPointerIsRefused) {
    FbxLayerElementArrayTemplate<int> array;
    Fill(array, {1});
    int* values = array.GetLocked(FbxLayerElementArray::eReadLock);
    int foreign = 0;
    int* pointer = &foreign;
    array.Release(&pointer);
    EXPECT_EQ(array.GetStatus(), Status::eNotOwner);
    EXPECT_EQ(pointer, &foreign);
    // The lock went back in the first step all the same.
    EXPECT_EQ(array.GetReadLockCount(), 0);
    EXPECT_FALSE(array.IsInLockedMode());
    // The read lock was already returned by the first Release. Releasing the real pointer now must
    // not lower the count below zero.
    array.Release(&values); // the block's own pointer: just forgotten
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(array.GetReadLockCount(), 0);
}

TEST(LayerElementArray, ConvertedBuffersConvertBack) {
    FbxLayerElementArrayTemplate<double> array;
    array.Add(1.5);
    array.Add(-2.25);
    // The array stores doubles but is asked for floats, so the caller works on a converted buffer.
    // The values used here are exact as floats, which is why they can be compared for equality.
    void* raw = array.FbxLayerElementArray::GetLocked(FbxLayerElementArray::eReadWriteLock, eFbxFloat);
    ASSERT_NE(raw, nullptr);
    // While the converted buffer is out, the stride is that of the lent type, 4 bytes, and it
    // returns to 8 after the release. Code that steps through the memory has to ask for it again.
    EXPECT_EQ(array.GetStride(), sizeof(float));
    float* floats = static_cast<float*>(raw);
    EXPECT_EQ(floats[0], 1.5f);
    EXPECT_EQ(floats[1], -2.25f);
    floats[0] = 4.0f;
    floats[1] = 0.5f;
    array.FbxLayerElementArray::Release(&raw, eFbxFloat);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(array.GetStride(), sizeof(double));
    EXPECT_EQ(Values(array), (std::vector<double>{4.0, 0.5}));

    // A read lock's copy does not come back, and the caller's type code
    // cannot make the copy-back read past the buffer.
    raw = array.FbxLayerElementArray::GetLocked(FbxLayerElementArray::eReadLock, eFbxInt);
    ASSERT_NE(raw, nullptr);
    // The write lands in the converted copy only, so the doubles stay as they were.
    static_cast<int*>(raw)[0] = 99;
    array.FbxLayerElementArray::Release(&raw, eFbxDouble4x4);
    EXPECT_EQ(Values(array), (std::vector<double>{4.0, 0.5}));

    // Strings are never made from raw bytes.
    EXPECT_EQ(array.FbxLayerElementArray::GetLocked(FbxLayerElementArray::eReadWriteLock, eFbxString),
              nullptr);
    // A refused conversion must leave no trace: no write flag and no changed stride, or later
    // calls would meet a lock that nobody holds.
    EXPECT_FALSE(array.IsWriteLocked());
    EXPECT_EQ(array.GetStride(), sizeof(double));
}

TEST(LayerElementArray, EmptyArraysHandOutNothingAndKeepNoLock) {
    FbxLayerElementArrayTemplate<int> array;
    for (int mode : {1, 2, 3}) {
        // Without elements there is nothing to point to, and the caller gets no pointer to
        // release. A lock that stayed behind could not be given back through Release, so none may
        // be kept.
        EXPECT_EQ(array.GetLocked(mode), nullptr) << mode;
        EXPECT_FALSE(array.IsInLockedMode());
        EXPECT_FALSE(array.IsWriteLocked());
        EXPECT_EQ(array.GetReadLockCount(), 0);
    }
}

TEST(LayerElementArray, PointerAtIsCheckedAndTyped) {
    FbxLayerElementArrayTemplate<int> array;
    Fill(array, {1, 2});
    // This points into the array's own memory, so the write below is visible at once and needs no
    // Release. Indices run from 0 to the count less one, and the type must be the stored one.
    int* second = static_cast<int*>(array.GetPointerAt(1, eFbxInt));
    ASSERT_NE(second, nullptr);
    *second = 5;
    EXPECT_EQ(array.GetAt(1), 5);
    EXPECT_EQ(array.GetPointerAt(2, eFbxInt), nullptr);
    EXPECT_EQ(array.GetPointerAt(-1, eFbxInt), nullptr);
    EXPECT_EQ(array.GetPointerAt(0, eFbxDouble), nullptr);
    EXPECT_EQ(array.GetStatus(), Status::eUnsupportedDTConversion);
}

TEST(LayerElementArray, CopyTakesCountAndValues) {
    FbxLayerElementArrayTemplate<int> from;
    Fill(from, {4, 5, 6});
    FbxLayerElementArrayTemplate<int> to;
    // The target is longer than the source, so the copy also has to shrink it from seven elements
    // to three.
    Fill(to, {1, 2, 3, 4, 5, 6, 7});
    to = from;
    EXPECT_EQ(Values(to), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(to.GetStatus(), Status::eSuccess);
    // Copying an array onto itself must not empty it before its values are read.
    testsupport::SelfAssign(to);
    EXPECT_EQ(Values(to), (std::vector<int>{4, 5, 6}));

    // A copy into a read-locked array changes nothing.
    FbxLayerElementArrayTemplate<int> locked;
    Fill(locked, {9});
    locked.ReadLock();
    locked = from;
    EXPECT_EQ(locked.GetStatus(), Status::eNoWriteLock);
    locked.ReadUnlock();
    EXPECT_EQ(Values(locked), (std::vector<int>{9}));
}

TEST(LayerElementArray, ColorsReadAsStoredAndZeroOutOfRange) {
    FbxLayerElementArrayTemplate<FbxColor> colors;
    colors.Add(FbxColor(0.25, 0.5, 0.75, 0.5));
    const FbxColor inside = FbxLayerElementArray::GetColorAt(colors, 0);
    EXPECT_EQ(inside.mGreen, 0.5);
    EXPECT_EQ(inside.mAlpha, 0.5);
    // Index 1 is one past the only colour, so all channels are zero, alpha included.
    const FbxColor outside = FbxLayerElementArray::GetColorAt(colors, 1);
    EXPECT_EQ(outside.mRed, 0.0);
    EXPECT_EQ(outside.mAlpha, 0.0);
}
