// The 7.x reader's open with its prescans (global settings, object counts),
// the header's scene information, the header options pass, closing, and the
// read entry's checks and locale.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>
#include <vector>

#include "fbx/core/system_unit.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/import/progress.h"
#include "fbx/scene/axis_system.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/global_settings.h"
#include "tests/fbx7/fbx7_helpers.h"
#include "tests/support/decimal_comma_locale.h"

using namespace fbx;
using namespace fbx7test;

namespace {

// Prefixes the group path, so Option("Model_Count") gives
// "Import|AdvOptGrp|FileFormat|Fbx|Model_Count". The string is returned by value: callers take
// c_str() within the same full expression, while the temporary still lives.
std::string Option(const char* name) { return std::string("Import|AdvOptGrp|FileFormat|Fbx|") + name; }

// The tests use units of 10 or 100, never 1, because 1.0 is what the reader answers when the block
// was not read. A unit of 1 could not tell the two apart.
Record GlobalSettings(int upAxis, double unit, int timeMode) {
    return Record{"GlobalSettings",
                  {},
                  {{"Version", {Value::I32(1000)}},
                   Properties70({P("UpAxis", "int", "Integer", "", {Value::I32(upAxis)}),
                                 P("UnitScaleFactor", "double", "Number", "", {Value::F64(unit)}),
                                 P("TimeMode", "enum", "", "", {Value::I32(timeMode)})})}};
}

using test::Counts;

} // namespace

// Opens one file twice over: first with flags of 0, which asks for no prescan, then with the
// helper's default flags, whose results show that both prescans ran.
TEST(Fbx7Open, TheFlagsChooseThePrescans) {
    for (Encoding encoding : kEncodings) {
        const std::string path = WriteFile(
            {GlobalSettings(2, 100.0, 6),
             Definitions({ObjectType("Model", 2), ObjectType("Geometry", 1), ObjectType("Model", 3)})},
            encoding);
        {
            // The inner scope destroys this harness before the next one opens the same path.
            Harness h;
            // Leaving out the prescans must not make the open itself fail.
            ASSERT_TRUE(h.Open(path, 0)) << Name(encoding) << ": " << h.Status().GetErrorString();
            FbxIOReaderObjectTypeCounts counts;
            // The stale entry proves that GetStatistics empties the caller's list even when it
            // answers false. With an empty list to begin with, the count of 0 below would show
            // nothing.
            counts.Add("stale", 1);
            EXPECT_FALSE(h.reader->GetStatistics(&counts)) << Name(encoding);
            EXPECT_EQ(counts.GetCount(), 0);
            FbxAxisSystem axis;
            FbxSystemUnit unit;
            ASSERT_TRUE(h.reader->GetAxisInfo(&axis, &unit));
            // GetAxisInfo succeeds without the prescan but answers the default unit, 1.0, and not
            // the 100.0 that the file holds.
            EXPECT_DOUBLE_EQ(unit.GetScaleFactor(), 1.0) << Name(encoding);
        }
        Harness h;
        ASSERT_TRUE(h.Open(path)) << Name(encoding);
        // A name that occurs twice gives two pairs, in the file's order.
        const std::vector<std::pair<std::string, int>> expected = {
            {"Model", 2}, {"Geometry", 1}, {"Model", 3}};
        EXPECT_EQ(Counts(*h.reader), expected) << Name(encoding);
        // Reopening counts the file again rather than adding to the counts.
        ASSERT_TRUE(h.Open(path));
        EXPECT_EQ(Counts(*h.reader), expected) << Name(encoding);
        FbxAxisSystem axis;
        FbxSystemUnit unit;
        // Both pointers are needed: a null axis is refused with false even though the unit pointer
        // is valid.
        EXPECT_FALSE(h.reader->GetAxisInfo(nullptr, &unit));
        ASSERT_TRUE(h.reader->GetAxisInfo(&axis, &unit));
        EXPECT_DOUBLE_EQ(unit.GetScaleFactor(), 100.0) << Name(encoding);
        // The up axis is checked on the reader's temporary settings object, where the prescan left
        // the number 2 as it stood in the file.
        EXPECT_EQ(h.Impl().tempGlobalSettings->UpAxis.Get<FbxInt>(), 2) << Name(encoding);
        int timeMode = 0;
        EXPECT_TRUE(h.reader->GetFrameRate(timeMode));
        // The answer is the stored time mode, 6, and not a number of frames per second.
        EXPECT_EQ(timeMode, 6) << Name(encoding);
        int major = 0, minor = 0, revision = 0;
        ASSERT_TRUE(h.reader->GetVersion(major, minor, revision));
        // Puts the parts together again: 7, 4 and 0 give 7000 + 400 + 0 = 7400, the version of the
        // file.
        EXPECT_EQ(major * 1000 + minor * 100 + revision, 7400);
        EXPECT_TRUE(h.reader->IsFileOpen());
        EXPECT_TRUE(h.reader->FileClose());
        EXPECT_FALSE(h.reader->IsFileOpen());
        // Closing is not repeatable: the second call answers false and leaves the error checked
        // below.
        EXPECT_FALSE(h.reader->FileClose());
        EXPECT_STREQ(h.Status().GetErrorString(), "File not opened");
    }
}

// Writes the same settings block either inside "Objects" or at the top level, for versions 7000
// and 7100. Only one place counts for each version, so two of the four files must give the default
// unit.
TEST(Fbx7Open, VersionSevenZeroKeepsGlobalSettingsInsideObjects) {
    struct Case {
        uint32_t version;
        bool insideObjects;
        double unit;
    };
    const Case cases[] = {
        {7000, true, 10.0}, // where 7.0 files keep it
        {7000, false, 1.0}, // a top-level block is not looked at in a 7.0 file
        {7100, true, 1.0},  // later files keep it at the top level only
        {7100, false, 10.0},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            std::vector<Record> records;
            if (c.insideObjects)
                records.push_back(Objects({GlobalSettings(1, 10.0, 0)}));
            else
                records.push_back(GlobalSettings(1, 10.0, 0));
            Harness h;
            // Only the settings prescan is asked for, and the document is never read, so the unit
            // can come from nowhere but the prescan.
            ASSERT_TRUE(h.Open(WriteFile(records, encoding, c.version), FbxReader::eParseForGlobalSettings));
            FbxAxisSystem axis;
            FbxSystemUnit unit;
            ASSERT_TRUE(h.reader->GetAxisInfo(&axis, &unit));
            // 10.0 means the block was found, 1.0 that it was passed over and the default stayed.
            EXPECT_DOUBLE_EQ(unit.GetScaleFactor(), c.unit)
                << c.version << (c.insideObjects ? " inside" : " top level") << " " << Name(encoding);
        }
}

// Follows the scene information through its stages: the open parses it into headerSceneInfo,
// GetReadOptions makes the copy that GetSceneInfo answers, and ReadDocument gives it to the scene.
// A second file without the record shows the empty case.
TEST(Fbx7Open, TheHeaderSceneInfoReachesTheReaderAfterTheOptionsPass) {
    for (Encoding encoding : kEncodings) {
        Record header = fbxtest::HeaderExtension(7400);
        // The title sits in a fixed "MetaData" field and "Custom" in a property block, so both
        // ways of storing information are covered.
        header.children.push_back(
            Record{"SceneInfo",
                   {Value::NameClass("GlobalInfo", "SceneInfo"), Value::String("UserData")},
                   {{"Type", {Value::String("UserData")}},
                    {"Version", {Value::I32(100)}},
                    {"MetaData", {}, {{"Title", {Value::String("A title")}}}},
                    Properties70({P("Custom", "KString", "", "U", {Value::String("x")})})}});
        const std::vector<Record> body = {Record{"Other", {Value::I32(0)}}};
        // This file has the helper's default header and is the one expected to yield no scene
        // information; the next one has the same body and the extended header.
        const std::string path = WriteFile(body, encoding);
        const std::string file = WriteFile(body, encoding, 7400, header);
        Harness h;
        ASSERT_TRUE(h.Open(file));
        EXPECT_EQ(h.reader->GetSceneInfo(), nullptr) << "only the options pass hands it out";
        // The open alone has already parsed the record, although GetSceneInfo still answers null.
        ASSERT_NE(h.Impl().headerSceneInfo, nullptr) << Name(encoding);
        // A pass that does not parse still refreshes the copy, and answers false.
        EXPECT_FALSE(h.reader->GetReadOptions(false));
        FbxDocumentInfo* info = h.reader->GetSceneInfo();
        ASSERT_NE(info, nullptr) << Name(encoding);
        // Callers get a separate object, so the reader's own header information is not the one
        // they hold.
        EXPECT_NE(info, h.Impl().headerSceneInfo);
        EXPECT_EQ(info->mTitle, "A title") << Name(encoding);
        EXPECT_EQ(info->FindProperty("Custom").Get<FbxString>(), "x") << Name(encoding);

        // The read hands the header's information to the scene.
        ASSERT_TRUE(h.reader->ReadDocument(h.scene)) << h.Status().GetErrorString();
        ASSERT_NE(h.scene->GetDocumentInfo(), nullptr);
        EXPECT_EQ(h.scene->GetDocumentInfo()->mTitle, "A title");

        Harness plain;
        ASSERT_TRUE(plain.Open(path));
        // A pass that does parse answers true, and a header with no scene information is not an
        // error: the pointer just stays null.
        EXPECT_TRUE(plain.reader->GetReadOptions(true));
        EXPECT_EQ(plain.reader->GetSceneInfo(), nullptr) << Name(encoding);
    }
}

// The pass walks top-level "Model" and "Device" records and stores its findings as settings. The
// cases fix the template rule: a model name ending in "~fbxexport~" counts, with or without text
// before it, while one more character after it, as in "~fbxexport~x", does not.
TEST(Fbx7Open, TheOptionsPassCountsModelsAndDevicesAndFindsTemplates) {
    struct Case {
        std::vector<const char*> models;
        int devices;
        bool isTemplate;
    };
    const Case cases[] = {
        {{}, 0, false},
        {{"Model::Cube", "Model::Other"}, 1, false},
        {{"Model::Cube", "Model::Scene:~fbxexport~"}, 2, true},
        {{"~fbxexport~"}, 0, true},
        {{"Model::~fbxexport~x"}, 0, false},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            // A record that is neither a model nor a device, so the case with none of either still
            // has a body to walk.
            std::vector<Record> records = {Record{"Other", {Value::I32(0)}}};
            for (const char* model : c.models)
                records.push_back(Record{"Model", {Value::String(model)}});
            for (int i = 0; i < c.devices; ++i)
                records.push_back(Record{"Device", {Value::String("Device")}});
            Harness h;
            ASSERT_TRUE(h.Open(WriteFile(records, encoding)));
            EXPECT_TRUE(h.reader->GetReadOptions(true));
            // The fallback of -1 tells a stored count of 0 from a setting that is absent.
            EXPECT_EQ(h.Settings().GetIntProp(Option("Model_Count").c_str(), -1),
                      static_cast<int>(c.models.size()));
            EXPECT_EQ(h.Settings().GetIntProp(Option("Device_Count").c_str(), -1), c.devices);
            EXPECT_EQ(h.Settings().GetBoolProp(Option("Template").c_str(), false), c.isTemplate)
                << (c.models.empty() ? "" : c.models.back()) << " " << Name(encoding);
            // The fallback is the opposite of the expected answer, so an absent setting would fail
            // the check.
            EXPECT_FALSE(h.Settings().GetBoolProp(Option("Password_Enable").c_str(), true));
        }
}

// Fixes the order of the read's checks: no file is open in either call, yet a null document is
// reported first, as an invalid handle, and only a valid document gets as far as "File not
// opened".
TEST(Fbx7Open, WithoutAFileTheOptionsPassAndTheReadFail) {
    Harness h;
    EXPECT_FALSE(h.reader->GetReadOptions(true));
    EXPECT_STREQ(h.Status().GetErrorString(), "File not opened");
    // Cleared so that the next message cannot be one left over from the options pass.
    h.Status().Clear();
    EXPECT_FALSE(h.reader->ReadDocument(nullptr));
    EXPECT_STREQ(h.Status().GetErrorString(), "Invalid document handle");
    EXPECT_FALSE(h.reader->ReadDocument(h.scene));
    EXPECT_STREQ(h.Status().GetErrorString(), "File not opened");
    // A failed open leaves no open file.
    EXPECT_FALSE(h.Open(fbxtest::TempDir() + "fbx7_missing.fbx"));
    EXPECT_FALSE(h.reader->IsFileOpen());
    EXPECT_NE(h.Status().GetCode(), 0);
}

namespace {

// An object that notes the numeric locale each time one of its values is set.
class LocaleProbe : public FbxObject {
    FBX_OBJECT_DECLARE(LocaleProbe, FbxObject)

public:
    // Runs inside the reader's own call that sets a value, which is the only moment when a locale
    // switched for the read and restored afterwards would show.
    bool PropertyNotify(EFbxPropertyNotifyType type, FbxProperty& property) override {
        if (type == eFbxPropertySet) {
            // With a null second argument setlocale only asks and changes nothing.
            const char* name = std::setlocale(LC_NUMERIC, nullptr);
            // Copied at once, because a later setlocale call may overwrite the string that the
            // pointer refers to.
            locales.push_back(name ? name : "");
        }
        // Passed on so that the probe does not alter how the set is handled.
        return ParentClass::PropertyNotify(type, property);
    }
    std::vector<std::string> locales;
};

// Holds the id from the registration with the current harness's manager; the test sets it for each
// encoding and clears it again.
FbxClassId LocaleProbe::ClassId;
FbxObject* LocaleProbe::Allocate(FbxManager* manager, const char* name, const FbxObject* cloneSource) {
    // The nothrow form gives null instead of an exception when memory runs out, and
    // FinishAllocation receives that result either way.
    return FbxObject::FinishAllocation(new (std::nothrow) LocaleProbe(manager, name), cloneSource);
}

} // namespace

// Reads numbers under a locale whose decimal sign is a comma. Where a number is stored as text, a
// parser that followed the locale would stop at the dot and make 1 of 1.5.
TEST(Fbx7Read, NumbersAreReadWithoutChangingTheLocale) {
    testsupport::DecimalCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma";
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    for (Encoding encoding : kEncodings) {
        Harness h;
        // Must come before the import, since the reader can only create a LocaleProbe for the
        // record once the class is registered under that name.
        LocaleProbe::ClassId = h.model.manager->RegisterRuntimeFbxClass(
            "LocaleProbe", FbxObject::ClassId, &LocaleProbe::Allocate, "LocaleProbe", "");
        // With the letter "U" the three numbers are the value, the lower limit and the upper
        // limit, so the limits are tried under the comma locale too.
        const std::string path = WriteFile(
            {Objects({Object("LocaleProbe", 5, "probe", "",
                             {Properties70({P("Size", "double", "Number", "U",
                                              {Value::F64(1.5), Value::F64(-0.25), Value::F64(2.75)})})})})},
            encoding);
        ASSERT_TRUE(h.Import(path)) << h.Status().GetErrorString();
        LocaleProbe* probe = FbxCast<LocaleProbe>(h.Object(5));
        ASSERT_NE(probe, nullptr) << Name(encoding);
        const FbxProperty size = probe->FindProperty("Size");
        EXPECT_DOUBLE_EQ(size.Get<FbxDouble>(), 1.5) << Name(encoding);
        EXPECT_DOUBLE_EQ(size.GetMinLimit(), -0.25);
        EXPECT_DOUBLE_EQ(size.GetMaxLimit(), 2.75);
        // Without at least one noted locale the loop below would pass without checking anything.
        ASSERT_FALSE(probe->locales.empty());
        for (const std::string& during : probe->locales)
            EXPECT_EQ(during, before) << "the locale while reading";
        EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), before);
        // The id belongs to this harness's manager, which goes at the end of the loop body.
        LocaleProbe::ClassId = FbxClassId();
    }
}

// Two objects against a total of 3 leave the progress at two thirds, 66.67 percent. Any other step
// reported during the import would move it off that figure.
TEST(Fbx7Read, ObjectsReportProgressOnlyWhileObjectsAreRead) {
    for (Encoding encoding : kEncodings) {
        Harness h;
        FbxProgress progress;
        progress.SetTotal(3);
        h.reader->SetProgress(&progress);
        const std::string path =
            WriteFile({Definitions({ObjectType("Model", 2)}),
                       Objects({Object("Model", 1, "A", "Null"), Object("Model", 2, "B", "Null")})},
                      encoding);
        ASSERT_TRUE(h.Import(path));
        std::string text;
        EXPECT_NEAR(progress.GetProgress(&text), 200.0f / 3, 0.01) << Name(encoding);
        // The text is the name of the object read last.
        EXPECT_EQ(text, "B");
        // Once the import is over the reader's progress is paused again.
        EXPECT_TRUE(h.Impl().progressPaused);
    }
}
