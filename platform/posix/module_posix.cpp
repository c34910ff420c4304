#include "platform/module.h"

#include <dlfcn.h>

namespace platform {

ModuleHandle LoadModule(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0')
        return nullptr;
    return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
}

ModuleHandle LoadModuleUtf8(const char* fileName) { return LoadModule(fileName); }

void* FindFunction(ModuleHandle module, const char* name) {
    if (module == nullptr || name == nullptr)
        return nullptr;
    return dlsym(module, name);
}

void FreeModule(ModuleHandle module) {
    if (module != nullptr)
        dlclose(module);
}

std::string LibraryFileName(const char* name) { return "lib" + std::string(name) + ".so"; }

} // namespace platform
