#pragma once
// Blocks of bytes that a plug-in keeps on a host object or material, either
// one block per slot or one block per slot and element (vertex or face).
// Slots are numbered from 1; 0 is never a slot. Blocks start zero-filled.
#include <vector>

namespace cvhost {

class UserDataSlots {
public:
    // A new slot of `size` bytes per element; 0 when size is not positive.
    int Alloc(int size);
    void Free(int slot);

    // Copy `size` bytes at `offset` of the element's block; false (and
    // nothing copied) when the slot is unknown or the range leaves the block.
    bool Read(int slot, int element, void* data, int offset, int size) const;
    bool Write(int slot, int element, const void* data, int offset, int size);

    // Element numbering follows the owner's: drop the removed elements,
    // copy one element's blocks over another's.
    void RemoveElements(const std::vector<bool>& removed);
    void CopyElement(int target, int source);

private:
    struct Slot {
        int size = 0;                     // 0: freed
        std::vector<unsigned char> bytes; // element e at e * size, grown on write
    };
    const Slot* Find(int slot) const;
    std::vector<Slot> slots_; // slot n at n - 1
};

} // namespace cvhost
