#pragma once
// A property: a named, typed, hierarchical value on a page, reached through
// a copyable handle {page, id}. Reads and writes go through the page's
// owner, which may refuse them and hears of every change once constructed;
// typed writes compare with the inherited value first.
#include <string>
#include <string_view>

#include "fbx/core/data_type.h"
#include "fbx/core/date_time.h"
#include "fbx/core/distance.h"
#include "fbx/core/fbx_blob.h"
#include "fbx/core/fbx_time.h"
#include "fbx/core/fbx_types.h"
#include "fbx/core/half_float.h"
#include "fbx/core/property_handle.h"

namespace fbx {

class FbxAnimCurve;
class FbxAnimCurveNode;
class FbxAnimLayer;
class FbxCriteria;
class FbxObject;
class FbxPropertyOwner;

// The type code a typed read or write of T names. Enums are read and
// written as FbxInt; references have no typed access.
template <typename T> struct FbxPropertyTypeCode;
#define FBX_PROPERTY_TYPE_CODE(T, code)                                                                      \
    template <> struct FbxPropertyTypeCode<T> { static constexpr EFbxType value = code; };
FBX_PROPERTY_TYPE_CODE(FbxChar, eFbxChar)
FBX_PROPERTY_TYPE_CODE(FbxUChar, eFbxUChar)
FBX_PROPERTY_TYPE_CODE(FbxShort, eFbxShort)
FBX_PROPERTY_TYPE_CODE(FbxUShort, eFbxUShort)
FBX_PROPERTY_TYPE_CODE(FbxUInt, eFbxUInt)
FBX_PROPERTY_TYPE_CODE(FbxLongLong, eFbxLongLong)
FBX_PROPERTY_TYPE_CODE(FbxULongLong, eFbxULongLong)
FBX_PROPERTY_TYPE_CODE(FbxBool, eFbxBool)
FBX_PROPERTY_TYPE_CODE(FbxInt, eFbxInt)
FBX_PROPERTY_TYPE_CODE(FbxFloat, eFbxFloat)
FBX_PROPERTY_TYPE_CODE(FbxDouble, eFbxDouble)
FBX_PROPERTY_TYPE_CODE(FbxDouble2, eFbxDouble2)
FBX_PROPERTY_TYPE_CODE(FbxDouble3, eFbxDouble3)
FBX_PROPERTY_TYPE_CODE(FbxDouble4, eFbxDouble4)
FBX_PROPERTY_TYPE_CODE(FbxDouble4x4, eFbxDouble4x4)
FBX_PROPERTY_TYPE_CODE(FbxString, eFbxString)
FBX_PROPERTY_TYPE_CODE(FbxTime, eFbxTime)
FBX_PROPERTY_TYPE_CODE(FbxHalfFloat, eFbxHalfFloat)
FBX_PROPERTY_TYPE_CODE(FbxBlob, eFbxBlob)
FBX_PROPERTY_TYPE_CODE(FbxDistance, eFbxDistance)
FBX_PROPERTY_TYPE_CODE(FbxDateTime, eFbxDateTime)
#undef FBX_PROPERTY_TYPE_CODE

class FbxProperty {
public:
    FbxProperty() = default;
    explicit FbxProperty(const FbxPropertyHandle& handle) : handle_(handle) {}
    // A new child of `parent`, with the label set when one is given.
    FbxProperty(const FbxProperty& parent, const char* name, const FbxDataType& type,
                const char* label = nullptr);
    FbxProperty(const FbxProperty&) = default;
    FbxProperty& operator=(const FbxProperty&) = default;

    // With checkExisting, a child of that name (found case-sensitively) is
    // answered as it is, whatever its data type, and *wasFound is set.
    static FbxProperty Create(const FbxProperty& parent, const FbxDataType& type, const char* name,
                              const char* label = "", bool checkExisting = true, bool* wasFound = nullptr);
    // A new child with the source's name, data type, label, limits, flags
    // and enum items, but not its value.
    static FbxProperty CreateFromProperty(const FbxProperty& parent, const FbxProperty& source,
                                          bool checkExisting = true);
    // Create under the object's root property.
    static FbxProperty CreateInObject(FbxObject* object, const FbxDataType& type, const char* name,
                                      const char* label = "", bool checkExisting = true,
                                      bool* wasFound = nullptr);
    // Copies of the source's children (definitions and values) under the
    // destination, reference-typed children left out; children that exist
    // by name are reused.
    static void CopyChildren(const FbxProperty& destination, const FbxProperty& source);

    bool Destroy(); // disconnects every source and destination with the owners' events first
    bool DestroyRecursively();
    bool DestroyChildren();

    bool IsValid() const { return handle_.IsValid(); }
    const FbxPropertyHandle& GetHandle() const { return handle_; }
    FbxPropertyOwner* GetOwner() const { return handle_.GetOwner(); }
    FbxObject* GetFbxObject() const; // null for template and data-type properties
    bool IsRoot() const { return handle_.IsValid() && handle_.GetId() == 0; }
    friend bool operator==(const FbxProperty& a, const FbxProperty& b) { return a.handle_ == b.handle_; }
    friend bool operator!=(const FbxProperty& a, const FbxProperty& b) { return a.handle_ != b.handle_; }

    std::string GetName() const; // the owner's name for an owner's root
    std::string GetHierarchicalName() const;
    std::string GetLabel(bool useNameWhenEmpty = false) const;
    bool SetLabel(const char* label) { return handle_.SetLabel(label); }
    FbxDataType GetPropertyDataType() const;
    EFbxType GetType() const { return handle_.GetType(); }

    FbxProperty GetParent() const { return FbxProperty(handle_.GetParent()); }
    FbxProperty GetChild() const { return FbxProperty(handle_.GetChild()); }
    FbxProperty GetSibling() const { return FbxProperty(handle_.GetSibling()); }
    FbxProperty GetFirstDescendent() const { return FbxProperty(handle_.GetFirstDescendent()); }
    FbxProperty GetNextDescendent(const FbxProperty& after) const {
        return FbxProperty(handle_.GetNextDescendent(after.handle_));
    }
    FbxProperty Find(std::string_view name, bool caseSensitive = true) const {
        return FbxProperty(handle_.Find(name, caseSensitive));
    }
    FbxProperty FindHierarchical(std::string_view path, bool caseSensitive = true) const {
        return FbxProperty(handle_.FindHierarchical(path, caseSensitive));
    }
    void BeginPropertyLookupCache() const { handle_.BeginPropertyLookupCache(); }
    void EndPropertyLookupCache() const { handle_.EndPropertyLookupCache(); }

    bool SetValue(const void* value, EFbxType valueType, bool checkEquality);
    bool GetValue(void* out, EFbxType outType) const;
    template <typename T> T Get() const {
        T value{};
        GetValue(&value, FbxPropertyTypeCode<T>::value);
        return value;
    }
    template <typename T> bool Set(const T& value) {
        return SetValue(&value, FbxPropertyTypeCode<T>::value, true);
    }

    EFbxInheritType GetValueInheritType() const { return handle_.GetValueInheritType(false); }
    bool IsValueOverridden() const { return handle_.GetValueInheritType(true) != eFbxInherit; }
    bool CompareValue(const FbxProperty& other) const;
    bool CopyValue(const FbxProperty& other);

    bool ModifyFlag(uint32_t bits, bool set) { return handle_.ModifyFlag(bits, set); }
    bool GetFlag(uint32_t bits) const { return (handle_.GetFlags() & bits) != 0; }
    uint32_t GetFlags() const { return handle_.GetFlags(); }
    bool IsFlagOverridden(uint32_t bit) const {
        return handle_.GetFlagsInheritType(bit, true) == eFbxOverride;
    }

    bool SetMinLimit(double value) { return handle_.SetMinLimit(&value, eFbxDouble); }
    bool SetMaxLimit(double value) { return handle_.SetMaxLimit(&value, eFbxDouble); }
    bool HasMinLimit() const { return handle_.HasMinLimit(); }
    bool HasMaxLimit() const { return handle_.HasMaxLimit(); }
    double GetMinLimit() const; // 0 when none is stored
    double GetMaxLimit() const;

    int AddEnumValue(const char* text) { return handle_.AddEnumValue(text); }
    bool RemoveEnumValue(int index) { return handle_.RemoveEnumValue(index); }
    int GetEnumCount() const { return handle_.GetEnumCount(); }
    const char* GetEnumValue(int index) const { return handle_.GetEnumValue(index); }
    void* GetUserDataPtr() const { return handle_.GetUserDataPtr(); }
    bool SetUserDataPtr(void* data) { return handle_.SetUserDataPtr(data); }

    // The owner's consent and notices; true without asking for a property
    // without owner or of an owner still under construction.
    bool NotifySetRequest();
    bool NotifySet();
    bool NotifyGet() const;

    // Connections, with both owners asked and told. A property without
    // owner consents. An unset group of the type gets its default bit.
    static uint32_t CompleteConnectionType(uint32_t type);
    bool ConnectSrc(const FbxProperty& src, uint32_t type = 0);
    bool ConnectDst(const FbxProperty& dst, uint32_t type = 0);
    bool DisconnectSrc(const FbxProperty& src);
    bool DisconnectDst(const FbxProperty& dst);
    bool DisconnectAllSrc();
    bool DisconnectAllDst();
    bool IsConnectedSrc(const FbxProperty& src) const { return handle_.IsConnectedSrc(src.handle_); }
    bool IsConnectedDst(const FbxProperty& dst) const { return handle_.IsConnectedDst(dst.handle_); }
    int GetSrcCount(FbxConnectionPointFilter* filter = nullptr) const { return handle_.GetSrcCount(filter); }
    int GetDstCount(FbxConnectionPointFilter* filter = nullptr) const { return handle_.GetDstCount(filter); }
    FbxProperty GetSrc(int index) const { return FbxProperty(handle_.GetSrc(nullptr, index)); }
    FbxProperty GetDst(int index) const { return FbxProperty(handle_.GetDst(nullptr, index)); }
    FbxProperty GetSrc(FbxConnectionPointFilter* filter, int index) const {
        return FbxProperty(handle_.GetSrc(filter, index));
    }
    FbxProperty GetDst(FbxConnectionPointFilter* filter, int index) const {
        return FbxProperty(handle_.GetDst(filter, index));
    }

    // Ends selected by a criteria; a null criteria selects nothing.
    int GetSrcCount(const FbxCriteria& criteria) const;
    int GetDstCount(const FbxCriteria& criteria) const;
    FbxProperty GetSrc(const FbxCriteria& criteria, int index) const;
    FbxProperty GetDst(const FbxCriteria& criteria, int index) const;
    // The first source from startIndex among those selected whose name is
    // exactly `name`.
    FbxProperty FindSrc(const FbxCriteria& criteria, const char* name, int startIndex = 0) const;

    bool ConnectSrcProperty(const FbxProperty& property) { return ConnectSrc(property, 0); }
    bool IsConnectedSrcProperty(const FbxProperty& property) const { return IsConnectedSrc(property); }
    // Destinations that are not an object's root property.
    int GetDstPropertyCount() const;
    FbxProperty GetDstProperty(int index = 0) const;

    // Objects at the other end, through their root properties.
    bool ConnectSrcObject(FbxObject* object, uint32_t type = 0);
    bool DisconnectSrcObject(FbxObject* object);
    bool IsConnectedSrcObject(const FbxObject* object) const;
    bool ConnectDstObject(FbxObject* object, uint32_t type = 0);
    bool DisconnectDstObject(FbxObject* object);
    bool IsConnectedDstObject(const FbxObject* object) const;
    int GetSrcObjectCount() const;
    int GetSrcObjectCount(const FbxCriteria& criteria) const;
    FbxObject* GetSrcObject(int index = 0) const;
    FbxObject* GetSrcObject(const FbxCriteria& criteria, int index = 0) const;
    FbxObject* FindSrcObject(const char* name, int startIndex = 0) const;
    FbxObject* FindSrcObject(const FbxCriteria& criteria, const char* name, int startIndex = 0) const;
    int GetDstObjectCount() const;
    int GetDstObjectCount(const FbxCriteria& criteria) const;
    FbxObject* GetDstObject(int index = 0) const;
    FbxObject* GetDstObject(const FbxCriteria& criteria, int index = 0) const;
    // Each walks its ends from the last to the first; true when every
    // disconnection was made.
    bool DisconnectAllSrcObject();
    bool DisconnectAllSrcObject(const FbxCriteria& criteria);         // objects the criteria selects
    bool DisconnectAllSrcObjectMatching(const FbxCriteria& criteria); // whatever the criteria selects
    bool DisconnectAllDstObject();
    bool DisconnectAllDstObject(const FbxCriteria& criteria);

    // Animation curve nodes and curves of this property; defined with the
    // animation objects.
    FbxAnimCurveNode* CreateCurveNode(FbxAnimLayer* layer);
    FbxAnimCurveNode* GetCurveNode(FbxAnimLayer* layer, bool create = false);
    FbxAnimCurveNode* GetCurveNodeInStack(bool create = false, const char* stackName = nullptr);
    FbxAnimCurve* GetCurve(FbxAnimLayer* layer, const char* curveNodeName, const char* channelName,
                           bool create = false);

private:
    bool Connect(const FbxProperty& src, const FbxProperty& dst, int side, uint32_t type);
    bool Disconnect(const FbxProperty& src, const FbxProperty& dst, int side);

    FbxPropertyHandle handle_;
};

} // namespace fbx
