// Twelve files of the corpus along the whole import road into the stand-in
// host, each compared with the host document worked out from the file's own
// records: the node transforms, the scene's axes and unit, the polygons
// reversed, the UVs of the set named last with v flipped, the colours, the
// face materials, the material values and the texture names. Files of
// several writers, versions and both encodings: n-gons, several UV and
// colour sets, geometric transforms, a Z-up scene, scenes in metres and in
// millimetres.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cvapi/cv_api.h"
#include "fbx/core/manager.h"
#include "fbx/core/path_utils.h"
#include "fbx/import/io_settings.h"
#include "fbx/scene/scene.h"
#include "host/module/cvhost_document_api.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/host_document.h"

namespace {

using Point = std::array<double, 3>;
using UV = std::array<double, 2>;

struct Face {
    std::vector<int> points;
    int material = -1;
    std::vector<UV> uvs;
    std::vector<uint32_t> colors;
};

struct Object {
    std::string name;
    int depth = 0;
    std::vector<Point> vertices;
    std::vector<Face> faces;
};

struct Material {
    std::string name;
    int shader = 0;
    Point color{};
    double diffuse = 0, ambient = 0, emission = 0, specular = 0, power = 0, alpha = 0;
    std::string texture, alphaTexture;
};

struct Document {
    bool imported = false;
    std::vector<Object> objects;
    std::vector<Material> materials;
};

constexpr const char kMediaFolderOption[] = "Import|IncludeGrp|EmbedTexture|EmbededMediaFolder";

// Media the files carry are written into the test's own folder, never
// beside the corpus files.
bool Load(const char* fileName, fbx::FbxManager& manager, fbx::FbxScene& scene) {
    manager.GetIOSettings()->SetStringProp(kMediaFolderOption, fbxtest::TempDir());
    return ondrel::OndrelPlugin::LoadFbxFile(fileName, manager, scene);
}

Document Import(const std::string& name) {
    Document document;
    if (!ondrel::BindHostFunctions(CVHOST_MODULE_PATH))
        return document;
    testsupport::HostDocument doc;
    const std::string path = std::string(ONDREL_CORPUS_DIR) + "/real/" + name;
    document.imported = ondrel::OndrelPlugin::RunImport(path.c_str(), doc, &Load) == CV_TRUE;
    for (int i = 0; i < CVDoc_GetObjectCount(doc); ++i) {
        CVObjHandle handle = CVDoc_GetObject(doc, i);
        Object object;
        object.name = CVObj_GetName(handle);
        object.depth = CVObj_GetIntValue(handle, CV_OBJ_DEPTH);
        for (int v = 0; v < CVObj_GetVertexCount(handle); ++v) {
            float p[3];
            CVObj_GetVertex(handle, v, p);
            object.vertices.push_back({p[0], p[1], p[2]});
        }
        for (int f = 0; f < CVObj_GetFaceCount(handle); ++f) {
            Face face;
            const int n = CVObj_GetFacePointCount(handle, f);
            const int* points = CVObj_GetFacePointArray(handle, f);
            face.points.assign(points, points + n);
            face.material = CVObj_GetFaceMaterial(handle, f);
            std::vector<float> coords(2 * static_cast<size_t>(n));
            CVObj_GetFaceCoordinateArray(handle, f, coords.data());
            for (int k = 0; k < n; ++k) {
                face.uvs.push_back({coords[2 * k], coords[2 * k + 1]});
                face.colors.push_back(CVObj_GetFaceVertexColor(handle, f, k));
            }
            object.faces.push_back(face);
        }
        document.objects.push_back(object);
    }
    for (int i = 0; i < CVDoc_GetMaterialCount(doc); ++i) {
        CVMatHandle handle = CVDoc_GetMaterial(doc, i);
        Material material;
        material.name = CVMat_GetName(handle);
        material.shader = CVMat_GetIntValue(handle, CV_MAT_SHADER);
        float rgb[3];
        CVMat_GetColor(handle, rgb);
        material.color = {rgb[0], rgb[1], rgb[2]};
        material.diffuse = CVMat_GetDiffuse(handle);
        material.ambient = CVMat_GetAmbient(handle);
        material.emission = CVMat_GetEmission(handle);
        material.specular = CVMat_GetSpecular(handle);
        material.power = CVMat_GetPower(handle);
        material.alpha = CVMat_GetAlpha(handle);
        material.texture = CVMat_GetTextureName(handle) ? CVMat_GetTextureName(handle) : "";
        material.alphaTexture = CVMat_GetAlphaName(handle) ? CVMat_GetAlphaName(handle) : "";
        document.materials.push_back(material);
    }
    return document;
}

// Vertex positions within `tolerance` (the host keeps floats; the files'
// rotations of -90 degrees are off by a few millionths of a degree).
void ExpectVertices(const Object& object, const std::vector<Point>& expected, double tolerance) {
    ASSERT_EQ(object.vertices.size(), expected.size()) << object.name;
    for (size_t i = 0; i < expected.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(object.vertices[i][k], expected[i][k], tolerance) << object.name << " vertex " << i;
}

void ExpectFaces(const Object& object, const std::vector<std::vector<int>>& expected) {
    ASSERT_EQ(object.faces.size(), expected.size()) << object.name;
    for (size_t f = 0; f < expected.size(); ++f)
        EXPECT_EQ(object.faces[f].points, expected[f]) << object.name << " face " << f;
}

void ExpectUVs(const Face& face, const std::vector<UV>& expected, double tolerance = 1e-6) {
    ASSERT_EQ(face.uvs.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(face.uvs[k][0], expected[k][0], tolerance) << "corner " << k;
        EXPECT_NEAR(face.uvs[k][1], expected[k][1], tolerance) << "corner " << k;
    }
}

void ExpectFaceMaterials(const Object& object, const std::vector<int>& expected) {
    ASSERT_EQ(object.faces.size(), expected.size()) << object.name;
    for (size_t f = 0; f < expected.size(); ++f)
        EXPECT_EQ(object.faces[f].material, expected[f]) << object.name << " face " << f;
}

void ExpectMaterial(const Material& got, const Material& want) {
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.shader, want.shader) << want.name;
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got.color[k], want.color[k], 1e-5) << want.name;
    EXPECT_NEAR(got.diffuse, want.diffuse, 1e-5) << want.name;
    EXPECT_NEAR(got.ambient, want.ambient, 1e-5) << want.name;
    EXPECT_NEAR(got.emission, want.emission, 1e-5) << want.name;
    EXPECT_NEAR(got.specular, want.specular, 1e-5) << want.name;
    EXPECT_NEAR(got.power, want.power, 1e-4) << want.name;
    EXPECT_NEAR(got.alpha, want.alpha, 1e-5) << want.name;
    EXPECT_EQ(got.texture, want.texture) << want.name;
    EXPECT_EQ(got.alphaTexture, want.alphaTexture) << want.name;
}

// A texture name as the file holds it: the writer's folder on its drive,
// then `tail`. Checked here, then left out of the material's comparison.
void ExpectTextureAsHeld(Material& material, const std::string& head, const std::string& tail) {
    EXPECT_EQ(material.texture.substr(0, head.size()), head) << material.texture;
    ASSERT_GE(material.texture.size(), tail.size());
    EXPECT_EQ(material.texture.substr(material.texture.size() - tail.size()), tail) << material.texture;
    material.texture.clear();
}

std::vector<std::vector<int>> Reversed(std::vector<std::vector<int>> polygons) {
    for (std::vector<int>& p : polygons)
        std::reverse(p.begin(), p.end());
    return polygons;
}

// The host's material defaults for what a material class does not have.
constexpr double kHostPower = 5.0;

// The polygons of the unit cube that the writer of the "appa" files writes:
// PolygonVertexIndex 0,1,3,-3, 2,3,5,-5, 4,5,7,-7, 6,7,1,-1, 1,7,5,-4, 6,0,2,-5.
const std::vector<std::vector<int>> kUnitCubePolygons = {{0, 1, 3, 2}, {2, 3, 5, 4}, {4, 5, 7, 6},
                                                         {6, 7, 1, 0}, {1, 7, 5, 3}, {6, 0, 2, 4}};

} // namespace

// Y up, front +Z, centimetres: no conversion. Three UV sets on layers 0, 1
// and 2: "Row", named last, decides the host's coordinates.
TEST(Fbx7CorpusDocuments, SeveralUVSetsInAnAsciiFile) {
    const Document d = Import("appa_uv_sets_7500_ascii.fbx");
    ASSERT_TRUE(d.imported);
    ASSERT_EQ(d.objects.size(), 2u);
    EXPECT_EQ(d.objects[0].name, "RootNode");
    const Object& cube = d.objects[1];
    EXPECT_EQ(cube.name, "pCube1");
    EXPECT_EQ(cube.depth, 1);
    ExpectVertices(cube,
                   {{-0.5, -0.5, 0.5},
                    {0.5, -0.5, 0.5},
                    {-0.5, 0.5, 0.5},
                    {0.5, 0.5, 0.5},
                    {-0.5, 0.5, -0.5},
                    {0.5, 0.5, -0.5},
                    {-0.5, -0.5, -0.5},
                    {0.5, -0.5, -0.5}},
                   1e-6);
    ExpectFaces(cube, Reversed(kUnitCubePolygons));
    // "Row" pairs 17, 1, 20, 22 of polygon 0 are (0, 0), (1, 0), (1, 1), (0, 1).
    const std::vector<std::vector<UV>> uvs = {
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{2, 0}, {2, 1}, {1, 1}, {1, 0}}, {{2, 0}, {3, 0}, {3, 1}, {2, 1}},
        {{4, 0}, {4, 1}, {3, 1}, {3, 0}}, {{5, 0}, {5, 1}, {4, 1}, {4, 0}}, {{6, 0}, {6, 1}, {5, 1}, {5, 0}}};
    for (size_t f = 0; f < uvs.size(); ++f)
        ExpectUVs(cube.faces[f], uvs[f], 1e-6);
    ExpectFaceMaterials(cube, {0, 0, 0, 0, 0, 0});
    ASSERT_EQ(d.materials.size(), 1u);
    // Lambert: diffuse (0.5, 0.5, 0.5) x 0.8; no specular or shininess of its own.
    ExpectMaterial(d.materials[0], {"lambert1", 2, {1, 1, 1}, 0.4, 0, 0, 0, kHostPower, 1, "", ""});
}

// A writer's release 2.72: metres (unit factor 100) with -X and -Z as coordinate and
// front axes, the node rotated -90 degrees about X. A point (x, y, z) of
// the mesh lands at (-x, z, y) x 1000 millimetres.
TEST(Fbx7CorpusDocuments, AScaledAndTurnedBinaryFileInMetres) {
    const Document d = Import("blender_272_cube_7400_binary.fbx");
    ASSERT_TRUE(d.imported);
    ASSERT_EQ(d.objects.size(), 2u);
    const Object& cube = d.objects[1];
    EXPECT_EQ(cube.name, "Cube");
    // Vertices -1,-1,-1, -1,1,-1, 1,1,-1, 1,-1,-1, -1,-1,1, -1,1,1, 1,1,1, 1,-1,1.
    ExpectVertices(cube,
                   {{1000, -1000, -1000},
                    {1000, -1000, 1000},
                    {-1000, -1000, 1000},
                    {-1000, -1000, -1000},
                    {1000, 1000, -1000},
                    {1000, 1000, 1000},
                    {-1000, 1000, 1000},
                    {-1000, 1000, -1000}},
                   1e-3);
    // PolygonVertexIndex 4,5,1,-1, 5,6,2,-2, 6,7,3,-3, 7,4,0,-4, 0,1,2,-4, 7,6,5,-5.
    ExpectFaces(
        cube, Reversed({{4, 5, 1, 0}, {5, 6, 2, 1}, {6, 7, 3, 2}, {7, 4, 0, 3}, {0, 1, 2, 3}, {7, 6, 5, 4}}));
    ExpectFaceMaterials(cube, {-1, -1, -1, -1, -1, -1});
    EXPECT_TRUE(d.materials.empty());
}

// Its release 3.4, Z up (front -Y): a point (x, y, z) of the scene lands at
// (x, z, -y), centimetres kept. The cube: translation (0, 100, 100), scale
// 100; below it the cone: translation (0, 0, 3.5), rotation -180 about Y,
// scale (1, 1, 0.5), with an octagon for its base.
TEST(Fbx7CorpusDocuments, AZUpSceneWithNestedNodesAndAnOctagon) {
    const Document d = Import("blender_340_z_up_7400_binary.fbx");
    ASSERT_TRUE(d.imported);
    ASSERT_EQ(d.objects.size(), 5u);
    const char* names[] = {"RootNode", "Cube", "Cone", "Light", "Camera"};
    const int depths[] = {0, 1, 2, 1, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d.objects[i].name, names[i]);
        EXPECT_EQ(d.objects[i].depth, depths[i]);
    }
    const Object& cube = d.objects[1];
    // (x, y, z) -> (100x, 100z + 100, -100y - 100).
    ExpectVertices(cube,
                   {{100, 300, -200},
                    {100, 100, -200},
                    {100, 300, 0},
                    {100, 100, 0},
                    {-100, 300, -200},
                    {-100, 100, -200},
                    {-100, 300, 0},
                    {-100, 100, 0}},
                   1e-3);
    ExpectFaces(
        cube, Reversed({{0, 4, 6, 2}, {3, 2, 6, 7}, {7, 6, 4, 5}, {5, 1, 3, 7}, {1, 0, 2, 3}, {5, 4, 0, 1}}));
    // UV pairs 13, 3, 11, 4 of polygon 0: (0.625, 0.5), (0.875, 0.5), (0.875, 0.75), (0.625, 0.75).
    ExpectUVs(cube.faces[0], {{0.625, 0.25}, {0.875, 0.25}, {0.875, 0.5}, {0.625, 0.5}});
    ExpectFaceMaterials(cube, {0, 0, 0, 0, 0, 0});

    const Object& cone = d.objects[2];
    // (x, y, z) -> (-100x, 450 - 50z, -100y - 100).
    const double r = 70.710676908493042;
    ExpectVertices(cone,
                   {{0, 500, -200},
                    {-r, 500, -100 - r},
                    {-100, 500, -100},
                    {-r, 500, -100 + r},
                    {0, 500, 0},
                    {r, 500, -100 + r},
                    {100, 500, -100},
                    {r, 500, -100 - r},
                    {0, 400, -100}},
                   2e-3);
    ExpectFaces(cone, Reversed({{0, 8, 1},
                                {1, 8, 2},
                                {2, 8, 3},
                                {3, 8, 4},
                                {4, 8, 5},
                                {5, 8, 6},
                                {0, 1, 2, 3, 4, 5, 6, 7},
                                {6, 8, 7},
                                {7, 8, 0}}));
    EXPECT_EQ(cone.faces[6].material, -1);
    EXPECT_TRUE(d.objects[3].vertices.empty());
    ASSERT_EQ(d.materials.size(), 1u);
    // Phong: diffuse 0.8, ambient factor 0, specular 0.8 x 0.25, shininess 25.
    ExpectMaterial(d.materials[0], {"Material", 3, {1, 1, 1}, 0.8, 0, 0, 0.2, 25, 1, "", ""});
}

// Another writer: an octahedron with a colour per control point and a material per polygon.
TEST(Fbx7CorpusDocuments, VertexColoursByControlPoint) {
    const Document d = Import("zbrush_vertex_color_7500_ascii.fbx");
    ASSERT_TRUE(d.imported);
    ASSERT_EQ(d.objects.size(), 2u);
    const Object& mesh = d.objects[1];
    EXPECT_EQ(mesh.name, "8 Sided");
    ExpectVertices(mesh,
                   {{0, 1.99998998641968, 1.7882450720208e-07},
                    {-0.999989986419678, 1, -5.96046447753906e-08},
                    {0, 0.999999940395355, -0.999989926815033},
                    {0.999989986419678, 1, 1.7882450720208e-07},
                    {0, 1.00135803222656e-05, 1.7882450720208e-07},
                    {0, 1, 0.999989926815033}},
                   1e-6);
    const std::vector<std::vector<int>> faces = {{0, 1, 2}, {3, 0, 2}, {4, 3, 2}, {1, 4, 2},
                                                 {1, 0, 5}, {0, 3, 5}, {3, 4, 5}, {4, 1, 5}};
    ExpectFaces(mesh, faces);
    // Colours 0,1,0 / 1,0,0 / 1,1,0 / 0,1,1 / 1,0,1 / 0,0,1, all opaque, as 0xAABBGGRR.
    const uint32_t colors[] = {0xFF00FF00, 0xFF0000FF, 0xFF00FFFF, 0xFFFFFF00, 0xFFFF00FF, 0xFFFF0000};
    for (size_t f = 0; f < faces.size(); ++f)
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(mesh.faces[f].colors[k], colors[faces[f][k]]) << "face " << f << " corner " << k;
    ExpectUVs(mesh.faces[0], {{0.75, 0.5}, {0.5, 0.5}, {0.625, 0}});
    ExpectUVs(mesh.faces[1], {{1, 0.5}, {0.75, 0.5}, {0.875, 0}});
    ExpectFaceMaterials(mesh, {0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(d.materials.size(), 1u);
    ExpectMaterial(d.materials[0], {"8 Sided", 3, {1, 1, 1}, 0.5, 0.5, 0, 0, 0, 1, "", ""});
}

// A parent with rotation order ZYX and a geometric translation, rotation
// (XYZ) and scaling that its child does not inherit. The host's points are
// parent = T(0.1, 0.2, 0.3) Rx(10) Ry(20) Rz(30) S(1.1, 1.2, 1.3) times the
// geometric T(-0.5, -1, -1.5) Rz(60) Ry(40) Rx(20) S(2, 3, 4) for the
// parent's mesh, and parent times T(0, -1, 0) for the child's.
TEST(Fbx7CorpusDocuments, GeometricTransformsPlaceOnlyTheirOwnMesh) {
    const Document d = Import("synthetic_geometric_transform_7500_ascii.fbx");
    ASSERT_TRUE(d.imported);
    ASSERT_EQ(d.objects.size(), 3u);
    EXPECT_EQ(d.objects[1].name, "Parent");
    EXPECT_EQ(d.objects[2].name, "Child");
    EXPECT_EQ(d.objects[2].depth, 2);
    ExpectVertices(d.objects[1],
                   {{1.6379, -1.7516, -0.81835},
                    {1.0112, 1.2659, -1.02961},
                    {-0.95628, -1.10019, 0.58813},
                    {-0.78236, 1.62131, 0.44111},
                    {-1.96876, -1.95227, -0.74614},
                    {-3.41057, -0.59052, -3.02243},
                    {-0.11907, -3.15876, -3.98999},
                    {-1.70614, -0.65889, -4.6635}},
                   1e-4);
    ExpectVertices(d.objects[2],
                   {{0.72045, -1.68689, 0.44037},
                    {1.61563, -1.08866, 0.21501},
                    {0.15663, -0.69908, 0.82292},
                    {1.05181, -0.10086, 0.59756},
                    {-0.28799, -0.48695, -0.38012},
                    {0.60718, 0.11127, -0.60548},
                    {0.27582, -1.47476, -0.76267},
                    {1.171, -0.87654, -0.98803}},
                   1e-4);
    ExpectFaces(d.objects[1], Reversed(kUnitCubePolygons));
    ExpectFaces(d.objects[2], Reversed(kUnitCubePolygons));
    // One host material per material of each node.
    ASSERT_EQ(d.materials.size(), 2u);
    for (const Material& m : d.materials)
        ExpectMaterial(m, {"lambert1", 2, {1, 1, 1}, 0.4, 0, 0, 0, kHostPower, 1, "", ""});
}

// Release 3.0 of the first writer, metres: pentagon, hexagons and a 32-gon whose points partly coincide.
TEST(Fbx7CorpusDocuments, IrregularNGonsInMetres) {
    const Document d = Import("blender_300_ngon_irregular_7400_binary.fbx");
    ASSERT_TRUE(d.imported);
    ASSERT_EQ(d.objects.size(), 2u);
    const Object& plane = d.objects[1];
    ASSERT_EQ(plane.vertices.size(), 49u);
    // Rotated -90 about X: (x, y, 0) -> (x, 0, -y) x 1000.
    const std::vector<Point> first = {
        {-1000, 0, 1000},           {1000, 0, 1000},
        {-1000, 0, -1000},          {1000, 0, -1000},
        {0, 0, 1864.2914295196533}, {3157.3100090026855, 0, -509.56296920776367}};
    for (size_t i = 0; i < first.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(plane.vertices[i][k], first[i][k], 1e-3) << i;
    std::vector<int> polygon32 = {12};
    for (int i = 13; i <= 42; ++i)
        polygon32.push_back(i);
    polygon32.push_back(11);
    ExpectFaces(plane, Reversed({{0, 1, 3, 4, 2}, {5, 9, 6, 8, 7, 10}, polygon32, {43, 48, 44, 46, 47, 45}}));
    ExpectUVs(plane.faces[0], {{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}});
    ExpectUVs(plane.faces[1], {{0, 0.5}, {0, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0, 1}});
    EXPECT_TRUE(d.materials.empty());
}

// A third writer, millimetres (unit factor 0.1): a sheet of 187 quads,
// scaled by 10, with its diffuse image embedded in the file. The binary
// 7.2 file and the ASCII 7.7 file hold the same scene.
TEST(Fbx7CorpusDocuments, TheSameSceneInBinaryAndAscii) {
    for (const char* name : {"marvelous_quad_7200_binary.fbx", "marvelous_quad_7700_ascii.fbx"}) {
        SCOPED_TRACE(name);
        const Document d = Import(name);
        ASSERT_TRUE(d.imported);
        ASSERT_EQ(d.objects.size(), 2u);
        const Object& sheet = d.objects[1];
        EXPECT_EQ(sheet.name, "marvelous_quad");
        ASSERT_EQ(sheet.vertices.size(), 216u);
        ASSERT_EQ(sheet.faces.size(), 187u);
        const Point v0 = {-319.25138473510742, 151.75227165222168, 200};
        const Point v55 = {-305.25135040283203, 151.75227165222168, 200.00001907348633};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(sheet.vertices[0][k], v0[k], 1e-4);
            EXPECT_NEAR(sheet.vertices[55][k], v55[k], 1e-4);
        }
        EXPECT_EQ(sheet.faces[0].points, (std::vector<int>{55, 65, 1, 0}));
        EXPECT_EQ(sheet.faces[186].points, (std::vector<int>{215, 214, 204, 205}));
        ExpectUVs(sheet.faces[0], {{-0.3052513599395752, 0.8090908825397491},
                                   {-0.3052513599395752, 0.8134759217500687},
                                   {-0.3192513585090637, 0.8134759217500687},
                                   {-0.3192513585090637, 0.8090908825397491}});
        for (const Face& face : sheet.faces)
            EXPECT_EQ(face.material, 0);
        ASSERT_EQ(d.materials.size(), 1u);
        // The embedded diffuse image is written into the file's media folder, which names it.
        Material material = d.materials[0];
        material.texture = fbx::FbxPathUtils::Clean(material.texture);
        const std::string media = fbxtest::TempDir() + fbx::FbxPathUtils::ChangeExtension(name, ".fbm");
        ExpectMaterial(material, {"Material75041",
                                  3,
                                  {1, 1, 1},
                                  1,
                                  0.25713187456130981,
                                  0,
                                  0.5,
                                  28.763238906860352,
                                  1,
                                  fbx::FbxPathUtils::Clean(media + "/marvelous_quad_diffuse_100-1.png"),
                                  ""});
    }
}

// Release 2.93 of the first writer: five textures on five material properties; the host takes
// the diffuse one's file name as the file holds it (the file is not there).
TEST(Fbx7CorpusDocuments, TextureNamesAsTheFileHoldsThem) {
    const Document d = Import("blender_293_textures_7400_binary.fbx");
    ASSERT_TRUE(d.imported);
    ASSERT_EQ(d.objects.size(), 2u);
    // Rotated -90 about X and scaled by 100, centimetres kept: (x, y, z) -> 100 (x, z, -y).
    ExpectVertices(d.objects[1],
                   {{-100, -100, 100},
                    {-100, 100, 100},
                    {-100, -100, -100},
                    {-100, 100, -100},
                    {100, -100, 100},
                    {100, 100, 100},
                    {100, -100, -100},
                    {100, 100, -100}},
                   1e-3);
    ExpectFaces(
        d.objects[1],
        Reversed({{0, 1, 3, 2}, {2, 3, 7, 6}, {6, 7, 5, 4}, {4, 5, 1, 0}, {2, 6, 4, 0}, {7, 3, 1, 5}}));
    ASSERT_EQ(d.materials.size(), 1u);
    Material material = d.materials[0];
    ExpectTextureAsHeld(material, "D:\\Dev\\clean\\", "\\data\\textures\\checkerboard_diffuse.png");
    ExpectMaterial(material, {"Material.001", 3, {1, 1, 1}, 0.8, 0, 0, 0.2, 25, 1, "", ""});
}

// Release 2.79 of the first writer: three colour sets, "RGBCube", "White" and "Black", on
// layers 0 to 2; the last one decides every colour of the host.
TEST(Fbx7CorpusDocuments, SeveralColourSets) {
    const Document d = Import("blender_279_color_sets_7400_binary.fbx");
    ASSERT_TRUE(d.imported);
    ASSERT_EQ(d.objects.size(), 2u);
    const Object& cube = d.objects[1];
    ASSERT_EQ(cube.faces.size(), 6u);
    for (const Face& face : cube.faces)
        EXPECT_EQ(face.colors, (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}));
    EXPECT_NEAR(cube.vertices[0][0], -50, 1e-3);
    EXPECT_NEAR(cube.vertices[0][1], -50, 1e-3);
    EXPECT_NEAR(cube.vertices[0][2], 50, 1e-3);
}

// Release 2.93 of the first writer: a transparent Phong material: transparency 0.8 x 0.544.
TEST(Fbx7CorpusDocuments, MaterialTransparency) {
    const Document d = Import("blender_293_material_mapping_7400_binary.fbx");
    ASSERT_TRUE(d.imported);
    ASSERT_EQ(d.materials.size(), 1u);
    ExpectMaterial(d.materials[0], {"Material.001",
                                    3,
                                    {1, 1, 1},
                                    0.8,
                                    0,
                                    0,
                                    0.2,
                                    76.912899404084683,
                                    1 - 0.8 * 0.54399999976158142,
                                    "",
                                    ""});
    ExpectFaceMaterials(d.objects[1], {0, 0, 0, 0, 0, 0});
}

// A 7.7 ASCII file: four Lambert materials, one per polygon by the
// material element 0, 1, 2, 2, 3, 2, in the order the node's connections
// give them, each with a diffuse texture; two UV sets, "second" named last.
TEST(Fbx7CorpusDocuments, FaceMaterialsAndTexturesOfOneMesh) {
    const Document d = Import("appa_duplicated_texture_7700_ascii.fbx");
    ASSERT_TRUE(d.imported);
    ASSERT_EQ(d.objects.size(), 2u);
    const Object& cube = d.objects[1];
    ExpectFaces(cube, Reversed(kUnitCubePolygons));
    ExpectFaceMaterials(cube, {0, 1, 2, 2, 3, 2});
    ExpectUVs(cube.faces[0], {{0.625234723091125, 0.25011748075485196},
                              {0.375234812498093, 0.24988269805908203},
                              {0.375469565391541, -0.00011718273162997228},
                              {0.625469446182251, 0.00011759996414195673}});
    ASSERT_EQ(d.materials.size(), 4u);
    const char* names[] = {"lambert4", "lambert2", "lambert1", "lambert3"};
    for (int i = 0; i < 4; ++i) {
        Material material = d.materials[i];
        ExpectTextureAsHeld(material, "D:/Dev/clean/", "/data/textures/tiny_clouds.png");
        ExpectMaterial(material, {names[i], 2, {1, 1, 1}, 0.8, 0, 0, 0, kHostPower, 1, "", ""});
    }
}
