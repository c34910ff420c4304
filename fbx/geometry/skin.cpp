/*
 * Holds a skin's settings and reaches its clusters through source connections rather than a list
 * of its own. Copying makes new clusters for the target skin, so the two skins do not share them.
 */
#include "fbx/geometry/skin.h"

#include <new>

#include "fbx/geometry/cluster.h"
#include "fbx/geometry/exact_array.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxSkin)

void FbxSkin::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    deformAccuracy_ = 50.0;
    skinningType_ = eRigid;
}

FbxStringList FbxSkin::GetTypeNames() const {
    FbxStringList names;
    names.Add("Deformer");
    return names;
}

bool FbxSkin::AddCluster(FbxCluster* cluster) { return cluster && ConnectSrcObject(cluster); }

int FbxSkin::GetClusterCount() const { return GetSrcObjectCount<FbxCluster>(); }

FbxCluster* FbxSkin::GetCluster(int index) const { return GetSrcObject<FbxCluster>(index); }

// Resizes a copy of the indices and swaps it in only after the weights were resized too, so a
// failure in either step leaves the old indices in place.
bool FbxSkin::SetControlPointIWCount(int count) {
    std::vector<int> indices = indices_;
    if (!ResizeExact(indices, count) || !ResizeExact(blendWeights_, count))
        return false;
    indices_.swap(indices);
    return true;
}

FbxObject& FbxSkin::Copy(const FbxObject& other) {
    // This test must come before the static_cast below, which does no check itself.
    if (!IsCopyableFrom(&other))
        return *this;
    ParentClass::Copy(other);
    const FbxSkin& skin = static_cast<const FbxSkin&>(other);
    deformAccuracy_ = skin.deformAccuracy_;
    skinningType_ = skin.skinningType_;
    // Each of the other's clusters, in order, as a new cluster of this skin;
    // clusters this skin has already stay.
    for (int i = 0; i < skin.GetClusterCount(); ++i) {
        FbxCluster* copy = FbxCluster::Create(GetFbxManager(), "");
        // A cluster that cannot be made is skipped, and the remaining ones are still copied.
        if (!copy)
            continue;
        copy->Copy(*skin.GetCluster(i));
        AddCluster(copy);
    }
    return *this;
}

} // namespace fbx
