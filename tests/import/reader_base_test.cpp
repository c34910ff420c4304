// The reader base: its default answers, the render resolution of the first
// header, and the open of a file object without a name on disk.
#include "fbx/import/reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/core/status.h"
#include "fbx/core/surface_material.h"
#include "fbx/core/system_unit.h"
#include "fbx/fileio/file_base.h"
#include "fbx/fileio/stream.h"
#include "fbx/import/progress.h"
#include "fbx/scene/axis_system.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "tests/support/bytes_stream.h"
#include "tests/support/fbx_fixture.h"

using namespace fbx;

namespace {

// A reader that only remembers what it was asked to open.
class OpeningReader : public FbxReader {
public:
    using FbxReader::FbxReader;
    // A null name is stored as an empty string, so IsFileOpen, which only looks at the stored
    // name, still answers false after such an open although this returns true.
    bool FileOpen(const char* fileName) override {
        opened = fileName ? fileName : "";
        return true;
    }
    bool FileClose() override { return true; }
    bool IsFileOpen() override { return !opened.empty(); }
    bool GetReadOptions(bool) override { return false; }
    bool ReadDocument(FbxDocument*) override { return false; }
    std::string opened;
};

// Each test gets its own manager. Readers are locals of the test body and hold on to the manager
// and the status, so they must be gone before TearDown destroys the manager.
struct ReaderBase : ::testing::Test {
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }
    FbxManager* manager = nullptr;
    FbxStatus status;
};

} // namespace

TEST_F(ReaderBase, DefaultAnswers) {
    OpeningReader reader(*manager, 3, status);
    EXPECT_EQ(reader.GetReaderId(), 3);
    EXPECT_EQ(&reader.GetStatus(), &status);
    // The outputs start at 9 so that the sum of 0 proves the refusing call wrote zeros and did not
    // just leave them alone.
    int major = 9, minor = 9, revision = 9;
    EXPECT_FALSE(reader.GetVersion(major, minor, revision));
    EXPECT_EQ(major + minor + revision, 0);
    int timeMode = 5;
    EXPECT_FALSE(reader.GetFrameRate(timeMode));
    EXPECT_EQ(timeMode, 0);
    FbxAxisSystem axis;
    FbxSystemUnit unit;
    EXPECT_FALSE(reader.GetAxisInfo(&axis, &unit));
    FbxIOReaderObjectTypeCounts counts;
    EXPECT_FALSE(reader.GetStatistics(&counts));
    EXPECT_EQ(reader.GetSceneInfo(), nullptr);
    EXPECT_EQ(reader.GetTakeInfo(), nullptr);
    EXPECT_FALSE(reader.SupportsStreams());
    EXPECT_FALSE(reader.FileOpenStreamData(nullptr, nullptr));
    EXPECT_EQ(reader.GetIOSettings(), nullptr);
    // The base hands the name on to the FileOpen override, which takes no flags; that is why the
    // name turns up in opened.
    EXPECT_TRUE(reader.FileOpenWithFlags("flags.fbx", 3));
    EXPECT_EQ(reader.opened, "flags.fbx");
}

TEST_F(ReaderBase, TheFirstRenderResolutionStays) {
    OpeningReader reader(*manager, 0, status);
    std::string camera = "untouched", mode = "untouched";
    double width = -1, height = -1;
    // Until a resolution is set the getter refuses and must leave its outputs alone, unlike
    // GetVersion, which zeroes them.
    EXPECT_FALSE(reader.GetDefaultRenderResolution(camera, mode, width, height));
    EXPECT_EQ(camera, "untouched");
    EXPECT_EQ(width, -1);
    reader.SetDefaultRenderResolution("First", "Fixed Resolution", 640, 480);
    // The second call is dropped as a whole: the camera, mode, width and height read back below
    // must come from the same first call.
    reader.SetDefaultRenderResolution("Second", "Window Size", 800, 600);
    ASSERT_TRUE(reader.GetDefaultRenderResolution(camera, mode, width, height));
    EXPECT_EQ(camera, "First");
    EXPECT_EQ(mode, "Fixed Resolution");
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
}

TEST_F(ReaderBase, NameClashesAreReportedOnceEach) {
    OpeningReader reader(*manager, 0, status);
    FbxScene* scene = FbxScene::Create(manager, "scene");
    std::string message = "clashes:";
    // A scene without nodes and a null scene both count as free of clashes, and neither may add to
    // the message.
    EXPECT_TRUE(reader.CheckNameClashes(scene, message));
    EXPECT_TRUE(reader.CheckNameClashes(nullptr, message));
    EXPECT_EQ(message, "clashes:");

    // Three nodes of one name, two of another; a material may share a
    // node's name, for it is of another type.
    for (const char* name : {"Cube", "Cube", "Sphere", "Cube", "Cone", "Sphere"})
        scene->AddNode(FbxNode::Create(manager, name));
    scene->ConnectSrcObject(FbxSurfaceMaterial::Create(manager, "Cone"));
    // The clashes are appended to the text already there, one indented line per name. Cube is
    // listed once although three nodes carry it, and Cone not at all.
    EXPECT_FALSE(reader.CheckNameClashes(scene, message));
    EXPECT_EQ(message, "clashes:\n    Cube\n    Sphere");
}

TEST_F(ReaderBase, AFileObjectOnDiskIsOpenedByItsName) {
    const std::string path = fbxtest::WriteTempFile("reader_base_named.fbx", std::string("bytes"));
    FbxFileBase file;
    ASSERT_TRUE(file.Open(path.c_str(), FbxFileBase::eReadOnly, true));
    OpeningReader reader(*manager, 0, status);
    EXPECT_TRUE(reader.FileOpenStream(&file));
    EXPECT_EQ(reader.opened, path);
    EXPECT_TRUE(file.IsOpen()); // the caller keeps its file object
    EXPECT_FALSE(reader.FileOpenStream(nullptr));
}

TEST_F(ReaderBase, AFileObjectWithoutNameIsCopiedFirst) {
    std::string content(100000, '\0');
    // The factor 7 alone would repeat every 256 bytes; the i / 300 term shifts the pattern. Byte 0
    // is 0 while byte 4096 is 28672 + 13, which is 13 modulo 256, so a 4096-byte block copied
    // twice or out of order would show.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + i / 300);
    fbxtest::BytesStream stream(content);
    FbxFileBase file;
    ASSERT_TRUE(file.OpenStream(&stream, nullptr));
    OpeningReader reader(*manager, 0, status);
    ASSERT_TRUE(reader.FileOpenStream(&file));
    ASSERT_FALSE(reader.opened.empty());
    EXPECT_NE(reader.opened.find("fbx"), std::string::npos) << reader.opened; // Windows keeps three letters
    // Binary mode matters on Windows, where text mode would translate line ends and the content
    // holds all kinds of byte values.
    std::ifstream copy(reader.opened, std::ios::binary);
    const std::string copied((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
    EXPECT_EQ(copied, content);
    // Windows refuses to delete a file that is still open, so the stream is closed before the copy
    // is removed. The reader leaves the copy on disk, which makes its removal the test's job.
    copy.close();
    std::remove(reader.opened.c_str());
}
