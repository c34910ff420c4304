/*
 * Implements the manager, which keeps track of objects, documents, libraries, plug-ins and the map
 * from file types to classes. State shared by all managers, such as the symbol pool, the class
 * registry and the curve memory, is set up by the first manager and released by the last. Each
 * object stores its slot in the manager's list, so it can be added and removed without a search;
 * documents use a list of their own. Teardown follows a fixed order: plug-ins end, libraries,
 * documents and objects are destroyed, and only then are plug-in libraries unloaded and shared
 * state cleared.
 */
#include "fbx/core/manager.h"

#include <algorithm>
#include <new>

#include "fbx/animation/kfcurve_memory.h"
#include "fbx/core/criteria.h"
#include "fbx/core/data_type.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/symbol.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/geometry.h"
#include "fbx/geometry/geometry_weighted_map.h"
#include "fbx/geometry/skin.h"
#include "fbx/import/io_plugin_registry.h"
#include "fbx/import/plugin.h"
#include "fbx/scene/constraint.h"
#include "fbx/scene/document.h"
#include "fbx/scene/library.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

#ifdef ONDREL_HAVE_LIBXML2
#include <libxml/parser.h>
#endif

namespace fbx {

namespace {

// Raised at the end of the constructor and lowered at the end of the destructor, so the first
// manager sees 0 while it is built and the last sees 1 while it goes.
int sManagerCount = 0;

} // namespace

FbxManager* FbxManager::Create() { return new (std::nothrow) FbxManager; }

// The object deletes itself, so it must come from Create, and the pointer is dead after the call.
void FbxManager::Destroy() { delete this; }

// Classes and data types are registered before CreateLibraries, which already creates objects.
FbxManager::FbxManager() {
    const bool first = sManagerCount == 0;
    if (first && !FbxSymbol::PoolExists())
        FbxSymbol::CreatePool();
    if (first)
        KFCurveInitMemoryPools();
    ioPluginRegistry_.reset(new FbxIOPluginRegistry);
    if (first) {
        RegisterClasses();
        FbxDataTypeRegistry::RegisterBuiltIns();
    } else {
        // A manager made while another lives resolves FBX types as the first
        // one does, runtime classes registered so far included.
        for (int i = 0;; ++i) {
            const FbxClassId classId = FbxClassRegistry::GetInAddOrder(i);
            if (!classId.IsValid())
                break;
            AddFbxFileClass(classId);
        }
    }
    CreateLibraries();
    ++sManagerCount;
}

FbxManager::~FbxManager() {
    const bool last = sManagerCount == 1;
    // The plug-ins end first, while every object they may use still lives;
    // their libraries go only after the objects, whose code may be theirs.
    TerminatePlugins();
    DestroyLibraries();
    DestroyAllDocuments();
    DestroyAllObjects();
    UnloadPlugins();
    // The registry may be cleared only now: RemoveObject asks for the class of each object it
    // takes out, and Clear nulls the handles it compares with.
    if (last) {
        FbxDataTypeRegistry::Clear();
        FbxClassRegistry::Clear();
    }
    ioPluginRegistry_.reset();
    flaggedObjects_.clear();
    classesByType_.clear();
    if (last) {
        // Every curve went with the objects above: the curve memory can go.
        KFCurveReleaseMemoryPools();
        FbxSymbol::DestroyPool();
        FbxCriteria::ClearCache();
#ifdef ONDREL_HAVE_LIBXML2
        // Releases libxml2's global parser state, which is why it waits for the last manager.
        xmlCleanupParser();
#endif
    }
    --sManagerCount;
}

void FbxManager::DestroyAllObjects() {
    // Destroying one object may destroy others (their slots empty) or, from
    // a handler, create new ones (appended): the index walk sees both.
    destroyingObjects_ = true;
    // The size is read anew each time because handlers may append. The flag set above keeps
    // RemoveObject from squeezing the list, which would move objects below the index, where the
    // walk would miss them.
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (FbxObject* object = objects_[i])
            object->Destroy(false);
    objects_.clear();
    liveObjects_ = 0;
    destroyingObjects_ = false;
}

FbxObject* FbxManager::CreateNewObjectFromClassId(const FbxClassId& classId, const char* name,
                                                  FbxObject* container, const FbxObject* cloneSource) {
    FbxObject* object = classId.Create(this, name, cloneSource);
    if (!object)
        return nullptr;
    // A clone takes the runtime class of its source, which may be more specific than the class id
    // used to create it.
    object->SetRuntimeClassId(cloneSource ? cloneSource->GetRuntimeClassId() : classId);
    if (container)
        container->ConnectSrcObject(object);
    // Harmless if the object is already listed, since AddObject compares its slot first.
    AddObject(object);
    return object;
}

// A slot number alone proves nothing, as it may be unset or stale; the object counts as listed
// only if that slot holds it. One slot field serves both lists because an object's class puts it
// in just one of them.
void FbxManager::AddObject(FbxObject* object) {
    if (!object)
        return;
    if (IsDocumentObject(object)) {
        AddDocument(static_cast<FbxDocument*>(object));
        return;
    }
    const std::size_t slot = object->managerSlot_;
    if (slot < objects_.size() && objects_[slot] == object)
        return;
    objects_.push_back(object);
    object->managerSlot_ = objects_.size() - 1;
    ++liveObjects_;
}

void FbxManager::RemoveObject(FbxObject* object) {
    if (!object)
        return;
    // The flag saves a search for ordinary objects. The libraries carry it without being in the
    // list, so a failed search is normal.
    if (object->GetObjectFlags(FbxObject::eManagerFlagged)) {
        auto flagged = std::find(flaggedObjects_.begin(), flaggedObjects_.end(), object);
        if (flagged != flaggedObjects_.end())
            flaggedObjects_.erase(flagged);
    }
    if (IsDocumentObject(object)) {
        RemoveDocument(static_cast<FbxDocument*>(object));
        return;
    }
    const std::size_t slot = object->managerSlot_;
    if (slot >= objects_.size() || objects_[slot] != object)
        return;
    objects_[slot] = nullptr;
    object->managerSlot_ = SIZE_MAX;
    --liveObjects_;
    // Squeeze out the empty slots once they are the majority, in order.
    if (!destroyingObjects_ && objects_.size() > 64 && liveObjects_ < objects_.size() / 2) {
        std::size_t kept = 0;
        // Works in place: `kept` never runs ahead of the element being read, so no unread entry is
        // overwritten.
        for (FbxObject* o : objects_)
            if (o) {
                o->managerSlot_ = kept;
                objects_[kept++] = o;
            }
        objects_.resize(kept);
    }
}

// ---------------------------------------------------------------------------
// Documents and libraries

bool FbxManager::IsDocumentObject(const FbxObject* object) {
    // The compiled class decides: a runtime class cannot make a document.
    return object->GetClassId().Is(FbxDocument::ClassId);
}

void FbxManager::AddDocument(FbxDocument* document) {
    const std::size_t slot = document->managerSlot_;
    if (slot < documents_.size() && documents_[slot] == document)
        return;
    documents_.push_back(document);
    document->managerSlot_ = documents_.size() - 1;
}

// Outside a mass teardown the list stays free of gaps, so GetDocument can index it directly.
void FbxManager::RemoveDocument(FbxDocument* document) {
    const std::size_t slot = document->managerSlot_;
    if (slot >= documents_.size() || documents_[slot] != document)
        return;
    document->managerSlot_ = SIZE_MAX;
    // A library destroyed before the manager ends is not destroyed again.
    for (FbxLibrary** library : {&rootLibrary_, &systemLibraries_, &userLibraries_})
        if (*library == document)
            *library = nullptr;
    if (destroyingDocuments_) {
        documents_[slot] = nullptr;
        return;
    }
    documents_.erase(documents_.begin() + static_cast<std::ptrdiff_t>(slot));
    // Documents behind the gap moved down by one and need new slots: after removing slot 1 of 4,
    // the former slots 2 and 3 become 1 and 2.
    for (std::size_t i = slot; i < documents_.size(); ++i)
        documents_[i]->managerSlot_ = i;
}

FbxDocument* FbxManager::GetDocument(int index) const {
    return index >= 0 && index < GetDocumentCount() ? documents_[static_cast<std::size_t>(index)] : nullptr;
}

// The system and user libraries are created inside the root library, so without a root neither is
// attempted.
void FbxManager::CreateLibraries() {
    rootLibrary_ = FbxLibrary::Create(this, "Fbx Libraries");
    if (!rootLibrary_)
        return;
    rootLibrary_->SetObjectFlags(FbxObject::eManagerFlagged, true);
    systemLibraries_ = FbxLibrary::CreateInContainer(rootLibrary_, "Fbx System Libraries");
    if (systemLibraries_)
        systemLibraries_->SetObjectFlags(FbxObject::eManagerFlagged, true);
    userLibraries_ = FbxLibrary::CreateInContainer(rootLibrary_, "Fbx User   Libraries");
    if (userLibraries_)
        userLibraries_->SetObjectFlags(FbxObject::eManagerFlagged, true);
}

void FbxManager::DestroyLibraries() {
    // Contents go before their container. If a destruction takes another library with it,
    // RemoveDocument has nulled that pointer and the loop skips it.
    for (FbxLibrary** library : {&userLibraries_, &systemLibraries_, &rootLibrary_})
        if (*library) {
            (*library)->Destroy(false);
            *library = nullptr;
        }
}

void FbxManager::DestroyAllDocuments() {
    // The first remaining document each time: one destruction may take
    // later documents with it (their slots empty) or add new ones.
    destroyingDocuments_ = true;
    // While the flag is set, RemoveDocument only empties slots. Erasing instead would shift the
    // second document into slot 0 while the index moves on to 1, and it would be left out.
    for (std::size_t i = 0; i < documents_.size(); ++i)
        if (FbxDocument* document = documents_[i])
            document->Destroy(false);
    documents_.clear();
    destroyingDocuments_ = false;
}

void FbxManager::AddLibraryObject(FbxLocalizationTable* table) {
    if (table)
        libraryLocalizations_.push_back(table);
}

void FbxManager::RemoveLibraryObject(FbxLocalizationTable* table) {
    auto it = std::find(libraryLocalizations_.begin(), libraryLocalizations_.end(), table);
    if (it != libraryLocalizations_.end())
        libraryLocalizations_.erase(it);
}

// Tables are asked in the order they were added, and the first that knows the id wins. Otherwise
// the default text is returned, or the id itself if there is none.
const char* FbxManager::Localize(const char* id, const char* defaultText) const {
    if (id && *id)
        for (const FbxLocalizationTable* table : libraryLocalizations_)
            if (const char* text = table->Find(id))
                return text;
    return defaultText ? defaultText : id;
}

// ---------------------------------------------------------------------------

bool FbxManager::IsDependentSource(const FbxObject* object, const FbxObject* source, bool recursive) const {
    if (!object || !source)
        return false;
    // Scenes take all their sources with them, nodes their own attributes
    // (not one that another node shares), constraints and deformers,
    // geometries their deformers and weighted maps, skins their clusters.
    const FbxClassId objectClass = object->GetClassId();
    const FbxClassId sourceClass = source->GetClassId();
    if (objectClass.Is(FbxScene::ClassId))
        return true;
    if (objectClass.Is(FbxNode::ClassId)) {
        // Decides on its own, whatever `recursive` says: an attribute used by one node goes with
        // it, one used by two nodes stays.
        if (sourceClass.Is(FbxNodeAttribute::ClassId))
            return static_cast<const FbxNodeAttribute*>(source)->GetNodeCount() <= 1;
        if (sourceClass.Is(FbxConstraint::ClassId) || sourceClass.Is(FbxDeformer::ClassId))
            return true;
    }
    if (objectClass.Is(FbxGeometry::ClassId) &&
        (sourceClass.Is(FbxDeformer::ClassId) || sourceClass.Is(FbxGeometryWeightedMap::ClassId)))
        return true;
    if (objectClass.Is(FbxSkin::ClassId) && sourceClass.Is(FbxCluster::ClassId))
        return true;
    // Pairs not named above follow the caller's wish.
    return recursive;
}

FbxClassId FbxManager::FindClass(const char* name) const {
    return name ? FbxClassRegistry::Find(name) : FbxClassId();
}

// Null counts as an empty name. The pair must match as a whole; an unknown subtype does not fall
// back to the class of the bare type.
FbxClassId FbxManager::FindFbxFileClass(const char* fbxFileTypeName, const char* fbxFileSubTypeName) const {
    const std::pair<std::string_view, std::string_view> key(fbxFileTypeName ? fbxFileTypeName : "",
                                                            fbxFileSubTypeName ? fbxFileSubTypeName : "");
    auto it = classesByType_.find(key);
    return it != classesByType_.end() ? it->second : FbxClassId();
}

FbxClassId FbxManager::RegisterRuntimeFbxClass(const char* name, const FbxClassId& parent,
                                               FbxObjectCreateProc allocator, const char* fbxFileTypeName,
                                               const char* fbxFileSubTypeName) {
    // A name already registered returns the existing class, and the other arguments are ignored.
    const FbxClassId existing = FbxClassRegistry::Find(name ? name : "");
    if (existing.IsValid())
        return existing;
    FbxClassId created(name, parent, allocator, fbxFileTypeName, fbxFileSubTypeName);
    FbxClassRegistry::Add(created);
    // emplace leaves an existing pair alone, so a runtime class offering "Geometry" with "Mesh"
    // does not displace FbxMesh.
    if (fbxFileTypeName)
        classesByType_.emplace(
            std::make_pair(std::string(fbxFileTypeName), std::string(created.GetFbxFileSubTypeName())),
            created);
    return created;
}

FbxClassId FbxManager::GetNextRegisteredClass(const FbxClassId& after) const {
    return FbxClassRegistry::Next(after);
}

// ---------------------------------------------------------------------------
// File access: formats, plug-in libraries, flagged objects

void FbxManager::GetFileFormatVersion(int& major, int& minor, int& revision) {
    // Split by digits: 7400 gives major 7, minor 400 / 100 = 4 and revision 0.
    constexpr int kVersion = 7400;
    major = kVersion / 1000;
    minor = (kVersion % 1000) / 100;
    revision = kVersion % 100;
}

bool FbxManager::LoadPluginsDirectory(const char* directory, const char* extension) {
    std::unique_ptr<FbxPluginHandle> handle(new (std::nothrow) FbxPluginHandle(directory, extension));
    if (!handle)
        return false;
    FbxPluginData data;
    data.mSDKManager = this;
    const int state = handle->Load(data);
    // The handle is kept even if every plug-in failed to load; UnloadPlugins deals with it later.
    pluginHandles_.push_back(std::move(handle));
    return state != FbxPluginHandle::eAllFailed;
}

bool FbxManager::EmitPluginsEvent(const FbxEventBase& event) {
    for (const auto& handle : pluginHandles_)
        handle->GetEmitter().Emit(event);
    return true;
}

// The vector is a copy, but the plug-ins it points to remain the handles' and last no longer than
// UnloadPlugins.
std::vector<FbxPlugin*> FbxManager::GetPlugins() const {
    std::vector<FbxPlugin*> plugins;
    for (const auto& handle : pluginHandles_)
        plugins.insert(plugins.end(), handle->GetPluginList().begin(), handle->GetPluginList().end());
    return plugins;
}

// Both strings must match exactly; a null version looks for an empty version, not for any version.
FbxPlugin* FbxManager::FindPlugin(const char* name, const char* version) const {
    const std::string_view wantedName(name ? name : "");
    const std::string_view wantedVersion(version ? version : "");
    for (const auto& handle : pluginHandles_)
        for (FbxPlugin* plugin : handle->GetPluginList())
            if (plugin->GetDefinition().mName == wantedName &&
                plugin->GetDefinition().mVersion == wantedVersion)
                return plugin;
    return nullptr;
}

void FbxManager::TerminatePlugins() {
    for (const auto& handle : pluginHandles_)
        handle->TerminatePlugins();
}

void FbxManager::UnloadPlugins() {
    for (const auto& handle : pluginHandles_)
        handle->Unload();
    pluginHandles_.clear();
}

// The index returned holds only until an object flagged earlier is removed, as RemoveObject closes
// the gap.
int FbxManager::AddFlaggedObject(FbxObject* object) {
    if (!object)
        return -1;
    object->SetObjectFlags(FbxObject::eManagerFlagged, true);
    flaggedObjects_.push_back(object);
    return static_cast<int>(flaggedObjects_.size()) - 1;
}

// The first class to claim a pair keeps it, so the order of calls matters.
void FbxManager::AddFbxFileClass(const FbxClassId& classId) {
    const char* type = classId.GetFbxFileTypeName(false);
    if (*type)
        classesByType_.emplace(
            std::make_pair(std::string(type), std::string(classId.GetFbxFileSubTypeName())), classId);
}

} // namespace fbx
