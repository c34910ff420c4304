#pragma once
// The files of a corpus folder and what their names tell: real files are
// named "what_7400_binary.fbx", "what_6100_ascii_spin.fbx" and the like.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fbx/core/file_utils.h"

namespace fbxtest {

// The names of the ".fbx" files in the folder, sorted; none when it does not exist.
inline std::vector<std::string> FbxFilesIn(const std::string& folder) {
    std::vector<std::string> files;
    fbx::FbxFolder search;
    for (bool found = search.Open(folder.c_str()); found; found = search.Next()) {
        const std::string name = search.GetEntryName();
        if (!search.IsFolder() && name.size() > 4 && name.compare(name.size() - 4, 4, ".fbx") == 0)
            files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The same files as full paths below the folder.
inline std::vector<std::string> FbxPathsIn(const std::string& folder) {
    std::vector<std::string> paths;
    for (const std::string& name : FbxFilesIn(folder))
        paths.push_back(folder + "/" + name);
    return paths;
}

// Where the last encoding word ("_binary" or "_ascii") of a name starts,
// std::string::npos when it has none; `binary` tells which word it is.
inline size_t EncodingWordAt(const std::string& name, bool& binary) {
    const size_t b = name.rfind("_binary");
    const size_t a = name.rfind("_ascii");
    binary = b != std::string::npos && (a == std::string::npos || b > a);
    return binary ? b : a;
}

// The four digits before the last encoding word; 0 when the name has none.
inline int VersionInName(const std::string& name) {
    bool binary = false;
    const size_t at = EncodingWordAt(name, binary);
    return at != std::string::npos && at >= 5 ? std::atoi(name.substr(at - 4, 4).c_str()) : 0;
}

} // namespace fbxtest
