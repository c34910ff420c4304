// The 5.x reader's open and close, and the rule that picks the layout of a
// 5.x file.
#include "fbx/readers/fbx5/fbx5_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/file_base.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/io_test_objects.h"

using namespace fbx;
using fbxtest::Record;
using fbxtest::Value;

namespace {

using fbxtest::Encoding;

// Writes a small file with one model and returns its path. The counter gives each call a name of
// its own, so files of the same version and different encodings or records don't overwrite each
// other.
std::string Write(uint32_t version, Encoding encoding, bool withDefinitions) {
    static int counter = 0;
    std::vector<Record> top = {fbxtest::HeaderExtension(version)};
    if (withDefinitions)
        top.push_back({"Definitions", {}, {{"Version", {Value::I32(100)}}}});
    top.push_back({"Model", {Value::String("Model::Cube")}, {{"Version", {Value::I32(232)}}}});
    const std::string name = "fbx5_" + std::to_string(version) + "_" + std::to_string(++counter) + ".fbx";
    return fbxtest::WriteTempFbx(name, top, version, encoding);
}

// Each NewReader call makes a new importer and points the member at it, and the reader reports
// into that importer's status. Tests must therefore look at the status before they make another
// reader.
struct Fbx5 : ::testing::Test {
    std::unique_ptr<FbxFormat5Reader> NewReader() {
        importer = model.NewImporter();
        return std::make_unique<FbxFormat5Reader>(*model.manager, importer, 0, importer->GetStatus());
    }
    test::IoTestModel model;
    test::TestImporter* importer = nullptr;
};

} // namespace

TEST(Fbx5Layout, TheVersionAndDefinitionsChooseTheLayout) {
    struct Case {
        int major, minor, revision;
        bool definitions;
        bool old;
    };
    // Below 5.8.0 the layout is old even with "Definitions", and from 5.8.1 on it is the later one
    // even without. Only at exactly 5.8.0 does the section decide: with it the later layout,
    // without it the old one.
    const Case cases[] = {
        {4, 9, 9, true, true},   {5, 0, 0, true, true},   {5, 7, 99, true, true},
        {5, 8, 0, false, true},  {5, 8, 0, true, false},  {5, 8, 1, false, false},
        {5, 9, 0, false, false}, {6, 0, 0, false, false}, {3, 0, 0, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FbxFormat5Reader::UsesOldLayout(c.major, c.minor, c.revision, c.definitions), c.old)
            << c.major << "." << c.minor << "." << c.revision << (c.definitions ? " with" : " without");
}

TEST_F(Fbx5, OpenFilesGetTheirLayout) {
    struct Case {
        uint32_t version;
        bool definitions;
        bool old;
    };
    const Case cases[] = {{5800, true, false}, {5800, false, true}, {5801, false, false},
                          {5700, true, true},  {4000, false, true}, {5000, true, true}};
    for (Encoding encoding : {Encoding::Binary, Encoding::Ascii})
        for (const Case& c : cases)
            for (bool mainSectionOpen : {false, true}) {
                const std::string what = std::to_string(c.version) + (c.definitions ? " with" : " without") +
                                         (encoding == Encoding::Ascii ? " ascii" : " binary") +
                                         (mainSectionOpen ? ", main section open" : "");
                auto reader = NewReader();
                ASSERT_TRUE(reader->FileOpen(Write(c.version, encoding, c.definitions).c_str()))
                    << what << ": " << importer->GetStatus().GetErrorString();
                FbxIO& io = *reader->GetParser();
                // The flag starts at the opposite of the expected answer, so the check fails if
                // the rule leaves it untouched.
                io.SetOldFormatFlag(!c.old);
                if (mainSectionOpen) {
                    ASSERT_TRUE(io.ProjectOpenMainSection()) << what;
                }
                // The rule is told whether the main section is already open, and must leave the
                // file as it found it: section 0 still current if it was open, -1 for none if it
                // was not.
                reader->ApplyOldLayoutRule(mainSectionOpen);
                EXPECT_EQ(io.GetOldFormatFlag(), c.old) << what;
                EXPECT_EQ(io.ProjectGetCurrentSection(), mainSectionOpen ? 0 : -1) << what;
            }
}

TEST_F(Fbx5, OpenVersionAndClose) {
    for (Encoding encoding : {Encoding::Binary, Encoding::Ascii}) {
        auto reader = NewReader();
        ASSERT_TRUE(reader->FileOpen(Write(5800, encoding, true).c_str()));
        EXPECT_TRUE(reader->IsFileOpen());
        int major = 0, minor = 0, revision = 0;
        ASSERT_TRUE(reader->GetVersion(major, minor, revision));
        EXPECT_EQ(major, 5);
        EXPECT_EQ(minor, 8);
        EXPECT_EQ(revision, 0);
        EXPECT_TRUE(reader->FileClose());
        EXPECT_FALSE(reader->IsFileOpen());
        // Closing forgets the version: the call fails and sets major back to 0 instead of leaving
        // the 5 read before.
        EXPECT_FALSE(reader->GetVersion(major, minor, revision));
        EXPECT_EQ(major, 0);
    }
}

TEST_F(Fbx5, FailuresOfOpenAndClose) {
    auto reader = NewReader();
    // Closing without an open file is a failure and reports the general error code.
    EXPECT_FALSE(reader->FileClose());
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eFailure);
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "Unknown error");

    // A refused file leaves no open file, but its refused version is known.
    fbxtest::BinaryOptions seven;
    // A well-formed file of 7.4, so that the version alone is the reason for the refusal.
    seven.version = 7400;
    const std::string path = fbxtest::WriteTempFile(
        "fbx5_refused.fbx", fbxtest::WriteBinaryFbx({fbxtest::HeaderExtension(7400)}, seven));
    EXPECT_FALSE(reader->FileOpen(path.c_str()));
    EXPECT_FALSE(reader->IsFileOpen());
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eInvalidFileVersion);
    int major = 0, minor = 0, revision = 0;
    EXPECT_TRUE(reader->GetVersion(major, minor, revision));
    EXPECT_EQ(major, 7);

    // From here on no file is open. The calls must fail in an orderly way, and the take list must
    // be an empty list, not a null pointer.
    EXPECT_FALSE(reader->ReadDocument(nullptr));
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "Invalid document handle");
    // Starts at 9 so that the reset to 0 by the failing call can be seen.
    int timeMode = 9;
    EXPECT_FALSE(reader->GetFrameRate(timeMode));
    EXPECT_EQ(timeMode, 0);
    EXPECT_FALSE(reader->GetAxisInfo(nullptr, nullptr));
    EXPECT_TRUE(reader->GetTakeInfo()->empty());
}

TEST_F(Fbx5, OpensOnAFileObject) {
    auto reader = NewReader();
    // The file object is opened by the caller and handed over by pointer. It is declared after the
    // reader and so destroyed before it, which is why the reader is closed within the test, while
    // the file still exists.
    FbxFileBase file;
    ASSERT_TRUE(file.Open(Write(5000, Encoding::Binary, false).c_str(), FbxFileBase::eReadOnly, true));
    ASSERT_TRUE(reader->FileOpenStream(&file));
    int major = 0, minor = 0, revision = 0;
    ASSERT_TRUE(reader->GetVersion(major, minor, revision));
    EXPECT_EQ(major, 5);
    EXPECT_TRUE(reader->FileClose());
}
