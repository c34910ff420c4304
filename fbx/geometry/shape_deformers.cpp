/*
 * Stores blend shapes partly as connections and partly as plain arrays. Channels are sources of
 * the blend shape and target shapes are sources of a channel, so counts and lookups query the
 * connections. Full weights sit in a vector beside them, matched to the targets by position.
 */
#include "fbx/geometry/shape_deformers.h"

#include "fbx/core/class_property.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxShape)
FBX_OBJECT_IMPLEMENT(FbxBlendShape)
FBX_OBJECT_IMPLEMENT(FbxVertexCacheDeformer)
FBX_OBJECT_IMPLEMENT(FbxBlendShapeChannel)

void FbxShape::SetControlPointIndicesCount(int count) {
    if (count >= 0)
        indices_.resize(static_cast<size_t>(count), 0);
}

// The geometry part is copied from whatever object is given; the indices follow only when it is a
// shape.
FbxObject& FbxShape::Copy(const FbxObject& other) {
    FbxGeometryBase::Copy(other);
    if (const FbxShape* shape = FbxCast<FbxShape>(&other))
        indices_ = shape->indices_;
    return *this;
}

void FbxBlendShapeChannel::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    DeformPercent = FbxConstructClassProperty<FbxDouble>(*this, forceSet, FbxNumberDT, "DeformPercent", 0.0,
                                                         FbxPropertyFlags::eAnimatable);
}

bool FbxBlendShapeChannel::AddTargetShape(FbxShape* shape, double fullWeight) {
    if (shape == nullptr || IsConnectedSrcObject(shape))
        return false;
    if (!ConnectSrcObject(shape))
        return false;
    // Added only once the connection stands, so a refused shape leaves no stray weight that would
    // shift later ones.
    fullWeights_.push_back(fullWeight);
    return true;
}

int FbxBlendShape::GetBlendShapeChannelCount() const { return GetSrcObjectCount<FbxBlendShapeChannel>(); }

FbxBlendShapeChannel* FbxBlendShape::GetBlendShapeChannel(int index) const {
    return GetSrcObject<FbxBlendShapeChannel>(index);
}

int FbxBlendShapeChannel::GetTargetShapeCount() const { return GetSrcObjectCount<FbxShape>(); }

FbxShape* FbxBlendShapeChannel::GetTargetShape(int index) const { return GetSrcObject<FbxShape>(index); }

// Replaces the weights alone: the count is not compared with the number of target shapes.
void FbxBlendShapeChannel::SetTargetShapeFullWeights(const double* values, int count) {
    if (count <= 0 || values == nullptr) {
        fullWeights_.clear();
        return;
    }
    fullWeights_.assign(values, values + count);
}

} // namespace fbx
