#pragma once
// A bind pose ('b') or rest pose ('r'): nodes, each with a matrix that is
// global or, with the local flag, relative to the node's parent. The nodes
// are also the sources of the "Nodes" property, in entry order.
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/math/fbx_matrix.h"

namespace fbx {

class FbxNode;

class FbxPose : public FbxObject {
    FBX_OBJECT_DECLARE(FbxPose, FbxObject)

public:
    void SetIsBindPose(bool isBindPose) { kind_ = isBindPose ? 'b' : 'r'; }
    bool IsBindPose() const { return kind_ == 'b'; }
    bool IsRestPose() const { return kind_ == 'r'; }
    // "BindPose" or "RestPose".
    const char* GetFbxFileSubTypeName() const override;

    int GetCount() const { return static_cast<int>(entries_.size()); }
    FbxNode* GetNode(int index) const;           // null out of range
    const FbxMatrix& GetMatrix(int index) const; // the identity out of range
    bool IsLocalMatrix(int index) const;         // false out of range
    int Find(const FbxNode* node) const;         // the first entry of the node, or -1

    // The entry of the node: a new one at the end, or the one the pose holds
    // with an equal matrix (within 1e-6), left as it is. Without
    // `multipleBindPose`, -1 when this pose, or for a bind pose another bind
    // pose of the manager's scenes, holds the node with another matrix; with
    // it the pose's own entry of the node is answered whatever its matrix.
    // -1 for a null node.
    int Add(FbxNode* node, const FbxMatrix& matrix, bool localMatrix = false, bool multipleBindPose = true);
    // Later entries move down; nothing out of range.
    void Remove(int index);
    // Removes every entry of the node.
    void RemoveNode(const FbxNode* node);
    // From the last entry to the first, each entry with a node that
    // `convert` takes (it answers true, with the matrix changed) is removed
    // and its node added back with the new matrix as a global entry, as
    // Remove and Add (multiple bind poses) would do one after the other: the
    // converted entries end after the others, in reverse order, and one whose
    // node the pose still holds at that moment is dropped.
    void
    ConvertEntries(const std::function<bool(FbxNode& node, bool localMatrix, FbxMatrix& matrix)>& convert);

    // Every pose of every scene of the manager that holds the node, with the
    // entry's index; true when any was found.
    static bool GetPosesContaining(FbxManager* manager, FbxNode* node, std::vector<FbxPose*>& poses,
                                   std::vector<int>& indices);

    FbxObject& Copy(const FbxObject& other) override;
    // Notes connections of "Nodes" that the pose did not make itself.
    bool ConnectNotify(const FbxConnectEvent& event) override;

    FbxProperty Nodes; // "Nodes", object, not saved: the entries' nodes

protected:
    void Construct(const FbxObject* cloneSource) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

private:
    struct Entry {
        FbxMatrix matrix;
        bool local = false;
    };

    // Takes the entries' nodes from the "Nodes" connections when marked stale.
    void RefreshLinks() const;
    // True when the node is absent or held with an equal matrix; `index`
    // is its entry or -1.
    bool Match(const FbxNode* node, const FbxMatrix& matrix, int& index) const;
    // A new last entry, its node connected to "Nodes".
    void AppendEntry(FbxNode* node, const FbxMatrix& matrix, bool localMatrix);
    // "Nodes" made to hold the entries' nodes in entry order once more.
    void ReconnectNodes();
    // The entry of `index` gone with its node's connection: one connection
    // of that node when "Nodes" holds exactly the entries' nodes, else all
    // of them again.
    void EraseEntry(std::size_t index);
    bool ConnectNode(FbxNode* node);
    bool DisconnectNode(FbxNode* node);

    char kind_ = 'r';
    // The entries and, at the same index, their nodes (null for an entry
    // whose node is not known).
    mutable std::vector<std::unique_ptr<Entry>> entries_;
    mutable std::vector<FbxNode*> nodes_;
    mutable bool linksStale_ = false;
    // The first entry of each node while valid: built on demand, kept by
    // appends, dropped by anything else that changes the entries.
    mutable std::unordered_map<const FbxNode*, int> firstEntry_;
    mutable bool firstEntryValid_ = false;
    // Whether the sources of "Nodes" are exactly the entries' nodes in entry
    // order, so that an entry can leave with its own connection alone.
    mutable bool nodesMirrored_ = true;
    bool editingNodes_ = false; // the pose's own connections are under way
};

} // namespace fbx
