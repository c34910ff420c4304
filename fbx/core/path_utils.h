#pragma once
// Operations on UTF-8 file and folder paths. Both '\' and '/' separate parts
// on input; cleaned paths are written with the system's separator. Windows
// names (drive letters, "\\server\share") are understood on every system, and
// the system's own root (a leading '/' on POSIX) is kept.
#include <string>

namespace fbx {

// The host application's folder, ending in a separator; empty when unknown.
std::string GetApplicationDirectory();
// The system's temporary folder; empty when the system cannot tell.
std::string GetTemporaryDirectory();
// The drive ("C:"), the network root ("\\server\share") or the system root
// ("/") of a path; empty for a relative path.
std::string GetPathRoot(const std::string& path);

class FbxPathUtils {
public:
    static std::string GetCurrentDirectory();

    static std::string GetFolderName(const std::string& path);
    static std::string GetFileName(const std::string& path, bool withExtension = true);
    static std::string GetExtensionName(const std::string& path);
    // `extension` carries its own '.', for example ".fbm".
    static std::string ChangeExtension(const std::string& path, const std::string& extension);
    static bool IsRelative(const char* path);
    static bool IsRelative(const std::string& path) { return IsRelative(path.c_str()); }

    // Drops empty and "." parts, resolves "..", writes one separator between parts.
    static std::string Clean(const std::string& path);
    static std::string Bind(const std::string& rootFolder, const std::string& path, bool clean = true);
    static std::string GetRelativePath(const std::string& baseFolder, const std::string& target);
    static std::string GetRelativeFilePath(const std::string& baseFolder, const std::string& targetFile);
    static std::string Resolve(const std::string& path);

    static bool Exist(const std::string& path);
    // Creates a folder and every missing parent.
    static bool Create(const std::string& path);
    // Deletes a folder with everything in it; links are removed, not followed.
    static bool Delete(const std::string& folder);
};

} // namespace fbx
