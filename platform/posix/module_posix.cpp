/*
 * Loads libraries through dlopen, which counts references: each successful load needs its own
 * FreeModule.
 */
#include "platform/module.h"

#include <dlfcn.h>

namespace platform {

ModuleHandle LoadModule(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0')
        return nullptr;
    // RTLD_NOW makes a library with unresolved symbols fail here rather than at a later call.
    return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
}

ModuleHandle LoadModuleUtf8(const char* fileName) { return LoadModule(fileName); }

void* FindFunction(ModuleHandle module, const char* name) {
    if (module == nullptr || name == nullptr)
        return nullptr;
    return dlsym(module, name);
}

bool FreeModule(ModuleHandle module) { return module != nullptr && dlclose(module) == 0; }

bool IsModuleLoaded(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0')
        return false;
    // RTLD_NOLOAD only finds a loaded module, but still adds a reference, which the dlclose below
    // gives back.
    void* module = dlopen(fileName, RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr)
        return false;
    dlclose(module);
    return true;
}

std::string LibraryFileName(const char* name) { return "lib" + std::string(name) + ".so"; }

} // namespace platform
