#pragma once
// What a built shared library offers and needs at load time, read from its
// file: the names in its export table (ELF: the defined dynamic symbols; PE:
// the export directory) and the libraries it needs (ELF: DT_NEEDED; PE: the
// import directory).
#include <set>
#include <string>
#include <vector>

namespace testsupport {

struct LibraryLinkage {
    // Exported names; a PE entry exported by ordinal only appears as "#<ordinal>".
    std::set<std::string> exports;
    std::vector<std::string> imports; // in the file's order
};

// False with a reason when the file is not a shared library of this system.
bool ReadLibraryLinkage(const std::string& path, LibraryLinkage& linkage, std::string& error);

// Whether a library that a module needs is part of the system that runs it
// (Windows: kernel32.dll, msvcrt.dll and the like, compared without regard to
// case; Linux: the C and C++ runtime, zlib, libxml2 and the sanitizer runtimes).
bool IsSystemLibrary(const std::string& name);

} // namespace testsupport
