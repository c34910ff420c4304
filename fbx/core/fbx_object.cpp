/*
 * Takes an object from allocation through the set-up of its property page to its destruction. An
 * allocator hands the new object to FinishAllocation, which runs Construct to instance a page from
 * a clone source or the class template and to count the object on its class. Destroy takes the
 * object off its manager, lets Destruct end the dependent sources, the connections, the page and
 * finally the class count, and then deletes it. The id counter and the destruction state are
 * shared by all objects of all managers.
 */
#include "fbx/core/fbx_object.h"

#include <algorithm>

#include "fbx/core/input_limits.h"
#include "fbx/core/manager.h"
#include "fbx/core/peripheral.h"

namespace fbx {

namespace {

uint64_t sNextUniqueId = 0;

// Sources destroyed with an object are destroyed depth first, as long as the
// nesting stays shallow; deeper ones wait in a list that the outermost
// destruction works off, so a long chain of dependent sources read from a
// file cannot exhaust the stack.
struct DestructionState {
    // Counts the Destruct calls started for sources or queued objects. The call made by Destroy is
    // not counted, so 0 marks the outermost one.
    int depth = 0;
    // Queued objects are already off their manager's list and marked as destructing; this list is
    // what still leads to their deletion.
    std::vector<std::pair<FbxObject*, bool>> deferred; // {object, recursive}
};

DestructionState& Destruction() {
    static DestructionState state;
    return state;
}

} // namespace

FbxClassId FbxObject::ClassId;

// Leaves the object without a property page; it has no properties until Construct has run.
FbxObject::FbxObject(FbxManager* manager, const char* name)
    : initialName_(name ? name : ""), name_(initialName_), manager_(manager), uniqueId_(sNextUniqueId++) {}

FbxObject::~FbxObject() = default;

FbxObject* FbxObject::CreateOfClass(FbxManager* manager, const FbxClassId& classId, const char* name,
                                    FbxObject* container) {
    return manager ? manager->CreateNewObjectFromClassId(classId, name, container, nullptr) : nullptr;
}

FbxObject* FbxObject::Create(FbxManager* manager, const char* name) {
    return CreateOfClass(manager, ClassId, name, nullptr);
}

FbxObject* FbxObject::CreateInObject(FbxObject* container, const char* name) {
    return container ? CreateOfClass(container->GetFbxManager(), ClassId, name, container) : nullptr;
}

FbxObject* FbxObject::Allocate(FbxManager* manager, const char* name, const FbxObject* cloneSource) {
    return FinishAllocation(new (std::nothrow) FbxObject(manager, name), cloneSource);
}

FbxObject* FbxObject::FinishAllocation(FbxObject* object, const FbxObject* cloneSource) {
    // The allocators use the non-throwing new, so running out of memory arrives here as null.
    if (!object)
        return nullptr;
    // Construct relies on virtual calls such as GetClassId, which would resolve to the base
    // version inside the constructor, so it runs once the whole object exists.
    object->Construct(cloneSource);
    object->SetObjectFlags(eConstructed, true);
    return object;
}

// ---------------------------------------------------------------------------
// Construction and destruction

void FbxObject::Construct(const FbxObject* cloneSource) {
    FbxClassId classId = GetClassId();
    // Paired with DecInstanceRef in Destruct; the class template lives until the count is back at
    // 0.
    classId.IncInstanceRef();
    bool buildsTemplate = false;
    // The new object's class must be the source's class or derive from it; otherwise the source is
    // ignored and the class template is used.
    if (cloneSource && cloneSource->rootProperty_.IsValid() && classId.Is(cloneSource->GetClassId())) {
        rootProperty_ =
            FbxProperty(FbxPropertyHandle::CreatePageInstanceOf(cloneSource->rootProperty_.GetHandle()));
        // All flags come along, eConstructed included, so an instance clone already reports itself
        // constructed while its properties are being built.
        flags_ = cloneSource->flags_;
    } else if (FbxProperty* classRoot = classId.GetRootPropertyHandle()) {
        // True for the first object of the class, and again for the first one made after the last
        // was destroyed, since Destruct resets the handle.
        if (!classRoot->IsValid()) {
            *classRoot = FbxProperty(FbxPropertyHandle::CreatePage(classId.GetName(), eFbxUndefined));
            buildsTemplate = true;
        }
        rootProperty_ = FbxProperty(FbxPropertyHandle::CreatePageInstanceOf(classRoot->GetHandle()));
    } else {
        // An object of an unregistered class has no template to inherit
        // from and keeps its properties on a page of its own.
        rootProperty_ = FbxProperty(FbxPropertyHandle::CreatePage("", eFbxUndefined));
    }
    FbxPropertyHandle root = rootProperty_.GetHandle();
    root.SetOwner(this);
    rootProperty_.BeginPropertyLookupCache();
    ConstructProperties(buildsTemplate);
    rootProperty_.EndPropertyLookupCache();
    if (buildsTemplate) {
        // The first object creates the class's properties on its own page; moving them to the
        // template lets later objects inherit them and leaves this one an instance like the rest.
        root.GetPage()->MoveOwnDataToTemplate();
        // The template keeps its lookup cache while it lives; the pages of
        // the class's objects look their names up in it.
        GetClassId().GetRootPropertyHandle()->BeginPropertyLookupCache();
    }
}

void FbxObject::Destruct(bool recursive) {
    // Set before the sources are walked, so a cycle leading back here passes this object over.
    destructing_ = true;
    // Comes before the disconnects, because the dependent sources are found through the
    // connections.
    DestroyDependentSources(recursive);
    rootProperty_.DisconnectAllSrc();
    rootProperty_.DisconnectAllDst();
    userData_.clear();
    userData_.shrink_to_fit();
    rootProperty_.Destroy();
    FbxClassId classId = GetClassId();
    // The last object of the class takes the template with it, after its own page, which was an
    // instance of that template. The emptied handle makes the next Construct build a new one.
    if (classId.IsValid() && classId.DecInstanceRef() == 0) {
        FbxProperty* classRoot = classId.GetRootPropertyHandle();
        if (classRoot->IsValid())
            classRoot->Destroy();
        *classRoot = FbxProperty();
    }
    // Nested calls see a depth above 0 and leave the queue to the outermost one.
    if (Destruction().depth == 0)
        DestroyDeferredSources();
}

void FbxObject::DestroyDependentSources(bool recursive) {
    // The manager decides which sources are dependent, so without one none are destroyed.
    if (!manager_)
        return;
    DestructionState& state = Destruction();
    const FbxCriteria objects = FbxCriteria::ObjectType(FbxObject::ClassId);
    // A destroyed source disconnects itself, so the same index then names
    // the next source. Sources already on their way out (a cycle back to an
    // object whose destruction is under way) are passed over.
    for (int i = 0; i < rootProperty_.GetSrcCount(objects);) {
        FbxObject* source = rootProperty_.GetSrc(objects, i).GetFbxObject();
        if (!source || source->destructing_ || !manager_->IsDependentSource(this, source, recursive)) {
            ++i;
            continue;
        }
        if (FbxManager* sourceManager = source->manager_)
            sourceManager->RemoveObject(source);
        // Marked even before it is queued, so another object sharing this source passes it over
        // and it cannot be queued or destroyed twice.
        source->destructing_ = true;
        // With a limit of 2, a source of the outermost object runs at depth 1 and its source at
        // depth 2, but the next one down is queued.
        if (state.depth >= kFbxMaxNestedDestruction) {
            state.deferred.emplace_back(source, recursive);
            // A queued source is still connected, so the index has to move past it. Destruct cuts
            // that connection afterwards, before this object is deleted.
            ++i;
            continue;
        }
        ++state.depth;
        source->Destruct(recursive);
        --state.depth;
        delete source;
    }
}

void FbxObject::DestroyDeferredSources() {
    DestructionState& state = Destruction();
    while (!state.deferred.empty()) {
        // The entry is copied and popped first, because Destruct may queue more sources and so
        // move the vector's storage.
        const auto [object, recursive] = state.deferred.back();
        state.deferred.pop_back();
        // Keeps the depth above 0 so that this Destruct does not start working off the queue
        // itself; what it defers is picked up by this loop.
        ++state.depth;
        object->Destruct(recursive);
        --state.depth;
        delete object;
    }
}

bool FbxObject::GetWipeMode() const { return manager_ && manager_->IsDestroyingInBulk(); }

void FbxObject::Destroy(bool recursive) {
    if (destructing_)
        return; // already being destroyed further up the stack
    if (manager_)
        manager_->RemoveObject(this);
    Destruct(recursive);
    // The object must come from new, and no member may be touched after this.
    delete this;
}

// ---------------------------------------------------------------------------
// Classes and names

bool FbxObject::IsCopyableFrom(const FbxObject* other) const {
    // The compiled classes must be identical: a derived class does not qualify, and the runtime
    // class plays no part.
    return other && other != this && other->GetClassId() == GetClassId();
}

void FbxObject::SetInitialName(const char* name) {
    initialName_ = name ? name : "";
    name_ = initialName_;
}

std::vector<FbxString> FbxObject::GetNameSpaceArray(char separator) const {
    std::vector<FbxString> parts;
    // Without this check an empty name space would give one empty part instead of none.
    if (nameSpace_.empty())
        return parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = nameSpace_.find(separator, start);
        parts.push_back(nameSpace_.substr(start, at == FbxString::npos ? FbxString::npos : at - start));
        if (at == FbxString::npos)
            break;
        start = at + 1;
    }
    // "a:b:c" cut at ':' gives c, b, a; adjoining separators give an empty part, so "a::b" gives
    // b, an empty string, a.
    std::reverse(parts.begin(), parts.end());
    return parts;
}

FbxString FbxObject::GetNameSpacePrefix() const { return GetRuntimeClassId().GetObjectTypePrefix(); }

FbxString FbxObject::GetNameWithNameSpacePrefix() const { return GetNameSpacePrefix() + name_; }

FbxString FbxObject::GetNameWithoutNameSpacePrefix() const {
    if (nameSpace_.empty())
        return name_;
    // Finds the first occurrence anywhere in the name, not just at its start. Name space "rig"
    // turns "rig:arm" into "arm", and a name of just "rig" becomes empty.
    const std::size_t at = name_.find(nameSpace_);
    if (at == FbxString::npos)
        return name_;
    FbxString stripped = name_;
    stripped.erase(at, nameSpace_.size());
    if (!stripped.empty())
        stripped.erase(0, 1); // the separator that followed the name space
    return stripped;
}

FbxString FbxObject::StripPrefix(std::string_view name) {
    // Cuts at the first "::", so "A::b::c" gives "b::c", while StripColonPrefix cuts at the last
    // ':' and gives "c". Both return a name without a separator whole.
    const std::size_t at = name.find("::");
    return FbxString(at == std::string_view::npos ? name : name.substr(at + 2));
}

FbxString FbxObject::StripColonPrefix(std::string_view name) {
    const std::size_t at = name.rfind(':');
    return FbxString(at == std::string_view::npos ? name : name.substr(at + 1));
}

// ---------------------------------------------------------------------------
// Properties

FbxProperty FbxObject::FindPropertyOfType(std::string_view name, const FbxDataType& type,
                                          bool caseSensitive) const {
    return FbxProperty(rootProperty_.GetHandle().FindWithType(name, type.GetHandle(), caseSensitive));
}

int FbxObject::GetPropertyCount() const {
    // Counts nested properties too, by walking them all on each call.
    int count = 0;
    for (FbxProperty p = GetFirstProperty(); p.IsValid(); p = GetNextProperty(p))
        ++count;
    return count;
}

FbxProperty FbxObject::GetClassRootProperty() const {
    // Null for an unregistered class, which has no template; the result is then an invalid
    // property.
    const FbxProperty* classRoot = GetClassId().GetRootPropertyHandle();
    return classRoot ? *classRoot : FbxProperty();
}

void FbxObject::CopyProperties(const FbxObject& other) {
    FbxProperty::CopyChildren(rootProperty_, other.rootProperty_);
}

void FbxObject::CopyPropertiesFromClassRoot() {
    FbxProperty::CopyChildren(rootProperty_, GetClassRootProperty());
}

FbxString FbxObject::GetUrl() const {
    const FbxProperty url = FindProperty("Url");
    return url.IsValid() ? url.Get<FbxString>() : FbxString();
}

bool FbxObject::SetUrl(const char* url) {
    FbxProperty property = FindProperty("Url");
    // SetValue gets a bare address plus a type tag, so the variable must really be the string type
    // that eFbxString names. A null url is stored as an empty string.
    const FbxString value = url ? url : "";
    return property.IsValid() && property.SetValue(&value, eFbxString, false);
}

FbxObject* FbxObject::GetReferenceTo() const {
    FbxPropertyOwner* owner = rootProperty_.GetHandle().GetReferenceTo();
    return owner ? owner->GetPropertyOwnerObject() : nullptr;
}

FbxObject* FbxObject::GetReferencedBy(int index) const {
    FbxPropertyOwner* owner = rootProperty_.GetHandle().GetReferencedBy(index);
    return owner ? owner->GetPropertyOwnerObject() : nullptr;
}

// ---------------------------------------------------------------------------
// Copy, clone, compare

FbxObject& FbxObject::Copy(const FbxObject& other) {
    // A mismatch is silent: the object comes back unchanged. In a real copy the name space, flags
    // and user data still stay as they were.
    if (&other == this || other.GetClassId() != GetClassId())
        return *this;
    initialName_ = other.initialName_;
    name_ = other.name_;
    CopyProperties(other);
    return *this;
}

FbxObject* FbxObject::Clone(ECloneType cloneType, FbxObject* container) const {
    if (!manager_ || (cloneType != eReferenceClone && cloneType != eInstanceClone))
        return nullptr;
    // Only an instance clone passes this object as the page's source; a reference clone starts
    // from the class template. Copy then brings over names and property values for both.
    FbxObject* clone = manager_->CreateNewObjectFromClassId(GetRuntimeClassId(), name_.c_str(), container,
                                                            cloneType == eInstanceClone ? this : nullptr);
    if (clone)
        clone->Copy(*this);
    return clone;
}

bool FbxObject::Compare(const FbxObject& other) const {
    // Only classes and properties count here; object names and connections are not compared.
    if (GetClassId() != other.GetClassId() || GetPropertyCount() != other.GetPropertyCount())
        return false;
    FbxProperty theirs = other.GetFirstProperty();
    // Both lists advance in step, so properties in the same order need no search. For A, B, C
    // against A, C, B, A matches directly while B and C are looked up by name and type.
    for (FbxProperty mine = GetFirstProperty(); mine.IsValid();
         mine = GetNextProperty(mine), theirs = other.GetNextProperty(theirs)) {
        // References and compounds hold no value of their own to compare.
        const EFbxType type = mine.GetType();
        if (type == eFbxReference || type == eFbxUndefined)
            continue;
        const std::string name = mine.GetName();
        if (theirs.IsValid() && theirs.GetName() == name) {
            if (!mine.CompareValue(theirs))
                return false;
            continue;
        }
        const FbxProperty match = other.FindPropertyOfType(name, mine.GetPropertyDataType(), true);
        if (!match.IsValid() || !mine.CompareValue(match))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Connections, content, user data

bool FbxObject::SetPreferredDestination(FbxObject* object) {
    // Null is refused, so this cannot clear the preference; a refused call keeps the previous one.
    if (!object || !IsConnectedDstObject(object))
        return false;
    preferredDestination_ = object;
    return true;
}

int FbxObject::ContentLoad() {
    FbxPeripheral* peripheral = GetPeripheral();
    if (!peripheral)
        return 0;
    // A new object starts flagged as loaded with a count of 1, so given a loader its first
    // ContentLoad returns 2 and raises the count to 2. It then takes two ContentUnload calls to
    // let the content go: the first returns 0, the second reaches the loader.
    if (ContentIsLoaded()) {
        AddLoadCount();
        return 2;
    }
    if (!peripheral->ContentLoad(this))
        return 0;
    SetObjectFlags(eContentLoaded, true);
    AddLoadCount();
    return 1;
}

int FbxObject::ContentUnload() {
    FbxPeripheral* peripheral = GetPeripheral();
    if (!peripheral)
        return 0;
    if (!ContentIsLoaded())
        return 2;
    ReleaseLoadCount();
    if (HasLoadCount())
        return 0;
    // If the loader fails, the count is already 0 but the loaded flag stays, so a later call tries
    // again.
    if (!peripheral->ContentUnload(this))
        return 0;
    // Cleared only after the loader has succeeded, so the loader still finds the content in place.
    ContentClear();
    SetObjectFlags(eContentLoaded, false);
    return 1;
}

int FbxObject::ReleaseLoadCount() {
    if (loadCount_ > 0)
        --loadCount_;
    return loadCount_;
}

// The pointers are not owned: overwriting a value or destroying the object frees nothing they
// point to.
void FbxObject::SetUserDataPtr(uint64_t key, void* value) {
    for (auto& pair : userData_)
        if (pair.first == key) {
            pair.second = value;
            return;
        }
    // Keeps the number of entries within a signed 32-bit range; past that a new key is silently
    // dropped.
    if (userData_.size() < 0x7fffffff)
        userData_.emplace_back(key, value);
}

void* FbxObject::GetUserDataPtr(uint64_t key) const {
    for (const auto& pair : userData_)
        if (pair.first == key)
            return pair.second;
    // An absent key and a stored null look the same to the caller.
    return nullptr;
}

bool FbxObject::PropertyNotify(EFbxPropertyNotifyType type, FbxProperty& property) {
    // The event is built only when someone listens, and only for a set; every other notification
    // is just accepted.
    if (type == eFbxPropertySet && emitter_.HasListeners())
        emitter_.Emit(FbxObjectPropertyChanged(property));
    return true;
}

bool FbxObject::ConnectNotify(const FbxConnectEvent& event) {
    // The preferred destination must stay a destination: forget it when its
    // last connection from this object goes.
    if (event.type == FbxConnectEvent::eDisconnected && preferredDestination_ && event.source &&
        event.destination && *event.source == rootProperty_ && event.destination->IsRoot() &&
        event.destination->GetFbxObject() == preferredDestination_ &&
        !IsConnectedDstObject(preferredDestination_))
        preferredDestination_ = nullptr;
    // Runs for every event, whichever end this object is on and whether or not the preference
    // changed.
    JoinDocumentOfConnection(event);
    return true;
}

} // namespace fbx
