/*
 * Gives the switcher its animatable camera index, answers camera names by position and, on
 * destruction, tells the camera settings that hold it to let go.
 */
#include "fbx/scene/camera_switcher.h"

#include "fbx/core/class_property.h"
#include "fbx/scene/scene_camera_settings.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxCameraSwitcher)

void FbxCameraSwitcher::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    CameraIndex = FbxConstructClassProperty<FbxInt>(*this, forceSet, FbxIntegerDT, "Camera Index", 1,
                                                    FbxPropertyFlags::eAnimatable);
}

// The index counts from 0, so the CameraIndex value 1 stands for the name at 0 here.
const char* FbxCameraSwitcher::GetCameraName(int index) const {
    return index >= 0 && index < GetCameraNameCount() ? cameraNames_[static_cast<size_t>(index)].c_str()
                                                      : nullptr;
}

void FbxCameraSwitcher::Destruct(bool recursive) {
    std::vector<FbxSceneCameraSettings*> holders;
    // Emptied first, so that the loop's list stays unchanged if a callback edits holders_.
    holders.swap(holders_);
    for (FbxSceneCameraSettings* settings : holders)
        settings->ForgetCameraSwitcher(this);
    ParentClass::Destruct(recursive);
}

} // namespace fbx
