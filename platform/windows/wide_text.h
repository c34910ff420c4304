#pragma once
// UTF-8 <-> UTF-16 for the wide-character Windows functions (code page 65001).
// Invalid sequences become U+FFFD, as the system converts them.
#include <string>

namespace platform {

std::wstring WideFromUtf8(const char* text, size_t length);
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const wchar_t* text, size_t length);
std::string Utf8FromWide(const std::wstring& text);

} // namespace platform
