/*
 * Reads a library's exports with nm and its needed libraries with objdump, by parsing their text
 * output line by line. Both tools must be installed, and a failure of either makes the whole read
 * fail with a reason.
 */
#include "tests/support/library_linkage.h"

#include <cstdio>
#include <cstring>

namespace testsupport {

namespace {

// Runs a binutils command and passes each output line to `line`.
template <typename F> bool EachLine(const std::string& command, F line, std::string& error) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        error = "cannot run " + command;
        return false;
    }
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        line(buffer);
    // pclose gives the command's exit status, so a tool that rejects the file is noticed only
    // here, after its lines were passed on.
    if (pclose(pipe) != 0) {
        error = command + " failed";
        return false;
    }
    return true;
}

} // namespace

bool ReadLibraryLinkage(const std::string& path, LibraryLinkage& linkage, std::string& error) {
    linkage = LibraryLinkage();
    bool ok = EachLine(
        "nm -D --defined-only '" + path + "'",
        [&](const char* line) {
            char address[64], type[8], name[512];
            // A defined symbol has three fields, such as "0000000000001139 T name"; lines of
            // another shape are skipped. The widths leave room for the terminating null.
            if (std::sscanf(line, "%63s %7s %511s", address, type, name) == 3)
                linkage.exports.insert(name);
        },
        error);
    return ok &&
           EachLine(
               "objdump -p '" + path + "'",
               [&](const char* line) {
                   char tag[64], name[512];
                   if (std::sscanf(line, " %63s %511s", tag, name) == 2 && std::strcmp(tag, "NEEDED") == 0)
                       linkage.imports.push_back(name);
               },
               error);
}

bool IsSystemLibrary(const std::string& name) {
    static const char* const kSystem[] = {"libc.so.",       "libm.so.",    "libstdc++.so.", "libgcc_s.so.",
                                          "libz.so.",       "libxml2.so.", "libdl.so.",     "libpthread.so.",
                                          "libdeflate.so.", "ld-linux-",   "libasan.so.",   "libubsan.so."};
    // Names are compared by prefix so that the version does not matter: "libc.so." matches
    // "libc.so.6" but not "libcrypto.so.3".
    for (const char* prefix : kSystem)
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
}

} // namespace testsupport
