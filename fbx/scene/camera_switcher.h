#pragma once
// The attribute of a node that switches between cameras. A scene's camera
// settings may hold one; the switcher lets them go when it is destroyed, so
// that no settings keep it past its end.
#include <string>
#include <vector>

#include "fbx/scene/node_attribute.h"

namespace fbx {

class FbxSceneCameraSettings;

class FbxCameraSwitcher : public FbxNodeAttribute {
    FBX_OBJECT_DECLARE(FbxCameraSwitcher, FbxNodeAttribute)

public:
    EType GetAttributeType() const override { return eCameraSwitcher; }

    FbxProperty CameraIndex; // "Camera Index", Integer, 1, animatable: 1-based, into the camera names

    void SetDefaultCameraIndex(int index) { CameraIndex.Set<FbxInt>(index); }
    int GetDefaultCameraIndex() const { return CameraIndex.Get<FbxInt>(); }
    // The names of the cameras it switches between, in switching order.
    void AddCameraName(const char* name) { cameraNames_.emplace_back(name ? name : ""); }
    void ClearCameraNames() { cameraNames_.clear(); }
    int GetCameraNameCount() const { return static_cast<int>(cameraNames_.size()); }
    const char* GetCameraName(int index) const; // null out of range

protected:
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

private:
    friend class FbxSceneCameraSettings;
    std::vector<FbxSceneCameraSettings*> holders_;
    std::vector<std::string> cameraNames_;
};

} // namespace fbx
