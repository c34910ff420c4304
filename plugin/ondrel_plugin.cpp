/*
 * Answers the host's questions about the plug-in with fixed values and hands out the one plug-in
 * object; a flag set by ThePlugin lets PluginInstanceCreated answer without creating that object.
 */
#include "plugin/ondrel_plugin.h"

namespace ondrel {

namespace {

bool g_instanceCreated = false;

} // namespace

void OndrelPlugin::GetPlugInID(std::uint32_t* productId, std::uint32_t* pluginId) {
    if (productId != nullptr)
        *productId = kProductId;
    if (pluginId != nullptr)
        *pluginId = kPluginId;
}

const char* OndrelPlugin::GetPlugInName() {
    return "Ondrel       FBX import for Corvane, by the Ondrel developers";
}

int OndrelPlugin::GetPlugInType() { return kPluginImport; }

// Index 0 is the sole entry, any other index gives null; EnumFileExt must accept the same indexes.
const char* OndrelPlugin::EnumFileType(int index) { return index == 0 ? "FBX (*.fbx)" : nullptr; }

const char* OndrelPlugin::EnumFileExt(int index) { return index == 0 ? "fbx" : nullptr; }

OndrelPlugin& ThePlugin() {
    static OndrelPlugin instance;
    g_instanceCreated = true;
    return instance;
}

bool PluginInstanceCreated() { return g_instanceCreated; }

} // namespace ondrel
