#pragma once
// File tests by UTF-8 path, and the enumeration of a folder's entries.
#include <cstdio>
#include <memory>
#include <string>

namespace platform {
class FolderSearch;
}

namespace fbx {

class FbxFileUtils {
public:
    static bool Exist(const char* path); // files and folders alike
    static bool Remove(const char* path);
    static FILE* OpenFile(const char* path, const char* mode);
};

// Normalises a search path in place: drops "." parts, resolves "..", keeps a
// drive, network or system root, and joins parts with the system's separator.
// The result is cut to bufferSize - 1 characters.
void FbxWideCleanPath(std::u16string& text, size_t bufferSize);

// The entries of one folder, "." and ".." included, in the system's order.
class FbxFolder {
public:
    FbxFolder();
    ~FbxFolder();
    FbxFolder(const FbxFolder&) = delete;
    FbxFolder& operator=(const FbxFolder&) = delete;

    // True when a first entry was found, which is then the current entry.
    bool Open(const char* folder);
    bool Next();
    void Close();
    bool IsOpen() const { return open_; }

    bool IsFolder() const;
    std::string GetEntryName() const;
    // The characters after the last '.' of the entry's name; valid until the next call.
    const char* GetEntryExtension();

private:
    std::unique_ptr<platform::FolderSearch> search_;
    std::string extension_;
    bool open_ = false;
};

} // namespace fbx
