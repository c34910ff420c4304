// Meshes of 6.x files: subdivision settings, control points, polygons,
// edges and the binding of layer elements to layers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/geometry/layer.h"
#include "fbx/geometry/mesh.h"
#include "tests/fbx6/fbx6_test_files.h"
#include "tests/support/mesh_polygons.h"

using namespace fbx;
using namespace fbx::test6;

namespace {

struct Meshes : ::testing::Test, DocumentRead {
    // Reads one "Geometry" "Mesh" object with the fields in each encoding.
    FbxMesh* ReadMesh(std::vector<Record> fields, Encoding encoding) {
        const std::string path = WriteFile(
            "mesh", WithObjects({"Geometry"}, {ObjectRecord("Geometry", "Shape", "Mesh", std::move(fields))}),
            encoding);
        EXPECT_TRUE(Read(path)) << importer->GetStatus().GetErrorString();
        return FbxCast<FbxMesh>(Find("Geometry::Shape"));
    }
};

using fbxtest::Doubles;
using fbxtest::Ints;

using fbxtest::Polygons;

// The three ways a list stands in a file: separate values (6.x binary and
// ASCII), one array value (later binary writers), one array block (ASCII).
enum class ListForm { Values, Array };

Record DoubleList(const char* name, const std::vector<double>& values, ListForm form) {
    if (form == ListForm::Values)
        return Record{name, Doubles(values)};
    return Record{name, {Value::ArrayF64(values)}};
}

Record IntList(const char* name, const std::vector<int>& values, ListForm form) {
    if (form == ListForm::Values)
        return Record{name, Ints(values)};
    return Record{name, {Value::ArrayI32(std::vector<int32_t>(values.begin(), values.end()))}};
}

} // namespace

TEST_F(Meshes, ControlPointsPolygonsAndEdges) {
    struct Case {
        const char* what;
        std::vector<double> vertices;
        std::vector<int> indices;
        size_t points;
        std::vector<std::vector<int>> polygons;
    };
    const std::vector<Case> cases = {
        {"two closed polygons",
         {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0},
         {0, 1, -3, 2, 3, -1},
         4,
         {{0, 1, 2}, {2, 3, 0}}},
        {"an open last polygon stays", {0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 1, 2}, 3, {{0, 1, 2}}},
        {"a tenth value is not a point", {0, 0, 0, 1, 0, 0, 1, 1, 0, 9}, {}, 3, {}},
        // Indices past the control points are kept as the file has them; the
        // import drops such polygons.
        {"indices outside the points are kept", {0, 0, 0}, {0, 7, -13}, 1, {{0, 7, 12}}},
    };
    for (ListForm form : {ListForm::Values, ListForm::Array})
        for (Encoding encoding : kEncodings)
            for (const Case& c : cases) {
                std::vector<Record> fields = {DoubleList("Vertices", c.vertices, form)};
                if (!c.indices.empty())
                    fields.push_back(IntList("PolygonVertexIndex", c.indices, form));
                FbxMesh* mesh = ReadMesh(fields, encoding);
                ASSERT_NE(mesh, nullptr) << c.what;
                ASSERT_EQ(static_cast<size_t>(mesh->GetControlPointsCount()), c.points) << c.what;
                EXPECT_EQ(mesh->GetControlPointAt(1 % c.points)[0], c.vertices[3 * (1 % c.points)]) << c.what;
                EXPECT_EQ(mesh->GetControlPointAt(0)[3], 0.0) << "the fourth component is not written";
                EXPECT_EQ(Polygons(*mesh), c.polygons) << c.what << ", " << Name(encoding);
            }
}

TEST_F(Meshes, EdgesAndSubdivisionSettings) {
    for (Encoding encoding : kEncodings) {
        FbxMesh* mesh = ReadMesh({{"Smoothness", {Value::I32(2)}},
                                  {"PreviewDivisionLevels", {Value::I32(3)}},
                                  {"RenderDivisionLevels", {Value::I32(-4)}},
                                  {"DisplaySubdivisions", {Value::I32(1)}},
                                  {"BoundaryRule", {Value::I32(2)}},
                                  {"PreserveHardEdges", {Value::I32(1)}},
                                  {"Edges", Ints({4, 0, 2})}},
                                 encoding);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetMeshSmoothness(), 2);
        EXPECT_EQ(mesh->GetMeshPreviewDivisionLevels(), 3);
        EXPECT_EQ(mesh->GetMeshRenderDivisionLevels(), 0);
        EXPECT_TRUE(mesh->GetDisplaySubdivisions());
        EXPECT_EQ(mesh->GetBoundaryRule(), 2);
        EXPECT_TRUE(mesh->GetPreserveHardEdges());
        EXPECT_FALSE(mesh->GetPreserveBorders());
        ASSERT_EQ(mesh->GetMeshEdgeCount(), 3);
        EXPECT_EQ(mesh->GetMeshEdge(0), 4);
        EXPECT_EQ(mesh->GetMeshEdge(2), 2);

        // Without "Smoothness" the other settings are not looked at.
        mesh = ReadMesh({{"PreviewDivisionLevels", {Value::I32(3)}}}, encoding);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetMeshPreviewDivisionLevels(), 0);
    }
}

namespace {

Record LayerElement(const char* type, int typedIndex) {
    return Record{
        "LayerElement", {}, {{"Type", {Value::String(type)}}, {"TypedIndex", {Value::I32(typedIndex)}}}};
}

Record Layer(int index, std::vector<Record> elements) {
    Record layer{"Layer", {Value::I32(index)}, {{"Version", {Value::I32(100)}}}};
    for (Record& e : elements)
        layer.children.push_back(std::move(e));
    return layer;
}

} // namespace

TEST_F(Meshes, LayersAreMadeAsTheirElementsNeedThem) {
    for (Encoding encoding : kEncodings) {
        // A default material and a default texture element for index 0 when
        // the mesh has none of that kind; nothing for other indices.
        FbxMesh* mesh = ReadMesh(
            {Layer(0, {LayerElement("LayerElementMaterial", 0), LayerElement("LayerElementTexture", 0),
                       LayerElement("LayerElementNormal", 0)}),
             Layer(1, {LayerElement("LayerElementMaterial", 1)})},
            encoding);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetLayerCount(), 2);
        const FbxLayerElementMaterial* materials = mesh->GetLayer(0)->GetMaterials();
        ASSERT_NE(materials, nullptr);
        EXPECT_EQ(materials->GetMappingMode(), FbxLayerElement::eAllSame);
        EXPECT_EQ(materials->GetReferenceMode(), FbxLayerElement::eDirect);
        const FbxLayerElementTexture* textures =
            mesh->GetLayer(0)->GetTextures(FbxLayerElement::eTextureDiffuse);
        ASSERT_NE(textures, nullptr);
        EXPECT_EQ(textures->GetMappingMode(), FbxLayerElement::eAllSame);
        EXPECT_EQ(textures->GetReferenceMode(), FbxLayerElement::eDirect);
        EXPECT_EQ(mesh->GetLayer(0)->GetNormals(), nullptr);
        EXPECT_EQ(mesh->GetLayer(1)->GetMaterials(), nullptr);

        // Each element whose layer is missing appends one layer, and binds
        // only once its layer exists: on a mesh with layer 0, a block for
        // layer 3 makes layers 1 to 3 and binds only its third element.
        mesh = ReadMesh(
            {Layer(0, {LayerElement("LayerElementNormal", 0)}),
             Layer(3, {LayerElement("LayerElementMaterial", 0), LayerElement("LayerElementTexture", 0),
                       LayerElement("LayerElementBumpTextures", 0)})},
            encoding);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetLayerCount(), 4);
        const FbxLayer* third = mesh->GetLayer(3);
        EXPECT_EQ(third->GetMaterials(), nullptr);
        EXPECT_EQ(third->GetTextures(FbxLayerElement::eTextureDiffuse), nullptr);
        EXPECT_NE(third->GetTextures(FbxLayerElement::eTextureBump), nullptr);
        for (int l = 1; l < 3; ++l) {
            EXPECT_EQ(mesh->GetLayer(l)->GetMaterials(), nullptr);
            EXPECT_EQ(mesh->GetLayer(l)->GetTextures(FbxLayerElement::eTextureDiffuse), nullptr);
        }
    }
}

TEST_F(Meshes, LayerIndicesFromTheFileAreBounded) {
    for (Encoding encoding : kEncodings) {
        FbxMesh* mesh = ReadMesh({Layer(-1, {LayerElement("LayerElementMaterial", 0)}),
                                  Layer(2000000000, {LayerElement("LayerElementMaterial", 0)})},
                                 encoding);
        ASSERT_NE(mesh, nullptr);
        // Each element makes at most one layer, and binds nothing where no
        // layer can stand.
        ASSERT_EQ(mesh->GetLayerCount(), 2);
        EXPECT_EQ(mesh->GetLayer(0)->GetMaterials(), nullptr);
        EXPECT_EQ(mesh->GetLayer(1)->GetMaterials(), nullptr);

        // Each block names a layer far past the last: the layers grow with
        // the fields of the file, not with their square.
        std::vector<Record> climbing;
        const int blocks = 300;
        for (int k = 0; k < blocks; ++k)
            climbing.push_back(Layer((k + 1) * (blocks + 1) - 1, {LayerElement("LayerElementMaterial", 0)}));
        mesh = ReadMesh(climbing, encoding);
        ASSERT_NE(mesh, nullptr);
        EXPECT_LE(mesh->GetLayerCount(), 2 * blocks) << Name(encoding);
    }
}
