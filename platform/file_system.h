#pragma once
// Files and folders by UTF-8 name. On Windows the names are converted to
// UTF-16 for the wide-character functions; elsewhere they pass unchanged.
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// UTF-8 <-> UTF-16 conversion (code page 65001 on Windows). Malformed
// sequences become U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);

// A file name a caller gives as 8-bit text, as UTF-8: unchanged when it is
// valid UTF-8; otherwise, on Windows, read in the system's 8-bit code page
// (the ANSI names older programs pass) and converted. Elsewhere file names
// are bytes and pass unchanged.
std::string FileNameToUtf8(const std::string& name);

// fopen with a UTF-8 path; mode as for fopen ("rb", "wb", "r+b" ...).
FILE* OpenFile(const std::string& path, const char* mode);
// 64-bit positions of an open file; whence as for fseek.
bool SeekFile(FILE* file, int64_t offset, int whence);
int64_t TellFile(FILE* file);
// Holds a stream's lock around a run of unlocked character reads.
void LockFile(FILE* file);
void UnlockFile(FILE* file);
int GetCharUnlocked(FILE* file);
// Sets the length of an open file.
bool TruncateFile(FILE* file, uint64_t size);

bool PathExists(const std::string& path);   // stat succeeds: files and folders
bool IsAccessible(const std::string& path); // access test for existence only
bool IsFolder(const std::string& path);
bool RemoveFile(const std::string& path);
bool IsLink(const std::string& path); // a symbolic link, not followed
bool MakeFolder(const std::string& path);
bool RemoveFolder(const std::string& path); // the folder must be empty

// Creates a new file of a unique name in the folder, the name starting with
// the prefix (Windows keeps its first three characters), opened for binary
// writing; no existing file is ever opened. Null on failure; `path` receives
// the UTF-8 name.
FILE* CreateUniqueFile(const std::string& folder, const std::string& prefix, std::string& path);

// Creates the file and opens it for binary writing only when nothing of that
// name exists yet: an existing file, folder or link is never opened, followed
// or truncated, and a device name opens nothing. Null otherwise.
FILE* CreateNewFile(const std::string& path);
// A plain file on disk; links are not followed, so a link is none.
bool IsRegularFile(const std::string& path);
// Creates a new folder inside the parent whose name starts with the prefix
// and ends in random characters, so that no one can know or take it before;
// where the system has owners, only its owner may enter it. `path` receives
// its UTF-8 name, without a trailing separator. False on failure.
bool CreateUniqueFolder(const std::string& parent, const std::string& prefix, std::string& path);

// Length of the root this system gives a path beyond drive letters and
// "\\server" names, which every system understands: 1 for a leading '/' on
// POSIX systems (but not for "//", a network name), 0 otherwise.
size_t SystemRootLength(const std::string& path);

} // namespace platform
