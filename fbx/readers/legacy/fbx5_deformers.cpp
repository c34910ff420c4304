// Skins, clusters, shapes and poses of 5.x files: "Deformer" objects of the
// object section, the "Link" and "Shape" fields of mesh blocks, and "Pose"
// blocks whose entries name nodes.
#include <algorithm>
#include <string>
#include <vector>

#include "fbx/core/ascii_case.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/geometry.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/skin.h"
#include "fbx/readers/fbx7/object_classes.h"
#include "fbx/readers/legacy/fbx5_internal.h"
#include "fbx/readers/legacy/fbx5_reader.h"
#include "fbx/scene/fbx_matrix.h"
#include "fbx/scene/node.h"
#include "fbx/scene/pose.h"

namespace fbx {

namespace {

// Sixteen doubles, row after row; the identity when the field is missing
// (values a short field lacks are 0).
FbxMatrix ReadMatrix(FbxIO& io, const char* name) {
    FbxMatrix matrix;
    if (!Fbx5HasField(io, name))
        return matrix;
    std::vector<double> values;
    Fbx5ReadDoubleField(io, name, values);
    // Value i goes to row i / 4, column i % 4, so value 6 lands in row 1, column 2. Values past
    // the sixteenth are ignored.
    for (size_t i = 0; i < 16; ++i)
        matrix.Set(static_cast<int>(i / 4), static_cast<int>(i % 4), i < values.size() ? values[i] : 0.0);
    return matrix;
}

FbxAMatrix AsStored(const FbxMatrix& matrix) {
    FbxAMatrix stored;
    // The rows are copied as they stand, with no split into translation, rotation and scaling.
    for (int r = 0; r < 4; ++r)
        stored.SetRow(r, matrix.GetRow(r));
    return stored;
}

// The matrix rebuilt from its translation, rotation and scaling.
FbxAMatrix Rebuilt(const FbxAMatrix& matrix) {
    FbxAMatrix rebuilt;
    // What these three parts cannot express, such as shear, is lost, so the result can differ from
    // the matrix given.
    rebuilt.SetTRS(matrix.GetT(), matrix.GetR(), matrix.GetS());
    return rebuilt;
}

// "Mode", "UserData", "Indexes" and "Weights", then the transform and the
// link: the cluster keeps T·L (T first, then L) and L, which is answered.
FbxMatrix ReadClusterBody(FbxIO& io, FbxCluster& cluster) {
    // Set first, so that a missing "Mode" or a name other than the two below leaves mode 0.
    cluster.SetLinkMode(0);
    if (io.FieldReadBegin("Mode")) {
        const std::string mode = io.FieldReadS();
        if (FbxEqualsNoCase(mode, "Additive"))
            cluster.SetLinkMode(1);
        else if (FbxEqualsNoCase(mode, "Total1"))
            cluster.SetLinkMode(2);
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("UserData")) {
        const std::string id = io.FieldReadS();
        const std::string data = io.FieldReadS();
        cluster.SetUserData(id.c_str(), data.c_str());
        io.FieldReadEnd();
    }
    if (Fbx5HasField(io, "Indexes")) {
        std::vector<int> indices;
        Fbx5ReadIntField(io, "Indexes", indices);
        // The count is set before the arrays are fetched, because it sizes them; an empty index
        // list leaves nothing to copy.
        if (cluster.SetControlPointIWCount(static_cast<int>(indices.size())) && !indices.empty()) {
            std::copy(indices.begin(), indices.end(), cluster.GetControlPointIndices());
            std::vector<double> weights;
            Fbx5ReadDoubleField(io, "Weights", weights);
            double* out = cluster.GetControlPointWeights();
            // The shorter list decides. With three indexes and two weights, the third weight keeps
            // the value it had after the count was set; surplus weights are dropped.
            for (size_t i = 0; i < indices.size() && i < weights.size(); ++i)
                out[i] = weights[i];
        }
    }
    const FbxMatrix transform = ReadMatrix(io, "Transform");
    const FbxMatrix link = ReadMatrix(io, "TransformLink");
    // The right-hand factor applies first, hence this order. A missing field reads as the
    // identity, so without "TransformLink" the cluster keeps the plain transform.
    cluster.SetTransformMatrix(AsStored(link * transform));
    cluster.SetTransformLinkMatrix(AsStored(link));
    return link;
}

void ReadTransformParent(FbxIO& io, FbxCluster& cluster) {
    // Set only when the field is there; ReadMatrix alone would store an identity for a file that
    // gives no parent matrix.
    if (Fbx5HasField(io, "TransformParent"))
        cluster.SetTransformParentMatrix(AsStored(ReadMatrix(io, "TransformParent")));
}

} // namespace

// Expects the parser inside the object's block already: it opens no block and closes none.
void FbxFormat5Reader::ReadDeformerSkin(FbxSkin* skin) {
    FbxIO& io = Io();
    io.FieldReadIByName("Version", 100);
    skin->SetMultiLayer(io.FieldReadIByName("MultiLayer", 0) != 0);
    ReadProperties(skin);
    if (io.FieldReadBegin("Link_DeformAcuracy")) {
        skin->SetDeformAccuracy(io.FieldReadD());
        io.FieldReadEnd();
    }
}

// Like ReadDeformerSkin, this starts inside the block. ReadLinkCluster is the counterpart for
// "Link" fields, which opens the block itself.
void FbxFormat5Reader::ReadCluster(FbxCluster* cluster) {
    FbxIO& io = Io();
    io.FieldReadIByName("Version", 100);
    cluster->SetMultiLayer(io.FieldReadIByName("MultiLayer", 0) != 0);
    ReadProperties(cluster);
    const FbxMatrix link = ReadClusterBody(io, *cluster);
    if (io.FieldReadBegin("AssociateModel")) {
        if (io.FieldReadBlockBegin()) {
            // A·L: the associate model's transform first, then the link.
            cluster->SetTransformAssociateModelMatrix(AsStored(link * ReadMatrix(io, "Transform")));
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    ReadTransformParent(io, *cluster);
}

void FbxFormat5Reader::ReadLinkCluster(FbxCluster* cluster) {
    FbxIO& io = Io();
    // The name stands on the field before its block, so it is read first and is kept even when no
    // block follows.
    cluster->SetLinkName(io.FieldReadS());
    if (!io.FieldReadBlockBegin())
        return;
    ReadClusterBody(io, *cluster);
    if (io.FieldReadBegin("AssociateModel")) {
        cluster->SetAssociateModelName(io.FieldReadS());
        if (io.FieldReadBlockBegin()) {
            // Stored only for a moment: it is read back below and replaced by the product.
            cluster->SetTransformAssociateModelMatrix(AsStored(ReadMatrix(io, "Transform")));
            const FbxAMatrix associate = Rebuilt(cluster->GetTransformAssociateModelMatrix());
            const FbxAMatrix link = Rebuilt(cluster->GetTransformLinkMatrix());
            // Here the product is formed from the rebuilt matrices, while ReadCluster multiplies
            // them as read. With a link moved by (10, 0, 0) and an associate moved by (0, 5, 0),
            // the result moves by (10, 5, 0).
            cluster->SetTransformAssociateModelMatrix(link * associate);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    ReadTransformParent(io, *cluster);
    io.FieldReadBlockEnd();
}

void FbxFormat5Reader::ReadLinks(FbxGeometry* geometry) {
    if (!OptionOn(fbx5_options::kLink, true))
        return;
    FbxIO& io = Io();
    FbxManager& manager = GetManager();
    FbxSkin* skin = nullptr;
    bool first = true;
    while (io.FieldReadBegin("Link")) {
        if (FbxCluster* cluster = FbxCluster::Create(&manager, "")) {
            ReadLinkCluster(cluster);
            // The skin is settled once, at the first link: the geometry's first skin if it has
            // one, else a new one. A geometry without links therefore gains no empty skin.
            if (first) {
                first = false;
                skin = geometry->GetDeformerCountOfType(FbxDeformer::eSkin) > 0
                           ? FbxCast<FbxSkin>(geometry->GetDeformer(0, FbxDeformer::eSkin))
                           : nullptr;
                if (!skin) {
                    skin = FbxSkin::Create(&manager, "");
                    // A negative answer means that the geometry did not take the skin. It is
                    // destroyed, and the clusters of this and the following links go the same way,
                    // while their fields are still read to the end.
                    if (skin && geometry->AddDeformer(skin) < 0) {
                        skin->Destroy();
                        skin = nullptr;
                    }
                }
            }
            if (skin)
                skin->AddCluster(cluster);
            else
                cluster->Destroy();
        }
        io.FieldReadEnd();
    }
}

bool FbxFormat5Reader::ReadShapes(FbxGeometry* geometry) {
    if (!OptionOn(fbx5_options::kShape, true))
        return true;
    FbxIO& io = Io();
    FbxManager& manager = GetManager();
    // Made before it is known whether the block holds a shape; it is destroyed again at the end if
    // no channel joined it.
    FbxBlendShape* blendShape = FbxBlendShape::Create(&manager, "");
    if (!blendShape)
        return false;
    geometry->AddDeformer(blendShape);
    bool result = true;
    int channels = 0;
    while (io.FieldReadBegin("Shape")) {
        const std::string name = FbxObject::StripPrefix(io.FieldReadS());
        FbxShape* shape = FbxShape::Create(&manager, name.c_str());
        FbxBlendShapeChannel* channel = shape ? FbxBlendShapeChannel::Create(&manager, "") : nullptr;
        // The shape may exist without its channel and must then be destroyed here. The field is
        // closed before the break, so the parser stays in step; shapes read earlier are kept,
        // though the result is false.
        if (!shape || !channel) {
            if (shape)
                shape->Destroy();
            io.FieldReadEnd();
            result = false;
            break;
        }
        // The shape is built on the geometry's current points, so those must have been read before
        // the shapes.
        ReadShape(shape, geometry);
        // The channel joins the blend shape and takes the shape as its
        // target at full weight 100.
        if (blendShape->ConnectSrcObject(channel) && channel->ConnectSrcObject(shape)) {
            // The list is taken as a copy, extended and set back whole, since changing the copy
            // alone would not reach the channel.
            std::vector<double> weights = channel->GetTargetShapeFullWeights();
            weights.push_back(100.0);
            channel->SetTargetShapeFullWeights(weights.data(), static_cast<int>(weights.size()));
            ++channels;
        } else {
            // Neither object is left behind when one of the two connections fails. This does not
            // make the result false.
            shape->Destroy();
            channel->Destroy();
        }
        io.FieldReadEnd();
    }
    // A blend shape without channels deforms nothing.
    if (channels == 0)
        blendShape->Destroy();
    return result;
}

void FbxFormat5Reader::ReadShape(FbxGeometryBase* shape, FbxGeometry* geometry) {
    FbxIO& io = Io();
    if (!io.FieldReadBlockBegin())
        return;
    std::vector<int> indices;
    // One index list serves both the points and the normals below.
    Fbx5ReadIntField(io, "Indexes", indices);
    if (Fbx5HasField(io, "Vertices")) {
        std::vector<double> deltas;
        Fbx5ReadDoubleField(io, "Vertices", deltas);
        const int pointCount = geometry->GetControlPointsCount();
        // Starts from a copy of the geometry's points, so the shape holds full positions and
        // untouched points equal the base. A base point (1, 2, 3) with the delta (0.5, 0, 0)
        // becomes (1.5, 2, 3).
        std::vector<FbxVector4> points(geometry->GetControlPoints(),
                                       geometry->GetControlPoints() + (pointCount > 0 ? pointCount : 0));
        // A delta without an index, or whose index names no point, is passed over.
        for (size_t k = 0; k < deltas.size() / 3 && k < indices.size(); ++k) {
            const int index = indices[k];
            if (index < 0 || index >= pointCount)
                continue;
            FbxVector4& point = points[static_cast<size_t>(index)];
            // Deltas are added, so an index listed twice moves its point by the sum of both.
            point[0] += deltas[3 * k];
            point[1] += deltas[3 * k + 1];
            point[2] += deltas[3 * k + 2];
        }
        shape->SetControlPoints(std::move(points));
    }
    if (FbxCast<FbxMesh>(geometry)) {
        if (shape->GetLayerCount() == 0)
            shape->CreateLayer();
        FbxLayer* layer = shape->GetLayer(0);
        FbxLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        if (normals) {
            normals->SetMappingMode(FbxLayerElement::eByControlPoint);
            normals->SetReferenceMode(FbxLayerElement::eDirect);
            std::vector<double> deltas;
            Fbx5ReadDoubleField(io, "Normals", deltas);
            // The shape's normals keep their own count.
            auto& direct = normals->GetDirectArray();
            const int count = direct.GetCount();
            // Locked only when there are normals to change, and released once the deltas are in.
            if (FbxVector4* out =
                    count > 0 ? direct.GetLocked(FbxLayerElementArray::eReadWriteLock) : nullptr) {
                for (size_t k = 0; k < deltas.size() / 3 && k < indices.size(); ++k) {
                    const int index = indices[k];
                    if (index < 0 || index >= count)
                        continue;
                    out[index][0] += deltas[3 * k];
                    out[index][1] += deltas[3 * k + 1];
                    out[index][2] += deltas[3 * k + 2];
                }
                direct.Release(&out);
            }
        }
    }
    io.FieldReadBlockEnd();
}

// Expects the parser inside the pose's block; only the blocks of the entries are opened here.
void FbxFormat5Reader::ReadPose(FbxPose* pose, bool bindPose) {
    FbxIO& io = Io();
    // An upper limit: a count of 3 reads at most three entries even if five follow, and a missing
    // count reads none.
    const int count = io.FieldReadIByName("NbPoseNodes", 0);
    // The entries end with the last "PoseNode", whatever the count says.
    for (int i = 0; i < count && io.FieldReadBegin("PoseNode"); ++i) {
        if (io.FieldReadBlockBegin()) {
            const std::string nodeName = io.FieldReadSByName("Node", "");
            const FbxMatrix matrix = ReadMatrix(io, "Matrix");
            // A bind pose entry is never local, and its "Local" field is not even looked at.
            const bool local = !bindPose && io.FieldReadIByName("Local", 0) != 0;
            // The node is found by name, so the nodes must be known to FindObject before poses are
            // read. An object that is not a node is passed on as null.
            pose->Add(FbxCast<FbxNode>(FindObject(nodeName)), matrix, local, true);
            io.FieldReadBlockEnd();
        }
        // Closes an entry without a block as well; such an entry adds nothing to the pose but
        // still uses up one of the count.
        io.FieldReadEnd();
    }
}

} // namespace fbx
