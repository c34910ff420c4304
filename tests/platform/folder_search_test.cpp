// Folder searches list the entries that match a wildcard pattern, with their
// kind, in a folder named with either separator, and leave the error mode as
// they found it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/error_mode.h"
#include "platform/folder_search.h"
#include "tests/support/fbx_fixture.h"

namespace {

// Name -> is a folder.
using Listing = std::map<std::string, bool>;

// Checks folder searches against a small tree written once under the test's temporary folder. One
// test compares whole listings, names with their kind, for a table of patterns; the other follows
// one search object through opening, exhaustion, closing and a failed reopening while it watches
// the error mode. Open already stands on the first match, so an entry is read before Next is
// called.
const std::string kNonAscii = "\u00F1ame.fbx"; // UTF-8

// The map makes the result independent of the order in which the system returns entries. A pattern
// without a match, or a missing folder, gives an empty map.
Listing List(const std::string& pattern) {
    Listing entries;
    platform::FolderSearch search;
    for (bool more = search.Open(pattern); more; more = search.Next()) {
        EXPECT_TRUE(search.IsOpen());
        entries[search.EntryName()] = search.IsFolder();
    }
    return entries;
}

// A folder with files, one sub-folder and a name beyond ASCII (UTF-8).
std::string SampleFolder() {
    // The static initialiser runs on the first call only, so the tests share one tree within a
    // process.
    static const std::string folder = [] {
        const std::string names[] = {"a.fbx", "B.FBX", "readme", "sub/inner.fbx", kNonAscii};
        for (const std::string& name : names)
            fbxtest::WriteTempFile(std::string("search/") + name, std::string("x"));
        return fbxtest::TempDir() + "search";
    }();
    return folder;
}

TEST(FolderSearch, PatternsListTheMatchingEntriesWithTheirKind) {
    const std::string folder = SampleFolder();
    struct Case {
        std::string pattern;
        Listing expected;
    };
    const Listing files = {{"a.fbx", false}, {"B.FBX", false}, {kNonAscii, false}};
    // The pattern ?.fbx leaves out the accented name: it has four characters before the dot, and
    // the question mark stands for one.
    const Case cases[] = {
        {folder + "/*",
         {{".", true},
          {"..", true},
          {"a.fbx", false},
          {"B.FBX", false},
          {"readme", false},
          {"sub", true},
          {kNonAscii, false}}},
        {folder + "/*.fbx", files},
        {folder + "\\*.FBX", files},
        {folder + "/?.fbx", {{"a.fbx", false}, {"B.FBX", false}}},
        {folder + "/read*", {{"readme", false}}},
        {folder + "/s?b", {{"sub", true}}},
        {folder + "/sub/*.fbx", {{"inner.fbx", false}}},
        {folder + "\\sub\\inner.fbx", {{"inner.fbx", false}}},
        {folder + "/*.obj", {}},
        {folder + "/no-such-folder/*", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(List(c.pattern), c.expected) << c.pattern;
}

TEST(FolderSearch, EndsClosedAndLeavesTheErrorMode) {
    const std::string folder = SampleFolder();
    const unsigned mode = platform::GetErrorMode();
    platform::FolderSearch search;
    EXPECT_FALSE(search.IsOpen());
    ASSERT_TRUE(search.Open(folder + "/*.fbx"));
    EXPECT_EQ(platform::GetErrorMode(), mode);
    while (search.Next())
        EXPECT_EQ(platform::GetErrorMode(), mode);
    // Asking again after the end must give false once more.
    EXPECT_FALSE(search.Next());
    search.Close();
    EXPECT_FALSE(search.IsOpen());
    EXPECT_EQ(search.EntryName(), "");
    EXPECT_EQ(platform::GetErrorMode(), mode);
    // The closed object is used again; a pattern that matches nothing must leave it closed.
    EXPECT_FALSE(search.Open(folder + "/*.obj"));
    EXPECT_FALSE(search.IsOpen());
}

} // namespace
