#pragma once
// A bind pose ('b') or rest pose ('r'): nodes, each with a matrix that is
// global or, with the local flag, relative to the node's parent. The nodes
// are also the sources of the "Nodes" property, in entry order.
#include <memory>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/scene/fbx_matrix.h"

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

    // Every pose of every scene of the manager that holds the node, with the
    // entry's index; true when any was found.
    static bool GetPosesContaining(FbxManager* manager, FbxNode* node, std::vector<FbxPose*>& poses,
                                   std::vector<int>& indices);

    FbxObject& Copy(const FbxObject& other) override;

    FbxProperty Nodes; // "Nodes", object, not saved: the entries' nodes

protected:
    void Construct(const FbxObject* cloneSource) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

private:
    struct Entry {
        FbxMatrix matrix;
        bool local = false;
        FbxNode* node = nullptr;
    };

    // Takes the entries' nodes from the "Nodes" connections when marked stale.
    void RefreshLinks() const;
    // True when the node is absent or held with an equal matrix; `index`
    // is its entry or -1.
    bool Match(const FbxNode* node, const FbxMatrix& matrix, int& index) const;
    // A new last entry, its node connected to "Nodes".
    void AppendEntry(FbxNode* node, const FbxMatrix& matrix, bool localMatrix);
    void ReconnectNodes();

    char kind_ = 'r';
    mutable std::vector<std::unique_ptr<Entry>> entries_;
    mutable bool linksStale_ = false;
};

} // namespace fbx
