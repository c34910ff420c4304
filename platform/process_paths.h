#pragma once
// Folders of the running process, as UTF-8 text; on Windows the application
// directory is the exception (see there).
#include <string>

namespace platform {

// The system's path separator: '\\' on Windows, '/' elsewhere.
char PathSeparator();

// The folder of the running executable, ending in the path separator;
// empty when the system cannot tell. On Windows it is the 8-bit text that
// GetModuleFileNameA gives (at most MAX_PATH bytes, in the system's ANSI
// code page) taken as FileNameToUtf8 takes a name, cut at its last '/' or
// else its last '\\'.
std::string GetApplicationDirectory();

// The system's temporary folder, ending in the path separator; empty on failure.
std::string GetTemporaryDirectory();

// The process's current folder, without a trailing separator; empty on failure.
std::string GetCurrentDirectory();

} // namespace platform
