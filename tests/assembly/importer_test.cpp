// The importer: the reader it chooses and opens, the status codes and texts
// of every way an initialisation fails, the file version it reports, and an
// import into a document with the header's document information.
#include "fbx/import/importer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/core/path_utils.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/stream.h"
#include "fbx/import/io_plugin_registry.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx5/fbx5_reader.h"
#include "fbx/readers/fbx6/fbx6_reader.h"
#include "fbx/readers/fbx7/fbx7_reader.h"
#include "fbx/scene/document.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/scripted_reader.h"

using namespace fbx;
using fbxtest::Record;

namespace {

using fbxtest::Encoding;

// Writes a small file whose header and container carry the same version. The running counter keeps
// names apart, as the binary and ASCII files of one version would otherwise overwrite each other.
// The identity records go into binary files only.
std::string WriteFixture(uint32_t version, Encoding encoding = Encoding::Binary) {
    static int counter = 0;
    std::vector<Record> top = {fbxtest::HeaderExtension(version)};
    if (encoding == Encoding::Binary)
        for (Record& r : fbxtest::IdentityRecords())
            top.push_back(std::move(r));
    const std::string name = "importer_" + std::to_string(version) + "_" + std::to_string(++counter) + ".fbx";
    return fbxtest::WriteTempFbx(name, top, version, encoding);
}

// A manager with the settings the import driver makes, and a document.
struct Model {
    // The order of the members matters: settings and document are created from the manager, and
    // members are initialised in the order of their declaration.
    FbxManager* manager = FbxManager::Create();
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    FbxDocument* document = FbxDocument::Create(manager, "My Document");
    Model() { manager->SetIOSettings(settings); }
    // Settings and document get no Destroy call of their own; they are left to the manager, as are
    // the documents and scenes the tests create on it.
    ~Model() { manager->Destroy(); }
    // A copy would destroy the same manager a second time.
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // The caller destroys the importer, usually before the model ends.
    FbxImporter* NewImporter() { return FbxImporter::Create(manager, ""); }
};

// The -1 defaults tell a version that was not written from the 0.0.0 an importer reports when it
// has none.
struct Version {
    int major = -1, minor = -1, revision = -1;
    bool operator==(const Version& o) const {
        return major == o.major && minor == o.minor && revision == o.revision;
    }
};

Version VersionOf(const FbxImporter& importer) {
    Version v;
    importer.GetFileVersion(v.major, v.minor, v.revision);
    return v;
}

// The first 20 bytes of a binary file: its header cut short.
std::vector<uint8_t> CutBinaryHeader() {
    // A binary FBX header has 27 bytes, with the version in the last four. The first 20 do not
    // even complete the signature.
    const std::vector<uint8_t> whole = fbxtest::WriteBinaryFbx({fbxtest::HeaderExtension(7400)});
    return std::vector<uint8_t>(whole.begin(), whole.begin() + 20);
}

// Returns the bytes and not a path, so that a test can store valid FBX content under a name with
// another extension.
std::vector<uint8_t> Binary6100() {
    fbxtest::BinaryOptions options;
    options.version = 6100;
    std::vector<Record> top = {fbxtest::HeaderExtension(6100)};
    for (Record& r : fbxtest::IdentityRecords())
        top.push_back(std::move(r));
    return fbxtest::WriteBinaryFbx(top, options);
}

std::string Text(const Version& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.revision);
}

} // namespace

// Each row gives one path and all that must follow from it: result, code, text, version and the
// kind of reader. The refused versions keep their number, while files that cannot be recognised
// report 0.0.0.
TEST(Importer, InitializeAnswersEveryKindOfFileWithItsStatus) {
    Model model;
    const std::string folderNamedFbx = fbxtest::TempDir() + "importer_folder.fbx";
    // The folder must exist for its row to differ from the missing file; both then fail with the
    // same text.
    ASSERT_TRUE(FbxPathUtils::Create(folderNamedFbx));
    struct Case {
        std::string what;
        std::string path;
        bool result;
        int code;
        std::string message;
        Version version;
        const char* reader; // "5", "6", "7" or "" for none
    };
    const std::string unexpected = "Unexpected file type";
    // The version number splits by digits: 9100 is 9 * 1000 + 1 * 100 and so reads 9.1.0. Version
    // 3000 is reported as 5.0.0 although the file stores 3000.
    const Case cases[] = {
        {"empty name", "", false, 1, "Uninitialized filename", {0, 0, 0}, ""},
        {"missing file", fbxtest::TempDir() + "importer_missing.fbx", false, 1, unexpected, {0, 0, 0}, ""},
        {"a folder", folderNamedFbx, false, 1, unexpected, {0, 0, 0}, ""},
        {"a text file",
         fbxtest::WriteTempFile("importer_text.fbx", std::string("just text\n")),
         false,
         1,
         unexpected,
         {0, 0, 0},
         ""},
        {"a cut binary header",
         fbxtest::WriteTempFile("importer_cut.fbx", CutBinaryHeader()),
         false,
         1,
         unexpected,
         {0, 0, 0},
         ""},
        {"5000", WriteFixture(5000), true, 0, "", {5, 0, 0}, "5"},
        {"5000 ascii", WriteFixture(5000, Encoding::Ascii), true, 0, "", {5, 0, 0}, "5"},
        {"3000 reads as 5.0.0", WriteFixture(3000), true, 0, "", {5, 0, 0}, "5"},
        {"6100", WriteFixture(6100), true, 0, "", {6, 1, 0}, "6"},
        {"6100 ascii", WriteFixture(6100, Encoding::Ascii), true, 0, "", {6, 1, 0}, "6"},
        {"7400", WriteFixture(7400), true, 0, "", {7, 4, 0}, "7"},
        {"7400 ascii", WriteFixture(7400, Encoding::Ascii), true, 0, "", {7, 4, 0}, "7"},
        {"8000",
         WriteFixture(8000),
         false,
         6,
         "FBX file version 8.0.0 is not supported in this product",
         {8, 0, 0},
         ""},
        {"8000 ascii",
         WriteFixture(8000, Encoding::Ascii),
         false,
         6,
         "FBX file version 8.0.0 is not supported in this product",
         {8, 0, 0},
         ""},
        {"9100",
         WriteFixture(9100),
         false,
         6,
         "FBX file version 9.1.0 is not supported in this product",
         {9, 1, 0},
         ""},
    };
    for (const Case& c : cases) {
        // A new importer for each row keeps the status and version of one file from hiding a value
        // the next one fails to set.
        FbxImporter* importer = model.NewImporter();
        ASSERT_NE(importer, nullptr);
        // The id -1 leaves the choice of the reader to the importer.
        EXPECT_EQ(importer->Initialize(c.path.c_str(), -1, model.settings), c.result) << c.what;
        EXPECT_EQ(importer->GetStatus().GetCode(), c.code) << c.what;
        EXPECT_EQ(std::string(importer->GetStatus().GetErrorString()), c.message) << c.what;
        EXPECT_EQ(VersionOf(*importer), c.version) << c.what << ": " << Text(VersionOf(*importer));
        FbxReader* reader = importer->GetReader();
        // A dynamic_cast of a null pointer gives null, so a missing reader passes through the
        // whole chain and ends as the empty string. A reader of some other class becomes "?",
        // which no row expects.
        const std::string kind = dynamic_cast<FbxFormat5Reader*>(reader)   ? "5"
                                 : dynamic_cast<FbxFormat6Reader*>(reader) ? "6"
                                 : dynamic_cast<FbxFormat7Reader*>(reader) ? "7"
                                                                           : (reader ? "?" : "");
        EXPECT_EQ(kind, c.reader) << c.what;
        if (reader) {
            // A successful Initialize leaves the file open, ready for Import.
            EXPECT_TRUE(reader->IsFileOpen()) << c.what;
        }
        EXPECT_EQ(importer->IsFBX(), true) << c.what; // every one of these names chose the FBX format
        importer->Destroy();
    }
}

TEST(Importer, TheReaderOf5FilesReadsScenesOnly) {
    Model model;
    const std::string path = WriteFixture(5000);
    FbxImporter* importer = model.NewImporter();
    ASSERT_TRUE(importer->Initialize(path.c_str(), -1, model.settings));
    // Initialize succeeds for the file, and the refusal comes at Import, where the target is first
    // known.
    EXPECT_FALSE(importer->Import(model.document));
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eFailure);
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "Document not supported");
    // The document still learns where it was to come from.
    ASSERT_NE(model.document->GetDocumentInfo(), nullptr);
    // The path is stored in its cleaned form, so the expected value goes through the same
    // function.
    EXPECT_EQ(model.document->GetDocumentInfo()->SrcDocumentUrl.Get<FbxString>(), FbxPathUtils::Clean(path));
    importer->Destroy();

    // The same file imports once the target is a scene, which shows that the refusal above is
    // about the document and not about the file.
    FbxScene* scene = FbxScene::Create(model.manager, "My Scene");
    importer = model.NewImporter();
    ASSERT_TRUE(importer->Initialize(path.c_str(), -1, model.settings));
    EXPECT_TRUE(importer->Import(scene)) << importer->GetStatus().GetErrorString();
    importer->Destroy();
}

TEST(Importer, AFailedInitializeImportsNothing) {
    Model model;
    FbxImporter* importer = model.NewImporter();
    const std::string path = WriteFixture(8000);
    EXPECT_FALSE(importer->Initialize(path.c_str(), -1, model.settings));
    // Import opens again, and fails again for the same reason.
    EXPECT_FALSE(importer->Import(model.document));
    // The code must be the specific one for the version and not a general failure caused by the
    // lack of an open reader.
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eInvalidFileVersion);
    EXPECT_EQ(importer->GetReader(), nullptr);
    importer->Destroy();
}

TEST(Importer, TheReaderIsChosenByIdOrByExtension) {
    Model model;
    // The script is shared with the scripted readers: the test sets in it how they behave and
    // reads from it what was done to them, such as how many were created.
    test::ReaderScript script;
    const test::ScriptedFormats formats = test::RegisterScriptedReader(*model.manager, script);
    // A negative id would mean a choice by extension, and the row that passes an id would then
    // test something else.
    ASSERT_GE(formats.fbxId, 0);
    const std::string fbxFile = WriteFixture(6100);
    // The content is no FBX data, so the file can open only through the scripted reader.
    const std::string scripted = fbxtest::WriteTempFile("importer_by_id.tst", std::string("anything"));
    struct Case {
        std::string path;
        int id;
        bool scripted; // the scripted reader, else an FBX reader
    };
    // The extension matches in upper case as well. A given id wins over the extension, which sends
    // a valid .fbx file to the scripted reader. An unknown extension or none at all falls back to
    // the FBX readers, which then go by the content.
    const Case cases[] = {
        {scripted, -1, true},
        {fbxtest::WriteTempFile("importer_upper.TST", std::string("x")), -1, true},
        {fbxFile, formats.fbxId, true}, // an id of 0 or more is used as it is
        {fbxFile, -1, false},
        {fbxtest::WriteTempFile("importer_unknown.xyz", Binary6100()), -1, false},
        {fbxtest::WriteTempFile("importer_no_dot", Binary6100()), -1, false},
    };
    for (const Case& c : cases) {
        // The counter keeps growing over the rows, so each row compares it with its value before
        // the call.
        const int before = script.created;
        FbxImporter* importer = model.NewImporter();
        EXPECT_TRUE(importer->Initialize(c.path.c_str(), c.id, model.settings)) << c.path;
        EXPECT_EQ(script.created > before, c.scripted) << c.path;
        // Every file in the other rows has version 6100, so the FBX reader can be told by its
        // class.
        EXPECT_EQ(dynamic_cast<FbxFormat6Reader*>(importer->GetReader()) != nullptr, !c.scripted) << c.path;
        importer->Destroy();
    }
}

TEST(Importer, AFormatWithoutAReaderOfItsOwnIsAnUnexpectedFileType) {
    Model model;
    // An FBX file by its content, but named as a format that has no reader.
    const std::string path = fbxtest::WriteTempFile("importer_model.OBJ", Binary6100());
    FbxImporter* importer = model.NewImporter();
    // The known extension settles the format before the content counts. Under the name
    // "importer_unknown.xyz" the same bytes open in the test above.
    EXPECT_FALSE(importer->Initialize(path.c_str(), -1, model.settings));
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eFailure);
    EXPECT_EQ(std::string(importer->GetStatus().GetErrorString()), "Unexpected file type");
    // Here the name chose a format that is not FBX, unlike the text file or the folder named .fbx,
    // which fail with the same text but count as FBX.
    EXPECT_FALSE(importer->IsFBX());
    // The bytes hold version 6100, yet none is reported, as no FBX reader was to be chosen.
    EXPECT_EQ(VersionOf(*importer), (Version{0, 0, 0}));
    // An id outside the table alike.
    EXPECT_FALSE(importer->Initialize(path.c_str(), 1000, model.settings));
    // An id that is out of range fails like a format without a reader and does not fall back to
    // the extension.
    EXPECT_EQ(std::string(importer->GetStatus().GetErrorString()), "Unexpected file type");
    importer->Destroy();
}

TEST(Importer, TheOpenRunsTheCountsPrescanAndCollectsWhatItFound) {
    Model model;
    test::ReaderScript script;
    // The counts are what the prescan will find; their sum, 3 + 2, becomes the total of the
    // progress.
    script.counts = {{"Model", 3}, {"Geometry", 2}};
    script.renderResolution = true;
    const test::ScriptedFormats formats = test::RegisterScriptedReader(*model.manager, script);
    const std::string path = fbxtest::WriteTempFile("importer_counts.tst", std::string("x"));
    FbxImporter* importer = model.NewImporter();
    ASSERT_TRUE(importer->Initialize(path.c_str(), -1, model.settings));
    // Equality, not a bit test: Initialize asks for the statistics and for no other prescan.
    EXPECT_EQ(script.openFlags, FbxReader::eParseForStatistics);
    EXPECT_EQ(script.openedName, path);
    EXPECT_FLOAT_EQ(importer->GetProgress().GetTotal(), 5.0f);
    // The script merely switches the resolution on. Camera name and width come from the reader and
    // must arrive in the header information that the importer keeps.
    const FbxIODefaultRenderResolution& resolution = importer->GetFileHeaderInfo()->mDefaultRenderResolution;
    EXPECT_TRUE(resolution.mIsOK);
    EXPECT_EQ(resolution.mCameraName, "Producer Perspective");
    EXPECT_DOUBLE_EQ(resolution.mResolutionW, 640.0);
    EXPECT_EQ(VersionOf(*importer), (Version{7, 4, 0}));
    // Both hold the caller's settings object itself, compared by address, so a change to it is
    // seen by importer and reader alike.
    EXPECT_EQ(importer->GetIOSettings(), model.settings);
    EXPECT_EQ(importer->GetReader()->GetIOSettings(), model.settings);
    (void)formats;
    importer->Destroy();
}

// Majors 1 to 4 become 5.0.0 as a whole: 4.9.9 loses its minor and revision too. Major 0 stays
// 0.0.0, and from 5 on the version passes unchanged, so 5.8.0 keeps its 8.
TEST(Importer, TheFileVersionReadsMajorsOneToFourAsFive) {
    Model model;
    test::ReaderScript script;
    test::RegisterScriptedReader(*model.manager, script);
    const std::string path = fbxtest::WriteTempFile("importer_version.tsn", std::string("x"));
    struct Case {
        Version stored, reported;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}}, {{1, 2, 3}, {5, 0, 0}}, {{3, 0, 1}, {5, 0, 0}}, {{4, 9, 9}, {5, 0, 0}},
        {{5, 8, 0}, {5, 8, 0}}, {{6, 1, 0}, {6, 1, 0}}, {{7, 5, 0}, {7, 5, 0}},
    };
    for (const Case& c : cases) {
        // The script must hold the version before Initialize, which opens the reader that reports
        // it.
        script.major = c.stored.major;
        script.minor = c.stored.minor;
        script.revision = c.stored.revision;
        FbxImporter* importer = model.NewImporter();
        ASSERT_TRUE(importer->Initialize(path.c_str(), -1, model.settings));
        EXPECT_EQ(VersionOf(*importer), c.reported) << Text(c.stored);
        importer->Destroy();
    }
}

// Here a reader accepts and opens the file, and the importer refuses it afterwards by the version
// the reader reports. In the first test the refusal comes with no reader chosen at all.
TEST(Importer, AnFbxReaderThatOpensAVersionOfEightOrMoreIsRefused) {
    Model model;
    test::ReaderScript script;
    test::RegisterScriptedReader(*model.manager, script);
    struct Case {
        const char* extension;
        int major;
        bool result;
    };
    // Only an FBX format's version is checked.
    const Case cases[] = {{"tst", 7, true}, {"tst", 8, false}, {"tst", 12, false}, {"tsn", 8, true}};
    for (const Case& c : cases) {
        script.major = c.major;
        // The name is the same for rows with the same extension; each row overwrites the file,
        // whose content does not matter to the scripted reader.
        const std::string path =
            fbxtest::WriteTempFile(std::string("importer_eight.") + c.extension, std::string("x"));
        FbxImporter* importer = model.NewImporter();
        EXPECT_EQ(importer->Initialize(path.c_str(), -1, model.settings), c.result) << c.extension << c.major;
        if (!c.result) {
            EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eInvalidFileVersion);
            // This text holds the major alone and spells "File" with a capital, unlike the one for
            // a version refused before a reader is chosen, "FBX file version 8.0.0 ...".
            EXPECT_EQ(std::string(importer->GetStatus().GetErrorString()),
                      "FBX File version " + std::to_string(c.major) + " is not supported in this product");
            // The reader did open, but a refused one is not kept. Its version stays readable, so a
            // caller can still say what the file was.
            EXPECT_EQ(importer->GetReader(), nullptr);
            EXPECT_EQ(VersionOf(*importer).major, c.major);
        }
        importer->Destroy();
    }
}

// Code and text set by the reader must pass through unchanged and not be replaced by the
// importer's own "Unexpected file type".
TEST(Importer, AReaderThatCannotOpenLeavesItsStatusAndNoReader) {
    Model model;
    test::ReaderScript script;
    script.openResult = false;
    script.openCode = FbxStatus::eInvalidFile;
    script.openMessage = "File is corrupted somewhere";
    test::RegisterScriptedReader(*model.manager, script);
    const std::string path = fbxtest::WriteTempFile("importer_no_open.tst", std::string("x"));
    FbxImporter* importer = model.NewImporter();
    EXPECT_FALSE(importer->Initialize(path.c_str(), -1, model.settings));
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eInvalidFile);
    EXPECT_EQ(std::string(importer->GetStatus().GetErrorString()), "File is corrupted somewhere");
    EXPECT_EQ(importer->GetReader(), nullptr);
    importer->Destroy();
}

// Import fills the document in two steps. The source path is set whether or not the read succeeds;
// title and media folder come from the header and arrive only with a successful read.
TEST(Importer, ImportGivesTheDocumentTheHeadersInformation) {
    Model model;
    test::ReaderScript script;
    script.sceneInfo = true;
    script.sceneTitle = "From the header";
    script.sceneEmbeddedUrl = "header/media";
    script.takeNames = {"Take 1", "Take 2"};
    script.currentTake = "Take 2";
    test::RegisterScriptedReader(*model.manager, script);
    const std::string path = fbxtest::WriteTempFile("importer_info.tst", std::string("x"));

    struct Case {
        const char* what;
        bool documentHasInfo;
        std::string documentEmbeddedUrl;
        bool readResult;
    };
    // A media folder the document already has wins over the one in the header, and an empty one is
    // replaced by it. A document without information gets a new object. In the last row the read
    // fails and the title has to stay empty.
    const Case cases[] = {
        {"own media folder", true, "own/media", true},
        {"no media folder of its own", true, "", true},
        {"no information at all", false, "", true},
        {"a failed read", true, "own/media", false},
    };
    for (const Case& c : cases) {
        // The readers follow the script, so it is set anew for each row before the import.
        script.readResult = c.readResult;
        FbxDocument* document = FbxDocument::Create(model.manager, c.what);
        if (c.documentHasInfo)
            document->GetDocumentInfo()->EmbeddedUrl.Set<FbxString>(c.documentEmbeddedUrl);
        else
            document->SetDocumentInfo(nullptr);
        FbxImporter* importer = model.NewImporter();
        ASSERT_TRUE(importer->Initialize(path.c_str(), -1, model.settings));
        EXPECT_EQ(importer->Import(document), c.readResult) << c.what;
        // Each import reads the header options once. The count is set back by hand, as the script
        // lives on through all rows.
        EXPECT_EQ(script.readOptions, 1);
        script.readOptions = 0;

        FbxDocumentInfo* info = document->GetDocumentInfo();
        // This stops the test before the pointer is used, above all in the row where the document
        // started with none.
        ASSERT_NE(info, nullptr) << c.what;
        EXPECT_EQ(info->SrcDocumentUrl.Get<FbxString>(), FbxPathUtils::Clean(path)) << c.what;
        if (c.readResult) {
            EXPECT_EQ(info->mTitle, "From the header") << c.what;
            // For "own/media" the document's value is expected, for the two rows with an empty one
            // "header/media".
            EXPECT_EQ(info->EmbeddedUrl.Get<FbxString>(),
                      c.documentEmbeddedUrl.empty() ? "header/media" : c.documentEmbeddedUrl)
                << c.what;
        } else {
            EXPECT_EQ(info->mTitle, "") << c.what;
            EXPECT_EQ(std::string(importer->GetStatus().GetErrorString()), "scripted read failure");
        }
        // The header's takes and current take, copied.
        ASSERT_EQ(importer->GetTakeCount(), 2) << c.what;
        EXPECT_EQ(importer->GetTakeInfo(1)->mName, "Take 2");
        // An index equal to the count is past the end and gives null.
        EXPECT_EQ(importer->GetTakeInfo(2), nullptr);
        EXPECT_EQ(importer->GetCurrentTakeName(), "Take 2");
        // Compared by address: the reader reports to the importer's own progress object, not to a
        // copy.
        EXPECT_EQ(script.progress, &importer->GetProgress());
        importer->Destroy();
    }
}

// Result and status can part ways here. The header options fail and leave "Unknown error", but the
// read still runs and its success is what Import returns, so a caller has to go by the result.
TEST(Importer, HeaderOptionsThatCannotBeReadLeaveTheReadToDecide) {
    Model model;
    test::ReaderScript script;
    script.readOptionsResult = false;
    const test::ScriptedFormats formats = test::RegisterScriptedReader(*model.manager, script);
    const std::string path = fbxtest::WriteTempFile("importer_options.tst", std::string("x"));
    FbxImporter* importer = model.NewImporter();
    ASSERT_TRUE(importer->Initialize(path.c_str(), formats.fbxId, model.settings));
    EXPECT_TRUE(importer->Import(model.document));
    // The read must take place once in spite of the failed options.
    EXPECT_EQ(script.reads, 1);
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eFailure);
    EXPECT_EQ(std::string(importer->GetStatus().GetErrorString()), "Unknown error");
    // The takes come with the header options, so there are none without them.
    EXPECT_EQ(importer->GetTakeCount(), 0);
    importer->Destroy();

    // A format that is not FBX reads no header options at all.
    importer = model.NewImporter();
    // The file is still named .tst; the id alone makes this the other format. As no options are
    // read, the failing switch in the script has no effect and the status stays 0.
    ASSERT_TRUE(importer->Initialize(path.c_str(), formats.otherId, model.settings));
    EXPECT_TRUE(importer->Import(model.document));
    EXPECT_EQ(importer->GetStatus().GetCode(), 0);
    importer->Destroy();
}

TEST(Importer, TheEmbeddingFolderGoesToTheReaderBeforeTheRead) {
    Model model;
    test::ReaderScript script;
    test::RegisterScriptedReader(*model.manager, script);
    const std::string path = fbxtest::WriteTempFile("importer_embedding.tst", std::string("x"));
    FbxImporter* importer = model.NewImporter();
    ASSERT_TRUE(importer->Initialize(path.c_str(), -1, model.settings));
    // The folder is set between Initialize and Import. The reader exists by then, so the importer
    // has to hand the folder on before it starts the read.
    importer->SetEmbeddingExtractionFolder("/media/here");
    EXPECT_TRUE(importer->Import(model.document));
    EXPECT_EQ(script.embeddingFolder, "/media/here");
    importer->Destroy();
}

// A throwing reader must show as a false result with the code for insufficient memory, both at the
// open and at the read, on the caller's thread and on a second one.
TEST(Importer, NoExceptionLeavesTheImporter) {
    Model model;
    test::ReaderScript script;
    test::RegisterScriptedReader(*model.manager, script);
    const std::string path = fbxtest::WriteTempFile("importer_throw.tst", std::string("x"));

    script.throwAtOpen = true;
    FbxImporter* importer = model.NewImporter();
    EXPECT_FALSE(importer->Initialize(path.c_str(), -1, model.settings));
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eInsufficientMemory);
    importer->Destroy();

    script.throwAtOpen = false;
    // The open has to succeed first, since the read is not reached otherwise.
    script.throwAtRead = true;
    importer = model.NewImporter();
    ASSERT_TRUE(importer->Initialize(path.c_str(), -1, model.settings));
    EXPECT_FALSE(importer->Import(model.document));
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eInsufficientMemory);
    EXPECT_EQ(std::string(importer->GetStatus().GetErrorString()), "Insufficient memory");
    // The same on a thread of its own.
    ASSERT_TRUE(importer->Import(model.document, true));
    // Starts as true so that the false expected at the end can only have been written by
    // IsImporting.
    bool result = true;
    // IsImporting is true while the thread runs and gives the result of the import once it is
    // done. Yielding leaves the processor to that thread.
    while (importer->IsImporting(result))
        std::this_thread::yield();
    EXPECT_FALSE(result);
    importer->Destroy();
}

// A true result of a non-blocking Import says that the import began and not that it succeeded.
// Success or failure of the read is known from IsImporting alone, after the loop.
TEST(Importer, ANonBlockingImportEndsWithTheResultOfTheRead) {
    Model model;
    test::ReaderScript script;
    test::RegisterScriptedReader(*model.manager, script);
    const std::string path = fbxtest::WriteTempFile("importer_thread.tst", std::string("x"));
    for (bool readResult : {true, false}) {
        script.readResult = readResult;
        // Set back for each round so that the count below covers the two imports of this round.
        script.reads = 0;
        FbxImporter* importer = model.NewImporter();
        ASSERT_TRUE(importer->Initialize(path.c_str(), -1, model.settings));
        ASSERT_TRUE(importer->Import(model.document, true));
        // A second import waits for the first instead of running beside it.
        ASSERT_TRUE(importer->Import(model.document, true));
        // Starts as the opposite of what is expected, so the check fails if IsImporting does not
        // write it.
        bool result = !readResult;
        while (importer->IsImporting(result))
            std::this_thread::yield();
        EXPECT_EQ(result, readResult);
        // Two reads show that the second import ran after waiting and was not dropped.
        EXPECT_EQ(script.reads, 2);
        importer->Destroy(); // waits for the thread, if it still ran
    }
}

// What one import leaves behind, such as takes, version, status and reader, must be gone after the
// next Initialize. The reused importer has to answer like one that was just created.
TEST(Importer, ImportersOneAfterTheOtherKnowNothingOfEachOther) {
    Model model;
    test::ReaderScript script;
    script.takeNames = {"Take"};
    script.sceneInfo = true;
    script.currentTake = "Take";
    test::RegisterScriptedReader(*model.manager, script);
    const std::string scripted = fbxtest::WriteTempFile("importer_row.tst", std::string("x"));
    const std::string tooNew = WriteFixture(8000);
    const std::string legacy = WriteFixture(6100);

    // One importer initialised again and again, and new importers, alike.
    FbxImporter* reused = model.NewImporter();
    // Within a round every kind of file follows another kind, and the second round adds the step
    // from a scripted file to the same file again.
    for (int round = 0; round < 2; ++round) {
        // The loop runs over addresses, so the checks below can tell the files apart by comparing
        // pointers.
        for (const std::string* path : {&scripted, &tooNew, &legacy, &scripted}) {
            FbxImporter* fresh = model.NewImporter();
            for (FbxImporter* importer : {reused, fresh}) {
                const bool opened = importer->Initialize(path->c_str(), -1, model.settings);
                EXPECT_EQ(opened, path != &tooNew);
                // After an imported scripted file the reused importer held one take. Initialize
                // has to clear it, also when it then fails.
                EXPECT_EQ(importer->GetTakeCount(), 0);
                EXPECT_EQ(importer->GetCurrentTakeName(), "");
                if (path == &tooNew) {
                    EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eInvalidFileVersion);
                    EXPECT_EQ(VersionOf(*importer), (Version{8, 0, 0}));
                } else {
                    EXPECT_EQ(importer->GetStatus().GetCode(), 0);
                    // The scripted reader reports 7.4.0 unless told otherwise, so a version left
                    // over from the legacy file would show here.
                    EXPECT_EQ(VersionOf(*importer),
                              path == &legacy ? (Version{6, 1, 0}) : (Version{7, 4, 0}));
                }
                // The import is what fills the takes, and so gives the next Initialize something
                // to clear.
                if (path == &scripted) {
                    EXPECT_TRUE(importer->Import(model.document));
                    EXPECT_EQ(importer->GetTakeCount(), 1);
                }
            }
            // The fresh importer serves one file; the reused one lives on until the end.
            fresh->Destroy();
        }
    }
    reused->Destroy();
}

TEST(Importer, SettingsOfItsOwnGoWithTheImporter) {
    Model model;
    const std::string path = WriteFixture(6100);
    // An object that holds the importer's own settings as its source sees
    // them go: a destroyed object leaves every connection.
    FbxObject* watcher = FbxObject::Create(model.manager, "watcher");
    FbxImporter* importer = model.NewImporter();
    // Without settings in the call the importer makes its own and has to release them itself.
    ASSERT_TRUE(importer->Initialize(path.c_str()));
    FbxIOSettings* own = importer->GetIOSettings();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, model.settings);
    EXPECT_EQ(own->GetName(), std::string("IOSRoot"));
    // The importer's own settings already hold the import options, so a reader can look them up
    // without any set up by the caller.
    EXPECT_TRUE(own->GetProperty("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name").IsValid());
    // The connection makes the end of the settings visible without touching a pointer that may be
    // gone: the count drops to 0 once they are destroyed.
    watcher->ConnectSrcObject(own);
    // Initialised again with the caller's settings: its own go.
    ASSERT_TRUE(importer->Initialize(path.c_str(), -1, model.settings));
    EXPECT_EQ(watcher->GetSrcObjectCount(), 0);
    EXPECT_EQ(importer->GetIOSettings(), model.settings);

    // Own settings once more, this time to see them go with Destroy. The caller's are connected
    // beside them, and of the two one must remain.
    ASSERT_TRUE(importer->Initialize(path.c_str()));
    watcher->ConnectSrcObject(importer->GetIOSettings());
    watcher->ConnectSrcObject(model.settings);
    importer->Destroy();
    ASSERT_EQ(watcher->GetSrcObjectCount(), 1); // the caller's stay
    EXPECT_EQ(watcher->GetSrcObject(0), model.settings);
}

namespace {

// A stream with no data. It opens and closes, returns 0 bytes for each read, and carries the id of
// the reader it wants, which is all the importer needs before the scripted reader takes over.
class NoStream : public FbxStream {
public:
    explicit NoStream(int readerId) : readerId_(readerId) {}
    bool Open(void*) override { return true; }
    bool Close() override { return true; }
    void Seek(const int64_t&, const int&) override {}
    int64_t GetPosition() const override { return 0; }
    int Read(void*, int) const override { return 0; }
    char* ReadString(char*, int, bool) override { return nullptr; }
    int Write(const void*, int) override { return 0; }
    int GetReaderID() const override { return readerId_; }
    int GetError() const override { return 0; }
    void ClearError() override {}

private:
    int readerId_;
};

} // namespace

TEST(Importer, AStreamNeedsAReaderThatReadsStreams) {
    Model model;
    test::ReaderScript script;
    const test::ScriptedFormats formats = test::RegisterScriptedReader(*model.manager, script);
    // The stream is built with the id of the scripted FBX format. The calls below pass -1, so this
    // id decides.
    NoStream stream(formats.fbxId);

    FbxImporter* importer = model.NewImporter();
    // A null stream gets the same text as an empty file name.
    EXPECT_FALSE(importer->InitializeFromStream(nullptr, nullptr, -1, model.settings));
    EXPECT_EQ(std::string(importer->GetStatus().GetErrorString()), "Uninitialized filename");

    // The stream names its reader; this one reads no streams and stays.
    EXPECT_FALSE(importer->InitializeFromStream(&stream, nullptr, -1, model.settings));
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eFailure);
    EXPECT_EQ(std::string(importer->GetStatus().GetErrorString()), "Reader doesn't support streams");
    // The reader was created and then found unable to read streams. Unlike a reader that fails to
    // open, it stays in the importer.
    EXPECT_NE(importer->GetReader(), nullptr);
    // The refusal comes before any attempt to open.
    EXPECT_EQ(script.opens, 0);

    // The same importer is used again, so this also shows that the failed attempt does not stand
    // in the way of the next.
    script.supportsStreams = true;
    EXPECT_TRUE(importer->InitializeFromStream(&stream, nullptr, -1, model.settings));
    EXPECT_EQ(importer->GetStream(), &stream);
    // A stream has no path, so the reader is given this fixed text as the name.
    EXPECT_EQ(script.openedName, "(stream)");
    EXPECT_TRUE(importer->Import(model.document));
    importer->Destroy();
}

// The importer works inside a parser that someone else opened and placed in a block. It has to
// read the block's models into a scene and leave the parser where it was, so that the caller can
// read on.
TEST(Importer, AnEmbeddedDocumentIsASceneReadFromTheBlockOfAnOpenParser) {
    Model model;
    FbxImporter* importer = model.NewImporter();
    // The missing parser is reported ahead of the unsuitable document, which gives "Unknown error"
    // further down.
    EXPECT_FALSE(importer->ImportEmbeddedDocument(model.document, nullptr));
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eFailure);
    EXPECT_EQ(std::string(importer->GetStatus().GetErrorString()), "File not created");

    // A parser without a file reads nothing.
    FbxScene* scene = FbxScene::Create(model.manager, "Pose Scene");
    FbxStatus status;
    // The parser reports into the status it is given, which is therefore declared before it and
    // shared by all parsers of this test.
    FbxIO closed(status);
    EXPECT_FALSE(importer->ImportEmbeddedDocument(scene, &closed));
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eFailure);
    EXPECT_EQ(std::string(importer->GetStatus().GetErrorString()), "Unknown error");

    // A block of an open file holds the document's models, linked by name.
    Record block{"PoseScene",
                 {},
                 {Record{"Model",
                         {fbxtest::Value::String("Model::Hips")},
                         {{"Version", {fbxtest::Value::I32(194)}},
                          {"Children", {fbxtest::Value::String("Model::Knee")}}}},
                  Record{"Model",
                         {fbxtest::Value::String("Model::Knee")},
                         {{"Version", {fbxtest::Value::I32(194)}}}}}};
    for (Encoding encoding : {Encoding::Binary, Encoding::Ascii}) {
        const char* what = encoding == Encoding::Binary ? "binary" : "ascii";
        // The block stands at the top level, next to the header, where the parser finds it by its
        // name.
        std::vector<Record> top = {fbxtest::HeaderExtension(5000), block};
        const std::string name = std::string("importer_embedded_") + what + ".fbx";
        std::string path;
        if (encoding == Encoding::Binary) {
            fbxtest::BinaryOptions options;
            // The version in the container must match the 5000 in the header record, as the
            // default of the options may be another one.
            options.version = 5000;
            path = fbxtest::WriteTempFile(name, fbxtest::WriteBinaryFbx(top, options));
        } else {
            fbxtest::AsciiOptions options;
            options.version = 5000;
            path = fbxtest::WriteTempFile(name, fbxtest::WriteAsciiFbx(top, options));
        }
        FbxIO parser(status);
        // The order is fixed: open the file, enter its main section, then the field, then the
        // block of the field. The embedded import expects to start inside that block.
        ASSERT_TRUE(parser.ProjectOpen(path.c_str())) << what;
        ASSERT_TRUE(parser.ProjectOpenMainSection()) << what;
        parser.SetOldFormatFlag(true);
        ASSERT_TRUE(parser.FieldReadBegin("PoseScene")) << what;
        ASSERT_TRUE(parser.FieldReadBlockBegin()) << what;

        // With a good parser the refusal now comes from the target, a plain document where a scene
        // is needed. The import that follows uses the same parser, so the refusal must not move
        // it.
        EXPECT_FALSE(importer->ImportEmbeddedDocument(model.document, &parser)) << what;
        EXPECT_EQ(std::string(importer->GetStatus().GetErrorString()), "Unknown error") << what;
        ASSERT_TRUE(importer->ImportEmbeddedDocument(scene, &parser)) << what;
        // The search covers direct children of the root only, and the name has lost its "Model::"
        // prefix on the way in.
        FbxNode* hips = scene->GetRootNode()->FindChild("Hips", false);
        ASSERT_NE(hips, nullptr) << what;
        // Knee is a model of the same block, but its link moves it below Hips. A second child of
        // the root would mean that the link was missed.
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 1) << what;
        ASSERT_EQ(hips->GetChildCount(), 1) << what;
        EXPECT_STREQ(hips->GetChild(0)->GetName(), "Knee") << what;
        // The caller's parser stays open, in the block it was in.
        EXPECT_EQ(parser.ProjectGetCurrentSection(), 0) << what;
        // Both models can still be counted, so the parser is in the block and the import has not
        // used up its fields.
        EXPECT_EQ(parser.FieldGetCount("Model"), 2) << what;
        // Block and field are closed in the reverse order of their opening, and by the caller, who
        // opened them.
        parser.FieldReadBlockEnd();
        parser.FieldReadEnd();
        EXPECT_TRUE(parser.ProjectClose()) << what;
    }
    importer->Destroy();
}
