#pragma once
// The document that receives an import. A scene holds its root node
// "RootNode", its global settings "GlobalSettings", the evaluator made on
// the first request, its global light and camera settings, and the take
// records of the legacy take readers. Every object a reader makes in the
// scene is a source of the scene's root property, so members are queried
// by class over those sources.
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "fbx/scene/document.h"
#include "fbx/scene/scene_camera_settings.h"
#include "fbx/scene/scene_light_settings.h"

namespace fbx {

class FbxAnimEvaluator;
class FbxCharacter;
class FbxCharacterPose;
class FbxControlSetPlug;
class FbxGenericNode;
class FbxGeometry;
class FbxGlobalSettings;
class FbxNode;
class FbxPose;
class FbxSurfaceMaterial;
class FbxTexture;
class FbxVideo;

// What a legacy take reading records for one take: values (time-warp
// nodes or curves) by 32-bit id, kept sorted by id. The record owns none
// of them; the scene keeps the record as long as it lives.
class FbxSceneTakeRecord {
public:
    FbxSceneTakeRecord() { entries_.reserve(20); }
    // An entry goes before the entries of an equal id.
    void Insert(int id, void* value);
    void* Find(int id) const; // the first entry of the id; null when absent
    int GetCount() const { return static_cast<int>(entries_.size()); }
    int GetIdAt(int index) const;      // 0 out of range
    void* GetValueAt(int index) const; // null out of range

private:
    std::vector<std::pair<int, void*>> entries_;
};

class FbxScene : public FbxDocument {
    FBX_OBJECT_DECLARE(FbxScene, FbxDocument)

public:
    FbxNode* GetRootNode() const { return rootNode_; }
    // The first FbxGlobalSettings source.
    FbxGlobalSettings* GetGlobalSettings() const;
    // The evaluator member, made on the first request when the scene has
    // none; null when the member of evaluator class is not an evaluator.
    FbxAnimEvaluator* GetAnimationEvaluator();
    // The evaluator member, without making one.
    FbxAnimEvaluator* FindAnimationEvaluator() const;
    FbxSceneLightSettings& GlobalLightSettings() { return *lightSettings_; }
    FbxSceneCameraSettings& GlobalCameraSettings() { return *cameraSettings_; }

    // The record of the take, made when the take has none.
    FbxSceneTakeRecord* AddTakeRecord(const char* takeName);

    // Members by class. The Add operations connect any object, whatever its class.
    bool AddMaterial(FbxSurfaceMaterial* material);
    bool RemoveMaterial(FbxSurfaceMaterial* material);
    int GetMaterialCount() const;
    FbxSurfaceMaterial* GetMaterial(int index) const;
    FbxSurfaceMaterial* GetMaterialByName(const char* name) const;
    bool AddTexture(FbxTexture* texture);
    bool RemoveTexture(FbxTexture* texture);
    int GetTextureCount() const;
    FbxTexture* GetTexture(int index) const;
    FbxTexture* GetTextureByName(const char* name) const;
    bool AddNode(FbxNode* node);
    int GetNodeCount() const;
    FbxNode* GetNode(int index) const;
    bool AddGeometry(FbxGeometry* geometry);
    int GetGeometryCount() const;
    FbxGeometry* GetGeometry(int index) const;
    bool AddVideo(FbxVideo* video);
    // Poses (their bodies live with the pose).
    bool AddPose(FbxPose* pose);
    int GetPoseCount() const;
    FbxPose* GetPose(int index) const;

    // Characters, their control-set plugs and poses, and generic nodes
    // (scene_characters.cpp). The Create operations answer the new object's
    // index among the members of its class, or -1 when none could be made.
    int CreateCharacter(const char* name);
    int GetCharacterCount() const;
    FbxCharacter* GetCharacter(int index) const;
    int CreateControlSetPlug(const char* name);
    FbxControlSetPlug* GetControlSetPlug(int index) const;
    int CreateCharacterPose(const char* name);
    FbxCharacterPose* GetCharacterPose(int index) const;
    void DestroyCharacterPose(int index); // nothing for an index without a pose
    bool AddGenericNode(FbxGenericNode* node);
    FbxGenericNode* GetGenericNodeByName(const char* name) const;

    // Fix-ups that the readers run after reading, bringing older forms to
    // the current ones (their bodies live in scene_fixups.cpp).
    // Below the node: old skeleton nodes that inherit as "Rrs" under a
    // parent that is no skeleton inherit as "RSrs".
    void FixInheritType(FbxNode* node);
    // Material elements in index mode index the node's materials: made
    // index-to-direct.
    void ConvertLegacyMaterialIndices();
    // Material elements of every mode made index-to-direct, direct ones
    // filled from the node's materials.
    void ConvertLegacyMaterialElements();
    // Texture elements of every channel likewise.
    void ConvertLegacyTextureElements();
    void ConvertLegacyTextureChannel(FbxGeometry* geometry, int channel);
    // Materials that only name an entry of an asset library are replaced,
    // on every node that uses them, by a plain object of the same name that
    // carries only that entry's text; the material elements of every
    // geometry are made index-to-direct and bound to the geometry's nodes
    // on the way (scene_asset_references.cpp). `beforeDestroy`, when given,
    // is told each replaced material just before it is destroyed.
    void ResolveAssetReferenceIds();
    void ResolveAssetReferenceIds(const std::function<void(FbxObject*)>& beforeDestroy);

    // Destroys every member but the root node, which stays without
    // children; resets the light and camera settings, the active stack name
    // and the take infos, drops the document information and connects new
    // global settings. The take records stay.
    void Clear() override;
    // Forgets the evaluator when it stops being a member.
    bool ConnectNotify(const FbxConnectEvent& event) override;

protected:
    void Construct(const FbxObject* cloneSource) override;
    void Destruct(bool recursive) override;

private:
    // Destroys the sources from the last to the first, so that each leaves
    // from the end of the scene's lists.
    void DestroyAllSources(bool recursive);

    FbxNode* rootNode_ = nullptr;
    std::unique_ptr<FbxSceneLightSettings> lightSettings_;
    std::unique_ptr<FbxSceneCameraSettings> cameraSettings_;
    FbxAnimEvaluator* evaluator_ = nullptr;
    std::map<FbxString, std::shared_ptr<FbxSceneTakeRecord>> takeRecords_;
};

} // namespace fbx
