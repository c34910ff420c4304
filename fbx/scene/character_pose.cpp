#include "fbx/scene/character_pose.h"

#include "fbx/core/manager.h"
#include "fbx/scene/scene.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxCharacterPose)

FbxScene* FbxCharacterPose::GetPoseScene() {
    if (poseScene_ || !GetFbxManager())
        return poseScene_;
    poseScene_ = FbxScene::Create(GetFbxManager(), GetName());
    // Only the pose destroys its scene: the manager's walk over its
    // documents must not reach it first.
    if (poseScene_)
        GetFbxManager()->RemoveObject(poseScene_);
    return poseScene_;
}

void FbxCharacterPose::Destruct(bool recursive) {
    if (FbxScene* scene = poseScene_) {
        poseScene_ = nullptr;
        scene->Destroy(false);
    }
    ParentClass::Destruct(recursive);
}

} // namespace fbx
