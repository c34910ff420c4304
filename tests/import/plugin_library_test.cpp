// FBX plug-in libraries: loaded from a folder by extension, their plug-ins
// initialised, called and terminated, the libraries released with the manager.
#include "fbx/import/plugin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/core/path_utils.h"
#include "fbx/core/status.h"
#include "fbx/import/import_events.h"
#include "fbx/readers/fbx6/fbx6_reader.h"
#include "platform/error_mode.h"
#include "platform/module.h"
#include "tests/import/plugin/plugin_journal.h"
#include "tests/support/fbx_fixture.h"

using namespace fbx;

namespace {

const std::string kPluginDir = ONDREL_TEST_PLUGIN_DIR;

std::string VariantFolder(const char* variant) { return kPluginDir + "/" + variant; }
// The name ends in .dll on every platform, because the tests that pass no extension rely on such
// files being picked up.
std::string VariantPath(const char* variant) { return VariantFolder(variant) + "/ondrel_test_plugin.dll"; }

// The test holds the library too, so that its journal can be read after
// the manager has let it go; releasing this hold then unloads it.
struct HeldLibrary {
    // If the library or its journal function cannot be found, `journal` stays null, which the
    // tests assert on before they go further. The journal lives inside the library and is reset
    // here, so counts start from zero at this hold and not from an earlier load.
    explicit HeldLibrary(const std::string& path)
        : path(path), module(platform::LoadModuleUtf8(path.c_str())) {
        auto journalOf = reinterpret_cast<testplugin::JournalProc>(
            module ? platform::FindFunction(module, "OndrelTestPluginJournal") : nullptr);
        if (journalOf) {
            journal = journalOf();
            *journal = testplugin::Journal();
        }
    }
    ~HeldLibrary() { Release(); }
    // Can be called more than once: clearing the handle turns the destructor's later call into a
    // no-op. Read `journal` before this, as it points into the library's own data.
    void Release() {
        if (module)
            platform::FreeModule(module);
        module = nullptr;
    }
    std::string path;
    platform::ModuleHandle module;
    testplugin::Journal* journal = nullptr;
};

// A copy of a variant under another name, in a folder of its own.
std::string CopyVariant(const char* variant, const std::string& folder, const std::string& name) {
    // TempDir() is joined without a separator, so it has to end in one.
    const std::string target = fbxtest::TempDir() + folder;
    std::filesystem::create_directories(std::filesystem::u8path(target));
    std::filesystem::copy_file(std::filesystem::u8path(VariantPath(variant)),
                               std::filesystem::u8path(target + "/" + name),
                               std::filesystem::copy_options::overwrite_existing);
    // The folder and not the file, since this is what LoadPluginsDirectory takes.
    return target;
}

// Counts the events delivered to it. It names FbxEventPreImport as its type, so an event of
// another type must not reach FunctionCall. The count is a reference to the test's variable, which
// must outlive the handler.
class CountingHandler : public FbxEventHandler {
public:
    explicit CountingHandler(int& calls) : calls_(calls) {}
    uint32_t GetHandlerEventType() const override { return FbxEventPreImport::GetStaticTypeId(); }
    void FunctionCall(const FbxEventBase&) override { ++calls_; }

private:
    int& calls_;
};

} // namespace

// Outside the anonymous namespace: the object macros declare helpers that
// this test does not call.
namespace plugin_library_test {

// An object that notes, when it goes, how far the test library's plug-ins
// had been taken down by then.
class LibraryWatcher : public FbxObject {
    FBX_OBJECT_DECLARE(LibraryWatcher, FbxObject)

public:
    // Static because the results are read after the watcher itself is gone. The journal must be
    // set before a watcher is destroyed, as Destruct reads through it unchecked.
    static testplugin::Journal* sJournal;
    static int sTerminationsSeen;
    static int sUnregistrationsSeen;

protected:
    void Destruct(bool recursive) override {
        // Both counts are copied while the object is still being taken down; read after the
        // manager's end, they would no longer show the order.
        sTerminationsSeen = sJournal->terminations;
        sUnregistrationsSeen = sJournal->unregistrations;
        ParentClass::Destruct(recursive);
    }
};

FBX_OBJECT_IMPLEMENT(LibraryWatcher)
testplugin::Journal* LibraryWatcher::sJournal = nullptr;
// -1 is a value no count can have, so a watcher that was never destructed fails the test instead
// of passing as 0.
int LibraryWatcher::sTerminationsSeen = -1;
int LibraryWatcher::sUnregistrationsSeen = -1;

} // namespace plugin_library_test

using plugin_library_test::LibraryWatcher;

// The plug-ins end before any object goes; their libraries are let go only
// after every object, whose code may be theirs, is gone.
TEST(PluginLibrary, ObjectsGoBetweenTheEndOfThePluginsAndTheReleaseOfTheirLibraries) {
    HeldLibrary held(VariantPath("ok"));
    ASSERT_NE(held.journal, nullptr) << held.path;
    FbxManager* manager = FbxManager::Create();
    // The class has to be known to the manager before Create can make a watcher of it.
    LibraryWatcher::ClassId = manager->RegisterRuntimeFbxClass("LibraryWatcher", FbxObject::ClassId,
                                                               &LibraryWatcher::Allocate, nullptr, nullptr);
    ASSERT_TRUE(manager->LoadPluginsDirectory(VariantFolder("ok").c_str(), nullptr));
    LibraryWatcher::sJournal = held.journal;
    ASSERT_NE(LibraryWatcher::Create(manager, "watcher"), nullptr);
    // The whole order under test runs in this call: the plug-in terminates, the watcher goes and
    // notes 1 termination and 0 unregistrations, and then the library is unregistered.
    manager->Destroy();
    // The id came from the manager that has just been destroyed, so it is not kept.
    LibraryWatcher::ClassId = FbxClassId();
    EXPECT_EQ(LibraryWatcher::sTerminationsSeen, 1);
    EXPECT_EQ(LibraryWatcher::sUnregistrationsSeen, 0);
    EXPECT_EQ(held.journal->unregistrations, 1);
}

TEST(PluginLibrary, IsLoadedCalledAndReleased) {
    HeldLibrary held(VariantPath("ok"));
    ASSERT_NE(held.journal, nullptr) << held.path;
    int eventCalls = 0;
    {
        FbxManager* manager = FbxManager::Create();
        // Loading changes the error mode for a while on Windows; comparing before and after shows
        // that it is put back.
        const unsigned modeBefore = platform::GetErrorMode();
        EXPECT_TRUE(manager->LoadPluginsDirectory(VariantFolder("ok").c_str(), nullptr));
        EXPECT_EQ(platform::GetErrorMode(), modeBefore);
#if defined(_WIN32)
        // No message box of the system may stop the host while a library loads.
        EXPECT_EQ(held.journal->errorModeAtRegistration,
                  platform::kFailCriticalErrors | platform::kNoOpenFileErrorBox);
#endif
        EXPECT_EQ(held.journal->registrations, 1);
        EXPECT_EQ(held.journal->initializations, 1);
        ASSERT_EQ(manager->GetPlugins().size(), 1u);
        FbxPlugin* plugin = manager->FindPlugin("OndrelTestPlugin", "1.0");
        ASSERT_NE(plugin, nullptr);
        // Name and version must both match exactly, letter case included.
        EXPECT_EQ(manager->FindPlugin("OndrelTestPlugin", "1.1"), nullptr);
        EXPECT_EQ(manager->FindPlugin("ondreltestplugin", "1.0"), nullptr);
        EXPECT_TRUE(plugin->IsInitialized());
        ASSERT_NE(plugin->GetPluginSettings(), nullptr);
        EXPECT_STREQ(plugin->GetPluginSettings()->GetName(), "PluginSettings");
        EXPECT_EQ(plugin->GetData().mSDKManager, manager);
        ASSERT_NE(plugin->GetData().mPluginContainer, nullptr);
        EXPECT_EQ(plugin->GetData().mQueryEmitter, &plugin->GetData().mPluginContainer->GetEmitter());

        // The readers' calls reach it.
        FbxStatus status;
        FbxFormat6Reader reader(*manager, nullptr, 0, status);
        reader.PluginsReadBegin(nullptr);
        reader.PluginsReadEnd(nullptr);
        // Only the call whose name and version match a loaded plug-in leads to ReadParameters, so
        // these two calls count as one. The object passed on is named after the plug-in, with "
        // Parameters" added.
        reader.ReportMissingPlugin("OndrelTestPlugin", "1.0");
        reader.ReportMissingPlugin("OndrelTestPlugin", "2.0");
        EXPECT_EQ(held.journal->readBegins, 1);
        EXPECT_EQ(held.journal->readEnds, 1);
        EXPECT_EQ(held.journal->readParameters, 1);
        EXPECT_STREQ(held.journal->lastParametersName, "OndrelTestPlugin Parameters");

        // Events go to the handlers on the plug-ins' emitter, by type.
        plugin->GetData().mPluginContainer->GetEmitter().AddListenerHandle(new CountingHandler(eventCalls));
        // Both events are emitted successfully, but the handler is registered for the first type
        // only, so the count ends at 1.
        EXPECT_TRUE(manager->EmitPluginsEvent(FbxEventPreImport(nullptr)));
        EXPECT_TRUE(manager->EmitPluginsEvent(FbxEventPostImport(nullptr)));
        EXPECT_EQ(eventCalls, 1);

        manager->Destroy();
    }
    // These counts can still be read because `held` keeps the library in memory after the manager
    // has released it.
    EXPECT_EQ(held.journal->terminations, 1);
    EXPECT_EQ(held.journal->destroyed, 1);
    EXPECT_EQ(held.journal->unregistrations, 1);
    EXPECT_TRUE(platform::IsModuleLoaded(VariantPath("ok").c_str())); // the test's own hold
    // Modules are counted by the system, so the library unloads here only if the manager gave back
    // every hold it took.
    held.Release();
    EXPECT_FALSE(platform::IsModuleLoaded(VariantPath("ok").c_str()));
}

// A plug-in that fails to initialise is taken off the manager's list but must still be deleted,
// and loading reports failure when that happens to the only plug-in of the folder.
TEST(PluginLibrary, PluginsThatFailAreDroppedAndStillDeleted) {
    struct Case {
        const char* variant;
        bool result;
        size_t plugins;
        int destroyed;
    };
    // "mixed" registers two plug-ins: one stays, the load succeeds, and both are deleted by the
    // end. "failing" registers one: none stays, the load fails, and that one is deleted.
    const Case cases[] = {{"mixed", true, 1, 2}, {"failing", false, 0, 1}};
    for (const Case& c : cases) {
        HeldLibrary held(VariantPath(c.variant));
        ASSERT_NE(held.journal, nullptr) << c.variant;
        FbxManager* manager = FbxManager::Create();
        EXPECT_EQ(manager->LoadPluginsDirectory(VariantFolder(c.variant).c_str()), c.result) << c.variant;
        EXPECT_EQ(manager->GetPlugins().size(), c.plugins) << c.variant;
        EXPECT_EQ(manager->FindPlugin("OndrelFailingPlugin", "1.0"), nullptr) << c.variant;
        manager->Destroy();
        EXPECT_EQ(held.journal->destroyed, c.destroyed) << c.variant;
        // The library is released even when none of its plug-ins could start.
        EXPECT_EQ(held.journal->unregistrations, 1) << c.variant;
        held.Release();
        EXPECT_FALSE(platform::IsModuleLoaded(VariantPath(c.variant).c_str())) << c.variant;
    }
}

TEST(PluginLibrary, OnlyLibrariesWithTheRegistrationEntryStay) {
    FbxManager* manager = FbxManager::Create();
    EXPECT_TRUE(manager->LoadPluginsDirectory(VariantFolder("no_entry").c_str()));
    EXPECT_TRUE(manager->GetPlugins().empty());
    // Checked while the manager is still alive, so the library must have been let go during
    // loading and not at the manager's end.
    EXPECT_FALSE(platform::IsModuleLoaded(VariantPath("no_entry").c_str()));
    manager->Destroy();
}

TEST(PluginLibrary, TheExtensionIsComparedExactly) {
    const std::string upper = CopyVariant("ok", "plugins_upper", "plugin.DLL");
    const std::string other = CopyVariant("ok", "plugins_other", "plugin.fpi");
    const std::string empty = fbxtest::TempDir() + "plugins_empty";
    std::filesystem::create_directories(std::filesystem::u8path(empty));
    struct Case {
        std::string folder;
        const char* extension;
        size_t plugins;
    };
    // Without an extension "dll" is looked for, which matches neither "plugin.DLL" nor
    // "plugin.fpi". An empty extension does not stand for any file: it finds nothing here.
    const Case cases[] = {
        {upper, nullptr, 0},
        {upper, "dll", 0},
        {other, nullptr, 0},
        {other, "fpi", 1},
        {other, "", 0},
        {empty, nullptr, 0},
        {fbxtest::TempDir() + "plugins_missing", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const Case& c : cases) {
        // A new manager for each case, so that plug-ins of an earlier folder do not count in the
        // next.
        FbxManager* manager = FbxManager::Create();
        // Finding nothing is no failure: empty, missing and unnamed folders answer true as well,
        // and only the number of plug-ins tells them apart.
        EXPECT_TRUE(manager->LoadPluginsDirectory(c.folder.c_str(), c.extension)) << c.folder;
        EXPECT_EQ(manager->GetPlugins().size(), c.plugins)
            << c.folder << " " << (c.extension ? c.extension : "");
        manager->Destroy();
    }
}

TEST(PluginLibrary, ModuleFunctionsRefuseNothing) {
    // Null and empty arguments give null or false. The same calls are then made on a real library,
    // where an empty or null function name still finds nothing.
    EXPECT_EQ(FbxLoadModule(nullptr), nullptr);
    EXPECT_EQ(FbxLoadModule(""), nullptr);
    EXPECT_EQ(FbxGetModuleProc(nullptr, "FBXPluginRegistration"), nullptr);
    EXPECT_FALSE(FbxFreeModule(nullptr));
    FbxModule module = FbxLoadModule(VariantPath("ok").c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_NE(FbxGetModuleProc(module, "FBXPluginRegistration"), nullptr);
    EXPECT_EQ(FbxGetModuleProc(module, ""), nullptr);
    EXPECT_EQ(FbxGetModuleProc(module, nullptr), nullptr);
    // Gives back the hold taken above, so that later tests do not find the library still loaded.
    EXPECT_TRUE(FbxFreeModule(module));
}

TEST(PluginLibrary, TheApplicationFolderLoadsWithoutPlugins) {
    // The import road's call: the folder of the running program, whose
    // libraries (on Windows the test's own) are no FBX plug-ins.
    FbxManager* manager = FbxManager::Create();
    // True although no plug-in comes of it, as with the library that has no registration entry.
    EXPECT_TRUE(manager->LoadPluginsDirectory(GetApplicationDirectory().c_str(), nullptr));
    EXPECT_TRUE(manager->GetPlugins().empty());
    manager->Destroy();
}
