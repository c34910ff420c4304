// The scene's characters, control-set plugs, character poses and generic
// nodes: members of the scene found by their class.
#include "fbx/core/manager.h"
#include "fbx/scene/carried_objects.h"
#include "fbx/scene/character_pose.h"
#include "fbx/scene/constraint.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

template <class T> T* MemberAt(const FbxScene& scene, int index) {
    return index < 0 ? nullptr : scene.GetSrcObject<T>(index);
}

// Made through the manager, then connected: the index of the new member.
template <class T> int CreateMember(FbxScene& scene, const char* name) {
    T* object = T::Create(scene.GetFbxManager(), name);
    if (!object)
        return -1;
    scene.ConnectSrcObject(object);
    return scene.GetSrcObjectCount<T>() - 1;
}

} // namespace

int FbxScene::CreateCharacter(const char* name) { return CreateMember<FbxCharacter>(*this, name); }
int FbxScene::GetCharacterCount() const { return GetSrcObjectCount<FbxCharacter>(); }
FbxCharacter* FbxScene::GetCharacter(int index) const { return MemberAt<FbxCharacter>(*this, index); }

int FbxScene::CreateControlSetPlug(const char* name) { return CreateMember<FbxControlSetPlug>(*this, name); }
FbxControlSetPlug* FbxScene::GetControlSetPlug(int index) const {
    return MemberAt<FbxControlSetPlug>(*this, index);
}

int FbxScene::CreateCharacterPose(const char* name) {
    // Made in the scene, which connects it.
    if (!FbxCharacterPose::CreateInObject(this, name))
        return -1;
    return GetSrcObjectCount<FbxCharacterPose>() - 1;
}

FbxCharacterPose* FbxScene::GetCharacterPose(int index) const {
    return MemberAt<FbxCharacterPose>(*this, index);
}

void FbxScene::DestroyCharacterPose(int index) {
    if (FbxCharacterPose* pose = GetCharacterPose(index))
        pose->Destroy(false);
}

bool FbxScene::AddGenericNode(FbxGenericNode* node) { return ConnectSrcObject(node); }
FbxGenericNode* FbxScene::GetGenericNodeByName(const char* name) const {
    return FindSrcObject<FbxGenericNode>(name);
}

} // namespace fbx
