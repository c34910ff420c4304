// A small FBX plug-in library for the tests. It registers, according to the
// variant it is built as:
//   ONDREL_TEST_PLUGIN_OK       one plug-in that initialises;
//   ONDREL_TEST_PLUGIN_MIXED    that one and one that fails to initialise;
//   ONDREL_TEST_PLUGIN_FAILING  only the failing one;
//   ONDREL_TEST_PLUGIN_NO_ENTRY no registration entry at all.
// It needs nothing of the library that loads it but the plug-in interface.
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "fbx/core/fbx_object.h"
#include "fbx/import/plugin.h"
#include "tests/import/plugin/plugin_journal.h"

#if defined(_WIN32)
#define TEST_PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#define TEST_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

testplugin::Journal sJournal;

class TestPlugin : public fbx::FbxPlugin {
public:
    TestPlugin(const char* name, bool usable, fbx::FbxModule module)
        : FbxPlugin(fbx::FbxPluginDef{name, "1.0"}, module), usable_(usable) {}
    ~TestPlugin() override { ++sJournal.destroyed; }

    void ReadBegin(fbx::FbxDocument*) override { ++sJournal.readBegins; }
    void ReadEnd(fbx::FbxDocument*) override { ++sJournal.readEnds; }
    void ReadParameters(fbx::FbxObject& parameters) override {
        ++sJournal.readParameters;
        std::strncpy(sJournal.lastParametersName, parameters.GetName(),
                     sizeof(sJournal.lastParametersName) - 1);
    }

protected:
    bool SpecificInitialize() override {
        ++sJournal.initializations;
        return usable_;
    }
    bool SpecificTerminate() override {
        ++sJournal.terminations;
        return true;
    }

private:
    bool usable_;
};

} // namespace

TEST_PLUGIN_EXPORT testplugin::Journal* OndrelTestPluginJournal() { return &sJournal; }

#if !defined(ONDREL_TEST_PLUGIN_NO_ENTRY)
TEST_PLUGIN_EXPORT void FBXPluginRegistration(fbx::FbxPluginContainer* container, void* module) {
    ++sJournal.registrations;
#if defined(_WIN32)
    sJournal.errorModeAtRegistration = GetErrorMode();
#endif
#if defined(ONDREL_TEST_PLUGIN_OK) || defined(ONDREL_TEST_PLUGIN_MIXED)
    container->Register(new TestPlugin("OndrelTestPlugin", true, module));
#endif
#if defined(ONDREL_TEST_PLUGIN_MIXED) || defined(ONDREL_TEST_PLUGIN_FAILING)
    container->Register(new TestPlugin("OndrelFailingPlugin", false, module));
#endif
}

TEST_PLUGIN_EXPORT void FBXPluginUnregistration(fbx::FbxPluginContainer*, void*) {
    ++sJournal.unregistrations;
}
#endif
