/*
 * Takes paths apart and puts them together as plain text, and asks the platform layer about the
 * disk. RootOf sorts a path by its root, SplitParts cuts it at separators, and Clean rebuilds it
 * from those pieces; joining, resolving and relative paths build on them. Exist and Create work on
 * the cleaned form, while Delete takes the folder as given. No state is kept here, but results for
 * relative paths can depend on the process's current folder.
 */
#include "fbx/core/path_utils.h"

#include <vector>

#include "platform/file_system.h"
#include "platform/folder_search.h"
#include "platform/process_paths.h"

namespace fbx {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool EndsWithSeparator(const std::string& text) { return !text.empty() && IsSeparator(text.back()); }

bool StartsNetworkName(const std::string& path) {
    return path.size() >= 2 && ((path[0] == '\\' && path[1] == '\\') || (path[0] == '/' && path[1] == '/'));
}

enum class RootKind { None, Network, System, Drive };

// The order matters: "//server" also starts with a '/', so the network test comes before the
// system root test.
RootKind RootOf(const std::string& path) {
    if (StartsNetworkName(path))
        return RootKind::Network;
    if (platform::SystemRootLength(path) > 0)
        return RootKind::System;
    if (path.find(':') != std::string::npos)
        return RootKind::Drive;
    return RootKind::None;
}

std::vector<std::string> SplitParts(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Runs one step past the end so that the last part is stored too. Empty parts are dropped:
    // "//a//b/" gives "a" and "b".
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || IsSeparator(path[i])) {
            if (i > start)
                parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

} // namespace

std::string GetApplicationDirectory() {
    std::string folder = platform::GetApplicationDirectory();
    // An unknown folder stays empty; a separator added to it would read as a root.
    if (folder.empty())
        return folder;
    if (!EndsWithSeparator(folder))
        folder += platform::PathSeparator();
    return folder;
}

std::string GetTemporaryDirectory() { return platform::GetTemporaryDirectory(); }

std::string GetPathRoot(const std::string& path) {
    switch (RootOf(path)) {
    case RootKind::Network: {
        if (path.size() < 3)
            return std::string();
        int separators = 0;
        // The fourth separator ends the share name: in "\\server\share\dir" it stands at index 14,
        // which leaves "\\server\share". With fewer separators the whole path is the root.
        for (size_t i = 0; i < path.size(); ++i)
            if (IsSeparator(path[i]) && ++separators == 4)
                return path.substr(0, i);
        return path;
    }
    case RootKind::System:
        return path.substr(0, platform::SystemRootLength(path));
    case RootKind::Drive:
        return path.substr(0, path.find(':') + 1);
    case RootKind::None:
        break;
    }
    return std::string();
}

std::string FbxPathUtils::GetCurrentDirectory() { return platform::GetCurrentDirectory(); }

// Without a separator the path itself comes back, not an empty string; GetRelativeFilePath relies
// on that.
std::string FbxPathUtils::GetFolderName(const std::string& path) {
    // The last '/' decides even when a '\' follows it.
    size_t cut = path.rfind('/');
    if (cut == std::string::npos)
        cut = path.rfind('\\');
    return cut == std::string::npos ? path : path.substr(0, cut);
}

std::string FbxPathUtils::GetFileName(const std::string& path, bool withExtension) {
    size_t cut = path.find_last_of("\\/");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (!withExtension) {
        // Cuts at the first dot, unlike GetExtensionName: "a.tar.gz" gives "a" here and "gz"
        // there.
        size_t dot = name.find('.');
        if (dot != std::string::npos)
            name.erase(dot);
    }
    return name;
}

std::string FbxPathUtils::GetExtensionName(const std::string& path) {
    size_t dot = path.rfind('.');
    size_t separator = path.find_last_of("\\/");
    // A dot before the last separator belongs to a folder, so "v1.2/file" has no extension.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return std::string();
    return path.substr(dot + 1);
}

std::string FbxPathUtils::ChangeExtension(const std::string& path, const std::string& extension) {
    size_t dot = path.rfind('.');
    size_t separator = path.find_last_of("\\/");
    std::string result = path;
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
        result.erase(dot);
    return result + extension;
}

bool FbxPathUtils::IsRelative(const char* path) {
    if (path == nullptr)
        return false;
    return RootOf(path) == RootKind::None;
}

std::string FbxPathUtils::Clean(const std::string& path) {
    const char separator = platform::PathSeparator();
    const RootKind kind = RootOf(path);
    std::vector<std::string> parts = SplitParts(path);
    std::string root;
    if (kind == RootKind::Drive) {
        // A drive path holds a ':', which is no separator, so there is at least one part to take.
        root = parts.front();
        parts.erase(parts.begin());
    } else if (kind == RootKind::Network) {
        root.assign(1, separator); // with the separator below: two of them
    }
    std::vector<std::string> kept;
    size_t leadingUps = 0;
    for (const std::string& part : parts) {
        if (part == ".")
            continue;
        // A ".." removes the last kept part or, with none left, is counted, so the counted ones
        // belong in front of the kept parts. "a/../../b" ends with one count and "b", which is
        // written as "..", separator, "b".
        if (part == "..") {
            if (!kept.empty())
                kept.pop_back();
            else
                ++leadingUps;
            continue;
        }
        kept.push_back(part);
    }
    const bool rooted = kind != RootKind::None;
    // Nothing lies above a root, so "C:/../x" gives an empty string, which Create then rejects.
    if (rooted && leadingUps > 0)
        return std::string();
    std::string result;
    if (rooted)
        result = root + separator;
    for (size_t i = 0; i < leadingUps; ++i)
        (result += "..") += separator;
    for (const std::string& part : kept)
        (result += part) += separator;
    // Each part was written with a separator behind it. The last one is taken off, except where it
    // belongs to the root, as in a bare drive.
    if (!result.empty() && !(rooted && kept.empty()))
        result.pop_back();
    return result;
}

std::string FbxPathUtils::Bind(const std::string& rootFolder, const std::string& path, bool clean) {
    std::string result;
    if (RootOf(path) != RootKind::None) {
        result = path;
    } else {
        result = rootFolder;
        // An empty root adds no separator, which would make the path rooted.
        if (!rootFolder.empty() && !EndsWithSeparator(rootFolder))
            result += '/';
        result += path;
    }
    return clean ? Clean(result) : result;
}

std::string FbxPathUtils::GetRelativePath(const std::string& baseFolder, const std::string& target) {
    const std::string baseRoot = GetPathRoot(baseFolder);
    const std::string targetRoot = GetPathRoot(target);
    if (baseRoot != targetRoot)
        return target;
    // GetFolderName cuts at the last separator, so a base folder has to end in one, or its last
    // part is taken for a file name. "C:/a/b/" loses its drive here and leaves "a" and "b".
    auto folderParts = [](const std::string& path, const std::string& root) {
        std::string folder = GetFolderName(path);
        folder = folder.empty() ? FbxPathUtils::GetCurrentDirectory() : folder + "/";
        if (folder.compare(0, root.size(), root) == 0)
            folder.erase(0, root.size());
        return SplitParts(folder);
    };
    const std::vector<std::string> base = folderParts(baseFolder, baseRoot);
    const std::vector<std::string> to = folderParts(target, targetRoot);
    size_t common = 0;
    while (common < base.size() && common < to.size() && EqualNoCase(base[common], to[common]))
        ++common;
    std::string result;
    // One step up for each base part outside the common start, then down to the target: from
    // "C:/a/b/" to "C:/a/c/f.txt" this gives "../c/f.txt".
    for (size_t i = common; i < base.size(); ++i)
        result += "../";
    for (size_t i = common; i < to.size(); ++i)
        (result += to[i]) += '/';
    return result + GetFileName(target, true);
}

std::string FbxPathUtils::GetRelativeFilePath(const std::string& baseFolder, const std::string& targetFile) {
    std::string folder = GetFolderName(targetFile);
    if (folder == targetFile) // no folder part
        folder = GetCurrentDirectory();
    // The added '/' makes the whole folder count as folder parts and leaves the file name empty.
    // For equal folders the result is empty, and Bind returns the bare file name.
    const std::string relativeFolder = GetRelativePath(baseFolder, folder + "/");
    return Bind(relativeFolder, GetFileName(targetFile, true), true);
}

std::string FbxPathUtils::Resolve(const std::string& path) {
    if (!IsRelative(path))
        return Clean(path);
    std::string full = GetCurrentDirectory();
    if (!EndsWithSeparator(full))
        full += platform::PathSeparator();
    return Clean(full + path);
}

bool FbxPathUtils::Exist(const std::string& path) { return platform::IsAccessible(Clean(path)); }

bool FbxPathUtils::Create(const std::string& path) {
    if (path.empty())
        return false;
    const std::string cleaned = Clean(path);
    if (cleaned.empty())
        return false;
    if (platform::IsAccessible(cleaned))
        return true;
    // Parents are created from the first separator after the root; a network
    // root also holds the server name, which cannot be created.
    size_t start = 0;
    switch (RootOf(cleaned)) {
    case RootKind::Drive:
        start = cleaned.find(':') + 1;
        break;
    case RootKind::System:
        start = platform::SystemRootLength(cleaned);
        break;
    case RootKind::Network: {
        start = 0;
        while (start < cleaned.size() && IsSeparator(cleaned[start]))
            ++start;
        while (start < cleaned.size() && !IsSeparator(cleaned[start]))
            ++start;
        break;
    }
    case RootKind::None:
        break;
    }
    // The separator right behind the root is passed over. "C:/a/b" has start 2 and tries "C:/a" at
    // index 4; the last folder has no separator after it and is made below. Folders made before a
    // failure stay.
    for (size_t i = start + 1; i < cleaned.size(); ++i) {
        if (!IsSeparator(cleaned[i]))
            continue;
        const std::string prefix = cleaned.substr(0, i);
        if (!platform::IsAccessible(prefix) && !platform::MakeFolder(prefix))
            return false;
    }
    return platform::MakeFolder(cleaned);
}

bool FbxPathUtils::Delete(const std::string& folder) {
    // Nested calls pass longer paths, so the upper limit also bounds the depth of the recursion.
    if (folder.size() < 2 || folder.size() > 1000)
        return false;
    platform::FolderSearch search;
    std::string base = folder;
    if (!EndsWithSeparator(base))
        base += '/';
    for (bool found = search.Open(base + "*.*"); found; found = search.Next()) {
        const std::string& name = search.EntryName();
        // These entries stand for the folder itself and its parent; following them would leave the
        // tree being deleted.
        if (name == "." || name == "..")
            continue;
        const std::string entry = base + name;
        // Entering a linked folder would empty the folder it points to, so the link itself is
        // removed like a file.
        if (search.IsFolder() && !platform::IsLink(entry))
            Delete(entry);
        else
            platform::RemoveFile(entry);
    }
    // The search ends before the removal, since an open search can keep the folder in use. A
    // failed entry does not stop the loop; the result is that of removing the folder itself.
    search.Close();
    return platform::RemoveFolder(folder);
}

} // namespace fbx
