#pragma once
// The base of every scene object: a name record, the owning manager, a
// runtime class, a unique id, flags, user data, an event emitter and a
// property page made as an instance of its class's template page. Objects
// are made by their class's allocator through the manager and end only
// through Destroy; an object takes part in connections through its root
// property.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fbx/core/class_id.h"
#include "fbx/core/criteria.h"
#include "fbx/core/emitter.h"
#include "fbx/core/property.h"
#include "fbx/core/property_owner.h"
#include "fbx/core/string_list.h"

namespace fbx {

class FbxDocument;
class FbxLibrary;
class FbxManager;
class FbxPeripheral;
class FbxScene;
class FbxStream;

// What every object class declares: its class handle, its creation through
// the manager, and the allocator that its class record calls.
#define FBX_OBJECT_DECLARE(Class, Parent)                                                                    \
public:                                                                                                      \
    using ParentClass = Parent;                                                                              \
    static FbxClassId ClassId;                                                                               \
    FbxClassId GetClassId() const override { return ClassId; }                                               \
    static Class* Create(FbxManager* manager, const char* name);                                             \
    static Class* CreateInObject(FbxObject* container, const char* name);                                    \
    static FbxObject* Allocate(FbxManager* manager, const char* name, const FbxObject* cloneSource);         \
                                                                                                             \
protected:                                                                                                   \
    Class(FbxManager* manager, const char* name) : Parent(manager, name) {}                                  \
    ~Class() override = default;                                                                             \
                                                                                                             \
private:

#define FBX_OBJECT_IMPLEMENT(Class)                                                                          \
    FbxClassId Class::ClassId;                                                                               \
    Class* Class::Create(FbxManager* manager, const char* name) {                                            \
        return FbxCast<Class>(FbxObject::CreateOfClass(manager, ClassId, name, nullptr));                    \
    }                                                                                                        \
    Class* Class::CreateInObject(FbxObject* container, const char* name) {                                   \
        return container ? FbxCast<Class>(FbxObject::CreateOfClass(container->GetFbxManager(), ClassId,      \
                                                                   name, container))                         \
                         : nullptr;                                                                          \
    }                                                                                                        \
    FbxObject* Class::Allocate(FbxManager* manager, const char* name, const FbxObject* cloneSource) {        \
        return FbxObject::FinishAllocation(new (std::nothrow) Class(manager, name), cloneSource);            \
    }

class FbxObject : public FbxPropertyOwner {
public:
    enum EObjectFlag : uint32_t {
        eNone = 0,
        eConstructed = 0x1,    // set by the allocator once Construct has run
        eManagerFlagged = 0x2, // kept in the manager's list of flagged objects
        eCreated = 0x4,        // set at creation
        eMarked = 0x8,
        eContentLoaded = 0x20,
    };
    enum ECloneType : int { eReferenceClone = 0, eInstanceClone = 1 };

    static FbxClassId ClassId;
    virtual FbxClassId GetClassId() const { return ClassId; }
    static FbxObject* Create(FbxManager* manager, const char* name);
    static FbxObject* CreateInObject(FbxObject* container, const char* name);
    static FbxObject* Allocate(FbxManager* manager, const char* name, const FbxObject* cloneSource);

    // Destroys the object, and with `recursive` the sources that go with it
    // (the manager decides which do).
    void Destroy(bool recursive = false);

    FbxManager* GetFbxManager() const { return manager_; }
    // True while the manager destroys its remaining objects in bulk.
    bool GetWipeMode() const;
    uint64_t GetUniqueID() const { return uniqueId_; }

    // The class the object was created as; its compiled class when unset.
    FbxClassId GetRuntimeClassId() const {
        return runtimeClassId_.IsValid() ? runtimeClassId_ : GetClassId();
    }
    void SetRuntimeClassId(const FbxClassId& classId) { runtimeClassId_ = classId; }
    bool Is(const FbxClassId& classId) const { return GetRuntimeClassId().Is(classId); }
    bool HasRuntimeClass() const { return GetRuntimeClassId() != GetClassId(); }
    bool IsCopyableFrom(const FbxObject* other) const;

    void SetObjectFlags(uint32_t mask, bool set) { flags_ = set ? (flags_ | mask) : (flags_ & ~mask); }
    bool GetObjectFlags(uint32_t mask) const { return (flags_ & mask) != 0; }
    uint32_t GetAllObjectFlags() const { return flags_; }
    void SetAllObjectFlags(uint32_t flags) { flags_ = flags; }
    virtual bool IsMarked() const { return GetObjectFlags(eMarked); }
    virtual void SetMarked(bool marked) { SetObjectFlags(eMarked, marked); }
    virtual bool IsExtensionObject() const { return false; }

    // The object's content as a byte stream (geometry moves its arrays this
    // way); the base has none to write or read. ContentClear drops it.
    virtual bool ContentWriteTo(FbxStream& /*stream*/) const { return false; }
    virtual bool ContentReadFrom(const FbxStream& /*stream*/) { return false; }
    virtual void ContentClear() {}

    // Names.
    const char* GetName() const { return name_.c_str(); }
    const FbxString& GetNameAsString() const { return name_; }
    void SetName(const char* name) { name_ = name ? name : ""; }
    const char* GetInitialName() const { return initialName_.c_str(); }
    void SetInitialName(const char* name); // also the current name
    const FbxString& GetNameSpace() const { return nameSpace_; }
    void SetNameSpace(const char* nameSpace) { nameSpace_ = nameSpace ? nameSpace : ""; }
    // The name space cut at every separator, the parts from last to first.
    std::vector<FbxString> GetNameSpaceArray(char separator) const;
    FbxString GetNameSpacePrefix() const; // the runtime class's object-type prefix
    FbxString GetNameWithNameSpacePrefix() const;
    FbxString GetNameWithNameSpace() const { return nameSpace_ + name_; } // the name space, then the name
    FbxString GetNameWithoutNameSpacePrefix() const;
    static FbxString StripPrefix(std::string_view name);      // after the first "::"
    static FbxString StripColonPrefix(std::string_view name); // after the last ":"
    virtual const char* GetFbxFileSubTypeName() const { return GetRuntimeClassId().GetFbxFileSubTypeName(); }
    virtual FbxStringList GetTypeNames() const { return FbxStringList(); }

    // Properties.
    const FbxProperty& RootProperty() const { return rootProperty_; }
    FbxProperty FindProperty(std::string_view name, bool caseSensitive = true) const {
        return rootProperty_.Find(name, caseSensitive);
    }
    FbxProperty FindPropertyHierarchical(std::string_view path, bool caseSensitive = true) const {
        return rootProperty_.FindHierarchical(path, caseSensitive);
    }
    FbxProperty FindPropertyOfType(std::string_view name, const FbxDataType& type,
                                   bool caseSensitive = true) const;
    FbxProperty GetFirstProperty() const { return rootProperty_.GetFirstDescendent(); }
    FbxProperty GetNextProperty(const FbxProperty& after) const {
        return rootProperty_.GetNextDescendent(after);
    }
    int GetPropertyCount() const;
    FbxProperty GetClassRootProperty() const;
    void CopyProperties(const FbxObject& other);
    void CopyPropertiesFromClassRoot();
    virtual FbxString GetUrl() const;
    virtual bool SetUrl(const char* url);

    // The object whose page this object's page is an instance of, and the
    // objects made as instances of this one.
    bool IsAReferenceTo() const { return GetReferenceTo() != nullptr; }
    FbxObject* GetReferenceTo() const;
    int GetReferencedByCount() const { return rootProperty_.GetHandle().GetReferencedByCount(); }
    FbxObject* GetReferencedBy(int index) const;
    bool IsReferencedBy() const { return GetReferencedByCount() > 0; }

    // Copies names and properties from an object of the same class.
    virtual FbxObject& Copy(const FbxObject& other);
    // A new object of the runtime class in the container; an instance clone
    // inherits from this object's page. Null without a manager.
    virtual FbxObject* Clone(ECloneType cloneType = eReferenceClone, FbxObject* container = nullptr) const;
    bool Compare(const FbxObject& other) const;
    bool IsNotEqual(const FbxObject& other) const { return !Compare(other); }

    // Connections of the root property.
    bool ConnectSrcObject(FbxObject* object, uint32_t type = 0) {
        return rootProperty_.ConnectSrcObject(object, type);
    }
    bool ConnectDstObject(FbxObject* object, uint32_t type = 0) {
        return rootProperty_.ConnectDstObject(object, type);
    }
    bool DisconnectSrcObject(FbxObject* object) { return rootProperty_.DisconnectSrcObject(object); }
    bool DisconnectDstObject(FbxObject* object) { return rootProperty_.DisconnectDstObject(object); }
    bool IsConnectedSrcObject(const FbxObject* object) const {
        return rootProperty_.IsConnectedSrcObject(object);
    }
    bool IsConnectedDstObject(const FbxObject* object) const {
        return rootProperty_.IsConnectedDstObject(object);
    }
    bool DisconnectAllSrcObject() { return rootProperty_.DisconnectAllSrcObject(); }
    bool DisconnectAllSrcObject(const FbxCriteria& criteria) {
        return rootProperty_.DisconnectAllSrcObject(criteria);
    }
    bool DisconnectAllDstObject() { return rootProperty_.DisconnectAllDstObject(); }
    bool DisconnectAllDstObject(const FbxCriteria& criteria) {
        return rootProperty_.DisconnectAllDstObject(criteria);
    }
    int GetSrcObjectCount() const { return rootProperty_.GetSrcObjectCount(); }
    int GetSrcObjectCount(const FbxCriteria& criteria) const {
        return rootProperty_.GetSrcObjectCount(criteria);
    }
    FbxObject* GetSrcObject(int index = 0) const { return rootProperty_.GetSrcObject(index); }
    FbxObject* GetSrcObject(const FbxCriteria& criteria, int index = 0) const {
        return rootProperty_.GetSrcObject(criteria, index);
    }
    FbxObject* FindSrcObject(const char* name, int startIndex = 0) const {
        return rootProperty_.FindSrcObject(name, startIndex);
    }
    FbxObject* FindSrcObject(const FbxCriteria& criteria, const char* name, int startIndex = 0) const {
        return rootProperty_.FindSrcObject(criteria, name, startIndex);
    }
    int GetDstObjectCount() const { return rootProperty_.GetDstObjectCount(); }
    int GetDstObjectCount(const FbxCriteria& criteria) const {
        return rootProperty_.GetDstObjectCount(criteria);
    }
    FbxObject* GetDstObject(int index = 0) const { return rootProperty_.GetDstObject(index); }
    FbxObject* GetDstObject(const FbxCriteria& criteria, int index = 0) const {
        return rootProperty_.GetDstObject(criteria, index);
    }
    bool ConnectSrcProperty(const FbxProperty& property) {
        return rootProperty_.ConnectSrcProperty(property);
    }
    bool ConnectDstProperty(const FbxProperty& property) { return rootProperty_.ConnectDst(property); }
    int GetDstPropertyCount() const { return rootProperty_.GetDstPropertyCount(); }
    FbxProperty GetDstProperty(int index = 0) const { return rootProperty_.GetDstProperty(index); }

    // Sources and destinations of class T (or a class derived from it).
    template <class T> int GetSrcObjectCount() const {
        return GetSrcObjectCount(FbxCriteria::ObjectType(T::ClassId));
    }
    template <class T> T* GetSrcObject(int index = 0) const;
    template <class T> T* FindSrcObject(const char* name, int startIndex = 0) const;
    template <class T> int GetDstObjectCount() const {
        return GetDstObjectCount(FbxCriteria::ObjectType(T::ClassId));
    }
    template <class T> T* GetDstObject(int index = 0) const;

    // Documents. An object belongs to its first destination document; it
    // joins one when it is connected as a source of a document, or of an
    // object that belongs to one, and takes along its sources (and the
    // sources of its properties) that belong to none.
    FbxDocument* GetDocument() const;
    FbxLibrary* GetLibrary() const;
    FbxScene* GetScene() const;                 // the first FbxScene destination
    FbxScene* GetDstScene(int index = 0) const; // null out of range
    // The end of the chain of first destination documents; the object itself
    // when it is a document outside any other, else null.
    FbxDocument* GetRootDocument() const;
    // Whether `source` is a direct source of `destination`, scanning the
    // shorter of the two lists (a document's sources may be many).
    static bool IsDirectlyConnected(const FbxProperty& source, const FbxProperty& destination);
    // Joins the document (null: leaves the one it belongs to); an object
    // that belongs to another document stays there.
    virtual void SetDocument(FbxDocument* document);
    // The content loader of the object's document; null without one.
    virtual FbxPeripheral* GetPeripheral();
    // The text of a localisation id through the manager; without a manager
    // the default text, or the id when there is none.
    virtual const char* Localize(const char* id, const char* defaultText = nullptr) const;

    // Kept only while `object` is a destination of this object; cleared when
    // that connection goes.
    bool SetPreferredDestination(FbxObject* object);
    bool HasPreferredDestination() const { return preferredDestination_ != nullptr; }
    FbxObject* GetPreferredDestination() const { return preferredDestination_; }

    bool ContentIsLoaded() const { return GetObjectFlags(eContentLoaded); }
    // Through the document's content loader: 1 when it loaded the content,
    // 2 when the content was loaded already (one load more is counted), 0
    // without a loader or when it fails.
    int ContentLoad();
    // 1 when the loader let the content go, 2 when none was loaded, 0
    // without a loader, while other loads still hold the content, or when
    // the loader fails.
    int ContentUnload();
    void AddLoadCount() { ++loadCount_; }
    int ReleaseLoadCount(); // the new count, never below 0
    bool HasLoadCount() const { return loadCount_ > 0; }

    // A pointer-sized value under a key; a present key is overwritten.
    void SetUserDataPtr(uint64_t key, void* value);
    void* GetUserDataPtr(uint64_t key) const;

    const FbxEmitter& GetEmitter() const { return emitter_; }
    FbxEmitter& GetEmitter() { return emitter_; }

    // The property owner's side.
    bool IsPropertyOwnerConstructed() const override { return GetObjectFlags(eConstructed); }
    const char* GetPropertyOwnerName() const override { return GetName(); }
    bool PropertyNotify(EFbxPropertyNotifyType type, FbxProperty& property) override;
    bool ConnectNotify(const FbxConnectEvent& event) override;
    FbxObject* GetPropertyOwnerObject() override { return this; }

    // The manager's creation for a class; a class's Create ends here.
    static FbxObject* CreateOfClass(FbxManager* manager, const FbxClassId& classId, const char* name,
                                    FbxObject* container);

protected:
    FbxObject(FbxManager* manager, const char* name);
    ~FbxObject() override;
    FbxObject(const FbxObject&) = delete;
    FbxObject& operator=(const FbxObject&) = delete;

    // Builds the property page: an instance of the clone source's page, or
    // of the class template, which the first object of a class creates.
    virtual void Construct(const FbxObject* cloneSource);
    // Creates or binds the class's properties; `forceSet` is true exactly
    // for the object that builds the class template.
    virtual void ConstructProperties(bool /*forceSet*/) {}
    // Releases what the object holds; with `recursive`, also the sources
    // that the manager says go with it.
    virtual void Destruct(bool recursive);

    // The end of every allocator: Construct, then the constructed flag.
    static FbxObject* FinishAllocation(FbxObject* object, const FbxObject* cloneSource);

private:
    friend class FbxManager;

    void DestroyDependentSources(bool recursive);
    static void DestroyDeferredSources();
    // The first destination object of the class, walking the destination
    // list itself (short for every object) rather than a filtered view.
    FbxObject* FirstDstObjectOfClass(const FbxClassId& classId) const;
    void JoinSourcesToDocument(FbxDocument* document);
    void JoinDocumentOfConnection(const FbxConnectEvent& event);

    FbxEmitter emitter_;
    FbxProperty rootProperty_;
    FbxString initialName_;
    FbxString name_;
    FbxString nameSpace_;
    FbxClassId runtimeClassId_;
    std::vector<std::pair<uint64_t, void*>> userData_;
    FbxManager* manager_;
    FbxObject* preferredDestination_ = nullptr;
    uint64_t uniqueId_;
    uint32_t flags_ = eCreated | eContentLoaded;
    int32_t loadCount_ = 1;
    bool destructing_ = false;           // guards walks over cyclic source graphs
    std::size_t managerSlot_ = SIZE_MAX; // position in the manager's object list
};

// The object when its class is T's class or derives from it, else null.
// Both the runtime class and the compiled class must be T's, so the cast is
// always to what the object is.
template <class T> T* FbxCast(FbxObject* object) {
    return (object && object->Is(T::ClassId) && object->GetClassId().Is(T::ClassId)) ? static_cast<T*>(object)
                                                                                     : nullptr;
}

template <class T> const T* FbxCast(const FbxObject* object) {
    return FbxCast<T>(const_cast<FbxObject*>(object));
}

template <class T> T* FbxObject::GetSrcObject(int index) const {
    return FbxCast<T>(GetSrcObject(FbxCriteria::ObjectType(T::ClassId), index));
}

template <class T> T* FbxObject::FindSrcObject(const char* name, int startIndex) const {
    return FbxCast<T>(FindSrcObject(FbxCriteria::ObjectType(T::ClassId), name, startIndex));
}

template <class T> T* FbxObject::GetDstObject(int index) const {
    return FbxCast<T>(GetDstObject(FbxCriteria::ObjectType(T::ClassId), index));
}

} // namespace fbx
