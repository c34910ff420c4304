/*
 * Keeps the latest error as a code with its text and, separately, the place where the container
 * refused its input. SetCode takes the text from a fixed table; SetCodeMessage formats the
 * caller's text and falls back on SetCode when there is nothing to format. Neither touches the
 * failed check, which stands until Clear or the next failure and is put into words by
 * DescribeFailedCheck.
 */
#include "fbx/core/status.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "fbx/core/input_limits.h"

namespace fbx {

namespace {

// Null means the code has no text of its own, which SetCode takes as a request to clear; this
// covers 0 too.
const char* DefaultText(int code) {
    switch (code) {
    case FbxStatus::eFailure:
        return "Unknown error";
    case FbxStatus::eInsufficientMemory:
        return "Insufficient memory";
    case FbxStatus::eInvalidParameter:
        return "Invalid parameter";
    case FbxStatus::eIndexOutOfRange:
        return "Index out of range";
    case FbxStatus::ePasswordError:
        return "Invalid password";
    case FbxStatus::eInvalidFileVersion:
        return "Unsupported file version";
    case FbxStatus::eInvalidFile:
        return "Invalid file";
    default:
        return nullptr;
    }
}

constexpr size_t kMessageLimit = 4096;

} // namespace

void FbxStatus::Clear() {
    code = eSuccess;
    message.clear();
    failedCheck_ = FbxFailedCheck();
}

void FbxStatus::SetCode(int newCode) {
    // Resetting first means that a code without a text, such as 8, leaves success and an empty
    // message instead of the previous error.
    code = eSuccess;
    message.clear();
    if (const char* text = DefaultText(newCode)) {
        code = newCode;
        message = text;
    }
}

void FbxStatus::SetCodeMessage(int newCode, const char* format, ...) {
    // Code 0 always goes with an empty message.
    if (format == nullptr || *format == '\0' || newCode == eSuccess) {
        SetCode(newCode);
        return;
    }
    char buffer[kMessageLimit + 1];
    va_list args;
    va_start(args, format);
    // The result is the length of the full text, not of what fitted: a text of 5000 characters
    // returns 5000, and 4096 are kept. A negative result, a formatting error, gives an empty
    // message.
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    code = newCode;
    message.assign(buffer,
                   length < 0 ? 0 : (static_cast<size_t>(length) < kMessageLimit ? length : kMessageLimit));
}

void FbxStatus::SetFailedCheck(const char* check, uint64_t offset, const char* record,
                               std::size_t recordLength) {
    // Only the pointer is kept, so the text must outlive this record. Null becomes "" because a
    // null check means that nothing failed.
    failedCheck_.check = check != nullptr ? check : "";
    failedCheck_.offset = offset;
    if (record == nullptr)
        recordLength = 0;
    // The name is taken by length, so it needs no terminating zero.
    const std::size_t kept = std::min(recordLength, kFbxMaxFailedCheckRecordName);
    failedCheck_.record.assign(record != nullptr ? record : "", kept);
}

std::string FbxStatus::DescribeFailedCheck() const {
    if (failedCheck_.check == nullptr)
        return std::string();
    char offset[32];
    std::snprintf(offset, sizeof offset, "%" PRIu64, failedCheck_.offset);
    std::string text = std::string(failedCheck_.check) + " at byte " + offset;
    if (!failedCheck_.record.empty())
        text += " in record \"" + failedCheck_.record + "\"";
    return text;
}

} // namespace fbx
