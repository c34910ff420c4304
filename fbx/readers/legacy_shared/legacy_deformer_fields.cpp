/*
 * Moves the deformer and pose records of a block into scene objects: each reader opens a field by
 * name on the FbxIO cursor, copies its values out and closes the field again.
 * LegacyReadClusterObject chains the smaller cluster readers, and the link matrix that
 * LegacyReadClusterTransforms answers is what it multiplies the associate matrix by.
 * LegacyReadLinkAssociateModel instead takes the link matrix back from the cluster, so the
 * transforms must have been stored by then. The shape helpers work on lists already read and pair
 * offset k with index k, dropping pairs that name no point.
 */
#include "fbx/readers/legacy_shared/legacy_deformer_fields.h"

#include <algorithm>
#include <string>

#include "fbx/core/ascii_case.h"
#include "fbx/core/manager.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/geometry.h"
#include "fbx/geometry/shape_deformers.h"
#include "fbx/geometry/skin.h"
#include "fbx/readers/legacy_shared/legacy_field_values.h"
#include "fbx/scene/node.h"
#include "fbx/scene/pose.h"

namespace fbx {

// Value i lands in row i / 4, column i % 4, so value 7 goes to row 1, column 3; values after the
// sixteenth are ignored. A field that is there but empty gives sixteen zeros, not the identity a
// missing field gives.
FbxMatrix LegacyReadMatrix(FbxIO& io, const char* name) {
    FbxMatrix matrix;
    if (!io.FieldReadBegin(name))
        return matrix;
    std::vector<double> values;
    LegacyReadDoubles(io, values);
    io.FieldReadEnd();
    for (size_t i = 0; i < 16; ++i)
        matrix.Set(static_cast<int>(i / 4), static_cast<int>(i % 4), i < values.size() ? values[i] : 0.0);
    return matrix;
}

// Takes the rows over as they are, with no split into translation, rotation and scaling;
// LegacyRebuilt is the one that makes that split.
FbxAMatrix LegacyAsStored(const FbxMatrix& matrix) {
    FbxAMatrix stored;
    for (int r = 0; r < 4; ++r)
        stored.SetRow(r, matrix.GetRow(r));
    return stored;
}

// Whatever translation, rotation and scaling cannot express together, such as shear, is lost on
// the way.
FbxAMatrix LegacyRebuilt(const FbxAMatrix& matrix) {
    FbxAMatrix rebuilt;
    rebuilt.SetTRS(matrix.GetT(), matrix.GetR(), matrix.GetS());
    return rebuilt;
}

void LegacyReadClusterWeights(FbxIO& io, FbxCluster& cluster) {
    // Set before the field is looked for, so that it stands when "Mode" is missing or holds any
    // other word than the two below.
    cluster.SetLinkMode(FbxCluster::eNormalize);
    if (io.FieldReadBegin("Mode")) {
        const std::string mode = io.FieldReadS();
        if (FbxEqualsNoCase(mode, "Additive"))
            cluster.SetLinkMode(FbxCluster::eAdditive);
        else if (FbxEqualsNoCase(mode, "Total1"))
            cluster.SetLinkMode(FbxCluster::eTotalOne);
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("UserData")) {
        const std::string id = io.FieldReadS();
        const std::string data = io.FieldReadS();
        cluster.SetUserData(id.c_str(), data.c_str());
        io.FieldReadEnd();
    }
    if (!io.FieldReadBegin("Indexes"))
        return;
    std::vector<int> indices;
    LegacyReadInts(io, indices);
    io.FieldReadEnd();
    // The count has to be set before the copy, as the index and weight arrays fetched below are
    // written up to that many entries. Without indices the weights are not read at all.
    if (indices.empty() || !cluster.SetControlPointIWCount(static_cast<int>(indices.size())))
        return;
    std::copy(indices.begin(), indices.end(), cluster.GetControlPointIndices());
    if (!io.FieldReadBegin("Weights"))
        return;
    std::vector<double> weights;
    LegacyReadDoubles(io, weights);
    io.FieldReadEnd();
    double* out = cluster.GetControlPointWeights();
    // The shorter list decides: with five indices and three weights the last two entries keep what
    // they held, and weights beyond the indices are dropped.
    for (size_t i = 0; i < indices.size() && i < weights.size(); ++i)
        out[i] = weights[i];
}

FbxMatrix LegacyReadClusterTransforms(FbxIO& io, FbxCluster& cluster) {
    // Both matrices stay general ones until the product is made. The plain link is answered as
    // well, so that the caller can apply it to an associate matrix without reading the field
    // again.
    const FbxMatrix transform = LegacyReadMatrix(io, "Transform");
    const FbxMatrix link = LegacyReadMatrix(io, "TransformLink");
    cluster.SetTransformMatrix(LegacyAsStored(link * transform));
    cluster.SetTransformLinkMatrix(LegacyAsStored(link));
    return link;
}

void LegacyReadTransformParent(FbxIO& io, FbxCluster& cluster) {
    // The field is counted first because LegacyReadMatrix answers the identity for a missing one,
    // which would overwrite the matrix the cluster has.
    if (io.FieldGetCount("TransformParent") > 0)
        cluster.SetTransformParentMatrix(LegacyAsStored(LegacyReadMatrix(io, "TransformParent")));
}

// The transforms are read before "AssociateModel" because its matrix is multiplied by their link.
// The "Transform" looked up inside that block is the associate model's own, not the cluster's
// field of the same name. An "AssociateModel" field without a block changes nothing.
void LegacyReadClusterObject(FbxIO& io, FbxCluster& cluster, bool associateNeedsTransform) {
    LegacyReadClusterWeights(io, cluster);
    const FbxMatrix link = LegacyReadClusterTransforms(io, cluster);
    if (io.FieldReadBegin("AssociateModel")) {
        if (io.FieldReadBlockBegin()) {
            // A·L: the associate model's transform first, then the link.
            if (!associateNeedsTransform || io.FieldGetCount("Transform") > 0)
                cluster.SetTransformAssociateModelMatrix(
                    LegacyAsStored(link * LegacyReadMatrix(io, "Transform")));
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    LegacyReadTransformParent(io, cluster);
}

// Needs the cluster's link matrix to be set already. The matrix read is stored once as it is, then
// replaced by the product of the rebuilt link and the rebuilt associate matrix; without
// "Transform" the associate is the identity and the product is the rebuilt link. The name is kept
// even when the record has no block.
void LegacyReadLinkAssociateModel(FbxIO& io, FbxCluster& cluster) {
    if (!io.FieldReadBegin("AssociateModel"))
        return;
    cluster.SetAssociateModelName(io.FieldReadS());
    if (io.FieldReadBlockBegin()) {
        cluster.SetTransformAssociateModelMatrix(LegacyAsStored(LegacyReadMatrix(io, "Transform")));
        const FbxAMatrix associate = LegacyRebuilt(cluster.GetTransformAssociateModelMatrix());
        const FbxAMatrix link = LegacyRebuilt(cluster.GetTransformLinkMatrix());
        cluster.SetTransformAssociateModelMatrix(link * associate);
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

// A skin added by one call is found by the next one for the same geometry, so its clusters gather
// in one skin. A new skin the geometry refuses (a negative index) is destroyed here, as no caller
// would get a pointer to it.
FbxSkin* LegacySkinOf(FbxGeometry& geometry, FbxManager& manager) {
    FbxSkin* skin = FbxCast<FbxSkin>(geometry.GetDeformer(0, FbxDeformer::eSkin));
    if (skin)
        return skin;
    skin = FbxSkin::Create(&manager, "");
    if (skin && geometry.AddDeformer(skin) < 0) {
        skin->Destroy();
        skin = nullptr;
    }
    return skin;
}

void LegacyAddOffsets(FbxVector4* entries, int count, const std::vector<double>& offsets,
                      const std::vector<int>& indices) {
    if (!entries)
        return;
    // Only whole triples count: seven values make two offsets and the seventh is ignored. An index
    // that occurs twice has both offsets added, and the fourth component is left alone.
    for (size_t k = 0; k < offsets.size() / 3 && k < indices.size(); ++k) {
        const int index = indices[k];
        if (index < 0 || index >= count)
            continue;
        FbxVector4& entry = entries[index];
        entry[0] += offsets[3 * k];
        entry[1] += offsets[3 * k + 1];
        entry[2] += offsets[3 * k + 2];
    }
}

bool LegacyTakeShapeCopy(FbxIO& io, const FbxShape& shape, uint64_t bytes) {
    const std::string what = "the whole points of shape \"" + std::string(shape.GetName()) + "\"";
    return io.SpendDecodedBytes(bytes, what.c_str());
}

std::vector<size_t> LegacyKeepShapeOffsets(FbxShape& shape, int pointCount,
                                           const std::vector<double>& offsets,
                                           const std::vector<int>& indices) {
    std::vector<size_t> kept;
    std::vector<FbxVector4> points;
    std::vector<int> moved;
    // The positions answered count the offsets as given, not the points kept: with four points and
    // the indices 2, 9, 0 the shape keeps the indices 2 and 0 and the answer is 0 and 2. A caller
    // can use them to pick other values listed alongside the offsets. Unlike in LegacyAddOffsets,
    // a repeated index stays as separate points.
    for (size_t k = 0; k < offsets.size() / 3 && k < indices.size(); ++k) {
        if (indices[k] < 0 || indices[k] >= pointCount)
            continue;
        kept.push_back(k);
        points.emplace_back(offsets[3 * k], offsets[3 * k + 1], offsets[3 * k + 2], 0.0);
        moved.push_back(indices[k]);
    }
    shape.SetControlPoints(std::move(points));
    // Comes before the copy, which writes this many entries through the pointer fetched next.
    shape.SetControlPointIndicesCount(static_cast<int>(moved.size()));
    std::copy(moved.begin(), moved.end(), shape.GetControlPointIndices());
    return kept;
}

void LegacyReadPoseNodes(FbxIO& io, FbxPose& pose, bool bindPose,
                         const std::function<FbxObject*(const std::string&)>& findNode) {
    // Without "NbPoseNodes" the count is 0 and no entry is read, even if some are there.
    const int count = io.FieldReadIByName("NbPoseNodes", 0);
    // The count is the file's word: the entries end with the last "PoseNode".
    for (int i = 0; i < count && io.FieldReadBegin("PoseNode"); ++i) {
        if (io.FieldReadBlockBegin()) {
            const std::string nodeName = io.FieldReadSByName("Node", "");
            const FbxMatrix matrix = LegacyReadMatrix(io, "Matrix");
            // In a bind pose the "Local" field is not even looked up, and the matrix counts as
            // global.
            const bool local = !bindPose && io.FieldReadIByName("Local", 0) != 0;
            pose.Add(FbxCast<FbxNode>(findNode(nodeName)), matrix, local, true);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
}

LegacyShapeJoin LegacyReadShapeChannel(FbxManager& manager, FbxBlendShape& blendShape,
                                       const std::string& shapeName, const std::string& channelName,
                                       const std::function<void(FbxShape&)>& readShape) {
    FbxShape* shape = FbxShape::Create(&manager, shapeName.c_str());
    FbxBlendShapeChannel* channel =
        shape ? FbxBlendShapeChannel::Create(&manager, channelName.c_str()) : nullptr;
    if (!shape || !channel) {
        if (shape)
            shape->Destroy();
        return LegacyShapeJoin::NotMade;
    }
    // Runs before the join, so the shape's fields are read even when the shape is then dropped;
    // with NotMade it is not called.
    readShape(*shape);
    if (blendShape.ConnectSrcObject(channel) && channel->ConnectSrcObject(shape)) {
        std::vector<double> weights = channel->GetTargetShapeFullWeights();
        weights.push_back(100.0);
        channel->SetTargetShapeFullWeights(weights.data(), static_cast<int>(weights.size()));
        return LegacyShapeJoin::Joined;
    }
    // Also covers the half-made case, where the channel joined the blend shape but the shape did
    // not join the channel.
    shape->Destroy();
    channel->Destroy();
    return LegacyShapeJoin::Dropped;
}

} // namespace fbx
