/*
 * Checks path handling, first mostly as work on strings and finally on the real disk. SlashIsRoot
 * picks the expectation where platforms disagree on a leading slash, and SystemPath adapts the
 * separators. The last test depends on its order: it creates a tree, fills it, links a folder from
 * outside into it, and then deletes it.
 */
#include <gtest/gtest.h>

#include <string>

#include "fbx/core/path_utils.h"
#include "platform/file_system.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/folder_link.h"
#include "tests/support/system_paths.h"

using fbx::FbxPathUtils;
using fbxtest::SlashIsRoot;
using fbxtest::SystemPath;

// Expected paths are written with '/'; the system's separator replaces it.

TEST(PathUtils, CleanKeepsRootsAndResolvesParts) {
    struct Case {
        const char* path;
        const char* cleaned;
        const char* cleanedWithoutSlashRoot; // on Windows, where a leading '/' is no root; null: the same
    };
    // In "a/b/../../.." two of the parent steps cancel a and b, and the third stays because a
    // relative path may climb further. Climbing above a root instead empties the whole result, as
    // with "C:/../a".
    const Case cases[] = {
        {"C:/a/./b/../c", "C:/a/c", nullptr},
        {"a/b/../../..", "..", nullptr},
        {"C:/../a", "", nullptr},
        {"C:", "C:/", nullptr},
        {"//server/share/x", "//server/share/x", nullptr},
        {"\\\\server\\share\\x", "//server/share/x", nullptr},
        {"/a/b", "/a/b", "a/b"},
        {"/", "/", ""},
        {"/a/../..", "", ".."},
        {"a\\b//c/", "a/b/c", nullptr},
        {"", "", nullptr},
    };
    for (const Case& c : cases) {
        // Only null falls back to the common column; an empty string is a real expectation, as for
        // "/".
        const char* cleaned =
            !SlashIsRoot() && c.cleanedWithoutSlashRoot ? c.cleanedWithoutSlashRoot : c.cleaned;
        EXPECT_EQ(FbxPathUtils::Clean(c.path), SystemPath(cleaned)) << c.path;
    }
}

TEST(PathUtils, NameParts) {
    EXPECT_EQ(FbxPathUtils::GetFolderName("C:\\dir/sub\\file.fbx"), "C:\\dir");
    EXPECT_EQ(FbxPathUtils::GetFolderName("file.fbx"), "file.fbx");
    // Without the extension the name is cut at its first dot, not its last.
    EXPECT_EQ(FbxPathUtils::GetFileName("C:/d/a.b.fbx", false), "a");
    EXPECT_EQ(FbxPathUtils::GetFileName("C:\\d\\a.b.fbx", true), "a.b.fbx");
    // The dot belongs to a folder, so it must not start an extension; ChangeExtension below
    // appends in the same situation.
    EXPECT_EQ(FbxPathUtils::GetExtensionName("C:/d.old/file"), "");
    EXPECT_EQ(FbxPathUtils::GetExtensionName("/d/file.FBX"), "FBX");
    EXPECT_EQ(FbxPathUtils::ChangeExtension("C:/d/scene.fbx", ".fbm"), "C:/d/scene.fbm");
    EXPECT_EQ(FbxPathUtils::ChangeExtension("C:/d/scene", ".fbm"), "C:/d/scene.fbm");
    EXPECT_EQ(FbxPathUtils::ChangeExtension("C:/d.x/scene", ".fbm"), "C:/d.x/scene.fbm");
}

TEST(PathUtils, RelativeRootsAndBinding) {
    EXPECT_FALSE(FbxPathUtils::IsRelative(static_cast<const char*>(nullptr)));
    // A drive letter is enough to make a path not relative, even with no slash after it.
    EXPECT_FALSE(FbxPathUtils::IsRelative("C:tex.png"));
    EXPECT_FALSE(FbxPathUtils::IsRelative("\\\\server\\share"));
    EXPECT_EQ(FbxPathUtils::IsRelative("/home/a"), !SlashIsRoot());
    EXPECT_TRUE(FbxPathUtils::IsRelative("tex/a.png"));

    // A drive root comes back without its slash, and a share root spans both server and share with
    // its separators as written.
    EXPECT_EQ(fbx::GetPathRoot("C:/a/b"), "C:");
    EXPECT_EQ(fbx::GetPathRoot("\\\\server\\share\\x\\y"), "\\\\server\\share");
    EXPECT_EQ(fbx::GetPathRoot("//server/share"), "//server/share");
    EXPECT_EQ(fbx::GetPathRoot("/home/a"), SlashIsRoot() ? "/" : "");
    EXPECT_EQ(fbx::GetPathRoot("a/b"), "");

    EXPECT_EQ(FbxPathUtils::Bind("C:/root", "tex/a.png", true), SystemPath("C:/root/tex/a.png"));
    // A second path with a root of its own replaces the base.
    EXPECT_EQ(FbxPathUtils::Bind("C:/root", "D:/x.png", true), SystemPath("D:/x.png"));
    EXPECT_EQ(FbxPathUtils::Bind("/root", "/abs/x.png", true),
              SystemPath(SlashIsRoot() ? "/abs/x.png" : "root/abs/x.png"));
    EXPECT_EQ(FbxPathUtils::Bind("", "tex/a.png", true), SystemPath("tex/a.png"));
    // With false the joined text is not cleaned, so the backslash survives.
    EXPECT_EQ(FbxPathUtils::Bind("/root/", "tex\\a.png", false), "/root/tex\\a.png");
}

TEST(PathUtils, RelativePaths) {
    // Folder names match regardless of case: a equals A, so one step up from b is enough.
    EXPECT_EQ(FbxPathUtils::GetRelativePath("C:/a/b/", "C:/A/c/x.png"), "../c/x.png");
    // Different drives have no common base, so the target comes back in full.
    EXPECT_EQ(FbxPathUtils::GetRelativePath("C:/a/b/", "D:/c/x.png"), "D:/c/x.png");
    EXPECT_EQ(FbxPathUtils::GetRelativePath("/data/scenes/", "/data/tex/x.png"), "../tex/x.png");
    EXPECT_EQ(FbxPathUtils::GetRelativeFilePath("/data/scenes/", "/data/scenes/maps/x.png"),
              SystemPath("maps/x.png"));
    const std::string here = FbxPathUtils::GetCurrentDirectory();
    EXPECT_EQ(FbxPathUtils::Resolve("/a/./b"),
              SlashIsRoot() ? SystemPath("/a/b") : here + SystemPath("/a/b"));
    EXPECT_EQ(FbxPathUtils::Resolve("x/y"), here + SystemPath("/x/y"));
}

TEST(PathUtils, CreateExistAndDelete) {
    const std::string root = fbxtest::TempDir() + "paths";
    const std::string deep = root + "/one/./two/../three";
    // A folder left over from an earlier run would fail here.
    EXPECT_FALSE(FbxPathUtils::Exist(root));
    ASSERT_TRUE(FbxPathUtils::Create(deep));
    EXPECT_TRUE(FbxPathUtils::Exist(root + "/one/three"));
    EXPECT_TRUE(FbxPathUtils::Create(root + "/one")); // exists already
    EXPECT_FALSE(FbxPathUtils::Create(""));
    // A file deep in the tree makes the later Delete work through non-empty folders.
    fbxtest::WriteTempFile("paths/one/three/file.txt", std::string("x"));

    // A link inside the tree is removed, not followed.
    const std::string outside = fbxtest::TempDir() + "outside";
    ASSERT_TRUE(FbxPathUtils::Create(outside));
    fbxtest::WriteTempFile("outside/keep.txt", std::string("keep"));
    ASSERT_TRUE(testsupport::MakeFolderLink(outside, root + "/link"));

    EXPECT_TRUE(FbxPathUtils::Delete(root));
    EXPECT_FALSE(FbxPathUtils::Exist(root));
    // Looks for the file, not just its folder, since a delete that went through the link could
    // empty the folder and leave it standing.
    EXPECT_TRUE(FbxPathUtils::Exist(outside + "/keep.txt"));
    EXPECT_FALSE(FbxPathUtils::Delete("x"));
}
