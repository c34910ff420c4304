#pragma once
// Expected paths written with '/', as this system writes cleaned paths.
#include <string>

#include "platform/file_system.h"
#include "platform/process_paths.h"

namespace fbxtest {

// A path written with '/' as this system writes cleaned paths: with its own
// separator ('\\' on Windows).
template <typename Text> Text SystemPath(Text path) {
    for (auto& c : path)
        if (c == '/')
            c = static_cast<typename Text::value_type>(platform::PathSeparator());
    return path;
}
inline std::string SystemPath(const char* path) { return SystemPath(std::string(path)); }

// Whether a leading '/' makes a path absolute on this system: on POSIX
// systems, not on Windows, where only drives and "\\server" names do.
inline bool SlashIsRoot() { return platform::SystemRootLength("/") == 1; }

} // namespace fbxtest
