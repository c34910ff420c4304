/*
 * Asks the system for each folder anew, growing the buffer when a path does not fit.
 */
#include "platform/process_paths.h"

#include <cstdlib>
#include <limits.h>
#include <unistd.h>
#include <vector>

namespace platform {

char PathSeparator() { return '/'; }

std::string GetApplicationDirectory() {
    std::vector<char> buffer(PATH_MAX + 1);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return std::string();
        // readlink cuts a long path without an error and adds no terminator, so a completely
        // filled buffer may hold a cut path and is retried at double size.
        if (static_cast<size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(length));
            size_t slash = path.find_last_of('/');
            return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string GetTemporaryDirectory() {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, so path.back() below has a character to read.
    std::string path = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
    if (path.back() != '/')
        path += '/';
    return path;
}

std::string GetCurrentDirectory() {
    std::vector<char> buffer(PATH_MAX + 1);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Any getcwd failure leads to a retry; this limit ends the loop.
        if (buffer.size() > (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

} // namespace platform
