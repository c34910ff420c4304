// The import settings tree: defaults, order, flags, labels, items, path lookups.
#include "fbx/import/io_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/import/fbx_reader_choice.h"
#include "fbx/import/io_plugin_registry.h"

using namespace fbx;

namespace {

// Checks the property tree that a new settings object carries, reaching entries by paths of names
// joined with |. Creating the object fills an Import and an Export branch, and the FBX reader adds
// its own group below Import|AdvOptGrp|FileFormat. The tests read options through typed getters,
// whose last argument comes back when the path is not found, and walk the tree with ChildNames and
// CountBelow. Later tests write values, repeat building steps and destroy one settings object
// while another lives, so each test works in a manager of its own.
struct Settings : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        ASSERT_NE(settings, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    // Takes the first child and then its siblings, so the result is one level deep and in sibling
    // order.
    std::vector<std::string> ChildNames(const char* path) const {
        std::vector<std::string> names;
        for (FbxProperty p = settings->GetProperty(path).GetChild(); p.IsValid(); p = p.GetSibling())
            names.push_back(p.GetName());
        return names;
    }
    // Counts entries at every depth below path, without the entry itself. The next step is asked
    // of top, not of p, which keeps the walk inside that subtree.
    int CountBelow(const char* path) const {
        const FbxProperty top = settings->GetProperty(path);
        int count = 0;
        for (FbxProperty p = top.GetFirstDescendent(); p.IsValid(); p = top.GetNextDescendent(p))
            ++count;
        return count;
    }

    FbxManager* manager = nullptr;
    // Belongs to the manager, so TearDown does not destroy it and a test may destroy it early.
    FbxIOSettings* settings = nullptr;
};

} // namespace

TEST_F(Settings, OptionsHoldTheirDefaults) {
    // In this test the fallback always differs from the expected default, here 99 against 8. A
    // misspelt path would return the fallback and fail.
    EXPECT_EQ(settings->GetIntProp("Import|AdvOptGrp|Cache|CacheSize", 99), 8);
    EXPECT_DOUBLE_EQ(settings->GetDoubleProp("Import|AdvOptGrp|UnitsGrp|UnitsScale", 0.0), 1.0);
    EXPECT_DOUBLE_EQ(
        settings->GetDoubleProp("Import|IncludeGrp|Animation|SamplingPanel|CurveFilterSamplingRate", 0.0),
        30.0);
    EXPECT_TRUE(settings->GetBoolProp("Import|IncludeGrp|Animation", false));
    EXPECT_FALSE(settings->GetBoolProp("Import|IncludeGrp|OneClickMerge", true));
    // The default is an empty string, which only the fallback "x" can tell from an option that was
    // not found.
    EXPECT_EQ(settings->GetStringProp("Import|IncludeGrp|EmbedTexture|EmbededMediaFolder", "x"), "");
    EXPECT_EQ(settings->GetStringProp("Import|IncludeGrp|MergeModeDescription", ""), "---");
    EXPECT_EQ(settings->GetStringProp("Import|FirstTimeRunNotice|FirstTimeRunNotice", ""),
              "*** Welcome! ***");
    EXPECT_EQ(settings->GetIntProp("Import|IncludeGrp|MergeMode", 0), 1);
    EXPECT_EQ(settings->GetIntProp("Import|IncludeGrp|Animation|ExtraGrp|Take", 0), -1);
    EXPECT_EQ(settings->GetIntProp("Import|PlugInGrp|PlugInUIWidth", 0), 500);
    EXPECT_EQ(settings->GetIntProp("Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameEnd", 0), 200);
    // EXPECT_DOUBLE_EQ allows just a few units in the last place, so 0.00009 would fail if it had
    // passed through a float.
    EXPECT_DOUBLE_EQ(
        settings->GetDoubleProp(
            "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedTPrec",
            0.0),
        0.00009);

    // The FBX reader's group.
    struct Case {
        const char* option;
        bool value;
    };
    // All are on by default except Template, Merge_Layer_and_Timewarp and Password_Enable.
    const Case bools[] = {{"Model", true},           {"Texture", true},
                          {"Material", true},        {"Link", true},
                          {"Shape", true},           {"Gobo", true},
                          {"Animation", true},       {"Character", true},
                          {"Global_Settings", true}, {"Pivot", true},
                          {"Template", false},       {"Merge_Layer_and_Timewarp", false},
                          {"Constraint", true},      {"ExtractEmbeddedData", true},
                          {"Password_Enable", false}};
    for (const Case& c : bools) {
        const std::string path = std::string("Import|AdvOptGrp|FileFormat|Fbx|") + c.option;
        // The negated value serves as fallback, so rows that expect true and rows that expect
        // false both fail when the option is missing.
        EXPECT_EQ(settings->GetBoolProp(path.c_str(), !c.value), c.value) << c.option;
    }
    // The counts start at 0; 7 would mean that the path was not found.
    for (const char* count : {"Model_Count", "Device_Count", "Character_Count", "Actor_Count",
                              "Constraint_Count", "Media_Count"}) {
        const std::string path = std::string("Import|AdvOptGrp|FileFormat|Fbx|") + count;
        EXPECT_EQ(settings->GetIntProp(path.c_str(), 7), 0) << count;
    }
    EXPECT_EQ(settings->GetStringProp("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", "x"), "");
    EXPECT_EQ(settings->GetStringProp("Import|AdvOptGrp|FileFormat|Fbx|Password", "x"), "");
}

TEST_F(Settings, EntriesHaveTheirDataTypes) {
    struct Case {
        const char* path;
        const char* type;
    };
    // Groups have a data type too: Import and Fbx are KString, and Animation is a Bool that has
    // children of its own. Options used as int report Integer, and MasterScale, used as double,
    // reports Number.
    const Case cases[] = {
        {"Import", "KString"},
        {"Import|FirstTimeRunNotice|FirstTimeRunNotice", "Warning"},
        {"Import|PresetsGrp|Presets", "Presets"},
        {"Import|StatisticsGrp|Statistics", "Statistics"},
        {"Import|IncludeGrp|MergeModeDescription", "TextLine"},
        {"Import|IncludeGrp|MergeMode", "Enum"},
        {"Import|IncludeGrp|Animation", "Bool"},
        {"Import|AdvOptGrp|Cache|CacheSize", "Integer"},
        {"Import|AdvOptGrp|UnitsGrp|MasterScale", "Number"},
        {"Import|AdvOptGrp|FileFormat|Fbx", "KString"},
        {"Import|AdvOptGrp|FileFormat|Fbx|Model_Count", "Integer"},
        {"Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameStart", "Integer"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(settings->GetProperty(c.path).GetPropertyDataType().GetName(), c.type) << c.path;
}

TEST_F(Settings, PathsAreLookedUpWithAndWithoutTheRootName) {
    const FbxProperty cacheSize = settings->GetProperty("Import|AdvOptGrp|Cache|CacheSize");
    ASSERT_TRUE(cacheSize.IsValid());
    // The root name in front is optional, and both spellings must lead to the same property.
    EXPECT_EQ(settings->GetProperty("IOSRoot|Import|AdvOptGrp|Cache|CacheSize"), cacheSize);
    EXPECT_EQ(settings->GetProperty("IOSRoot"), settings->RootProperty());
    // Anything else after the root name is a longer name, found nowhere; names compare exactly.
    for (const char* missing : {"IOSRoot|", "IOSRootImport", "IOSRoot Import|AdvOptGrp", "import|AdvOptGrp",
                                "Import|AdvOptGrp|Cache|CacheSize|More", "Import|AdvOptGrp|Cache|Cachesize",
                                "", "Import||AdvOptGrp"})
        EXPECT_FALSE(settings->GetProperty(missing).IsValid()) << missing;
    EXPECT_FALSE(settings->GetProperty(nullptr).IsValid());
    // The misspelt CacheSise must give the fallback 99; the real option would give 8.
    EXPECT_EQ(settings->GetIntProp("Import|AdvOptGrp|Cache|CacheSise", 99), 99);
    EXPECT_EQ(settings->GetStringProp("Import|Nothing", "fallback"), "fallback");
    EXPECT_EQ(settings->GetTimeProp("Import|Nothing", FbxTime(5)), FbxTime(5));
}

TEST_F(Settings, SettersWriteExistingOptionsOnlyAndGettersConvert) {
    // Counted from the root, so an entry made anywhere in the tree by the two calls below would
    // show.
    const int before = CountBelow("IOSRoot");
    // Here the last name is missing; in the next call it is a group in the middle of the path.
    settings->SetStringProp("Import|AdvOptGrp|FileFormat|Fbx|Nope", "x");
    settings->SetIntProp("Import|Missing|Model_Count", 3);
    EXPECT_EQ(CountBelow("IOSRoot"), before);

    settings->SetIntProp("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", 12);
    settings->SetStringProp("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", "Take 001");
    settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|Template", true);
    settings->SetDoubleProp("Import|AdvOptGrp|UnitsGrp|MasterScale", 2.5);
    // The fallbacks of these reads differ from the values just written, so each check proves that
    // the write arrived.
    EXPECT_EQ(settings->GetIntProp("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", 0), 12);
    // Written without the root name and read with it: both forms reach the same value.
    EXPECT_EQ(settings->GetStringProp("IOSRoot|Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", ""),
              "Take 001");
    EXPECT_TRUE(settings->GetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|Template", false));
    EXPECT_DOUBLE_EQ(settings->GetDoubleProp("Import|AdvOptGrp|UnitsGrp|MasterScale", 0), 2.5);
    // Reads through another type convert the value.
    EXPECT_EQ(settings->GetStringProp("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", ""), "12");
    // Animation holds the bool true, which reads as the integer 1; the fallback is 0.
    EXPECT_EQ(settings->GetIntProp("Import|IncludeGrp|Animation", 0), 1);
}

TEST_F(Settings, ChildrenStandInCreationOrder) {
    // Comparing whole vectors checks order and completeness together, so a moved, missing or extra
    // child fails.
    EXPECT_EQ(ChildNames("IOSRoot"), (std::vector<std::string>{"Import", "Export"}));
    EXPECT_EQ(ChildNames("Import|IncludeGrp"),
              (std::vector<std::string>{"MergeMode", "MergeModeDescription", "OneClickMerge",
                                        "OneClickMergeTexture", "Geometry", "Animation", "CameraGrp",
                                        "LightGrp", "EmbedTexture"}));
    EXPECT_EQ(ChildNames("Import"),
              (std::vector<std::string>{"FirstTimeRunNotice", "PlugInGrp", "PresetsGrp", "StatisticsGrp",
                                        "IncludeGrp", "AdvOptGrp", "FBXExtentions"}));
    EXPECT_EQ(
        ChildNames("Import|AdvOptGrp"),
        (std::vector<std::string>{"ExtractFolder", "UnitsGrp", "AxisConvGrp", "UI", "Cache", "FileFormat"}));
    // Animation is an option and a group at once: it holds a Bool and has four children.
    EXPECT_EQ(ChildNames("Import|IncludeGrp|Animation"),
              (std::vector<std::string>{"ExtraGrp", "Deformation", "SamplingPanel", "CurveFilter"}));
    // One child only, because of the built-in readers just the FBX one has a settings callback.
    EXPECT_EQ(ChildNames("Import|AdvOptGrp|FileFormat"), (std::vector<std::string>{"Fbx"}));
    // These 23 options and the Fbx entry above them make the 24 in the count below.
    EXPECT_EQ(ChildNames("Import|AdvOptGrp|FileFormat|Fbx"),
              (std::vector<std::string>{"Current_Take_Name",
                                        "Model",
                                        "Texture",
                                        "Material",
                                        "Link",
                                        "Shape",
                                        "Gobo",
                                        "Animation",
                                        "Character",
                                        "Global_Settings",
                                        "Pivot",
                                        "Merge_Layer_and_Timewarp",
                                        "Template",
                                        "Constraint",
                                        "ExtractEmbeddedData",
                                        "Password_Enable",
                                        "Password",
                                        "Model_Count",
                                        "Device_Count",
                                        "Character_Count",
                                        "Actor_Count",
                                        "Constraint_Count",
                                        "Media_Count"}));
    // The whole trees: the import branch, the FBX group in it, and the 66 export entries.
    EXPECT_EQ(CountBelow("Import"), 63 + 24);
    // The 66 export entries include Export itself, which CountBelow leaves out, hence 65.
    EXPECT_EQ(CountBelow("Export"), 65);
}

TEST_F(Settings, EntriesCarryTheirFlags) {
    struct Case {
        const char* path;
        uint32_t flags;
    };
    // Flags are compared whole, so an extra bit fails as much as a missing one. They are not
    // handed down: the FirstTimeRunNotice group has three bits set, while the entry of the same
    // name inside it has none.
    const Case cases[] = {
        {"IOSRoot", 0x10000 | 0x400000},
        {"Import", 0x10000 | 0x80000},
        {"Import|FirstTimeRunNotice", 0x40 | 0x10000 | 0x40000},
        {"Import|FirstTimeRunNotice|FirstTimeRunNotice", 0},
        {"Import|PlugInGrp", 0x10000 | 0x400000},
        {"Import|PresetsGrp", 0x10000 | 0x100000},
        {"Import|IncludeGrp|MergeModeDescription", 0x40},
        {"Import|IncludeGrp|OneClickMerge", 0x40 | 0x400000},
        {"Import|IncludeGrp|Animation", 0x20000},
        {"Import|IncludeGrp|Animation|CurveFilter", 0x20000 | 0x400000},
        {"Import|IncludeGrp|EmbedTexture", 0x40 | 0x10000 | 0x400000},
        {"Import|AdvOptGrp|UnitsGrp|DynamicScaleConversion", 0x200000},
        {"Import|AdvOptGrp|UnitsGrp|UnitsSelector", 0x8000},
        {"Import|PlugInGrp|UILIndex", 0x400000},
        {"Import|PlugInGrp|PluginProductFamily", 0},
        {"Import|AdvOptGrp|Cache|CacheSize", 0x40 | 0x400000},
        {"Import|AdvOptGrp|FileFormat", 0x40 | 0x10000 | 0x400000},
        {"Import|AdvOptGrp|FileFormat|Fbx", 0x10000},
        {"Import|AdvOptGrp|FileFormat|Fbx|Model", 0x40 | 0x400000},
        {"Export", 0x10000 | 0x80000},
        {"Export|StatisticsGrp", 0x10000 | 0x40000 | 0x400000},
        {"Export|AdvOptGrp|AxisConvGrp", 0x10000},
        {"Export|IncludeGrp|BindPose", 0x400000},
        {"Export|AdvOptGrp|UnitsGrp|UnitsSelector", 0x8000},
        {"Export|IncludeGrp|Animation", 0x20000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings->GetProperty(c.path).GetFlags(), c.flags) << c.path;
}

TEST_F(Settings, LabelsAndEnumItems) {
    struct Case {
        const char* path;
        const char* label;
    };
    // A label belongs to the entry, not to its name: UnitsSelector reads "File units converted to"
    // under Import and "Scene units converted to" under Export.
    const Case cases[] = {
        {"Import", "Import"},
        {"Export", "Export"},
        {"Import|FirstTimeRunNotice", "Welcome!"},
        {"Import|IncludeGrp|OneClickMerge", "One Click Merge"},
        {"Import|AdvOptGrp|ExtractFolder", "Extract Folder"},
        {"Import|AdvOptGrp|UnitsGrp|UnitsSelector", "File units converted to"},
        {"Export|AdvOptGrp|UnitsGrp|UnitsSelector", "Scene units converted to"},
        {"Export|AdvOptGrp|UnitsGrp|UnitsScale", "Unit Scale Factor"},
        {"Export|AdvOptGrp|UnitsGrp|MasterScale", "Additional Scale Factor"},
        {"Import|AdvOptGrp|FileFormat|Fbx", "Fbx"},
        {"Import|AdvOptGrp|FileFormat|Fbx|Global_Settings", "Global Settings"},
    };
    for (const Case& c : cases) {
        const FbxProperty p = settings->GetProperty(c.path);
        EXPECT_EQ(p.GetLabel(), c.label) << c.path;
        const std::vector<std::string>* labels = settings->GetDisplayLabels(p);
        // Fatal, because the pointer is null for a property without a display record and is
        // dereferenced next.
        ASSERT_NE(labels, nullptr) << c.path;
        // A record has six texts. The first is the label, which must agree with GetLabel; the
        // second is empty for these entries.
        ASSERT_EQ(labels->size(), 6u);
        EXPECT_EQ((*labels)[0], c.label) << c.path;
        EXPECT_EQ((*labels)[1], "");
    }
    // The root has no record, so the answer is null and not an empty list.
    EXPECT_EQ(settings->GetDisplayLabels(settings->RootProperty()), nullptr);

    const FbxProperty units = settings->GetProperty("Import|AdvOptGrp|UnitsGrp|UnitsSelector");
    // Items are numbered from 0, so index 2 is the third of the nine and 8 is the last.
    ASSERT_EQ(units.GetEnumCount(), 9);
    EXPECT_STREQ(units.GetEnumValue(2), "Decimeters");
    EXPECT_STREQ(units.GetEnumValue(8), "Miles");
    // The export option shares its name with the import one but has no items, so code must not
    // assume that a selector has any.
    EXPECT_EQ(settings->GetProperty("Export|AdvOptGrp|UnitsGrp|UnitsSelector").GetEnumCount(), 0);
    const FbxProperty merge = settings->GetProperty("Import|IncludeGrp|MergeMode");
    ASSERT_EQ(merge.GetEnumCount(), 3);
    // The stored value is an index into the items: MergeMode defaults to 1, which picks the second
    // of the three.
    EXPECT_STREQ(merge.GetEnumValue(merge.Get<FbxInt>()), "Add and update animation");
    // With no items there is no valid index, which fits the default of -1 checked in
    // OptionsHoldTheirDefaults.
    EXPECT_EQ(settings->GetProperty("Import|IncludeGrp|Animation|ExtraGrp|Take").GetEnumCount(), 0);
    const FbxProperty language = settings->GetProperty("Import|PlugInGrp|UILIndex");
    ASSERT_EQ(language.GetEnumCount(), 6);
    EXPECT_STREQ(language.GetEnumValue(5), "CHS");

    const FbxProperty precision = settings->GetProperty(
        "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedRPrec");
    // Presence is checked first and fatally, so the bounds are read only from a property that has
    // them.
    ASSERT_TRUE(precision.HasMinLimit() && precision.HasMaxLimit());
    EXPECT_DOUBLE_EQ(precision.GetMinLimit(), 0.0);
    EXPECT_DOUBLE_EQ(precision.GetMaxLimit(), 1.0);
}

TEST_F(Settings, TheFbxGroupIsAddedOnce) {
    const FbxIOPluginRegistry* registry = manager->GetIOPluginRegistry();
    // The registry entry is what the settings callback expects as its second argument. The native
    // format's id is 0, the built-in FBX reader.
    const FbxReaderEntry* fbx = registry->GetReaderEntry(registry->GetNativeReaderFormat());
    ASSERT_NE(fbx, nullptr);
    // Written before the second call as a marker: a group built anew would bring the count back to
    // 0.
    settings->SetIntProp("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", 4);
    // Creating the settings object has already run this callback once; calling it by hand must
    // find the group and leave it alone.
    FbxReaderFbxIOSettings(*settings, *fbx);
    EXPECT_EQ(ChildNames("Import|AdvOptGrp|FileFormat"), (std::vector<std::string>{"Fbx"}));
    EXPECT_EQ(ChildNames("Import|AdvOptGrp|FileFormat|Fbx").size(), 23u);
    EXPECT_EQ(settings->GetIntProp("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", 0), 4);
}

TEST_F(Settings, BuildingOperationsReuseAChildOfTheSameName) {
    // The const covers this handle and not the tree behind it, so children can still be added
    // below it.
    const FbxProperty parent = settings->GetProperty("Import|AdvOptGrp|UI");
    const int before = CountBelow("Import|AdvOptGrp|UI");
    const FbxBool value = false;
    // The name exists already, so no entry is added and the count stays the same. The value and
    // the label given here are applied to the existing child all the same.
    const FbxProperty again =
        settings->AddPropertyWithDefault(parent, "GenerateLogData", FbxBoolDT, "Relabelled", &value, false);
    EXPECT_EQ(again, settings->GetProperty("Import|AdvOptGrp|UI|GenerateLogData"));
    EXPECT_EQ(CountBelow("Import|AdvOptGrp|UI"), before);
    // The fallback is true, so false can only come from the option itself.
    EXPECT_FALSE(settings->GetBoolProp("Import|AdvOptGrp|UI|GenerateLogData", true));
    EXPECT_EQ(again.GetFlags(), 0x400000u);
    // A fresh display record takes the label given now.
    EXPECT_EQ((*settings->GetDisplayLabels(again))[0], "Relabelled");
    // A label left empty shows the name.
    const FbxProperty plain = settings->AddProperty(parent, "Extra", FbxKStringDT, "");
    EXPECT_EQ((*settings->GetDisplayLabels(plain))[0], "Extra");
    // An invalid parent gives an invalid property; the entry does not land at the root instead.
    EXPECT_FALSE(settings->AddProperty(FbxProperty(), "Orphan", FbxKStringDT).IsValid());
}

TEST_F(Settings, EachSettingsObjectKeepsItsOwnValues) {
    EXPECT_TRUE(settings->GetObjectFlags(0x2));
    // The same name does not return the first object: both live side by side in one manager.
    FbxIOSettings* second = FbxIOSettings::Create(manager, "IOSRoot");
    ASSERT_NE(second, nullptr);
    settings->SetIntProp("Import|AdvOptGrp|Cache|CacheSize", 64);
    // The 64 written to the first object must not show in the second, which keeps the default of
    // 8.
    EXPECT_EQ(second->GetIntProp("Import|AdvOptGrp|Cache|CacheSize", 0), 8);
    // The first object made the tree every later one finds; the later ones
    // keep whole trees and display records after it is gone.
    settings->Destroy();
    // Cleared because the object is gone; TearDown needs only the manager.
    settings = nullptr;
    // The fallback is false and the default true, so this passes only if the path still resolves
    // after the first object was destroyed.
    EXPECT_TRUE(second->GetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|Model", false));
    const FbxProperty merge = second->GetProperty("Import|IncludeGrp|OneClickMerge");
    ASSERT_NE(second->GetDisplayLabels(merge), nullptr);
    EXPECT_EQ((*second->GetDisplayLabels(merge))[0], "One Click Merge");
    // The FBX group exists for a later object already and is not added
    // again: its display records were the first object's and went with it.
    EXPECT_EQ(second->GetDisplayLabels(second->GetProperty("Import|AdvOptGrp|FileFormat|Fbx|Model")),
              nullptr);
    // Made after the first object was destroyed, and it reads 8 and not 64: values written to one
    // object do not pass to later ones.
    FbxIOSettings* third = FbxIOSettings::Create(manager, "IOSRoot");
    EXPECT_EQ(third->GetIntProp("Import|AdvOptGrp|Cache|CacheSize", 0), 8);
    // 0x400040 is 0x40 | 0x400000, the same flags that Model has in EntriesCarryTheirFlags. Flags
    // thus reach a later object even where display records do not.
    EXPECT_EQ(third->GetProperty("Import|AdvOptGrp|FileFormat|Fbx|Media_Count").GetFlags(), 0x400040u);
}
