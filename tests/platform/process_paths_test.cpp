// The process's folders: the program's own, the temporary and the current one.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/file_system.h"
#include "platform/folder_search.h"
#include "platform/process_paths.h"
#include "tests/support/child_process.h"
#include "tests/support/fbx_fixture.h"

namespace {

// Checks the process's folders by using them: each is searched for entries, and a copy of this
// program is run from an accented folder to look for itself. Entries collects names in a set, so
// two listings of one folder compare equal whatever their order, and a folder that can't be
// searched gives an empty set.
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
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
    EXPECT_EQ(search.EntryName().rfind("platform_tests", 0), 0u) << search.EntryName();
    EXPECT_FALSE(search.IsFolder());
}

// A copy of this program in a folder whose name is not plain ASCII ("Café"
// as UTF-8, which the system's 8-bit code page of Windows gives as one
// byte) finds itself there, as the first test shows for the original.
TEST(ProcessPaths, ApplicationDirectoryOfAProgramInAFolderOfAccentedName) {
    const std::string folder = platform::GetApplicationDirectory();
    platform::FolderSearch search;
    ASSERT_TRUE(search.Open(folder + "platform_tests*"));
    const std::string program = search.EntryName();
    std::string bytes;
    // Binary mode keeps the program's bytes unchanged on Windows. If the file can't be opened,
    // bytes stays empty and the assertion after the block ends the test.
    if (FILE* in = platform::OpenFile(folder + program, "rb")) {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            bytes.append(buffer, n);
        std::fclose(in);
    }
    ASSERT_FALSE(bytes.empty()) << folder + program;
    const std::string copy = fbxtest::WriteTempFile("Caf\xC3\xA9/" + program, bytes);
#ifndef _WIN32
    // The copy was written as plain data and needs execute permission before it can be started.
    ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
#endif
    // The child runs only the first test, from the copy's folder. The filter repeats that test's
    // name as text, so the two must be renamed together.
    const testsupport::ChildResult child = testsupport::RunProgram(
        {copy, "--gtest_filter=ProcessPaths.ApplicationDirectoryHoldsThisProgramAndEndsInTheSeparator"});
    EXPECT_EQ(child.exitStatus, 0) << child.out << child.err;
}

TEST(ProcessPaths, TemporaryDirectoryIsAFolderEndingInTheSeparator) {
    const std::string folder = platform::GetTemporaryDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), platform::PathSeparator()) << folder;
    // A folder that does not exist would list nothing, so one entry is enough to show that it is
    // there.
    EXPECT_FALSE(Entries(folder + "*").empty()) << folder;
}

TEST(ProcessPaths, CurrentDirectoryIsWhereRelativeNamesLead) {
    const std::string folder = platform::GetCurrentDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), platform::PathSeparator()) << folder;
    const std::set<std::string> relative = Entries("*");
    EXPECT_FALSE(relative.empty());
    // The current directory comes without a closing separator, so one is added before the
    // wildcard.
    EXPECT_EQ(Entries(folder + platform::PathSeparator() + "*"), relative) << folder;
}

} // namespace
