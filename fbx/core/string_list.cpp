/*
 * Holds each string in an item allocated on its own, so growing or shifting the vector moves
 * pointers and leaves item addresses alone. Copying and SetText both empty the list and refill it
 * through InsertAt. GetText and SetText join and split at "~" without escaping, so a string that
 * contains one comes back as several.
 */
#include "fbx/core/string_list.h"

#include <cstring>
#include <new>

namespace fbx {

template <class Item> FbxStringListT<Item>& FbxStringListT<Item>::operator=(const FbxStringListT& other) {
    // Without this test, Clear would empty the source before it is copied.
    if (this == &other)
        return *this;
    Clear();
    for (const std::unique_ptr<Item>& item : other.items_)
        InsertAt(GetCount(), item->mString.c_str(), item->mReference);
    return *this;
}

template <class Item> bool FbxStringListT<Item>::SetStringAt(int index, const char* string) {
    if (!InRange(index))
        return false;
    items_[static_cast<size_t>(index)]->mString = string ? string : "";
    return true;
}

template <class Item>
int FbxStringListT<Item>::InsertAt(int index, const char* string, std::uintptr_t value) {
    if (index < 0)
        return -1;
    if (index > GetCount())
        index = GetCount();
    try {
        // Running out of memory for the item or for the vector's growth is reported as -1, with
        // the list as it was.
        items_.insert(items_.begin() + index, std::make_unique<Item>(string, value));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return index;
}

template <class Item> void FbxStringListT<Item>::RemoveAt(int index) {
    if (InRange(index))
        items_.erase(items_.begin() + index);
}

template <class Item> void FbxStringListT<Item>::Clear() {
    items_.clear();
    // clear() alone keeps the vector's capacity; this asks for it to be released.
    items_.shrink_to_fit();
}

template <class Item> void FbxStringListT<Item>::GetText(FbxString& text) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        // Earlier content of the text gets no separator: "x" with items "a" and "b" becomes
        // "xa~b".
        if (i > 0)
            text += '~';
        text += items_[i]->mString;
    }
}

template <class Item> int FbxStringListT<Item>::SetText(const char* text) {
    // The text must not point into this list's own strings, since they are freed here before it is
    // read.
    Clear();
    int last = -1;
    if (!text)
        return last;
    const char* piece = text;
    // Empty pieces before a "~" count: "a~~b~" gives "a", "" and "b" and returns 2.
    while (*piece) {
        const char* tilde = std::strchr(piece, '~');
        const size_t length = tilde ? static_cast<size_t>(tilde - piece) : std::strlen(piece);
        last = InsertAt(GetCount(), FbxString(piece, length).c_str(), 0);
        if (!tilde)
            break;
        piece = tilde + 1;
    }
    return last;
}

template <class Item> const char* FbxStringListT<Item>::GetStringAt(int index) const {
    return InRange(index) ? items_[static_cast<size_t>(index)]->mString.c_str() : nullptr;
}

template <class Item> Item* FbxStringListT<Item>::GetItemAt(int index) const {
    return InRange(index) ? items_[static_cast<size_t>(index)].get() : nullptr;
}

// Generates the members here, as the header's extern template declaration keeps including files
// from doing so.
template class FbxStringListT<FbxStringListItem>;

} // namespace fbx
