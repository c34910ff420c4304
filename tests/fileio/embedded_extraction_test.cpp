// Extracting an embedded file: the raw values of a field go into the media
// folder under the plain file name the file records, in a file that did not
// exist before; names from the file never lead elsewhere.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fbx/core/file_utils.h"
#include "fbx/core/path_utils.h"
#include "fbx/core/status.h"
#include "fbx/fileio/embedded_media.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/stream.h"
#include "platform/file_system.h"
#include "tests/support/bytes_stream.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/folder_link.h"

using namespace fbx;
using fbxtest::Record;
using fbxtest::Value;

namespace {

using Chunks = std::vector<std::string>;

enum class Encoding { Binary, Ascii };

// Builds one Content record per entry of `contents`, in order, so the index of an entry is also
// the index that finds its record. Each chunk becomes a raw value of its own, and extraction has
// to join them again.
std::vector<uint8_t> SceneBytes(const std::vector<Chunks>& contents, Encoding encoding) {
    std::vector<Record> top = {fbxtest::HeaderExtension(6100)};
    if (encoding == Encoding::Binary)
        for (Record& r : fbxtest::IdentityRecords())
            top.push_back(std::move(r));
    for (const Chunks& chunks : contents) {
        Record content("Content");
        for (const std::string& chunk : chunks)
            content.Add(Value::Raw(std::vector<uint8_t>(chunk.begin(), chunk.end())));
        top.push_back(content);
    }
    if (encoding == Encoding::Ascii) {
        fbxtest::AsciiOptions options;
        options.version = 6100;
        const std::string text = fbxtest::WriteAsciiFbx(top, options);
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    fbxtest::BinaryOptions options;
    options.version = 6100;
    return fbxtest::WriteBinaryFbx(top, options);
}

// Scene.fbx in a folder of its own, holding one "Content" record per entry,
// open with its main section.
struct Scene {
    std::string folder; // ends in '/'
    std::string path;
    FbxStatus status;
    // Declared after `status`, since members are initialised in that order and `io` is given the
    // status when it is constructed.
    FbxIO io{status};

    // The counter gives each Scene in this process a folder of its own, such as extract_1/ and
    // extract_2/, so files left by one test cannot change the numbering another expects.
    explicit Scene(const std::vector<Chunks>& contents, Encoding encoding = Encoding::Binary) {
        static int counter = 0;
        const std::string sub = "extract_" + std::to_string(++counter) + "/";
        folder = fbxtest::TempDir() + sub;
        path = fbxtest::WriteTempFile(sub + "Scene.fbx", SceneBytes(contents, encoding));
        EXPECT_TRUE(io.ProjectOpen(path.c_str()) && io.ProjectOpenMainSection()) << status.GetErrorString();
    }
    // Where extraction goes when no media folder is given: beside the scene, under its name with
    // the ending .fbm. This only spells the path and does not make the folder.
    std::string Media() const { return folder + "Scene.fbm/"; }
};

// What one extraction gave back. Both names go in and out: they hold the recorded names before the
// call, and afterwards the names of the extracted file or, on refusal, the same text as before.
struct Extracted {
    bool result = false;
    bool created = false;
    std::string fileName;
    std::string relativeName;
};

// Extracts record `index` as the file recorded under `name`.
Extracted Extract(FbxIO& io, int index, const std::string& name, const char* mediaFolder = nullptr) {
    Extracted e;
    e.fileName = name;
    // The made-up prefix lets a test tell a relative name that was left alone from one that was
    // rewritten.
    e.relativeName = "relative/" + name;
    EXPECT_TRUE(io.FieldReadBeginIndex("Content", index));
    e.result = io.FieldExtractEmbeddedFile(e.fileName, e.relativeName, mediaFolder, &e.created);
    io.FieldReadEnd();
    return e;
}

// A missing file gives "(none)" and an empty one "", so a comparison tells the two apart.
std::string ReadAll(const std::string& path) {
    FILE* file = platform::OpenFile(path, "rb");
    if (file == nullptr)
        return "(none)";
    std::string text;
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}

// Makes the folder if needed and replaces a file that is there. A failed ASSERT leaves just this
// helper, so the calling test runs on.
void WriteFile(const std::string& path, const std::string& text) {
    ASSERT_TRUE(FbxPathUtils::Create(FbxPathUtils::GetFolderName(path)));
    FILE* file = platform::OpenFile(path, "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// The names of a folder's entries, "." and ".." left out.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    FbxFolder search;
    // A folder that cannot be opened gives an empty list, just like one without entries; tests
    // that expect no files accept both.
    for (bool found = search.Open(folder.c_str()); found; found = search.Next())
        if (search.GetEntryName() != "." && search.GetEntryName() != "..")
            names.push_back(search.GetEntryName());
    return names;
}

bool SamePath(const std::string& a, const std::string& b) {
    return FbxPathUtils::Clean(a) == FbxPathUtils::Clean(b);
}

} // namespace

TEST(EmbeddedExtraction, TheContentLandsInTheMediaFolder) {
    for (Encoding encoding : {Encoding::Binary, Encoding::Ascii}) {
        // The first record is split in two to show that its values are joined. The second holds a
        // NUL, a control byte and 0xFF, which must come through unchanged in both encodings.
        Scene scene({{"abc", "def"}, {std::string("\0\x01\xFF", 3)}}, encoding);
        const Extracted a = Extract(scene.io, 0, "C:/where/it/was/tex.png");
        ASSERT_TRUE(a.result);
        EXPECT_TRUE(a.created);
        EXPECT_EQ(a.fileName, scene.Media() + "tex.png");
        EXPECT_EQ(a.relativeName, FbxPathUtils::Clean("Scene.fbm/tex.png"));
        EXPECT_EQ(ReadAll(a.fileName), "abcdef");
        const Extracted b = Extract(scene.io, 1, "bytes.bin");
        ASSERT_TRUE(b.result);
        EXPECT_EQ(ReadAll(b.fileName), std::string("\0\x01\xFF", 3));
    }
}

TEST(EmbeddedExtraction, NamesThatClimbOrStartElsewhereStayInTheFolder) {
    const char* const names[] = {
        "../../up1.png",          "..\\..\\up2.png",   "/abs/dir/up3.png",
        "C:\\abs\\up4.png",       "sub/../../up5.png", "\\\\server\\share\\up6.png",
        "//server/share/up7.png",
    };
    // One record per name; the plain names up1.png to up7.png all differ, so no clash can push a
    // file into a numbered folder.
    std::vector<Chunks> contents(sizeof names / sizeof names[0], Chunks{"payload"});
    Scene scene(contents);
    for (size_t i = 0; i < contents.size(); ++i) {
        const Extracted e = Extract(scene.io, static_cast<int>(i), names[i]);
        const std::string plain = FbxPathUtils::GetFileName(names[i]);
        ASSERT_TRUE(e.result) << names[i];
        EXPECT_EQ(e.fileName, scene.Media() + plain) << names[i];
        EXPECT_EQ(ReadAll(e.fileName), "payload");
        // Nothing beside the scene's folder or above it.
        EXPECT_FALSE(platform::PathExists(scene.folder + "../" + plain)) << names[i];
        EXPECT_FALSE(platform::PathExists(scene.folder + "../../" + plain)) << names[i];
    }
    EXPECT_EQ(Entries(scene.Media()).size(), contents.size());
}

TEST(EmbeddedExtraction, NamesThatCannotBeAPlainFileAreRefused) {
    // Device names are refused in either case and with an ending after them, such as nul.png,
    // Com1.txt and "aux .png", since Windows can take them for devices even then. A dot or blank
    // at the end is refused because Windows drops it. The last name is "com" with the UTF-8 bytes
    // of a superscript one, which Windows counts as a digit here.
    const char* const refused[] = {
        "",         ".",           "..",          "dir/",        "tex.",
        "tex ",     "CON",         "nul.png",     "Com1.txt",    "lpt9",
        "CONOUT$",  "aux .png",    "dir/PRN.tga", "a:b.png",     "what?.png",
        "a<b>.png", "pipe|d.png",  "star*.png",   "quote\".png", "tab\tname.png",
        "bell\x07", "com\xC2\xB9",
    };
    Scene scene({{"payload"}});
    for (const char* name : refused) {
        // An empty string means refusal. The extraction has to agree with it and hand both names
        // back as they came in.
        EXPECT_EQ(FbxPlainMediaFileName(name), "") << name;
        const Extracted e = Extract(scene.io, 0, name);
        EXPECT_FALSE(e.result) << name;
        EXPECT_FALSE(e.created) << name;
        EXPECT_EQ(e.fileName, name);
        EXPECT_EQ(e.relativeName, std::string("relative/") + name);
    }
    EXPECT_TRUE(Entries(scene.Media()).empty());
    // Plain names that resemble them are fine.
    for (const char* name : {"console.png", "com10.png", "lpt.png", "nul_texture.png", "a.b.c.png"})
        EXPECT_EQ(FbxPlainMediaFileName(name), name);
}

TEST(EmbeddedExtraction, EqualNamesGetNumberedFoldersAndEachNameIsWrittenOnce) {
    // The first three are extracted under names ending in tex.png while their contents differ, so
    // one gets the plain place and the others go to 1/ and 2/.
    Scene scene({{"first"}, {"second"}, {"third"}, {"other"}});
    const Extracted a = Extract(scene.io, 0, "a/tex.png");
    const Extracted b = Extract(scene.io, 1, "b/tex.png");
    const Extracted c = Extract(scene.io, 2, "c/tex.png");
    EXPECT_EQ(a.fileName, scene.Media() + "tex.png");
    EXPECT_EQ(b.fileName, scene.Media() + "1/tex.png");
    EXPECT_EQ(c.fileName, scene.Media() + "2/tex.png");
    EXPECT_EQ(ReadAll(a.fileName), "first");
    EXPECT_EQ(ReadAll(b.fileName), "second");
    EXPECT_EQ(ReadAll(c.fileName), "third");
    EXPECT_EQ(b.relativeName, FbxPathUtils::Clean("Scene.fbm/1/tex.png"));

    // The same recorded name again: the file written for it, not written again.
    const Extracted again = Extract(scene.io, 3, "b/tex.png");
    // The recorded name decides, not the content: record 3 holds "other", yet the answer is the
    // file written earlier for b/tex.png, which still reads "second".
    EXPECT_TRUE(again.result);
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.fileName, b.fileName);
    EXPECT_EQ(ReadAll(b.fileName), "second");

    // A new open starts over: the files there now are taken when equal.
    ASSERT_TRUE(scene.io.ProjectOpen(scene.path.c_str()) && scene.io.ProjectOpenMainSection());
    // Record 1 goes through the places anew: tex.png holds "first" and does not match, 1/tex.png
    // holds "second" and is taken without being created.
    const Extracted reopened = Extract(scene.io, 1, "b/tex.png");
    EXPECT_TRUE(reopened.result);
    EXPECT_FALSE(reopened.created);
    EXPECT_EQ(reopened.fileName, b.fileName);
}

TEST(EmbeddedExtraction, FilesThatExistAreNeverOverwritten) {
    Scene scene({{"new"}, {"same"}});
    WriteFile(scene.Media() + "tex.png", "old");
    WriteFile(scene.Media() + "same.png", "same");

    const Extracted clash = Extract(scene.io, 0, "tex.png");
    ASSERT_TRUE(clash.result);
    EXPECT_TRUE(clash.created);
    EXPECT_EQ(clash.fileName, scene.Media() + "1/tex.png");
    EXPECT_EQ(ReadAll(clash.fileName), "new");
    EXPECT_EQ(ReadAll(scene.Media() + "tex.png"), "old");

    // A file with the very content is taken as it is.
    const Extracted equal = Extract(scene.io, 1, "same.png");
    ASSERT_TRUE(equal.result);
    // Success without creation tells the caller that the file was there before and is not one this
    // call made.
    EXPECT_FALSE(equal.created);
    EXPECT_EQ(equal.fileName, scene.Media() + "same.png");
}

TEST(EmbeddedExtraction, LinksInTheMediaFolderAreNotFollowed) {
    Scene scene({{"payload"}});
    const std::string outside = scene.folder + "outside";
    ASSERT_TRUE(FbxPathUtils::Create(outside));
    ASSERT_TRUE(FbxPathUtils::Create(scene.Media()));
    // Some systems answer that they made a link and make none (Wine).
    if (!testsupport::MakeFolderLink(outside, scene.Media() + "tex.png") ||
        !testsupport::MakeFolderLink(outside, scene.Media() + "1") || !platform::IsLink(scene.Media() + "1"))
        GTEST_SKIP() << "this system makes no links here";
    // Both early choices are links to `outside`: tex.png itself and the folder 1. The first counts
    // as a name already taken and the second must not be entered, so the file lands in 2/.
    const Extracted e = Extract(scene.io, 0, "tex.png");
    ASSERT_TRUE(e.result);
    EXPECT_EQ(e.fileName, scene.Media() + "2/tex.png");
    EXPECT_TRUE(Entries(outside).empty());
}

TEST(EmbeddedExtraction, EmptyContentWritesNothingAndRemovesNothingItDidNotMake) {
    // Three ways to be empty: no values at all, one value of no bytes, and two of them.
    Scene scene({{}, {""}, {"", ""}});
    WriteFile(scene.Media() + "kept.png", "someone's");
    for (int index = 0; index < 3; ++index) {
        const Extracted over = Extract(scene.io, index, "kept.png");
        EXPECT_FALSE(over.result) << index;
        EXPECT_FALSE(over.created) << index;
        EXPECT_EQ(over.fileName, "kept.png");
        const Extracted fresh = Extract(scene.io, index, "fresh.png");
        EXPECT_FALSE(fresh.result) << index;
    }
    EXPECT_EQ(ReadAll(scene.Media() + "kept.png"), "someone's");
    // The full listing also shows that neither fresh.png nor a numbered folder stayed behind.
    EXPECT_EQ(Entries(scene.Media()), std::vector<std::string>{"kept.png"});
}

TEST(EmbeddedExtraction, AGivenMediaFolderIsMadeWithItsParents) {
    Scene scene({{"payload"}});
    // Neither deep nor er exists yet and no slash ends the path, so the call has to make both and
    // add the separator.
    const std::string given = scene.folder + "deep/er";
    const Extracted e = Extract(scene.io, 0, "../tex.png", given.c_str());
    ASSERT_TRUE(e.result);
    EXPECT_EQ(e.fileName, given + "/tex.png");
    EXPECT_EQ(ReadAll(e.fileName), "payload");
    EXPECT_EQ(e.relativeName, FbxPathUtils::Clean("deep/er/tex.png"));
    EXPECT_FALSE(platform::PathExists(scene.Media()));
}

TEST(EmbeddedExtraction, AFileWithoutANameExtractsIntoAFolderOfItsOwn) {
    // Declared before `io` and so destroyed after it, which keeps the pointer given to
    // ProjectOpenStream valid for as long as `io` lives.
    fbxtest::BytesStream stream(SceneBytes({{"payload"}, {"more"}}, Encoding::Binary));
    FbxStatus status;
    FbxIO io(status);
    ASSERT_TRUE(io.ProjectOpenStream(&stream, nullptr) && io.ProjectOpenMainSection())
        << status.GetErrorString();
    const Extracted a = Extract(io, 0, "tex.png");
    const Extracted b = Extract(io, 1, "other.png");
    ASSERT_TRUE(a.result && b.result);
    const std::string temporary = FbxPathUtils::Clean(GetTemporaryDirectory());
    const std::string own = FbxPathUtils::GetFolderName(FbxPathUtils::Clean(a.fileName));
    EXPECT_EQ(own.compare(0, temporary.size(), temporary), 0) << a.fileName;
    EXPECT_NE(own, temporary) << "a name anyone can know";
    EXPECT_TRUE(SamePath(FbxPathUtils::GetFolderName(b.fileName), own)); // one folder per open file
    EXPECT_EQ(ReadAll(a.fileName), "payload");
    EXPECT_TRUE(FbxPathUtils::Delete(own));
}

TEST(EmbeddedExtraction, WhereNoFileCanBeMadeTheNamesFallBackToAFileThatIsThere) {
    Scene scene({{"payload"}, {}});
    // A media folder that is a file takes no files.
    const std::string blocker = scene.folder + "blocker";
    WriteFile(blocker, "not a folder");
    const std::string recorded = scene.folder + "kept/tex.png";
    WriteFile(recorded, "as it was");
    const std::string beside = scene.folder + "beside/tex.png";
    WriteFile(beside, "beside");
    // The relative name is looked up from the current folder of the process, not from the scene's
    // folder, so it is worked out from there.
    const std::string besideFromHere =
        FbxPathUtils::GetRelativePath(FbxPathUtils::GetCurrentDirectory() + "/", FbxPathUtils::Clean(beside));
    struct Case {
        const char* what;
        std::string fileName;
        std::string relativeName;
        int record;
        bool result;
        std::string answer; // the file name afterwards
    };
    // In the first two cases one name leads to a file and the other leads nowhere, so the answer
    // shows which was used. The last case takes record 1, which has no values: the recorded file
    // exists, but the result must still be false.
    const Case cases[] = {
        {"the file as recorded", recorded, "gone/tex.png", 0, true, recorded},
        {"the relative name from the current folder", scene.folder + "gone/tex.png", besideFromHere, 0, true,
         FbxPathUtils::Clean(beside)},
        {"neither", scene.folder + "gone/tex.png", "gone/tex.png", 0, false, scene.folder + "gone/tex.png"},
        {"empty content never falls back", recorded, "gone/tex.png", 1, false, recorded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string fileName = c.fileName;
        std::string relativeName = c.relativeName;
        // Starts as true, so the check below proves that the call itself cleared it.
        bool created = true;
        ASSERT_TRUE(scene.io.FieldReadBeginIndex("Content", c.record));
        const bool result = scene.io.FieldExtractEmbeddedFile(fileName, relativeName, blocker.c_str(), &created);
        scene.io.FieldReadEnd();
        EXPECT_EQ(result, c.result);
        EXPECT_FALSE(created);
        EXPECT_TRUE(SamePath(fileName, c.answer)) << fileName;
    }
    // Nothing was written anywhere.
    EXPECT_EQ(ReadAll(recorded), "as it was");
    EXPECT_EQ(ReadAll(beside), "beside");
    EXPECT_EQ(ReadAll(blocker), "not a folder");
}
