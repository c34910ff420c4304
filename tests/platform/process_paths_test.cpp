// The process's folders: the program's own, the temporary and the current one.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/folder_search.h"
#include "platform/process_paths.h"

namespace {

std::set<std::string> Entries(const std::string& pattern) {
    std::set<std::string> names;
    platform::FolderSearch search;
    for (bool more = search.Open(pattern); more; more = search.Next())
        names.insert(search.EntryName());
    return names;
}

TEST(ProcessPaths, ApplicationDirectoryHoldsThisProgramAndEndsInTheSeparator) {
    const std::string folder = platform::GetApplicationDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), platform::PathSeparator()) << folder;
    platform::FolderSearch search;
    ASSERT_TRUE(search.Open(folder + "platform_tests*")) << folder;
    EXPECT_EQ(search.EntryName().rfind("platform_tests", 0), 0u) << search.EntryName();
    EXPECT_FALSE(search.IsFolder());
}

TEST(ProcessPaths, TemporaryDirectoryIsAFolderEndingInTheSeparator) {
    const std::string folder = platform::GetTemporaryDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), platform::PathSeparator()) << folder;
    EXPECT_FALSE(Entries(folder + "*").empty()) << folder;
}

TEST(ProcessPaths, CurrentDirectoryIsWhereRelativeNamesLead) {
    const std::string folder = platform::GetCurrentDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), platform::PathSeparator()) << folder;
    const std::set<std::string> relative = Entries("*");
    EXPECT_FALSE(relative.empty());
    EXPECT_EQ(Entries(folder + platform::PathSeparator() + "*"), relative) << folder;
}

} // namespace
