// The manager's general option trees of a settings object: "Import" and
// "Export" with their groups and options, in creation order, and the hand-over
// to the IO registry, whose formats then add their own groups.
#include <string>
#include <string_view>

#include "fbx/core/data_type.h"
#include "fbx/core/manager.h"
#include "fbx/import/io_plugin_registry.h"
#include "fbx/import/io_settings.h"

namespace fbx {

namespace {

// Selects the Entry member that AddEntry passes on as the default: `Bool` reads `b`, `Int` reads
// `i`, `Number` reads `d` and `Text` reads `text`, while `None` passes a null pointer. It is kept
// apart from the data type name because several types share one storage: an "Enum" option passes
// an int, and "Warning" or "TextLine" pass a string.
enum class Value { None, Bool, Int, Number, Text };

// One group or option. `flags` holds every bit the entry carries after
// creation besides the group bit 0x10000.
struct Entry {
    // Full path with '|' between the names. The part after the last '|' becomes the property's
    // name and the part before it must name a property that already exists. An import entry reused
    // for export keeps its "Import" path here, so AddEntry takes the target path as a separate
    // argument.
    const char* path;
    // Tells how the entry is created, not whether it has children: "Import|IncludeGrp|Animation"
    // is a Bool option with `group` false, yet other entries are placed below it.
    bool group;
    // Looked up by name with FbxDataTypeRegistry::FromName each time the entry is added, so the
    // tables hold only plain text and depend on no data type object.
    const char* type;
    const char* label;
    Value value;
    bool b;
    // Default for both Integer and Enum options. For an Enum it is a position in `items`, counted
    // from 0.
    int i;
    double d;
    const char* text;
    // AddEntry splits these bits in two: not visible, not savable and not enabled go into the
    // creation call as inverted booleans, and what is left is set on the finished property.
    uint32_t flags;
    // Borrowed pointer to one of the name lists below, or null. The order of the names gives the
    // enum values, and `itemCount` must match the list's length.
    const char* const* items;
    int itemCount;
    // Chooses creation with a minimum and a maximum. When it is false, `min` and `max` are not
    // read, so their zeros do not mean a range of 0 to 0.
    bool limits;
    double min, max;
};

// A group is typed "KString" but carries no default: AddEntry creates it through a call that takes
// no value.
constexpr Entry Group(const char* path, const char* label, uint32_t flags = 0) {
    return {path,    true,  "KString", label, Value::None, false, 0, 0.0,
            nullptr, flags, nullptr,   0,     false,       0,     0};
}
constexpr Entry Bool(const char* path, const char* label, bool value, uint32_t flags = 0) {
    return {path, false, "Bool", label, Value::Bool, value, 0, 0.0, nullptr, flags, nullptr, 0, false, 0, 0};
}
constexpr Entry Int(const char* path, const char* label, int value, uint32_t flags = 0) {
    return {path,    false, "Integer", label, Value::Int, false, value, 0.0,
            nullptr, flags, nullptr,   0,     false,      0,     0};
}
constexpr Entry Number(const char* path, const char* label, double value, uint32_t flags = 0) {
    return {path,    false, "Number", label, Value::Number, false, 0, value,
            nullptr, flags, nullptr,  0,     false,         0,     0};
}
// The one builder that sets `limits`. It takes no flags, so such an option is created visible,
// savable and enabled. "Translation Precision", for instance, starts at 0.00009 within 0.0 to 1.0.
constexpr Entry Limited(const char* path, const char* label, double value, double min, double max) {
    return {path,    false, "Number", label, Value::Number, false, 0,  value,
            nullptr, 0,     nullptr,  0,     true,          min,   max};
}
// A text-valued option ("KString", "Warning", "TextLine") or one without value.
constexpr Entry Text(const char* path, const char* type, const char* label, const char* value,
                     uint32_t flags = 0) {
    // Null and "" are different here. A null `value` gives Value::None and no default, as for
    // "Current Preset", while "" gives Value::Text and an empty string as the default, as for
    // "Extract Folder".
    return {path, false, type, label, value ? Value::Text : Value::None, false, 0, 0.0, value, flags, nullptr,
            0,    false, 0,    0};
}
// Taking the list as an array reference lets the compiler deduce N, so the stored count follows
// the list when names are added or removed. With kMergeModes N is 3, with kUnits it is 9.
template <int N>
constexpr Entry Enum(const char* path, const char* label, int value, const char* const (&items)[N],
                     uint32_t flags = 0) {
    return {path, false, "Enum", label, Value::Int, false, value, 0.0, nullptr, flags, items, N, false, 0, 0};
}
// For an Enum created with no names. The count of 0 keeps the loop over `items` in AddEntry from
// running, so the null list is not touched. The default need not be a valid position: "Animation
// Take" starts at -1.
constexpr Entry EnumWithoutItems(const char* path, const char* label, int value, uint32_t flags = 0) {
    return {path,    false, "Enum",  label, Value::Int, false, value, 0.0,
            nullptr, flags, nullptr, 0,     false,      0,     0};
}

// Short names for the table rows. AddEntry tests the same bits through FbxIOSettings, so these
// must stay equal to its enumerators.
constexpr uint32_t kNotSavable = FbxIOSettings::eNotSavable;
constexpr uint32_t kNotVisible = FbxIOSettings::eNotVisible;
// Both switches at once: the option is created with `visible` and `savable` false but `enabled`
// still true.
constexpr uint32_t kHidden = kNotSavable | kNotVisible;

// Order matters in this and the following lists, because defaults are stored as positions. "File
// content" defaults to 1, which is "Add and update animation"; a name inserted in front would
// silently change that default.
const char* const kMergeModes[] = {"Add", "Add and update animation", "Update animation"};
// "UI language" defaults to position 0, "ENU". The export tree reuses the import entry, so a
// change to this list reaches both trees.
const char* const kLanguages[] = {"ENU", "DEU", "FRA", "JPN", "KOR", "CHS"};
// Used by the import "File units converted to" option, whose default 0 is "Millimeters". The
// export option at the matching path has an entry of its own and takes no names from here.
const char* const kUnits[] = {"Millimeters", "Centimeters", "Decimeters", "Meters", "Kilometers",
                              "Inches",      "Feet",        "Yards",      "Miles"};
// "Use sampling rate from" starts at position 0, "Scene".
const char* const kSamplingRates[] = {"Scene", "File", "Custom"};

// The import base tree, in creation order.
const Entry kImportBase[] = {
    Group("Import", "Import", 0x80000),
    Group("Import|FirstTimeRunNotice", "Welcome!", kNotSavable | 0x40000),
    Text("Import|FirstTimeRunNotice|FirstTimeRunNotice", "Warning", "FirstTimeRunNotice", "*** Welcome! ***"),
    Group("Import|PlugInGrp", "Plugin Information", kNotVisible),
    Group("Import|PresetsGrp", "Presets", 0x100000),
    Text("Import|PresetsGrp|Presets", "Presets", "Current Preset", nullptr),
    Group("Import|StatisticsGrp", "Statistics", 0x40000),
    Text("Import|StatisticsGrp|Statistics", "Statistics", "Statistics", nullptr),
    Group("Import|IncludeGrp", "Include", 0x40000),
    Enum("Import|IncludeGrp|MergeMode", "File content", 1, kMergeModes),
    Text("Import|IncludeGrp|MergeModeDescription", "TextLine", "MergeModeDescription", "---", kNotSavable),
    Bool("Import|IncludeGrp|OneClickMerge", "One Click Merge", false, kHidden),
    Bool("Import|IncludeGrp|OneClickMergeTexture", "One Click Merge for Texture only", false, kHidden),
    Group("Import|IncludeGrp|Geometry", "Geometry"),
    Bool("Import|IncludeGrp|Animation", "Animation", true, 0x20000),
    Group("Import|IncludeGrp|Animation|ExtraGrp", "Extra Options"),
    Group("Import|IncludeGrp|CameraGrp", "Cameras"),
    Group("Import|IncludeGrp|LightGrp", "Lights"),
    Group("Import|IncludeGrp|EmbedTexture", "Embed Media", kHidden),
    Text("Import|IncludeGrp|EmbedTexture|EmbededMediaFolder", "KString", "Embedded Media Folder", ""),
    Bool("Import|IncludeGrp|Animation|Deformation", "Deformations", true, 0x20000),
    Group("Import|AdvOptGrp", "Advanced Options"),
    Text("Import|AdvOptGrp|ExtractFolder", "KString", "Extract Folder", "", kHidden),
    Group("Import|FBXExtentions", "FBX Extensions", kNotVisible),
    Text("Import|FBXExtentions|FBXExtentionsWarning", "Warning", "FBX Extensions Warning",
         "Add your custom properties here."),
    Group("Import|AdvOptGrp|UnitsGrp", "Units"),
    Group("Import|AdvOptGrp|AxisConvGrp", "Axis Conversion", kHidden),
    Group("Import|AdvOptGrp|UI", "UI"),
    Group("Import|AdvOptGrp|Cache", "Cache", kHidden),
};

// The import plug-in options, in creation order; each is added only when its
// parent exists.
const Entry kImportPlugIn[] = {
    Int("Import|PlugInGrp|PlugInUIWidth", "Plugin UI Width", 500, kNotVisible),
    Int("Import|PlugInGrp|PlugInUIHeight", "Plugin UI Height", 500, kNotVisible),
    Int("Import|PlugInGrp|PlugInUIXpos", "Plugin UI X Position", 100, kNotVisible),
    Int("Import|PlugInGrp|PlugInUIYpos", "Plugin UI Y Position", 100, kNotVisible),
    Text("Import|PlugInGrp|PresetSelected", "KString", "Preset Selected", "", kNotVisible),
    Enum("Import|PlugInGrp|UILIndex", "UI language", 0, kLanguages, kNotVisible),
    Text("Import|PlugInGrp|PluginProductFamily", "KString", "Plugin product family", ""),
    Bool("Import|AdvOptGrp|UnitsGrp|ScaleConversion", "Use Scale Conversion", true, kHidden),
    Text("Import|AdvOptGrp|UnitsGrp|TotalUnitsScale", "TextLine", "Total Units Scale", nullptr),
    Bool("Import|AdvOptGrp|UnitsGrp|DynamicScaleConversion", "Automatic", true, 0x200000),
    Enum("Import|AdvOptGrp|UnitsGrp|UnitsSelector", "File units converted to", 0, kUnits,
         FbxIOSettings::eNotEnabled),
    Number("Import|AdvOptGrp|UnitsGrp|MasterScale", "Additional Scale Factor", 1.0, kHidden),
    Number("Import|AdvOptGrp|UnitsGrp|UnitsScale", "Units Conversion Factor", 1.0, kHidden),
    Group("Import|IncludeGrp|Animation|SamplingPanel", "Sampling Rate", kHidden),
    Enum("Import|IncludeGrp|Animation|SamplingPanel|SamplingRateSelector", "Use sampling rate from", 0,
         kSamplingRates),
    Number("Import|IncludeGrp|Animation|SamplingPanel|CurveFilterSamplingRate",
           "Convert Animation Curves At: (fps)", 30.0),
    Bool("Import|IncludeGrp|Animation|CurveFilter", "Curve Filters", false, 0x20000 | kNotVisible),
    EnumWithoutItems("Import|IncludeGrp|Animation|ExtraGrp|Take", "Animation Take", -1),
    Bool("Import|IncludeGrp|Animation|ExtraGrp|KeepFrameRate", "Keep file frame", false, kHidden),
    Bool("Import|IncludeGrp|Animation|ExtraGrp|TimeLine", "Fill Timeline", false),
    Bool("Import|IncludeGrp|Animation|ExtraGrp|TimeLineSpan", "Fill Timeline Span", false, kHidden),
    Bool("Import|IncludeGrp|Animation|ExtraGrp|BakeAnimationLayers", "Bake Animation Layers", true),
    Bool("Import|IncludeGrp|Animation|ExtraGrp|Markers", "Optical Markers", false),
    Bool("Import|IncludeGrp|CameraGrp|Camera", "Cameras", true),
    Bool("Import|IncludeGrp|LightGrp|Light", "Lights", true),
    Bool("Import|AdvOptGrp|UI|ShowWarningsManager", "Show Warning Manager", true),
    Bool("Import|AdvOptGrp|UI|GenerateLogData", "Generate Log Data", true),
    // The address of a version list is left empty: nothing here fetches it.
    Text("Import|AdvOptGrp|UI|PluginVersionsURL", "KString", "Plugin Versions URL", "", kNotVisible),
    Bool("Import|AdvOptGrp|UI|ShowUIMode", "Show UI", true, kHidden),
    Bool("Import|IncludeGrp|Animation|Deformation|Skins", "Skins", true),
    Bool("Import|IncludeGrp|Animation|Deformation|UseMatrixFromPose", "Use Matrix From Pose", false, kHidden),
    Bool("Import|AdvOptGrp|AxisConvGrp|AxisConversion", "Axis Conversion", true),
    Bool("Import|AdvOptGrp|AxisConvGrp|AutoAxis", "Auto Axis Conversion", true, kHidden),
    Int("Import|AdvOptGrp|Cache|CacheSize", "Cache size", 8, kHidden),
};

// Kept out of both import tables so that it can be added after the last plug-in option.
// FindExportEntry therefore has to compare against it separately, as neither table search would
// find it.
const Entry kImportFileFormat = Group("Import|AdvOptGrp|FileFormat", "File Format", kHidden);

// The export tree in creation order: paths only; each entry is its import
// counterpart unless the exceptions below define it.
const char* const kExportPaths[] = {
    "Export",
    "Export|FirstTimeRunNotice",
    "Export|FirstTimeRunNotice|FirstTimeRunNotice",
    "Export|PlugInGrp",
    "Export|PresetsGrp",
    "Export|PresetsGrp|Presets",
    "Export|StatisticsGrp",
    "Export|StatisticsGrp|Statistics",
    "Export|IncludeGrp",
    "Export|IncludeGrp|Geometry",
    "Export|IncludeGrp|Animation",
    "Export|IncludeGrp|Animation|ExtraGrp",
    "Export|IncludeGrp|CameraGrp",
    "Export|IncludeGrp|LightGrp",
    "Export|IncludeGrp|EmbedTextureGrp",
    "Export|IncludeGrp|Animation|BakeComplexAnimation",
    "Export|AdvOptGrp",
    "Export|FBXExtentions",
    "Export|FBXExtentions|FBXExtentionsWarning",
    "Export|AdvOptGrp|UnitsGrp",
    "Export|AdvOptGrp|AxisConvGrp",
    "Export|AdvOptGrp|UI",
    "Export|IncludeGrp|Animation|Deformation",
    "Export|AdvOptGrp|Cache",
    "Export|PlugInGrp|PlugInUIWidth",
    "Export|PlugInGrp|PlugInUIHeight",
    "Export|PlugInGrp|PlugInUIXpos",
    "Export|PlugInGrp|PlugInUIYpos",
    "Export|PlugInGrp|UILIndex",
    "Export|PlugInGrp|PluginProductFamily",
    "Export|PlugInGrp|PresetSelected",
    "Export|PlugInGrp|UseTmpFilePeripheral",
    "Export|AdvOptGrp|UnitsGrp|TotalUnitsScale",
    "Export|AdvOptGrp|UnitsGrp|DynamicScaleConversion",
    "Export|AdvOptGrp|UnitsGrp|UnitsSelector",
    "Export|AdvOptGrp|UnitsGrp|UnitsScale",
    "Export|AdvOptGrp|UnitsGrp|MasterScale",
    "Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameStart",
    "Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameEnd",
    "Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameStep",
    "Export|IncludeGrp|Animation|BakeComplexAnimation|ResampleAnimationCurves",
    "Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameStartNoReset",
    "Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameEndNoReset",
    "Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameStepNoReset",
    "Export|IncludeGrp|Animation|CurveFilter",
    "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed",
    "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterSamplingRate",
    "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedTPrec",
    "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedRPrec",
    "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedSPrec",
    "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedOPrec",
    "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|AutoTangentsOnly",
    "Export|IncludeGrp|Animation|ExtraGrp|UseSceneName",
    "Export|IncludeGrp|Animation|ExtraGrp|RemoveSingleKey",
    "Export|IncludeGrp|BindPose",
    "Export|IncludeGrp|PivotToNulls",
    "Export|IncludeGrp|EmbedTextureGrp|EmbedTexture",
    "Export|IncludeGrp|CameraGrp|Camera",
    "Export|IncludeGrp|LightGrp|Light",
    "Export|IncludeGrp|Animation|Deformation|Skins",
    "Export|AdvOptGrp|UI|ShowWarningsManager",
    "Export|AdvOptGrp|UI|GenerateLogData",
    "Export|AdvOptGrp|UI|PluginVersionsURL",
    "Export|AdvOptGrp|UI|ShowUIMode",
    "Export|AdvOptGrp|Cache|CacheSize",
    "Export|AdvOptGrp|FileFormat",
};

// The export entries that are not their import counterparts.
const Entry kExportOwn[] = {
    Group("Export", "Export", 0x80000),
    Group("Export|StatisticsGrp", "Statistics", 0x40000 | kNotVisible),
    Group("Export|IncludeGrp|EmbedTextureGrp", "Embed Media"),
    Bool("Export|IncludeGrp|Animation|BakeComplexAnimation", "Bake Animation", false, 0x20000),
    Group("Export|AdvOptGrp|AxisConvGrp", "Axis Conversion"),
    Bool("Export|PlugInGrp|UseTmpFilePeripheral", "Use Offload Peripheral", false, kHidden),
    EnumWithoutItems("Export|AdvOptGrp|UnitsGrp|UnitsSelector", "Scene units converted to", 0,
                     FbxIOSettings::eNotEnabled),
    Number("Export|AdvOptGrp|UnitsGrp|UnitsScale", "Unit Scale Factor", 1.0, kHidden),
    Int("Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameStart", "Start", 1),
    Int("Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameEnd", "End", 200),
    Int("Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameStep", "Step", 1),
    Bool("Export|IncludeGrp|Animation|BakeComplexAnimation|ResampleAnimationCurves", "Resample All", false),
    Bool("Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameStartNoReset",
         "Bake Frame Start No Reset", false, kHidden),
    Bool("Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameEndNoReset", "Bake Frame End No Reset",
         false, kHidden),
    Bool("Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameStepNoReset", "Bake Frame Step No Reset",
         false, kHidden),
    Bool("Export|IncludeGrp|Animation|CurveFilter", "Curve Filters", false, 0x20000),
    Bool("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed", "Constant Key Reducer", false,
         0x20000),
    Number("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterSamplingRate",
           "Resampling Rate (fps)", 30.0, kHidden),
    Limited("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedTPrec",
            "Translation Precision", 0.00009, 0.0, 1.0),
    Limited("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedRPrec",
            "Rotation Precision", 0.009, 0.0, 1.0),
    Limited("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedSPrec",
            "Scaling Precision", 0.004, 0.0, 1.0),
    Limited("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedOPrec",
            "Other Precision", 0.009, 0.0, 1.0),
    Bool("Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|AutoTangentsOnly",
         "Auto tangents only", true),
    Bool("Export|IncludeGrp|Animation|ExtraGrp|UseSceneName", "Use scene name", false),
    Bool("Export|IncludeGrp|Animation|ExtraGrp|RemoveSingleKey", "Remove single key", false),
    Bool("Export|IncludeGrp|BindPose", "Bind Pose", true, kNotVisible),
    Bool("Export|IncludeGrp|PivotToNulls", "Pivot To Null", false, kNotVisible),
    Bool("Export|IncludeGrp|EmbedTextureGrp|EmbedTexture", "Embed Media", false),
};

// Linear search over the half-open range from `first` to `last`. The whole path must match, letter
// case included, and the first match wins should a path be listed twice. The result points into
// the table that was searched, so nobody has to free it.
const Entry* FindEntry(std::string_view path, const Entry* first, const Entry* last) {
    for (const Entry* e = first; e != last; ++e)
        if (path == e->path)
            return e;
    // A miss is an ordinary result: FindExportEntry relies on it to move on to the next table.
    return nullptr;
}

// The definition of an export entry: its own, else its import counterpart's.
const Entry* FindExportEntry(std::string_view path) {
    // The export table has to be asked first, because some paths exist on both sides with
    // different content. "UnitsScale" is labelled "Unit Scale Factor" here but "Units Conversion
    // Factor" in the import table, and the export "CurveFilter" lacks the not-visible switch of
    // its counterpart.
    if (const Entry* own = FindEntry(path, std::begin(kExportOwn), std::end(kExportOwn)))
        return own;
    // Swaps the root name by dropping the 6 characters of "Export": "Export|AdvOptGrp|UI" becomes
    // "Import|AdvOptGrp|UI", and plain "Export" would become "Import". The path must have at least
    // 6 characters, since substr throws beyond the end; the entries of kExportPaths all start with
    // "Export".
    const std::string importPath = "Import" + std::string(path.substr(6));
    if (const Entry* e = FindEntry(importPath, std::begin(kImportBase), std::end(kImportBase)))
        return e;
    if (const Entry* e = FindEntry(importPath, std::begin(kImportPlugIn), std::end(kImportPlugIn)))
        return e;
    // Last resort, matched by "Export|AdvOptGrp|FileFormat". Null means that no table defines the
    // path, and the caller then leaves it out.
    return importPath == kImportFileFormat.path ? &kImportFileFormat : nullptr;
}

// Adds one entry at `path` (the entry's own path or its export counterpart's);
// a run whose parent does not exist is skipped.
void AddEntry(FbxIOSettings& settings, const Entry& e, std::string_view path) {
    // Splits at the last separator: "Import|IncludeGrp|Animation|Deformation|Skins" gives the name
    // "Skins" and the parent "Import|IncludeGrp|Animation|Deformation". A path without a separator
    // is a root and is used whole as the name.
    const size_t cut = path.rfind('|');
    // Copied into a string because the calls below need a terminated C string, which a string_view
    // does not promise.
    const std::string name(cut == std::string_view::npos ? path : path.substr(cut + 1));
    const FbxDataType type = FbxDataTypeRegistry::FromName(e.type);
    // The bits that travel as booleans in the creation calls. They are masked out again at the end
    // so that ModifyFlag sets only the others.
    constexpr uint32_t kSwitches =
        FbxIOSettings::eNotVisible | FbxIOSettings::eNotSavable | FbxIOSettings::eNotEnabled;
    // The entry stores the negative form and the creation calls take the positive one, so an entry
    // with flags 0 comes out visible, savable and enabled.
    const bool visible = !(e.flags & FbxIOSettings::eNotVisible);
    const bool savable = !(e.flags & FbxIOSettings::eNotSavable);
    const bool enabled = !(e.flags & FbxIOSettings::eNotEnabled);
    FbxProperty property;
    // A root has no parent to look up. Its creation call takes none of the three booleans, so a
    // switch bit placed on "Import" or "Export" would have no effect; both carry only 0x80000,
    // which is set at the end.
    if (cut == std::string_view::npos) {
        property = settings.AddPropertyGroup(name.c_str(), type, e.label);
    } else {
        const std::string parentPath(path.substr(0, cut));
        const FbxProperty parent = settings.GetProperty(parentPath.c_str());
        // This makes table order part of the data: a parent must be listed before its children. If
        // an entry is skipped here, everything below it is skipped too, because each child then
        // fails the same check.
        if (!parent.IsValid())
            return;
        if (e.group) {
            property = settings.AddProperty(parent, name.c_str(), type, e.label, visible, savable, enabled);
        } else {
            // Locals of the library's own value types, so that `value` points to the
            // representation the property expects and not to the raw table member. They live until
            // the end of this block, which covers the creation calls that read through `value`.
            FbxBool b = e.b;
            FbxInt i = e.i;
            FbxDouble d = e.d;
            FbxString text = e.text ? e.text : "";
            // Stays null for Value::None, which the creation call receives as "no default given".
            const void* value = nullptr; // in the type the data type is built on
            switch (e.value) {
            case Value::None:
                break;
            case Value::Bool:
                value = &b;
                break;
            case Value::Int:
                // Also the case for Enum options, whose default is a position in the name list.
                value = &i;
                break;
            case Value::Number:
                value = &d;
                break;
            case Value::Text:
                value = &text;
                break;
            }
            // Only entries made by Limited come this way. The limits are passed by address
            // straight from the table entry, which has static storage.
            if (e.limits)
                property = settings.AddPropertyMinMax(parent, name.c_str(), type, e.label, value, &e.min,
                                                      &e.max, visible, savable, enabled);
            else
                property = settings.AddPropertyWithDefault(parent, name.c_str(), type, e.label, value,
                                                           visible, savable, enabled);
            // Names are appended in list order so that their positions agree with the stored
            // default. The validity test is part of the loop condition, so nothing is appended
            // when creation failed.
            for (int k = 0; property.IsValid() && k < e.itemCount; ++k)
                property.AddEnumValue(e.items[k]);
        }
    }
    if (property.IsValid()) {
        // Example: the import "CurveFilter" has 0x20000 | kNotVisible. The not-visible part
        // already went into the creation call, so 0x20000 remains for ModifyFlag.
        const uint32_t further = e.flags & ~kSwitches;
        if (further)
            property.ModifyFlag(further, true);
    }
}

} // namespace

// Builds one of the two trees, chosen by `import`; a null `settings` does nothing. Tables are
// walked from front to back, since AddEntry drops an entry whose parent has not been made yet.
void FbxManager::AddIOSettingsPluginGroups(FbxIOSettings* settings, bool import) {
    if (!settings)
        return;
    if (import) {
        for (const Entry& e : kImportBase)
            AddEntry(*settings, e, e.path);
        // Must follow the base table, because these options sit in groups made there. A group of
        // their own, such as "SamplingPanel", is listed ahead of its options.
        for (const Entry& e : kImportPlugIn)
            AddEntry(*settings, e, e.path);
        AddEntry(*settings, kImportFileFormat, kImportFileFormat.path);
        return;
    }
    // kExportPaths alone decides which export entries exist and in what order; kExportOwn only
    // supplies definitions. A new export option needs its path in the list, plus an own entry if
    // no import counterpart fits.
    for (const char* path : kExportPaths)
        if (const Entry* e = FindExportEntry(path))
            AddEntry(*settings, *e, path);
}

// Leaves the general tree alone and only forwards to the registry, which adds what the readers
// need. Without settings or without a registry it does nothing, and the caller gets no sign of it.
void FbxManager::FillIOSettingsForReadersRegistered(FbxIOSettings* settings) {
    if (settings && ioPluginRegistry_)
        ioPluginRegistry_->FillReaderIOSettings(*settings);
}

// Writer side of the same hand-over, with the same silent return when either pointer is null.
void FbxManager::FillIOSettingsForWritersRegistered(FbxIOSettings* settings) {
    if (settings && ioPluginRegistry_)
        ioPluginRegistry_->FillWriterIOSettings(*settings);
}

} // namespace fbx
