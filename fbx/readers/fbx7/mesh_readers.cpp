// "Geometry" objects of sub-type "Mesh" and "Shape": control points,
// polygons, edges and subdivision settings of a mesh, the skin links and
// blend-shape targets that older files keep inside the mesh block, and the
// offsets of a shape. Bulk data goes into the geometry as whole arrays,
// copied out of the parser's decoded arrays before their record ends.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fbx/core/ascii_case.h"
#include "fbx/fileio/array_batch.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/shape_deformers.h"
#include "fbx/geometry/skin.h"
#include "fbx/readers/array_records.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/readers/reader_fields.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

constexpr const char kLinkOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Link";

// Text after the last '.', or all of it.
std::string AfterLastDot(const std::string& name) {
    // Splits at the last dot: "Face.Mouth.Smile" gives "Smile", a name without a dot comes back
    // whole, and a trailing dot gives an empty string.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

} // namespace

// The generic properties and subdivision settings come first, then the bulk arrays inside one
// batch, and last the links and shapes that two import options can switch off. Both options count
// as on when they are not set. The method reports success whatever the separate readers found.
bool FbxFormat7ReaderImpl::ReadMesh(FbxMesh* mesh) {
    IO().FieldReadIByName("GeometryVersion", 0);
    ReadGenericObject(mesh);
    ReadMeshSubdivision(mesh);
    {
        // The mesh's arrays decode beside each other while their records are
        // read; the mesh takes them all before its layers are bound, and
        // nothing in between looks at them.
        FbxIOArrayBatch batch(IO());
        // Clears meshArrays on every way out of this scope, exceptions included. Being declared
        // after the batch, it is destroyed first, so the member never points at a batch that is
        // already gone.
        struct Open {
            FbxIOArrayBatch*& slot;
            ~Open() { slot = nullptr; }
        } open{meshArrays};
        meshArrays = &batch;
        // Vertices, polygons and edges each pick up the shared meshArrays pointer, so they have to
        // run while the batch is alive.
        ReadMeshVertices(mesh);
        ReadMeshPolygons(mesh);
        ReadMeshEdges(mesh);
        ReadLayers(mesh);
    }
    if (BoolOption(kLinkOption, true))
        ReadMeshLinks(mesh);
    if (BoolOption(kFbx7ShapeOption, true))
        ReadMeshShapes(mesh);
    return true;
}

// Unlike ReadMesh, this passes on the result of the generic read.
bool FbxFormat7ReaderImpl::ReadGeometry(FbxObject* geometry) {
    IO().FieldReadIByName("Version", 100);
    return ReadGenericObject(geometry);
}

void FbxFormat7ReaderImpl::ReadMeshSubdivision(FbxMesh* mesh) {
    FbxIO& io = IO();
    // Smoothness acts as the gate for the whole group: without it none of the other subdivision
    // fields is looked at, and the mesh keeps its present settings. Once past it, each field is
    // optional on its own.
    if (!io.FieldReadBegin("Smoothness"))
        return;
    mesh->SetMeshSmoothness(io.FieldReadI());
    io.FieldReadEnd();
    if (io.FieldReadBegin("PreviewDivisionLevels")) {
        mesh->SetMeshPreviewDivisionLevels(io.FieldReadI());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("RenderDivisionLevels")) {
        mesh->SetMeshRenderDivisionLevels(io.FieldReadI());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("DisplaySubdivisions")) {
        mesh->SetDisplaySubdivisions(io.FieldReadBool());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("BoundaryRule")) {
        mesh->SetBoundaryRule(io.FieldReadI());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("PreserveBorders")) {
        mesh->SetPreserveBorders(io.FieldReadBool());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("PreserveHardEdges")) {
        mesh->SetPreserveHardEdges(io.FieldReadBool());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("PropagateEdgeHardness")) {
        mesh->SetPropagateEdgeHardness(io.FieldReadBool());
        io.FieldReadEnd();
    }
}

void FbxFormat7ReaderImpl::ReadMeshVertices(FbxMesh* mesh) {
    FbxReadControlPointsRecord(IO(), "Vertices", *mesh, meshArrays, FbxReadDoubles);
}

// A negative value v closes its polygon at control point ~v.
void FbxFormat7ReaderImpl::ReadMeshPolygons(FbxMesh* mesh) {
    // For example 0, 1, 2, -4 is one polygon of four corners, because ~(-4) is 3.
    FbxReadPolygonsRecord(IO(), "PolygonVertexIndex", *mesh, meshArrays, FbxReadInts);
}

void FbxFormat7ReaderImpl::ReadMeshEdges(FbxMesh* mesh) {
    FbxReadEdgesRecord(IO(), "Edges", *mesh, meshArrays, FbxReadInts);
}

// Gathers all Link records of the mesh block into a single skin. The skin is looked up or created
// when the first cluster is ready, so a mesh without links does not gain an empty deformer.
void FbxFormat7ReaderImpl::ReadMeshLinks(FbxMesh* mesh) {
    FbxIO& io = IO();
    const int links = io.FieldGetCount("Link");
    FbxSkin* skin = nullptr;
    for (int i = 0; i < links; ++i) {
        if (!io.FieldReadBeginIndex("Link", i))
            break;
        FbxCluster* cluster = FbxCluster::Create(&manager, "");
        if (cluster) {
            ReadLink(cluster);
            if (!skin) {
                // A mesh that carries a skin already (a clone of a referenced
                // mesh) takes the clusters into that skin.
                if (mesh->GetDeformerCountOfType(FbxDeformer::eSkin) < 1) {
                    skin = FbxSkin::Create(&manager, "");
                    if (skin)
                        mesh->AddDeformer(skin);
                } else {
                    skin = FbxCast<FbxSkin>(mesh->GetDeformer(0, FbxDeformer::eSkin));
                }
            }
            // Without a skin the cluster is attached to nothing, and the next link tries again to
            // get one. The record is closed either way, which keeps the begin and end calls
            // paired.
            if (skin)
                skin->AddCluster(cluster);
        }
        io.FieldReadEnd();
    }
}

// Fills one cluster from an open Link record. The name stands on the record itself and the rest in
// its block, so a record without a block yields a cluster with just a link name.
void FbxFormat7ReaderImpl::ReadLink(FbxCluster* cluster) {
    FbxIO& io = IO();
    cluster->SetLinkName(io.FieldReadS());
    if (!EnterBlock())
        return;
    ReadClusterWeights(cluster);
    // Starts as the identity, so a link without a Transform record still gets a defined matrix.
    FbxAMatrix transform;
    if (io.FieldReadBegin("Transform")) {
        transform = FbxAffineOf(FbxReadMatrixRecord(io));
        io.FieldReadEnd();
    }
    cluster->SetTransformMatrix(transform);
    if (io.FieldReadBegin("TransformLink")) {
        cluster->SetTransformLinkMatrix(FbxAffineOf(FbxReadMatrixRecord(io)));
        io.FieldReadEnd();
    }
    // Fetched after TransformLink has been read, since both products below depend on it. If that
    // record is absent, this is the matrix the cluster already had.
    const FbxAMatrix link = cluster->GetTransformLinkMatrix();
    // The file's Transform is relative to the link, and the cluster is given the product with the
    // link matrix on the left. A link moved by (0, 10, 0) and a Transform moved by (0, -10, 0)
    // cancel out to the identity.
    cluster->SetTransformMatrix(link * cluster->GetTransformMatrix());
    if (io.FieldReadBegin("AssociateModel")) {
        cluster->SetAssociateModelName(io.FieldReadS());
        if (EnterBlock()) {
            if (io.FieldReadBegin("Transform")) {
                const FbxAMatrix associate = FbxAffineOf(FbxReadMatrixRecord(io));
                io.FieldReadEnd();
                // The associate model's matrix is brought into the same space as the cluster's
                // transform, by the same multiplication with the link matrix.
                cluster->SetTransformAssociateModelMatrix(link * associate);
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("TransformParent")) {
        cluster->SetTransformParentMatrix(FbxAffineOf(FbxReadMatrixRecord(io)));
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
}

// Turns the Shape records of a mesh block into one blend shape with a channel per record, each
// channel holding a single target. The new objects are created in the scene, so nothing is read
// when there is none.
void FbxFormat7ReaderImpl::ReadMeshShapes(FbxMesh* mesh) {
    FbxIO& io = IO();
    const int shapes = io.FieldGetCount("Shape");
    if (shapes < 1 || !scene)
        return;
    FbxBlendShape* blendShape = FbxBlendShape::CreateInObject(scene, "");
    if (!blendShape)
        return;
    mesh->AddDeformer(blendShape);
    std::string blendShapeName;
    for (int i = 0; i < shapes; ++i) {
        if (!io.FieldReadBeginIndex("Shape", i))
            break;
        const std::string shapeName = FbxObject::StripPrefix(io.FieldReadS());
        // For a record named "Face.Smile" the shape keeps the full name, the channel is called
        // "Smile" and the blend shape "Face".
        const std::string channelName = AfterLastDot(shapeName);
        // The first record alone names the blend shape. If its name has no dot, the blend shape's
        // name stays empty even when later records have one.
        if (i == 0) {
            const size_t dot = shapeName.rfind('.');
            if (dot != std::string::npos)
                blendShapeName = shapeName.substr(0, dot);
        }
        FbxShape* shape = FbxShape::CreateInObject(scene, shapeName.c_str());
        if (!shape) {
            // The blend shape keeps its channels and its empty name.
            io.FieldReadEnd();
            return;
        }
        if (EnterBlock()) {
            ReadShapeData(shape);
            io.FieldReadBlockEnd();
        }
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::CreateInObject(scene, channelName.c_str());
        if (channel)
            blendShape->ConnectSrcObject(channel);
        // The target is reached in full at a channel weight of 100. If either the channel or the
        // link to its target fails, both objects are destroyed so that no half-built channel stays
        // connected.
        if (!channel || !channel->AddTargetShape(shape, 100.0)) {
            shape->Destroy();
            if (channel)
                channel->Destroy();
        }
        io.FieldReadEnd();
    }
    blendShape->SetName(blendShapeName.c_str());
    // When all records failed, the blend shape has no channels left and is removed again instead
    // of staying on the mesh as an empty deformer.
    if (blendShape->GetSrcObjectCount<FbxBlendShapeChannel>() == 0)
        blendShape->Destroy();
}

// A standalone Shape object holds the same records as a shape inside a mesh block, so both go
// through ReadShapeData. Here the generic properties follow the data.
bool FbxFormat7ReaderImpl::ReadShape(FbxShape* shape) {
    IO().FieldReadIByName("Version", 100);
    ReadShapeData(shape);
    ReadGenericObject(shape);
    return true;
}

// The order of the records matters: Indexes sizes the control points and normals, and the two
// later records fill what was allocated.
void FbxFormat7ReaderImpl::ReadShapeData(FbxShape* shape) {
    FbxIO& io = IO();
    if (io.FieldReadBegin("Indexes")) {
        const FbxValues<int> read = FbxIntValues(io);
        const int* indices = read.data;
        int count = read.count;
        // The index array must have its size before its pointer is fetched for the copy. An empty
        // record sets the count to 0 and copies nothing.
        shape->SetControlPointIndicesCount(count);
        if (count > 0)
            std::memcpy(shape->GetControlPointIndices(), indices, sizeof(int) * static_cast<size_t>(count));
        io.FieldReadEnd();
        // One offset and one normal are made per index, so entry i of both belongs to the control
        // point named by index i.
        shape->InitControlPoints(count);
        shape->InitNormals(count);
    }
    if (io.FieldReadBegin("Vertices")) {
        const FbxValues<double> read = FbxDoubleValues(io);
        const double* values = read.data;
        int count = read.count;
        // Takes complete triples, and no more than there are control points: 7 values with 5
        // points fill 2 points. The fourth component of each target is kept.
        const int points = std::min(count / 3, shape->GetControlPointsCount());
        FbxVector4* target = shape->GetControlPoints();
        for (int i = 0; i < points; ++i)
            target[i] = FbxVector4(values[3 * i], values[3 * i + 1], values[3 * i + 2], target[i][3]);
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("Normals")) {
        const FbxValues<double> read = FbxDoubleValues(io);
        const double* values = read.data;
        int count = read.count;
        // A shape for which no normal element is returned skips the data but still closes the
        // record.
        if (FbxLayerElementNormal* normals = FbxShapeNormals(*shape)) {
            FbxLayerElementArrayTemplate<FbxVector4>& direct = normals->GetDirectArray();
            const int vectors = std::min(count / 3, direct.GetCount());
            // The pointer is requested only when there is something to write, and the loop tests
            // it too, so an array that gives no storage is left alone.
            FbxVector4* target =
                vectors > 0 ? static_cast<FbxVector4*>(direct.GetPointerAt(0, eFbxDouble4)) : nullptr;
            for (int i = 0; target && i < vectors; ++i)
                target[i] = FbxVector4(values[3 * i], values[3 * i + 1], values[3 * i + 2], target[i][3]);
        }
        io.FieldReadEnd();
    }
}

// Always fills the whole target when count is positive: with count 16 and 12 values in the record,
// 12 are copied and the last 4 become 0.0. Values beyond count are ignored.
void FbxFormat7ReaderImpl::ReadDoubleArrayToBuffer(int count, double* target) {
    if (count <= 0 || !target)
        return;
    const FbxValues<double> read = FbxDoubleValues(IO());
    const double* values = read.data;
    int have = read.count;
    const int copied = std::min(count, have);
    if (copied > 0)
        std::memcpy(target, values, sizeof(double) * static_cast<size_t>(copied));
    for (int i = copied; i < count; ++i)
        target[i] = 0.0;
}

} // namespace fbx
