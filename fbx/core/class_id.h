#pragma once
// Class identifiers: a handle to the record of one object class (name,
// parent, allocator, FBX type and sub-type names, object-name prefix,
// template root property, live-object count), and the process-wide registry
// that maps class names to them. Every operation is safe on the null handle.
#include <string_view>

namespace fbx {

class FbxManager;
class FbxObject;
class FbxProperty;
struct FbxClassIdInfo;

// Creates, constructs and answers one object of a class; null on failure.
using FbxObjectCreateProc = FbxObject* (*)(FbxManager* manager, const char* name,
                                           const FbxObject* cloneSource);

class FbxClassId {
public:
    FbxClassId() = default;
    // A new record; null type names are stored as empty ones.
    FbxClassId(const char* name, const FbxClassId& parent, FbxObjectCreateProc allocator,
               const char* fbxFileTypeName = nullptr, const char* fbxFileSubTypeName = nullptr);

    // Frees the record with its template page and nulls this handle; a class
    // handle that was registered with the record is nulled too.
    void Destroy();

    bool IsValid() const { return info_ != nullptr; }
    const char* GetName() const;
    FbxClassId GetParent() const;
    // This class is `other` or derives from it.
    bool Is(const FbxClassId& other) const;

    FbxObject* Create(FbxManager* manager, const char* name, const FbxObject* cloneSource) const;
    bool SetAllocator(FbxObjectCreateProc allocator);
    FbxObjectCreateProc GetAllocator() const;

    // With askParent, an empty own name is taken from the nearest ancestor
    // that has one.
    const char* GetFbxFileTypeName(bool askParent = false) const;
    bool SetFbxFileTypeName(const char* name);
    const char* GetFbxFileSubTypeName() const; // never inherited
    bool SetFbxFileSubTypeName(const char* name);
    // The own prefix, else the nearest ancestor's.
    const char* GetObjectTypePrefix() const;
    void SetObjectTypePrefix(const char* prefix);

    // The class template root, invalid until the first object is built.
    FbxProperty* GetRootPropertyHandle() const;
    int IncInstanceRef();
    int DecInstanceRef();
    int GetInstanceRef() const;

    const FbxClassIdInfo* GetClassIdInfo() const { return info_; }
    friend bool operator==(const FbxClassId& a, const FbxClassId& b) { return a.info_ == b.info_; }
    friend bool operator!=(const FbxClassId& a, const FbxClassId& b) { return a.info_ != b.info_; }

private:
    explicit FbxClassId(FbxClassIdInfo* info) : info_(info) {}
    friend class FbxClassRegistry;

    FbxClassIdInfo* info_ = nullptr;
};

// The global class map: class names in byte order, the first entry for a
// name stays. Filled by the first manager, emptied by the last.
class FbxClassRegistry {
public:
    // Enters the class under its name; false, and nothing changed, when the
    // name is taken. A given class handle is nulled when the class goes.
    static bool Add(const FbxClassId& classId, FbxClassId* classHandle = nullptr);
    static FbxClassId Find(std::string_view name);
    // The class after `after` in name order; the first one for the null
    // handle; null past the end or for a class that is not registered.
    static FbxClassId Next(const FbxClassId& after);
    static int GetCount();
    // Classes in the order they were added.
    static FbxClassId GetInAddOrder(int index);
    // Destroys every registered class, smallest name first.
    static void Clear();
};

} // namespace fbx
