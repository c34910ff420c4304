#pragma once
// The status of a failed import or walk as a test's failure message shows
// it: code, text and, when the container refused the file, where it did.
#include <string>

namespace fbx {
class FbxStatus;
}

namespace fbxtest {

// "code <n>: <text>", then " [<check> at byte <offset> in record "<name>"]"
// when the status holds a failed check of the container.
std::string StatusText(const fbx::FbxStatus& status);

} // namespace fbxtest
