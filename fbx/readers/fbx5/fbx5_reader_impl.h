#pragma once
// What the source files of the 5.x reader share: the option paths they read
// and small field helpers.
#include <vector>

namespace fbx {

class FbxIO;

namespace fbx5_options {
constexpr char kModel[] = "Import|AdvOptGrp|FileFormat|Fbx|Model";
constexpr char kMaterial[] = "Import|AdvOptGrp|FileFormat|Fbx|Material";
constexpr char kTexture[] = "Import|AdvOptGrp|FileFormat|Fbx|Texture";
constexpr char kLink[] = "Import|AdvOptGrp|FileFormat|Fbx|Link";
constexpr char kShape[] = "Import|AdvOptGrp|FileFormat|Fbx|Shape";
constexpr char kPivot[] = "Import|AdvOptGrp|FileFormat|Fbx|Pivot";
constexpr char kCharacter[] = "Import|AdvOptGrp|FileFormat|Fbx|Character";
constexpr char kGlobalSettings[] = "Import|AdvOptGrp|FileFormat|Fbx|Global_Settings";
constexpr char kExtractEmbedded[] = "Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData";
constexpr char kMergeLayers[] = "Import|AdvOptGrp|FileFormat|Fbx|Merge_Layer_and_Timewarp";
constexpr char kAnimation[] = "Import|IncludeGrp|Animation";
constexpr char kMediaFolder[] = "Import|IncludeGrp|EmbedTexture|EmbededMediaFolder";
} // namespace fbx5_options

// The values of the named field of the current block, whole (separate
// values or one array value); empty when the field is missing. The copy
// outlives the field.
void Fbx5ReadDoubleField(FbxIO& io, const char* name, std::vector<double>& out);
void Fbx5ReadIntField(FbxIO& io, const char* name, std::vector<int>& out);
// Whether the block has a field of that name.
bool Fbx5HasField(const FbxIO& io, const char* name);

} // namespace fbx
