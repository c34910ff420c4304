// The fourteen functions the host calls. Each is a C function exported by its
// plain name; no C++ exception leaves any of them.
#include <cstdint>
#include <type_traits>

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

// Runs an export's body and answers what it answers. When the body throws,
// the export answers zero instead (FALSE, no text, kind 0), so that no
// exception reaches the host.
template <class Body> auto Guarded(Body&& body) noexcept -> decltype(body()) {
    using Result = decltype(body());
    try {
        return body();
    } catch (...) {
        if constexpr (!std::is_void_v<Result>)
            return Result();
    }
}

bool OffersFileTypes(int kind) { return kind == ondrel::kPluginImport || kind == ondrel::kPluginExport; }

} // namespace

ONDREL_EXPORT int CVCheckVersion() {
    return Guarded([] { return ondrel::kPluginInterfaceVersion; });
}

ONDREL_EXPORT CVBOOL CVInit(const char* hostModuleFileName) {
    return Guarded([&] { return ondrel::BindHostFunctions(hostModuleFileName) ? CV_TRUE : CV_FALSE; });
}

ONDREL_EXPORT void CVGetPlugInID(std::uint32_t* productId, std::uint32_t* pluginId) {
    Guarded([&] { ThePlugin().GetPlugInID(productId, pluginId); });
}

ONDREL_EXPORT const char* CVGetPlugInName() {
    return Guarded([] { return ThePlugin().GetPlugInName(); });
}

ONDREL_EXPORT int CVGetPlugInType() {
    return Guarded([] { return ThePlugin().GetPlugInType(); });
}

// Strings of plug-ins of kinds 3 to 7; an import plug-in has none.
ONDREL_EXPORT const char* CVEnumString(int /*index*/) {
    return Guarded([]() -> const char* {
        ThePlugin();
        return nullptr;
    });
}

ONDREL_EXPORT const char* CVEnumFileType(int index) {
    return Guarded([&]() -> const char* {
        ondrel::OndrelPlugin& plugin = ThePlugin();
        return OffersFileTypes(plugin.GetPlugInType()) ? plugin.EnumFileType(index) : nullptr;
    });
}

ONDREL_EXPORT const char* CVEnumFileExt(int index) {
    return Guarded([&]() -> const char* {
        ondrel::OndrelPlugin& plugin = ThePlugin();
        return OffersFileTypes(plugin.GetPlugInType()) ? plugin.EnumFileExt(index) : nullptr;
    });
}

ONDREL_EXPORT CVBOOL CVImportFile(int index, const char* fileName, CVDocHandle doc) {
    return Guarded([&] { return ThePlugin().ImportFile(index, fileName, doc); });
}

// Entries of export and modelling plug-ins. This plug-in only imports, so
// they refuse and run nothing.
ONDREL_EXPORT CVBOOL CVExportFile(int, const char*, CVDocHandle) {
    return Guarded([] { return CV_FALSE; });
}
ONDREL_EXPORT CVBOOL CVCreate(int, CVDocHandle) {
    return Guarded([] { return CV_FALSE; });
}
ONDREL_EXPORT CVBOOL CVModifyObject(int, CVDocHandle) {
    return Guarded([] { return CV_FALSE; });
}
ONDREL_EXPORT CVBOOL CVModifySelect(int, CVDocHandle) {
    return Guarded([] { return CV_FALSE; });
}

ONDREL_EXPORT CVBOOL CVOnEvent(CVDocHandle doc, int eventId, void* option) {
    return Guarded([&] { return ondrel::DispatchHostEvent(ThePlugin(), doc, eventId, option); });
}
