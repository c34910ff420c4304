// "Deformer" objects of sub-type "Skin" and "Cluster", and "Pose" objects:
// skinning type and blend weights, cluster indices, weights and matrices,
// and the node matrices of bind and rest poses.
#include <algorithm>
#include <cstring>
#include <string>

#include "fbx/core/ascii_case.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/skin.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/readers/reader_fields.h"
#include "fbx/scene/node.h"
#include "fbx/scene/pose.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

// Text that matches none of the three words gives eRigid, the same type ReadDeformerSkin sets
// before it looks for the record, so an unknown word and an absent record end alike.
int SkinningType(const std::string& text) {
    if (FbxEqualsNoCase(text, "Linear"))
        return FbxSkin::eLinear;
    if (FbxEqualsNoCase(text, "DualQuaternion"))
        return FbxSkin::eDualQuaternion;
    if (FbxEqualsNoCase(text, "Blend"))
        return FbxSkin::eBlend;
    return FbxSkin::eRigid;
}

// Text other than the two words gives eNormalize, which is also what ReadClusterWeights sets when
// there is no "Mode" record.
int LinkMode(const std::string& text) {
    if (FbxEqualsNoCase(text, "Additive"))
        return FbxCluster::eAdditive;
    if (FbxEqualsNoCase(text, "Total1"))
        return FbxCluster::eTotalOne;
    return FbxCluster::eNormalize;
}

// The matrix of the record of that name, or the given one without it.
FbxMatrix MatrixOr(FbxIO& io, const char* name, const FbxMatrix& fallback) {
    // A failed begin has opened nothing, so this path must not call FieldReadEnd.
    if (!io.FieldReadBegin(name))
        return fallback;
    const FbxMatrix matrix = FbxReadMatrixRecord(io);
    io.FieldReadEnd();
    return matrix;
}

} // namespace

bool FbxFormat7ReaderImpl::ReadDeformerSkin(FbxSkin* skin) {
    FbxIO& io = IO();
    const int version = io.FieldReadIByName("Version", 100);
    ReadGenericObject(skin);
    if (io.FieldReadBegin("Link_DeformAcuracy")) {
        skin->SetDeformAccuracy(io.FieldReadD());
        io.FieldReadEnd();
    }
    // A skin without a "Version" record counts as version 100 and stops here, its skinning type
    // left as it was; 101 and later go on.
    if (version < 101)
        return true;
    skin->SetSkinningType(FbxSkin::eRigid);
    if (io.FieldReadBegin("SkinningType")) {
        skin->SetSkinningType(SkinningType(io.FieldReadS()));
        io.FieldReadEnd();
    }
    if (skin->GetSkinningType() != FbxSkin::eBlend)
        return true;
    // Stays 0 unless the skin accepted the index count, and so also decides whether the weights
    // are read.
    int count = 0;
    if (io.FieldReadBegin("Indexes")) {
        const FbxValues<int> indices = FbxIntValues(io);
        // The count is set before the buffer is asked for, because the copy below fills exactly
        // that many ints.
        if (skin->SetControlPointIWCount(indices.count) && indices.count > 0) {
            count = indices.count;
            std::memcpy(skin->GetControlPointIndices(), indices.data,
                        sizeof(int) * static_cast<size_t>(count));
        }
        io.FieldReadEnd();
    }
    if (count >= 1 && io.FieldReadBegin("BlendWeights")) {
        // The index count sets the length: with 4 indices and 3 stored weights, the fourth weight
        // becomes 0.
        ReadDoubleArrayToBuffer(count, skin->GetControlPointBlendWeights());
        io.FieldReadEnd();
    }
    return true;
}

void FbxFormat7ReaderImpl::ReadClusterWeights(FbxCluster* cluster) {
    FbxIO& io = IO();
    cluster->SetLinkMode(FbxCluster::eNormalize);
    if (io.FieldReadBegin("Mode")) {
        cluster->SetLinkMode(LinkMode(io.FieldReadS()));
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("UserData")) {
        // The id is read in a statement of its own because the record holds it before the value,
        // and C++ does not fix the order in which two reads inside one argument list would run.
        const std::string id = io.FieldReadS();
        cluster->SetUserData(id.c_str(), io.FieldReadS());
        io.FieldReadEnd();
    }
    int count = 0;
    if (io.FieldReadBegin("Indexes")) {
        const FbxValues<int> indices = FbxIntValues(io);
        if (cluster->SetControlPointIWCount(indices.count) && indices.count > 0) {
            count = indices.count;
            std::memcpy(cluster->GetControlPointIndices(), indices.data,
                        sizeof(int) * static_cast<size_t>(count));
        }
        io.FieldReadEnd();
    }
    // Weights are read only against accepted indices; a block with "Weights" but no "Indexes"
    // leaves them alone.
    if (count >= 1 && io.FieldReadBegin("Weights")) {
        ReadDoubleArrayToBuffer(count, cluster->GetControlPointWeights());
        io.FieldReadEnd();
    }
}

bool FbxFormat7ReaderImpl::ReadCluster(FbxCluster* cluster) {
    FbxIO& io = IO();
    io.FieldReadIByName("Version", 100);
    ReadGenericObject(cluster);
    ReadClusterWeights(cluster);
    const FbxMatrix identity;
    const FbxMatrix transform = MatrixOr(io, "Transform", identity);
    const FbxMatrix link = MatrixOr(io, "TransformLink", identity);
    // The file's "Transform" is relative to the link, so the link matrix is multiplied in. With a
    // link that moves by (0,5,0) and a transform that moves by (1,0,0), the cluster gets a move by
    // (1,5,0). Without "TransformLink" the transform is taken unchanged.
    cluster->SetTransformMatrix(FbxAffineOf(link * transform));
    cluster->SetTransformLinkMatrix(FbxAffineOf(link));
    if (io.FieldReadBegin("AssociateModel")) {
        if (EnterBlock()) {
            // This "Transform" belongs to the associate model's own block, which is why that block
            // is entered first. It is relative to the link too, while "TransformParent" below is
            // stored as read.
            if (io.FieldReadBegin("Transform")) {
                const FbxMatrix associate = FbxReadMatrixRecord(io);
                io.FieldReadEnd();
                cluster->SetTransformAssociateModelMatrix(FbxAffineOf(link * associate));
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("TransformParent")) {
        cluster->SetTransformParentMatrix(FbxAffineOf(FbxReadMatrixRecord(io)));
        io.FieldReadEnd();
    }
    return true;
}

bool FbxFormat7ReaderImpl::ReadPose(FbxScene* /*scene*/, FbxPose* pose, bool isBindPose) {
    FbxIO& io = IO();
    ReadGenericObject(pose);
    // Without this record the count is 0 and no entry is read, even if "PoseNode" records exist. A
    // stated 2 with 5 records reads the first 2; a stated 10 with 3 records reads 3.
    const int wanted = io.FieldReadIByName("NbPoseNodes", 0);
    // The count a file states never makes the read look for more entries
    // than the file holds.
    const int entries = std::min(wanted, io.FieldGetCount("PoseNode"));
    for (int k = 0; k < entries; ++k) {
        if (!io.FieldReadBeginIndex("PoseNode", k))
            break;
        if (EnterBlock()) {
            const int64_t id = io.FieldReadLLByName("Node", 0);
            const FbxMatrix matrix = MatrixOr(io, "Matrix", FbxMatrix());
            // A bind pose's matrices are global.
            const bool local = !isBindPose && io.FieldReadIByName("Local", 0) != 0;
            // The map is searched directly and not through ResolveId, so an entry without "Node",
            // whose id is 0, is not taken for the scene's root node. Ids that are unknown or
            // belong to something other than a node add nothing to the pose.
            const auto found = idToObject.find(id);
            if (found != idToObject.end())
                if (FbxNode* node = FbxCast<FbxNode>(found->second))
                    pose->Add(node, matrix, local, true);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    return true;
}

} // namespace fbx
