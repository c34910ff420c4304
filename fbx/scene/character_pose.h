#pragma once
// A pose of a character: a scene of its own that holds the posed skeleton,
// read from the pose's block of a file. The scene is made on the first
// request and goes with the pose; it is no document of the manager's.
#include "fbx/core/fbx_object.h"

namespace fbx {

class FbxScene;

class FbxCharacterPose : public FbxObject {
    FBX_OBJECT_DECLARE(FbxCharacterPose, FbxObject)

public:
    // The pose's scene, made on the first request; null without a manager.
    FbxScene* GetPoseScene();
    // The pose's scene without making one.
    FbxScene* FindPoseScene() const { return poseScene_; }

protected:
    void Destruct(bool recursive) override;

private:
    FbxScene* poseScene_ = nullptr;
};

} // namespace fbx
