/*
 * Builds, empties and tears down a scene whose members are sources of its root property, and
 * answers queries about them by class. Construct makes the root node, the light and camera
 * settings and the global settings. The evaluator is a cached pointer, found or made on request
 * and forgotten through ConnectNotify once its connection goes. Clear and Destruct both drop that
 * pointer and destroy the sources from the end, but Clear first disconnects the root node so that
 * it survives. Take records stand apart from the connections, as id lists kept sorted for binary
 * search.
 */
#include "fbx/scene/scene.h"

#include <algorithm>

#include "fbx/core/manager.h"
#include "fbx/core/surface_material.h"
#include "fbx/geometry/geometry.h"
#include "fbx/geometry/texture.h"
#include "fbx/geometry/video.h"
#include "fbx/scene/anim_eval_classic.h"
#include "fbx/scene/anim_evaluator.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/node.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxScene)

// ---------------------------------------------------------------------------
// Take records

namespace {

bool IdBelow(const std::pair<int, void*>& entry, int id) { return entry.first < id; }

} // namespace

// With ids 3, 7, 7 a further 7 lands at index 1, so Find answers the value inserted last for a
// repeated id.
void FbxSceneTakeRecord::Insert(int id, void* value) {
    entries_.insert(std::lower_bound(entries_.begin(), entries_.end(), id, IdBelow), {id, value});
}

// The search stops at the first id not below the one asked, which may be a larger one: with ids 3
// and 7, asking for 5 stops at 7, hence the equality test.
void* FbxSceneTakeRecord::Find(int id) const {
    auto at = std::lower_bound(entries_.begin(), entries_.end(), id, IdBelow);
    return at != entries_.end() && at->first == id ? at->second : nullptr;
}

// A stored id may itself be 0, so a caller must bound the index by GetCount to tell the two apart.
int FbxSceneTakeRecord::GetIdAt(int index) const {
    return index >= 0 && index < GetCount() ? entries_[static_cast<std::size_t>(index)].first : 0;
}

void* FbxSceneTakeRecord::GetValueAt(int index) const {
    return index >= 0 && index < GetCount() ? entries_[static_cast<std::size_t>(index)].second : nullptr;
}

// A null name shares the record of the empty name. The record sits behind a pointer, so the answer
// stays valid while more takes are added, until Destruct clears the map.
FbxSceneTakeRecord* FbxScene::AddTakeRecord(const char* takeName) {
    std::shared_ptr<FbxSceneTakeRecord>& record = takeRecords_[takeName ? takeName : ""];
    if (!record)
        record = std::make_shared<FbxSceneTakeRecord>();
    return record.get();
}

// ---------------------------------------------------------------------------
// Life

void FbxScene::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    rootNode_ = FbxNode::CreateInObject(this, "RootNode");
    lightSettings_ = std::make_unique<FbxSceneLightSettings>();
    cameraSettings_ = std::make_unique<FbxSceneCameraSettings>(this);
    FbxGlobalSettings* settings = FbxGlobalSettings::Create(this, "GlobalSettings");
    // A clone does not take over the source's evaluator; it finds or makes its own on the first
    // request.
    evaluator_ = nullptr;
    // A clone copies the values of the settings into its own objects, so the two scenes share none
    // of them. Take records are not copied here.
    if (const FbxScene* source = FbxCast<FbxScene>(cloneSource)) {
        if (source->lightSettings_)
            *lightSettings_ = *source->lightSettings_;
        if (source->cameraSettings_)
            *cameraSettings_ = *source->cameraSettings_;
        const FbxGlobalSettings* sourceSettings = source->GetGlobalSettings();
        if (settings && sourceSettings)
            settings->Copy(*sourceSettings);
    }
}

// With ten sources, destroying index 9 along with three others leaves six, and the next index is
// min(9, 6) - 1 = 5, the new last one.
void FbxScene::DestroyAllSources(bool recursive) {
    // A destroyed source may take others along: the walk goes on below the
    // smaller of its position and the count.
    for (int i = GetSrcObjectCount() - 1; i >= 0; i = std::min(i, GetSrcObjectCount()) - 1)
        if (FbxObject* source = GetSrcObject(i))
            source->Destroy(recursive);
}

void FbxScene::Destruct(bool recursive) {
    lightSettings_.reset();
    // The camera settings go before the members, because their destructor still has to reach the
    // node of the switcher they hold.
    cameraSettings_.reset();
    takeRecords_.clear();
    ClearTakeInfos();
    // Every member goes with the scene, each destroyed without its own
    // sources: with `recursive` the scene destroys them itself, without it
    // the manager's rule for the sources of a scene takes them along
    // (FbxObject::Destruct) in the same way. Both happen here, from the last
    // member, which keeps the teardown of a large scene linear where the
    // base walk would start at the first.
    DestroyAllSources(false);
    // ConnectNotify dereferences this pointer, so it must be null before the base class carries on
    // with the teardown.
    evaluator_ = nullptr;
    ParentClass::Destruct(recursive);
}

void FbxScene::Clear() {
    evaluator_ = nullptr;
    // The root node survives: out of the scene, and out of any member that
    // could take it along as one of its sources.
    if (rootNode_)
        rootNode_->DisconnectAllDstObject();
    // The producer cameras are made with the manager and are no sources of the scene, so they
    // outlive the walk below and only get their default values back.
    if (cameraSettings_)
        cameraSettings_->Reset();
    // Recursive, unlike in Destruct: members take their own sources along, which is why the root
    // node had to leave every destination first.
    DestroyAllSources(true);
    if (lightSettings_)
        lightSettings_->Reset();
    ActiveAnimStackName.Set<FbxString>("");
    ClearTakeInfos();
    ParentClass::Clear();
    // The root node returns only after the base Clear, out of reach of all the destruction before
    // it.
    if (rootNode_)
        ConnectSrcObject(rootNode_);
    // The former global settings went with the other sources. The new ones are made in the manager
    // and become a member through this connection, where GetGlobalSettings finds them.
    if (FbxManager* manager = GetFbxManager())
        if (FbxGlobalSettings* settings = FbxGlobalSettings::Create(manager, "GlobalSettings"))
            ConnectSrcObject(settings);
}

bool FbxScene::ConnectNotify(const FbxConnectEvent& event) {
    // Only the link between the two root properties counts as membership; an evaluator that loses
    // some other connection stays cached.
    if (event.type == FbxConnectEvent::eDisconnected && evaluator_ && event.source && event.destination &&
        *event.destination == RootProperty() && *event.source == evaluator_->RootProperty())
        evaluator_ = nullptr;
    return ParentClass::ConnectNotify(event);
}

// ---------------------------------------------------------------------------
// Fixed members

FbxGlobalSettings* FbxScene::GetGlobalSettings() const { return GetSrcObject<FbxGlobalSettings>(0); }

FbxAnimEvaluator* FbxScene::FindAnimationEvaluator() const {
    if (evaluator_)
        return evaluator_;
    // Being const, this does not store what it finds, so the search repeats until
    // GetAnimationEvaluator fills the cache.
    return FbxCast<FbxAnimEvaluator>(GetSrcObject(FbxCriteria::ObjectType(FbxAnimEvaluator::ClassId), 0));
}

FbxAnimEvaluator* FbxScene::GetAnimationEvaluator() {
    if (evaluator_)
        return evaluator_;
    const FbxCriteria evaluators = FbxCriteria::ObjectType(FbxAnimEvaluator::ClassId);
    // One member of the class is enough to keep a second from being made, even when the cast gives
    // null and the cache stays empty.
    if (GetSrcObjectCount(evaluators) > 0) {
        evaluator_ = FbxCast<FbxAnimEvaluator>(GetSrcObject(evaluators, 0));
        return evaluator_;
    }
    // Made in the scene, the default evaluator is destroyed with the other members.
    evaluator_ = FbxAnimEvalClassic::CreateInObject(this, "FbxDefaultEvaluator");
    return evaluator_;
}

// ---------------------------------------------------------------------------
// Members by class

namespace {

template <class T> T* SourceAt(const FbxObject& scene, int index) {
    return index < 0 ? nullptr : scene.GetSrcObject<T>(index);
}

} // namespace

// Membership is only a connection: removing a material takes it out of the scene without
// destroying it. Indices count the sources of one class, so they shift when an earlier one leaves.
bool FbxScene::AddMaterial(FbxSurfaceMaterial* material) { return ConnectSrcObject(material); }
bool FbxScene::RemoveMaterial(FbxSurfaceMaterial* material) { return DisconnectSrcObject(material); }
int FbxScene::GetMaterialCount() const { return GetSrcObjectCount<FbxSurfaceMaterial>(); }
FbxSurfaceMaterial* FbxScene::GetMaterial(int index) const {
    return SourceAt<FbxSurfaceMaterial>(*this, index);
}
FbxSurfaceMaterial* FbxScene::GetMaterialByName(const char* name) const {
    return FindSrcObject<FbxSurfaceMaterial>(name);
}

bool FbxScene::AddTexture(FbxTexture* texture) { return ConnectSrcObject(texture); }
bool FbxScene::RemoveTexture(FbxTexture* texture) { return DisconnectSrcObject(texture); }
int FbxScene::GetTextureCount() const { return GetSrcObjectCount<FbxTexture>(); }
FbxTexture* FbxScene::GetTexture(int index) const { return SourceAt<FbxTexture>(*this, index); }
FbxTexture* FbxScene::GetTextureByName(const char* name) const { return FindSrcObject<FbxTexture>(name); }

bool FbxScene::AddNode(FbxNode* node) { return ConnectSrcObject(node); }
int FbxScene::GetNodeCount() const { return GetSrcObjectCount<FbxNode>(); }
FbxNode* FbxScene::GetNode(int index) const { return SourceAt<FbxNode>(*this, index); }

bool FbxScene::AddGeometry(FbxGeometry* geometry) { return ConnectSrcObject(geometry); }
int FbxScene::GetGeometryCount() const { return GetSrcObjectCount<FbxGeometry>(); }
FbxGeometry* FbxScene::GetGeometry(int index) const { return SourceAt<FbxGeometry>(*this, index); }

bool FbxScene::AddVideo(FbxVideo* video) { return ConnectSrcObject(video); }

} // namespace fbx
