#include "fbx/scene/camera_switcher.h"

#include "fbx/scene/scene_camera_settings.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxCameraSwitcher)

void FbxCameraSwitcher::Destruct(bool recursive) {
    std::vector<FbxSceneCameraSettings*> holders;
    holders.swap(holders_);
    for (FbxSceneCameraSettings* settings : holders)
        settings->ForgetCameraSwitcher(this);
    ParentClass::Destruct(recursive);
}

} // namespace fbx
