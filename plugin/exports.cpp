// The fourteen functions the host calls. Each is a C function exported by its
// plain name; no C++ exception leaves any of them.
#include <cstdint>

#include "plugin/event_dispatcher.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"

#if defined(_WIN32)
#define ONDREL_EXPORT extern "C" __declspec(dllexport)
#else
#define ONDREL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using ondrel::ThePlugin;

namespace {

bool OffersFileTypes(int kind) { return kind == ondrel::kPluginImport || kind == ondrel::kPluginExport; }

} // namespace

ONDREL_EXPORT int CVCheckVersion() { return ondrel::kPluginInterfaceVersion; }

ONDREL_EXPORT CVBOOL CVInit(const char* hostModuleFileName) {
    try {
        return ondrel::BindHostFunctions(hostModuleFileName) ? CV_TRUE : CV_FALSE;
    } catch (...) {
        return CV_FALSE;
    }
}

ONDREL_EXPORT void CVGetPlugInID(std::uint32_t* productId, std::uint32_t* pluginId) {
    try {
        ThePlugin().GetPlugInID(productId, pluginId);
    } catch (...) {
    }
}

ONDREL_EXPORT const char* CVGetPlugInName() {
    try {
        return ThePlugin().GetPlugInName();
    } catch (...) {
        return nullptr;
    }
}

ONDREL_EXPORT int CVGetPlugInType() {
    try {
        return ThePlugin().GetPlugInType();
    } catch (...) {
        return 0;
    }
}

// Strings of plug-ins of kinds 3 to 7; an import plug-in has none.
ONDREL_EXPORT const char* CVEnumString(int /*index*/) {
    try {
        ThePlugin();
    } catch (...) {
    }
    return nullptr;
}

ONDREL_EXPORT const char* CVEnumFileType(int index) {
    try {
        ondrel::OndrelPlugin& plugin = ThePlugin();
        return OffersFileTypes(plugin.GetPlugInType()) ? plugin.EnumFileType(index) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

ONDREL_EXPORT const char* CVEnumFileExt(int index) {
    try {
        ondrel::OndrelPlugin& plugin = ThePlugin();
        return OffersFileTypes(plugin.GetPlugInType()) ? plugin.EnumFileExt(index) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

ONDREL_EXPORT CVBOOL CVImportFile(int index, const char* fileName, CVDocHandle doc) {
    try {
        return ThePlugin().ImportFile(index, fileName, doc);
    } catch (...) {
        return CV_FALSE;
    }
}

// Entries of export and modelling plug-ins. This plug-in only imports, so
// they refuse and run nothing.
ONDREL_EXPORT CVBOOL CVExportFile(int, const char*, CVDocHandle) { return CV_FALSE; }
ONDREL_EXPORT CVBOOL CVCreate(int, CVDocHandle) { return CV_FALSE; }
ONDREL_EXPORT CVBOOL CVModifyObject(int, CVDocHandle) { return CV_FALSE; }
ONDREL_EXPORT CVBOOL CVModifySelect(int, CVDocHandle) { return CV_FALSE; }

ONDREL_EXPORT CVBOOL CVOnEvent(CVDocHandle doc, int eventId, void* option) {
    try {
        return ondrel::DispatchHostEvent(ThePlugin(), doc, eventId, option);
    } catch (...) {
        return CV_FALSE;
    }
}
