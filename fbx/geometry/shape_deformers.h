#pragma once
// Deformers besides skins, and the shapes they move: blend shapes with their
// channels and target shapes, and vertex caches. The import carries them
// along so that a file keeps its objects, ids, property values and
// connections; each class holds only what the reader stores in it.
#include <vector>

#include "fbx/geometry/deformer.h"
#include "fbx/geometry/geometry_base.h"

namespace fbx {

// A shape keeps, per control point of its own, the index of the base
// geometry's control point that it moves.
class FbxShape : public FbxGeometryBase {
    FBX_OBJECT_DECLARE(FbxShape, FbxGeometryBase)
public:
    EType GetAttributeType() const override { return static_cast<EType>(17); }
    // Exact count; new indices 0, a negative count changes nothing.
    void SetControlPointIndicesCount(int count);
    int GetControlPointIndicesCount() const { return static_cast<int>(indices_.size()); }
    int* GetControlPointIndices() { return indices_.empty() ? nullptr : indices_.data(); }
    const int* GetControlPointIndices() const { return indices_.empty() ? nullptr : indices_.data(); }
    FbxObject& Copy(const FbxObject& other) override;

private:
    std::vector<int> indices_;
};

class FbxBlendShapeChannel;

// A blend shape's channels are its FbxBlendShapeChannel sources, in
// connection order.
class FbxBlendShape : public FbxDeformer {
    FBX_OBJECT_DECLARE(FbxBlendShape, FbxDeformer)
public:
    EDeformerType GetDeformerType() const override { return eBlendShape; }
    int GetBlendShapeChannelCount() const;
    FbxBlendShapeChannel* GetBlendShapeChannel(int index) const; // null out of range
};

class FbxVertexCacheDeformer : public FbxDeformer {
    FBX_OBJECT_DECLARE(FbxVertexCacheDeformer, FbxDeformer)
public:
    EDeformerType GetDeformerType() const override { return static_cast<EDeformerType>(3); }
};

// A blend shape's channel: its target shapes are its FbxShape sources, in
// connection order, each with a full weight.
class FbxBlendShapeChannel : public FbxSubDeformer {
    FBX_OBJECT_DECLARE(FbxBlendShapeChannel, FbxSubDeformer)
public:
    EType GetSubDeformerType() const override { return eBlendShapeChannel; }

    FbxProperty DeformPercent; // "DeformPercent", Number, 0, animatable

    // Connects the shape as the last target, with its full weight; false
    // for no shape or one that is a target already.
    bool AddTargetShape(FbxShape* shape, double fullWeight = 100.0);
    int GetTargetShapeCount() const;
    FbxShape* GetTargetShape(int index) const; // null out of range
    // Replaces the full weights with the values (none for a count of 0 or less).
    void SetTargetShapeFullWeights(const double* values, int count);
    const std::vector<double>& GetTargetShapeFullWeights() const { return fullWeights_; }

protected:
    void ConstructProperties(bool forceSet) override;

private:
    std::vector<double> fullWeights_;
};

} // namespace fbx
