#pragma once
// The object manager: creates every object through the class registry and
// destroys whatever is left when it goes. The first manager of the process
// fills the process-wide registries (classes, data types, the property name
// pool); the last one to go empties them again. Each manager keeps its own
// map from FBX type and sub-type names to classes.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fbx/core/class_id.h"
#include "fbx/geometry/xref_manager.h"

namespace fbx {

class FbxEventBase;
class FbxIOPluginRegistry;
class FbxIOSettings;
class FbxDocument;
class FbxLibrary;
class FbxLocalizationTable;
class FbxObject;
class FbxPlugin;
class FbxPluginHandle;

class FbxManager {
public:
    static FbxManager* Create(); // null when the memory cannot be had
    virtual void Destroy();      // the only way a manager ends

    // The settings object in use; not owned (an object of this manager).
    virtual FbxIOSettings* GetIOSettings() const { return ioSettings_; }
    virtual void SetIOSettings(FbxIOSettings* settings) { ioSettings_ = settings; }

    // Allocates an object of the class and lists it; with a container, the
    // object becomes a source of the container. The runtime class is the
    // clone source's when one is given, else the class asked for. Null for a
    // null class, a class without allocator or a failed allocation.
    FbxObject* CreateNewObjectFromClassId(const FbxClassId& classId, const char* name,
                                          FbxObject* container = nullptr,
                                          const FbxObject* cloneSource = nullptr);
    void AddObject(FbxObject* object);    // an object listed already stays listed once
    void RemoveObject(FbxObject* object); // nothing for an object not listed
    // True while the manager's end destroys the documents and objects left.
    bool IsDestroyingInBulk() const { return destroyingObjects_ || destroyingDocuments_; }
    // Whether destroying `object` also destroys its source `source`.
    bool IsDependentSource(const FbxObject* object, const FbxObject* source, bool recursive) const;

    // Documents: every live document, scene and library, in creation order,
    // kept apart from the other objects.
    int GetDocumentCount() const { return static_cast<int>(documents_.size()); }
    // The objects of this manager not yet destroyed.
    std::size_t GetLiveObjectCount() const { return liveObjects_; }
    FbxDocument* GetDocument(int index) const; // null out of range

    // The three libraries made at start-up: "Fbx Libraries", and inside it
    // "Fbx System Libraries" and "Fbx User   Libraries".
    FbxLibrary* GetRootLibrary() const { return rootLibrary_; }
    FbxLibrary* GetSystemLibraries() const { return systemLibraries_; }
    FbxLibrary* GetUserLibraries() const { return userLibraries_; }

    // The libraries' localisation tables, in registration order; a library
    // adds its table when it makes it and removes it when it goes.
    void AddLibraryObject(FbxLocalizationTable* table);
    void RemoveLibraryObject(FbxLocalizationTable* table); // the first occurrence
    // The translation from the first table that holds the id; else the
    // default text, or the id itself when there is no default text.
    const char* Localize(const char* id, const char* defaultText = nullptr) const;

    // The class registry.
    void RegisterClasses();
    FbxClassId FindClass(const char* name) const; // exact, case included
    FbxClassId FindFbxFileClass(const char* fbxFileTypeName, const char* fbxFileSubTypeName) const;
    // A class for an object type that no registered class matches. A name
    // that is taken answers the class registered under it.
    FbxClassId RegisterRuntimeFbxClass(const char* name, const FbxClassId& parent,
                                       FbxObjectCreateProc allocator, const char* fbxFileTypeName,
                                       const char* fbxFileSubTypeName);
    FbxClassId GetNextRegisteredClass(const FbxClassId& after) const;

    // --- File access: formats, settings trees, plug-in libraries ---------

    // The version of the FBX format this system writes and compares with: 7.4.0.
    static void GetFileFormatVersion(int& major, int& minor, int& revision);
    FbxIOPluginRegistry* GetIOPluginRegistry() const { return ioPluginRegistry_.get(); }
    // Null: no facility of the import creates one.
    void* GetUserNotification() const { return nullptr; }

    // Called by a settings object while it builds its tree: the general
    // "Import" (import true) or "Export" tree, then the groups of every
    // registered reader and writer format.
    void AddIOSettingsPluginGroups(FbxIOSettings* settings, bool import);
    void FillIOSettingsForReadersRegistered(FbxIOSettings* settings);
    void FillIOSettingsForWritersRegistered(FbxIOSettings* settings);

    // Loads the FBX plug-in libraries of a folder (extension "dll" when none
    // is given, compared exactly). False only when the handle cannot be made
    // or every plug-in found failed to initialise.
    bool LoadPluginsDirectory(const char* directory, const char* extension = nullptr);
    // Calls the handlers of the event's type on every plug-in handle; true.
    bool EmitPluginsEvent(const FbxEventBase& event);
    // The plug-ins of every handle, handle by handle, each in list order.
    std::vector<FbxPlugin*> GetPlugins() const;
    // The first plug-in with exactly that name and version.
    FbxPlugin* FindPlugin(const char* name, const char* version) const;

    // Appends the object to the flagged objects and sets its object flag
    // 0x2; the position it took.
    int AddFlaggedObject(FbxObject* object);

    // The media and project path manager, empty at creation, gone with the manager.
    FbxXRefManager& GetXRefManager() { return xrefManager_; }
    const FbxXRefManager& GetXRefManager() const { return xrefManager_; }

protected:
    FbxManager();
    virtual ~FbxManager();
    FbxManager(const FbxManager&) = delete;
    FbxManager& operator=(const FbxManager&) = delete;

private:
    // (FBX type name, FBX sub-type name), compared byte-wise; the first entry
    // for a pair stays.
    struct TypeKeyLess {
        using is_transparent = void;
        template <class A, class B> bool operator()(const A& a, const B& b) const {
            return std::string_view(a.first) != std::string_view(b.first)
                       ? std::string_view(a.first) < std::string_view(b.first)
                       : std::string_view(a.second) < std::string_view(b.second);
        }
    };
    using ClassMapByType = std::map<std::pair<std::string, std::string>, FbxClassId, TypeKeyLess>;

    void AddFbxFileClass(const FbxClassId& classId);
    void DestroyAllObjects();
    void TerminatePlugins();
    void UnloadPlugins();

    // Documents and libraries.
    static bool IsDocumentObject(const FbxObject* object);
    void AddDocument(FbxDocument* document);
    void RemoveDocument(FbxDocument* document);
    void CreateLibraries();
    void DestroyLibraries();
    void DestroyAllDocuments();

    // Every live object in creation order; destroyed objects leave a null
    // slot behind, so removal keeps the order without moving the tail.
    std::vector<FbxObject*> objects_;
    std::size_t liveObjects_ = 0;
    bool destroyingObjects_ = false;
    ClassMapByType classesByType_;

    // File access.
    FbxIOSettings* ioSettings_ = nullptr;
    std::unique_ptr<FbxIOPluginRegistry> ioPluginRegistry_;
    std::vector<std::unique_ptr<FbxPluginHandle>> pluginHandles_;
    std::vector<FbxObject*> flaggedObjects_;
    // Documents in creation order, apart from the objects; while the manager
    // destroys them, destroyed ones leave a null slot behind.
    std::vector<FbxDocument*> documents_;
    bool destroyingDocuments_ = false;
    FbxLibrary* rootLibrary_ = nullptr;
    FbxLibrary* systemLibraries_ = nullptr;
    FbxLibrary* userLibraries_ = nullptr;
    std::vector<FbxLocalizationTable*> libraryLocalizations_;

    FbxXRefManager xrefManager_;
};

} // namespace fbx
