/*
 * Checks the path helpers on plain strings first and then on disk. The string tests pin how drive,
 * share and '/' roots survive cleaning, splitting, binding and relative paths. The last test
 * builds a small tree in the temp folder, adds a file and a folder link, and deletes it, so its
 * steps depend on their order.
 */
#include <gtest/gtest.h>

#include <string>

#include "fbx/fileio/path_utils.h"
#include "platform/file_system.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/folder_link.h"

using fbx::FbxPathUtils;

TEST(PathUtils, CleanKeepsRootsAndResolvesParts) {
    struct Case {
        const char *path;
        const char *cleaned;
    };
    // A '..' removes the part before it. In "a/b/../../.." two of them use up b and a, and the
    // third stays because a relative path may climb; below a root the same surplus gives an empty
    // string.
    const Case cases[] = {
        {"C:/a/./b/../c", "C:/a/c"},
        {"a/b/../../..", ".."},
        {"C:/../a", ""},
        {"C:", "C:/"},
        {"//server/share/x", "//server/share/x"},
        {"\\\\server\\share\\x", "//server/share/x"},
        {"/a/b", "/a/b"}, // a leading '/' is this system's root
        {"/", "/"},
        {"/a/../..", ""},
        {"a\\b//c/", "a/b/c"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FbxPathUtils::Clean(c.path), c.cleaned) << c.path;
}

TEST(PathUtils, NameParts) {
    // The expected folder is the text before the '/', although a backslash comes later; a name
    // with no separator comes back whole.
    EXPECT_EQ(FbxPathUtils::GetFolderName("C:\\dir/sub\\file.fbx"), "C:\\dir");
    EXPECT_EQ(FbxPathUtils::GetFolderName("file.fbx"), "file.fbx");
    // Without the extension the name ends at its first dot, so a.b.fbx gives a.
    EXPECT_EQ(FbxPathUtils::GetFileName("C:/d/a.b.fbx", false), "a");
    EXPECT_EQ(FbxPathUtils::GetFileName("C:\\d\\a.b.fbx", true), "a.b.fbx");
    EXPECT_EQ(FbxPathUtils::GetExtensionName("C:/d.old/file"), "");
    EXPECT_EQ(FbxPathUtils::GetExtensionName("/d/file.FBX"), "FBX");
    EXPECT_EQ(FbxPathUtils::ChangeExtension("C:/d/scene.fbx", ".fbm"), "C:/d/scene.fbm");
    EXPECT_EQ(FbxPathUtils::ChangeExtension("C:/d/scene", ".fbm"), "C:/d/scene.fbm");
    // The dot belongs to the folder, so the extension is appended and nothing is replaced.
    EXPECT_EQ(FbxPathUtils::ChangeExtension("C:/d.x/scene", ".fbm"), "C:/d.x/scene.fbm");
}

TEST(PathUtils, RelativeRootsAndBinding) {
    EXPECT_FALSE(FbxPathUtils::IsRelative(static_cast<const char *>(nullptr)));
    // A drive letter makes a path not relative even with no separator after the colon.
    EXPECT_FALSE(FbxPathUtils::IsRelative("C:tex.png"));
    EXPECT_FALSE(FbxPathUtils::IsRelative("\\\\server\\share"));
    EXPECT_FALSE(FbxPathUtils::IsRelative("/home/a"));
    EXPECT_TRUE(FbxPathUtils::IsRelative("tex/a.png"));

    EXPECT_EQ(fbx::GetPathRoot("C:/a/b"), "C:");
    EXPECT_EQ(fbx::GetPathRoot("\\\\server\\share\\x\\y"), "\\\\server\\share");
    EXPECT_EQ(fbx::GetPathRoot("//server/share"), "//server/share");
    EXPECT_EQ(fbx::GetPathRoot("/home/a"), "/");
    EXPECT_EQ(fbx::GetPathRoot("a/b"), "");

    EXPECT_EQ(FbxPathUtils::Bind("C:/root", "tex/a.png", true), "C:/root/tex/a.png");
    EXPECT_EQ(FbxPathUtils::Bind("C:/root", "D:/x.png", true), "D:/x.png");
    EXPECT_EQ(FbxPathUtils::Bind("/root", "/abs/x.png", true), "/abs/x.png");
    EXPECT_EQ(FbxPathUtils::Bind("", "tex/a.png", true), "tex/a.png");
    EXPECT_EQ(FbxPathUtils::Bind("/root/", "tex\\a.png", false), "/root/tex\\a.png");
}

TEST(PathUtils, RelativePaths) {
    // The folders a and A match without regard to case, leaving one '..' to climb out of b.
    EXPECT_EQ(FbxPathUtils::GetRelativePath("C:/a/b/", "C:/A/c/x.png"), "../c/x.png");
    EXPECT_EQ(FbxPathUtils::GetRelativePath("C:/a/b/", "D:/c/x.png"), "D:/c/x.png");
    EXPECT_EQ(FbxPathUtils::GetRelativePath("/data/scenes/", "/data/tex/x.png"), "../tex/x.png");
    EXPECT_EQ(FbxPathUtils::GetRelativeFilePath("/data/scenes/", "/data/scenes/maps/x.png"), "maps/x.png");
    EXPECT_EQ(FbxPathUtils::Resolve("/a/./b"), "/a/b");
    EXPECT_EQ(FbxPathUtils::Resolve("x/y"), FbxPathUtils::GetCurrentDirectory() + "/x/y");
}

TEST(PathUtils, CreateExistAndDelete) {
    const std::string root = fbxtest::TempDir() + "paths";
    const std::string deep = root + "/one/./two/../three";
    EXPECT_FALSE(FbxPathUtils::Exist(root));
    ASSERT_TRUE(FbxPathUtils::Create(deep));
    EXPECT_TRUE(FbxPathUtils::Exist(root + "/one/three"));
    EXPECT_TRUE(FbxPathUtils::Create(root + "/one")); // exists already
    EXPECT_FALSE(FbxPathUtils::Create(""));
    // The file leaves the tree non-empty, so Delete has to clear the contents as well.
    fbxtest::WriteTempFile("paths/one/three/file.txt", std::string("x"));

    // A link inside the tree is removed, not followed.
    const std::string outside = fbxtest::TempDir() + "outside";
    ASSERT_TRUE(FbxPathUtils::Create(outside));
    fbxtest::WriteTempFile("outside/keep.txt", std::string("keep"));
    ASSERT_TRUE(testsupport::MakeFolderLink(outside, root + "/link"));

    EXPECT_TRUE(FbxPathUtils::Delete(root));
    EXPECT_FALSE(FbxPathUtils::Exist(root));
    EXPECT_TRUE(FbxPathUtils::Exist(outside + "/keep.txt"));
    EXPECT_FALSE(FbxPathUtils::Delete("x"));
}
