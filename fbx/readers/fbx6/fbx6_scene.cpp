// What the 6.x read does to a scene: clearing it before the read and the
// fix-ups after the connections.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/texture.h"
#include "fbx/import/object_name_codec.h"
#include "fbx/readers/fbx6/fbx6_reader_impl.h"
#include "fbx/readers/legacy_shared/legacy_scene_fields.h"
#include "fbx/readers/legacy_shared/material_converter.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/camera_switcher.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/light.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "fbx/scene/scene_camera_settings.h"

namespace fbx {

void Fbx6ClearScene(FbxDocument* document) {
    if (FbxScene* scene = FbxCast<FbxScene>(document))
        scene->Clear();
}

FbxObject* Fbx6SceneRootNode(FbxDocument* document) {
    FbxScene* scene = FbxCast<FbxScene>(document);
    return scene ? scene->GetRootNode() : nullptr;
}

FbxObject* Fbx6SceneGlobalSettings(FbxDocument* document) {
    return document ? document->GetSrcObject<FbxGlobalSettings>(0) : nullptr;
}

bool Fbx6IsScene(const FbxObject* document) { return FbxCast<FbxScene>(document) != nullptr; }

void FbxFormat6ReaderImpl::ForgetNodes(const std::vector<FbxNode*>& nodes) {
    if (nodes.empty())
        return;
    const std::unordered_set<const FbxObject*> gone(nodes.begin(), nodes.end());
    for (auto it = nodeList.begin(); it != nodeList.end();)
        it = gone.count(it->second) ? nodeList.erase(it) : std::next(it);
    for (FbxNode* node : nodes) {
        const auto it = objectMap.find(node->GetNameWithNameSpacePrefix());
        if (it != objectMap.end() && it->second == node)
            objectMap.erase(it);
    }
}

void FbxFormat6ReaderImpl::RunSceneFixUps(FbxDocument* document) {
    FbxScene* scene = FbxCast<FbxScene>(document);
    if (!scene)
        return;

    // Viewer cameras go into the scene's camera settings and their nodes
    // away; of several camera switchers the last one is kept.
    FbxSceneCameraSettings& cameras = scene->GlobalCameraSettings();
    std::vector<FbxNode*> viewerNodes;
    std::vector<FbxNode*> switcherNodes;
    for (const auto& entry : nodeList) {
        FbxNode* node = FbxCast<FbxNode>(entry.second);
        if (!node)
            continue;
        if (FbxCamera* camera = node->GetCamera()) {
            if (cameras.CopyProducerCamera(node->GetName(), camera))
                viewerNodes.push_back(node);
        } else if (node->GetCameraSwitcher()) {
            switcherNodes.push_back(node);
        }
    }
    ForgetNodes(viewerNodes);
    // The newest first: each node then leaves the scene's long member list
    // near its end, where taking it out moves nothing else.
    std::sort(viewerNodes.begin(), viewerNodes.end(),
              [](const FbxNode* a, const FbxNode* b) { return a->GetUniqueID() > b->GetUniqueID(); });
    for (FbxNode* node : viewerNodes)
        node->Destroy();
    // Handing a switcher to the settings destroys the node of the one they
    // held, so every switcher node but the last is forgotten first.
    if (!switcherNodes.empty())
        ForgetNodes(std::vector<FbxNode*>(switcherNodes.begin(), switcherNodes.end() - 1));
    for (FbxNode* node : switcherNodes)
        cameras.SetCameraSwitcher(node->GetCameraSwitcher());

    scene->ConvertLegacyMaterialIndices();
    scene->ConvertLegacyTextureElements();
    scene->FixInheritType(scene->GetRootNode());

    // Textures of layer elements become textures of material properties.
    {
        FbxMaterialConverter converter(GetManager());
        converter.SetAllowance(&Io());
        // Materials the conversion replaces leave the object map with them.
        converter.SetDestroyNotice([this](FbxObject* material) {
            auto it = objectMap.find(material->GetNameWithNameSpacePrefix());
            if (it == objectMap.end() || it->second != material)
                it = std::find_if(objectMap.begin(), objectMap.end(),
                                  [material](const auto& entry) { return entry.second == material; });
            if (it != objectMap.end())
                objectMap.erase(it);
        });
        converter.ConnectTexturesToMaterials(*scene);
    }

    // Layered textures take the alpha of each input texture.
    for (int i = 0; i < scene->GetSrcObjectCount<FbxLayeredTexture>(); ++i) {
        FbxLayeredTexture* layered = scene->GetSrcObject<FbxLayeredTexture>(i);
        if (!layered)
            continue;
        for (int t = 0; t < layered->GetSrcObjectCount<FbxTexture>(); ++t)
            if (const FbxTexture* input = layered->GetSrcObject<FbxTexture>(t))
                layered->SetTextureAlpha(t, input->FindProperty("Texture alpha").Get<FbxDouble>());
    }

    FbxSceneNameCodec codec;
    codec.DecodeScene(scene);

    LegacyCopyLightAngles(*scene);
}

} // namespace fbx
