// The FBX reader format's choice of reader: the probes 5.x, 6.x, 7.x in
// turn decide by the file's major version; a file no reader reads keeps
// the reason in the importer's status.
#include "fbx/import/fbx_reader_choice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fbx/core/status.h"
#include "fbx/fileio/file_base.h"
#include "fbx/fileio/stream.h"
#include "fbx/import/io_plugin_registry.h"
#include "fbx/readers/fbx5/fbx5_reader.h"
#include "fbx/readers/fbx6/fbx6_reader.h"
#include "fbx/readers/fbx7/fbx7_reader.h"
#include "tests/support/bytes_stream.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/io_test_objects.h"

using namespace fbx;
using fbxtest::Record;
using fbxtest::Value;

namespace {

using fbxtest::Encoding;

// Writes a temporary file that starts with a header extension record, followed by the body
// records, and returns its path. The version goes both into that record and to the writer, so the
// two agree.
std::string WriteFixture(uint32_t version, Encoding encoding, std::vector<Record> body = {}) {
    static int counter = 0;
    std::vector<Record> top = {fbxtest::HeaderExtension(version)};
    for (Record& r : body)
        top.push_back(std::move(r));
    // The counter keeps names apart within one run: version 6100 written as binary and then as
    // ASCII gives two files instead of one overwriting the other.
    const std::string name = "choice_" + std::to_string(version) + "_" + std::to_string(++counter) + ".fbx";
    return fbxtest::WriteTempFbx(name, top, version, encoding);
}

// What the choice made of one file.
struct Outcome {
    std::string reader; // "5", "6", "7" or "" for none
    bool open = false;  // the chosen reader left open
    int code = 0;
    std::string message;
    // The three numbers below mean something only when this is true; otherwise they may still hold
    // their initial zeros.
    bool versionKnown = false;
    int major = 0, minor = 0, revision = 0;
};

// Runs the registry's choice for format 0 on the path and copies out what the tests compare. The
// concrete reader type is found by dynamic_cast, and a null reader fails all three casts, which
// leaves the name empty. Everything is copied before the reader and importer go, so the Outcome
// depends on neither.
Outcome Choose(test::IoTestModel& model, const std::string& path) {
    test::TestImporter* importer = model.NewImporter(path);
    std::unique_ptr<FbxReader> reader(
        model.manager->GetIOPluginRegistry()->CreateReader(*model.manager, *importer, 0));
    Outcome o;
    if (dynamic_cast<FbxFormat5Reader*>(reader.get()))
        o.reader = "5";
    else if (dynamic_cast<FbxFormat6Reader*>(reader.get()))
        o.reader = "6";
    else if (dynamic_cast<FbxFormat7Reader*>(reader.get()))
        o.reader = "7";
    o.open = reader && reader->IsFileOpen();
    o.code = importer->GetStatus().GetCode();
    o.message = importer->GetStatus().GetErrorString();
    o.versionKnown = importer->GetProbedFileVersion(o.major, o.minor, o.revision);
    // The reader goes before the importer because it reports into the importer's own status object
    // and must not outlive it.
    reader.reset();
    importer->Destroy();
    return o;
}

} // namespace

TEST(ReaderChoice, TheMajorVersionDecidesTheReader) {
    test::IoTestModel model;
    struct Case {
        uint32_t version;
        const char* reader;
    };
    // The 5.x reader also takes versions below 5, as 3000 shows, so its range has no lower limit
    // at 5000.
    const Case cases[] = {{3000, "5"}, {5000, "5"}, {5800, "5"}, {6100, "6"}};
    for (Encoding encoding : {Encoding::Binary, Encoding::Ascii})
        for (const Case& c : cases) {
            const Outcome o = Choose(model, WriteFixture(c.version, encoding));
            const std::string what =
                std::to_string(c.version) + (encoding == Encoding::Ascii ? " ascii" : " binary");
            EXPECT_EQ(o.reader, c.reader) << what;
            EXPECT_FALSE(o.open) << what; // the probes closed their files; the reader opens its own
            EXPECT_EQ(o.code, 0) << what << ": " << o.message;
            // A successful choice records no probed version on the importer; that is kept for
            // files refused because of their version.
            EXPECT_FALSE(o.versionKnown) << what;
        }
}

TEST(ReaderChoice, SevenFilesGetTheSevenReader) {
    test::IoTestModel model;
    for (Encoding encoding : {Encoding::Binary, Encoding::Ascii})
        for (uint32_t version : {7100u, 7400u, 7500u, 7700u}) {
            const Outcome o = Choose(model, WriteFixture(version, encoding));
            const std::string what =
                std::to_string(version) + (encoding == Encoding::Ascii ? " ascii" : " binary");
            EXPECT_EQ(o.reader, "7") << what;
            EXPECT_FALSE(o.open) << what; // the probe closed its file; the reader opens its own
            // The 5.x and 6.x probes refused the version; that is no failure once a reader is chosen.
            EXPECT_EQ(o.code, 0) << what << ": " << o.message;
            EXPECT_FALSE(o.versionKnown) << what;
        }
}

TEST(ReaderChoice, AVersionOfEightOrMoreKeepsItsRefusal) {
    test::IoTestModel model;
    for (Encoding encoding : {Encoding::Binary, Encoding::Ascii})
        for (uint32_t version : {8000u, 9100u}) {
            const Outcome o = Choose(model, WriteFixture(version, encoding));
            const std::string what =
                std::to_string(version) + (encoding == Encoding::Ascii ? " ascii" : " binary");
            EXPECT_EQ(o.reader, "") << what;
            EXPECT_EQ(o.code, FbxStatus::eInvalidFileVersion) << what;
            // The version number splits into major, minor and revision: 9100 gives 9100 / 1000 =
            // 9, 9100 % 1000 / 100 = 1 and 9100 % 100 = 0, so the message must contain "9.1.0".
            // Only this part is searched for, so the rest of the wording may change.
            const std::string text = std::to_string(version / 1000) + "." +
                                     std::to_string(version % 1000 / 100) + "." +
                                     std::to_string(version % 100);
            EXPECT_NE(o.message.find(text), std::string::npos) << what << ": " << o.message;
            // The numbers below are meaningful only if a version was recorded, so the test stops
            // here when none was.
            ASSERT_TRUE(o.versionKnown) << what;
            EXPECT_EQ(o.major, static_cast<int>(version / 1000)) << what;
            EXPECT_EQ(o.minor, static_cast<int>(version % 1000 / 100)) << what;
        }
}

TEST(ReaderChoice, FilesNoProbeOpensGiveNoReader) {
    test::IoTestModel model;
    const std::string notFbx = fbxtest::WriteTempFile("choice_not_fbx.fbx", std::string("hello\n"));
    // Two different failures: a path where no file exists, and a file that exists but holds plain
    // text.
    for (const std::string& path : {fbxtest::TempDir() + "choice_missing.fbx", notFbx}) {
        const Outcome o = Choose(model, path);
        EXPECT_EQ(o.reader, "") << path;
        EXPECT_NE(o.code, 0) << path;
        // The code must differ from the version refusal, since no version was read from these
        // files. Callers can thus tell an unreadable file from one that is too new.
        EXPECT_NE(o.code, FbxStatus::eInvalidFileVersion) << path;
        EXPECT_FALSE(o.versionKnown) << path;
    }
}

TEST(ReaderChoice, AReaderMadeForTheImporterTakesItsSettings) {
    test::IoTestModel model;
    test::TestImporter* importer = model.NewImporter(WriteFixture(6100, Encoding::Binary));
    // Calls the format's create function directly, without going through the registry as Choose
    // does.
    std::unique_ptr<FbxReader> reader(FbxReaderFbxCreate(*model.manager, *importer, 0, 0));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetIOSettings(), model.settings);
    // The addresses are compared, not the contents: reader and importer share one status object,
    // so an error raised by the reader shows up in the importer without being copied.
    EXPECT_EQ(&reader->GetStatus(), &importer->GetStatus());
    EXPECT_EQ(reader->GetReaderId(), 0);
    EXPECT_TRUE(reader->SupportsStreams());
}

namespace {

// Names the reader's generation by its concrete type, or "" for null or an unknown type. It only
// looks at the pointer; ownership stays with the caller.
std::string Generation(FbxReader* reader) {
    if (dynamic_cast<FbxFormat5Reader*>(reader))
        return "5";
    if (dynamic_cast<FbxFormat6Reader*>(reader))
        return "6";
    return dynamic_cast<FbxFormat7Reader*>(reader) ? "7" : "";
}

} // namespace

TEST(ReaderChoice, WithoutANameTheProbesReadTheImportersStreamOrFile) {
    test::IoTestModel model;
    struct Case {
        uint32_t version;
        const char* reader;
    };
    const Case cases[] = {{5800, "5"}, {6100, "6"}, {7400, "7"}};
    for (const Case& c : cases) {
        fbxtest::BinaryOptions options;
        options.version = c.version;
        const std::vector<uint8_t> bytes =
            fbxtest::WriteBinaryFbx({fbxtest::HeaderExtension(c.version)}, options);

        // The importer gets a plain pointer to this local stream, so the stream must outlive the
        // reader that may use it. The reader is therefore reset before the loop body ends.
        fbxtest::BytesStream stream(bytes);
        test::TestImporter* importer = model.NewImporter();
        importer->stream = &stream;
        std::unique_ptr<FbxReader> reader(FbxReaderFbxCreate(*model.manager, *importer, 0, 0));
        EXPECT_EQ(Generation(reader.get()), std::string(c.reader)) << c.version << " from a stream";
        reader.reset();

        // The same bytes now go to disk, so both halves of the loop differ only in where the
        // probes read from.
        const std::string path =
            fbxtest::WriteTempFile("choice_file_" + std::to_string(c.version) + ".fbx", bytes);
        FbxFileBase file;
        ASSERT_TRUE(file.Open(path.c_str(), FbxFileBase::eReadOnly, true));
        // The stream is cleared so that the open file object is the only source left, and a
        // correct choice must come from reading it.
        importer->stream = nullptr;
        importer->file = &file;
        reader.reset(FbxReaderFbxCreate(*model.manager, *importer, 0, 0));
        EXPECT_EQ(Generation(reader.get()), std::string(c.reader)) << c.version << " from a file object";
        // Unlike files given by name, which the probes open and close themselves, this one belongs
        // to the caller, and probing must leave it open.
        EXPECT_TRUE(file.IsOpen()) << c.version << ": the chosen reader still has the file to read";
        reader.reset();
        importer->Destroy();
    }
    // With neither a name nor a file nor a stream there is only the 7.x reader, to open later.
    test::TestImporter* importer = model.NewImporter();
    // With no source there is no version to probe, so the choice falls through to a reader that
    // has nothing open. It is declared after the model and is therefore destroyed before it.
    std::unique_ptr<FbxReader> seven(FbxReaderFbxCreate(*model.manager, *importer, 0, 0));
    EXPECT_NE(dynamic_cast<FbxFormat7Reader*>(seven.get()), nullptr);
    // The null check matters because the expectation above does not stop the test: without it, a
    // missing reader would crash here instead of being reported.
    EXPECT_FALSE(seven && seven->IsFileOpen());
}
