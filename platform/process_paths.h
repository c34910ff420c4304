#pragma once
// Folders of the running process, as UTF-8 text.
#include <string>

namespace platform {

// The system's path separator: '\\' on Windows, '/' elsewhere.
char PathSeparator();

// The folder of the running executable, ending in the path separator;
// empty when the system cannot tell.
std::string GetApplicationDirectory();

// The system's temporary folder, ending in the path separator; empty on failure.
std::string GetTemporaryDirectory();

// The process's current folder, without a trailing separator; empty on failure.
std::string GetCurrentDirectory();

} // namespace platform
