#pragma once
// Steps the 6.x and 5.x readers share when they open a file and read its
// header: making the field parser, naming the file, keeping the header's
// render resolution, and reading the take information of a "Takes" block.
#include <memory>
#include <string>

#include "fbx/core/take_info.h"

namespace fbx {

class FbxIO;
class FbxIOFileHeaderInfo;
class FbxIOSettings;
class FbxManager;
class FbxReader;
class FbxStatus;

// Paths of the import options the legacy header reads write.
namespace legacy_options {
constexpr const char kCacheSize[] = "Import|AdvOptGrp|Cache|CacheSize";
constexpr const char kCurrentTakeName[] = "Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name";
constexpr const char kTemplate[] = "Import|AdvOptGrp|FileFormat|Fbx|Template";
constexpr const char kPasswordEnable[] = "Import|AdvOptGrp|FileFormat|Fbx|Password_Enable";
constexpr const char kModelCount[] = "Import|AdvOptGrp|FileFormat|Fbx|Model_Count";
constexpr const char kDeviceCount[] = "Import|AdvOptGrp|FileFormat|Fbx|Device_Count";
constexpr const char kCharacterCount[] = "Import|AdvOptGrp|FileFormat|Fbx|Character_Count";
constexpr const char kActorCount[] = "Import|AdvOptGrp|FileFormat|Fbx|Actor_Count";
constexpr const char kConstraintCount[] = "Import|AdvOptGrp|FileFormat|Fbx|Constraint_Count";
constexpr const char kMediaCount[] = "Import|AdvOptGrp|FileFormat|Fbx|Media_Count";
} // namespace legacy_options

// Stores the header's default render resolution in the reader when the
// header has a complete one.
void KeepHeaderRenderResolution(FbxReader& reader, const FbxIOFileHeaderInfo& header);

// The file a take keeps its content in ("FileName"), in the folder of the
// open file or below it; empty for a name that is absolute, leaves that
// folder or names a device.
std::string LegacyTakeFilePath(const FbxIO& io, const std::string& name);

// Reads the "Takes" block of the current block into `takes` (emptied first)
// and sets the current take name option: the block's "Current" when a take
// has that name, else the first take's name, else empty. A take kept in a
// file of its own ("FileName") is read from that file, which must lie in
// the folder of the open file or below it. A take read from its block in
// the main file gets the block's thumbnail, made through the manager (none
// without one).
void ReadLegacyTakeInfo(FbxIO& io, FbxStatus& status, FbxIOSettings* settings, FbxTakeInfoArray& takes,
                        FbxManager* manager);

} // namespace fbx
