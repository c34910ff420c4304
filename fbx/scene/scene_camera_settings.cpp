/*
 * Keeps a scene's producer cameras, its optional camera switcher and the name of its default
 * camera. The cameras hang on nodes made with the manager, outside the scene's sources, so they
 * are torn down here by destroying those nodes. Camera slots and table rows share one index, on
 * which creating, resetting, lookup and copying rely; a slot is null when its camera could not be
 * made. The switcher is linked in both directions, and HoldCameraSwitcher keeps the two sides in
 * step.
 */
#include "fbx/scene/scene_camera_settings.h"

#include <algorithm>
#include <cstring>

#include "fbx/core/status.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/camera_switcher.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

// The names are compared exactly, case included. The top and bottom cameras sit on the Y axis,
// where an up vector along Y would be parallel to the direction towards the origin, so theirs
// points along negative Z.
struct ProducerRow {
    const char* nodeName;
    int projection;
    FbxDouble3 position;
    FbxDouble3 upVector;
};

// In the order of the producer slots.
const ProducerRow kProducers[] = {
    {"Producer Perspective", FbxCamera::ePerspective, {0, 75, 300}, {0, 1, 0}},
    {"Producer Front", FbxCamera::eOrthogonal, {0, 0, 4000}, {0, 1, 0}},
    {"Producer Back", FbxCamera::eOrthogonal, {0, 0, -4000}, {0, 1, 0}},
    {"Producer Left", FbxCamera::eOrthogonal, {-4000, 0, 0}, {0, 1, 0}},
    {"Producer Right", FbxCamera::eOrthogonal, {4000, 0, 0}, {0, 1, 0}},
    {"Producer Top", FbxCamera::eOrthogonal, {0, 4000, 0}, {0, 0, -1}},
    {"Producer Bottom", FbxCamera::eOrthogonal, {0, -4000, 0}, {0, 0, -1}},
};

// Destroyed in this order, and copied in it.
const int kTeardownOrder[] = {0, 5, 6, 1, 2, 4, 3};

void ResetProducerCamera(FbxCamera* camera, const ProducerRow& row) {
    if (!camera)
        return;
    // The reset comes first, so that the values set below are the ones that stand.
    camera->Reset();
    camera->FieldOfView.Set<FbxDouble>(40.0);
    // Derived from the same 40.0 as the field of view, so that both describe one lens; change the
    // two together.
    camera->FocalLength.Set<FbxDouble>(camera->ComputeFocalLength(40.0));
    camera->NearPlane.Set<FbxDouble>(0.1);
    camera->FarPlane.Set<FbxDouble>(10000.0);
    camera->CameraProjectionType.SetValue(&row.projection, eFbxEnum, true);
    camera->UpVector.Set<FbxDouble3>(row.upVector);
    camera->Position.Set<FbxDouble3>(row.position);
    if (FbxNode* node = camera->GetNode(0)) {
        node->SetVisibility(false);
        node->Show.Set<FbxBool>(false);
    }
}

// Destroys the node that holds the attribute; the attribute goes with it
// when no other node holds it.
void DestroyNodeOf(FbxNodeAttribute* attribute) {
    // An attribute that sits on no node is left as it is, so a camera must have its node before
    // this can destroy it.
    if (FbxNode* node = attribute ? attribute->GetNode(0) : nullptr)
        node->Destroy(false);
}

} // namespace

FbxSceneCameraSettings::FbxSceneCameraSettings(FbxScene* scene) : scene_(scene) { CreateProducerCameras(); }

FbxSceneCameraSettings::~FbxSceneCameraSettings() { DestroyProducerCameras(); }

// What is held goes first, the switcher included, so a repeated call leaks nothing and a slot that
// fails below stays null. Reset runs even without a manager, because it also sets the default
// camera name and the viewing mode.
void FbxSceneCameraSettings::CreateProducerCameras() {
    DestroyProducerCameras();
    FbxManager* manager = scene_ ? scene_->GetFbxManager() : nullptr;
    if (manager)
        for (int i = 0; i < kProducerCount; ++i) {
            FbxCamera* camera = FbxCamera::Create(manager, "");
            FbxNode* node = camera ? FbxNode::Create(manager, kProducers[i].nodeName) : nullptr;
            if (!node) {
                // Without a node the camera is out of reach of DestroyNodeOf, so it is destroyed
                // directly.
                if (camera)
                    camera->Destroy(false);
                continue;
            }
            node->SetNodeAttribute(camera);
            cameras_[i] = camera;
        }
    Reset();
}

void FbxSceneCameraSettings::DestroyProducerCameras() {
    for (int i : kTeardownOrder) {
        DestroyNodeOf(cameras_[i]);
        cameras_[i] = nullptr;
    }
    // The link is released before the node is destroyed, so the switcher no longer lists this
    // object as a holder when it goes.
    FbxCameraSwitcher* switcher = switcher_;
    HoldCameraSwitcher(nullptr);
    DestroyNodeOf(switcher);
}

// The switcher stays held; only the name, the mode and the cameras return to their defaults.
void FbxSceneCameraSettings::Reset() {
    defaultCamera_ = "Producer Perspective";
    viewingMode_ = 0;
    for (int i = 0; i < kProducerCount; ++i)
        ResetProducerCamera(cameras_[i], kProducers[i]);
}

// On failure the former default stays. Any node of the scene with the name is accepted, whether or
// not it carries a camera.
bool FbxSceneCameraSettings::SetDefaultCamera(const char* name, FbxStatus* status) {
    if (status)
        status->Clear();
    if (!name || !*name) {
        if (status)
            status->SetCode(FbxStatus::eInvalidParameter);
        return false;
    }
    // The fixed names pass without a look at the slots or the switcher, so a name can be accepted
    // while its camera is null.
    bool known = std::strcmp(name, "Camera Switcher") == 0;
    for (const ProducerRow& row : kProducers)
        known = known || std::strcmp(name, row.nodeName) == 0;
    if (!known && !(scene_ && scene_->FindSrcObject(FbxCriteria::ObjectType(FbxNode::ClassId), name, 0))) {
        if (status)
            status->SetCodeMessage(FbxStatus::eFailure, "Unable to find specified camera");
        return false;
    }
    defaultCamera_ = name;
    return true;
}

void FbxSceneCameraSettings::SetCameraSwitcher(FbxCameraSwitcher* switcher) {
    // The node of the switcher held is destroyed, and with it the switcher:
    // given again, the switcher would be held after it was destroyed.
    if (switcher == switcher_)
        return;
    FbxCameraSwitcher* held = switcher_;
    HoldCameraSwitcher(nullptr);
    DestroyNodeOf(held);
    HoldCameraSwitcher(switcher);
}

// Only changes the links and destroys nothing; callers that want the old switcher gone keep its
// pointer and destroy its node afterwards.
void FbxSceneCameraSettings::HoldCameraSwitcher(FbxCameraSwitcher* switcher) {
    if (switcher_) {
        auto& holders = switcher_->holders_;
        holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
    }
    switcher_ = switcher;
    if (switcher_)
        switcher_->holders_.push_back(this);
}

// Clears this side only and leaves the switcher's list of holders alone. A switcher other than the
// one held changes nothing.
void FbxSceneCameraSettings::ForgetCameraSwitcher(const FbxCameraSwitcher* switcher) {
    if (switcher_ == switcher)
        switcher_ = nullptr;
}

// The name must not be null. "Producer Top" matches on the second try, at row 5, and answers slot
// 5; null means an unknown name or an empty slot.
FbxCamera* FbxSceneCameraSettings::ProducerNamed(const char* name) const {
    // Perspective, top, front, back, right, left, bottom.
    static const int kLookupOrder[] = {0, 5, 1, 2, 4, 3, 6};
    for (int i : kLookupOrder)
        if (std::strcmp(name, kProducers[i].nodeName) == 0)
            return cameras_[i];
    return nullptr;
}

// The producer keeps its slot and takes over the content of the given camera, until the next Reset
// restores the table's values.
bool FbxSceneCameraSettings::CopyProducerCamera(const char* name, const FbxCamera* camera) {
    if (!name || !*name || !camera)
        return false;
    FbxCamera* producer = ProducerNamed(name);
    if (!producer)
        return false;
    producer->Copy(*camera);
    return true;
}

// Cameras are copied slot by slot into the existing objects, and a slot that is empty on either
// side is skipped. The scene and the switcher held here stay as they are.
FbxSceneCameraSettings& FbxSceneCameraSettings::operator=(const FbxSceneCameraSettings& other) {
    if (&other == this)
        return *this;
    defaultCamera_ = other.defaultCamera_;
    viewingMode_ = other.viewingMode_;
    for (int i : kTeardownOrder)
        if (cameras_[i] && other.cameras_[i])
            cameras_[i]->Copy(*other.cameras_[i]);
    return *this;
}

} // namespace fbx
