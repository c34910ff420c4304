/*
 * Loads, queries and frees DLLs through the Win32 loader. A module handle is the HMODULE itself
 * under another type, so the casts change no value, and a null handle means that loading failed.
 */
#include <windows.h>
// <windows.h> has a FreeModule macro (an old name of FreeLibrary); ours is a function.
#undef FreeModule

#include "platform/module.h"

#include <string>

#include "platform/windows/wide_text.h"

namespace platform {

ModuleHandle LoadModule(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0')
        return nullptr;
    // The A form reads the name in the system's 8-bit code page; UTF-8 names go through
    // LoadModuleUtf8.
    return reinterpret_cast<ModuleHandle>(LoadLibraryA(fileName));
}

ModuleHandle LoadModuleUtf8(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0')
        return nullptr;
    std::wstring wide = WideFromUtf8(fileName, std::char_traits<char>::length(fileName));
    if (wide.empty())
        return nullptr;
    return reinterpret_cast<ModuleHandle>(LoadLibraryW(wide.c_str()));
}

void* FindFunction(ModuleHandle module, const char* name) {
    if (module == nullptr || name == nullptr || *name == '\0')
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

bool FreeModule(ModuleHandle module) {
    return module != nullptr && FreeLibrary(static_cast<HMODULE>(module)) != 0;
}

bool IsModuleLoaded(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0')
        return false;
    const std::wstring wide = WideFromUtf8(fileName, std::char_traits<char>::length(fileName));
    // GetModuleHandleW takes no reference on the module, so there is nothing to free after this
    // check.
    return !wide.empty() && GetModuleHandleW(wide.c_str()) != nullptr;
}

// The name must not be null, as it goes straight into a std::string.
std::string LibraryFileName(const char* name) { return std::string(name) + ".dll"; }

} // namespace platform
