// File names a caller gives as 8-bit text: UTF-8 stays as it is; on
// Windows other text is read in the system's code page (1252 under Wine:
// "Café" as the single byte 0xE9), elsewhere names are bytes.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"

namespace {

TEST(FileNames, TextThatIsNotUtf8IsTakenInTheSystemCodePage) {
    struct Case {
        std::string given, windows, elsewhere;
    };
    const Case cases[] = {
        {"plain.fbx", "plain.fbx", "plain.fbx"},
        {"", "", ""},
        {"Caf\xC3\xA9/a.fbx", "Caf\xC3\xA9/a.fbx", "Caf\xC3\xA9/a.fbx"},             // UTF-8 first
        {"\xE3\x83\xA2\xE3\x83\x87\xE3\x83\xAB", "\xE3\x83\xA2\xE3\x83\x87\xE3\x83\xAB", // "モデル"
         "\xE3\x83\xA2\xE3\x83\x87\xE3\x83\xAB"},
        {"C:\\Caf\xE9\\a.fbx", "C:\\Caf\xC3\xA9\\a.fbx", "C:\\Caf\xE9\\a.fbx"},
        {"\xC0\xAF", "\xC3\x80\xC2\xAF", "\xC0\xAF"}, // malformed UTF-8: two characters of 1252
    };
    for (const Case& c : cases) {
#ifdef _WIN32
        EXPECT_EQ(platform::FileNameToUtf8(c.given), c.windows) << c.given;
#else
        EXPECT_EQ(platform::FileNameToUtf8(c.given), c.elsewhere) << c.given;
#endif
    }
}

} // namespace
