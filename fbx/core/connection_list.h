#pragma once
// The ordered list of connections of one end of a connection point. Entries
// stand in one block with a gap at the place of the latest insertion or
// removal: the next edit moves only the entries between the two places, so
// taking many entries out of the middle of a long list one after the other,
// in either direction, costs what lies between them, not the whole tail.
// Seen from outside it is a plain array: positions count the entries only,
// and order is insertion order. The capacity doubles from 1 and never
// shrinks while the list lives.
#include <cstdint>
#include <memory>

namespace fbx {

class FbxConnectionPoint;

struct FbxConnectionEntry {
    FbxConnectionPoint* peer;
    uint32_t type;
};

class FbxConnectionList {
public:
    FbxConnectionList() = default;
    FbxConnectionList(const FbxConnectionList&) = delete;
    FbxConnectionList& operator=(const FbxConnectionList&) = delete;

    int Size() const { return static_cast<int>(count_); }
    int Capacity() const { return static_cast<int>(capacity_); }
    bool Empty() const { return count_ == 0; }
    // `index` in 0..Size()-1.
    const FbxConnectionEntry& operator[](int index) const { return data_[Physical(index)]; }

    // Makes room for one more entry, so that the insertion that follows
    // cannot fail; throws std::bad_alloc when the block cannot grow.
    void ReserveOneMore();
    // Inserts before `index` (0..Size()); grows like ReserveOneMore.
    void Insert(int index, const FbxConnectionEntry& entry);
    void Append(const FbxConnectionEntry& entry) { Insert(Size(), entry); }
    void Erase(int index);
    // Moves the entry at `from` so that it stands before the entry that was
    // at `before` (0..Size()).
    void Move(int from, int before);
    void Clear() { count_ = gap_ = 0; }

    // The first position of the peer, or -1.
    int Find(const FbxConnectionPoint* peer) const;
    // The position of a peer the list holds at most once, looked for from
    // both ends and from the latest edit outwards at once: lists are emptied
    // from an end, and entries taken out one after the other stand near each
    // other.
    int FindSingle(const FbxConnectionPoint* peer) const;

private:
    uint32_t Physical(int index) const {
        const uint32_t i = static_cast<uint32_t>(index);
        return i < gap_ ? i : i + (capacity_ - count_);
    }
    void MoveGapTo(uint32_t index);
    // A block of twice the capacity, the gap kept before `gap`.
    void Grow(uint32_t gap);

    std::unique_ptr<FbxConnectionEntry[]> data_;
    uint32_t capacity_ = 0;
    uint32_t count_ = 0;
    uint32_t gap_ = 0; // entries before it stand at the start of the block, the others at its end
};

} // namespace fbx
