#include "fbx/scene/pose.h"

#include "fbx/core/manager.h"
#include "fbx/geometry/class_property.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxPose)

namespace {

const FbxMatrix& SharedIdentity() {
    static const FbxMatrix identity;
    return identity;
}

// Calls `visit` with every pose of every scene of the manager, in document
// and pose order, until it answers false; false when it did.
template <class Visit> bool ForEachPoseOfTheScenes(FbxManager* manager, Visit visit) {
    if (!manager)
        return true;
    for (int d = 0; d < manager->GetDocumentCount(); ++d) {
        FbxScene* scene = FbxCast<FbxScene>(manager->GetDocument(d));
        const int poseCount = scene ? scene->GetPoseCount() : 0;
        for (int p = 0; p < poseCount; ++p)
            if (FbxPose* pose = scene->GetPose(p))
                if (!visit(*pose))
                    return false;
    }
    return true;
}

} // namespace

void FbxPose::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    kind_ = 'r';
    linksStale_ = false;
}

void FbxPose::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    bool found = false;
    Nodes = FbxProperty::Create(RootProperty(), FbxObjectDT, "Nodes", "", true, &found);
    if (forceSet || !found)
        Nodes.ModifyFlag(FbxPropertyFlags::eNotSavable, true);
    Nodes.ModifyFlag(FbxPropertyFlags::eClassDefined, true);
}

void FbxPose::Destruct(bool recursive) {
    entries_.clear();
    ParentClass::Destruct(recursive);
}

const char* FbxPose::GetFbxFileSubTypeName() const { return kind_ == 'r' ? "RestPose" : "BindPose"; }

void FbxPose::RefreshLinks() const {
    if (!linksStale_)
        return;
    const FbxCriteria nodes = FbxCriteria::ObjectType(FbxNode::ClassId);
    for (std::size_t i = 0; i < entries_.size(); ++i)
        entries_[i]->node = FbxCast<FbxNode>(Nodes.GetSrcObject(nodes, static_cast<int>(i)));
    linksStale_ = false;
}

FbxNode* FbxPose::GetNode(int index) const {
    RefreshLinks();
    return index >= 0 && index < GetCount() ? entries_[static_cast<std::size_t>(index)]->node : nullptr;
}

const FbxMatrix& FbxPose::GetMatrix(int index) const {
    return index >= 0 && index < GetCount() ? entries_[static_cast<std::size_t>(index)]->matrix
                                            : SharedIdentity();
}

bool FbxPose::IsLocalMatrix(int index) const {
    return index >= 0 && index < GetCount() && entries_[static_cast<std::size_t>(index)]->local;
}

int FbxPose::Find(const FbxNode* node) const {
    RefreshLinks();
    if (!node)
        return -1;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i]->node == node)
            return static_cast<int>(i);
    return -1;
}

bool FbxPose::Match(const FbxNode* node, const FbxMatrix& matrix, int& index) const {
    index = Find(node);
    if (index < 0)
        return true;
    return entries_[static_cast<std::size_t>(index)]->matrix.Compare(matrix, 1e-6) == 0;
}

int FbxPose::Add(FbxNode* node, const FbxMatrix& matrix, bool localMatrix, bool multipleBindPose) {
    if (!node)
        return -1;
    int index = -1;
    if (multipleBindPose) {
        Match(node, matrix, index);
    } else {
        // Another bind pose holding the node with another matrix refuses it.
        const bool agreed =
            !IsBindPose() || ForEachPoseOfTheScenes(GetFbxManager(), [&](const FbxPose& other) {
                int otherIndex = -1;
                return &other == this || !other.IsBindPose() || other.Match(node, matrix, otherIndex);
            });
        if (!agreed || !Match(node, matrix, index))
            return -1;
    }
    if (index >= 0)
        return index;
    AppendEntry(node, matrix, localMatrix);
    linksStale_ = false;
    return GetCount() - 1;
}

void FbxPose::AppendEntry(FbxNode* node, const FbxMatrix& matrix, bool localMatrix) {
    auto entry = std::make_unique<Entry>();
    entry->matrix = matrix;
    entry->local = localMatrix;
    entry->node = node;
    entries_.push_back(std::move(entry));
    Nodes.ConnectSrcObject(node);
}

void FbxPose::ReconnectNodes() {
    Nodes.DisconnectAllSrcObject();
    for (const auto& entry : entries_)
        if (entry->node)
            Nodes.ConnectSrcObject(entry->node);
}

void FbxPose::Remove(int index) {
    RefreshLinks();
    if (index < 0 || index >= GetCount())
        return;
    entries_.erase(entries_.begin() + index);
    ReconnectNodes();
}

bool FbxScene::AddPose(FbxPose* pose) { return ConnectSrcObject(pose); }

int FbxScene::GetPoseCount() const { return GetSrcObjectCount<FbxPose>(); }

FbxPose* FbxScene::GetPose(int index) const { return index < 0 ? nullptr : GetSrcObject<FbxPose>(index); }

bool FbxPose::GetPosesContaining(FbxManager* manager, FbxNode* node, std::vector<FbxPose*>& poses,
                                 std::vector<int>& indices) {
    bool any = false;
    if (!node)
        return false;
    ForEachPoseOfTheScenes(manager, [&](FbxPose& pose) {
        const int index = pose.Find(node);
        if (index >= 0) {
            poses.push_back(&pose);
            indices.push_back(index);
            any = true;
        }
        return true;
    });
    return any;
}

FbxObject& FbxPose::Copy(const FbxObject& other) {
    if (!IsCopyableFrom(&other))
        return *this;
    ParentClass::Copy(other);
    const FbxPose& source = static_cast<const FbxPose&>(other);
    kind_ = source.IsBindPose() ? 'b' : 'r';
    for (int i = 0; i < source.GetCount(); ++i) {
        FbxNode* node = source.GetNode(i);
        if (!node)
            continue;
        int index = -1;
        Match(node, source.GetMatrix(i), index);
        if (index >= 0)
            continue;
        AppendEntry(node, source.GetMatrix(i), source.IsLocalMatrix(i));
    }
    linksStale_ = true;
    return *this;
}

} // namespace fbx
