/*
 * Keeps what ties a set of weighted control points to a link node: indices and weights, the link
 * mode, four matrices and an optional associate model. The two nodes are held as object
 * connections, the link on the cluster itself and the associate model on the SrcModelReference
 * property, with their names stored beside them. Reset brings all of this back to the starting
 * state; Construct ends with it, and Copy begins with it before taking over the other cluster's
 * data.
 */
#include "fbx/geometry/cluster.h"

#include "fbx/geometry/exact_array.h"
#include "fbx/scene/node.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxCluster)

const char* const FbxCluster::sSrcModelReference = "SrcModelReference";

namespace {

// The matrices are stored as FbxMatrix while the getters answer FbxAMatrix, so the four rows are
// carried over one by one.
FbxAMatrix AsStored(const FbxMatrix& stored) {
    FbxAMatrix matrix;
    for (int row = 0; row < 4; ++row)
        matrix.SetRow(row, stored.GetRow(row));
    return matrix;
}

} // namespace

void FbxCluster::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    Reset();
}

void FbxCluster::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    bool found = false;
    SrcModelReference = FbxProperty::CreateInObject(this, FbxObjectDT, sSrcModelReference, "", true, &found);
    // A property that already existed keeps its connected model unless forceSet asks for a fresh
    // start.
    if (forceSet || !found)
        ClearAssociateModelReference();
    SrcModelReference.ModifyFlag(FbxPropertyFlags::eClassDefined, true);
}

// The property may refuse the change through NotifySetRequest, in which case its connections stay
// as they are. NotifySet follows once the change is made.
void FbxCluster::ClearAssociateModelReference() {
    if (!SrcModelReference.IsValid() || !SrcModelReference.NotifySetRequest())
        return;
    SrcModelReference.DisconnectAllSrcObject();
    SrcModelReference.NotifySet();
}

FbxStringList FbxCluster::GetTypeNames() const {
    FbxStringList names;
    names.Add("SubDeformer");
    return names;
}

// A null node is ignored and does not clear the link; Reset is what disconnects it.
void FbxCluster::SetLink(const FbxNode* node) {
    if (!node)
        return;
    ConnectSrcObject(const_cast<FbxNode*>(node));
    linkName_ = node->GetName();
}

FbxNode* FbxCluster::GetLink() const { return GetSrcObject<FbxNode>(0); }

// Null is allowed here, unlike in SetLink: it removes the connected model and empties the stored
// name.
void FbxCluster::SetAssociateModel(FbxNode* node) {
    if (SrcModelReference.IsValid() && SrcModelReference.NotifySetRequest()) {
        SrcModelReference.DisconnectAllSrcObject();
        if (node)
            SrcModelReference.ConnectSrcObject(node);
        SrcModelReference.NotifySet();
    }
    associateModelName_ = node ? node->GetName() : "";
}

FbxNode* FbxCluster::GetAssociateModel() const {
    if (!SrcModelReference.IsValid())
        return nullptr;
    SrcModelReference.NotifyGet();
    return FbxCast<FbxNode>(SrcModelReference.GetSrcObject(0));
}

void FbxCluster::SetUserData(const char* id, const char* data) {
    userDataId_ = id ? id : "";
    userData_ = data ? data : "";
}

FbxAMatrix& FbxCluster::GetTransformMatrix(FbxAMatrix& matrix) const {
    matrix = AsStored(transform_);
    return matrix;
}

FbxAMatrix FbxCluster::GetTransformMatrix() const { return AsStored(transform_); }

FbxAMatrix FbxCluster::GetTransformLinkMatrix() const { return AsStored(transformLink_); }

FbxAMatrix FbxCluster::GetTransformAssociateModelMatrix() const { return AsStored(transformAssociateModel_); }

void FbxCluster::SetTransformParentMatrix(const FbxAMatrix& matrix) {
    transformParent_ = FbxMatrix(matrix);
    // An identity matrix could be a real value as well as the default, so this flag records that a
    // parent matrix was given.
    parentSet_ = true;
}

FbxAMatrix FbxCluster::GetTransformParentMatrix() const { return AsStored(transformParent_); }

// The indices are resized in a copy that is swapped in last, so when either resize fails indices_
// keeps its old content. On success both arrays have the same count, as each index pairs with the
// weight at its position.
bool FbxCluster::SetControlPointIWCount(int count) {
    std::vector<int> indices = indices_;
    if (!ResizeExact(indices, count) || !ResizeExact(weights_, count))
        return false;
    indices_.swap(indices);
    return true;
}

void FbxCluster::Reset() {
    userDataId_.clear();
    userData_.clear();
    linkMode_ = eAdditive;
    transform_.SetIdentity();
    transformLink_.SetIdentity();
    transformAssociateModel_.SetIdentity();
    transformParent_.SetIdentity();
    parentSet_ = false;
    // Swapping with an empty temporary also gives the memory back, which clear would keep.
    std::vector<int>().swap(indices_);
    std::vector<double>().swap(weights_);
    linkName_.clear();
    associateModelName_.clear();
    if (FbxNode* link = GetLink())
        DisconnectSrcObject(link);
    ClearAssociateModelReference();
}

FbxObject& FbxCluster::Copy(const FbxObject& other) {
    if (!IsCopyableFrom(&other))
        return *this;
    const FbxCluster& cluster = static_cast<const FbxCluster&>(other);
    // Must come before the copying, since it would wipe whatever had been taken over already.
    Reset();
    ParentClass::Copy(other);
    if (FbxNode* link = cluster.GetLink()) {
        ConnectSrcObject(link);
        // The name is taken from the connected node as it is now. Without a link in the source it
        // stays empty from the Reset.
        linkName_ = link->GetName();
    }
    // Goes through the setter so that the property is notified and the name follows the node.
    SetAssociateModel(cluster.GetAssociateModel());
    userDataId_ = cluster.userDataId_;
    userData_ = cluster.userData_;
    linkMode_ = cluster.linkMode_;
    transform_ = cluster.transform_;
    transformLink_ = cluster.transformLink_;
    transformAssociateModel_ = cluster.transformAssociateModel_;
    transformParent_ = cluster.transformParent_;
    parentSet_ = cluster.parentSet_;
    indices_ = cluster.indices_;
    weights_ = cluster.weights_;
    return *this;
}

} // namespace fbx
