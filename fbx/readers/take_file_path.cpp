/*
 * Turns the file name a take gives into a path under the folder of the open file, or into an empty
 * string when the name is refused. The name is tested as written first, then its front is tested
 * again once cleaned.
 */
#include "fbx/readers/take_file_path.h"

#include "fbx/core/path_utils.h"
#include "fbx/fileio/fbx_io.h"

namespace fbx {

namespace {

// A device name of Windows ("CON", "NUL", "COM1.tak" ...), which opens a
// device in any folder.
bool IsDeviceName(const std::string& fileName) {
    // The stem ends at the first dot: "com1.tar.gz" gives "com1", upper-cased to "COM1" and
    // matched below, while "COM10" has five characters and does not match.
    std::string stem = fileName.substr(0, fileName.find('.'));
    while (!stem.empty() && (stem.back() == ' '))
        stem.pop_back();
    for (char& c : stem)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
        stem == "CONOUT$")
        return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           stem[3] >= '0' && stem[3] <= '9';
}

} // namespace

std::string TakeFilePath(const FbxIO& io, const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || !FbxPathUtils::IsRelative(name) ||
        !GetPathRoot(name).empty() || IsDeviceName(FbxPathUtils::GetFileName(name)))
        return std::string();
    const std::string cleaned = FbxPathUtils::Clean(name);
    if (cleaned.empty() || cleaned == ".." || cleaned.compare(0, 3, "../") == 0 ||
        cleaned.compare(0, 3, "..\\") == 0)
        return std::string();
    return FbxPathUtils::Bind(FbxPathUtils::GetFolderName(io.GetFullPath()), cleaned, true);
}

} // namespace fbx
