#pragma once
// A skin: deforms a geometry through its clusters (sources of class
// FbxCluster, in connection order). For the blended skinning type it also
// keeps control-point indices with blend weights of its own.
#include <vector>

#include "fbx/geometry/deformer.h"

namespace fbx {

class FbxCluster;

class FbxSkin : public FbxDeformer {
    FBX_OBJECT_DECLARE(FbxSkin, FbxDeformer)

public:
    // File words "Linear" 1, "DualQuaternion" 2, "Blend" 3.
    enum EType { eRigid = 0, eLinear = 1, eDualQuaternion = 2, eBlend = 3 };

    EDeformerType GetDeformerType() const override { return eSkin; }
    FbxStringList GetTypeNames() const override;

    void SetDeformAccuracy(double accuracy) { deformAccuracy_ = accuracy; }
    double GetDeformAccuracy() const { return deformAccuracy_; }
    void SetSkinningType(int type) { skinningType_ = type; }
    int GetSkinningType() const { return skinningType_; }

    bool AddCluster(FbxCluster* cluster);
    int GetClusterCount() const;
    FbxCluster* GetCluster(int index) const; // null out of range

    // Sizes both arrays to exactly `count` (zeroes); 0 frees them, a
    // negative count changes nothing and fails.
    bool SetControlPointIWCount(int count);
    int GetControlPointIndicesCount() const { return static_cast<int>(indices_.size()); }
    int* GetControlPointIndices() { return indices_.empty() ? nullptr : indices_.data(); }
    double* GetControlPointBlendWeights() { return blendWeights_.empty() ? nullptr : blendWeights_.data(); }

    FbxObject& Copy(const FbxObject& other) override;

protected:
    void Construct(const FbxObject* cloneSource) override;

private:
    double deformAccuracy_ = 50.0;
    int skinningType_ = eRigid;
    std::vector<int> indices_;
    std::vector<double> blendWeights_;
};

} // namespace fbx
