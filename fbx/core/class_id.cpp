/*
 * Keeps the run-time class records of the object model and the registry that finds them by name. A
 * class handle holds just a pointer to a record, so copies of a handle share one record and a
 * change made through one is seen through the others. Records link to their parents, and type
 * tests and inherited names walk that chain upwards. A new record is unknown to lookups until it
 * is added to the registry; from then on, emptying the registry also frees it. Queries on a null
 * handle return an empty name, zero, false or null.
 */
#include "fbx/core/class_id.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fbx/core/property.h"

namespace fbx {

struct FbxClassIdInfo {
    std::string name;
    // Not owned. Is() and the inheriting getters follow this pointer, so a parent's record has to
    // outlive their use on its subclasses.
    FbxClassIdInfo* parent = nullptr;
    FbxObjectCreateProc allocator = nullptr;
    std::string fbxFileTypeName;
    std::string fbxFileSubTypeName;
    std::string objectTypePrefix;
    FbxProperty templateRoot;
    int instanceCount = 0;
    FbxClassId* classHandle = nullptr; // the class's own handle, nulled with the record
};

namespace {

struct Registry {
    // std::less<> on std::string compares bytes as unsigned values, a prefix
    // before the longer name.
    std::map<std::string, FbxClassIdInfo*, std::less<>> byName;
    // The same records as in `byName`, in order of registration. Add, Destroy and Clear must
    // change both containers together.
    std::vector<FbxClassIdInfo*> inAddOrder;
};

// Made on the first registration and freed when the registry is emptied,
// so that a library unloaded after its last manager leaves no memory behind.
// Lookups on a registry that does not exist find nothing and make none.
Registry*& RegistrySlot() {
    static Registry* registry = nullptr;
    return registry;
}

Registry& TheRegistry() {
    Registry*& registry = RegistrySlot();
    if (!registry)
        registry = new Registry;
    return *registry;
}

const Registry& ExistingRegistry() {
    static const Registry empty;
    const Registry* registry = RegistrySlot();
    return registry ? *registry : empty;
}

} // namespace

FbxClassId::FbxClassId(const char* name, const FbxClassId& parent, FbxObjectCreateProc allocator,
                       const char* fbxFileTypeName, const char* fbxFileSubTypeName)
    : info_(new FbxClassIdInfo) {
    info_->name = name ? name : "";
    info_->parent = parent.info_;
    info_->allocator = allocator;
    info_->fbxFileTypeName = fbxFileTypeName ? fbxFileTypeName : "";
    info_->fbxFileSubTypeName = fbxFileSubTypeName ? fbxFileSubTypeName : "";
}

void FbxClassId::Destroy() {
    FbxClassIdInfo* info = info_;
    info_ = nullptr;
    if (!info)
        return;
    // A registered class leaves the registry first, so no lookup finds the
    // freed record.
    if (Registry* r = RegistrySlot()) {
        auto it = r->byName.find(info->name);
        // The pointer is compared as well as the name: a record refused by Add as a duplicate
        // shares its name with the registered one, and destroying it must not remove the other
        // class.
        if (it != r->byName.end() && it->second == info) {
            r->byName.erase(it);
            r->inAddOrder.erase(std::remove(r->inAddOrder.begin(), r->inAddOrder.end(), info),
                                r->inAddOrder.end());
        }
    }
    if (info->templateRoot.IsValid())
        info->templateRoot.Destroy();
    // Resets only the handle given to Add. Other copies still hold the old pointer and must not be
    // used after this.
    if (info->classHandle)
        *info->classHandle = FbxClassId();
    delete info;
}

const char* FbxClassId::GetName() const { return info_ ? info_->name.c_str() : ""; }

FbxClassId FbxClassId::GetParent() const { return FbxClassId(info_ ? info_->parent : nullptr); }

bool FbxClassId::Is(const FbxClassId& other) const {
    if (!other.info_)
        return false;
    // Starts at the class itself, so a class counts as being of its own type. Records are compared
    // by address, not by name.
    for (const FbxClassIdInfo* c = info_; c; c = c->parent)
        if (c == other.info_)
            return true;
    return false;
}

FbxObject* FbxClassId::Create(FbxManager* manager, const char* name, const FbxObject* cloneSource) const {
    return (info_ && info_->allocator) ? info_->allocator(manager, name, cloneSource) : nullptr;
}

bool FbxClassId::SetAllocator(FbxObjectCreateProc allocator) {
    if (!info_)
        return false;
    info_->allocator = allocator;
    return true;
}

FbxObjectCreateProc FbxClassId::GetAllocator() const { return info_ ? info_->allocator : nullptr; }

const char* FbxClassId::GetFbxFileTypeName(bool askParent) const {
    if (!info_)
        return "";
    if (!askParent)
        return info_->fbxFileTypeName.c_str();
    // The nearest non-empty name wins, the class's own first. The returned text belongs to the
    // record that supplied it and lasts until that name is changed or the record is destroyed.
    for (const FbxClassIdInfo* c = info_; c; c = c->parent)
        if (!c->fbxFileTypeName.empty())
            return c->fbxFileTypeName.c_str();
    return "";
}

bool FbxClassId::SetFbxFileTypeName(const char* name) {
    if (!info_)
        return false;
    info_->fbxFileTypeName = name ? name : "";
    return true;
}

const char* FbxClassId::GetFbxFileSubTypeName() const {
    return info_ ? info_->fbxFileSubTypeName.c_str() : "";
}

bool FbxClassId::SetFbxFileSubTypeName(const char* name) {
    if (!info_)
        return false;
    info_->fbxFileSubTypeName = name ? name : "";
    return true;
}

const char* FbxClassId::GetObjectTypePrefix() const {
    for (const FbxClassIdInfo* c = info_; c; c = c->parent)
        if (!c->objectTypePrefix.empty())
            return c->objectTypePrefix.c_str();
    return "";
}

void FbxClassId::SetObjectTypePrefix(const char* prefix) {
    if (info_)
        info_->objectTypePrefix = prefix ? prefix : "";
}

FbxProperty* FbxClassId::GetRootPropertyHandle() const { return info_ ? &info_->templateRoot : nullptr; }

// Returns the new count. Reaching zero frees nothing; a record goes only through Destroy or Clear.
int FbxClassId::IncInstanceRef() { return info_ ? ++info_->instanceCount : 0; }

int FbxClassId::DecInstanceRef() { return info_ ? --info_->instanceCount : 0; }

int FbxClassId::GetInstanceRef() const { return info_ ? info_->instanceCount : 0; }

bool FbxClassRegistry::Add(const FbxClassId& classId, FbxClassId* classHandle) {
    FbxClassIdInfo* info = classId.info_;
    if (!info)
        return false;
    Registry& r = TheRegistry();
    // With room secured first, push_back cannot fail after the name has gone into the map.
    r.inAddOrder.reserve(r.inAddOrder.size() + 1); // so the two containers cannot disagree
    // The first class to take a name keeps it. A refused record stays with the caller, and
    // `classHandle` is left unchanged.
    if (!r.byName.emplace(info->name, info).second)
        return false;
    r.inAddOrder.push_back(info);
    if (classHandle) {
        info->classHandle = classHandle;
        *classHandle = classId;
    }
    return true;
}

FbxClassId FbxClassRegistry::Find(std::string_view name) {
    const Registry& r = ExistingRegistry();
    auto it = r.byName.find(name);
    return FbxClassId(it != r.byName.end() ? it->second : nullptr);
}

// Walks the classes in name order. A null handle asks for the first, and a null result marks the
// end, so a loop must stop there or it starts over. The name is read from `after`, whose record
// must still exist.
FbxClassId FbxClassRegistry::Next(const FbxClassId& after) {
    const Registry& r = ExistingRegistry();
    if (!after.info_)
        return FbxClassId(r.byName.empty() ? nullptr : r.byName.begin()->second);
    auto it = r.byName.find(after.info_->name);
    if (it == r.byName.end() || ++it == r.byName.end())
        return FbxClassId();
    return FbxClassId(it->second);
}

int FbxClassRegistry::GetCount() { return static_cast<int>(ExistingRegistry().byName.size()); }

FbxClassId FbxClassRegistry::GetInAddOrder(int index) {
    const Registry& r = ExistingRegistry();
    if (index < 0 || index >= static_cast<int>(r.inAddOrder.size()))
        return FbxClassId();
    return FbxClassId(r.inAddOrder[index]);
}

void FbxClassRegistry::Clear() {
    Registry*& slot = RegistrySlot();
    if (!slot)
        return;
    Registry& r = *slot;
    r.inAddOrder.clear();
    // Each entry leaves the map before its record is freed, so the lookup inside Destroy finds
    // nothing and the map is not changed twice.
    while (!r.byName.empty()) {
        FbxClassId first(r.byName.begin()->second);
        r.byName.erase(r.byName.begin());
        first.Destroy();
    }
    delete slot;
    // Lets a later Add start a fresh registry.
    slot = nullptr;
}

} // namespace fbx
