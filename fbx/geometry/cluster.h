#pragma once
// A cluster binds control points, with weights, to one link node, and keeps
// the four matrices a file gives for that binding. Copy and Reset treat the
// binding as one record.
#include <vector>

#include "fbx/geometry/deformer.h"
#include "fbx/math/fbx_matrix.h"

namespace fbx {

class FbxNode;

class FbxCluster : public FbxSubDeformer {
    FBX_OBJECT_DECLARE(FbxCluster, FbxSubDeformer)

public:
    // File words "Additive" 1, "Total1" 2; 0 for anything else.
    enum ELinkMode { eNormalize = 0, eAdditive = 1, eTotalOne = 2 };

    static const char* const sSrcModelReference; // "SrcModelReference"

    FbxProperty SrcModelReference; // "object": the associate model as its source

    EType GetSubDeformerType() const override { return eCluster; }
    FbxStringList GetTypeNames() const override;

    // The link node: a source of the cluster. A link set before stays
    // connected; GetLink answers the first FbxNode source.
    void SetLink(const FbxNode* node);
    FbxNode* GetLink() const;
    // The associate model, the source of "SrcModelReference"; null clears
    // it. The name is taken whether or not the owner accepts the change.
    void SetAssociateModel(FbxNode* node);
    FbxNode* GetAssociateModel() const;

    // The names of the link node and the associate model as they were set.
    const char* GetLinkName() const { return linkName_.c_str(); }
    void SetLinkName(const char* name) { linkName_ = name ? name : ""; }
    const char* GetAssociateModelName() const { return associateModelName_.c_str(); }
    void SetAssociateModelName(const char* name) { associateModelName_ = name ? name : ""; }

    void SetLinkMode(int mode) { linkMode_ = mode; }
    int GetLinkMode() const { return linkMode_; }
    void SetUserData(const char* id, const char* data);
    const char* GetUserDataID() const { return userDataId_.c_str(); }
    const char* GetUserData() const { return userData_.c_str(); }

    // The matrices are kept with all sixteen values and given back as they
    // were stored.
    void SetTransformMatrix(const FbxAMatrix& matrix) { transform_ = FbxMatrix(matrix); }
    FbxAMatrix& GetTransformMatrix(FbxAMatrix& matrix) const;
    FbxAMatrix GetTransformMatrix() const;
    void SetTransformLinkMatrix(const FbxAMatrix& matrix) { transformLink_ = FbxMatrix(matrix); }
    FbxAMatrix GetTransformLinkMatrix() const;
    void SetTransformAssociateModelMatrix(const FbxAMatrix& matrix) {
        transformAssociateModel_ = FbxMatrix(matrix);
    }
    FbxAMatrix GetTransformAssociateModelMatrix() const;
    void SetTransformParentMatrix(const FbxAMatrix& matrix);
    FbxAMatrix GetTransformParentMatrix() const;
    bool IsTransformParentSet() const { return parentSet_; }

    // Sizes indices and weights to exactly `count` each (zeroes); 0 frees
    // them, a negative count changes nothing and fails.
    bool SetControlPointIWCount(int count);
    int GetControlPointIndicesCount() const { return static_cast<int>(indices_.size()); }
    int* GetControlPointIndices() { return indices_.empty() ? nullptr : indices_.data(); }
    double* GetControlPointWeights() { return weights_.empty() ? nullptr : weights_.data(); }
    const int* GetControlPointIndices() const { return indices_.empty() ? nullptr : indices_.data(); }
    const double* GetControlPointWeights() const { return weights_.empty() ? nullptr : weights_.data(); }

    // Back to a fresh cluster: no user data, link mode 1, identity matrices,
    // no parent matrix, no indices or weights, no names, no associate model.
    void Reset();
    FbxObject& Copy(const FbxObject& other) override;

protected:
    void Construct(const FbxObject* cloneSource) override;
    void ConstructProperties(bool forceSet) override;

private:
    void ClearAssociateModelReference();

    FbxString linkName_;
    FbxString associateModelName_;
    int linkMode_ = eAdditive;
    FbxString userDataId_;
    FbxString userData_;
    std::vector<int> indices_;
    std::vector<double> weights_;
    FbxMatrix transform_;
    FbxMatrix transformLink_;
    FbxMatrix transformAssociateModel_;
    FbxMatrix transformParent_;
    bool parentSet_ = false;
};

} // namespace fbx
