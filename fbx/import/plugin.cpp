/*
 * Loads the plug-in libraries of a folder and runs their plug-ins from registration to deletion.
 * Load opens each matching library, lets its registration entry fill the container through
 * Register, then initialises the listed plug-ins and sorts out the failures. Unload goes the other
 * way: terminate, delete the plug-ins, call the unregistration entries, release the libraries.
 * That order matters because a plug-in's code, its destructor included, lies in its library.
 */
#include "fbx/import/plugin.h"

#include <algorithm>

#include "fbx/core/fbx_object.h"
#include "fbx/core/file_utils.h"
#include "platform/error_mode.h"
#include "platform/module.h"

namespace fbx {

namespace {

constexpr const char kRegistration[] = "FBXPluginRegistration";
constexpr const char kUnregistration[] = "FBXPluginUnregistration";

} // namespace

// ---------------------------------------------------------------------------
// Plug-ins

bool FbxPlugin::Initialize(const FbxPluginData& data) {
    if (initialized_)
        return true;
    // The data and the settings object are in place before SpecificInitialize runs, so the plug-in
    // can already reach both from there.
    data_ = data;
    settings_ = FbxObject::Create(data.mSDKManager, "PluginSettings");
    initialized_ = SpecificInitialize();
    return initialized_;
}

bool FbxPlugin::Terminate() {
    if (!initialized_)
        return false;
    // The plug-in ends while its settings object still exists. A false answer is passed on but
    // does not stop the teardown.
    const bool terminated = SpecificTerminate();
    if (settings_) {
        settings_->Destroy();
        settings_ = nullptr;
    }
    initialized_ = false;
    return terminated;
}

// ---------------------------------------------------------------------------
// Containers

FbxPluginContainer::~FbxPluginContainer() { DeletePlugins(); }

void FbxPluginContainer::Register(FbxPlugin* plugin) {
    // The container deletes what it lists, so a pointer entered twice would be deleted twice.
    if (plugin && std::find(plugins_.begin(), plugins_.end(), plugin) == plugins_.end())
        plugins_.push_back(plugin);
}

void FbxPluginContainer::DeletePlugins() {
    // Handlers go first, so that none is left on the emitter once the plug-in that added it is
    // deleted.
    emitter_.UnregisterAll();
    for (FbxPlugin* plugin : plugins_)
        delete plugin;
    for (FbxPlugin* plugin : dropped_)
        delete plugin;
    plugins_.clear();
    dropped_.clear();
}

FbxPluginHandle::FbxPluginHandle(const char* directory, const char* extension)
    : directory_(directory ? directory : ""), extension_((extension && *extension) ? extension : "dll") {}

// Unloading has to happen here: the base destructor deletes plug-ins too, but it runs after this
// class's part, when the module list is gone. It then finds its lists empty.
FbxPluginHandle::~FbxPluginHandle() { Unload(); }

int FbxPluginHandle::Load(const FbxPluginData& data) {
    state_ = eUnloaded;
    data_ = data;
    // The handle's own emitter and container only fill in for what the caller left null.
    if (!data_.mQueryEmitter)
        data_.mQueryEmitter = &emitter_;
    if (!data_.mPluginContainer)
        data_.mPluginContainer = this;
    CallRegistration();

    std::vector<FbxPlugin*> failed;
    for (FbxPlugin* plugin : plugins_)
        if (!plugin->Initialize(data_))
            failed.push_back(plugin);
    // The state is judged while the list still holds the failures: one failure among three
    // plug-ins gives eSomeFailed, three give eAllFailed.
    if (plugins_.empty())
        state_ = eUnloaded;
    else if (failed.empty())
        state_ = eAllInitialized;
    else if (failed.size() == plugins_.size())
        state_ = eAllFailed;
    else
        state_ = eSomeFailed;
    for (FbxPlugin* plugin : failed) {
        plugins_.erase(std::find(plugins_.begin(), plugins_.end(), plugin));
        // A dropped plug-in stays owned, so that it is deleted with the others before its library
        // is released.
        dropped_.push_back(plugin);
    }
    return state_;
}

bool FbxPluginHandle::CallRegistration() {
    // No folder names no libraries: an empty name would search the root.
    if (directory_.empty())
        return false;
    FbxFolder folder;
    bool registered = false;
    for (bool found = folder.Open(directory_.c_str()); found; found = folder.Next()) {
        if (extension_ != folder.GetEntryExtension())
            continue;
        // No system message box may stop the host for a library that cannot load.
        platform::ErrorModeScope quiet(platform::kFailCriticalErrors | platform::kNoOpenFileErrorBox);
        const std::string path = directory_ + "/" + folder.GetEntryName();
        FbxModule module = FbxLoadModule(path.c_str());
        if (!module)
            continue;
        auto registration =
            reinterpret_cast<FbxPluginRegistrationProc>(FbxGetModuleProc(module, kRegistration));
        // A library without the registration entry is no plug-in library and is released at once,
        // so modules_ holds only registered ones.
        if (!registration) {
            FbxFreeModule(module);
            continue;
        }
        registration(this, module);
        modules_.push_back(module);
        registered = true;
    }
    folder.Close();
    return registered;
}

void FbxPluginHandle::TerminatePlugins() {
    for (FbxPlugin* plugin : plugins_)
        plugin->Terminate();
}

void FbxPluginHandle::Unload() {
    TerminatePlugins();
    ReleaseModules();
    state_ = eUnloaded;
}

void FbxPluginHandle::ReleaseModules() {
    // The plug-ins' code lives in the libraries: they go before the libraries do.
    DeletePlugins();
    for (FbxModule module : modules_) {
        // The unregistration entry is optional. When it is called, the container's plug-ins are
        // already deleted and its list is empty.
        if (auto unregistration =
                reinterpret_cast<FbxPluginRegistrationProc>(FbxGetModuleProc(module, kUnregistration)))
            unregistration(this, module);
        FbxFreeModule(module);
    }
    modules_.clear();
}

// ---------------------------------------------------------------------------
// Modules

FbxModule FbxLoadModule(const char* path) {
    if (!path || !*path)
        return nullptr;
    return platform::LoadModuleUtf8(path);
}

void* FbxGetModuleProc(FbxModule module, const char* name) {
    if (!module || !name || !*name)
        return nullptr;
    return platform::FindFunction(module, name);
}

bool FbxFreeModule(FbxModule module) { return module && platform::FreeModule(module); }

} // namespace fbx
