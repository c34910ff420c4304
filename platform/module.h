#pragma once
// Dynamic libraries: load by file name, look up an exported function by name,
// release. On Windows these are LoadLibrary, GetProcAddress and FreeLibrary.
#include <string>

namespace platform {

// Opaque handle of a loaded module; null means "not loaded".
using ModuleHandle = void*;

// Loads a module by its 8-bit file name, passed to the system unchanged.
ModuleHandle LoadModule(const char* fileName);

// Loads a module by a UTF-8 file name (converted to UTF-16 on Windows).
ModuleHandle LoadModuleUtf8(const char* fileName);

// The address of the exported function `name`, or null when the module has none.
void* FindFunction(ModuleHandle module, const char* name);

// Releases a module; false for a null handle or when the system refuses.
bool FreeModule(ModuleHandle module);

// Whether the module of that UTF-8 file name is loaded in the process,
// without loading it.
bool IsModuleLoaded(const char* fileName);

// The file name this system gives the shared library `name`: "ondrel.dll" on
// Windows, "libondrel.so" elsewhere.
std::string LibraryFileName(const char* name);

} // namespace platform
