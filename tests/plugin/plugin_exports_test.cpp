// The built plug-in library as the host sees it: its export table and the
// fixed answers of the fourteen exports.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "cvapi/cv_api.h"
#include "platform/module.h"
#include "tests/support/library_linkage.h"

namespace {

// Checks the built library from outside, in two ways. Most tests load it through a handle of their
// own, look an entry up by name and call it through a function pointer; the export and import
// tests read its tables with ReadLibraryLinkage and call nothing. State inside the library
// outlives a single test, so the refusal before CVInit is tested first and the successful CVInit
// comes in the last test.
struct PluginLibrary {
    platform::ModuleHandle handle = platform::LoadModule(ONDREL_PLUGIN_PATH);
    ~PluginLibrary() { platform::FreeModule(handle); }
    // F must spell out the entry's real signature: the cast checks nothing, and a wrong type is
    // undefined behaviour at the call. The pointer is good only while the library stays loaded.
    template <typename F> F Get(const char* name) const {
        return reinterpret_cast<F>(platform::FindFunction(handle, name));
    }
};

// Compared as a set, so the order here is free, but a new or renamed export must be entered.
const char* const kExports[] = {"CVGetPlugInID",  "CVGetPlugInName", "CVGetPlugInType", "CVEnumString",
                                "CVEnumFileType", "CVEnumFileExt",   "CVImportFile",    "CVExportFile",
                                "CVCreate",       "CVModifyObject",  "CVModifySelect",  "CVOnEvent",
                                "CVCheckVersion", "CVInit"};

// Calls before CVInit must come first in this file: the library stays loaded
// for the whole test program.
TEST(PluginExports, ImportBeforeInitRefuses) {
    PluginLibrary lib;
    ASSERT_NE(lib.handle, nullptr);
    auto importFile = lib.Get<CVBOOL (*)(int, const char*, CVDocHandle)>("CVImportFile");
    // Stops the test here, as calling a null pointer would end the whole program.
    ASSERT_NE(importFile, nullptr);
    EXPECT_EQ(importFile(0, ONDREL_SOURCE_DIR "/samples/cube.fbx", nullptr), CV_FALSE);
}

TEST(PluginExports, ExportTableHoldsExactlyTheFourteenNames) {
    testsupport::LibraryLinkage linkage;
    std::string error;
    ASSERT_TRUE(testsupport::ReadLibraryLinkage(ONDREL_PLUGIN_PATH, linkage, error)) << error;
    // Equality fails on an extra export as well as on a missing one.
    EXPECT_EQ(linkage.exports, std::set<std::string>(std::begin(kExports), std::end(kExports)));
}

// The host loads the plug-in on machines that have nothing but the system:
// the runtimes and zlib are in the library itself, and it never links the host.
TEST(PluginExports, NeedsNoLibraryBeyondTheSystems) {
    testsupport::LibraryLinkage linkage;
    std::string error;
    ASSERT_TRUE(testsupport::ReadLibraryLinkage(ONDREL_PLUGIN_PATH, linkage, error)) << error;
    // With an empty list the loop below would pass without checking anything.
    EXPECT_FALSE(linkage.imports.empty());
    for (const std::string& library : linkage.imports)
        EXPECT_TRUE(testsupport::IsSystemLibrary(library)) << library;
}

TEST(PluginExports, FixedValues) {
    PluginLibrary lib;
    EXPECT_EQ(lib.Get<int (*)()>("CVCheckVersion")(), 1024);
    EXPECT_EQ(lib.Get<int (*)()>("CVGetPlugInType")(), 1);

    // Zero at the start, so an entry that writes nothing fails the comparisons.
    std::uint32_t product = 0, plugin = 0;
    lib.Get<void (*)(std::uint32_t*, std::uint32_t*)>("CVGetPlugInID")(&product, &plugin);
    EXPECT_EQ(product, 0x56A31D20u);
    EXPECT_EQ(plugin, 0x273AF2ABu);

    std::string name = lib.Get<const char* (*)()>("CVGetPlugInName")();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(name.rfind("Ondrel       ", 0), 0u) << name;
    EXPECT_GT(name.size(), std::strlen("Ondrel       ")) << "a credit line follows the blanks";
    // Six letters and seven blanks fill indexes 0 to 12, so 13 is the first character of the
    // credit. The size check above is needed too: in a name of just 13 characters, index 13 reads
    // the terminator, which is no blank either.
    EXPECT_NE(name[13], ' ');
}

TEST(PluginExports, FileTypeEnumeration) {
    PluginLibrary lib;
    auto fileType = lib.Get<const char* (*)(int)>("CVEnumFileType");
    auto fileExt = lib.Get<const char* (*)(int)>("CVEnumFileExt");
    auto enumString = lib.Get<const char* (*)(int)>("CVEnumString");
    EXPECT_STREQ(fileType(0), "FBX (*.fbx)");
    EXPECT_STREQ(fileExt(0), "fbx");
    // The last value is the smallest int, written as a subtraction because 0x80000000 would be an
    // unsigned literal.
    for (int index : {1, 2, 1000, 0x7FFFFFFF, -1, -0x7FFFFFFF - 1}) {
        EXPECT_EQ(fileType(index), nullptr) << index;
        EXPECT_EQ(fileExt(index), nullptr) << index;
    }
    // Index 0 is included: unlike the file types, this enumeration is empty from the start.
    for (int index : {0, 1, -1, 0x7FFFFFFF})
        EXPECT_EQ(enumString(index), nullptr) << index;
}

TEST(PluginExports, EntriesOfOtherPluginKindsRefuse) {
    PluginLibrary lib;
    EXPECT_EQ(lib.Get<CVBOOL (*)(int, const char*, CVDocHandle)>("CVExportFile")(0, "x.fbx", nullptr),
              CV_FALSE);
    // These three share one signature, so a single cast serves them all.
    for (const char* name : {"CVCreate", "CVModifyObject", "CVModifySelect"})
        EXPECT_EQ(lib.Get<CVBOOL (*)(int, CVDocHandle)>(name)(0, nullptr), CV_FALSE) << name;
}

TEST(PluginExports, InitAgainstHostModules) {
    PluginLibrary lib;
    auto init = lib.Get<CVBOOL (*)(const char*)>("CVInit");
    // The refused paths come first, so the success below also shows that a failed init does not
    // block a later one.
    EXPECT_EQ(init("/nonexistent/folder/libno_such_host.so"), CV_FALSE);
    EXPECT_EQ(init(CVHOST_MODULE_NO_LAST_PATH), CV_FALSE);
    EXPECT_EQ(init(CVHOST_MODULE_PATH), CV_TRUE);
    EXPECT_EQ(lib.Get<int (*)()>("CVGetPlugInType")(), 1);
}

} // namespace
