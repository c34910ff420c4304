// Loading modules by 8-bit and UTF-8 file names, finding their functions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/module.h"
#include "tests/support/fbx_fixture.h"

namespace {

// Loads the two built libraries by path, looks up functions in them by name, and checks that
// unusable names and null arguments give null. FolderOf keeps a path up to and including its last
// separator, so a bare library name can be appended to it; without a separator find_last_of gives
// npos, which plus 1 wraps to 0, and the result is empty.
std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of("/\\") + 1); }

TEST(Module, LibraryFileNamesAreTheBuiltOnes) {
    struct Case {
        const char* name;
        std::string builtPath;
    };
    const Case cases[] = {{"ondrel", ONDREL_PLUGIN_PATH}, {"cvhostmod", CVHOST_MODULE_PATH}};
    for (const Case& c : cases)
        EXPECT_EQ(FolderOf(c.builtPath) + platform::LibraryFileName(c.name), c.builtPath);
}

TEST(Module, NamesThatLoadNothing) {
    // An empty name, a missing path and an existing file that is not a library must each give null
    // from both loaders.
    for (const char* name : {"", "/no/such/folder/library", ONDREL_SOURCE_DIR "/samples/cube.fbx"}) {
        EXPECT_EQ(platform::LoadModule(name), nullptr) << name;
        EXPECT_EQ(platform::LoadModuleUtf8(name), nullptr) << name;
    }
    EXPECT_EQ(platform::LoadModule(nullptr), nullptr);
    EXPECT_EQ(platform::LoadModuleUtf8(nullptr), nullptr);
    EXPECT_EQ(platform::FindFunction(nullptr, "CVInit"), nullptr);
    platform::FreeModule(nullptr);
}

TEST(Module, FunctionsAreFoundByExactName) {
    platform::ModuleHandle module = platform::LoadModule(ONDREL_PLUGIN_PATH);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(platform::FindFunction(module, "CVInit"), nullptr);
    // These differ from the name found above by case, by an added character, or altogether.
    for (const char* name : {"CVINIT", "CVInit2", "", "ondrel"})
        EXPECT_EQ(platform::FindFunction(module, name), nullptr) << name;
    EXPECT_EQ(platform::FindFunction(module, nullptr), nullptr);
    platform::FreeModule(module);
}

TEST(Module, Utf8NamesReachTheSystemIntact) {
    const std::string name = "m\u00F3dulo-\u00FC"; // UTF-8
    const std::string copy = fbxtest::TempDir() + platform::LibraryFileName(name.c_str());
    // u8path reads the bytes as UTF-8 whatever the system's code page, and overwriting lets the
    // test run again over an earlier copy.
    std::filesystem::copy_file(std::filesystem::u8path(CVHOST_MODULE_PATH), std::filesystem::u8path(copy),
                               std::filesystem::copy_options::overwrite_existing);
    platform::ModuleHandle module = platform::LoadModuleUtf8(copy.c_str());
    ASSERT_NE(module, nullptr) << copy;
    EXPECT_NE(platform::FindFunction(module, "CVWidget_Value"), nullptr);
    platform::FreeModule(module);
}

} // namespace
