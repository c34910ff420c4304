#pragma once
// The pair {page, id} that names one property entry, with the page
// operations for that id and no notifications. The default handle is
// {null, -1}; a handle does not keep its page alive.
#include <string_view>

#include "fbx/core/property_page.h"

namespace fbx {

class FbxPropertyOwner;

class FbxPropertyHandle {
public:
    FbxPropertyHandle() = default;
    FbxPropertyHandle(FbxPropertyPage* page, int id) : page_(page), id_(page ? id : -1) {}

    static FbxPropertyHandle CreatePage(const char* name, EFbxType type);
    static FbxPropertyHandle CreateDataTypePage(const char* name, const FbxPropertyHandle& baseDataType);
    static FbxPropertyHandle CreatePageInstanceOf(const FbxPropertyHandle& instanceOf);
    // The handle of the property whose connection point this is; invalid for
    // views and free points.
    static FbxPropertyHandle FromConnectionPoint(const FbxConnectionPoint* point);

    bool IsValid() const { return page_ && id_ != -1; }
    FbxPropertyPage* GetPage() const { return page_; }
    int GetId() const { return id_; }
    friend bool operator==(const FbxPropertyHandle& a, const FbxPropertyHandle& b) {
        return a.page_ == b.page_ && a.id_ == b.id_;
    }
    friend bool operator!=(const FbxPropertyHandle& a, const FbxPropertyHandle& b) { return !(a == b); }

    const char* GetName() const;
    const char* GetLabel() const;
    bool SetLabel(const char* label);
    FbxPropertyHandle GetDataType() const; // {data-type page, 0}, invalid for a bare type code
    EFbxType GetType() const;
    uint32_t GetFlags() const;
    bool ModifyFlag(uint32_t bits, bool set);
    EFbxInheritType GetFlagsInheritType(uint32_t bit, bool checkReferences) const;
    void* GetUserDataPtr() const;
    bool SetUserDataPtr(void* data);
    int AddEnumValue(const char* text);
    bool RemoveEnumValue(int index);
    int GetEnumCount() const;
    const char* GetEnumValue(int index) const; // "" when out of range
    bool HasMinLimit() const;
    bool GetMinLimit(void* out, EFbxType outType) const;
    bool SetMinLimit(const void* value, EFbxType valueType);
    bool HasMaxLimit() const;
    bool GetMaxLimit(void* out, EFbxType outType) const;
    bool SetMaxLimit(const void* value, EFbxType valueType);
    bool GetValue(void* out, EFbxType outType) const;
    bool SetValue(const void* value, EFbxType valueType, bool checkEquality);
    EFbxInheritType GetValueInheritType(bool checkReferences) const;

    FbxPropertyHandle GetParent() const;
    FbxPropertyHandle GetChild() const;
    FbxPropertyHandle GetSibling() const;
    FbxPropertyHandle GetFirstDescendent() const;
    FbxPropertyHandle GetNextDescendent(const FbxPropertyHandle& after) const;
    FbxPropertyHandle Find(std::string_view name, bool caseSensitive) const;
    FbxPropertyHandle FindWithType(std::string_view name, const FbxPropertyHandle& dataType,
                                   bool caseSensitive) const;
    FbxPropertyHandle FindHierarchical(std::string_view path, bool caseSensitive) const;
    FbxPropertyHandle CreateChild(const char* name, const FbxPropertyHandle& dataType);
    bool Destroy(); // the root destroys the whole page; the handle becomes invalid

    void BeginPropertyLookupCache() const;
    void EndPropertyLookupCache() const;

    void SetOwner(FbxPropertyOwner* owner);
    FbxPropertyOwner* GetOwner() const;
    bool IsAReferenceTo() const;
    FbxPropertyOwner* GetReferenceTo() const;
    int GetReferencedByCount() const;
    FbxPropertyOwner* GetReferencedBy(int index) const;

    // Connections, without the owners' events; a filter selects the view
    // that counts and indexes read.
    bool ConnectSrc(const FbxPropertyHandle& src, uint32_t type);
    bool ConnectDst(const FbxPropertyHandle& dst, uint32_t type);
    bool DisconnectSrc(const FbxPropertyHandle& src);
    bool DisconnectDst(const FbxPropertyHandle& dst);
    bool IsConnectedSrc(const FbxPropertyHandle& src) const;
    bool IsConnectedDst(const FbxPropertyHandle& dst) const;
    int GetSrcCount(FbxConnectionPointFilter* filter) const;
    int GetDstCount(FbxConnectionPointFilter* filter) const;
    FbxPropertyHandle GetSrc(FbxConnectionPointFilter* filter, int index) const;
    FbxPropertyHandle GetDst(FbxConnectionPointFilter* filter, int index) const;

private:
    FbxPropertyPage* page_ = nullptr;
    int id_ = -1;
};

} // namespace fbx
