// rand_s, the system's cryptographic random numbers, is declared only on request.
#define _CRT_RAND_S
#include <windows.h>

#include "platform/file_system.h"

#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "platform/windows/wide_text.h"

namespace platform {

namespace {

std::wstring Wide(const std::string& path) { return WideFromUtf8(path); }

bool Stat(const std::string& path, struct _stat64& info) {
    const std::wstring wide = Wide(path);
    return !wide.empty() && _wstat64(wide.c_str(), &info) == 0;
}

} // namespace

std::u16string Utf8ToUtf16(const std::string& text) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");
    const std::wstring wide = WideFromUtf8(text);
    return std::u16string(wide.begin(), wide.end());
}

std::string Utf16ToUtf8(const std::u16string& text) {
    const std::wstring wide(text.begin(), text.end());
    return Utf8FromWide(wide);
}

std::string FileNameToUtf8(const std::string& name) {
    return IsUtf8(name) ? name : Utf8FromWide(WideFromSystemCodePage(name));
}

FILE* OpenFile(const std::string& path, const char* mode) {
    if (mode == nullptr)
        return nullptr;
    const std::wstring widePath = Wide(path);
    const std::wstring wideMode = Wide(mode);
    if (widePath.empty() || wideMode.empty())
        return nullptr;
    return _wfopen(widePath.c_str(), wideMode.c_str());
}

bool SeekFile(FILE* file, int64_t offset, int whence) {
    // MinGW's _fseeki64 for msvcrt.dll leaves the end-of-file indicator set,
    // which a successful seek clears; fseek to where we are clears it.
    return file != nullptr && _fseeki64(file, offset, whence) == 0 && std::fseek(file, 0, SEEK_CUR) == 0;
}

int64_t TellFile(FILE* file) { return file != nullptr ? _ftelli64(file) : -1; }

void LockFile(FILE* file) { _lock_file(file); }

void UnlockFile(FILE* file) { _unlock_file(file); }

int GetCharUnlocked(FILE* file) { return _getc_nolock(file); }

bool TruncateFile(FILE* file, uint64_t size) {
    if (file == nullptr || size > static_cast<uint64_t>(INT64_MAX))
        return false;
    std::fflush(file);
    return _chsize_s(_fileno(file), static_cast<int64_t>(size)) == 0;
}

bool PathExists(const std::string& path) {
    struct _stat64 info;
    return Stat(path, info);
}

bool IsAccessible(const std::string& path) {
    const std::wstring wide = Wide(path);
    return !wide.empty() && _waccess(wide.c_str(), 0) == 0;
}

bool IsFolder(const std::string& path) {
    struct _stat64 info;
    return Stat(path, info) && (info.st_mode & _S_IFMT) == _S_IFDIR;
}

bool RemoveFile(const std::string& path) {
    const std::wstring wide = Wide(path);
    return !wide.empty() && _wremove(wide.c_str()) == 0;
}

// Symbolic links and junctions alike are reparse points; neither is followed.
bool IsLink(const std::string& path) {
    const std::wstring wide = Wide(path);
    if (wide.empty())
        return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool MakeFolder(const std::string& path) {
    const std::wstring wide = Wide(path);
    return !wide.empty() && _wmkdir(wide.c_str()) == 0;
}

bool RemoveFolder(const std::string& path) {
    const std::wstring wide = Wide(path);
    return !wide.empty() && RemoveDirectoryW(wide.c_str()) != 0;
}

FILE* CreateUniqueFile(const std::string& folder, const std::string& prefix, std::string& path) {
    const std::wstring wideFolder = Wide(folder.empty() ? std::string(".") : folder);
    const std::wstring widePrefix = Wide(prefix);
    wchar_t name[MAX_PATH];
    // GetTempFileNameW creates the file, so the name is ours alone.
    if (wideFolder.empty() || GetTempFileNameW(wideFolder.c_str(), widePrefix.c_str(), 0, name) == 0)
        return nullptr;
    FILE* file = _wfopen(name, L"wb");
    if (file == nullptr) {
        DeleteFileW(name);
        return nullptr;
    }
    path = Utf8FromWide(name, wcslen(name));
    return file;
}

FILE* CreateNewFile(const std::string& path) {
    const std::wstring wide = Wide(path);
    if (wide.empty())
        return nullptr;
    // CREATE_NEW fails for any existing name, a link included. (Asking to
    // open reparse points as such would let Wine replace a link here.)
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    // A device name ("NUL", "COM1") opens the device, which is no file of ours.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        DeleteFileW(wide.c_str());
        return nullptr;
    }
    FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        _close(fd);
        DeleteFileW(wide.c_str());
    }
    return file;
}

bool IsRegularFile(const std::string& path) {
    const std::wstring wide = Wide(path);
    if (wide.empty())
        return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    const DWORD other = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & other) == 0;
}

bool CreateUniqueFolder(const std::string& parent, const std::string& prefix, std::string& path) {
    std::string base = parent;
    if (!base.empty() && base.back() != '/' && base.back() != '\\')
        base += '\\';
    base += prefix;
    // The folder inherits the access rules of the user's temporary folder;
    // its name comes from the system's cryptographic generator.
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned int high = 0, low = 0;
        if (rand_s(&high) != 0 || rand_s(&low) != 0)
            return false;
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%08X%08X", high, low);
        const std::string candidate = base + suffix;
        const std::wstring wide = Wide(candidate);
        if (wide.empty())
            return false;
        if (CreateDirectoryW(wide.c_str(), nullptr)) {
            path = candidate;
            return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return false;
}

// Drive letters and "\\server" names are all the roots Windows has.
size_t SystemRootLength(const std::string&) { return 0; }

} // namespace platform
