// The 5.x reader's header: the layout each version is read in, the summary
// of the extension sections, the header read of the main section's top
// level, take information, and the failures of the document read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/take_info.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/legacy_shared/legacy_header.h"
#include "fbx/scene/document.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/thumbnail.h"
#include "tests/fbx5/fbx5_test_files.h"

using namespace fbx;
using namespace fbx::test5;

namespace {

// Lists the direct children of the root in child order and looks no deeper, so comparing the
// result with an expected list checks the order of the nodes as well as which ones were read.
std::vector<std::string> NodeNames(const FbxScene& scene) {
    std::vector<std::string> names;
    for (int i = 0; i < scene.GetRootNode()->GetChildCount(); ++i)
        names.push_back(scene.GetRootNode()->GetChild(i)->GetName());
    return names;
}

// The fallback of -1 lets a test tell an option that was not written from one that was written as
// 0.
int IntOption(const FbxIOSettings* settings, const char* path) { return settings->GetIntProp(path, -1); }

} // namespace

TEST(Fbx5Header, EachVersionIsReadInItsLayout) {
    // Top-level models are the old layout's; "Objects" holds the later one's.
    struct Case {
        uint32_t version;
        bool definitions;
        std::vector<std::string> nodes;
    };
    // 5800 is the version where the Definitions section decides: without it the top-level models
    // are read, with it the ones in Objects. 5801 no longer falls back, so without Definitions it
    // gives no node at all, while 5700 and older give the top-level model even with Definitions
    // present.
    const Case cases[] = {
        {5700, true, {"Flat"}},   {5800, false, {"Flat"}}, {5800, true, {"Listed"}}, {5801, false, {}},
        {5801, true, {"Listed"}}, {5000, true, {"Flat"}},  {4000, true, {"Flat"}},   {5900, true, {"Listed"}},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            const std::string what = std::to_string(c.version) + (c.definitions ? " with" : " without") +
                                     " Definitions, " + Name(encoding);
            // Each file holds a model of both layouts under different names, so the names found in
            // the scene tell which layout was read.
            std::vector<Record> top = {
                OldModel("Flat"),
                Block("Objects", {}, {Object("Model", "Listed", "Mesh", {{"Version", {I(232)}}})})};
            // Definitions goes to the front so that it comes before the Objects block it
            // describes.
            if (c.definitions)
                top.insert(top.begin(), Definitions({"Model"}));
            // The connection names Listed alone. Flat is expected under the root without one,
            // since the old layout's models need no connection to get there.
            top.push_back(Connections({Connect({"OO", "Model::Listed", "Model::Scene"})}));
            SceneRead run;
            ASSERT_TRUE(run.Read(WriteFile("layout", top, encoding, c.version))) << what;
            EXPECT_EQ(NodeNames(*run.scene), c.nodes) << what;
        }
}

TEST(Fbx5Header, TheMainSectionGivesTheOptionsWhenThereIsNoSummary) {
    // Each kind of content occurs a different way here, so that the counts below show what is
    // counted: plain records for actors, entries within groups for constraints, and a type for
    // media.
    const std::vector<Record> top = {
        OldModel("Cube"),
        OldModel("~fbxexport~"),
        Record{"Device", {S("Device::Mouse")}},
        Record{"CHARACTER", {S("Hero")}},
        Record{"ACTOR", {S("A")}},
        Record{"ACTOR", {S("B")}},
        Block("Constraints", {},
              {Block("Group", {S("G1")}, {{"Constraint", {S("c1")}}, {"Constraint", {S("c2")}}}),
               Block("Group", {S("G2")}, {{"Constraint", {S("c3")}}})}),
        Block("Media", {},
              {Block("Video", {},
                     {Block("Video", {S("Video::a")}, {{"Type", {S("Clip")}}}),
                      Block("Video", {S("Video::b")}, {{"Type", {S("Audio")}}}),
                      Block("Video", {S("Video::c")}, {})})}),
        Takes("Walk",
              {Block("Take", {S("Run")}, {{"Comments", {S("fast")}}}), Block("Take", {S("Walk")}, {})}),
    };
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        // Taken through the reader and not through run.Read, because the test needs the state
        // after the header read, before any document is read.
        auto reader = run.NewReader();
        ASSERT_TRUE(reader->FileOpen(WriteFile("header", top, encoding).c_str())) << Name(encoding);
        ASSERT_TRUE(reader->GetReadOptions(true)) << Name(encoding);
        const FbxIOSettings* settings = run.model.settings;
        // The export template model is counted like any other, so Cube and the template make 2;
        // the same model also sets the template option checked next.
        EXPECT_EQ(IntOption(settings, legacy_options::kModelCount), 2) << Name(encoding);
        EXPECT_TRUE(settings->GetBoolProp(legacy_options::kTemplate, false)) << Name(encoding);
        EXPECT_EQ(IntOption(settings, legacy_options::kDeviceCount), 1) << Name(encoding);
        EXPECT_EQ(IntOption(settings, legacy_options::kCharacterCount), 1) << Name(encoding);
        EXPECT_EQ(IntOption(settings, legacy_options::kActorCount), 2) << Name(encoding);
        // Constraints are counted inside their groups: two in G1 and one in G2 give 3, where
        // counting the groups would give 2.
        EXPECT_EQ(IntOption(settings, legacy_options::kConstraintCount), 3) << Name(encoding);
        // The three Video blocks differ in their Type, which is Clip, Audio or absent, and one of
        // them counts as media.
        EXPECT_EQ(IntOption(settings, legacy_options::kMediaCount), 1) << Name(encoding);
        // An ASSERT, because the next check indexes the first take.
        ASSERT_EQ(reader->GetTakeInfo()->size(), 2u) << Name(encoding);
        EXPECT_EQ(reader->GetTakeInfo()->at(0)->mDescription, "fast") << Name(encoding);
        // The current take is the one the Takes section names. Walk stands second in the list, so
        // taking the first entry would give Run and fail here.
        EXPECT_EQ(std::string(settings->GetStringProp(legacy_options::kCurrentTakeName, "")), "Walk")
            << Name(encoding);
        // The header read leaves no section open.
        EXPECT_EQ(reader->GetParser()->ProjectGetCurrentSection(), -1) << Name(encoding);
    }
}

TEST(Fbx5Header, TheSceneInformationAndTheTakesKeepTheThumbnailsTheyRead) {
    // Builds a thumbnail whose image data is three values long, whatever size it claims. At size
    // 64 the image needs 16384 bytes, so nearly all of it is not in the file.
    auto thumbnail = [](int size, int encoding) {
        return Block("Thumbnail", {},
                     {{"Format", {I(1)}},
                      {"Size", {I(size)}},
                      {"ImageEncoding", {I(encoding)}},
                      {"ImageData", Ints({9, 8, 7})}});
    };
    struct Case {
        const char* what;
        int size, encoding;
        int64_t bytes; // -1: no thumbnail
    };
    // Three outcomes are told apart: an image of full length, a thumbnail object with zero bytes,
    // and no thumbnail object at all, which is what bytes of -1 stands for.
    const Case cases[] = {
        {"64, four bytes a pixel", 64, 0, 64 * 64 * 4},
        // A 5.x thumbnail has no width and height of its own: a custom one
        // is read without an image.
        {"a custom size", -1, 0, 0},
        {"an encoded image", 64, 1, -1},
        {"no size", 0, 0, -1},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            // The same thumbnail goes into the take and into the scene information, so one loop
            // can hold both readers of thumbnails to the same result.
            const std::vector<Record> top = {
                Takes("Walk", {Block("Take", {S("Walk")}, {thumbnail(c.size, c.encoding)})}),
                Block("SceneGenericPersistence", {},
                      {Block("SceneInfo", {S("SceneInfo::GlobalInfo")},
                             {{"Type", {S("UserData")}}, thumbnail(c.size, c.encoding)})})};
            SceneRead run;
            auto reader = run.NewReader();
            ASSERT_TRUE(reader->FileOpen(WriteFile("thumbnails", top, encoding).c_str()));
            ASSERT_TRUE(reader->GetReadOptions(true));
            // Both objects are checked before the loop below, whose list already calls through
            // them.
            ASSERT_NE(reader->GetSceneInfo(), nullptr);
            ASSERT_EQ(reader->GetTakeInfo()->size(), 1u);
            for (const FbxThumbnail* read : {reader->GetSceneInfo()->GetSceneThumbnail(),
                                             reader->GetTakeInfo()->at(0)->GetTakeThumbnail()}) {
                // No object is expected in this case, so the remaining checks, which dereference
                // the pointer, have to be skipped.
                if (c.bytes < 0) {
                    EXPECT_EQ(read, nullptr) << c.what << " " << Name(encoding);
                    continue;
                }
                ASSERT_NE(read, nullptr) << c.what << " " << Name(encoding);
                EXPECT_EQ(read->GetSize(), c.size) << c.what;
                ASSERT_EQ(read->GetSizeInBytes(), c.bytes) << c.what;
                // A custom size has an empty image, so there is no byte to index.
                if (c.bytes > 0) {
                    // Byte 2 is the last one the file gives. Byte 3 lies past the given data and
                    // has to be zero, which shows that a short image is filled up and not left
                    // undefined.
                    EXPECT_EQ(read->GetThumbnailImage()[2], 7) << c.what;
                    EXPECT_EQ(read->GetThumbnailImage()[3], 0) << c.what;
                }
            }
        }
}

TEST(Fbx5Header, OnlyAnExportTemplateNameMarksATemplate) {
    // The name has to match as a whole once an optional "Model::" is taken off: text after the
    // template name, as in the third case, makes it an ordinary model.
    const struct {
        const char* name;
        bool marked;
    } cases[] = {{"Model::~fbxexport~", true}, {"~fbxexport~", true}, {"Model::~fbxexport~:more", false}};
    for (const auto& c : cases) {
        SceneRead run;
        auto reader = run.NewReader();
        const std::vector<Record> top = {Block("Model", {S(c.name)}, {})};
        ASSERT_TRUE(reader->FileOpen(WriteFile("template", top, Encoding::Ascii).c_str()));
        ASSERT_TRUE(reader->GetReadOptions(true));
        EXPECT_EQ(run.model.settings->GetBoolProp(legacy_options::kTemplate, false), c.marked) << c.name;
    }
}

TEST(Fbx5Header, TheSummaryOfTheLastExtensionSectionGivesTheOptions) {
    // The expected values of one summary: its fields go in, and the options, scene information and
    // takes that the reader holds afterwards come out.
    struct Case {
        const char* what;
        std::vector<Record> summaryFields;
        bool enterable;
        int models;          // -1: not written
        bool sceneInfoAfter; // whether the reader holds a scene info
        size_t takes;
    };
    const Record sceneInfo =
        Block("SceneInfo", {S("SceneInfo::GlobalInfo")},
              {{"Type", {S("UserData")}}, Block("MetaData", {}, {{"Title", {S("Summary title")}}})});
    const Record contents = Block("ContentCount", {}, {{"Model", {I(7)}}, {"Media", {I(2)}}});
    const Record takes = Takes("", {Block("Take", {S("Take 001")}, {})});
    // The first two cases have the same content and differ only in version: the counts and takes
    // come from both, but the scene information is kept from 101 on. The last case has a Summary
    // record that gives nothing.
    const Case cases[] = {
        {"version 100", {{"Version", {I(100)}}, contents, sceneInfo, takes}, true, 7, false, 1},
        {"version 101", {{"Version", {I(101)}}, contents, sceneInfo, takes}, true, 7, true, 1},
        {"version 101 without scene info", {{"Version", {I(101)}}, contents}, true, 7, false, 0},
        {"a summary that cannot be entered", {}, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        // Without a child block the record is still found by name but has nothing to enter. The
        // reader then writes a model count of 0 and does not fall back to the main section, whose
        // two models and one take would show up in the checks.
        Record summary{"Summary", {}, c.summaryFields};
        if (!c.enterable)
            summary.childBlock = false;
        fbxtest::Section section;
        section.records = {summary};
        // The main section has models and takes of its own, which a found
        // summary keeps from being read.
        const std::vector<Record> top = {OldModel("A"), OldModel("B"),
                                         Takes("", {Block("Take", {S("Main")}, {})})};
        SceneRead run;
        auto reader = run.NewReader();
        ASSERT_TRUE(reader->FileOpen(WriteFile("summary", top, Encoding::Binary, 5800, {section}).c_str()))
            << c.what;
        ASSERT_TRUE(reader->GetReadOptions(false)) << c.what;
        EXPECT_EQ(IntOption(run.model.settings, legacy_options::kModelCount), c.models) << c.what;
        EXPECT_EQ(reader->GetSceneInfo() != nullptr, c.sceneInfoAfter) << c.what;
        // Guarded because just one of the cases leaves a scene information to look into; the check
        // above has already compared its presence.
        if (reader->GetSceneInfo()) {
            EXPECT_EQ(reader->GetSceneInfo()->mTitle, "Summary title") << c.what;
        }
        EXPECT_EQ(reader->GetTakeInfo()->size(), c.takes) << c.what;
    }
}

TEST(Fbx5Header, ABorrowedParserInABlockReadsThatBlock) {
    // The models are nested in a Pose block, where a header read of the top level would not count
    // them, so a count of 3 proves that the block itself was read.
    const std::vector<Record> top = {Block("Pose", {}, {OldModel("A"), OldModel("B"), OldModel("C")})};
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        auto reader = run.NewReader();
        const std::string path = WriteFile("borrowed", top, encoding);
        ASSERT_TRUE(reader->FileOpen(path.c_str()));
        FbxIO* own = reader->GetParser();
        FbxStatus status;
        // A second parser on the same file, apart from the one the reader opened. It is moved by
        // hand into the Pose block before it is lent out.
        FbxIO parser(status);
        ASSERT_TRUE(parser.ProjectOpen(path.c_str()));
        ASSERT_TRUE(parser.ProjectOpenMainSection());
        ASSERT_TRUE(parser.FieldReadBegin("Pose"));
        ASSERT_TRUE(parser.FieldReadBlockBegin());
        // The parser stands inside a block, and the read refuses that when the second argument is
        // false. The refusal must leave the parser where it was, since the next call reads the
        // block from there.
        EXPECT_FALSE(reader->ReadHeaderOptions(&parser, false)) << Name(encoding);
        EXPECT_TRUE(reader->ReadHeaderOptions(&parser, true)) << Name(encoding);
        EXPECT_EQ(IntOption(run.model.settings, legacy_options::kModelCount), 3) << Name(encoding);
        // The borrowed parser is used for the length of the call; afterwards the reader has its
        // own one back.
        EXPECT_EQ(reader->GetParser(), own) << Name(encoding);
        // Section 0 is still open, unlike after the reader's own header read, which closes the
        // section. The caller opened it and still has to close the block and the field.
        EXPECT_EQ(parser.ProjectGetCurrentSection(), 0) << Name(encoding);
        parser.FieldReadBlockEnd();
        parser.FieldReadEnd();
    }
}

// No file is opened in this test, so each call fails, and the message shows which check came
// first.
TEST(Fbx5Header, FailuresOfTheDocumentRead) {
    SceneRead run;
    auto reader = run.NewReader();
    EXPECT_FALSE(reader->ReadHeaderOptions(nullptr, true));
    EXPECT_STREQ(run.Status().GetErrorString(), "File not opened");
    // Without a file the scene is still cleared.
    run.scene->AddNode(FbxNode::Create(run.model.manager, "Stale"));
    EXPECT_FALSE(reader->ReadDocument(run.scene));
    EXPECT_STREQ(run.Status().GetErrorString(), "File not opened");
    // The one node left is the root: Stale was removed although the read failed.
    EXPECT_EQ(run.scene->GetNodeCount(), 1);
    // The file is still not open, yet the messages from here on are about the document, so the
    // document is checked before the file.
    EXPECT_FALSE(reader->ReadDocument(nullptr));
    EXPECT_STREQ(run.Status().GetErrorString(), "Invalid document handle");
    // A plain document, as opposed to a scene, is refused as a kind the reader does not handle.
    EXPECT_FALSE(reader->ReadDocument(FbxDocument::Create(run.model.manager, "document")));
    EXPECT_STREQ(run.Status().GetErrorString(), "Document not supported");
}

TEST(Fbx5Header, AFailureInTheStatusOutlivesAReadThatAddsNone) {
    const std::string path = WriteFile("kept_failure", {OldModel("Cube")}, Encoding::Binary);
    SceneRead run;
    auto reader = run.NewReader();
    ASSERT_TRUE(reader->FileOpen(path.c_str()));
    // The failure is set after FileOpen and before both reads. Each read has to judge its success
    // by what it adds itself; one that returned the state of the shared status would fail here.
    run.Status().SetCodeMessage(FbxStatus::eFailure, "earlier trouble");
    EXPECT_TRUE(reader->GetReadOptions(true));
    EXPECT_TRUE(reader->ReadDocument(run.scene));
    EXPECT_STREQ(run.Status().GetErrorString(), "earlier trouble");
    EXPECT_NE(run.Node("Cube"), nullptr);
}

TEST(Fbx5Header, APasswordProtectedFileNeedsItsPassword) {
    // Binary files carry a password.
    const std::vector<Record> top = {{"NodeId", {S(FbxIOScramblePassword("secret"))}}, OldModel("Cube")};
    for (Encoding encoding : {Encoding::Binary})
        for (const char* password : {"", "wrong", "secret"}) {
            const bool right = std::string(password) == "secret";
            SceneRead run;
            // Has to be set before Read, which checks the password as part of reading the file.
            run.model.settings->SetStringProp("Import|AdvOptGrp|FileFormat|Fbx|Password", password);
            EXPECT_EQ(run.Read(WriteFile("password", top, encoding)), right)
                << password << " " << Name(encoding);
            // A refused file leaves no node behind, so the password is checked before content
            // reaches the scene.
            EXPECT_EQ(run.Node("Cube") != nullptr, right) << password;
            if (!right) {
                EXPECT_EQ(run.Status().GetCode(), FbxStatus::ePasswordError) << password;
                EXPECT_STREQ(run.Status().GetErrorString(), "Wrong password") << password;
            }
        }
}
