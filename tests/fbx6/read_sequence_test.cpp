// The read of a whole 6.x file: section order, the document name, the
// definitions and their property templates, references, failures, the
// locale and the header options of files without a summary.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "fbx/core/status.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/video.h"
#include "fbx/import/io_settings.h"
#include "tests/fbx6/fbx6_test_files.h"
#include "tests/support/decimal_comma_locale.h"

using namespace fbx;
using namespace fbx::test6;

namespace {

// DocumentRead brings the state the tests share: model gives the manager and the settings,
// importer holds the status, and Read leaves its reader and document behind for the checks. Find
// answers for the latest read, so a test that loops over the encodings checks its results before
// the next pass reads again.
struct ReadSequence : ::testing::Test, DocumentRead {};

// The block has no value of its own. The name sits in a child record, one level below the top of
// the file.
Record DocumentBlock(const char* name) { return Record{"Document", {}, {{"Name", {Value::String(name)}}}}; }

} // namespace

TEST_F(ReadSequence, TheDocumentTakesTheFilesName) {
    for (Encoding encoding : kEncodings) {
        ASSERT_TRUE(Read(WriteFile("named", {DocumentBlock("Shot 12")}, encoding)))
            << importer->GetStatus().GetErrorString();
        EXPECT_STREQ(document->GetName(), "Shot 12");
        // The initial name follows the file as well, so it is not the name the document was
        // created with.
        EXPECT_STREQ(document->GetInitialName(), "Shot 12");
        // This file has a Definitions record but no Document block. The expected name is empty, so
        // a name set before the read does not survive it.
        ASSERT_TRUE(Read(WriteFile("unnamed", {Definitions({})}, encoding)))
            << importer->GetStatus().GetErrorString();
        EXPECT_STREQ(document->GetName(), "") << "a file without a name empties it";
    }
}

TEST_F(ReadSequence, OnlyTheDefinedTypesAreReadInTheirOrder) {
    for (Encoding encoding : kEncodings) {
        // The file order is First, Wood, Second, Clip, Stone, while the definitions list Texture,
        // Geometry, Texture. Reading by definition therefore gives Wood, Stone, First, Second.
        const std::vector<Record> objects = {
            ObjectRecord("Geometry", "First", "Mesh"),  ObjectRecord("Texture", "Wood", ""),
            ObjectRecord("Geometry", "Second", "Mesh"), ObjectRecord("Video", "Clip", ""),
            ObjectRecord("Texture", "Stone", ""),
        };
        ASSERT_TRUE(
            Read(WriteFile("order", WithObjects({"Texture", "Geometry", "Texture"}, objects), encoding)));
        // Unique IDs are taken to grow as objects are made, so they show the read order. Comparing
        // the last texture with the first geometry is enough: Stone comes last in the file, yet
        // its ID must be below that of First.
        FbxObject* wood = Find("Texture::Wood");
        FbxObject* stone = Find("Texture::Stone");
        FbxObject* first = Find("Geometry::First");
        FbxObject* second = Find("Geometry::Second");
        ASSERT_TRUE(wood && stone && first && second) << Name(encoding);
        EXPECT_EQ(Find("Video::Clip"), nullptr) << "videos are not defined";
        // Every texture before every geometry; a type listed twice is read once.
        EXPECT_LT(stone->GetUniqueID(), first->GetUniqueID());
        // A second pass for the repeated Texture definition would show here as more than two
        // textures.
        EXPECT_EQ(document->GetSrcObjectCount<FbxFileTexture>(), 2);
        EXPECT_EQ(document->GetSrcObjectCount<FbxMesh>(), 2);
    }
}

TEST_F(ReadSequence, WithoutDefinitionsNoObjectIsRead) {
    // The object itself is well formed and would be read if a Geometry definition stood before it.
    // The read still succeeds, with an empty object map.
    std::vector<Record> top = {Record{"Objects", {}, {ObjectRecord("Geometry", "Cube", "Mesh")}}};
    ASSERT_TRUE(Read(WriteFile("nodefs", top, Encoding::Ascii)));
    EXPECT_TRUE(reader->GetObjectMap().empty());
}

namespace {

// Takes the Definitions record for Geometry and hangs a property template with the given entries
// under it.
Record DefinitionsWithTemplate(const char* className, std::vector<Record> entries) {
    Record definitions = Definitions({"Geometry"});
    Record templateRecord{"PropertyTemplate", {Value::String(className)}, {Properties60(std::move(entries))}};
    // The last child must be the Geometry entry. If Definitions ever put another record after it,
    // the template would land in the wrong place.
    definitions.children.back().children.push_back(templateRecord);
    return definitions;
}

} // namespace

TEST_F(ReadSequence, PropertyTemplatesGiveObjectsTheirValues) {
    // The count belongs to the class, not to one document, so meshes alive before the test have to
    // be known for the comparison at the end.
    const int meshesBefore = FbxMesh::ClassId.GetInstanceRef();
    for (Encoding encoding : kEncodings) {
        // The Cube record carries no properties, so both values below can come only from the
        // template: 42 for a property that has to be created, 0 for one that is looked up by its
        // name.
        std::vector<Record> top = {
            DefinitionsWithTemplate("FbxMesh", {Property("Extra", "int", "", {Value::I32(42)}),
                                                Property("Casts Shadows", "bool", "", {Value::I32(0)})}),
            Record{"Objects", {}, {ObjectRecord("Geometry", "Cube", "Mesh")}}};
        ASSERT_TRUE(Read(WriteFile("template", top, encoding)));
        FbxObject* mesh = Find("Geometry::Cube");
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->FindProperty("Extra").Get<FbxInt>(), 42) << "a property the object lacked is added";
        EXPECT_FALSE(mesh->FindProperty("Casts Shadows").Get<FbxBool>()) << "a value it did not override";
    }
    // The template objects go with the reader; a template without a block
    // is not kept, and one of an unknown class never made.
    std::vector<Record> top = {DefinitionsWithTemplate("FbxMesh", {})};
    // The path runs from Definitions to its Geometry entry to the PropertyTemplate. Clearing that
    // record's children removes the properties block and leaves the class name alone.
    top[0].children.back().children.back().children.clear();
    top[0].children.back().children.push_back(Record{"PropertyTemplate", {Value::String("NoSuchClass")}});
    ASSERT_TRUE(Read(WriteFile("emptytemplate", top, Encoding::Binary)));
    reader.reset();
    document->Destroy();
    // The loop left one Cube per encoding, which makes the two. The last file has no Objects
    // section and adds no mesh, so a higher count would mean that a template object outlived its
    // reader.
    EXPECT_EQ(FbxMesh::ClassId.GetInstanceRef(), meshesBefore + 2) << "only the two meshes read are left";
}

TEST_F(ReadSequence, FailuresStayInTheStatus) {
    // No file open.
    auto closed = NewReader();
    // The target is a valid document, which leaves the missing file as the reason for the failure.
    FbxDocument* target = FbxDocument::Create(model.manager, "target");
    EXPECT_FALSE(closed->ReadDocument(target));
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "File not opened");
    // The file is still not open, yet the message is the one about the handle: the null document
    // is checked before the file.
    EXPECT_FALSE(closed->ReadDocument(nullptr));
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "Invalid document handle");

    // An external reference nothing resolves is reported; the read goes on.
    std::vector<Record> top = {Record{"References",
                                      {},
                                      {Record{"Reference",
                                              {Value::String("Ref1"), Value::String("External")},
                                              {{"Object", {Value::String("Model::Elsewhere")}}}}}},
                               Definitions({"Geometry"}),
                               Record{"Objects", {}, {ObjectRecord("Geometry", "Cube", "Mesh")}}};
    // Read returns true although the status holds a failure, so a caller has to look at both to
    // learn of the unresolved reference.
    for (Encoding encoding : kEncodings) {
        ASSERT_TRUE(Read(WriteFile("unresolved", top, encoding)));
        EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eFailure) << Name(encoding);
        EXPECT_STREQ(importer->GetStatus().GetErrorString(), "Unresolved external references");
        EXPECT_NE(Find("Geometry::Cube"), nullptr);
    }
}

TEST_F(ReadSequence, TheHeaderReadOfAFileWithoutSummaryKeepsAnEarlierFailure) {
    std::vector<Record> top = {
        Record{"Model", {Value::String("Model::~fbxexport~")}},
        Record{"Model", {Value::String("Model::Other")}},
        Record{"Device", {Value::String("Device::Pad")}},
    };
    const std::string path = WriteFile("nosummary", top, Encoding::Ascii);
    // The reader is opened by hand, since Read would go on to the whole document and this test
    // needs the header options alone.
    reader = NewReader();
    ASSERT_TRUE(reader->FileOpenWithFlags(path.c_str(), 0));
    // The failure is set after the file is opened, so that only GetReadOptions stands between it
    // and the check.
    importer->GetStatus().SetCodeMessage(FbxStatus::eFailure, "earlier");
    ASSERT_TRUE(reader->GetReadOptions(true));
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "earlier");
    FbxIOSettings& settings = *model.settings;
    // Without a summary the counts come from the top-level records: two Model records and one
    // Device. The fallback of -1 tells a missing setting from a count of zero.
    EXPECT_EQ(settings.GetIntProp("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", -1), 2);
    EXPECT_EQ(settings.GetIntProp("Import|AdvOptGrp|FileFormat|Fbx|Device_Count", -1), 1);
    EXPECT_TRUE(settings.GetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|Template", false));
    EXPECT_FALSE(reader->GetReadOptions(false)) << "without parsing as needed nothing is found";
}

TEST_F(ReadSequence, TheNumericLocaleIsTheSameAfterARead) {
    testsupport::DecimalCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma on this system";
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied into a string.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    std::vector<Record> top = WithObjects(
        {"Geometry"}, {ObjectRecord("Geometry", "Cube", "Mesh",
                                    {{"Vertices", {Value::F64(0.5), Value::F64(1.5), Value::F64(2.5)}}})});
    // The file is ASCII because only there do the numbers stand as text that a locale could
    // misread.
    ASSERT_TRUE(Read(WriteFile("locale", top, Encoding::Ascii)));
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);
    FbxMesh* mesh = FbxCast<FbxMesh>(Find("Geometry::Cube"));
    ASSERT_NE(mesh, nullptr);
    // With a decimal comma in force, parsing "1.5" would stop at the point and give 1.
    EXPECT_EQ(mesh->GetControlPointAt(0)[1], 1.5) << "values are read in the C locale";
    auto closed = NewReader();
    EXPECT_FALSE(closed->ReadDocument(document));
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before) << "also after a failed read";
}

#include "fbx/scene/global_settings.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

TEST_F(ReadSequence, AScenesGlobalSettingsAndVersion5Settings) {
    struct Case {
        const char* frameRate;
        int legacyMode;
        FbxTime::EMode expected;
    };
    // Time mode 3 is in both files. With the rate "24" it must be ignored, and with "0.0" it must
    // decide. The expected values come from the library's own conversions, so the test checks
    // which source is used, not the conversion.
    const Case cases[] = {{"24", 3, FbxTime::ConvertFrameRateToTimeMode("24")},
                          {"0.0", 3, FbxTime::ConvertLegacyTimeMode(3)}};
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            Record settings{"Settings",
                            {},
                            {{"FrameRate", {Value::String(c.frameRate)}},
                             {"TimeMode", {Value::I32(c.legacyMode)}},
                             {"TimeLineStartTime", {Value::I64(10)}},
                             {"TimeLineStopTime", {Value::I64(20)}}}};
            Record version5{
                "Version5",
                {},
                {{"AmbientRenderSettings",
                  {},
                  {{"AmbientLightColor",
                    {Value::F64(0.5), Value::F64(0.25), Value::F64(0.125), Value::F64(1)}}}},
                 settings,
                 {"RendererSetting", {}, {{"DefaultCamera", {Value::String("Model::Producer Top")}}}}}};
            // The unit scale comes from the GlobalSettings object and the rest from Version5, so
            // the checks below need both sources to end up in one settings object.
            std::vector<Record> top = WithObjects(
                {"GlobalSettings"},
                {Record{"GlobalSettings",
                        {},
                        {{"Version", {Value::I32(1000)}},
                         Properties60({Property("UnitScaleFactor", "double", "", {Value::F64(2.54)})})}}},
                {version5});
            // Read is given a scene here, because global settings and a root node belong to a
            // scene and not to a plain document.
            FbxScene* scene = FbxScene::Create(model.manager, "My Scene");
            ASSERT_TRUE(Read(WriteFile("settings", top, encoding), scene))
                << importer->GetStatus().GetErrorString();
            const FbxGlobalSettings* global = scene->GetGlobalSettings();
            ASSERT_NE(global, nullptr);
            EXPECT_EQ(global->GetSystemUnit().GetScaleFactor(), 2.54) << Name(encoding);
            EXPECT_EQ(global->GetTimeMode(), c.expected) << c.frameRate;
            // The file holds "Model::Producer Top"; the prefix is dropped on the way in.
            EXPECT_EQ(global->GetDefaultCamera(), "Producer Top");
            // The colour components differ from one another, so a swapped order would be noticed.
            EXPECT_EQ(global->AmbientColor.Get<FbxDouble3>()[1], 0.25);
            EXPECT_EQ(global->TimeSpanStop.Get<FbxTime>().Get(), 20);
            // The scene's root node answers for "Model::Scene".
            EXPECT_EQ(Find("Model::Scene"), scene->GetRootNode());
        }
}
