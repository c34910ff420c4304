#pragma once
// The "Objects" and "Takes" sections of 5.x and 6.x files: the objects made
// by type in the order of the file's definitions; which takes are read, and
// the active animation stack after them.
#include <functional>
#include <string>
#include <vector>

#include "fbx/core/take_info.h"

namespace fbx {

class FbxAnimStackNames;
class FbxIO;
class FbxIOSettings;
class FbxManager;
class FbxScene;

// For each type of `types` in order, every record of that type in the
// section, each charged to the file's allowance of objects (against the
// manager's live objects) before `read` reads it from its first value on.
// A missing section, or one without a block, reads nothing. False when the
// objects passed the allowance, which stops the walk.
bool LegacyReadObjectsSection(FbxIO& io, const FbxManager& manager, const std::vector<std::string>& types,
                              const std::function<void(const std::string& type)>& read);

// Each "Take" of the section whose name has take information (the first of
// that name) that is selected is read by `readTake` inside the take's
// block; when that answers true, the information goes to the scene, for
// the scene's first stack of its name as `stacks` (kept by `readTake`)
// gives it. Then the settings' current take becomes the scene's active
// stack, when the scene has that take.
void LegacyReadTakesSection(FbxIO& io, FbxScene& scene, const FbxTakeInfoArray& takeInfos,
                            const FbxIOSettings* settings, const FbxAnimStackNames& stacks,
                            const std::function<bool(FbxTakeInfo&)>& readTake);

// Reads the content of the take whose block the parser stands in with
// `readContent`: from the take file its "FileName" names, when that is an
// ordinary file in the folder of the file read or below it and opens;
// else from the block itself, unless the file is older than version 2000,
// which keeps such a take in its take file only (`reason` then says so and
// the answer is false). Answers what `readContent` answered.
bool LegacyReadTakeSource(FbxIO& io, const FbxIOSettings* settings, std::string& reason,
                          const std::function<bool(FbxIO&)>& readContent);

} // namespace fbx
