// The "Embedding" section: files written into the media folder only, cut
// to their stated size, never over an existing file, and the properties of
// their consumers pointed at them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/path_utils.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/video.h"
#include "fbx/readers/fbx7/embedding_section.h"
#include "platform/file_system.h"
#include "tests/fbx7/fbx7_helpers.h"

using namespace fbx;
using namespace fbx7test;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The stated total is written as given and need not match the chunks, so a test can state more or
// less than is there. The child block is marked by hand because there may be no chunks at all.
Record Content(int32_t total, std::vector<std::string> chunks) {
    Record content = R("Content", {Value::I32(total)});
    for (const std::string& chunk : chunks)
        content.children.push_back(R("BinaryData", {Value::Raw(Bytes(chunk))}));
    content.childBlock = true;
    return content;
}

// A file without consumers gets no "Consumers" record, so both forms are covered.
Record File(const char* name, Record content, std::vector<Record> consumers = {}) {
    std::vector<Record> children = {R("Filename", {Value::String(name)}), std::move(content)};
    if (!consumers.empty())
        children.push_back(R("Consumers", {}, std::move(consumers)));
    return R("File", {}, std::move(children));
}

// The last value is the index, from 0, of the part of the property's text to replace, where "|"
// separates the parts.
Record Consumer(int64_t id, const char* property, int part) {
    return R("Consumer", {Value::I64(id), Value::String(property), Value::I32(part)});
}

Record Clip(int64_t id, const char* path) {
    return Object("Video", id, "clip", "Clip",
                  {Properties70({P("Path", "KString", "XRefUrl", "", {Value::String(path)})})});
}

// Files are expected beside the read file, in a folder with its name and the extension ".fbm". The
// closing slash lets a file name be appended directly.
std::string MediaFolder(const std::string& path) { return FbxPathUtils::ChangeExtension(path, ".fbm") + "/"; }

std::string PathOf(FbxObject* clip) { return clip->FindProperty("Path").Get<FbxString>(); }

} // namespace

// The stated size cuts the joined chunks: 10 of 16 characters stay in "picture.png", and "two.bin"
// keeps "abc" and "def" and drops "ghi". A file with no chunks is still made, empty, though 10 is
// stated. A consumer with an unknown id or property is passed over, and the read still succeeds.
TEST(Fbx7Embedding, FilesAreCutToTheirSizeAndTheirConsumersPointedAtThem) {
    for (Encoding encoding : kEncodings) {
        Harness h;
        const std::string path = WriteFile(
            {Objects({Clip(4, "a|old|c"), Clip(5, "a|old|c"), Clip(6, "")}),
             R("Embedding", {},
               {File("picture.png", Content(10, {"0123456789ABCDEF"}),
                     {Consumer(4, "Path", 1), Consumer(5, "Path", 5), Consumer(6, "Path", 0),
                      Consumer(99, "Path", 0), Consumer(4, "NoSuchProperty", 0)}),
                File("nothing.png", Content(10, {})), File("two.bin", Content(6, {"abc", "def", "ghi"}))})},
            encoding);
        ASSERT_TRUE(h.Import(path)) << h.Status().GetErrorString();
        const std::string media = MediaFolder(path);
        EXPECT_EQ(Contents(media + "picture.png"), "0123456789") << Name(encoding);
        EXPECT_TRUE(platform::IsRegularFile(media + "nothing.png"));
        EXPECT_EQ(Contents(media + "nothing.png"), "");
        EXPECT_EQ(Contents(media + "two.bin"), "abcdef");
        // The second of three parts names the written file; a sixth is none; an empty value stays empty.
        const std::string rewritten = PathOf(h.Object(4));
        // This fatal check also proves that the text has two characters, which the substr below
        // needs, as a start past the end would throw.
        ASSERT_EQ(rewritten.substr(0, 2), "a|");
        ASSERT_EQ(rewritten.substr(rewritten.size() - 2), "|c");
        // Taking 4 off the length removes "a|" and "|c" and leaves the middle part. Both paths are
        // cleaned so that a different spelling of the same path does not fail the test.
        EXPECT_EQ(FbxPathUtils::Clean(rewritten.substr(2, rewritten.size() - 4)),
                  FbxPathUtils::Clean(media + "picture.png"));
        EXPECT_EQ(PathOf(h.Object(5)), "a|old|c");
        EXPECT_EQ(PathOf(h.Object(6)), "");
    }
}

// A name is reduced to its last component, so "../../climbing.png" lands in the media folder as
// "climbing.png". A size that is negative, or beyond what the file could hold, leaves no file
// behind. Such an entry does not fail the read: the import returns true and the status keeps the
// error.
TEST(Fbx7Embedding, NamesAndSizesFromTheFileCannotWriteOutsideTheFolderOrPastTheFile) {
    for (Encoding encoding : kEncodings) {
        Harness h;
        const std::string path =
            WriteFile({R("Embedding", {},
                         {File("../../climbing.png", Content(3, {"up!"})),
                          File("/absolute/rooted.png", Content(2, {"ok"})), File("..", Content(2, {"no"})),
                          File("huge.png", Content(0x7fffffff, {"tiny"})),
                          File("negative.png", Content(-4, {"tiny"}))})},
                      encoding);
        ASSERT_TRUE(h.Import(path));
        const std::string media = MediaFolder(path);
        EXPECT_EQ(Contents(media + "climbing.png"), "up!") << Name(encoding);
        EXPECT_EQ(Contents(media + "rooted.png"), "ok");
        // The two steps up in the name start at the media folder and would end in the parent of
        // the folder that holds the read file. Applying GetFolderName twice gives that place.
        EXPECT_FALSE(FbxPathUtils::Exist(FbxPathUtils::GetFolderName(FbxPathUtils::GetFolderName(path)) +
                                         "/climbing.png"));
        EXPECT_FALSE(FbxPathUtils::Exist(media + "huge.png"));
        EXPECT_FALSE(FbxPathUtils::Exist(media + "negative.png"));
        EXPECT_STREQ(h.Status().GetErrorString(), "Error decoding binary data chunk");
    }
}

// The section comes after the connections: a clip's file texture takes the
// written file through its clip, as it takes a clip's own content.
TEST(Fbx7Embedding, TheTextureOfAConsumingClipTakesTheWrittenFile) {
    // The clip and the texture start with the same stale path, and the connection from 4 to 7 ties
    // them. The consumer names the clip alone, so the texture can learn the new path only through
    // that connection, which is already made when the section is read.
    for (Encoding encoding : kEncodings) {
        Harness h;
        const std::string path = WriteFile(
            {Objects({Clip(4, "/gone/picture.png"),
                      Object("Texture", 7, "texture", "", {R("FileName", {Value::String("/gone/picture.png")})})}),
             Connections({OO(4, 7)}),
             R("Embedding", {},
               {File("picture.png", Content(3, {"abc"}), {Consumer(4, "Path", 0)})})},
            encoding);
        ASSERT_TRUE(h.Import(path)) << h.Status().GetErrorString();
        const FbxFileTexture* texture = FbxCast<FbxFileTexture>(h.Object(7));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(FbxPathUtils::Clean(texture->GetFileName()),
                  FbxPathUtils::Clean(MediaFolder(path) + "picture.png"))
            << Name(encoding);
        // An exact comparison: the texture must hold the very text that was written to the clip,
        // not another spelling of it.
        EXPECT_EQ(texture->GetFileName(), PathOf(h.Object(4)));
    }
}

// A taken name is settled by content. "kept.png" differs from the embedded bytes, so the new file
// goes into the subfolder "1" and the old one stays. "same.png" is equal, so it is used and no
// second copy is made.
TEST(Fbx7Embedding, AnExistingFileIsNeverOverwritten) {
    Harness h;
    const std::string path = WriteFile(
        {R("Embedding", {}, {File("kept.png", Content(3, {"new"})), File("same.png", Content(3, {"old"}))})},
        Encoding::Binary);
    const std::string media = MediaFolder(path);
    // The helper that writes temporary files takes names relative to the temporary folder, so that
    // prefix is cut off. Both files have to exist before the import starts.
    const std::string relative = media.substr(fbxtest::TempDir().size());
    fbxtest::WriteTempFile(relative + "kept.png", std::string("mine"));
    fbxtest::WriteTempFile(relative + "same.png", std::string("old"));
    ASSERT_TRUE(h.Import(path));
    EXPECT_EQ(Contents(media + "kept.png"), "mine");
    EXPECT_EQ(Contents(media + "1/kept.png"), "new");
    // A file with the same bytes is taken as it is.
    EXPECT_EQ(Contents(media + "same.png"), "old");
    EXPECT_FALSE(FbxPathUtils::Exist(media + "1/same.png"));
}

TEST(Fbx7Embedding, WithoutExtractionNoFolderIsMade) {
    Harness h;
    // The setting is changed before the import, which reads it to decide on extraction.
    h.Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData", false);
    const std::string path =
        WriteFile({R("Embedding", {}, {File("picture.png", Content(3, {"abc"}))})}, Encoding::Binary);
    ASSERT_TRUE(h.Import(path));
    // The folder itself is tested, not just the file, because an empty folder left behind would
    // also be wrong.
    EXPECT_FALSE(FbxPathUtils::Exist(FbxPathUtils::ChangeExtension(path, ".fbm")));
}

// Parts are counted from 0, and an index outside the text's parts returns it unchanged, as 3 and
// -1 do for "a|b|c". Text without a separator is one part, so index 0 replaces all of it.
TEST(Fbx7Embedding, UrlPartsAreReplacedByIndex) {
    struct Case {
        const char* text;
        int index;
        const char* result;
    };
    // In "a||c" the gap between the separators counts as part 1, so it is filled and "c" stays at
    // index 2.
    const Case cases[] = {{"a|b|c", 1, "a|x|c"},  {"a|b|c", 0, "x|b|c"}, {"a|b|c", 3, "a|b|c"},
                          {"a|b|c", -1, "a|b|c"}, {"", 0, ""},           {"single", 0, "x"},
                          {"a||c", 1, "a|x|c"}};
    for (const Case& c : cases)
        EXPECT_EQ(FbxReplaceUrlPart(c.text, c.index, "x"), c.result) << c.text << " " << c.index;
}
