#include "tests/support/folder_link.h"

#include <windows.h>

#include <filesystem>

namespace testsupport {

namespace {

// Lets accounts without the link privilege create links where the system
// allows it (developer mode); older systems ignore the flag or refuse it.
constexpr DWORD kUnprivileged = 0x2;

} // namespace

bool MakeFolderLink(const std::string& target, const std::string& link) {
    const std::wstring wideTarget = std::filesystem::u8path(target).wstring();
    const std::wstring wideLink = std::filesystem::u8path(link).wstring();
    return CreateSymbolicLinkW(wideLink.c_str(), wideTarget.c_str(),
                               SYMBOLIC_LINK_FLAG_DIRECTORY | kUnprivileged) ||
           CreateSymbolicLinkW(wideLink.c_str(), wideTarget.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
}

} // namespace testsupport
