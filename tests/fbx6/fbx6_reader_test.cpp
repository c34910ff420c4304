// The 6.x reader's open: the parser, the prescans of the global settings and
// of the object counts, the header summary with its options and takes, the
// render resolution of the header, and closing.
#include "fbx/readers/fbx6/fbx6_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/import/io_settings.h"
#include "fbx/import/progress.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/global_settings.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/io_test_objects.h"

using namespace fbx;
using fbxtest::Record;
using fbxtest::Value;

namespace {

// Ends in the separator, so an option name can be appended directly.
constexpr const char kFbx[] = "Import|AdvOptGrp|FileFormat|Fbx|";

// Builds the full path of an option: "Template" becomes
// "Import|AdvOptGrp|FileFormat|Fbx|Template". The result is a temporary, so its c_str() may be
// used only within the same expression.
std::string Option(const char* name) { return std::string(kFbx) + name; }

using fbxtest::Encoding;

// Writes the records to a temporary file and returns its path. The extension sections carry the
// header summary in the tests that need one, and a version other than 6100 is used for the test of
// refused files.
std::string Write(const std::string& stem, std::vector<Record> top, Encoding encoding,
                  std::vector<fbxtest::Section> extensions = {}, uint32_t version = 6100) {
    // Shared by all tests of the process, so each call gets a new name, such as "counts_1.fbx" and
    // then "nocounts_2.fbx". A later write cannot replace a file that a reader still has open.
    static int counter = 0;
    const std::string name = stem + "_" + std::to_string(++counter) + ".fbx";
    return fbxtest::WriteTempFbx(name, top, version, encoding, std::move(extensions));
}

Record ObjectType(const char* name, int count) {
    return Record{"ObjectType", {Value::String(name)}, {{"Count", {Value::I32(count)}}}};
}

// The definitions claim two models and one geometry while "Objects" holds a single model. The two
// disagree on purpose of the checks: a count of 2 for "Model" can come only from the definitions,
// not from counting objects.
std::vector<Record> WithDefinitions() {
    return {fbxtest::HeaderExtension(6100),
            {"Definitions",
             {},
             {{"Version", {Value::I32(100)}},
              {"Count", {Value::I32(3)}},
              ObjectType("Model", 2),
              ObjectType("Geometry", 1),
              ObjectType("Material", 0)}},
            {"Objects", {}, {{"Model", {Value::String("Model::Cube"), Value::String("Mesh")}}}}};
}

using test::Counts;

// A time span is one record with two 64-bit values, start first.
Record Times(const char* name, int64_t start, int64_t stop) {
    return Record{name, {Value::I64(start), Value::I64(stop)}};
}

// `current` goes in unchecked, so a test can name a take that is not in the list. The takes follow
// in the order given, which matters where the first one is the fallback.
Record TakesBlock(const char* current, std::vector<Record> takes) {
    Record block{"Takes", {}, {{"Current", {Value::String(current)}}}};
    for (Record& t : takes)
        block.children.push_back(std::move(t));
    return block;
}

Record Take(const char* name, std::vector<Record> children) {
    return Record{"Take", {Value::String(name)}, std::move(children)};
}

// Readers report errors through the status of the importer they were made with, so the tests read
// failures from `importer`. The readers are locals of the test bodies and are gone before the
// fixture destroys `model` and its manager.
struct Fbx6 : ::testing::Test {
    // Points `importer` at a newly made one before building the reader on it and its status. After
    // a second call `importer` no longer belongs to the first reader, but the settings in `model`
    // stay the same for the whole test.
    std::unique_ptr<FbxFormat6Reader> NewReader() {
        importer = model.NewImporter();
        return std::make_unique<FbxFormat6Reader>(*model.manager, importer, 0, importer->GetStatus());
    }
    test::IoTestModel model;
    // Null until NewReader is called, and then the importer of the reader made last.
    test::TestImporter* importer = nullptr;
};

} // namespace

TEST_F(Fbx6, TheCountsPrescanReadsTheDefinitionsOncePerOpen) {
    for (Encoding encoding : {Encoding::Binary, Encoding::Ascii}) {
        const std::string path = Write("counts", WithDefinitions(), encoding);
        auto reader = NewReader();
        // The order is that of the definitions, and "Material" stays in the list although its
        // count is 0.
        const std::vector<std::pair<std::string, int>> expected = {
            {"Model", 2}, {"Geometry", 1}, {"Material", 0}};
        ASSERT_TRUE(reader->FileOpenWithFlags(path.c_str(), FbxReader::eParseForStatistics))
            << importer->GetStatus().GetErrorString();
        EXPECT_TRUE(reader->IsFileOpen());
        EXPECT_EQ(Counts(*reader), expected);
        // A second open of the same reader counts the file again, not twice.
        ASSERT_TRUE(reader->FileOpen(path.c_str()));
        // The reader was opened again without a FileClose between. Had the second pass added to
        // the first, "Model" would now stand at 4 or appear twice. FileOpen takes no flags, and
        // the counts are still there after it.
        EXPECT_EQ(Counts(*reader), expected);
        int major = 0, minor = 0, revision = 0;
        ASSERT_TRUE(reader->GetVersion(major, minor, revision));
        // The three parts put together again: 6 × 1000 + 1 × 100 + 0.
        EXPECT_EQ(major * 1000 + minor * 100 + revision, 6100);
        EXPECT_TRUE(reader->FileClose());
        EXPECT_FALSE(reader->IsFileOpen());
    }
}

TEST_F(Fbx6, WithoutTheCountsPrescanThereAreNoCounts) {
    const std::string path = Write("nocounts", WithDefinitions(), Encoding::Binary);
    auto reader = NewReader();
    ASSERT_TRUE(reader->FileOpenWithFlags(path.c_str(), 0));
    FbxIOReaderObjectTypeCounts counts;
    // An entry left from before, to show that GetStatistics empties the list even when it has
    // nothing to give and returns false.
    counts.Add("stale", 1);
    EXPECT_FALSE(reader->GetStatistics(&counts));
    EXPECT_EQ(counts.GetCount(), 0);
    // A null list is answered with false.
    EXPECT_FALSE(reader->GetStatistics(nullptr));
}

// The summary reaches three places: the import options, the object counts and the take list. The
// definitions are in the same file, so the test also shows how the two sources of counts are
// merged.
TEST_F(Fbx6, TheHeaderSummaryFillsTheOptionsCountsAndTakes) {
    // "Model" is 4 here but 2 in the definitions: the option takes the 4 and the object counts
    // keep the 2. "Character" is 0 and adds no entry to the counts, unlike a type with 0 in the
    // definitions.
    Record summary{"Summary",
                   {},
                   {{"Version", {Value::I32(101)}},
                    {"Template", {Value::Bool(true)}},
                    {"PasswordProtection", {Value::Bool(false)}},
                    {"ContentCount",
                     {},
                     {{"Model", {Value::I32(4)}},
                      {"Device", {Value::I32(1)}},
                      {"Character", {Value::I32(0)}},
                      {"Media", {Value::I32(2)}}}},
                    TakesBlock("Take 002", {Take("Take 001", {{"Comments", {Value::String("first")}},
                                                              Times("LocalTime", 0, 46186158000),
                                                              Times("ReferenceTime", 10, 20)}),
                                            Take("Take 002", {})})}};
    std::vector<Record> extension = fbxtest::IdentityRecords();
    extension.push_back(summary);
    const std::string path =
        Write("summary", WithDefinitions(), Encoding::Binary, {fbxtest::Section{extension}});

    auto reader = NewReader();
    FbxIOSettings& settings = *model.settings;
    ASSERT_TRUE(reader->FileOpenWithFlags(path.c_str(), FbxReader::eParseForStatistics))
        << importer->GetStatus().GetErrorString();
    // The fallback passed to each getter differs from the value expected, so an option that was
    // never set cannot pass by accident.
    EXPECT_TRUE(settings.GetBoolProp(Option("Template").c_str(), false));
    EXPECT_FALSE(settings.GetBoolProp(Option("Password_Enable").c_str(), true));
    EXPECT_EQ(settings.GetIntProp(Option("Model_Count").c_str(), -1), 4);
    EXPECT_EQ(settings.GetIntProp(Option("Device_Count").c_str(), -1), 1);
    EXPECT_EQ(settings.GetIntProp(Option("Media_Count").c_str(), -1), 2);
    // "Actor" is not in the summary's "ContentCount", yet its option reads 0 and not the fallback
    // of -1.
    EXPECT_EQ(settings.GetIntProp(Option("Actor_Count").c_str(), -1), 0);
    EXPECT_EQ(settings.GetStringProp(Option("Current_Take_Name").c_str(), ""), "Take 002");
    // "Model" is counted by the definitions already; the others join.
    EXPECT_EQ(Counts(*reader),
              (std::vector<std::pair<std::string, int>>{
                  {"Model", 2}, {"Geometry", 1}, {"Material", 0}, {"Device", 1}, {"Media", 2}}));

    const FbxTakeInfoArray* takes = reader->GetTakeInfo();
    ASSERT_NE(takes, nullptr);
    ASSERT_EQ(takes->size(), 2u);
    const FbxTakeInfo& first = *(*takes)[0];
    EXPECT_EQ(first.mName, "Take 001");
    // The summary gives no separate import name; it starts out equal to the take's name.
    EXPECT_EQ(first.mImportName, "Take 001");
    EXPECT_EQ(first.mDescription, "first");
    EXPECT_EQ(first.mLocalTimeSpan.GetStop(), FbxTime(46186158000));
    EXPECT_EQ(first.mReferenceTimeSpan.GetStart(), FbxTime(10));
    EXPECT_EQ((*takes)[1]->mName, "Take 002");
    // The second take has no "Comments" record, and its description is empty rather than carried
    // over from the first.
    EXPECT_EQ((*takes)[1]->mDescription, "");
}

// A current take that the list does not contain is replaced by the first take, and by an empty
// name when there are no takes.
TEST_F(Fbx6, TheCurrentTakeFallsBackToTheFirstTake) {
    struct Case {
        const char* what;
        std::vector<Record> takes;
        const char* current;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"current names no take", {Take("A", {}), Take("B", {})}, "Missing", "A"},
        {"current names the second", {Take("A", {}), Take("B", {})}, "B", "B"},
        {"no take at all", {}, "Missing", ""},
    };
    for (const Case& c : cases) {
        std::vector<Record> extension = fbxtest::IdentityRecords();
        extension.push_back(
            Record{"Summary", {}, {{"Version", {Value::I32(100)}}, TakesBlock(c.current, c.takes)}});
        const std::string path =
            Write("current", WithDefinitions(), Encoding::Binary, {fbxtest::Section{extension}});
        auto reader = NewReader();
        ASSERT_TRUE(reader->FileOpen(path.c_str())) << c.what;
        // The settings are shared by the cases, so each open has to overwrite the last value:
        // after "B" the third case must turn it into an empty string. The fallback "?" tells an
        // option that is not set from one that is empty.
        EXPECT_EQ(model.settings->GetStringProp(Option("Current_Take_Name").c_str(), "?"), c.expected)
            << c.what;
        EXPECT_EQ(reader->GetTakeInfo()->size(), c.takes.size()) << c.what;
    }
}

TEST_F(Fbx6, ATakeFileIsReadOnlyFromTheFilesFolder) {
    // The take file beside the FBX file, in a folder of its own.
    const std::string folder =
        "takefiles_" + std::to_string(reinterpret_cast<uintptr_t>(this) % 100000) + "/";
    // Written before the reader opens the scene, because the take file is read during that open.
    fbxtest::WriteTempFile(folder + "take.tak", std::string("Comments: \"from the take file\"\n"
                                                            "LocalTime: 5,6\n"));
    // Lies one folder above the scene, so both "../outside.tak" and the full path used below name
    // a file that exists. If either were followed, the description would read "outside", which
    // separates a refused path from one not found.
    fbxtest::WriteTempFile("outside.tak", std::string("Comments: \"outside\"\n"));
    std::vector<Record> extension = fbxtest::IdentityRecords();
    // One take for each kind of path: a plain name in the scene's folder, a relative path leading
    // out of it, an absolute path, and "CON", which Windows takes as the console and not as a
    // file.
    extension.push_back(Record{
        "Summary",
        {},
        {{"Version", {Value::I32(100)}},
         TakesBlock("Near",
                    {Take("Near", {{"FileName", {Value::String("take.tak")}}}),
                     Take("Far", {{"FileName", {Value::String("../outside.tak")}},
                                  {"Comments", {Value::String("in the main file")}}}),
                     Take("Rooted", {{"FileName", {Value::String(fbxtest::TempDir() + "outside.tak")}}}),
                     Take("Device", {{"FileName", {Value::String("CON")}},
                                     {"Comments", {Value::String("no device read")}}})})}});
    std::vector<Record> top = WithDefinitions();
    // The scene is written without the helper Write, which picks its own file name, because it has
    // to lie in the same folder as "take.tak". The version and the extension section are therefore
    // set by hand.
    fbxtest::BinaryOptions options;
    options.version = 6100;
    options.extensionSections = {fbxtest::Section{extension}};
    const std::string path =
        fbxtest::WriteTempFile(folder + "scene.fbx", fbxtest::WriteBinaryFbx(top, options));

    auto reader = NewReader();
    ASSERT_TRUE(reader->FileOpen(path.c_str()));
    const FbxTakeInfoArray& takes = *reader->GetTakeInfo();
    ASSERT_EQ(takes.size(), 4u);
    EXPECT_EQ(takes[0]->mDescription, "from the take file");
    // A take file outside the folder is not opened: a file of version 2000
    // or later keeps the values of its own block.
    EXPECT_EQ(takes[1]->mDescription, "in the main file");
    // "Rooted" has no "Comments" of its own to fall back on, so its description stays empty.
    EXPECT_EQ(takes[2]->mDescription, "");
    EXPECT_EQ(takes[3]->mDescription, "no device read");
}

TEST_F(Fbx6, TheHeaderRenderResolutionIsKept) {
    Record header = fbxtest::HeaderExtension(6100);
    header.children.push_back(Record{"CurrentCameraResolution",
                                     {},
                                     {{"CameraName", {Value::String("Producer Perspective")}},
                                      {"CameraResolutionMode", {Value::String("Fixed Resolution")}},
                                      {"CameraResolutionW", {Value::F64(640)}},
                                      {"CameraResolutionH", {Value::F64(480)}}}});
    // The file holds the header and nothing else: the open needs neither definitions nor objects.
    const std::string path = Write("resolution", {header}, Encoding::Binary);
    auto reader = NewReader();
    std::string camera = "untouched", mode = "untouched";
    double width = -1, height = -1;
    // Before an open there is no resolution to give. The call returns false and leaves its outputs
    // alone, which the starting values make visible.
    EXPECT_FALSE(reader->GetDefaultRenderResolution(camera, mode, width, height));
    EXPECT_EQ(camera, "untouched");
    ASSERT_TRUE(reader->FileOpen(path.c_str()));
    ASSERT_TRUE(reader->GetDefaultRenderResolution(camera, mode, width, height));
    EXPECT_EQ(camera, "Producer Perspective");
    EXPECT_EQ(mode, "Fixed Resolution");
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    // The values are stored in the importer's header record, not just in the reader.
    EXPECT_EQ(importer->header.mDefaultRenderResolution.mResolutionW, 640);

    // Without the importer's header record the reader uses one of its own.
    importer->useHeader = false;
    // NewReader assigns `importer` anew, so the flag is set again for the importer this reader
    // uses, and before the open that consults it.
    auto other = NewReader();
    importer->useHeader = false;
    ASSERT_TRUE(other->FileOpen(path.c_str()));
    EXPECT_TRUE(other->GetDefaultRenderResolution(camera, mode, width, height));
}

// One reader goes through all the failures in turn, so the steps depend on their order: each check
// relies on the state the one before it left behind.
TEST_F(Fbx6, FailuresOfOpenAndClose) {
    auto reader = NewReader();
    EXPECT_FALSE(reader->FileClose());
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eFailure);
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "File not opened");

    // The open fails, but the reader still has something to close. That is why the first FileClose
    // below succeeds and only the second reports false, while IsFileOpen is already false.
    EXPECT_FALSE(reader->FileOpen((fbxtest::TempDir() + "fbx6_missing.fbx").c_str()));
    EXPECT_FALSE(reader->IsFileOpen());
    EXPECT_NE(importer->GetStatus().GetCode(), 0);
    EXPECT_TRUE(reader->FileClose()); // the parser a failed open left goes
    EXPECT_FALSE(reader->FileClose());

    // A well-formed binary file whose version, 7400, is not one this reader takes. The open has to
    // fail with the version code and leave the file closed.
    const std::string seven = Write("seven", {fbxtest::HeaderExtension(7400)}, Encoding::Binary, {}, 7400);
    EXPECT_FALSE(reader->FileOpen(seven.c_str()));
    EXPECT_FALSE(reader->IsFileOpen());
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eInvalidFileVersion);

    // The null document is reported by its own message, although no file is open at this point
    // either.
    EXPECT_FALSE(reader->ReadDocument(nullptr));
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "Invalid document handle");
}

// Flags of 0 ask for no prescan, so this shows what each getter answers when it has nothing from
// the file.
TEST_F(Fbx6, AnswersBeforeAnyPrescan) {
    auto reader = NewReader();
    ASSERT_TRUE(reader->FileOpenWithFlags(Write("answers", WithDefinitions(), Encoding::Ascii).c_str(), 0));
    // Axes and unit start at values other than the ones expected, so Y up, right-handed and a
    // scale of 1.0 must have been written by GetAxisInfo. It returns true with these defaults,
    // whereas GetFrameRate returns false.
    FbxAxisSystem axis(FbxAxisSystem::eZAxis, FbxAxisSystem::eParityOdd, FbxAxisSystem::eLeftHanded);
    FbxSystemUnit unit(100.0);
    ASSERT_TRUE(reader->GetAxisInfo(&axis, &unit));
    EXPECT_EQ(axis, FbxAxisSystem::YUpRightHanded);
    EXPECT_EQ(unit.GetScaleFactor(), 1.0);
    EXPECT_FALSE(reader->GetAxisInfo(nullptr, &unit));
    int timeMode = 77;
    EXPECT_FALSE(reader->GetFrameRate(timeMode));
    // The take list is an empty array and not null, while missing scene information is a null
    // pointer.
    EXPECT_EQ(reader->GetTakeInfo()->size(), 0u);
    EXPECT_EQ(reader->GetSceneInfo(), nullptr);
}

TEST_F(Fbx6, TheGlobalSettingsPrescanLeavesNoTemporaryObject) {
    // Reads the number of FbxGlobalSettings objects now alive, which is compared before and after
    // each open.
    auto live = [] { return FbxGlobalSettings::ClassId.GetInstanceRef(); };
    const int before = live();

    struct Case {
        const char* what;
        std::vector<Record> objects;
    };
    // The prescan must clean up on both paths: when it finds the block, and when it runs through
    // the objects without finding one. The open succeeds in either case.
    const std::vector<Case> cases = {
        {"read", {{"GlobalSettings", {}, {{"Version", {Value::I32(1000)}}}}}},
        {"not in the file", {{"Model", {Value::String("Model::Cube")}, {{"Version", {Value::I32(232)}}}}}},
    };
    for (const Case& c : cases) {
        std::vector<Record> top = {fbxtest::HeaderExtension(6100), {"Objects", {}, c.objects}};
        auto reader = NewReader();
        ASSERT_TRUE(reader->FileOpenWithFlags(Write("globals", top, Encoding::Binary).c_str(),
                                              FbxReader::eParseForGlobalSettings))
            << c.what;
        // Checked while the reader is still alive, so an object the reader merely held on to would
        // be counted too.
        EXPECT_EQ(live(), before) << c.what;
    }
}

namespace {

// "Type" has to stay the first child: the scene information test changes it through children[0].
Record SceneInfo(const char* title) {
    return Record{"SceneInfo",
                  {Value::String("SceneInfo::GlobalInfo"), Value::String("UserData")},
                  {{"Type", {Value::String("UserData")}},
                   {"Version", {Value::I32(100)}},
                   {"MetaData",
                    {},
                    {{"Version", {Value::I32(100)}},
                     {"Title", {Value::String(title)}},
                     {"Subject", {Value::String("subject")}},
                     {"Author", {Value::String("author")}},
                     {"Keywords", {Value::String("keywords")}},
                     {"Revision", {Value::String("rev")}},
                     {"Comment", {Value::String("comment")}}}}}};
}

// Writes a file whose summary has the given version and children, and returns its path. The
// version record comes first, before the children.
std::string WithSummary(int version, std::vector<Record> children) {
    std::vector<Record> extension = fbxtest::IdentityRecords();
    Record summary{"Summary", {}, {{"Version", {Value::I32(version)}}}};
    for (Record& c : children)
        summary.children.push_back(std::move(c));
    extension.push_back(summary);
    return Write("sceneinfo", WithDefinitions(), Encoding::Binary, {fbxtest::Section{extension}});
}

} // namespace

// A single reader opens one file after another, because the test is about what it keeps, replaces
// or destroys between opens. The count of live objects shows each time whether the old scene
// information is really gone.
TEST_F(Fbx6, TheSummarySceneInformationFromVersion101) {
    const int documentInfos = FbxDocumentInfo::ClassId.GetInstanceRef(); // those of the manager's libraries
    auto reader = NewReader();
    ASSERT_TRUE(reader->FileOpen(WithSummary(101, {SceneInfo("First")}).c_str()));
    FbxDocumentInfo* info = reader->GetSceneInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mTitle, "First");
    EXPECT_EQ(info->mSubject, "subject");
    EXPECT_EQ(info->mAuthor, "author");
    EXPECT_EQ(info->mKeywords, "keywords");
    EXPECT_EQ(info->mRevision, "rev");
    EXPECT_EQ(info->mComment, "comment");
    // Exactly one object was added for the file, so no second copy is left alive.
    EXPECT_EQ(FbxDocumentInfo::ClassId.GetInstanceRef(), documentInfos + 1);

    // A summary of version 100 keeps what the reader holds.
    ASSERT_TRUE(reader->FileOpen(WithSummary(100, {SceneInfo("Second")}).c_str()));
    ASSERT_NE(reader->GetSceneInfo(), nullptr);
    EXPECT_EQ(reader->GetSceneInfo()->mTitle, "First");

    // Version 101 replaces it, with nothing when the summary has none or
    // when its type is another.
    ASSERT_TRUE(reader->FileOpen(WithSummary(101, {}).c_str()));
    EXPECT_EQ(reader->GetSceneInfo(), nullptr);
    Record other = SceneInfo("Third");
    // Only the "Type" child is changed, so the block is turned down for its type alone. The
    // summary's version 102 also shows that the rule covers versions above 101.
    other.children[0].values[0] = Value::String("Other");
    ASSERT_TRUE(reader->FileOpen(WithSummary(102, {other}).c_str()));
    EXPECT_EQ(reader->GetSceneInfo(), nullptr);
    // Back to the starting count: the information from the first file was destroyed when it was
    // replaced, not just dropped.
    EXPECT_EQ(FbxDocumentInfo::ClassId.GetInstanceRef(), documentInfos);

    // The reader is given scene information once more, so that there is something for its
    // destructor to release.
    ASSERT_TRUE(reader->FileOpen(WithSummary(101, {SceneInfo("Kept")}).c_str()));
    reader.reset();
    EXPECT_EQ(FbxDocumentInfo::ClassId.GetInstanceRef(), documentInfos)
        << "the reader destroys its scene information";
}

// The counterpart of the test without a prescan: the same getters now answer from the file's
// "GlobalSettings" block.
TEST_F(Fbx6, TheGlobalSettingsPrescanAnswersTheFilesAxesUnitAndFrameRate) {
    for (Encoding encoding : {Encoding::Binary, Encoding::Ascii}) {
        // Each "Property" holds its name, its type, a further string and then the value in fourth
        // place. The numbers differ from the defaults seen without a prescan: axis 2 is Z instead
        // of Y, and the unit scale is 100 instead of 1.
        Record properties{
            "Properties60",
            {},
            {{"Property", {Value::String("UpAxis"), Value::String("int"), Value::String(""), Value::I32(2)}},
             {"Property",
              {Value::String("FrontAxis"), Value::String("int"), Value::String(""), Value::I32(1)}},
             {"Property",
              {Value::String("FrontAxisSign"), Value::String("int"), Value::String(""), Value::I32(-1)}},
             {"Property",
              {Value::String("UnitScaleFactor"), Value::String("double"), Value::String(""),
               Value::F64(100.0)}},
             {"Property",
              {Value::String("TimeMode"), Value::String("enum"), Value::String(""), Value::I32(11)}}}};
        // The settings block is a child of "Objects", next to where the models would stand, so the
        // prescan has to look inside that block.
        std::vector<Record> top = {
            fbxtest::HeaderExtension(6100),
            {"Objects", {}, {{"GlobalSettings", {}, {{"Version", {Value::I32(1000)}}, properties}}}}};
        auto reader = NewReader();
        ASSERT_TRUE(reader->FileOpenWithFlags(Write("axes", top, encoding).c_str(),
                                              FbxReader::eParseForGlobalSettings));
        FbxAxisSystem axis;
        FbxSystemUnit unit;
        ASSERT_TRUE(reader->GetAxisInfo(&axis, &unit));
        EXPECT_EQ(axis.UpAxis, 2) << "Z up";
        EXPECT_EQ(unit.GetScaleFactor(), 100.0);
        // Starts at 0, so the 11 can only come from the reader. It is the file's number, handed on
        // unchanged.
        int timeMode = 0;
        ASSERT_TRUE(reader->GetFrameRate(timeMode));
        EXPECT_EQ(timeMode, 11);
    }
}
