#pragma once
// Symbolic links to folders, for tests of code that must not follow them.
#include <string>

namespace testsupport {

// Makes `link` a symbolic link to the folder `target` (UTF-8 paths); false
// when the system refuses (on Windows creating one may need a privilege).
bool MakeFolderLink(const std::string& target, const std::string& link);

} // namespace testsupport
