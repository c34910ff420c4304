/*
 * Converts text between UTF-8, UTF-16 and the system code page. Each conversion calls the system
 * twice, first to measure and then to fill a string of exactly that size. Empty input and failure
 * both give an empty string, so callers that need a name test the result for emptiness.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <climits>

namespace platform {

std::wstring WideFromUtf8(const char* text, size_t length) {
    // The system functions take lengths as int, so a longer text is refused rather than cut by the
    // cast.
    if (text == nullptr || length == 0 || length > static_cast<size_t>(INT_MAX))
        return std::wstring();
    const int in = static_cast<int>(length);
    // With an explicit length no terminator is counted: the three UTF-8 bytes of the euro sign
    // give needed = 1.
    int needed = MultiByteToWideChar(CP_UTF8, 0, text, in, nullptr, 0);
    if (needed <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, in, out.data(), needed);
    return out;
}

std::wstring WideFromUtf8(const std::string& text) { return WideFromUtf8(text.data(), text.size()); }

std::string Utf8FromWide(const wchar_t* text, size_t length) {
    if (text == nullptr || length == 0 || length > static_cast<size_t>(INT_MAX))
        return std::string();
    const int in = static_cast<int>(length);
    int needed = WideCharToMultiByte(CP_UTF8, 0, text, in, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return std::string();
    std::string out(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, in, out.data(), needed, nullptr, nullptr);
    return out;
}

std::string Utf8FromWide(const std::wstring& text) { return Utf8FromWide(text.data(), text.size()); }

bool IsUtf8(const std::string& text) {
    // The system call fails for a length of zero, so empty text, which is valid, is answered here.
    if (text.empty())
        return true;
    if (text.size() > static_cast<size_t>(INT_MAX))
        return false;
    // MB_ERR_INVALID_CHARS makes a malformed sequence fail the call instead of being replaced; the
    // null buffer means that only the length is computed.
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                               nullptr, 0) > 0;
}

std::wstring WideFromSystemCodePage(const std::string& text) {
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return std::wstring();
    const int in = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_ACP, 0, text.data(), in, nullptr, 0);
    if (needed <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), in, out.data(), needed);
    return out;
}

} // namespace platform
