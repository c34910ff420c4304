// Skins, clusters, shapes and poses of 6.x files: "Deformer" objects of the
// object section, the "Link" and "Shape" fields of mesh blocks, and "Pose"
// objects whose entries name nodes.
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
#include "fbx/readers/legacy/fbx6_internal.h"
#include "fbx/readers/legacy/fbx6_reader.h"
#include "fbx/scene/fbx_matrix.h"
#include "fbx/scene/node.h"
#include "fbx/scene/pose.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

// Both options count as on when the settings do not say otherwise, as the default passed at their
// use is true.
constexpr char kLinkOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Link";
constexpr char kShapeOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Shape";

// Sixteen doubles, row after row; the identity when the field is missing
// (values a short field lacks are 0).
FbxMatrix ReadMatrix(FbxIO& io, const char* name) {
    FbxMatrix matrix;
    if (!io.FieldReadBegin(name))
        return matrix;
    std::vector<double> values;
    Fbx6ReadDoubles(io, values);
    io.FieldReadEnd();
    // Index 6, for example, goes to row 1, column 2. Values after the sixteenth are ignored.
    for (size_t i = 0; i < 16; ++i)
        matrix.Set(static_cast<int>(i / 4), static_cast<int>(i % 4), i < values.size() ? values[i] : 0.0);
    return matrix;
}

// The sixteen values as the cluster keeps them.
FbxAMatrix AsStored(const FbxMatrix& matrix) {
    // The rows are copied as they are, with no split into translation, rotation and scaling, so
    // even a matrix with shear keeps its values.
    FbxAMatrix stored;
    for (int r = 0; r < 4; ++r)
        stored.SetRow(r, matrix.GetRow(r));
    return stored;
}

// The matrix rebuilt from its translation, rotation and scaling.
FbxAMatrix Rebuilt(const FbxAMatrix& matrix) {
    // Whatever the three parts cannot express, such as shear, is lost here; the result may
    // therefore differ from the matrix passed in.
    FbxAMatrix rebuilt;
    rebuilt.SetTRS(matrix.GetT(), matrix.GetR(), matrix.GetS());
    return rebuilt;
}

// "Mode", "UserData", "Indexes" and "Weights", common to cluster objects
// and mesh links.
void ReadClusterWeights(FbxIO& io, FbxCluster& cluster) {
    // Set before the field is looked for, so a missing or unknown mode leaves the cluster
    // normalizing.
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
    Fbx6ReadInts(io, indices);
    io.FieldReadEnd();
    // The count has to be set before the index and weight arrays are written, since it gives them
    // their size. Without indices the weights are not read at all.
    if (indices.empty() || !cluster.SetControlPointIWCount(static_cast<int>(indices.size())))
        return;
    std::copy(indices.begin(), indices.end(), cluster.GetControlPointIndices());
    if (!io.FieldReadBegin("Weights"))
        return;
    std::vector<double> weights;
    Fbx6ReadDoubles(io, weights);
    io.FieldReadEnd();
    double* out = cluster.GetControlPointWeights();
    // The shorter list sets the end: with five indices and three weights the last two weights stay
    // as the sizing left them, and surplus weights are dropped.
    for (size_t i = 0; i < indices.size() && i < weights.size(); ++i)
        out[i] = weights[i];
}

void ReadTransformParent(FbxIO& io, FbxCluster& cluster) {
    // ReadMatrix answers a missing field with the identity, so the count is asked first to keep a
    // parent matrix from being set that the file does not give.
    if (io.FieldGetCount("TransformParent") > 0)
        cluster.SetTransformParentMatrix(AsStored(ReadMatrix(io, "TransformParent")));
}

} // namespace

void FbxFormat6Reader::ReadDeformerSkin(FbxSkin* skin) {
    FbxIO& io = Io();
    io.FieldReadIByName("Version", 0);
    ReadPropertiesWithProgress(skin, io, true);
    if (io.FieldReadBegin("Link_DeformAcuracy")) {
        skin->SetDeformAccuracy(io.FieldReadD());
        io.FieldReadEnd();
    }
}

// Both matrices are read into locals before anything is stored, because the stored transform is a
// product of the two. They are multiplied as read, whereas ReadLinkCluster multiplies matrices
// rebuilt from their parts.
void FbxFormat6Reader::ReadCluster(FbxCluster* cluster) {
    FbxIO& io = Io();
    io.FieldReadIByName("Version", 0);
    ReadPropertiesWithProgress(cluster, io, true);
    ReadClusterWeights(io, *cluster);
    const FbxMatrix transform = ReadMatrix(io, "Transform");
    const FbxMatrix link = ReadMatrix(io, "TransformLink");
    // The cluster transform is the file's transform followed by the link's.
    cluster->SetTransformMatrix(AsStored(link * transform));
    cluster->SetTransformLinkMatrix(AsStored(link));
    if (io.FieldReadBegin("AssociateModel")) {
        if (io.FieldReadBlockBegin()) {
            // Inside this block "Transform" means the associate model's matrix, not the cluster's
            // own read above. The count test leaves the cluster's value alone when the block has
            // none.
            if (io.FieldGetCount("Transform") > 0)
                cluster->SetTransformAssociateModelMatrix(AsStored(link * ReadMatrix(io, "Transform")));
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    ReadTransformParent(io, *cluster);
}

// Reads one "Link" field that ReadLinks has already opened. The link name is the field's own value
// and comes before the block; a field without a block gives a cluster with a name and nothing
// more, which still counts as read.
bool FbxFormat6Reader::ReadLinkCluster(FbxCluster* cluster) {
    FbxIO& io = Io();
    cluster->SetLinkName(io.FieldReadS());
    if (!io.FieldReadBlockBegin())
        return true;
    ReadClusterWeights(io, *cluster);
    // The file's matrices are first stored unchanged and then fetched back for the product. The
    // link matrix must be stored before it is rebuilt below; the cluster keeps it as read, and
    // only the products use the rebuilt form.
    cluster->SetTransformMatrix(AsStored(ReadMatrix(io, "Transform")));
    cluster->SetTransformLinkMatrix(AsStored(ReadMatrix(io, "TransformLink")));
    const FbxAMatrix link = Rebuilt(cluster->GetTransformLinkMatrix());
    cluster->SetTransformMatrix(link * Rebuilt(cluster->GetTransformMatrix()));
    if (io.FieldReadBegin("AssociateModel")) {
        cluster->SetAssociateModelName(io.FieldReadS());
        if (io.FieldReadBlockBegin()) {
            // There is no count test here, unlike in ReadCluster: a block without "Transform"
            // reads as the identity, and the product is then the rebuilt link matrix itself.
            cluster->SetTransformAssociateModelMatrix(AsStored(ReadMatrix(io, "Transform")));
            cluster->SetTransformAssociateModelMatrix(link *
                                                      Rebuilt(cluster->GetTransformAssociateModelMatrix()));
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    ReadTransformParent(io, *cluster);
    io.FieldReadBlockEnd();
    return true;
}

bool FbxFormat6Reader::ReadLinks(FbxGeometry* geometry) {
    if (!OptionOn(kLinkOption, true))
        return true;
    FbxIO& io = Io();
    FbxManager& manager = GetManager();
    FbxSkin* skin = nullptr;
    bool first = true;
    // Each round ends its field before the next lookup, which is how the loop moves from one
    // "Link" to the next and stops after the last.
    while (io.FieldReadBegin("Link")) {
        FbxCluster* cluster = FbxCluster::Create(&manager, "");
        if (cluster) {
            ReadLinkCluster(cluster);
            // The skin is looked up once, at the first cluster, so a geometry without links gets
            // no skin and all later clusters join the same one.
            if (first) {
                first = false;
                // The clusters join the geometry's skin, one made when it has none.
                skin = FbxCast<FbxSkin>(geometry->GetDeformer(0, FbxDeformer::eSkin));
                if (!skin) {
                    skin = FbxSkin::Create(&manager, "");
                    // A negative result means the geometry did not take the skin. It is destroyed
                    // and the pointer cleared, so the code below does not add clusters to a dead
                    // object.
                    if (skin && geometry->AddDeformer(skin) < 0) {
                        skin->Destroy();
                        skin = nullptr;
                    }
                }
            }
            if (skin)
                skin->AddCluster(cluster);
        }
        io.FieldReadEnd();
    }
    return true;
}

bool FbxFormat6Reader::ReadShapes(FbxGeometry* geometry) {
    FbxIO& io = Io();
    // Testing for the field first avoids making a blend shape that would have to be destroyed
    // again at the end.
    if (!OptionOn(kShapeOption, true) || io.FieldGetCount("Shape") == 0)
        return true;
    FbxManager& manager = GetManager();
    FbxBlendShape* blendShape = FbxBlendShape::Create(&manager, "");
    if (!blendShape)
        return false;
    geometry->AddDeformer(blendShape);

    bool result = true;
    std::string blendShapeName;
    int channels = 0;
    for (int k = 0; io.FieldReadBegin("Shape"); ++k) {
        const std::string name = FbxObject::StripPrefix(io.FieldReadS());
        std::string channelName = name;
        // The last dot divides the name: "Face.Upper.Blink" gives the channel "Blink" and, from
        // the first field only, the blend shape "Face.Upper". A name without a dot serves whole as
        // the channel name. The shape itself keeps the full name in either case.
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) {
            channelName = name.substr(dot + 1);
            if (k == 0)
                blendShapeName = name.substr(0, dot);
        }
        FbxShape* shape = FbxShape::Create(&manager, name.c_str());
        FbxBlendShapeChannel* channel =
            shape ? FbxBlendShapeChannel::Create(&manager, channelName.c_str()) : nullptr;
        // Either object missing ends the loop with a false result, but the channels already joined
        // stay. The field is ended before the break so that the parser's nesting still matches for
        // the caller.
        if (!shape || !channel) {
            if (shape)
                shape->Destroy();
            io.FieldReadEnd();
            result = false;
            break;
        }
        ReadShape(shape, geometry);
        // The channel joins the blend shape and takes the shape as its target,
        // at full weight 100.
        if (blendShape->ConnectSrcObject(channel) && channel->ConnectSrcObject(shape)) {
            // The setter takes the whole list, so the present weights are copied, extended by the
            // one for the new target and written back.
            std::vector<double> weights = channel->GetTargetShapeFullWeights();
            weights.push_back(100.0);
            channel->SetTargetShapeFullWeights(weights.data(), static_cast<int>(weights.size()));
            ++channels;
        } else {
            // Both go even when only the second connection failed, so no channel without a target
            // remains.
            shape->Destroy();
            channel->Destroy();
        }
        io.FieldReadEnd();
    }
    blendShape->SetInitialName(blendShapeName.c_str());
    blendShape->SetName(blendShapeName.c_str());
    // A blend shape that gained no channel is removed from the scene's objects again, also when
    // the loop broke off at its first field.
    if (channels == 0)
        blendShape->Destroy();
    return result;
}

// Builds absolute points and normals from the offsets in the file, with one index list serving
// both. The geometry's control points, and a mesh's normals, must already be read, as they are the
// base the offsets are added to. A field without a block leaves the shape without points and still
// returns true.
bool FbxFormat6Reader::ReadShape(FbxGeometryBase* shape, FbxGeometry* geometry) {
    FbxIO& io = Io();
    if (!io.FieldReadBlockBegin())
        return true;
    std::vector<int> indices;
    if (io.FieldReadBegin("Indexes")) {
        Fbx6ReadInts(io, indices);
        io.FieldReadEnd();
    }
    // The shape is the geometry's points moved by the offsets at the listed
    // points; an offset without an index, or whose index names no point of
    // the geometry, is passed over.
    const int pointCount = geometry->GetControlPointsCount();
    // A copy, so the geometry's own points stay where they are. A negative count is taken as 0,
    // which keeps the end of the range from falling before its start.
    std::vector<FbxVector4> points(geometry->GetControlPoints(),
                                   geometry->GetControlPoints() + (pointCount > 0 ? pointCount : 0));
    std::vector<double> offsets;
    if (io.FieldReadBegin("Vertices")) {
        Fbx6ReadDoubles(io, offsets);
        io.FieldReadEnd();
    }
    // Three values make one offset, so seven values give two and the seventh is dropped. An index
    // listed twice is moved twice: x offsets of 1 and 2 at the same point add up to 3. The fourth
    // component is left untouched.
    for (size_t k = 0; k < offsets.size() / 3 && k < indices.size(); ++k) {
        const int index = indices[k];
        if (index < 0 || index >= pointCount)
            continue;
        FbxVector4& point = points[static_cast<size_t>(index)];
        point[0] += offsets[3 * k];
        point[1] += offsets[3 * k + 1];
        point[2] += offsets[3 * k + 2];
    }
    shape->SetControlPoints(std::move(points));

    if (FbxMesh* mesh = FbxCast<FbxMesh>(geometry)) {
        if (shape->GetLayerCount() == 0)
            shape->CreateLayer();
        FbxLayer* layer = shape->GetLayer(0);
        FbxLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        if (layer && !normals) {
            normals = FbxLayerElementNormal::Create(shape, "");
            layer->SetNormals(normals);
        }
        if (normals) {
            normals->SetMappingMode(FbxLayerElement::eByControlPoint);
            normals->SetReferenceMode(FbxLayerElement::eDirect);
            const FbxLayer* meshLayer = mesh->GetLayer(0);
            // The shape starts from a copy of the mesh's normals, so that offsets have something
            // to move and points not listed keep the mesh's normal.
            if (const FbxLayerElementNormal* meshNormals = meshLayer ? meshLayer->GetNormals() : nullptr)
                normals->GetDirectArray() = meshNormals->GetDirectArray();
            // Offsets move the shape's own normals, as many as it holds.
            auto& direct = normals->GetDirectArray();
            const int normalCount = direct.GetCount();
            // The count is tested first, so with no normals to move the field is never opened and
            // needs no end.
            if (normalCount > 0 && io.FieldReadBegin("Normals")) {
                std::vector<double> normalOffsets;
                Fbx6ReadDoubles(io, normalOffsets);
                io.FieldReadEnd();
                if (FbxVector4* out = direct.GetLocked(FbxLayerElementArray::eReadWriteLock)) {
                    // The indices are those of the points, but here they are checked against the
                    // number of normals, which need not equal the number of points.
                    for (size_t k = 0; k < normalOffsets.size() / 3 && k < indices.size(); ++k) {
                        const int index = indices[k];
                        if (index < 0 || index >= normalCount)
                            continue;
                        out[index][0] += normalOffsets[3 * k];
                        out[index][1] += normalOffsets[3 * k + 1];
                        out[index][2] += normalOffsets[3 * k + 2];
                    }
                    // Every successful lock is paired with this release; when the lock gives null
                    // there is nothing to release and the normals stay as copied.
                    direct.Release(&out);
                }
            }
        }
    }
    io.FieldReadBlockEnd();
    return true;
}

// Adds one pose entry for each "PoseNode" that has a block; an entry without one adds nothing but
// still uses up a place in the count.
bool FbxFormat6Reader::ReadPose(FbxScene* /*scene*/, FbxPose* pose, bool isBindPose) {
    FbxIO& io = Io();
    const int count = io.FieldReadIByName("NbPoseNodes", 0);
    // The count is the file's word: the entries end with the last "PoseNode".
    for (int i = 0; i < count && io.FieldReadBegin("PoseNode"); ++i) {
        if (io.FieldReadBlockBegin()) {
            const std::string nodeName = io.FieldReadSByName("Node", "");
            const FbxMatrix matrix = ReadMatrix(io, "Matrix");
            // For a bind pose the "Local" field is not consulted, so its matrices are never marked
            // local.
            const bool local = !isBindPose && io.FieldReadIByName("Local", 0) != 0;
            pose->Add(FbxCast<FbxNode>(FindObject(nodeName)), matrix, local, true);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    return true;
}

} // namespace fbx
