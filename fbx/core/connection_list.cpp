/*
 * Implements an ordered array of connections as a gap buffer. An edit first brings the gap to its
 * position, through MoveGapTo or, when the block is full, through Grow; an insertion then fills
 * the gap's first slot and a removal widens the gap by one. Searches read the two runs around the
 * gap directly.
 */
#include "fbx/core/connection_list.h"

#include <cstring>
#include <limits>
#include <new>

namespace fbx {

void FbxConnectionList::MoveGapTo(uint32_t index) {
    const uint32_t gapLength = capacity_ - count_;
    if (gapLength != 0) {
        FbxConnectionEntry* block = data_.get();
        if (index < gap_)
            std::memmove(block + index + gapLength, block + index, (gap_ - index) * sizeof *block);
        else if (index > gap_)
            std::memmove(block + gap_, block + gap_ + gapLength, (index - gap_) * sizeof *block);
    }
    // On a full block the gap has no length, so only its position is recorded.
    gap_ = index;
}

void FbxConnectionList::Grow(uint32_t gap) {
    constexpr uint32_t kLargest = static_cast<uint32_t>(std::numeric_limits<int>::max());
    if (capacity_ >= kLargest)
        throw std::bad_alloc();
    const uint32_t capacity = capacity_ == 0 ? 1 : (capacity_ > kLargest / 2 ? kLargest : capacity_ * 2);
    std::unique_ptr<FbxConnectionEntry[]> block(new FbxConnectionEntry[capacity]);
    for (uint32_t i = 0; i < gap; ++i)
        block[i] = (*this)[static_cast<int>(i)];
    // With 4 entries in a block of 4 and the gap wanted at 1, the new block holds 8 and the tail
    // starts at 5, leaving 1 to 4 free.
    const uint32_t tail = capacity - (count_ - gap);
    for (uint32_t i = gap; i < count_; ++i)
        block[tail + (i - gap)] = (*this)[static_cast<int>(i)];
    // The members change only after the copying, because operator[] above still reads the old
    // block through the old gap.
    data_ = std::move(block);
    capacity_ = capacity;
    gap_ = gap;
}

void FbxConnectionList::ReserveOneMore() {
    if (count_ == capacity_)
        Grow(gap_);
}

void FbxConnectionList::Insert(int index, const FbxConnectionEntry& entry) {
    const uint32_t at = static_cast<uint32_t>(index);
    if (count_ == capacity_)
        Grow(at);
    else
        MoveGapTo(at);
    data_[gap_++] = entry;
    ++count_;
}

void FbxConnectionList::Erase(int index) {
    MoveGapTo(static_cast<uint32_t>(index));
    --count_; // the entry just past the gap joins it
}

void FbxConnectionList::Move(int from, int before) {
    if (before == from || before == from + 1)
        return;
    // Copied, because the erase and the insertion may overwrite its slot. Moving 1 before 4
    // inserts at 3, as the erase lowered the later positions by one.
    const FbxConnectionEntry moved = (*this)[from];
    Erase(from);
    Insert(before > from ? before - 1 : before, moved); // the erase left room
}

int FbxConnectionList::Find(const FbxConnectionPoint* peer) const {
    const FbxConnectionEntry* block = data_.get();
    for (uint32_t i = 0; i < gap_; ++i)
        if (block[i].peer == peer)
            return static_cast<int>(i);
    const uint32_t gapLength = capacity_ - count_;
    for (uint32_t i = gap_; i < count_; ++i)
        if (block[i + gapLength].peer == peer)
            return static_cast<int>(i);
    return -1;
}

// With a repeated peer the result could be a position other than the first.
int FbxConnectionList::FindSingle(const FbxConnectionPoint* peer) const {
    const int n = Size();
    const int gap = static_cast<int>(gap_);
    const FbxConnectionEntry* block = data_.get();
    const uint32_t gapLength = capacity_ - count_;
    // The walks from the two ends meet halfway; the two from the gap only
    // shorten the search.
    for (int k = 0, lo = 0, hi = n - 1; lo <= hi; ++k, ++lo, --hi) {
        if ((*this)[hi].peer == peer)
            return hi;
        if ((*this)[lo].peer == peer)
            return lo;
        const int before = gap - 1 - k, after = gap + k;
        if (before >= 0 && block[before].peer == peer)
            return before;
        if (after < n && block[static_cast<uint32_t>(after) + gapLength].peer == peer)
            return after;
    }
    return -1;
}

} // namespace fbx
