// What the 6.x read does to a scene: clearing it before the read and the
// fix-ups after the connections.
#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/readers/legacy/fbx6_internal.h"
#include "fbx/readers/legacy/fbx6_reader.h"
#include "fbx/scene/document.h"
#include "fbx/scene/global_settings.h"

namespace fbx {

FbxClassId Fbx6NodeClass(const FbxManager& manager) { return manager.FindClass("FbxNode"); }

void Fbx6ClearScene(FbxDocument* /*scene*/) {}

FbxObject* Fbx6SceneRootNode(FbxDocument* /*scene*/) { return nullptr; }

FbxObject* Fbx6SceneGlobalSettings(FbxDocument* scene) {
    return scene ? scene->GetSrcObject<FbxGlobalSettings>(0) : nullptr;
}

void FbxFormat6Reader::RunSceneFixUps(FbxDocument* /*document*/) {}

} // namespace fbx
