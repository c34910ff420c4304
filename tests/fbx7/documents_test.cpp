// "Documents", scene information with its thumbnail, the names of
// sub-document members after a read, and the read going on past a child
// block that fails to load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/scene/document_info.h"
#include "fbx/scene/thumbnail.h"
#include "tests/fbx7/fbx7_helpers.h"

using namespace fbx;
using namespace fbx7test;

namespace {

// The child block is marked whether or not children are given, because a document may come without
// them, as "Notes" does below.
Record Document(int64_t id, const char* name, const char* className, std::vector<Record> children = {}) {
    Record document{
        "Document", {Value::I64(id), Value::String(name), Value::String(className)}, std::move(children)};
    document.childBlock = true;
    return document;
}

// The count is written as given, apart from how many documents follow, so that a test can state 0
// and still supply one.
Record Documents(int count, std::vector<Record> documents) {
    Record block{"Documents", {}, {{"Count", {Value::I32(count)}}}};
    for (Record& d : documents)
        block.children.push_back(std::move(d));
    return block;
}

// The stated size and the image bytes are independent, so an image can be far shorter than its
// size implies.
Record Thumbnail(int format, int size, int encoding, std::vector<uint8_t> image,
                 std::vector<Record> properties = {}) {
    return Record{"Thumbnail",
                  {},
                  {{"Version", {Value::I32(100)}},
                   {"Format", {Value::I32(format)}},
                   {"Size", {Value::I32(size)}},
                   {"ImageEncoding", {Value::I32(encoding)}},
                   {"ImageData", {Value::ArrayByte(image)}},
                   Properties70(std::move(properties))}};
}

// The same record serves in two places: inside a document and in the header extension. The extra
// records follow the type and version.
Record SceneInfo(std::vector<Record> extra) {
    Record info{"SceneInfo",
                {Value::NameClass("GlobalInfo", "SceneInfo"), Value::String("UserData")},
                {{"Type", {Value::String("UserData")}}, {"Version", {Value::I32(100)}}}};
    for (Record& r : extra)
        info.children.push_back(std::move(r));
    return info;
}

} // namespace

// The first document makes no new object: its id 77 is tied to the scene being read into, and its
// root id 500 to the root node the scene already has. That is why the connection from 1 to 500
// parents the node under the root. Reading the connections before the ids are known would leave
// 500 unresolved.
TEST(Fbx7Documents, TheFirstDocumentIsTheSceneAndNamesItsRootNode) {
    for (Encoding encoding : kEncodings) {
        const std::string path = WriteFile(
            {Documents(
                 1, {Document(
                        77, "The scene", "Scene",
                        {Properties70({P("ActiveAnimStackName", "KString", "", "", {Value::String("Take")})}),
                         {"RootNode", {Value::I64(500)}},
                         SceneInfo({{"MetaData", {}, {{"Author", {Value::String("someone")}}}}})})}),
             Objects({Object("Model", 1, "A", "Null")}), Connections({OO(1, 500)})},
            encoding);
        Harness h;
        ASSERT_TRUE(h.Import(path)) << h.Status().GetErrorString();
        EXPECT_STREQ(h.scene->GetName(), "The scene") << Name(encoding);
        // The document's own properties are applied to the scene as well, just as its name is.
        EXPECT_EQ(h.scene->ActiveAnimStackName.Get<FbxString>(), "Take");
        EXPECT_EQ(h.Object(77), h.scene);
        EXPECT_EQ(h.Object(500), h.scene->GetRootNode());
        EXPECT_EQ(h.Node(1)->GetParent(), h.scene->GetRootNode());
        // A document that carries scene information passes it on to the scene, so the author given
        // in "MetaData" can be read there.
        ASSERT_NE(h.scene->GetDocumentInfo(), nullptr);
        EXPECT_EQ(h.scene->GetDocumentInfo()->mAuthor, "someone");
    }
}

// The count is judged before the content: one document is present, but 0 is stated. The read ends
// there with an error and does not go on to "Objects", so the model that follows is not made.
TEST(Fbx7Documents, ACountBelowOneStopsTheRead) {
    for (Encoding encoding : kEncodings) {
        const std::string path = WriteFile(
            {Documents(0, {Document(1, "", "Scene")}), Objects({Object("Model", 1, "A", "Null")})}, encoding);
        Harness h;
        EXPECT_FALSE(h.Import(path)) << Name(encoding);
        EXPECT_STREQ(h.Status().GetErrorString(), "File is corrupted (or invalid)");
        EXPECT_EQ(h.Node(1), nullptr);
    }
}

// Documents after the first become new objects. The two here are given the same class name, and
// the one with a "RootNode" field turns into a scene, the other into a plain document. Membership
// comes from the connections, so the names can be shortened only after those are read.
TEST(Fbx7Documents, SubDocumentsAreScenesWithARootNodeAndTheirMembersLoseThePrefix) {
    for (Encoding encoding : kEncodings) {
        const std::string path =
            WriteFile({Documents(3, {Document(1, "Main", "Scene", {{"RootNode", {Value::I64(0)}}}),
                                     Document(2, "Part", "", {{"RootNode", {Value::I64(20)}}}),
                                     Document(3, "Notes", "")}),
                       Objects({Object("Thing", 5, "Part::Bolt", ""), Object("Thing", 6, "Part::Nut", ""),
                                Object("Thing", 7, "Part::Main", "")}),
                       Connections({OO(2, 1), OO(3, 1), OO(5, 2), OO(6, 3)})},
                      encoding);
        Harness h;
        ASSERT_TRUE(h.Import(path)) << h.Status().GetErrorString();
        FbxScene* part = FbxCast<FbxScene>(h.Object(2));
        ASSERT_NE(part, nullptr) << Name(encoding);
        // The sub-document's root id 20 is tied to the root of the scene made for it, in the way
        // the main document's is.
        EXPECT_EQ(h.Object(20), part->GetRootNode());
        EXPECT_EQ(FbxCast<FbxScene>(h.Object(3)), nullptr);
        EXPECT_NE(FbxCast<FbxDocument>(h.Object(3)), nullptr);
        // A member of a sub-document whose name starts with the document's
        // name and "::" loses that prefix; other names stay.
        EXPECT_STREQ(h.Object(5)->GetName(), "Bolt") << Name(encoding);
        // "Part::Nut" belongs to "Notes", so its prefix is not its own document's name.
        // "Part::Main" is connected to no document, so nothing is cut from it either.
        EXPECT_STREQ(h.Object(6)->GetName(), "Part::Nut");
        EXPECT_STREQ(h.Object(7)->GetName(), "Part::Main");
    }
}

// A size code gives the side of a square and the format gives the bytes a pixel: 64 with format 1
// makes 16384 bytes, 128 with format 0 makes 49152. The file holds 100 bytes in either case, which
// are copied to the front. An encoded image or a size outside the known codes leaves the
// information without a thumbnail.
TEST(Fbx7Documents, ThumbnailImagesAreSizedByTheirCodeAndBoundedByTheFile) {
    const std::vector<uint8_t> hundred(100, 0xAB);
    struct Case {
        const char* what;
        Record thumbnail;
        int64_t bytes; // -1: no thumbnail
    };
    const std::vector<Case> cases = {
        {"64, four bytes a pixel", Thumbnail(1, 64, 0, hundred), 64 * 64 * 4},
        {"128, three bytes a pixel", Thumbnail(0, 128, 0, hundred), 128 * 128 * 3},
        {"an encoded image", Thumbnail(1, 64, 1, hundred), -1},
        {"no size", Thumbnail(1, 0, 0, hundred), -1},
        {"an unknown size", Thumbnail(1, 32, 0, hundred), -1},
        // A custom size without a width and height is no size.
        {"custom, without width and height", Thumbnail(1, -1, 0, hundred), -1},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            Harness h;
            // The scene information goes into the header extension, so the body of the file needs
            // no more than one filler record.
            const Record header = [&] {
                Record r = fbxtest::HeaderExtension(7400);
                r.children.push_back(SceneInfo({c.thumbnail}));
                return r;
            }();
            ASSERT_TRUE(h.Open(WriteFile({Record{"Other", {Value::I32(0)}}}, encoding, 7400, header)));
            // Opening the file is enough to read the header, so its information is looked at
            // before any document is read.
            FbxDocumentInfo* info = h.Impl().headerSceneInfo;
            ASSERT_NE(info, nullptr) << c.what;
            FbxThumbnail* thumbnail = FbxCast<FbxThumbnail>(info->SceneThumbnail.GetSrcObject());
            if (c.bytes < 0) {
                EXPECT_EQ(thumbnail, nullptr) << c.what << " " << Name(encoding);
                // The checks below read through the pointer, so the cases that expect no thumbnail
                // end here.
                continue;
            }
            ASSERT_NE(thumbnail, nullptr) << c.what << " " << Name(encoding);
            ASSERT_EQ(thumbnail->GetSizeInBytes(), c.bytes) << c.what;
            const uint8_t* image = thumbnail->GetThumbnailImage();
            // Positions 0 and 99 are the ends of the copied bytes, 100 is the first one after them
            // and the last byte closes the buffer. Together they catch a copy that is too short or
            // too long, and a tail left unset.
            EXPECT_EQ(image[0], 0xAB);
            EXPECT_EQ(image[99], 0xAB);
            EXPECT_EQ(image[100], 0) << "the rest of the image is zero";
            EXPECT_EQ(image[c.bytes - 1], 0);
        }
}

// A custom size is refused when a side is not positive or when the image would be out of
// proportion to the file. For 65536 by 65536 the pixel count alone wraps to 0 in 32 bits and would
// pass for a small image. For the last case the pixel count fits a signed 64-bit number, but four
// bytes a pixel do not, so a bound tested after that product would see a wrapped value.
TEST(Fbx7Documents, ACustomThumbnailSizeIsComputedIn64BitsAndBoundedByTheFile) {
    struct Case {
        int width, height;
        bool made;
    };
    const Case cases[] = {
        {4, 3, true},
        {0, 3, false},
        {-4, 3, false},
        {65536, 65536, false},           // 16 GiB: more than the file holds
        {2147483647, 2147483647, false}, // overflows 32 bits many times over
    };
    for (const Case& c : cases) {
        Harness h;
        ASSERT_TRUE(h.Open(WriteFile({Record{"Other", {Value::I32(0)}}}, Encoding::Binary)));
        FbxThumbnail* thumbnail = FbxThumbnail::Create(h.model.manager, "");
        // The format and both sides are set before the call, because the function takes them from
        // the thumbnail itself. Format 1 means four bytes a pixel.
        thumbnail->SetDataFormat(1);
        thumbnail->CustomWidth.Set<FbxInt>(c.width);
        thumbnail->CustomHeight.Set<FbxInt>(c.height);
        EXPECT_EQ(FbxSetThumbnailSizeFromFile(*thumbnail, FbxThumbnail::eCustomSize, h.Impl().IO()), c.made)
            << c.width;
        // The width is widened before it is multiplied, and the product is formed for accepted
        // cases alone: 4 by 3 gives 48 bytes. A refused size leaves the thumbnail at 0 bytes.
        EXPECT_EQ(thumbnail->GetSizeInBytes(), c.made ? int64_t{c.width} * c.height * 4 : 0) << c.width;
        // The thumbnail was made on the manager without a document, so the test destroys it while
        // that manager is still there.
        thumbnail->Destroy();
    }
}

// A child block that fails to load leaves the parser at its own level: the
// rest of "Objects" and the later sections are read, and the read fails.
TEST(Fbx7Read, AChildBlockThatFailsToLoadIsPassedAndReported) {
    // A binary string property starts with its length in four bytes, lowest first. These state
    // 65535 characters, and one follows. The value after it cannot be reached, so the record fails
    // partway through its list.
    const Record bad{"Bad",
                     {Value::I32(7), Value::Custom('S', {0xFF, 0xFF, 0x00, 0x00, 'a'}), Value::I32(9)}};
    // The broken property is given as raw binary bytes, so this test does not run over the other
    // encodings.
    const std::string path =
        WriteFile({Objects({Object("Model", 1, "A", "Null"), Object("Model", 2, "Broken", "Null", {bad}),
                            Object("Model", 3, "C", "Null")}),
                   Connections({OO(1, 0), OO(2, 0), OO(3, 1)})},
                  Encoding::Binary);
    Harness h;
    // The result is false although most of the file was read. The checks below look at what was
    // kept in spite of it.
    EXPECT_FALSE(h.Import(path));
    EXPECT_EQ(h.Status().GetCode(), FbxStatus::eInvalidFile);
    EXPECT_NE(std::string(h.Status().GetErrorString()).find("File is corrupted"), std::string::npos);
    // One block failed, and the connection that names the unmade object 2 adds no failure of its
    // own.
    EXPECT_EQ(h.Impl().failedBlocks, 1);
    ASSERT_NE(h.Node(1), nullptr);
    EXPECT_EQ(h.Node(2), nullptr) << "an object whose block cannot be read is not made";
    ASSERT_NE(h.Node(3), nullptr);
    EXPECT_EQ(h.Node(3)->GetParent(), h.Node(1)) << "the connections after the broken block are read";
}

// The folder is recorded even when the file brings no scene information: the information object is
// then made to hold it. The second import shows this, as the same file read without a folder
// leaves the scene with none.
TEST(Fbx7Read, TheMediaFolderIsRecordedInTheDocumentInformation) {
    for (Encoding encoding : kEncodings) {
        const std::string path = WriteFile({Objects({Object("Model", 1, "A", "Null")})}, encoding);
        const std::string folder = fbxtest::TempDir() + "fbx7_media_folder/";
        Harness h;
        FbxDocument* document = FbxDocument::Create(h.model.manager, "plain");
        ASSERT_TRUE(h.Open(path));
        // The folder has to be chosen before the document is read, since it is recorded during
        // that read.
        h.reader->SetEmbeddingExtractionFolder(folder.c_str());
        // A plain document is read here and not a scene, so recording the folder does not depend
        // on the target being one.
        ASSERT_TRUE(h.reader->ReadDocument(document)) << h.Status().GetErrorString();
        ASSERT_NE(document->GetDocumentInfo(), nullptr) << Name(encoding);
        EXPECT_EQ(document->GetDocumentInfo()->EmbeddedUrl.Get<FbxString>(), folder);
        // Without a folder chosen, none is recorded.
        Harness plain;
        ASSERT_TRUE(plain.Import(path));
        EXPECT_EQ(plain.scene->GetDocumentInfo(), nullptr) << Name(encoding);
    }
}
