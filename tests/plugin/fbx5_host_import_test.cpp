// A textured 5.x cube in each layout and encoding, imported along the whole
// road into the stand-in host: faces, face materials, the material's
// colour and texture file, and the texture coordinates of each corner.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cvapi/cv_api.h"
#include "fbx/core/manager.h"
#include "fbx/core/path_utils.h"
#include "fbx/import/io_settings.h"
#include "host/module/cvhost_document_api.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"
#include "tests/fbx5/fbx5_test_files.h"
#include "tests/support/host_document.h"

using namespace fbx;
using namespace fbx::test5;
using ondrel::OndrelPlugin;

namespace {

// The quad as two triangles; its UVs per corner of the triangles.
const std::vector<double> kQuad = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
// A negative entry closes a polygon and stands for -n - 1: -3 is point 2 and -4 is point 3, which
// gives the triangles 0 1 2 and 0 2 3.
const std::vector<int> kTriangles = {0, 1, -3, 0, 2, -4};
// Four (u, v) pairs, one for each corner of the square.
const std::vector<double> kUVs = {0, 0, 1, 0, 1, 1, 0, 1};
// One index per triangle corner, in the order of kTriangles but without negative end marks; each
// counts pairs in kUVs, not single numbers.
const std::vector<int> kUVIndices = {0, 1, 2, 0, 2, 3};

// Material and texture sit inside the model here, so no connections are needed. The image path is
// reached in two steps: the texture names Video::Wood as its media, and the clip of that name
// holds the file name. Changing one of the two names alone would cut the texture off from its
// image.
std::vector<Record> OldLayoutFile(const std::string& image) {
    return {
        Block(
            "Media", {},
            {Block("Video", {},
                   {Block("Video", {S("Video::Wood")}, {{"Type", {S("Clip")}}, {"Filename", {S(image)}}})})}),
        OldModel("Cube", {Block("Material", {S("Material::Red")}, {{"Diffuse", Doubles({1, 0, 0})}}),
                          Block("Texture", {S("Texture::Grain")}, {{"Media", {S("Video::Wood")}}}),
                          {"Vertices", Doubles(kQuad)},
                          {"PolygonVertexIndex", Ints(kTriangles)},
                          {"MaterialAssignation", {S("AllSame")}},
                          {"Materials", Ints({0})},
                          Block("GeometryUVInfo", {},
                                {{"MappingInformationType", {S("ByPolygon")}},
                                 {"TextureUV", Doubles(kUVs)},
                                 {"TextureVertexIndex", Ints(kUVIndices)}})}),
    };
}

// The same cube with material and texture as objects of their own. The mesh holds only indices in
// its layer elements; the connections at the end say which objects belong to the cube.
std::vector<Record> LaterLayoutFile(const std::string& image) {
    // Puts the version, mapping and reference records ahead of the element's own data. Mapping
    // defaults to one entry for the whole mesh; the UVs override it with one per polygon corner.
    auto element = [](const char* name, std::vector<Record> data, const char* mapping = "AllSame") {
        std::vector<Record> body = {{"Version", {I(101)}},
                                    {"MappingInformationType", {S(mapping)}},
                                    {"ReferenceInformationType", {S("IndexToDirect")}}};
        for (Record& r : data)
            body.push_back(std::move(r));
        return Block(name, {I(0)}, body);
    };
    // The typed index 0 matches the number each element block carries, which is how the layer
    // finds its element.
    auto bind = [](const char* type) {
        return Block("LayerElement", {}, {{"Type", {S(type)}}, {"TypedIndex", {I(0)}}});
    };
    const Record model = Object(
        "Model", "Cube", "Mesh",
        {{"Version", {I(232)}},
         {"Vertices", Doubles(kQuad)},
         {"PolygonVertexIndex", Ints(kTriangles)},
         element("LayerElementMaterial", {{"Materials", Ints({0})}}),
         element("LayerElementTexture", {{"BlendMode", {S("Modulate")}}, {"TextureId", Ints({0})}}),
         element("LayerElementUV", {{"UV", Doubles(kUVs)}, {"UVIndex", Ints(kUVIndices)}}, "ByPolygonVertex"),
         Block("Layer", {I(0)},
               {{"Version", {I(100)}},
                bind("LayerElementMaterial"),
                bind("LayerElementTexture"),
                bind("LayerElementUV")})});
    // Each connection names the child first, then its parent. The names must match those of the
    // objects above, or the material and texture would not reach the cube and index 0 in its
    // elements would have nothing to point at.
    return LaterLayout(
        {"Model", "Material", "Texture"},
        {model,
         Object("Material", "Red", "",
                {{"Version", {I(102)}},
                 Block("Properties", {}, {{"Version", {I(100)}}, {"DiffuseColor", Doubles({1, 0, 0})}})}),
         Object("Texture", "Grain", "", {{"TextureName", {S("Texture::Grain")}}, {"FileName", {S(image)}}})},
        {Connections({Connect({"OO", "Model::Cube", "Model::Scene"}),
                      Connect({"OO", "Material::Red", "Model::Cube"}),
                      Connect({"OO", "Texture::Grain", "Model::Cube"})})});
}

using testsupport::FaceUVs;

} // namespace

TEST(Fbx5HostImport, ATexturedCubeOfEachLayoutReachesTheHost) {
    ASSERT_TRUE(ondrel::BindHostFunctions(CVHOST_MODULE_PATH));
    // The file exists but holds the text "wood" instead of a picture; only its path is compared
    // below.
    const std::string image = fbxtest::WriteTempFile("fbx5/host/wood.png", std::string("wood"));
    struct Case {
        const char* what;
        std::vector<Record> top;
    };
    const Case cases[] = {{"old layout", OldLayoutFile(image)}, {"later layout", LaterLayoutFile(image)}};
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            // Names layout and encoding in each failure message. A failing ASSERT leaves the whole
            // test, so later combinations are then not run.
            const std::string what = std::string(c.what) + ", " + Name(encoding);
            const std::string path = WriteFile("host", c.top, encoding);
            testsupport::HostDocument doc;
            EXPECT_EQ(OndrelPlugin::RunImport(path.c_str(), doc, &OndrelPlugin::LoadFbxFile), CV_TRUE)
                << what;
            CVObjHandle cube = nullptr;
            // Looked up by name because the cube is not the only object: the scene's root comes
            // over as an object too.
            for (int i = 0; i < CVDoc_GetObjectCount(doc); ++i)
                if (std::string(CVObj_GetName(CVDoc_GetObject(doc, i))) == "Cube")
                    cube = CVDoc_GetObject(doc, i);
            ASSERT_NE(cube, nullptr) << what;
            // The two triangles share two points, so four vertices arrive and not six.
            EXPECT_EQ(CVObj_GetVertexCount(cube), 4) << what;
            ASSERT_EQ(CVObj_GetFaceCount(cube), 2) << what;
            ASSERT_EQ(CVDoc_GetMaterialCount(doc), 1) << what;
            CVMatHandle material = CVDoc_GetMaterial(doc, 0);
            EXPECT_STREQ(CVMat_GetName(material), "Red") << what;
            // Old-layout materials name their colours; later ones keep
            // animatable values in their takes.
            if (std::string(c.what) == "old layout") {
                std::array<float, 3> rgb{};
                CVMat_GetColor(material, rgb.data());
                EXPECT_EQ(rgb[1], 0.0f) << what;
            }
            // Both sides go through Clean, so that only the place counts and not the way the path
            // is spelled.
            EXPECT_EQ(FbxPathUtils::Clean(CVMat_GetTextureName(material)), FbxPathUtils::Clean(image))
                << what;
            for (int face = 0; face < 2; ++face) {
                // The face holds an index into the document's materials; it is resolved to a
                // handle to show that both triangles use the one material.
                EXPECT_EQ(CVDoc_GetMaterial(doc, CVObj_GetFaceMaterial(cube, face)), material) << what;
                // Corners reversed, v flipped: the first triangle's (0,0),
                // (1,0), (1,1) comes as (1,0), (1,1), (0,1).
                const std::vector<std::array<float, 2>> uvs = FaceUVs(cube, face);
                // Must stop the test on a wrong size, since the elements are read by index below.
                ASSERT_EQ(uvs.size(), 3u) << what;
                if (face == 0) {
                    EXPECT_EQ(uvs[0], (std::array<float, 2>{1, 0})) << what;
                    EXPECT_EQ(uvs[1], (std::array<float, 2>{1, 1})) << what;
                    EXPECT_EQ(uvs[2], (std::array<float, 2>{0, 1})) << what;
                }
            }
        }
}

// An old-layout mesh without nested textures keeps the UVs its fields give.
TEST(Fbx5HostImport, AnUntexturedOldLayoutMeshKeepsItsUVs) {
    // Each test binds the host functions itself, so it can run alone or in any order.
    ASSERT_TRUE(ondrel::BindHostFunctions(CVHOST_MODULE_PATH));
    // No material, texture or assignment records, only the shape and its UV block, so the UVs
    // cannot depend on a texture being there.
    const std::vector<Record> top = {
        OldModel("Plain", {{"Vertices", Doubles(kQuad)},
                           {"PolygonVertexIndex", Ints(kTriangles)},
                           Block("GeometryUVInfo", {},
                                 {{"MappingInformationType", {S("ByPolygon")}},
                                  {"TextureUV", Doubles(kUVs)},
                                  {"TextureVertexIndex", Ints(kUVIndices)}})})};
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        // A new document for each encoding, so the counts below start from nothing.
        testsupport::HostDocument doc;
        EXPECT_EQ(OndrelPlugin::RunImport(WriteFile("host_plain", top, encoding).c_str(), doc,
                                          &OndrelPlugin::LoadFbxFile),
                  CV_TRUE);
        // The root comes first and the mesh below it second, hence two objects and index 1 for the
        // mesh.
        ASSERT_EQ(CVDoc_GetObjectCount(doc), 2);
        CVObjHandle plain = CVDoc_GetObject(doc, 1);
        ASSERT_EQ(CVObj_GetFaceCount(plain), 2);
        EXPECT_EQ(CVDoc_GetMaterialCount(doc), 0);
        const std::vector<std::array<float, 2>> first = {{1, 0}, {1, 1}, {0, 1}};
        // The second triangle's (0,0), (1,1), (0,1) reversed is (0,1), (1,1), (0,0); with v turned
        // into 1 - v that gives (0,0), (1,0), (0,1).
        const std::vector<std::array<float, 2>> second = {{0, 0}, {1, 0}, {0, 1}};
        EXPECT_EQ(FaceUVs(plain, 0), first);
        EXPECT_EQ(FaceUVs(plain, 1), second);
    }
}
