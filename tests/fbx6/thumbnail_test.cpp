// Thumbnails of 6.x files: the scene information's, a take's in the header
// and in its content (in the main file or a take file), and "Thumbnail"
// objects that connections name.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fbx/animation/anim_stack.h"
#include "fbx/fileio/field_instance.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/node.h"
#include "fbx/scene/thumbnail.h"
#include "tests/fbx6/fbx6_take_files.h"

using namespace fbx;
using namespace fbx::test6;

namespace {

// Writes small 6.x files built from records, reads them back and checks which thumbnails come out
// and how many bytes each one holds. The record builders put known values into the image data, and
// ExpectImage looks for those same values afterwards, so the two must change together. The first
// three tests repeat for each encoding; the last writes its main file in binary and its take file
// in ASCII. Where header and content are told apart, the file is opened first and its document
// read in a second step.
struct Thumbnails : ::testing::Test, TakeRead {};

// The fields of a thumbnail: RGB, the size code, the encoding and the
// image's first bytes, one value each.
std::vector<Record> ThumbnailFields(int size, int encoding = 0) {
    // The value 300 does not fit in a byte, which lets ExpectImage see that only the low eight
    // bits are kept. Three values are far fewer than a 64 by 64 image needs, so the remaining
    // bytes have to be filled in by the reader.
    return {{"Version", {Value::I32(100)}},
            {"Format", {Value::I32(0)}},
            {"Size", {Value::I32(size)}},
            {"ImageEncoding", {Value::I32(encoding)}},
            {"ImageData", {Value::ArrayI32({1, 2, 300})}}};
}

// Wraps the same fields that the connection test gives to a "Thumbnail" object, so both forms are
// checked against one expected image.
Record ThumbnailBlock(int size, int encoding = 0) {
    return Record{"Thumbnail", {}, ThumbnailFields(size, encoding)};
}

Record SceneInfo(std::vector<Record> fields) {
    std::vector<Record> body = {{"Type", {Value::String("UserData")}}, {"Version", {Value::I32(100)}}};
    // The records are moved out of the by-value parameter, not out of the caller's list, so a
    // case's fields can be used again for the next encoding.
    for (Record& r : fields)
        body.push_back(std::move(r));
    return ObjectRecord("SceneInfo", "GlobalInfo", "UserData", std::move(body));
}

// The image holds the file's values as bytes, then zeros.
void ExpectImage(const FbxThumbnail* thumbnail, int64_t bytes) {
    // A failed ASSERT leaves only this function; the calling test carries on after it.
    ASSERT_NE(thumbnail, nullptr);
    ASSERT_EQ(thumbnail->GetSizeInBytes(), bytes);
    // A thumbnail of zero bytes has no image values to compare, so the image is not touched.
    if (bytes == 0)
        return;
    const uint8_t* image = thumbnail->GetThumbnailImage();
    EXPECT_EQ(image[0], 1);
    EXPECT_EQ(image[1], 2);
    // 300 is 0x12C, so the byte left is 0x2C, or 44.
    EXPECT_EQ(image[2], 300 & 0xFF);
    EXPECT_EQ(image[3], 0);
}

// Opening at the end makes the first read position the file's size in bytes.
uint64_t FileSize(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    return static_cast<uint64_t>(file.tellg());
}

} // namespace

TEST_F(Thumbnails, TheSceneInformationKeepsAThumbnailThatIsRead) {
    struct Case {
        const char* what;
        std::vector<Record> fields;
        int64_t bytes; // -1: no thumbnail
    };
    // Size 64 gives 64 * 64 * 3 = 12288 bytes. Size -1 still makes a thumbnail, one of zero bytes,
    // while size 0 makes none; the expected values 0 and -1 keep these two outcomes apart.
    const Case cases[] = {
        {"64, three bytes a pixel", {ThumbnailBlock(64)}, 64 * 64 * 3},
        {"a custom size without width and height", {ThumbnailBlock(-1)}, 0},
        {"an encoded image", {ThumbnailBlock(64, 1)}, -1},
        {"no size", {ThumbnailBlock(0)}, -1},
        {"no thumbnail", {}, -1},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + Name(encoding));
            ASSERT_TRUE(
                Read(WriteFile("sceneinfo", WithObjects({"SceneInfo"}, {SceneInfo(c.fields)}), encoding)));
            FbxDocumentInfo* info = scene->GetDocumentInfo();
            ASSERT_NE(info, nullptr);
            // Zero goes to ExpectImage too, because there the thumbnail must exist even though it
            // is empty.
            if (c.bytes < 0)
                EXPECT_EQ(info->GetSceneThumbnail(), nullptr);
            else
                ExpectImage(info->GetSceneThumbnail(), c.bytes);
        }
}

TEST_F(Thumbnails, ATakesThumbnailComesWithItsInformationAndItsStack) {
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        const std::string path =
            WriteFile("takethumbnail",
                      WithObjects({"Model"}, {Model("Cube")},
                                  {TakesRecord("Take 001", {TakeRecord("Take 001", {ThumbnailBlock(64)}),
                                                            TakeRecord("Take 002", {})})}),
                      encoding);
        // Only opened at this point: what the take information holds now cannot come from the
        // document, which is read further down.
        ASSERT_TRUE(Open(path));
        // The header's information has the take's thumbnail read at open.
        ASSERT_NE(TakeInfo(0), nullptr);
        ExpectImage(TakeInfo(0)->GetTakeThumbnail(), 64 * 64 * 3);
        ASSERT_NE(TakeInfo(1), nullptr);
        EXPECT_EQ(TakeInfo(1)->GetTakeThumbnail(), nullptr);

        ASSERT_TRUE(ReadDocument()) << importer->GetStatus().GetErrorString();
        // The take's content gives the stack and the take's information the
        // thumbnail it holds.
        FbxAnimStack* stack = Stack("Take 001");
        ASSERT_NE(stack, nullptr);
        ExpectImage(stack->GetTakeThumbnail(), 64 * 64 * 3);
        ASSERT_NE(scene->GetTakeInfo("Take 001"), nullptr);
        // Compares pointers: the take's information and the stack share one thumbnail object, not
        // two equal ones.
        EXPECT_EQ(scene->GetTakeInfo("Take 001")->GetTakeThumbnail(), stack->GetTakeThumbnail());
        // The second take still gets its stack, and the first take's thumbnail must not carry over
        // to it.
        ASSERT_NE(Stack("Take 002"), nullptr);
        EXPECT_EQ(Stack("Take 002")->GetTakeThumbnail(), nullptr);
    }
}

TEST_F(Thumbnails, ThumbnailObjectsAreMadeSoThatConnectionsToThemResolve) {
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        // The connection names its ends as "Thumbnail::Preview" and "Model::Cube", so it can
        // resolve only if the thumbnail record became an object of that name.
        ASSERT_TRUE(Read(WriteFile(
            "thumbnailobject",
            WithObjects({"Model", "Thumbnail"},
                        {Model("Cube"), ObjectRecord("Thumbnail", "Preview", "", ThumbnailFields(64))},
                        {Connections({Connect({"OO", "Thumbnail::Preview", "Model::Cube"})})}),
            encoding)));
        FbxThumbnail* preview = FbxCast<FbxThumbnail>(Find("Thumbnail::Preview"));
        ExpectImage(preview, 64 * 64 * 3);
        EXPECT_STREQ(preview->GetName(), "Preview");
        // The link to the cube comes on top of the one to the scene and does not replace it.
        EXPECT_TRUE(scene->IsConnectedSrcObject(preview));
        FbxNode* cube = FbxCast<FbxNode>(Find("Model::Cube"));
        ASSERT_NE(cube, nullptr);
        EXPECT_TRUE(cube->IsConnectedSrcObject(preview));
    }
}

TEST_F(Thumbnails, TheThumbnailsOfTakeFilesCountAgainstTheMainFile) {
    // One small take file with a large image, named by many takes: each
    // take reads it anew, and its images together stay within what the
    // main file may decode.
    const std::vector<Record> content = {
        fbxtest::HeaderExtension(6100),
        Record{
            "Thumbnail",
            {},
            {{"Format", {Value::I32(1)}}, {"Size", {Value::I32(128)}}, {"ImageEncoding", {Value::I32(0)}}}}};
    fbxtest::AsciiOptions options;
    options.version = 6100;
    fbxtest::WriteTempFile("fbx6/thumbnails.tak", fbxtest::WriteAsciiFbx(content, options));
    const int count = 700;
    std::vector<Record> takes;
    for (int i = 0; i < count; ++i)
        takes.push_back(
            TakeRecord("Take " + std::to_string(i), {{"FileName", {Value::String("thumbnails.tak")}}}));
    const std::string path =
        WriteFile("takefilethumbnails",
                  WithObjects({"Model"}, {Model("Cube")}, {TakesRecord("Take 0", takes)}), Encoding::Binary);
    // The read has to succeed although the limit is reached: takes past it lose their thumbnail,
    // not their stack.
    ASSERT_TRUE(Read(path)) << importer->GetStatus().GetErrorString();
    uint64_t total = 0;
    int made = 0;
    for (int i = 0; i < count; ++i) {
        FbxAnimStack* stack = Stack(("Take " + std::to_string(i)).c_str());
        ASSERT_NE(stack, nullptr) << i;
        if (const FbxThumbnail* thumbnail = stack->GetTakeThumbnail()) {
            total += static_cast<uint64_t>(thumbnail->GetSizeInBytes());
            ++made;
        }
    }
    // Some thumbnails must be made and some left out. Without these two checks the total below
    // would also pass if no take file were read or the limit never came into play.
    EXPECT_GT(made, 0);
    EXPECT_LT(made, count);
    // The limit is worked out from the main file's size, not from that of the take file.
    EXPECT_LE(total, FbxIODecodeBudget::LimitForFileSize(FileSize(path)));
}
