#pragma once
// A page of typed, hierarchical property entries under integer ids, with
// inheritance: an instance page starts empty, shows every entry of the page
// it is an instance of, and holds only what is changed on it. Ids are drawn
// from a counter shared by a page and every page made from it, so a child
// always has a larger id than its parent. Id 0 is the root; -1 is "none".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fbx/core/connection_point.h"
#include "fbx/core/fbx_types.h"
#include "fbx/core/symbol.h"
#include "fbx/core/type_conversion.h"

namespace fbx {

class FbxPropertyOwner;
class FbxPropertyPage;

// Flag bits of a property; a page fixes the bits in `mask` and inherits the
// others from its instance-of page.
struct FbxPropertyFlags {
    enum EFlags : uint32_t {
        eNone = 0,
        eClassDefined = 0x1,
        eAnimatable = 0x2,
        eAnimated = 0x4,
        eImported = 0x8,
        eUserDefined = 0x10,
        eHidden = 0x20,
        eNotSavable = 0x40,
        eLockedMember0 = 0x80,
        eLockedAll = 0x780,
        eMutedMember0 = 0x800,
        eMutedAll = 0x7800,
        eAllFlags = 0x7FFFFF,
    };
    uint32_t value = 0;
    uint32_t mask = 0;
};

// Whether a page holds a thing itself (override) or takes it from the page
// it is an instance of (inherit).
enum EFbxInheritType { eFbxOverride = 0, eFbxInherit = 1 };

// Shared, reference-counted records of an entry; defined in the .cpp.
struct FbxPropertyInfo;
struct FbxPropertyValue;
struct FbxPropertyConnection;

class FbxPropertyPage {
public:
    // Page construction; each answers the new page, whose root is id 0.
    static FbxPropertyPage* CreatePage(const char* name, EFbxType type);
    static FbxPropertyPage* CreateDataTypePage(const char* name, FbxPropertyPage* baseDataType);
    static FbxPropertyPage* CreatePageInstanceOf(FbxPropertyPage* instanceOf);
    void DestroyPage(); // instances first receive what they inherit through this page

    FbxPropertyPage(const FbxPropertyPage&) = delete;
    FbxPropertyPage& operator=(const FbxPropertyPage&) = delete;

    FbxPropertyOwner* GetOwner() const { return owner_; }
    void SetOwner(FbxPropertyOwner* owner) { owner_ = owner; }
    FbxPropertyPage* GetInstanceOf() const { return instanceOf_; }
    int GetInstanceCount() const { return static_cast<int>(instances_.size()); }
    FbxPropertyPage* GetInstance(int i) const;

    // Entries. Every call on an id found nowhere answers -1, false, 0, "" or
    // null and changes nothing.
    int AddWithTypeCode(int parentId, const char* name, EFbxType type);
    int AddWithDataType(int parentId, const char* name, FbxPropertyPage* dataType);
    bool Exists(int id) const;
    bool Destroy(int id); // id 0 is refused: destroy the page with DestroyPage

    int GetParent(int id) const;
    int GetChild(int id) const;
    int GetSibling(int id) const;
    int GetFirstDescendent(int id) const;
    int GetNextDescendent(int ancestor, int id) const;
    bool IsDescendentOf(int id, int ancestor) const;
    int GetNextId(int id) const;
    int Find(int parentId, std::string_view name, const FbxPropertyPage* dataType, bool caseSensitive) const;
    int FindHierarchical(int parentId, std::string_view path, const FbxPropertyPage* dataType,
                         bool caseSensitive, std::string_view separators) const;

    // Info (name, label, type and extras). Setters change only this page:
    // an inherited info is copied into the page first.
    FbxSymbol GetName(int id) const;
    FbxSymbol GetLabel(int id) const;
    bool SetLabel(int id, const char* label);
    EFbxType GetType(int id) const;
    FbxPropertyPage* GetDataType(int id) const;
    void* GetUserData(int id) const;
    bool SetUserData(int id, void* data);
    int AddEnumValue(int id, const char* text);
    bool RemoveEnumValue(int id, int index);
    int GetEnumCount(int id) const;
    const char* GetEnumValue(int id, int index) const; // null when out of range
    bool HasMinLimit(int id) const;
    bool GetMinLimit(int id, void* out, EFbxType outType) const;
    bool SetMinLimit(int id, const void* value, EFbxType valueType);
    bool HasMaxLimit(int id) const;
    bool GetMaxLimit(int id, void* out, EFbxType outType) const;
    bool SetMaxLimit(int id, const void* value, EFbxType valueType);

    // Values convert to and from the caller's type on every read and write.
    bool GetValue(int id, void* out, EFbxType outType) const;
    bool SetValue(int id, const void* value, EFbxType valueType, bool checkEquality);
    EFbxInheritType GetValueInheritType(int id, bool checkReferences) const;

    uint32_t GetFlags(int id) const;
    bool ModifyFlag(int id, uint32_t bits, bool set);
    EFbxInheritType GetFlagsInheritType(int id, uint32_t bit, bool checkReferences) const;

    // The connection point of an id on this page; connections are never
    // inherited. GetConnectionPoint makes the record on first use.
    FbxConnectionPoint* GetConnectionPoint(int id);
    FbxConnectionPoint* FindConnectionPoint(int id) const;
    // The page and id whose connection point this is; false for a point that
    // belongs to no property (a view, a free point).
    static bool FromConnectionPoint(const FbxConnectionPoint* point, FbxPropertyPage*& page, int& id);

    // The name lookup cache: opened by the first user, freed by the last.
    // A page that has added no names of its own uses the index of the page
    // it inherits them from instead of building one, also when it is closed.
    void BeginNameIndex();
    void EndNameIndex();
    bool HasNameIndex() const { return nameIndex_ != nullptr; }

    // Completion of a class template: the info, value and flags this page
    // holds move to its instance-of page, and this page inherits them.
    void MoveOwnDataToTemplate();

    int GetOwnEntryCount() const; // entries this page holds itself

private:
    struct Entry;
    struct IdCounter;
    struct NameIndex;
    class Cursor;

    FbxPropertyPage(FbxPropertyPage* instanceOf, IdCounter* counter);
    ~FbxPropertyPage();

    int Add(int parentId, FbxPropertyInfo* info, FbxPropertyValue* value, bool copyChildren);
    Entry* OwnEntry(int id);
    const Entry* OwnEntry(int id) const;
    Entry& OwnEntryForWrite(int id, int parentId);
    void EraseIfEmpty(int id);
    const Entry* Nearest(int id, const FbxPropertyPage** where = nullptr) const;
    FbxPropertyInfo* FindInfo(int id) const;
    FbxPropertyValue* FindValue(int id) const;
    FbxPropertyInfo* InfoForWrite(int id);
    uint32_t EffectiveFlags(int id) const;
    bool NameMatches(const FbxPropertyInfo* info, std::string_view name, FbxSymbol symbol,
                     bool caseSensitive) const;
    int ScanChildren(int parentId, std::string_view name, FbxSymbol symbol, const FbxPropertyPage* dataType,
                     bool caseSensitive) const;
    void BuildNameIndex();
    const NameIndex* BorrowedNameIndex() const;
    void IndexInsert(int parentId, FbxSymbol name, int id);
    void IndexErase(int parentId, FbxSymbol name, int id);
    void TakeInheritedFrom(const FbxPropertyPage& page);

    std::vector<Entry> entries_; // ascending ids
    FbxPropertyPage* instanceOf_ = nullptr;
    std::vector<FbxPropertyPage*> instances_;
    std::size_t instanceSlot_ = 0; // this page's place in its instance-of page's instances_
    FbxPropertyOwner* owner_ = nullptr;
    IdCounter* counter_ = nullptr;
    std::unique_ptr<NameIndex> nameIndex_;
    int lookupUsers_ = 0;
    bool addedOwn_ = false; // this page has added entries of its own
};

} // namespace fbx
