#pragma once
// A scene's global camera settings: the name of the default camera, a
// viewing mode, the seven producer cameras and the camera switcher. The
// producer cameras are the attributes of seven hidden nodes made through the
// manager, members of no document and below no node; the record destroys
// those nodes, and with them their cameras, when it goes.
#include "fbx/core/fbx_types.h"

namespace fbx {

class FbxCamera;
class FbxCameraSwitcher;
class FbxScene;
class FbxStatus;

class FbxSceneCameraSettings {
public:
    // Makes the producer cameras in the scene's manager.
    explicit FbxSceneCameraSettings(FbxScene* scene);
    ~FbxSceneCameraSettings();
    FbxSceneCameraSettings(const FbxSceneCameraSettings&) = delete;
    // The name, the mode and the properties of the producer cameras both
    // hold; the switcher stays.
    FbxSceneCameraSettings& operator=(const FbxSceneCameraSettings& other);

    void CreateProducerCameras();
    // Destroys the nodes of the producer cameras and of the switcher.
    void DestroyProducerCameras();
    // "Producer Perspective", mode 0, every producer camera at its values.
    void Reset();

    const char* GetDefaultCamera() const { return defaultCamera_.c_str(); }
    // A producer camera's name, "Camera Switcher", or the name of a node of
    // the scene. Status 3 for no name, 1 for a name that is none of those.
    bool SetDefaultCamera(const char* name, FbxStatus* status = nullptr);
    int GetDefaultViewingMode() const { return viewingMode_; }
    void SetDefaultViewingMode(int mode) { viewingMode_ = mode; }

    FbxCamera* GetProducerPerspective() const { return cameras_[ePerspective]; }
    FbxCamera* GetProducerFront() const { return cameras_[eFront]; }
    FbxCamera* GetProducerBack() const { return cameras_[eBack]; }
    FbxCamera* GetProducerLeft() const { return cameras_[eLeft]; }
    FbxCamera* GetProducerRight() const { return cameras_[eRight]; }
    FbxCamera* GetProducerTop() const { return cameras_[eTop]; }
    FbxCamera* GetProducerBottom() const { return cameras_[eBottom]; }

    FbxCameraSwitcher* GetCameraSwitcher() const { return switcher_; }
    // Destroys the node of the switcher held before; the switcher held
    // already changes nothing.
    void SetCameraSwitcher(FbxCameraSwitcher* switcher);

    // The producer camera of that name takes the camera's properties.
    bool CopyProducerCamera(const char* name, const FbxCamera* camera);

private:
    friend class FbxCameraSwitcher;
    // The switcher held is being destroyed.
    void ForgetCameraSwitcher(const FbxCameraSwitcher* switcher);
    // Holds the switcher, or lets the one held go, without destroying anything.
    void HoldCameraSwitcher(FbxCameraSwitcher* switcher);
    enum EProducer { ePerspective, eFront, eBack, eLeft, eRight, eTop, eBottom, kProducerCount };

    FbxCamera* ProducerNamed(const char* name) const;

    FbxScene* scene_;
    FbxString defaultCamera_;
    int viewingMode_ = 0;
    FbxCamera* cameras_[kProducerCount] = {};
    FbxCameraSwitcher* switcher_ = nullptr;
};

} // namespace fbx
