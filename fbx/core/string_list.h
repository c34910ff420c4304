#pragma once
// An ordered list of strings, each with a pointer-sized value (UV set names,
// type names). Items keep their address while the list changes around them.
#include <cstdint>
#include <memory>
#include <vector>

#include "fbx/core/fbx_types.h"

namespace fbx {

struct FbxStringListItem {
    FbxStringListItem() = default;
    FbxStringListItem(const char* string, std::uintptr_t reference)
        : mString(string ? string : ""), mReference(reference) {}

    FbxString mString;
    std::uintptr_t mReference = 0;
};

template <class Item> class FbxStringListT {
public:
    FbxStringListT() = default;
    FbxStringListT(const FbxStringListT& other) { *this = other; }
    // Copies of the other list's strings and values, in order.
    FbxStringListT& operator=(const FbxStringListT& other);
    virtual ~FbxStringListT() = default;

    // False for an index outside the list.
    virtual bool SetStringAt(int index, const char* string);
    // Inserts at the index clamped to the count; the new position, or -1 for
    // a negative index or a failed allocation.
    virtual int InsertAt(int index, const char* string, std::uintptr_t value = 0);
    // Nothing for an index outside the list.
    virtual void RemoveAt(int index);
    virtual void Clear();
    // Appends every string to the text, separated by "~".
    virtual void GetText(FbxString& text) const;
    // Replaces the list by the pieces of the text between "~" (each with
    // value 0); nothing follows a final "~". The position of the last piece
    // added, -1 when none was.
    virtual int SetText(const char* text);

    int Add(const char* string, std::uintptr_t value = 0) { return InsertAt(GetCount(), string, value); }
    int GetCount() const { return static_cast<int>(items_.size()); }
    // Null for an index outside the list.
    const char* GetStringAt(int index) const;
    Item* GetItemAt(int index) const;

protected:
    bool InRange(int index) const { return index >= 0 && index < GetCount(); }

    std::vector<std::unique_ptr<Item>> items_;
};

class FbxStringList : public FbxStringListT<FbxStringListItem> {};

extern template class FbxStringListT<FbxStringListItem>;

} // namespace fbx
