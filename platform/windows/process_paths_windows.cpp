#include <windows.h>
// <windows.h> maps GetCurrentDirectory to its A or W form; ours keeps its name.
#undef GetCurrentDirectory

#include "platform/process_paths.h"

#include <vector>

#include "platform/file_system.h"
#include "platform/windows/wide_text.h"

namespace platform {

char PathSeparator() { return '\\'; }

std::string GetApplicationDirectory() {
    // The executable's path in the system's 8-bit code page, as the host's
    // own plug-in search has always taken it, then as UTF-8 like every
    // other name.
    char buffer[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    if (length == 0)
        return std::string();
    std::string path = FileNameToUtf8(std::string(buffer, length));
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos)
        cut = path.find_last_of('\\');
    if (cut != std::string::npos)
        path.resize(cut);
    if (path.empty() || path.back() != '\\')
        path += '\\';
    return path;
}

std::string GetTemporaryDirectory() {
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH)
        return std::string();
    std::string path = Utf8FromWide(buffer, length);
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    return path;
}

std::string GetCurrentDirectory() {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0)
            return std::string();
        if (length < buffer.size())
            return Utf8FromWide(buffer.data(), length);
        // Too small: the result is the size needed, terminator included.
        buffer.resize(length + 1);
    }
}

} // namespace platform
