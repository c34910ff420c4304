#pragma once
// The plug-in object: an import plug-in offering one file type, "FBX (*.fbx)".
// It holds no state; every import builds and destroys its own working objects.
#include "plugin/cv_plugin.h"

namespace ondrel {

constexpr std::uint32_t kProductId = 0x56A31D20;
constexpr std::uint32_t kPluginId = 0x273AF2AB;

class OndrelPlugin : public CVImportPlugin {
public:
    void GetPlugInID(std::uint32_t* productId, std::uint32_t* pluginId) override;
    const char* GetPlugInName() override;
    int GetPlugInType() override;
    const char* EnumFileType(int index) override;
    const char* EnumFileExt(int index) override;
    CVBOOL ImportFile(int index, const char* fileName, CVDocHandle doc) override;
};

// The one plug-in object, created on first use and kept until unload.
OndrelPlugin& ThePlugin();
// Whether ThePlugin() has been called yet.
bool PluginInstanceCreated();

} // namespace ondrel
