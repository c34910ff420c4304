/*
 * Keeps a pose as entries of matrix and local flag, with their nodes mirrored as sources of the
 * "Nodes" property. entries_ and nodes_ run parallel by index and must change together;
 * firstEntry_ maps a node to its lowest index and is rebuilt on demand. linksStale_ makes the next
 * node lookup read nodes_ back from the connections. nodesMirrored_ tells whether the connections
 * follow the entry order, which decides if a removal can drop one connection or has to reconnect
 * them all.
 */
#include "fbx/scene/pose.h"

#include <algorithm>
#include <utility>

#include "fbx/core/class_property.h"
#include "fbx/core/manager.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxPose)

namespace {

const FbxMatrix& SharedIdentity() {
    // Static, because GetMatrix returns a reference to it for an index out of range.
    static const FbxMatrix identity;
    return identity;
}

// Calls `visit` with every pose of every scene of the manager, in document
// and pose order, until it answers false; false when it did.
template <class Visit> bool ForEachPoseOfTheScenes(FbxManager* manager, Visit visit) {
    // With no manager there is no pose to object, so Add goes on as if all agreed.
    if (!manager)
        return true;
    for (int d = 0; d < manager->GetDocumentCount(); ++d) {
        FbxScene* scene = FbxCast<FbxScene>(manager->GetDocument(d));
        // A document that is not a scene counts as holding no poses and is passed over.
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
    // A property that already existed keeps its own savable setting unless forceSet asks for the
    // default again.
    if (forceSet || !found)
        Nodes.ModifyFlag(FbxPropertyFlags::eNotSavable, true);
    Nodes.ModifyFlag(FbxPropertyFlags::eClassDefined, true);
}

void FbxPose::Destruct(bool recursive) {
    entries_.clear();
    nodes_.clear();
    firstEntry_.clear();
    firstEntryValid_ = false;
    ParentClass::Destruct(recursive);
}

const char* FbxPose::GetFbxFileSubTypeName() const { return kind_ == 'r' ? "RestPose" : "BindPose"; }

bool FbxPose::ConnectNotify(const FbxConnectEvent& event) {
    // Notices raised by the pose's own edits are skipped, since those methods keep nodesMirrored_
    // themselves. A connection made or cut from elsewhere may break the order, so the next removal
    // reconnects everything.
    if (!editingNodes_ && event.destination && *event.destination == Nodes &&
        (event.type == FbxConnectEvent::eConnected || event.type == FbxConnectEvent::eDisconnected))
        nodesMirrored_ = false;
    return ParentClass::ConnectNotify(event);
}

bool FbxPose::ConnectNode(FbxNode* node) {
    editingNodes_ = true;
    const bool connected = Nodes.ConnectSrcObject(node);
    editingNodes_ = false;
    return connected;
}

bool FbxPose::DisconnectNode(FbxNode* node) {
    editingNodes_ = true;
    const bool disconnected = Nodes.DisconnectSrcObject(node);
    editingNodes_ = false;
    return disconnected;
}

void FbxPose::RefreshLinks() const {
    if (!linksStale_)
        return;
    const FbxCriteria nodes = FbxCriteria::ObjectType(FbxNode::ClassId);
    // Entry i takes the i-th connected node, so the pairing of matrices with nodes rests on
    // connection order alone.
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        nodes_[i] = FbxCast<FbxNode>(Nodes.GetSrcObject(nodes, static_cast<int>(i)));
    linksStale_ = false;
    firstEntryValid_ = false;
    nodesMirrored_ = false; // the entries may have taken nodes in another order
}

FbxNode* FbxPose::GetNode(int index) const {
    RefreshLinks();
    return index >= 0 && index < GetCount() ? nodes_[static_cast<std::size_t>(index)] : nullptr;
}

// Needs no RefreshLinks: relinking replaces the nodes, while the matrices stay at their indices.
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
    // emplace leaves an index already stored, so nodes A, B, A map A to 0 and B to 1, and Find
    // answers with a node's first entry.
    if (!firstEntryValid_) {
        firstEntry_.clear();
        for (std::size_t i = 0; i < nodes_.size(); ++i)
            if (nodes_[i])
                firstEntry_.emplace(nodes_[i], static_cast<int>(i));
        firstEntryValid_ = true;
    }
    const auto found = firstEntry_.find(node);
    return found != firstEntry_.end() ? found->second : -1;
}

// True when the node is not held, with index -1, or when its first entry's matrix agrees within
// 1e-6. False means a conflict, and index then still names that entry.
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
    // With multipleBindPose a conflict is ignored: only the index is used, and a node already held
    // keeps its old matrix.
    if (multipleBindPose) {
        Match(node, matrix, index);
    } else {
        // Another bind pose holding the node with another matrix refuses it.
        const bool agreed =
            !IsBindPose() || ForEachPoseOfTheScenes(GetFbxManager(), [&](const FbxPose& other) {
                int otherIndex = -1;
                return &other == this || !other.IsBindPose() || other.Match(node, matrix, otherIndex);
            });
        // The pose's own entry can refuse too, for rest poses as well: a node held here with a
        // different matrix gives -1, not an update.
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
    entries_.push_back(std::move(entry));
    nodes_.push_back(node);
    // A map already built is extended in place; for a node held before, emplace keeps the earlier
    // index.
    if (firstEntryValid_ && node)
        firstEntry_.emplace(node, GetCount() - 1);
    // A refused connection leaves an entry without its source, so the order can no longer be
    // relied on.
    if (!ConnectNode(node))
        nodesMirrored_ = false;
}

void FbxPose::ReconnectNodes() {
    editingNodes_ = true;
    Nodes.DisconnectAllSrcObject();
    // The connect call stands before "&& all" so that it still runs for the remaining nodes after
    // one has failed.
    bool all = true;
    for (FbxNode* node : nodes_)
        if (node)
            all = Nodes.ConnectSrcObject(node) && all;
    editingNodes_ = false;
    nodesMirrored_ = all;
}

void FbxPose::EraseEntry(std::size_t index) {
    const auto at = static_cast<std::ptrdiff_t>(index);
    FbxNode* node = nodes_[index];
    // While the sources of "Nodes" are the entries' nodes in order, taking
    // out the node's first connection leaves them in order without the
    // entry, when the entry is the node's first.
    const bool first = std::find(nodes_.begin(), nodes_.begin() + at, node) == nodes_.begin() + at;
    entries_.erase(entries_.begin() + at);
    nodes_.erase(nodes_.begin() + at);
    firstEntryValid_ = false;
    // With nodes A, B, A, erasing index 0 needs one disconnect and leaves B, A. Erasing index 2
    // would cut the first A instead, so the whole list is reconnected. An entry with a null node
    // has no connection to cut.
    if (!nodesMirrored_ || !first || (node && !DisconnectNode(node)))
        ReconnectNodes();
}

void FbxPose::Remove(int index) {
    RefreshLinks();
    if (index < 0 || index >= GetCount())
        return;
    EraseEntry(static_cast<std::size_t>(index));
}

void FbxPose::RemoveNode(const FbxNode* node) {
    RefreshLinks();
    if (!node)
        return;
    // After an erase the next entry has moved into position i, so i advances only when nothing was
    // removed.
    for (std::size_t i = 0; i < nodes_.size();)
        if (nodes_[i] == node)
            EraseEntry(i); // the node's first entry each time
        else
            ++i;
}

void FbxPose::ConvertEntries(
    const std::function<bool(FbxNode& node, bool localMatrix, FbxMatrix& matrix)>& convert) {
    RefreshLinks();
    // How many entries of each node the pose holds as the walk goes: an
    // entry added back finds an entry of its node while one is left.
    std::unordered_map<const FbxNode*, int> held;
    for (FbxNode* node : nodes_)
        if (node)
            ++held[node];
    std::vector<bool> removed(entries_.size(), false);
    std::vector<std::pair<FbxNode*, FbxMatrix>> added;
    // Walks from the back, so when all entries of a node are converted, the one added back carries
    // the matrix of its first entry. With A at 0 and 2, the count falls from 2 to 1 at index 2,
    // which is dropped, then to 0 at index 0, which is added back.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        FbxNode* node = nodes_[i];
        if (!node)
            continue;
        // convert works on a copy, so an entry it declines keeps its matrix untouched.
        FbxMatrix matrix = entries_[i]->matrix;
        if (!convert(*node, entries_[i]->local, matrix))
            continue;
        removed[i] = true;
        int& count = held[node];
        if (--count > 0)
            continue;
        added.emplace_back(node, matrix);
        ++count;
    }
    // Nothing was converted, so the entries and their connections stay as they are.
    if (std::find(removed.begin(), removed.end(), true) == removed.end())
        return;

    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<FbxNode*> nodes;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (!removed[i]) {
            entries.push_back(std::move(entries_[i]));
            nodes.push_back(nodes_[i]);
        }
    // Converted entries go behind the kept ones in the order of the backward walk: converting A
    // and C of A, B, C gives B, C, A. Only the matrix is carried over; the local flag of the old
    // entry is not.
    for (auto& [node, matrix] : added) {
        auto entry = std::make_unique<Entry>();
        entry->matrix = matrix;
        entries.push_back(std::move(entry));
        nodes.push_back(node);
    }
    entries_.swap(entries);
    nodes_.swap(nodes);
    firstEntryValid_ = false;
    // After the last removal "Nodes" held the entries then left, and every
    // node added back was connected after them.
    ReconnectNodes();
}

bool FbxScene::AddPose(FbxPose* pose) { return ConnectSrcObject(pose); }

int FbxScene::GetPoseCount() const { return GetSrcObjectCount<FbxPose>(); }

FbxPose* FbxScene::GetPose(int index) const { return index < 0 ? nullptr : GetSrcObject<FbxPose>(index); }

// Appends to both vectors in step without clearing them, so poses[i] holds the node at indices[i]
// when they come in with equal length. The index is that of the node's first entry.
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
        // Answering true keeps the walk going through the remaining poses.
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
        // Only the index matters here: a node already held is skipped even if its matrix differs,
        // so a source holding a node twice passes on just its first entry.
        Match(node, source.GetMatrix(i), index);
        if (index >= 0)
            continue;
        AppendEntry(node, source.GetMatrix(i), source.IsLocalMatrix(i));
    }
    // The next node lookup or removal reads nodes_ back from the connections.
    linksStale_ = true;
    return *this;
}

} // namespace fbx
