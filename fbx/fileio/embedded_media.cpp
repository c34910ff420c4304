#include "fbx/fileio/embedded_media.h"

#include <cstring>

#include "fbx/fileio/path_utils.h"

namespace fbx {

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Windows opens a device for these names in any folder, whatever follows
// their first '.' and whatever spaces end them.
bool IsDeviceName(const std::string& name) {
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (char& c : base)
        c = UpperAscii(c);
    static const char* const kFixed[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char* fixed : kFixed)
        if (base == fixed)
            return true;
    if (base.size() < 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0))
        return false;
    const std::string number = base.substr(3);
    // A digit, or the superscripts one to three in UTF-8.
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

} // namespace

std::string FbxPlainMediaFileName(const std::string& recordedName) {
    const std::string name = FbxPathUtils::GetFileName(recordedName, true);
    if (name.empty() || name.size() > 255 || name.back() == '.' || name.back() == ' ')
        return std::string();
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::strchr("<>:\"|?*", c) != nullptr)
            return std::string();
    }
    return IsDeviceName(name) ? std::string() : name;
}

std::string FbxPlainFolderName(const std::string& part) {
    std::string name;
    name.reserve(part.size() + 1);
    for (const char c : part) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-';
        name += plain ? c : '_';
    }
    if (!name.empty() && IsDeviceName(name))
        name.insert(0, "_");
    return name;
}

} // namespace fbx
