#pragma once
// UTF-8 <-> UTF-16 for the wide-character Windows functions (code page 65001).
// Invalid sequences become U+FFFD, as the system converts them.
#include <string>

namespace platform {

std::wstring WideFromUtf8(const char* text, size_t length);
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const wchar_t* text, size_t length);
std::string Utf8FromWide(const std::wstring& text);
// Whether the text is valid UTF-8 as the system reads it.
bool IsUtf8(const std::string& text);
// The text read in the system's 8-bit code page (CP_ACP).
std::wstring WideFromSystemCodePage(const std::string& text);

} // namespace platform
