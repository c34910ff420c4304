#include "fbx/core/status.h"

#include <cstdarg>
#include <cstdio>

namespace fbx {

namespace {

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
}

void FbxStatus::SetCode(int newCode) {
    Clear();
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
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    code = newCode;
    message.assign(buffer,
                   length < 0 ? 0 : (static_cast<size_t>(length) < kMessageLimit ? length : kMessageLimit));
}

} // namespace fbx
