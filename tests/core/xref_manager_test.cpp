/*
 * Checks how external file names are turned into paths on disk, using real files written below a
 * temporary folder. The fixture supplies a fresh manager for each test, a helper that writes a
 * file and answers its cleaned path, and an information object whose URLs tell the search where to
 * look. Names are resolved through the manager's xref manager, and the tests fix the search order,
 * the matching of letter case and the rule that a failed search leaves the output string
 * untouched. Project registration and the splitting of URL properties are covered separately.
 */
#include <gtest/gtest.h>

#include <string>

#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/core/path_utils.h"
#include "fbx/core/xref_manager.h"
#include "tests/support/fbx_fixture.h"

using namespace fbx;

namespace {

struct XRef : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        root = fbxtest::TempDir() + "xref/";
    }
    // Tests leave the objects they create undestroyed and rely on the manager's destruction here
    // to end their use.
    void TearDown() override { manager->Destroy(); }

    // Writes a file below the test's folder and answers its cleaned path.
    std::string File(const std::string& name) {
        // The prefix must name the same folder as root, or the path answered would not be that of
        // the file written.
        fbxtest::WriteTempFile("xref/" + name, std::string("x"));
        return FbxPathUtils::Clean(root + name);
    }
    // An information object with the three URL properties a document's has.
    FbxObject* Info(const std::string& documentUrl, const std::string& sourceUrl = "",
                    const std::string& embeddedUrl = "") {
        // The properties are created even for empty URLs, so the search has to cope with a
        // property that is present but holds nothing.
        FbxObject* info = FbxObject::Create(manager, "info");
        const std::pair<const char*, const std::string*> urls[] = {{"DocumentUrl", &documentUrl},
                                                                   {"SrcDocumentUrl", &sourceUrl},
                                                                   {"DocumentEmbeddedUrl", &embeddedUrl}};
        for (const auto& [name, value] : urls)
            FbxProperty::Create(info->RootProperty(), FbxUrlDT, name).Set<FbxString>(*value);
        return info;
    }
    bool Resolve(const char* name, const char* extension, const FbxObject* info, std::string& out) {
        return manager->GetXRefManager().ResolveDocumentFile(name, extension, info, out);
    }

    FbxManager* manager = nullptr;
    std::string root;
};

} // namespace

TEST_F(XRef, ProjectsAreFoundByExactNameInInsertionOrder) {
    FbxXRefManager& xref = manager->GetXRefManager();
    EXPECT_EQ(xref.GetXRefProjectCount(), 0);
    EXPECT_EQ(xref.GetProjectPath("EmbeddedFileProject"), nullptr);
    EXPECT_EQ(xref.GetProjectPath(""), nullptr);
    EXPECT_EQ(xref.GetProjectPath(nullptr), nullptr);

    // A repeated name is accepted and counted, but looking it up finds the first path added. The
    // path is cleaned when stored or read, so "/proj/./media/" comes back like "/proj/media".
    EXPECT_TRUE(xref.AddXRefProject("Media", "/proj/./media/"));
    EXPECT_TRUE(xref.AddXRefProject("Media", "/second"));
    EXPECT_FALSE(xref.AddXRefProject(nullptr, "/x"));
    EXPECT_FALSE(xref.AddXRefProject("x", nullptr));
    EXPECT_EQ(xref.GetXRefProjectCount(), 2);
    EXPECT_EQ(xref.GetProjectPath("Media"), FbxPathUtils::Clean("/proj/media"));
    EXPECT_EQ(xref.GetProjectPath("media"), nullptr);

    // Every manager has its own, gone with it.
    FbxManager* other = FbxManager::Create();
    EXPECT_EQ(other->GetXRefManager().GetXRefProjectCount(), 0);
    other->Destroy();
}

TEST_F(XRef, UrlPartsAreSplitAtBarsAndCleaned) {
    FbxObject* object = FbxObject::Create(manager, "reference");
    FbxProperty url = FbxProperty::Create(object->RootProperty(), FbxXRefUrlDT, "Url");
    // Cleaning works within one part: "sub/./dir/../file.png" loses its "." and the "dir/.." pair
    // and becomes "sub/file.png". The bars are the sole separators between parts.
    url.Set<FbxString>("first|sub/./dir/../file.png|third");
    struct Case {
        int index;
        std::string part;
    };
    const Case cases[] = {
        {0, "first"}, {1, FbxPathUtils::Clean("sub/file.png")}, {2, "third"}, {3, ""}, {-1, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(FbxXRefManager::GetUrlPart(url, c.index), c.part) << c.index;
    url.Set<FbxString>("");
    EXPECT_EQ(FbxXRefManager::GetUrlPart(url, 0), "");
    // An empty part between two bars still takes an index, so "b" is part 2 and not part 1.
    url.Set<FbxString>("a||b");
    EXPECT_EQ(FbxXRefManager::GetUrlPart(url, 1), "");
    EXPECT_EQ(FbxXRefManager::GetUrlPart(url, 2), "b");
    // A default-constructed property, which refers to nothing, answers an empty part as well.
    EXPECT_EQ(FbxXRefManager::GetUrlPart(FbxProperty(), 0), "");
}

TEST_F(XRef, RelativeNamesAreFoundBesideTheDocumentAndInItsMediaFolders) {
    // Four files in four different places, under distinct names, so each hit below proves that one
    // particular folder was searched. The ".fbm" folders take their names from the documents:
    // scene.fbx leads to scene.fbm.
    const std::string wood = File("doc/maps/Wood.PNG");
    const std::string media = File("doc/scene.fbm/Tex.jpg");
    const std::string fromSource = File("src/source.fbm/only-source.png");
    const std::string besideSource = File("src/beside-source.png");
    // Neither document is written to disk; their URLs serve just to derive folders.
    FbxObject* info = Info(root + "doc/scene.fbx", root + "src/source.fbx");

    std::string out;
    // A folder part is followed below the document's folder; the file's own
    // letter case may differ.
    ASSERT_TRUE(Resolve("maps/wood.png", nullptr, info, out));
    // The answer carries the spelling found on disk, "Wood.PNG", not the one asked for.
    EXPECT_EQ(out, wood);
    ASSERT_TRUE(Resolve("tex.JPG", nullptr, info, out));
    EXPECT_EQ(out, media);
    ASSERT_TRUE(Resolve("beside-source.png", nullptr, info, out));
    EXPECT_EQ(out, besideSource);
    ASSERT_TRUE(Resolve("only-source.png", nullptr, info, out));
    EXPECT_EQ(out, fromSource);

    // The extension asked for, with or without its '.', and in any case.
    out = "unchanged";
    // The extension is a condition on the file found, not a replacement for its own: asking for
    // ".jpg" below fails although wood.png exists.
    EXPECT_TRUE(Resolve("maps/wood.png", "png", info, out));
    EXPECT_TRUE(Resolve("maps/wood.png", ".PNG", info, out));
    EXPECT_EQ(out, wood);
    out = "unchanged";
    EXPECT_FALSE(Resolve("maps/wood.png", ".jpg", info, out));
    EXPECT_FALSE(Resolve("maps/missing.png", nullptr, info, out));
    EXPECT_FALSE(Resolve(nullptr, nullptr, info, out));
    // Checked once after three failures in a row, so none of them may have written to the output.
    EXPECT_EQ(out, "unchanged");
}

TEST_F(XRef, TheEmbeddedFolderComesFirstAndProjectsLast) {
    // The same name also lies beside the document; without this second file the test could not
    // show that the embedded folder is preferred.
    File("doc/both.png");
    const std::string embedded = File("embedded/both.png");
    const std::string inProject = File("project/maps/project-only.png");
    // The embedded URL names the folder itself, whereas the document URL names a file whose folder
    // is searched.
    FbxObject* info = Info(root + "doc/scene.fbx", "", root + "embedded");
    manager->GetXRefManager().AddXRefProject("Textures", (root + "project").c_str());

    std::string out;
    ASSERT_TRUE(Resolve("both.png", nullptr, info, out));
    EXPECT_EQ(out, embedded);
    ASSERT_TRUE(Resolve("maps/project-only.png", nullptr, info, out));
    EXPECT_EQ(out, inProject);
    // Without information object only the projects are searched.
    ASSERT_TRUE(Resolve("maps/project-only.png", nullptr, nullptr, out));
    EXPECT_EQ(out, inProject);
    // The file exists in two folders, but both are known solely through the information object,
    // and the project does not hold it.
    EXPECT_FALSE(Resolve("both.png", nullptr, nullptr, out));
}

TEST_F(XRef, AbsoluteNamesAreLookedForInTheirOwnFolder) {
    const std::string file = File("absolute/Image.TGA");
    std::string out;
    // With no information object and no project registered, the folder within the name itself is
    // what leads to the file.
    ASSERT_TRUE(Resolve((root + "absolute/image.tga").c_str(), "tga", nullptr, out));
    EXPECT_EQ(out, file);
    out = "unchanged";
    EXPECT_FALSE(Resolve((root + "no-such-folder/image.tga").c_str(), nullptr, nullptr, out));
    EXPECT_EQ(out, "unchanged");
}

TEST_F(XRef, OnlyWholeNamesMatchAndFoldersAreNotFiles) {
    // Near misses: names that begin with the wanted one but go on. A search by prefix would accept
    // them.
    File("whole/wood.png.bak");
    File("whole/wood.png2");
    File("whole/woodwork.png");
    fbxtest::WriteTempFile("xref/whole/stone.png/inner.txt", std::string("x")); // a folder
    std::string out = "unchanged";
    EXPECT_FALSE(FbxXRefManager::FindFileInFolder(root + "whole", "wood.png", nullptr, out));
    EXPECT_FALSE(FbxXRefManager::FindFileInFolder(root + "whole", "wood", nullptr, out));
    EXPECT_FALSE(FbxXRefManager::FindFileInFolder(root + "whole", "stone.png", nullptr, out));
    // A name ending in a slash has no file part left to look for.
    EXPECT_FALSE(FbxXRefManager::FindFileInFolder(root + "whole", "sub/", nullptr, out));
    EXPECT_EQ(out, "unchanged");
    // A hit in the same folder shows that the failures above come from the names and not from a
    // folder that could not be read.
    ASSERT_TRUE(FbxXRefManager::FindFileInFolder(root + "whole", "WOODWORK.png", nullptr, out));
    EXPECT_EQ(out, FbxPathUtils::Clean(root + "whole/woodwork.png"));
}

#ifndef _WIN32
// Two files whose names differ only in case can exist side by side here.
TEST_F(XRef, TheSameSpellingWinsOverAnotherCase) {
    const std::string lower = File("cases/tex.png");
    const std::string upper = File("cases/TEX.png");
    std::string out;
    // Both spellings are asked for in turn, so taking the first match regardless of case would
    // fail one of the two checks, whichever file the folder lists first.
    ASSERT_TRUE(FbxXRefManager::FindFileInFolder(root + "cases", "TEX.png", nullptr, out));
    EXPECT_EQ(out, upper);
    ASSERT_TRUE(FbxXRefManager::FindFileInFolder(root + "cases", "tex.png", nullptr, out));
    EXPECT_EQ(out, lower);
    ASSERT_TRUE(FbxXRefManager::FindFileInFolder(root + "cases", "Tex.png", nullptr, out));
    // With no exact match either file is acceptable, since the order in which a folder lists its
    // entries is not fixed.
    EXPECT_TRUE(out == lower || out == upper);
}
#endif
