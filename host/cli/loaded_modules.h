#pragma once
// The two modules cvhost drives: the plug-in, through its C exports, and the
// host module, through the functions that create, print and destroy
// documents. Each is loaded by file name and released with its object.
#include <cstdint>
#include <string>

#include "cvapi/cv_api.h"
#include "platform/module.h"

namespace cvhost {

class LoadedModule {
public:
    LoadedModule() = default;
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

protected:
    // False with a one-line reason when the module cannot be loaded.
    bool Open(const std::string& path, const char* what, std::string& error);
    // Binds `slot` to the export `name`; false with a reason when missing.
    template <typename Fn> bool Bind(Fn& slot, const char* name, std::string& error);

    std::string path_;
    const char* what_ = "";
    platform::ModuleHandle module_ = nullptr;
};

class PluginLibrary : public LoadedModule {
public:
    bool Load(const std::string& path, std::string& error);

    int (*CVCheckVersion)() = nullptr;
    CVBOOL (*CVInit)(const char*) = nullptr;
    void (*CVGetPlugInID)(std::uint32_t*, std::uint32_t*) = nullptr;
    const char* (*CVGetPlugInName)() = nullptr;
    int (*CVGetPlugInType)() = nullptr;
    const char* (*CVEnumFileType)(int) = nullptr;
    const char* (*CVEnumFileExt)(int) = nullptr;
    CVBOOL (*CVImportFile)(int, const char*, CVDocHandle) = nullptr;
};

// The plug-in must bind the host functions of this same module, so that the
// documents made here are the ones its functions know.
class HostModule : public LoadedModule {
public:
    bool Load(const std::string& path, std::string& error);

    CVDocHandle (*CreateDocument)() = nullptr;
    void (*DestroyDocument)(CVDocHandle) = nullptr;
    const char* (*DocumentJson)(CVDocHandle) = nullptr;
    const char* (*DocumentSummary)(CVDocHandle) = nullptr;
};

} // namespace cvhost
