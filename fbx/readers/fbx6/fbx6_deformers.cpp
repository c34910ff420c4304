// Skins, clusters, shapes and poses of 6.x files: "Deformer" objects of the
// object section, the "Link" and "Shape" fields of mesh blocks, and "Pose"
// objects whose entries name nodes.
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
#include "fbx/math/fbx_matrix.h"
#include "fbx/readers/fbx6/fbx6_reader_impl.h"
#include "fbx/readers/legacy_shared/legacy_deformer_fields.h"
#include "fbx/readers/legacy_shared/legacy_field_values.h"
#include "fbx/readers/reader_fields.h"
#include "fbx/scene/node.h"
#include "fbx/scene/pose.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

constexpr char kLinkOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Link";
constexpr char kShapeOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Shape";

} // namespace

// The accuracy is set only when its field is present; otherwise the skin keeps the value it had
// after its properties were read. The version number is read and dropped, so no branch here
// depends on it.
void FbxFormat6ReaderImpl::ReadDeformerSkin(FbxSkin* skin) {
    FbxIO& io = Io();
    io.FieldReadIByName("Version", 0);
    ReadPropertiesWithProgress(skin, io, true);
    if (io.FieldReadBegin("Link_DeformAcuracy")) {
        skin->SetDeformAccuracy(io.FieldReadD());
        io.FieldReadEnd();
    }
}

void FbxFormat6ReaderImpl::ReadCluster(FbxCluster* cluster) {
    FbxIO& io = Io();
    io.FieldReadIByName("Version", 0);
    ReadPropertiesWithProgress(cluster, io, true);
    LegacyReadClusterObject(io, *cluster, true);
}

// The link name comes from the field's own value, before the block is opened. A "Link" field
// without a block still counts as read: the cluster then has a name but no weights or matrices
// from here.
bool FbxFormat6ReaderImpl::ReadLinkCluster(FbxCluster* cluster) {
    FbxIO& io = Io();
    cluster->SetLinkName(io.FieldReadS());
    if (!io.FieldReadBlockBegin())
        return true;
    LegacyReadClusterWeights(io, *cluster);
    // Both matrices are stored as they stand in the file first, because the two lines after them
    // read them back through the getters. Moving either setter below those lines would combine
    // stale matrices.
    cluster->SetTransformMatrix(LegacyAsStored(LegacyReadMatrix(io, "Transform")));
    cluster->SetTransformLinkMatrix(LegacyAsStored(LegacyReadMatrix(io, "TransformLink")));
    const FbxAMatrix link = LegacyRebuilt(cluster->GetTransformLinkMatrix());
    // The file's "Transform" is taken relative to the link, so the cluster's final matrix is the
    // link matrix times it. For plain translations of 10 and 1 along X, the stored result is a
    // translation of 11.
    cluster->SetTransformMatrix(link * LegacyRebuilt(cluster->GetTransformMatrix()));
    LegacyReadLinkAssociateModel(io, *cluster);
    LegacyReadTransformParent(io, *cluster);
    io.FieldReadBlockEnd();
    return true;
}

bool FbxFormat6ReaderImpl::ReadLinks(FbxGeometry* geometry) {
    if (!OptionOn(kLinkOption, true))
        return true;
    FbxIO& io = Io();
    FbxManager& manager = GetManager();
    // The skin is looked up on the first cluster made, not before the loop, so a geometry without
    // "Link" fields is not given an empty skin.
    FbxSkin* skin = nullptr;
    bool first = true;
    while (io.FieldReadBegin("Link")) {
        FbxCluster* cluster = FbxCluster::Create(&manager, "");
        if (cluster) {
            ReadLinkCluster(cluster);
            if (first) {
                first = false;
                // The clusters join the geometry's skin, one made when it has none.
                skin = LegacySkinOf(*geometry, manager);
            }
            if (skin)
                skin->AddCluster(cluster);
        }
        // The field is closed outside the test on the cluster, so a failed creation still leaves
        // the reader ready for the next "Link".
        io.FieldReadEnd();
    }
    return true;
}

// Returns false only when the blend shape or one of its channels could not be made. A switched-off
// option or a mesh block without shapes is a success, and nothing is created for it.
bool FbxFormat6ReaderImpl::ReadShapes(FbxGeometry* geometry) {
    FbxIO& io = Io();
    if (!OptionOn(kShapeOption, true) || io.FieldGetCount("Shape") == 0)
        return true;
    FbxManager& manager = GetManager();
    FbxBlendShape* blendShape = FbxBlendShape::Create(&manager, "");
    if (!blendShape)
        return false;
    // The blend shape is attached before its channels are read, so it has to be destroyed at the
    // end if none of them joins.
    geometry->AddDeformer(blendShape);

    bool result = true;
    std::string blendShapeName;
    int channels = 0;
    for (int k = 0; io.FieldReadBegin("Shape"); ++k) {
        const std::string name = FbxObject::StripPrefix(io.FieldReadS());
        std::string channelName = name;
        // The last dot splits the name: "Face.Jaw.Open" gives the channel "Open" and, on the first
        // field, the blend shape name "Face.Jaw". Without a dot the whole name is the channel's,
        // and a first field like that leaves the blend shape unnamed even if later names have
        // dots.
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) {
            channelName = name.substr(dot + 1);
            if (k == 0)
                blendShapeName = name.substr(0, dot);
        }
        const LegacyShapeJoin join = LegacyReadShapeChannel(
            manager, *blendShape, name, channelName, [&](FbxShape& shape) { ReadShape(&shape, geometry); });
        // Closing the field before looking at the outcome keeps begin and end paired when the loop
        // breaks.
        io.FieldReadEnd();
        if (join == LegacyShapeJoin::NotMade) {
            result = false;
            break;
        }
        channels += join == LegacyShapeJoin::Joined ? 1 : 0;
    }
    blendShape->SetInitialName(blendShapeName.c_str());
    blendShape->SetName(blendShapeName.c_str());
    // Channels that joined before a failure are kept, so the method can return false and still
    // leave a usable blend shape on the geometry.
    if (channels == 0)
        blendShape->Destroy();
    return result;
}

bool FbxFormat6ReaderImpl::ReadShape(FbxShape* shape, FbxGeometry* geometry) {
    FbxIO& io = Io();
    // A shape field without a block leaves the shape as it was created, and this is not an error.
    if (!io.FieldReadBlockBegin())
        return true;
    std::vector<int> indices;
    if (io.FieldReadBegin("Indexes")) {
        LegacyReadInts(io, indices);
        io.FieldReadEnd();
    }
    std::vector<double> offsets;
    if (io.FieldReadBegin("Vertices")) {
        LegacyReadDoubles(io, offsets);
        io.FieldReadEnd();
    }
    FbxMesh* mesh = FbxCast<FbxMesh>(geometry);
    const FbxLayer* meshLayer = mesh ? mesh->GetLayer(0) : nullptr;
    const FbxLayerElementNormal* meshNormals = meshLayer ? meshLayer->GetNormals() : nullptr;
    // The counts size the request for a full copy: 1000 points and 4000 normals ask for room for
    // 5000 vectors. They are widened to 64 bits before the sum and product, so large meshes cannot
    // overflow an int, and negative counts are taken as 0.
    const int pointCount = geometry->GetControlPointsCount();
    const int meshNormalCount = meshNormals ? meshNormals->GetDirectArray().GetCount() : 0;
    const bool whole = LegacyTakeShapeCopy(io, *shape,
                                           (static_cast<uint64_t>(std::max(0, pointCount)) +
                                            static_cast<uint64_t>(std::max(0, meshNormalCount))) *
                                               sizeof(FbxVector4));
    // The shape is the geometry's points moved by the offsets at the listed
    // points; an offset without an index, or whose index names no point of
    // the geometry, is passed over.
    std::vector<size_t> kept;
    if (whole) {
        std::vector<FbxVector4> points(geometry->GetControlPoints(),
                                       geometry->GetControlPoints() + std::max(0, pointCount));
        LegacyAddOffsets(points.data(), pointCount, offsets, indices);
        shape->SetControlPoints(std::move(points));
    } else {
        // Without a full copy the shape holds only the offsets. Each kept entry is a position in
        // the offset list, which lets the normals below pick the matching triples.
        kept = LegacyKeepShapeOffsets(*shape, pointCount, offsets, indices);
    }

    if (mesh) {
        if (FbxLayerElementNormal* normals = FbxShapeNormals(*shape)) {
            auto& direct = normals->GetDirectArray();
            if (meshNormals && whole)
                direct = meshNormals->GetDirectArray();
            else if (meshNormals)
                direct.Resize(static_cast<int>(kept.size())); // one offset per point kept
            // Offsets move the shape's own normals, as many as it holds.
            const int normalCount = direct.GetCount();
            // The count is tested first so that "Normals" is not opened when there is nothing to
            // move; the field is closed inside the branch that opened it.
            if (normalCount > 0 && io.FieldReadBegin("Normals")) {
                std::vector<double> normalOffsets;
                LegacyReadDoubles(io, normalOffsets);
                io.FieldReadEnd();
                if (FbxVector4* out = direct.GetLocked(FbxLayerElementArray::eReadWriteLock)) {
                    if (whole) {
                        LegacyAddOffsets(out, normalCount, normalOffsets, indices);
                    } else {
                        // Entry j takes the triple at its kept position: position 4 reads values
                        // 12 to 14. A triple that runs past the end of the list is skipped,
                        // leaving that normal as it was.
                        for (size_t j = 0; j < kept.size(); ++j)
                            if (3 * kept[j] + 2 < normalOffsets.size())
                                out[j] =
                                    FbxVector4(normalOffsets[3 * kept[j]], normalOffsets[3 * kept[j] + 1],
                                               normalOffsets[3 * kept[j] + 2], 0.0);
                    }
                    direct.Release(&out);
                }
            }
        }
    }
    io.FieldReadBlockEnd();
    return true;
}

// Entry names are turned into objects through FindObject, so a pose can refer only to objects that
// lookup can already find.
bool FbxFormat6ReaderImpl::ReadPose(FbxScene* /*scene*/, FbxPose* pose, bool isBindPose) {
    LegacyReadPoseNodes(Io(), *pose, isBindPose,
                        [this](const std::string& name) { return FindObject(name); });
    return true;
}

} // namespace fbx
