// Skins, clusters, shapes and poses of 5.x files: "Deformer" objects of the
// object section, the "Link" and "Shape" fields of mesh blocks, and "Pose"
// blocks whose entries name nodes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/geometry.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/shape_deformers.h"
#include "fbx/geometry/skin.h"
#include "fbx/readers/fbx5/fbx5_reader_impl.h"
#include "fbx/readers/legacy_shared/legacy_deformer_fields.h"
#include "fbx/scene/node.h"
#include "fbx/scene/pose.h"

namespace fbx {

void FbxFormat5ReaderImpl::ReadDeformerSkin(FbxSkin* skin) {
    FbxIO& io = Io();
    io.FieldReadIByName("Version", 100);
    skin->SetMultiLayer(io.FieldReadIByName("MultiLayer", 0) != 0);
    ReadProperties(skin);
    // The field is looked up under exactly this spelling; a corrected one would no longer find it.
    // Without the field the skin keeps the accuracy it already has.
    if (io.FieldReadBegin("Link_DeformAcuracy")) {
        skin->SetDeformAccuracy(io.FieldReadD());
        io.FieldReadEnd();
    }
}

void FbxFormat5ReaderImpl::ReadCluster(FbxCluster* cluster) {
    FbxIO& io = Io();
    io.FieldReadIByName("Version", 100);
    cluster->SetMultiLayer(io.FieldReadIByName("MultiLayer", 0) != 0);
    ReadProperties(cluster);
    LegacyReadClusterObject(io, *cluster, false);
}

void FbxFormat5ReaderImpl::ReadLinkCluster(FbxCluster* cluster) {
    FbxIO& io = Io();
    // The link's name is the value of the field itself, so it is read before the block opens. A
    // link without a block still leaves a cluster with its name, which ReadLinks adds to the skin
    // like the others.
    cluster->SetLinkName(io.FieldReadS());
    if (!io.FieldReadBlockBegin())
        return;
    LegacyReadClusterWeights(io, *cluster);
    LegacyReadClusterTransforms(io, *cluster);
    LegacyReadLinkAssociateModel(io, *cluster);
    LegacyReadTransformParent(io, *cluster);
    io.FieldReadBlockEnd();
}

void FbxFormat5ReaderImpl::ReadLinks(FbxGeometry* geometry) {
    if (!OptionOn(fbx5_options::kLink, true))
        return;
    FbxIO& io = Io();
    FbxManager& manager = GetManager();
    FbxSkin* skin = nullptr;
    bool first = true;
    while (io.FieldReadBegin("Link")) {
        if (FbxCluster* cluster = FbxCluster::Create(&manager, "")) {
            ReadLinkCluster(cluster);
            // The skin is asked for once, after the first cluster is read, so a geometry without
            // links never asks. If that gives none, it is not asked for again and each later
            // cluster is destroyed too.
            if (first) {
                first = false;
                skin = LegacySkinOf(*geometry, manager);
            }
            if (skin)
                skin->AddCluster(cluster);
            else
                cluster->Destroy();
        }
        io.FieldReadEnd();
    }
}

// False means that the blend shape or one of its channels could not be made; channels joined
// before that stay. With the option off nothing is read and the answer is true.
bool FbxFormat5ReaderImpl::ReadShapes(FbxGeometry* geometry) {
    if (!OptionOn(fbx5_options::kShape, true))
        return true;
    FbxIO& io = Io();
    FbxManager& manager = GetManager();
    FbxBlendShape* blendShape = FbxBlendShape::Create(&manager, "");
    if (!blendShape)
        return false;
    geometry->AddDeformer(blendShape);
    bool result = true;
    int channels = 0;
    while (io.FieldReadBegin("Shape")) {
        // The channel's name is the field's value and comes first; ReadShape then opens the block
        // of the same field, which is why the field ends only after this call.
        const LegacyShapeJoin join =
            LegacyReadShapeChannel(manager, *blendShape, FbxObject::StripPrefix(io.FieldReadS()), "",
                                   [&](FbxShape& shape) { ReadShape(&shape, geometry); });
        io.FieldReadEnd();
        if (join == LegacyShapeJoin::NotMade) {
            result = false;
            break;
        }
        channels += join == LegacyShapeJoin::Joined ? 1 : 0;
    }
    // A blend shape without channels deforms nothing.
    if (channels == 0)
        blendShape->Destroy();
    return result;
}

void FbxFormat5ReaderImpl::ReadShape(FbxShape* shape, FbxGeometry* geometry) {
    FbxIO& io = Io();
    if (!io.FieldReadBlockBegin())
        return;
    // Read before anything else, because the point offsets and the normal offsets below are both
    // placed by these indices.
    std::vector<int> indices;
    Fbx5ReadIntField(io, "Indexes", indices);
    if (Fbx5HasField(io, "Vertices")) {
        std::vector<double> deltas;
        Fbx5ReadDoubleField(io, "Vertices", deltas);
        // The count is that of the base geometry: the shape gets a full copy of the base points
        // with the offsets applied. For 1000 points of 32 bytes, 32000 bytes are asked of the
        // allowance.
        const int pointCount = geometry->GetControlPointsCount();
        // Past the file's allowance for copies the shape keeps its offsets.
        if (LegacyTakeShapeCopy(io, *shape,
                                static_cast<uint64_t>(std::max(0, pointCount)) * sizeof(FbxVector4))) {
            std::vector<FbxVector4> points(geometry->GetControlPoints(),
                                           geometry->GetControlPoints() + std::max(0, pointCount));
            LegacyAddOffsets(points.data(), pointCount, deltas, indices);
            shape->SetControlPoints(std::move(points));
        } else {
            LegacyKeepShapeOffsets(*shape, pointCount, deltas, indices);
        }
    }
    if (FbxCast<FbxMesh>(geometry)) {
        if (shape->GetLayerCount() == 0)
            shape->CreateLayer();
        FbxLayer* layer = shape->GetLayer(0);
        FbxLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        // Normal offsets apply only to an element that layer 0 already has; none is made here, and
        // without one the "Normals" field is not read.
        if (normals) {
            normals->SetMappingMode(FbxLayerElement::eByControlPoint);
            normals->SetReferenceMode(FbxLayerElement::eDirect);
            std::vector<double> deltas;
            Fbx5ReadDoubleField(io, "Normals", deltas);
            // The shape's normals keep their own count.
            auto& direct = normals->GetDirectArray();
            const int count = direct.GetCount();
            // An empty array is not locked. A lock that was obtained must be released after the
            // offsets are written.
            if (FbxVector4* out =
                    count > 0 ? direct.GetLocked(FbxLayerElementArray::eReadWriteLock) : nullptr) {
                LegacyAddOffsets(out, count, deltas, indices);
                direct.Release(&out);
            }
        }
    }
    io.FieldReadBlockEnd();
}

// Entries name their nodes, and FindObject resolves them, so after a merge of duplicates the names
// lead to the object kept.
void FbxFormat5ReaderImpl::ReadPose(FbxPose* pose, bool bindPose) {
    LegacyReadPoseNodes(Io(), *pose, bindPose, [this](const std::string& name) { return FindObject(name); });
}

} // namespace fbx
