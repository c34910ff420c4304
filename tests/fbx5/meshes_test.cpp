// Meshes of 5.x files: control points and polygons of both layouts, the
// old layout's normals, groups, colours, nested materials and textures and
// UVs, and the later layout's layer elements bound to layers. Textures end
// as textures of the materials the polygons show.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fbx/core/property.h"
#include "fbx/core/surface_material.h"
#include "fbx/fileio/field_instance.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/texture.h"
#include "tests/fbx5/fbx5_test_files.h"
#include "tests/support/mesh_polygons.h"

using namespace fbx;
using namespace fbx::test5;

namespace {

// A list as separate values (as 5.x writers keep them) or as one array.
enum class ListForm { Values, Array };

// Values gives one record value per number and Array a single value that holds them all; the
// reader has to take both for the same list.
Record DoubleList(const char* name, const std::vector<double>& values, ListForm form) {
    return form == ListForm::Values ? Record{name, Doubles(values)} : Record{name, {Value::ArrayF64(values)}};
}
// The same choice for whole numbers, which are copied to the 32-bit element type of the array
// form.
Record IntList(const char* name, const std::vector<int>& values, ListForm form) {
    return form == ListForm::Values
               ? Record{name, Ints(values)}
               : Record{name, {Value::ArrayI32(std::vector<int32_t>(values.begin(), values.end()))}};
}

// The corners of a unit square in the plane z = 0, three values a point, so the meshes below have
// 4 control points.
const std::vector<double> kQuad = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

// Reads one old-layout model "Cube" whose block holds the mesh fields.
struct OneMesh : SceneRead {
    // Hides the base's Read, which takes a path. A failed read is recorded but does not end the
    // test here, so callers have to check the returned mesh for null before using it.
    FbxMesh* Read(std::vector<Record> fields, Encoding encoding) {
        EXPECT_TRUE(SceneRead::Read(WriteFile("mesh", {OldModel("Cube", std::move(fields))}, encoding)))
            << Status().GetErrorString();
        node = Node("Cube");
        return node ? node->GetMesh() : nullptr;
    }
    // Kept next to the returned mesh because the materials hang on the node and PolygonLooks needs
    // them. It stays null when the read gave no Cube.
    FbxNode* node = nullptr;
};

using fbxtest::Polygons;

// The fields every case shares, then those of the case.
std::vector<Record> Joined(std::vector<Record> base, const std::vector<Record>& more) {
    // The base comes in by value, so the list shared between the cases of a test is not changed by
    // adding to it.
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// Per polygon, the name of the material it shows and of that material's
// diffuse texture, as "material/texture".
std::vector<std::string> PolygonLooks(const FbxNode& node) {
    // Each missing link, be it mesh layer, material element, material or texture, ends as "-" in
    // the text and not as a crash, so a test can also expect polygons without a look.
    std::vector<std::string> looks;
    const FbxMesh* mesh = node.GetMesh();
    const FbxLayer* layer = mesh ? mesh->GetLayer(0) : nullptr;
    const FbxLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
    // The mesh is tested in the loop condition, so a node without a mesh gives an empty list.
    for (int p = 0; mesh && p < mesh->GetPolygonCount(); ++p) {
        // Stays -1 when the layer has no material element, which the lookup below turns into no
        // material.
        int index = -1;
        // An element mapped as all-same keeps one index for the whole mesh at position 0;
        // otherwise the polygon number is the position.
        if (element)
            index = element->GetIndexArray().GetAt(
                element->GetMappingMode() == FbxLayerElement::eAllSame ? 0 : p);
        // The index counts the materials connected to the node, not the materials nested in the
        // file, so the reader is free to add or reorder them as long as the looks come out right.
        const FbxSurfaceMaterial* material = index >= 0 ? node.GetMaterial(index) : nullptr;
        std::string look = material ? material->GetName() : "-";
        const FbxProperty diffuse = material ? material->FindProperty("DiffuseColor", true) : FbxProperty();
        // Takes the first object connected to the diffuse property. A texture left in a layer
        // element and never moved to the material shows up as "-".
        const FbxObject* texture = diffuse.IsValid() ? diffuse.GetSrcObject(0) : nullptr;
        looks.push_back(look + "/" + (texture ? texture->GetName() : "-"));
    }
    return looks;
}

// The red part of the diffuse colour can be changed so that two materials of one mesh differ in
// more than their name.
Record NestedMaterial(const std::string& name, double red = 1) {
    return Block("Material", {S("Material::" + name)}, {{"Diffuse", Doubles({red, 0, 0})}});
}
Record NestedTexture(const std::string& name) {
    return Block("Texture", {S("Texture::" + name)}, {{"Media", {S("Video::" + name)}}});
}

} // namespace

TEST(Fbx5Meshes, ControlPointsAndPolygons) {
    struct Case {
        const char* what;
        std::vector<double> vertices;
        std::vector<int> indices;
        int points;
        std::vector<std::vector<int>> polygons;
    };
    // A negative index closes its polygon and stands for its bitwise complement: in the first case
    // -3 is corner 2 and -1 is corner 0, giving 0 1 2 and 2 3 0. A list that ends without a
    // negative index still closes its last polygon. Seven coordinates make two points, as 7 / 3
    // rounds down, and -100 is read as 99.
    const Case cases[] = {
        {"two triangles", kQuad, {0, 1, -3, 2, 3, -1}, 4, {{0, 1, 2}, {2, 3, 0}}},
        {"no closing value", kQuad, {0, 1, 2}, 4, {{0, 1, 2}}},
        {"no polygon", kQuad, {}, 4, {}},
        {"a seventh value left over", {0, 0, 0, 1, 0, 0, 9}, {0, -2}, 2, {{0, 1}}},
        // An index outside the points stays as the file has it; the import
        // leaves such a polygon out.
        {"an index past the points", kQuad, {0, 1, -100}, 4, {{0, 1, 99}}},
    };
    for (Encoding encoding : kEncodings)
        for (ListForm form : {ListForm::Values, ListForm::Array})
            for (const Case& c : cases) {
                const std::string what = std::string(c.what) + ", " + Name(encoding) +
                                         (form == ListForm::Array ? ", arrays" : ", values");
                std::vector<Record> fields = {DoubleList("Vertices", c.vertices, form)};
                // A case without indices leaves the whole field out and does not write an empty
                // one, so it tests a mesh of points alone.
                if (!c.indices.empty())
                    fields.push_back(IntList("PolygonVertexIndex", c.indices, form));
                OneMesh run;
                // A fresh scene for each combination, so nothing read by one case can be found by
                // the next.
                FbxMesh* mesh = run.Read(fields, encoding);
                ASSERT_NE(mesh, nullptr) << what;
                EXPECT_EQ(mesh->GetControlPointsCount(), c.points) << what;
                EXPECT_EQ(Polygons(*mesh), c.polygons) << what;
            }
}

TEST(Fbx5Meshes, NormalsGroupsAndColoursOfTheOldLayout) {
    // Two triangles on four points: 4 points against 6 corners, so the length of a list is enough
    // to tell the two mappings apart.
    const std::vector<Record> base = {{"Vertices", Doubles(kQuad)},
                                      {"PolygonVertexIndex", Ints({0, 1, -3, 2, 3, -1})}};
    // A mapping of -1 means that no such element may exist, which is different from an element
    // that exists but holds no values.
    struct Case {
        const char* what;
        std::vector<Record> fields;
        int normalMapping, normals;
        std::vector<int> groups;
        int colorMapping, colors; // -1: no colour element
    };
    // Writes four components a colour, each a different value, so 6 colours are 24 numbers.
    auto colors = [](int count, const char* mapping) {
        std::vector<double> values;
        for (int i = 0; i < count * 4; ++i)
            values.push_back(i / 100.0);
        return Block("VertexColorInfo", {},
                     {{"MappingInformationType", {S(mapping)}}, {"Colors", Doubles(values)}});
    };
    // Normals carry no mapping in these fields, so their number decides: 12 values are 4 normals,
    // one a point, and 18 values are 6, one a corner. Colours do name their mapping, and five
    // where six corners need one leave an element with the named mapping and no colours. One group
    // for two polygons is dropped as a whole, so both polygons report 0.
    const Case cases[] = {
        {"normals per point",
         {{"Normals", Doubles(std::vector<double>(12, 1))}},
         FbxLayerElement::eByControlPoint,
         4,
         {0, 0},
         -1,
         0},
        {"normals per corner",
         {{"Normals", Doubles(std::vector<double>(18, 1))}},
         FbxLayerElement::eByPolygonVertex,
         6,
         {0, 0},
         -1,
         0},
        {"groups", {{"PolygonGroup", Ints({4, 7})}}, -1, 0, {4, 7}, -1, 0},
        {"one group short", {{"PolygonGroup", Ints({4})}}, -1, 0, {0, 0}, -1, 0},
        {"colours per corner",
         {colors(6, "ByPolygonVertex")},
         -1,
         0,
         {0, 0},
         FbxLayerElement::eByPolygonVertex,
         6},
        {"one colour short",
         {colors(5, "ByPolygonVertex")},
         -1,
         0,
         {0, 0},
         FbxLayerElement::eByPolygonVertex,
         0},
        {"colours per point", {colors(4, "ByVertice")}, -1, 0, {0, 0}, FbxLayerElement::eByControlPoint, 4},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + ", " + Name(encoding);
            OneMesh run;
            FbxMesh* mesh = run.Read(Joined(base, c.fields), encoding);
            ASSERT_NE(mesh, nullptr) << what;
            const FbxLayer* layer = mesh->GetLayer(0);
            ASSERT_NE(layer, nullptr) << what;
            const FbxLayerElementNormal* normals = layer->GetNormals();
            // Valid mapping modes start at 0, so the sign of the expected mode tells whether the
            // element has to exist.
            EXPECT_EQ(normals != nullptr, c.normalMapping >= 0) << what;
            if (normals) {
                EXPECT_EQ(normals->GetMappingMode(), c.normalMapping) << what;
                EXPECT_EQ(normals->GetDirectArray().GetCount(), c.normals) << what;
            }
            // Both groups are read in every case, because polygons without a usable group list
            // have to report group 0.
            EXPECT_EQ((std::vector<int>{mesh->GetPolygonGroup(0), mesh->GetPolygonGroup(1)}), c.groups)
                << what;
            const FbxLayerElementVertexColor* vertexColors = layer->GetVertexColors();
            EXPECT_EQ(vertexColors != nullptr, c.colorMapping >= 0) << what;
            if (vertexColors) {
                EXPECT_EQ(vertexColors->GetMappingMode(), c.colorMapping) << what;
                EXPECT_EQ(vertexColors->GetReferenceMode(), FbxLayerElement::eDirect) << what;
                EXPECT_EQ(vertexColors->GetDirectArray().GetCount(), c.colors) << what;
            }
        }
}

TEST(Fbx5Meshes, NestedMaterialsAndTexturesDressThePolygons) {
    // Two polygons, so a list of two indices such as 1, 0 gives one look to each and shows a
    // swapped or ignored index.
    const std::vector<Record> base = {{"Vertices", Doubles(kQuad)},
                                      {"PolygonVertexIndex", Ints({0, 1, -3, 2, 3, -1})}};
    struct Case {
        const char* what;
        std::vector<Record> fields;
        std::vector<std::string> looks;
    };
    // Indices point into the nested blocks in file order: Materials 1, 0 puts Blue, the second
    // block, on polygon 0. In the last case the file nests one Red, yet the polygons show
    // different textures. Since PolygonLooks finds a texture through its material, Red has to
    // exist once for each texture.
    const Case cases[] = {
        {"a material per polygon",
         {NestedMaterial("Red"),
          NestedMaterial("Blue", 0),
          {"MaterialAssignation", {S("ByPolygon")}},
          {"Materials", Ints({1, 0})}},
         {"Blue/-", "Red/-"}},
        {"indices without a nested material",
         {{"MaterialAssignation", {S("ByPolygon")}}, {"Materials", Ints({1, 0})}},
         {"-/-", "-/-"}},
        // Two textures and no texture indices: all polygons show the first.
        {"textures for all polygons",
         {NestedMaterial("Red"),
          NestedTexture("Wood"),
          NestedTexture("Stone"),
          {"MaterialAssignation", {S("AllSame")}},
          {"Materials", Ints({0})}},
         {"Red/Wood", "Red/Wood"}},
        {"a texture per polygon",
         {NestedMaterial("Red"),
          NestedTexture("Wood"),
          NestedTexture("Stone"),
          {"MaterialAssignation", {S("AllSame")}},
          {"Materials", Ints({0})},
          {"TextureMode", {S("ByPolygon")}},
          {"TextureId", Ints({1, 0})}},
         {"Red/Stone", "Red/Wood"}},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + ", " + Name(encoding);
            OneMesh run;
            // An ASSERT, because PolygonLooks dereferences run.node, which is null when Cube was
            // not read.
            ASSERT_NE(run.Read(Joined(base, c.fields), encoding), nullptr) << what;
            EXPECT_EQ(PolygonLooks(*run.node), c.looks) << what;
        }
}

// Here a geometry layer carries its own texture ids and UVs next to the old material fields, and
// some of its counts and ids do not fit the data that follows.
TEST(Fbx5Meshes, GeometryLayersPickTexturesAndUVsByTheirIds) {
    // Three polygons; textures by polygon with ids 1, 1, 0 of the list and
    // an id past it; UVs by polygon vertex through ids, one of them past the
    // UVs read and one negative.
    const std::vector<Record> fields = {
        {"Vertices", Doubles(kQuad)},
        {"PolygonVertexIndex", Ints({0, 1, -3, 2, 3, -1, 0, 2, -4})},
        NestedMaterial("Red"),
        NestedTexture("Wood"),
        NestedTexture("Stone"),
        Block("GeometryLayer", {},
              {Block("LayerTextureInfo", {},
                     {{"TextureMode", {I(6)}},
                      {"TextureIdCount", {I(3)}},
                      {"TextureId", Ints({1, 1, 7})},
                      {"UVMode", {I(8)}},
                      {"UVCount", {I(4)}},
                      {"UV", Doubles({0, 0, 1, 0, 1, 1})}, // three pairs, though four are counted
                      {"UVIdCount", {I(9)}},
                      {"UVId", Ints({0, 1, 2, 2, 3, -1, 0, 2, 1})}})}),
        {"MaterialAssignation", {S("AllSame")}},
        {"Materials", Ints({0})},
    };
    for (Encoding encoding : kEncodings) {
        OneMesh run;
        FbxMesh* mesh = run.Read(fields, encoding);
        ASSERT_NE(mesh, nullptr) << Name(encoding);
        // Layer 0 belongs to the mesh's own fields, so the first GeometryLayer block becomes layer
        // 1.
        ASSERT_EQ(mesh->GetLayerCount(), 2) << Name(encoding);
        const FbxLayerElementUV* uvs = mesh->GetLayer(1)->GetUVs(FbxLayerElement::eTextureDiffuse);
        ASSERT_NE(uvs, nullptr) << Name(encoding);
        // The count field says 4 but the list holds three pairs; the element takes what is there.
        EXPECT_EQ(uvs->GetDirectArray().GetCount(), 3) << Name(encoding);
        std::vector<int> ids;
        for (int i = 0; i < uvs->GetIndexArray().GetCount(); ++i)
            ids.push_back(uvs->GetIndexArray().GetAt(i));
        // There are nine corners and nine ids. Valid are 0 to 2, so the fifth id, 3, and the
        // sixth, -1, become 0, and the others stay as written. No index left in the element points
        // outside its three UVs.
        EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 2, 0, 0, 0, 2, 1})) << Name(encoding);
        // The textures of the geometry layer join layer 0's material; the
        // polygon whose id names no texture shows the material alone.
        const std::vector<std::string> looks = PolygonLooks(*run.node);
        // Checked before the entries are compared, as the list has one entry for each polygon and
        // the next lines index up to 2.
        ASSERT_EQ(looks.size(), 3u) << Name(encoding);
        EXPECT_EQ(looks[0], looks[1]) << Name(encoding);
        EXPECT_NE(looks[0], looks[2]) << Name(encoding);
    }
}

TEST(Fbx5Meshes, GeometryLayersFillTheIndicesTheyLackWithinTheFilesAllowance) {
    // Layers that give no texture or UV ids over a large mesh: each would
    // fill an index array of the mesh's whole length, though the file
    // holds none of it.
    const int points = 100000;
    // One filled UV index array is 100000 ints or 400000 bytes, so 200 layers would take 80
    // million bytes from a file that describes each layer in a few values.
    const int layers = 200;
    // 100000 / 3 gives 33333 triangles and leaves the last point unused. The first triangle is
    // written 0, 1, -3, as ~2 is -3.
    std::vector<int32_t> triangles;
    for (int p = 0; p < points / 3; ++p)
        triangles.insert(triangles.end(), {3 * p, 3 * p + 1, ~(3 * p + 2)});
    // Zlib shrinks the 300000 equal coordinates to very little, which keeps the file small against
    // the mesh it describes. That matters because the allowance is derived from the file size.
    std::vector<Record> fields = {
        {"Vertices", {Value::ArrayF64(std::vector<double>(3 * points, 0.0), fbxtest::ArrayEncoding::Zlib)}},
        {"PolygonVertexIndex", {Value::ArrayI32(triangles, fbxtest::ArrayEncoding::Zlib)}},
        NestedTexture("Wood")};
    // Each layer has a single UV pair and no UVId, so the reader has to make up the indices
    // itself.
    for (int l = 0; l < layers; ++l)
        fields.push_back(Block("GeometryLayer", {},
                               {Block("LayerTextureInfo", {},
                                      {{"TextureMode", {I(6)}},
                                       {"UVMode", {I(4)}},
                                       {"UVCount", {I(1)}},
                                       {"UV", Doubles({0.5, 0.5})}})}));
    for (Encoding encoding : kEncodings) {
        OneMesh run;
        const std::string path = WriteFile("layers", {OldModel("Cube", fields)}, encoding);
        // Calls the base's Read by its qualified name, since OneMesh's own Read hides it. The path
        // is needed afterwards for the file size.
        ASSERT_TRUE(run.SceneRead::Read(path)) << Name(encoding);
        FbxMesh* mesh = run.Node("Cube")->GetMesh();
        ASSERT_NE(mesh, nullptr);
        // Layers past the allowance are still created and keep their UV element; what they lack is
        // the filled index array.
        ASSERT_EQ(mesh->GetLayerCount(), layers + 1) << Name(encoding);
        uint64_t entries = 0;
        int filled = 0;
        // Starts at 1 because layer 0 belongs to the mesh itself and not to a GeometryLayer block.
        for (int l = 1; l <= layers; ++l) {
            // (The layers' textures go to the materials their polygons show.)
            const FbxLayerElementUV* uvs = mesh->GetLayer(l)->GetUVs(FbxLayerElement::eTextureDiffuse);
            ASSERT_NE(uvs, nullptr) << l;
            const int uvIds = uvs->GetIndexArray().GetCount();
            // A layer within the allowance has every index; past it, only those the file gives.
            EXPECT_TRUE(uvIds == 0 || uvIds == points) << l;
            // The comparison adds 1 for a filled layer and 0 for an empty one.
            filled += uvIds == points;
            entries += static_cast<uint64_t>(uvIds);
        }
        // The two bounds belong together: some layers must be filled, so that the limit does not
        // strike at once, and some must not, so that the limit is seen to work.
        EXPECT_GT(filled, 2) << Name(encoding);
        EXPECT_LT(filled, layers) << Name(encoding);
        const uint64_t fileSize = std::filesystem::file_size(std::filesystem::u8path(path));
        // The entries are turned into bytes to compare them with the allowance. The sum covers the
        // UV indices that are left in the layers and nothing else the read decoded.
        EXPECT_LE(entries * sizeof(int), FbxIODecodeBudget::LimitForFileSize(fileSize)) << Name(encoding);
        // The read succeeded, so the message in the status is how a caller learns that indices
        // were left out.
        EXPECT_NE(std::string(run.Status().GetErrorString()).find("geometry layer"), std::string::npos)
            << run.Status().GetErrorString();
    }
}

// Old-layout UV fields fill layer 0's diffuse UV element whether or not
// the mesh nests textures; a mesh with neither gets no element.
TEST(Fbx5Meshes, OldUVsComeWithOrWithoutNestedTextures) {
    // Six pairs for the six corners of two triangles. The mapping is written as ByPolygon, yet the
    // test expects the element to be mapped by polygon vertex.
    const Record uvInfo = Block("GeometryUVInfo", {},
                                {{"MappingInformationType", {S("ByPolygon")}},
                                 {"TextureUV", Doubles({0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0.5, 0.25, 0.25})}});
    struct Case {
        bool textured, uvFields;
    };
    // The combination of a texture without UV fields is not among the cases; the two flags are
    // varied to show that the UVs do not depend on the texture.
    const Case cases[] = {{true, true}, {false, true}, {false, false}};
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(Name(encoding)) + (c.textured ? ", textured" : ", untextured") +
                         (c.uvFields ? ", UV fields" : ", no UV fields"));
            std::vector<Record> fields = {{"Vertices", Doubles(kQuad)},
                                          {"PolygonVertexIndex", Ints({0, 1, -3, 2, 3, -1})}};
            if (c.textured)
                fields.push_back(NestedTexture("Wood"));
            if (c.uvFields)
                fields.push_back(uvInfo);
            OneMesh run;
            FbxMesh* mesh = run.Read(fields, encoding);
            ASSERT_NE(mesh, nullptr);
            const FbxLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs(FbxLayerElement::eTextureDiffuse);
            // Has to stop the test on a mismatch, as the checks below go through the pointer.
            ASSERT_EQ(uvs != nullptr, c.uvFields || c.textured);
            if (!c.uvFields)
                continue;
            EXPECT_EQ(uvs->GetMappingMode(), FbxLayerElement::eByPolygonVertex);
            EXPECT_EQ(uvs->GetReferenceMode(), FbxLayerElement::eIndexToDirect);
            ASSERT_EQ(uvs->GetDirectArray().GetCount(), 6);
            // The fifth pair is the first whose values differ from the corners of the square, so
            // it shows that the list was read in order and past the fourth pair.
            EXPECT_EQ(uvs->GetDirectArray().GetAt(4)[0], 0.5);
            // Without indices they are the identity.
            ASSERT_EQ(uvs->GetIndexArray().GetCount(), 6);
            // The last index is compared as well as the count, because an array of six zeros would
            // pass the count alone.
            EXPECT_EQ(uvs->GetIndexArray().GetAt(5), 5);
        }
}

TEST(Fbx5Meshes, OldGeometryCompletesItsLayerTexturesFromTheListOnly) {
    // Version 123 meshes fill direct arrays up to the ids their layers use;
    // an id past the texture list adds nothing (no texture stands there,
    // and filling up to it would take gigabytes).
    auto layerInfo = [](int id) {
        return Block("GeometryLayer", {},
                     {Block("LayerTextureInfo", {}, {{"TextureMode", {I(2)}}, {"TextureId", {I(id)}}})});
    };
    // The layers use ids 1 and 0, both within the list of two textures. The mesh's own TextureId
    // list pairs the valid 1 with 0x7FFFFFFE, which is 2147483646, so an array grown to reach that
    // id would need over two billion entries.
    const std::vector<Record> fields = {
        {"GeometryVersion", {I(123)}},
        {"Vertices", Doubles(kQuad)},
        {"PolygonVertexIndex", Ints({0, 1, 2, -4})},
        NestedTexture("Wood"),
        NestedTexture("Stone"),
        layerInfo(1),
        layerInfo(0),
        {"TextureId", Ints({1, 0x7FFFFFFE})},
    };
    for (Encoding encoding : kEncodings) {
        OneMesh run;
        FbxMesh* mesh = run.Read(fields, encoding);
        ASSERT_NE(mesh, nullptr) << Name(encoding);
        // The mesh's own layer and one for each of the two GeometryLayer blocks.
        EXPECT_EQ(mesh->GetLayerCount(), 3) << Name(encoding);
        // Still the two nested textures: completing the arrays neither copied a texture nor added
        // one for the id past the list.
        EXPECT_EQ(run.scene->GetTextureCount(), 2) << Name(encoding);
    }
}

TEST(Fbx5Meshes, LaterLayoutElementsBindToTheLayersThatNameThem) {
    // Both UV elements made by this are numbered 0 in the file. The layers below ask for 0 and 1
    // and get different elements, so an element is found by its place among those of its type and
    // not by the number it carries.
    auto uvElement = [](const std::vector<double>& uvs) {
        return Block("LayerElementUV", {I(0)},
                     {{"Version", {I(101)}},
                      {"Name", {S("Set::Main")}},
                      {"MappingInformationType", {S("ByPolygonVertex")}},
                      {"ReferenceInformationType", {S("Direct")}},
                      {"UV", Doubles(uvs)}});
    };
    // The version is the one difference between the two normal elements, and it decides whether
    // the name is taken. ByEdge is a mapping the reader does not know.
    auto normalElement = [](int version) {
        return Block("LayerElementNormal", {I(0)},
                     {{"Version", {I(version)}},
                      {"Name", {S("Shading")}},
                      {"MappingInformationType", {S("ByEdge")}},
                      {"Normals", Doubles({0, 0, 1, 0, 0, 1, 0, 0, 1})}});
    };
    // Lists which element of each type the layer is to use; TypedIndex is the place of the element
    // among those of its type.
    auto layer = [](int index, std::vector<std::pair<const char*, int>> elements) {
        std::vector<Record> body = {{"Version", {I(100)}}};
        for (const auto& e : elements)
            body.push_back(
                Block("LayerElement", {}, {{"Type", {S(e.first)}}, {"TypedIndex", {I(e.second)}}}));
        return Block("Layer", {I(index)}, body);
    };
    // The normals are bound crosswise: layer 0 names normal element 1 and layer 1 names element 0,
    // so binding by order alone would fail. The layer numbers jump from 1 to 3, which tests a gap.
    const Record model =
        Object("Model", "Cube", "Mesh",
               {{"Version", {I(232)}},
                {"Vertices", Doubles(kQuad)},
                {"PolygonVertexIndex", Ints({0, 1, -3})},
                uvElement({0, 0, 1, 0, 1, 1}),
                uvElement({0.5, 0.5, 0.5, 0.5, 0.5, 0.5}),
                normalElement(100),
                normalElement(101),
                layer(0, {{"LayerElementUV", 0}, {"LayerElementNormal", 1}}),
                layer(1, {{"LayerElementUV", 1}, {"LayerElementNormal", 0}}),
                layer(3, {{"LayerElementUV", 0}, {"LayerElementNormal", 0}, {"LayerElementUV", 1}})});
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        ASSERT_TRUE(run.Read(WriteFile(
            "layers",
            LaterLayout({"Model"}, {model}, {Connections({Connect({"OO", "Model::Cube", "Model::Scene"})})}),
            encoding)));
        FbxMesh* mesh = run.Node("Cube")->GetMesh();
        ASSERT_NE(mesh, nullptr);
        // Layer 3 made one layer more, bound to nothing, whatever number of
        // elements its block lists.
        ASSERT_EQ(mesh->GetLayerCount(), 3) << Name(encoding);
        // The elements named by the block of layer 3 must not end up in the layer that was made,
        // so both kinds are checked for null.
        EXPECT_EQ(mesh->GetLayer(2)->GetUVs(FbxLayerElement::eTextureDiffuse), nullptr) << Name(encoding);
        EXPECT_EQ(mesh->GetLayer(2)->GetNormals(), nullptr) << Name(encoding);
        const FbxLayerElementUV* first = mesh->GetLayer(0)->GetUVs(FbxLayerElement::eTextureDiffuse);
        const FbxLayerElementUV* second = mesh->GetLayer(1)->GetUVs(FbxLayerElement::eTextureDiffuse);
        // Both pointers are needed below, so the test ends here when either layer was left without
        // its UVs.
        ASSERT_TRUE(first && second) << Name(encoding);
        // The second pair tells the elements apart: it starts with 1 in the first one and with 0.5
        // in the other.
        EXPECT_EQ(first->GetDirectArray().GetAt(1)[0], 1.0) << Name(encoding);
        EXPECT_EQ(second->GetDirectArray().GetAt(1)[0], 0.5) << Name(encoding);
        // The file has "Set::Main"; the part up to the double colon is taken off.
        EXPECT_STREQ(first->GetName(), "Main") << Name(encoding);
        const FbxLayerElementNormal* named = mesh->GetLayer(0)->GetNormals();
        const FbxLayerElementNormal* unnamed = mesh->GetLayer(1)->GetNormals();
        ASSERT_TRUE(named && unnamed) << Name(encoding);
        // Layer 0 is bound to the version 101 element and has its name. The version 100 element on
        // layer 1 has the same Name field in the file but stays unnamed.
        EXPECT_STREQ(named->GetName(), "Shading") << Name(encoding);
        EXPECT_STREQ(unnamed->GetName(), "") << Name(encoding);
        // ByEdge ends as no mapping, and the element is bound to its layer all the same.
        EXPECT_EQ(named->GetMappingMode(), FbxLayerElement::eNone) << Name(encoding);
    }
}

// "Index" is what older writers call index-to-direct: colour and UV indices
// are read for both, and only a direct element has none.
TEST(Fbx5Meshes, ColourAndUVIndicesAreReadForBothIndexedReferences) {
    // The model is the same for each reference name, so any difference in the index arrays comes
    // from that name alone.
    for (const char* reference : {"Index", "IndexToDirect", "Direct"}) {
        const bool indexed = std::string(reference) != "Direct";
        // Writes the index field for the direct reference too. An empty index array then shows
        // that the reader ignored the field, not that the file had none. The reference name is
        // captured from the loop.
        auto element = [&](const char* block, const char* dataField, std::vector<double> data,
                           const char* indexField) {
            return Block(block, {I(0)},
                         {{"Version", {I(101)}},
                          {"MappingInformationType", {S("ByPolygonVertex")}},
                          {"ReferenceInformationType", {S(reference)}},
                          {dataField, Doubles(data)},
                          {indexField, Ints({1, 0, 1})}});
        };
        // Three corners share two UVs and two colours through the indices 1, 0, 1. Both elements
        // have to be named by layer 0, or they would not be found on the mesh.
        const Record model = Object(
            "Model", "Cube", "Mesh",
            {{"Version", {I(232)}},
             {"Vertices", Doubles(kQuad)},
             {"PolygonVertexIndex", Ints({0, 1, -3})},
             element("LayerElementUV", "UV", {0, 0, 1, 1}, "UVIndex"),
             element("LayerElementColor", "Colors", {1, 0, 0, 1, 0, 1, 0, 1}, "ColorIndex"),
             Block("Layer", {I(0)},
                   {{"Version", {I(100)}},
                    Block("LayerElement", {}, {{"Type", {S("LayerElementUV")}}, {"TypedIndex", {I(0)}}}),
                    Block("LayerElement", {},
                          {{"Type", {S("LayerElementColor")}}, {"TypedIndex", {I(0)}}})})});
        for (Encoding encoding : kEncodings) {
            const std::string what = std::string(reference) + " " + Name(encoding);
            SceneRead run;
            ASSERT_TRUE(run.Read(WriteFile("indices",
                                           LaterLayout({"Model"}, {model},
                                                       {Connections({Connect({"OO", "Model::Cube", "Model::Scene"})})}),
                                           encoding)))
                << what;
            FbxMesh* mesh = run.Node("Cube")->GetMesh();
            ASSERT_NE(mesh, nullptr) << what;
            const FbxLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs(FbxLayerElement::eTextureDiffuse);
            const FbxLayerElementVertexColor* colors = mesh->GetLayer(0)->GetVertexColors();
            ASSERT_TRUE(uvs && colors) << what;
            // One index for each of the three corners when the reference is indexed, none when it
            // is direct.
            EXPECT_EQ(uvs->GetIndexArray().GetCount(), indexed ? 3 : 0) << what;
            EXPECT_EQ(colors->GetIndexArray().GetCount(), indexed ? 3 : 0) << what;
            // A direct element has an empty index array, so there is nothing to look up in it.
            if (indexed) {
                // Identity indices would start 0, 1, 2. Expecting 1 at place 0, and 1 again at
                // place 2 for the colours, shows that the indices of the file were used and not
                // made up.
                EXPECT_EQ(uvs->GetIndexArray().GetAt(0), 1) << what;
                EXPECT_EQ(colors->GetIndexArray().GetAt(2), 1) << what;
            }
        }
    }
}

TEST(Fbx5Meshes, ModeNamesOfTheLayerElements) {
    // Each name goes through all three lookups, so a name of one kind also has to give 0 in the
    // other two. Unknown names such as Screen, the empty string and ByEdge give 0 everywhere.
    // Index and IndexToDirect keep separate values, 1 and 2, although the elements read their
    // indices for both.
    const struct {
        const char* name;
        int mapping, reference, blend;
    } cases[] = {{"ByVertice", 1, 0, 0},     {"ByPolygonVertex", 2, 0, 0},
                 {"ByPolygon", 3, 0, 0},     {"AllSame", 5, 0, 0},
                 {"ByEdge", 0, 0, 0},        {"Index", 0, 1, 0},
                 {"IndexToDirect", 0, 2, 0}, {"Add", 0, 0, 1},
                 {"Modulate", 0, 0, 2},      {"Modulate2", 0, 0, 3},
                 {"Over", 0, 0, 4},          {"MaxBlend", 0, 0, 31},
                 {"Screen", 0, 0, 0},        {"", 0, 0, 0}};
    for (const auto& c : cases) {
        // The lookups are static, so the table is checked without a reader or a file. The expected
        // values are plain numbers, so a change to the values behind the names shows up here.
        EXPECT_EQ(FbxFormat5Reader::MappingModeFromName(c.name), c.mapping) << c.name;
        EXPECT_EQ(FbxFormat5Reader::ReferenceModeFromName(c.name), c.reference) << c.name;
        EXPECT_EQ(FbxFormat5Reader::BlendModeFromName(c.name), c.blend) << c.name;
    }
}
