// Meshes of 6.x files: subdivision settings, control points, polygons,
// edges, and the binding of layer elements to layers.
#include "fbx/fileio/array_batch.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/mesh.h"
#include "fbx/readers/array_records.h"
#include "fbx/readers/fbx6/fbx6_layer_elements.h"
#include "fbx/readers/fbx6/fbx6_reader_impl.h"
#include "fbx/readers/layer_element_lists.h"
#include "fbx/readers/legacy_shared/legacy_field_values.h"

namespace fbx {

namespace {

// The block names of each texture channel's elements and of its UVs.
const char* const* const kTextureBlocks = FbxLayerElement::sTextureNames;
const char* const* const kUVBlocks = FbxLayerElement::sTextureUVNames;

} // namespace

const char* Fbx6TextureBlockName(int channel) {
    const int c = channel - FbxLayerElement::sTypeTextureStartIndex;
    return c >= 0 && c < FbxLayerElementLists::kChannels ? kTextureBlocks[c] : nullptr;
}

const char* Fbx6UVBlockName(int channel) {
    const int c = channel - FbxLayerElement::sTypeTextureStartIndex;
    return c >= 0 && c < FbxLayerElementLists::kChannels ? kUVBlocks[c] : nullptr;
}

bool FbxFormat6ReaderImpl::ReadMesh(FbxMesh* mesh) {
    FbxIO& io = Io();
    io.FieldReadIByName("GeometryVersion", 0);
    ReadMeshSmoothness(mesh);
    {
        // The mesh's arrays decode beside each other while their records are
        // read; the mesh takes them all before its layers are bound, and
        // nothing in between looks at them.
        FbxIOArrayBatch batch(io);
        struct Open {
            FbxIOArrayBatch*& slot;
            ~Open() { slot = nullptr; }
        } open{meshArrays};
        meshArrays = &batch;
        ReadMeshVertices(mesh);
        ReadMeshPolygonVertexIndex(mesh);
        ReadMeshEdges(mesh);
        ReadLayers(mesh);
    }
    ReadLinks(mesh);
    ReadShapes(mesh);
    return true;
}

void FbxFormat6ReaderImpl::ReadMeshSmoothness(FbxMesh* mesh) {
    FbxIO& io = Io();
    if (!io.FieldReadBegin("Smoothness"))
        return;
    mesh->SetMeshSmoothness(io.FieldReadI());
    io.FieldReadEnd();
    mesh->SetMeshPreviewDivisionLevels(
        io.FieldReadIByName("PreviewDivisionLevels", mesh->GetMeshPreviewDivisionLevels()));
    mesh->SetMeshRenderDivisionLevels(
        io.FieldReadIByName("RenderDivisionLevels", mesh->GetMeshRenderDivisionLevels()));
    mesh->SetDisplaySubdivisions(io.FieldReadIByName("DisplaySubdivisions", mesh->GetDisplaySubdivisions()) !=
                                 0);
    mesh->SetBoundaryRule(io.FieldReadIByName("BoundaryRule", mesh->GetBoundaryRule()));
    mesh->SetPreserveBorders(io.FieldReadIByName("PreserveBorders", mesh->GetPreserveBorders()) != 0);
    mesh->SetPreserveHardEdges(io.FieldReadIByName("PreserveHardEdges", mesh->GetPreserveHardEdges()) != 0);
    mesh->SetPropagateEdgeHardness(
        io.FieldReadIByName("PropagateEdgeHardness", mesh->GetPropagateEdgeHardness()) != 0);
}

void FbxFormat6ReaderImpl::ReadMeshVertices(FbxMesh* mesh) {
    FbxReadControlPointsRecord(Io(), "Vertices", *mesh, meshArrays, LegacyReadDoubles);
}

// The indices are kept as the file has them, also those outside the control
// points: the import checks every polygon against its mesh.
void FbxFormat6ReaderImpl::ReadMeshPolygonVertexIndex(FbxMesh* mesh) {
    FbxReadPolygonsRecord(Io(), "PolygonVertexIndex", *mesh, meshArrays, LegacyReadInts);
}

void FbxFormat6ReaderImpl::ReadMeshEdges(FbxMesh* mesh) {
    FbxReadEdgesRecord(Io(), "Edges", *mesh, meshArrays, LegacyReadInts);
}

void FbxFormat6ReaderImpl::ReadLayers(FbxMesh* mesh) {
    FbxIO& io = Io();
    FbxLayerElementLists lists;
    ReadLayerElementMaterial(mesh, lists.materials);
    ReadLayerElementNormal(mesh, lists.normals);
    ReadLayerElementBinormal(mesh, lists.binormals);
    ReadLayerElementTangent(mesh, lists.tangents);
    ReadLayerElementColor(mesh, lists.colors);
    ReadLayerElementPolygonGroup(mesh, lists.polygonGroups);
    ReadLayerElementSmoothing(mesh, lists.smoothing);
    ReadLayerElementUserData(mesh, lists.userData);
    ReadLayerElementVisibility(mesh, lists.visibility);
    ReadLayerElementEdgeCrease(mesh, lists.edgeCreases);
    ReadLayerElementVertexCrease(mesh, lists.vertexCreases);
    ReadLayerElementHole(mesh, lists.holes);
    for (int c = 0; c < FbxLayerElementLists::kChannels; ++c) {
        const int channel = FbxLayerElement::sTypeTextureStartIndex + c;
        ReadLayerElementTexture(mesh, lists.textures[static_cast<size_t>(c)], channel);
        ReadLayerElementUV(mesh, lists.uvs[static_cast<size_t>(c)], channel);
    }
    if (meshArrays != nullptr)
        meshArrays->Finish();

    // Each "LayerElement" whose layer is missing appends one layer, and
    // binds only when its layer then exists; a file thus makes at most one
    // layer per "LayerElement" field, as a 7.x file does.
    while (io.FieldReadBegin("Layer")) {
        const int index = io.FieldReadI();
        if (io.FieldReadBlockBegin()) {
            while (io.FieldReadBegin("LayerElement")) {
                if (io.FieldReadBlockBegin()) {
                    FbxBindLayerElementEntry(io, *mesh, index, lists);
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
}

} // namespace fbx
