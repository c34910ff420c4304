#include "fbx/scene/camera_switcher.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxCameraSwitcher)

} // namespace fbx
