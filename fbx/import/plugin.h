#pragma once
// FBX plug-ins: extensions that live in their own dynamic libraries. A
// library counts as an FBX plug-in library when it exports
//   extern "C" void FBXPluginRegistration(fbx::FbxPluginContainer* container, void* module);
// which hands the library's plug-in objects (made with new) to the container;
// it may also export FBXPluginUnregistration of the same form, called before
// the library is released. The container owns the plug-ins it was given and
// deletes them, through their virtual destructors, while their library is
// still loaded; handlers a plug-in adds to the container's emitter are
// removed at that time too.
#include <string>
#include <vector>

#include "fbx/core/emitter.h"

namespace fbx {

class FbxDocument;
class FbxManager;
class FbxObject;
class FbxPluginContainer;

using FbxModule = void*;
using FbxPluginRegistrationProc = void (*)(FbxPluginContainer* container, FbxModule module);

// What every plug-in is given at initialisation.
struct FbxPluginData {
    FbxEmitter* mQueryEmitter = nullptr;
    FbxManager* mSDKManager = nullptr;
    FbxPluginContainer* mPluginContainer = nullptr;
};

struct FbxPluginDef {
    std::string mName;
    std::string mVersion;
};

class FbxPlugin {
public:
    virtual ~FbxPlugin() = default;
    FbxPlugin(const FbxPlugin&) = delete;
    FbxPlugin& operator=(const FbxPlugin&) = delete;

    // Stores the data, creates the settings object "PluginSettings" and asks
    // the plug-in; true at once when initialised already.
    bool Initialize(const FbxPluginData& data);
    // Lets the plug-in end and destroys its settings object; false when it
    // was not initialised.
    bool Terminate();
    bool IsInitialized() const { return initialized_; }

    const FbxPluginDef& GetDefinition() const { return definition_; }
    FbxModule GetModuleHdl() const { return module_; }
    const FbxPluginData& GetData() const { return data_; }
    FbxObject* GetPluginSettings() const { return settings_; }

    // Around the read of a document, and with a parameters block read from
    // a file for this plug-in.
    virtual void ReadBegin(FbxDocument* /*document*/) {}
    virtual void ReadParameters(FbxObject& /*parameters*/) {}
    virtual void ReadEnd(FbxDocument* /*document*/) {}

protected:
    FbxPlugin(const FbxPluginDef& definition, FbxModule module) : definition_(definition), module_(module) {}
    // Whether the plug-in is usable.
    virtual bool SpecificInitialize() = 0;
    virtual bool SpecificTerminate() = 0;

private:
    bool initialized_ = false;
    FbxPluginData data_;
    FbxPluginDef definition_;
    FbxObject* settings_ = nullptr;
    FbxModule module_;
};

// A list of plug-ins with the emitter on which they register their handlers.
class FbxPluginContainer {
public:
    FbxPluginContainer() = default;
    virtual ~FbxPluginContainer();
    FbxPluginContainer(const FbxPluginContainer&) = delete;
    FbxPluginContainer& operator=(const FbxPluginContainer&) = delete;

    // Takes the plug-in into the list (a library's registration entry calls it).
    virtual void Register(FbxPlugin* plugin);
    const std::vector<FbxPlugin*>& GetPluginList() const { return plugins_; }
    FbxEmitter& GetEmitter() { return emitter_; }
    const FbxEmitter& GetEmitter() const { return emitter_; }

protected:
    // Deletes every plug-in held and removes every handler.
    void DeletePlugins();

    std::vector<FbxPlugin*> plugins_;
    std::vector<FbxPlugin*> dropped_; // failed to initialise: out of the list, still owned
    FbxEmitter emitter_;
};

// The plug-in libraries of one folder.
class FbxPluginHandle : public FbxPluginContainer {
public:
    enum EState {
        eAllInitialized = 0,
        eUnloaded = 1,  // loaded without plug-ins, or unloaded
        eAllFailed = 2, // every plug-in failed to initialise
        eSomeFailed = 3,
    };

    // A null or empty extension means "dll".
    FbxPluginHandle(const char* directory, const char* extension);
    ~FbxPluginHandle() override;

    // Loads every library of the folder whose extension is exactly the
    // handle's, initialises the plug-ins they register and drops those that
    // fail. Returns the state.
    int Load(const FbxPluginData& data);
    // Terminates every plug-in; their libraries stay loaded.
    void TerminatePlugins();
    // Terminates the plug-ins, deletes them and releases every library
    // loaded, whatever the state.
    void Unload();

    int GetState() const { return state_; }
    size_t GetModuleCount() const { return modules_.size(); }

private:
    bool CallRegistration();
    void ReleaseModules();

    int state_ = eUnloaded;
    FbxPluginData data_;
    std::string directory_;
    std::string extension_;
    std::vector<FbxModule> modules_;
};

// Dynamic libraries by UTF-8 path. Null for a null or empty path or name.
FbxModule FbxLoadModule(const char* path);
void* FbxGetModuleProc(FbxModule module, const char* name);
bool FbxFreeModule(FbxModule module);

} // namespace fbx
