// What the 6.x read does to a scene: clearing it before the read and the
// fix-ups after the connections.
#include <algorithm>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/fileio/object_name_codec.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/texture.h"
#include "fbx/readers/legacy/fbx6_internal.h"
#include "fbx/readers/legacy/fbx6_reader.h"
#include "fbx/readers/legacy/legacy_scene_fields.h"
#include "fbx/readers/legacy/material_converter.h"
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

void FbxFormat6Reader::ForgetNode(FbxObject* node) {
    for (auto it = nodeList_.begin(); it != nodeList_.end(); ++it)
        if (it->second == node) {
            nodeList_.erase(it);
            break;
        }
    const auto it = objectMap_.find(node->GetNameWithNameSpacePrefix());
    if (it != objectMap_.end() && it->second == node)
        objectMap_.erase(it);
}

void FbxFormat6Reader::RunSceneFixUps(FbxDocument* document) {
    FbxScene* scene = FbxCast<FbxScene>(document);
    if (!scene)
        return;

    // Viewer cameras go into the scene's camera settings and their nodes
    // away; of several camera switchers the last one is kept.
    FbxSceneCameraSettings& cameras = scene->GlobalCameraSettings();
    std::vector<FbxNode*> viewerNodes;
    std::vector<FbxNode*> switcherNodes;
    for (const auto& entry : nodeList_) {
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
    for (auto it = viewerNodes.rbegin(); it != viewerNodes.rend(); ++it) {
        ForgetNode(*it);
        (*it)->Destroy();
    }
    // Handing a switcher to the settings destroys the node of the one they
    // held, so that node is forgotten first.
    FbxNode* previous = nullptr;
    for (FbxNode* node : switcherNodes) {
        if (previous)
            ForgetNode(previous);
        cameras.SetCameraSwitcher(node->GetCameraSwitcher());
        previous = node;
    }

    scene->ConvertLegacyMaterialIndices();
    scene->ConvertLegacyTextureElements();
    scene->FixInheritType(scene->GetRootNode());

    // Textures of layer elements become textures of material properties.
    {
        FbxMaterialConverter converter(GetManager());
        // Materials the conversion replaces leave the object map with them.
        converter.SetDestroyNotice([this](FbxObject* material) {
            auto it = objectMap_.find(material->GetNameWithNameSpacePrefix());
            if (it == objectMap_.end() || it->second != material)
                it = std::find_if(objectMap_.begin(), objectMap_.end(),
                                  [material](const auto& entry) { return entry.second == material; });
            if (it != objectMap_.end())
                objectMap_.erase(it);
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
