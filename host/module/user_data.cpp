/*
 * Stores blocks of user bytes per element in numbered slots, each slot with its own block size. A
 * slot's bytes lie element after element and grow only when something is written, so elements
 * never written take no space at the end and read as zeros. Slot numbers are positions in the list
 * plus one, and freed entries stay in place so that the other numbers remain valid.
 */
#include "host/module/user_data.h"

#include <cstring>

namespace cvhost {

namespace {

// Subtracting the offset, already known to lie within the block, avoids the overflow that offset +
// size could cause.
bool RangeFits(int blockSize, int element, int offset, int size) {
    return element >= 0 && offset >= 0 && size >= 0 && offset <= blockSize && size <= blockSize - offset;
}

} // namespace

int UserDataSlots::Alloc(int size) {
    if (size <= 0)
        return 0;
    Slot slot;
    slot.size = size;
    slots_.push_back(std::move(slot));
    // The size after the insertion is the new slot's number, so the first slot is 1 and 0 can
    // stand for failure.
    return static_cast<int>(slots_.size());
}

void UserDataSlots::Free(int slot) {
    if (Find(slot) == nullptr)
        return;
    Slot& s = slots_[static_cast<size_t>(slot - 1)];
    // A size of zero marks the slot as freed, and Find then reports it as absent.
    s.size = 0;
    // Swapping with an empty vector gives the memory back, which clear would not guarantee.
    std::vector<unsigned char>().swap(s.bytes);
}

const UserDataSlots::Slot* UserDataSlots::Find(int slot) const {
    if (slot < 1 || static_cast<size_t>(slot) > slots_.size())
        return nullptr;
    const Slot& s = slots_[static_cast<size_t>(slot - 1)];
    return s.size > 0 ? &s : nullptr;
}

bool UserDataSlots::Read(int slot, int element, void* data, int offset, int size) const {
    const Slot* s = Find(slot);
    if (s == nullptr || data == nullptr || !RangeFits(s->size, element, offset, size))
        return false;
    // With blocks of 8 bytes, element 2 at offset 4 starts at byte 20.
    size_t start = static_cast<size_t>(element) * static_cast<size_t>(s->size) + static_cast<size_t>(offset);
    unsigned char* out = static_cast<unsigned char*>(data);
    for (int i = 0; i < size; ++i) {
        size_t at = start + static_cast<size_t>(i);
        out[i] = at < s->bytes.size() ? s->bytes[at] : 0;
    }
    return true;
}

bool UserDataSlots::Write(int slot, int element, const void* data, int offset, int size) {
    const Slot* found = Find(slot);
    if (found == nullptr || data == nullptr || !RangeFits(found->size, element, offset, size))
        return false;
    Slot& s = slots_[static_cast<size_t>(slot - 1)];
    size_t blockSize = static_cast<size_t>(s.size);
    // Grows to whole blocks: writing element 2 of 8-byte blocks needs 24 bytes, and elements
    // skipped on the way are zeroed. A write of size 0 also reserves its block.
    size_t end = (static_cast<size_t>(element) + 1) * blockSize;
    if (s.bytes.size() < end)
        s.bytes.resize(end, 0);
    if (size > 0)
        std::memcpy(s.bytes.data() + static_cast<size_t>(element) * blockSize + static_cast<size_t>(offset),
                    data, static_cast<size_t>(size));
    return true;
}

void UserDataSlots::RemoveElements(const std::vector<bool>& removed) {
    for (Slot& s : slots_) {
        if (s.size == 0)
            continue;
        size_t blockSize = static_cast<size_t>(s.size);
        // Only stored blocks need moving; flags beyond them have no effect, and blocks beyond the
        // flags are kept.
        size_t stored = s.bytes.size() / blockSize;
        std::vector<unsigned char> kept;
        kept.reserve(s.bytes.size());
        for (size_t e = 0; e < stored; ++e) {
            if (e < removed.size() && removed[e])
                continue;
            kept.insert(kept.end(), s.bytes.begin() + static_cast<std::ptrdiff_t>(e * blockSize),
                        s.bytes.begin() + static_cast<std::ptrdiff_t>((e + 1) * blockSize));
        }
        s.bytes.swap(kept);
    }
}

void UserDataSlots::CopyElement(int target, int source) {
    if (target < 0 || source < 0 || target == source)
        return;
    for (Slot& s : slots_) {
        if (s.size == 0)
            continue;
        size_t blockSize = static_cast<size_t>(s.size);
        // Starts as zeros, so copying from an element that was never written clears the target.
        // The separate buffer also keeps the data valid when the resize below moves the bytes.
        std::vector<unsigned char> block(blockSize, 0);
        size_t from = static_cast<size_t>(source) * blockSize;
        if (from + blockSize <= s.bytes.size())
            std::memcpy(block.data(), s.bytes.data() + from, blockSize);
        size_t to = static_cast<size_t>(target) * blockSize;
        if (s.bytes.size() < to + blockSize)
            s.bytes.resize(to + blockSize, 0);
        std::memcpy(s.bytes.data() + to, block.data(), blockSize);
    }
}

} // namespace cvhost
