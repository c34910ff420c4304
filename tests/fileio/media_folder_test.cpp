// The media folder of an open file: the ".fbm" folder beside it, the folders
// of the reference manager's projects, the last resort in the temporary
// folder, the template folders under it, and paths relative to the file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "fbx/core/file_utils.h"
#include "fbx/core/path_utils.h"
#include "fbx/core/status.h"
#include "fbx/core/xref_manager.h"
#include "fbx/fileio/fbx_io.h"
#include "platform/file_system.h"
#include "tests/support/fbx_fixture.h"

using namespace fbx;
using fbxtest::Record;

namespace {

// A folder of its own for each case, holding the file Scene.fbx.
std::string NewFolder(const std::string& stem) {
    // The counter is shared by all stems and never restarts, so the cases of a loop that pass the
    // same stem still get separate folders. What one case leaves on disk can't sway the next.
    static int counter = 0;
    const std::string folder = fbxtest::TempDir() + stem + "_" + std::to_string(++counter) + "/";
    EXPECT_TRUE(FbxPathUtils::Create(folder));
    return folder;
}

// The path is joined by plain concatenation, so the folder must end in a slash, as the result of
// NewFolder does.
std::string WriteScene(const std::string& folder) {
    fbxtest::BinaryOptions options;
    options.version = 6100;
    std::vector<Record> top = {fbxtest::HeaderExtension(6100)};
    for (Record& r : fbxtest::IdentityRecords())
        top.push_back(std::move(r));
    const std::string path = folder + "Scene.fbx";
    FILE* file = platform::OpenFile(path, "wb");
    EXPECT_NE(file, nullptr);
    const std::vector<uint8_t> bytes = fbxtest::WriteBinaryFbx(top, options);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Closing flushes the buffered bytes; the open that follows needs the whole file on disk.
    std::fclose(file);
    return path;
}

struct OpenFile {
    // The status must stay declared before the io: members are initialised in order of
    // declaration, and the io is bound to the status.
    FbxStatus status;
    FbxIO io{status};
    // A constructor can't use ASSERT_TRUE, which returns from the function, so a failed open is
    // reported with its path and the test runs on.
    explicit OpenFile(const std::string& path) { EXPECT_TRUE(io.ProjectOpen(path.c_str())) << path; }
};

// The checksum folder name: the Adler-32 of the lower-cased name in hex.
std::string Checksum(const std::string& name) {
    // Just the letters A to Z change, whatever the locale; other bytes, such as those of UTF-8
    // text, enter the sum as they are.
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    // Called with a null buffer, adler32 returns its start value, 1. For the name "A" the
    // lower-cased byte is 97, so both halves of the sum become 98 (hex 62) and the text is
    // "620062", without leading zeros.
    uLong sum = adler32(0L, Z_NULL, 0);
    sum = adler32(sum, reinterpret_cast<const Bytef*>(lower.data()), static_cast<uInt>(lower.size()));
    // Room for the 16 hex digits of a 64-bit unsigned long and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(sum));
    return text;
}

// Compares cleaned text and never looks at the disk, so neither path has to exist.
bool SamePath(const std::string& a, const std::string& b) {
    return FbxPathUtils::Clean(a) == FbxPathUtils::Clean(b);
}

} // namespace

// The argument tells GetMediaDirectory whether it may create the folder. The steps build on each
// other: the calls with false must come first, while nothing has been chosen yet.
TEST(MediaFolder, TheFoldersBesideTheFileAreChosenOncePerOpen) {
    const std::string folder = NewFolder("media_side");
    const std::string path = WriteScene(folder);
    OpenFile file(path);
    EXPECT_EQ(file.io.GetMediaDirectory(false), "");
    EXPECT_EQ(std::string(file.io.GetProjectFolder(false)), "");
    EXPECT_FALSE(platform::PathExists(folder + "Scene.fbm"));

    const std::string media = folder + "Scene.fbm/";
    EXPECT_EQ(file.io.GetMediaDirectory(true), media);
    EXPECT_TRUE(platform::IsFolder(folder + "Scene.fbm"));
    EXPECT_EQ(file.io.GetMediaDirectory(false), media);
    EXPECT_EQ(file.io.GetMediaDirectory(true, "/some/parent"),
              media); // remembered: the parent changes nothing

    // A folder set after the open takes precedence; a new open forgets both.
    file.io.SetEmbeddingExtractionFolder("/chosen/by/the/caller/");
    EXPECT_EQ(file.io.GetMediaDirectory(true), "/chosen/by/the/caller/");
    // Scene.fbm still stands on disk here, yet the next query returns nothing: the answer comes
    // from the choice made since the open, not from a search beside the file.
    ASSERT_TRUE(file.io.ProjectOpen(path.c_str()));
    EXPECT_EQ(file.io.GetMediaDirectory(false), "");
    file.io.ProjectClose();
    EXPECT_EQ(file.io.GetMediaDirectory(false), "");

    // The project folder ".fbd" is only found, never made.
    ASSERT_TRUE(file.io.ProjectOpen(path.c_str()));
    EXPECT_EQ(std::string(file.io.GetProjectFolder(false)), "");
    EXPECT_FALSE(platform::PathExists(folder + "Scene.fbd"));
}

// Each row arranges the possible places and names the one that must win. The parent counts only
// when a manager is set, and then it also beats the embedded project, which in turn beats the
// temporary one.
TEST(MediaFolder, AReferenceManagerLetsParentsAndProjectsDecide) {
    struct Case {
        const char* what;
        bool withManager;
        const char* embeddedProject; // subfolder of the case's folder, or null
        const char* temporaryProject;
        const char* parent;   // subfolder given as parent folder, or null
        bool blockSideFolder; // a file named Scene.fbm stands beside the file
        const char* expected; // "side", "parent", "embedded", "temporary"
    };
    const Case cases[] = {
        {"parent without manager", false, nullptr, nullptr, "parent", false, "side"},
        {"parent with manager", true, "proj", nullptr, "parent", false, "parent"},
        {"embedded project", true, "proj", "tmp", nullptr, false, "embedded"},
        {"no projects", true, nullptr, nullptr, nullptr, false, "side"},
        {"side folder blocked", true, nullptr, "tmp", nullptr, true, "temporary"},
    };
    for (const Case& c : cases) {
        const std::string folder = NewFolder("media_projects");
        const std::string path = WriteScene(folder);
        // A plain file that already holds the name keeps a folder Scene.fbm from being made there.
        // WriteTempFile takes a path relative to TempDir(), so that prefix is cut off first.
        if (c.blockSideFolder)
            fbxtest::WriteTempFile(folder.substr(fbxtest::TempDir().size()) + "Scene.fbm",
                                   std::string("a file"));
        // Declared before the opened file so that it is destroyed after it; the io is handed a
        // pointer to this manager.
        FbxXRefManager projects;
        if (c.embeddedProject)
            projects.AddXRefProject("EmbeddedFileProject", (folder + c.embeddedProject).c_str());
        if (c.temporaryProject)
            projects.AddXRefProject("TemporaryFileProject", (folder + c.temporaryProject).c_str());
        OpenFile file(path);
        if (c.withManager)
            file.io.SetXRefManager(&projects);
        const std::string parent = c.parent ? folder + c.parent : std::string();
        const std::string media = file.io.GetMediaDirectory(true, c.parent ? parent.c_str() : nullptr);

        // Beside the file and under a parent, Scene.fbm comes directly. Under a project a checksum
        // folder of the scene's full path stands between, as in proj/<checksum>/Scene.fbm/, which
        // keeps scenes of the same name in different folders apart.
        std::string expected;
        const std::string expectedKind = c.expected;
        if (expectedKind == "side")
            expected = folder + "Scene.fbm/";
        else if (expectedKind == "parent")
            expected = FbxPathUtils::Clean(parent + "/Scene.fbm") + "/";
        else
            expected = FbxPathUtils::Clean(
                           folder + (expectedKind == "embedded" ? c.embeddedProject : c.temporaryProject) +
                           "/" + Checksum(path) + "/Scene.fbm") +
                       "/";
        EXPECT_EQ(media, expected) << c.what;
        // The returned folder must exist, not just be named.
        EXPECT_TRUE(platform::IsFolder(FbxPathUtils::Clean(media))) << c.what;
    }
}

// The side folder is blocked by a file and the manager has no projects, so only the temporary
// folder is left.
TEST(MediaFolder, TheLastResortIsAFolderOfItsOwnInTheTemporaryFolder) {
    const std::string folder = NewFolder("media_last");
    const std::string path = WriteScene(folder);
    fbxtest::WriteTempFile(folder.substr(fbxtest::TempDir().size()) + "Scene.fbm", std::string("a file"));
    FbxXRefManager noProjects;
    std::vector<std::string> chosen;
    // Each round opens the scene with a new io, so the second can't simply return what the first
    // remembered.
    for (int round = 0; round < 2; ++round) {
        OpenFile file(path);
        file.io.SetXRefManager(&noProjects);
        const std::string media = file.io.GetMediaDirectory(true);
        const std::string temporary = FbxPathUtils::Clean(GetTemporaryDirectory());
        const std::string cleaned = FbxPathUtils::Clean(media);
        // Comparing just the first temporary.size() characters tests that the path begins with the
        // temporary folder.
        EXPECT_EQ(cleaned.compare(0, temporary.size(), temporary), 0) << media;
        EXPECT_NE(cleaned, FbxPathUtils::Clean(temporary + "/Scene.fbm")) << "a name anyone can know";
        EXPECT_EQ(FbxPathUtils::GetFileName(cleaned), "Scene.fbm");
        EXPECT_TRUE(platform::IsFolder(cleaned));
        chosen.push_back(FbxPathUtils::GetFolderName(cleaned));
    }
    // Both rounds use the same scene path, so a folder name derived from the path alone would come
    // out equal and fail here.
    EXPECT_NE(chosen[0], chosen[1]);
    // These folders lie outside the case's own folder and are removed here. Each still holds
    // Scene.fbm, so Delete has to take the contents along.
    for (const std::string& own : chosen)
        EXPECT_TRUE(FbxPathUtils::Delete(own));
}

// The name is split at its dots, the last part is dropped and the others become nested folders:
// "a.b.c" gives a/b, and "plain" has nothing left to nest.
TEST(MediaFolder, TemplateFoldersStayUnderTheMediaFolder) {
    struct Case {
        const char* name;
        const char* folders; // under "templates", '/'-separated
    };
    // Empty parts vanish, and separators and colons inside a part become underscores.
    // "../../evil.x" splits into two empty parts, "/", another empty one, "/evil" and "x", which
    // leaves _/_evil. The Windows device names con and aux get an underscore in front.
    const Case cases[] = {
        {"a.b.c", "a/b"},
        {"plain", ""},
        {"..\\..\\evil.x", "_/_evil"},
        {"../../evil.x", "_/_evil"},
        {"/etc/passwd.x", "_etc_passwd"},
        {"C:\\Windows\\System32.x", "C__Windows_System32"},
        {"con.aux.x", "_con/_aux"},
        {"a..b.c", "a/b"},
    };
    for (const Case& c : cases) {
        const std::string folder = NewFolder("media_templates");
        OpenFile file(WriteScene(folder));
        // With creation the media folder is chosen first.
        const std::string result = file.io.GetContainerTemplateDirectory(c.name, true);
        std::string expected = folder + "Scene.fbm/templates";
        if (*c.folders)
            expected += std::string("/") + c.folders;
        EXPECT_TRUE(SamePath(result, expected)) << c.name << ": " << result;
        EXPECT_TRUE(platform::IsFolder(FbxPathUtils::Clean(expected))) << c.name;
    }

    // Without a media folder there is nowhere for them.
    const std::string folder = NewFolder("media_templates_none");
    OpenFile file(WriteScene(folder));
    // Creation is not allowed and this io has chosen no media folder yet, so the result is empty
    // and the disk stays untouched.
    EXPECT_EQ(file.io.GetContainerTemplateDirectory("a.b.c", false), "");
    EXPECT_FALSE(platform::PathExists(folder + "Scene.fbm"));
}

TEST(MediaFolder, PathsRelativeToTheFileAndBack) {
    const std::string folder = NewFolder("media_relative");
    OpenFile file(WriteScene(folder));
    // Cleaned: written with the system's separator.
    EXPECT_EQ(std::string(file.io.GetRelativeFilePath((folder + "Scene.fbm/tex.png").c_str())),
              FbxPathUtils::Clean("Scene.fbm/tex.png"));
    // Cleaning folds the ".." into a sibling of the scene's folder, so the relative path has to
    // climb out again. No texture is ever written: the conversion works on path text alone.
    EXPECT_EQ(
        std::string(file.io.GetRelativeFilePath(FbxPathUtils::Clean(folder + "../other/tex.png").c_str())),
        FbxPathUtils::Clean("../other/tex.png"));
    // The way back: the same relative paths, joined to the scene's folder, must give the full ones
    // again.
    EXPECT_EQ(std::string(file.io.GetFullFilePath("Scene.fbm/tex.png")),
              FbxPathUtils::Clean(folder + "Scene.fbm/tex.png"));
    EXPECT_EQ(std::string(file.io.GetFullFilePath("../other/tex.png")),
              FbxPathUtils::Clean(folder + "../other/tex.png"));
}
