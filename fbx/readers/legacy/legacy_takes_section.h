#pragma once
// The "Takes" section of 5.x and 6.x files: which takes are read, and the
// active animation stack after them.
#include <functional>

#include "fbx/animation/take_info.h"

namespace fbx {

class FbxIO;
class FbxIOSettings;
class FbxScene;

// Each "Take" of the section whose name has take information (the first of
// that name) that is selected is read by `readTake` inside the take's
// block; when that answers true, the information goes to the scene. Then
// the settings' current take becomes the scene's active stack, when the
// scene has that take.
void LegacyReadTakesSection(FbxIO& io, FbxScene& scene, const FbxTakeInfoArray& takeInfos,
                            const FbxIOSettings* settings, const std::function<bool(FbxTakeInfo&)>& readTake);

} // namespace fbx
