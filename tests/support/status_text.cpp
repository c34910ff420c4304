/*
 * Joins the status code and error string, adding the failed check in brackets only when its
 * description isn't empty.
 */
#include "tests/support/status_text.h"

#include "fbx/core/status.h"

namespace fbxtest {

std::string StatusText(const fbx::FbxStatus& status) {
    std::string text = "code " + std::to_string(status.GetCode()) + ": " + status.GetErrorString();
    const std::string check = status.DescribeFailedCheck();
    if (!check.empty())
        text += " [" + check + "]";
    return text;
}

} // namespace fbxtest
