#pragma once
// What the deformers of 5.x and 6.x files read alike: matrices, the weights
// of a cluster, the skin its clusters join, the offsets of a shape and the
// channel that binds a shape to its blend shape.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fbx/math/fbx_matrix.h"
#include "fbx/math/fbx_vector4.h"

namespace fbx {

class FbxBlendShape;
class FbxBlendShapeChannel;
class FbxCluster;
class FbxGeometry;
class FbxIO;
class FbxManager;
class FbxObject;
class FbxPose;
class FbxShape;
class FbxSkin;

// Sixteen doubles of the named field, row after row; the identity when the
// field is missing (values a short field lacks are 0).
FbxMatrix LegacyReadMatrix(FbxIO& io, const char* name);
// The sixteen values as a cluster keeps them.
FbxAMatrix LegacyAsStored(const FbxMatrix& matrix);
// The matrix rebuilt from its translation, rotation and scaling.
FbxAMatrix LegacyRebuilt(const FbxAMatrix& matrix);

// "Mode", "UserData", "Indexes" and "Weights" of a cluster's block, common
// to cluster objects and mesh links.
void LegacyReadClusterWeights(FbxIO& io, FbxCluster& cluster);
// "Transform" and "TransformLink": the cluster keeps T·L (T first, then L)
// and L, which is answered.
FbxMatrix LegacyReadClusterTransforms(FbxIO& io, FbxCluster& cluster);
// "TransformParent", when the block has one.
void LegacyReadTransformParent(FbxIO& io, FbxCluster& cluster);
// The fields of a "Cluster" object after its version and properties: the
// weights, T·L and L, A·L with A the "Transform" of its "AssociateModel"
// block, and "TransformParent". With `associateNeedsTransform` (6.x files)
// a block without "Transform" stores no A·L; otherwise (5.x files) its A is
// the identity.
void LegacyReadClusterObject(FbxIO& io, FbxCluster& cluster, bool associateNeedsTransform);
// The "AssociateModel" record of a mesh link, when the block has one: its
// name, and the matrix of its "Transform" after the link's.
void LegacyReadLinkAssociateModel(FbxIO& io, FbxCluster& cluster);
// The geometry's first skin, or a new one added to it; null when none can be had.
FbxSkin* LegacySkinOf(FbxGeometry& geometry, FbxManager& manager);

// Adds offset k (three values) to the entry its index k names; an offset
// without an index, or whose index names no entry, is passed over.
void LegacyAddOffsets(FbxVector4* entries, int count, const std::vector<double>& offsets,
                      const std::vector<int>& indices);
// A whole shape copies its geometry's points (and normals): the copies of a
// read count against the file's decode allowance. False, with a message in
// the status, when `bytes` of copy no longer fit.
bool LegacyTakeShapeCopy(FbxIO& io, const FbxShape& shape, uint64_t bytes);
// The shape as 7.x files keep one: a point per offset whose index names one
// of the geometry's `pointCount` points, and that index. Answers the
// positions k of the offsets kept.
std::vector<size_t> LegacyKeepShapeOffsets(FbxShape& shape, int pointCount,
                                           const std::vector<double>& offsets,
                                           const std::vector<int>& indices);
// The "PoseNode" entries of the current pose block, as many as
// "NbPoseNodes" says at the most: the node `findNode` finds by each entry's
// name, its matrix, and (outside a bind pose) whether it is local.
void LegacyReadPoseNodes(FbxIO& io, FbxPose& pose, bool bindPose,
                         const std::function<FbxObject*(const std::string&)>& findNode);

// What became of the shape of one "Shape" field.
enum class LegacyShapeJoin { Joined, Dropped, NotMade };
// Makes a shape named `shapeName` and a channel named `channelName`, reads
// the shape with `readShape`, and joins the channel to the blend shape with
// the shape as its target at full weight 100. When the join fails both are
// destroyed (Dropped); when either cannot be made, neither is left (NotMade).
LegacyShapeJoin LegacyReadShapeChannel(FbxManager& manager, FbxBlendShape& blendShape,
                                       const std::string& shapeName, const std::string& channelName,
                                       const std::function<void(FbxShape&)>& readShape);

} // namespace fbx
