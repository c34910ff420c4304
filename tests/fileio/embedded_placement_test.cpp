// Where the embedded files of one open file go in its media folder: the
// plain name in the folder or, on a clash, in the first numbered folder
// where it is free or holds the same bytes; never over a file, never
// through a link, and never into more than the bounded numbered folders.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fbx/core/path_utils.h"
#include "fbx/fileio/embedded_media.h"
#include "platform/file_system.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/folder_link.h"

using namespace fbx;

namespace {

std::vector<unsigned char> Bytes(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A new, empty media folder, with a trailing '/'.
std::string NewMediaFolder() {
    static int counter = 0;
    const std::string folder = fbxtest::TempDir() + "placement_" + std::to_string(++counter) + "/Scene.fbm/";
    EXPECT_TRUE(FbxPathUtils::Create(folder));
    return folder;
}

void WriteFile(const std::string& path, const std::string& text) {
    FbxPathUtils::Create(FbxPathUtils::GetFolderName(path));
    std::ofstream(path, std::ios::binary) << text;
}

int NumberedFolders(const std::string& media) {
    int count = 0;
    for (int k = 1; k <= kFbxMaxNumberedMediaFolders + 1; ++k)
        count += platform::IsFolder(media + std::to_string(k)) ? 1 : 0;
    return count;
}

} // namespace

TEST(EmbeddedPlacement, ClashingNamesGoToTheFirstFreeOrEqualPlace) {
    struct Record {
        const char* name;
        const char* bytes;
        const char* place; // relative to the media folder; empty for none
    };
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> before; // files there before the open
        std::vector<Record> records;
    };
    const Case cases[] = {
        {"distinct names", {}, {{"a.png", "1", "a.png"}, {"b.png", "2", "b.png"}}},
        {"one name, other bytes",
         {},
         {{"t.png", "1", "t.png"}, {"t.png", "2", "1/t.png"}, {"t.png", "3", "2/t.png"}}},
        {"one name, bytes met before",
         {},
         {{"t.png", "1", "t.png"}, {"t.png", "2", "1/t.png"}, {"t.png", "1", "t.png"}}},
        {"someone's file", {{"t.png", "theirs"}}, {{"t.png", "mine", "1/t.png"}}},
        {"a file with the same bytes", {{"t.png", "same"}}, {{"t.png", "same", "t.png"}}},
        {"files of an earlier open, in another order",
         {{"t.png", "x"}, {"1/t.png", "b"}},
         {{"t.png", "a", "2/t.png"}, {"t.png", "b", "1/t.png"}, {"t.png", "x", "t.png"}}},
        {"a numbered name taken by a file", {{"t.png", "x"}, {"1", "file"}}, {{"t.png", "a", "2/t.png"}}},
        {"a name taken by a folder", {{"t.png/inside", "x"}}, {{"t.png", "a", "1/t.png"}}},
    };
    for (const Case& c : cases) {
        const std::string media = NewMediaFolder();
        for (const auto& file : c.before)
            WriteFile(media + file.first, file.second);
        FbxEmbeddedFilePlacer placer(media);
        for (const Record& r : c.records) {
            const std::string placed = placer.Place(r.name, Bytes(r.bytes));
            EXPECT_EQ(placed, *r.place ? media + r.place : std::string()) << c.what << ": " << r.bytes;
            EXPECT_EQ(ReadAll(placed), r.bytes) << c.what;
        }
        for (const auto& file : c.before)
            EXPECT_EQ(ReadAll(media + file.first), file.second) << c.what << ": nothing is overwritten";
    }
}

TEST(EmbeddedPlacement, LinksAreNotFollowed) {
    const std::string media = NewMediaFolder();
    const std::string outside = media + "../outside";
    ASSERT_TRUE(FbxPathUtils::Create(outside));
    // Some systems answer that they made a link and make none (Wine).
    if (!testsupport::MakeFolderLink(outside, media + "t.png") ||
        !testsupport::MakeFolderLink(outside, media + "1") || !platform::IsLink(media + "1"))
        GTEST_SKIP() << "this system makes no links here";
    FbxEmbeddedFilePlacer placer(media);
    EXPECT_EQ(placer.Place("t.png", Bytes("a")), media + "2/t.png");
    EXPECT_FALSE(FbxPathUtils::Exist(outside + "/t.png"));
}

TEST(EmbeddedPlacement, ManyFilesOfOneNameUseTheBoundedFoldersOnce) {
    // Far more files of one name than numbered folders: those past the last
    // folder are not written. A second open of the same files finds each
    // where the first put it and makes nothing new.
    constexpr int kFiles = 3 * kFbxMaxNumberedMediaFolders;
    const std::string media = NewMediaFolder();
    std::vector<std::string> first;
    for (int open = 0; open < 2; ++open) {
        FbxEmbeddedFilePlacer placer(media);
        for (int i = 0; i < kFiles; ++i) {
            const std::string placed = placer.Place("texture.png", Bytes("image " + std::to_string(i)));
            if (open == 0) {
                first.push_back(placed);
                const std::string expected = i == 0 ? media + "texture.png"
                                             : i <= kFbxMaxNumberedMediaFolders
                                                 ? media + std::to_string(i) + "/texture.png"
                                                 : std::string();
                ASSERT_EQ(placed, expected) << i;
            } else {
                ASSERT_EQ(placed, first[static_cast<size_t>(i)]) << i;
            }
        }
        EXPECT_EQ(NumberedFolders(media), kFbxMaxNumberedMediaFolders);
    }
}

TEST(EmbeddedPlacement, AFolderThatTakesNothingGetsNothing) {
    FbxEmbeddedFilePlacer none("");
    EXPECT_EQ(none.Place("t.png", Bytes("a")), "");
    const std::string media = NewMediaFolder();
    FbxEmbeddedFilePlacer placer(media);
    EXPECT_EQ(placer.Place("../t.png", Bytes("a")), "") << "only plain names";
    EXPECT_EQ(placer.Place("CON.png", Bytes("a")), "");
    FbxEmbeddedFilePlacer missing(media + "gone/");
    EXPECT_EQ(missing.Place("t.png", Bytes("a")), "");
    EXPECT_FALSE(FbxPathUtils::Exist(media + "gone"));
}
