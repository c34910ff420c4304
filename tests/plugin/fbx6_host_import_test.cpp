// Six 6.x files of the corpus, binary and ASCII from several writers,
// imported along the whole road into the stand-in host; the host document
// compared with what the files' records give, worked out by hand.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cvapi/cv_api.h"
#include "fbx/core/file_utils.h"
#include "fbx/core/manager.h"
#include "fbx/import/io_settings.h"
#include "host/module/cvhost_document_api.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"
#include "tests/fbx6/fbx6_mesh_records.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/host_document.h"
#include "tests/support/hostile_take_files.h"

using ondrel::OndrelPlugin;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGreen = 0xFF00FF00u; // colours go to the host as 0xAARRGGBB

// One corpus file imported into a new host document; embedded media go to
// a folder of the test.
class HostImport {
public:
    explicit HostImport(const std::string& name) {
        EXPECT_TRUE(ondrel::BindHostFunctions(CVHOST_MODULE_PATH));
        const std::string path = std::string(ONDREL_CORPUS_DIR) + "/real/" + name;
        result_ = OndrelPlugin::RunImport(
            path.c_str(), doc_, [](const char* file, fbx::FbxManager& manager, fbx::FbxScene& scene) {
                manager.GetIOSettings()->SetStringProp("Import|IncludeGrp|EmbedTexture|EmbededMediaFolder",
                                                       MediaParent().c_str());
                return OndrelPlugin::LoadFbxFile(file, manager, scene);
            });
    }
    HostImport(const HostImport&) = delete;
    HostImport& operator=(const HostImport&) = delete;

    static std::string MediaParent() { return fbxtest::TempDir() + "host_media"; }

    bool Imported() const { return result_ == CV_TRUE; }
    std::vector<std::string> ObjectNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < CVDoc_GetObjectCount(doc_); ++i)
            names.push_back(CVObj_GetName(CVDoc_GetObject(doc_, i)));
        return names;
    }
    CVObjHandle Object(const std::string& name) const { return testsupport::ObjectNamed(doc_, name); }
    int MaterialCount() const { return CVDoc_GetMaterialCount(doc_); }
    CVMatHandle Material(int index) const { return CVDoc_GetMaterial(doc_, index); }
    // The host material of a face, by name.
    std::string FaceMaterial(CVObjHandle object, int face) const {
        CVMatHandle material = Material(CVObj_GetFaceMaterial(object, face));
        return material ? CVMat_GetName(material) : "";
    }

private:
    testsupport::HostDocument doc_;
    CVBOOL result_ = CV_FALSE;
};

std::vector<int> FacePoints(CVObjHandle object, int face) {
    const int* points = CVObj_GetFacePointArray(object, face);
    return std::vector<int>(points, points + CVObj_GetFacePointCount(object, face));
}

using testsupport::FaceUVs;

std::array<float, 3> Color(CVMatHandle material) {
    std::array<float, 3> rgb{};
    CVMat_GetColor(material, rgb.data());
    return rgb;
}

// Paths compared with either separator.
std::string Slashed(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

bool EndsWith(const std::string& text, const std::string& end) {
    const std::string path = Slashed(text);
    return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
}

bool StartsWith(const std::string& text, const std::string& start) {
    return Slashed(text).rfind(Slashed(start), 0) == 0;
}

int64_t FileSize(const std::string& path) {
    FILE* file = fbx::FbxFileUtils::OpenFile(path.c_str(), "rb");
    if (!file)
        return -1;
    std::fseek(file, 0, SEEK_END);
    const int64_t size = std::ftell(file);
    std::fclose(file);
    return size;
}

// The cube of a 2009 writer: twelve triangles over eight points, one Phong
// material "Clouds" whose diffuse colour carries the texture of its clip.
void ExpectTexturedCube(const HostImport& host) {
    ASSERT_TRUE(host.Imported());
    EXPECT_EQ(host.ObjectNames(), (std::vector<std::string>{"RootNode", "Box01"}));
    CVObjHandle box = host.Object("Box01");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(CVObj_GetVertexCount(box), 8);
    ASSERT_EQ(CVObj_GetFaceCount(box), 12);
    // Polygon 0 is 0, 2, 3 with UV indices 9, 11, 10 into a list of four
    // corners repeated: (1, 0), (1, 1), (0, 1). Reversed, v flipped.
    EXPECT_EQ(FacePoints(box, 0), (std::vector<int>{3, 2, 0}));
    EXPECT_EQ(FaceUVs(box, 0), (std::vector<std::array<float, 2>>{{0, 0}, {1, 0}, {1, 1}}));
    for (int face = 0; face < 12; ++face)
        EXPECT_EQ(host.FaceMaterial(box, face), "Clouds") << face;

    ASSERT_EQ(host.MaterialCount(), 1);
    CVMatHandle clouds = host.Material(0);
    EXPECT_STREQ(CVMat_GetName(clouds), "Clouds");
    EXPECT_EQ(CVMat_GetIntValue(clouds, CV_MAT_SHADER), 3) << "Phong";
    // "DiffuseColor" 0.588235318660736 thrice at factor 1, likewise ambient;
    // specular 0.9 at factor 0; transparency 1 at factor 0.
    EXPECT_FLOAT_EQ(CVMat_GetDiffuse(clouds), 0.588235318660736f);
    EXPECT_FLOAT_EQ(CVMat_GetAmbient(clouds), 0.588235318660736f);
    EXPECT_EQ(Color(clouds), (std::array<float, 3>{1, 1, 1}));
    EXPECT_EQ(CVMat_GetSpecular(clouds), 0.0f);
    EXPECT_EQ(CVMat_GetAlpha(clouds), 1.0f);
    EXPECT_FLOAT_EQ(CVMat_GetPower(clouds), 1.99999991737042f);
}

} // namespace

TEST(Fbx6HostImport, ATexturedCubeOfAnAsciiFile) {
    const HostImport host("appb2009_cube_texture_6100_ascii.fbx");
    ExpectTexturedCube(host);
    // The texture takes the name of its clip, as the file writes it.
    EXPECT_STREQ(CVMat_GetTextureName(host.Material(0)),
                 "C:\\Documents and Settings\\XP3\\My Documents\\tiny_clouds.png");
}

TEST(Fbx6HostImport, ATexturedCubeOfABinaryFileWithItsImageEmbedded) {
    const HostImport host("appb2009_cube_texture_6100_binary.fbx");
    ExpectTexturedCube(host);
    // The clip's 2487 bytes of content are written to the media folder and
    // the texture names that file.
    const std::string texture = CVMat_GetTextureName(host.Material(0));
    EXPECT_TRUE(EndsWith(texture, "appb2009_cube_texture_6100_binary.fbm/tiny_clouds.png")) << texture;
    EXPECT_TRUE(StartsWith(texture, HostImport::MediaParent())) << texture;
    EXPECT_EQ(FileSize(texture), 2487);
}

TEST(Fbx6HostImport, FaceMaterialsOfABall) {
    // 80 triangles; "Materials" by polygon: 15 times 1 (White), then 0 (Red).
    const HostImport host("blender_279_ball_6100_ascii.fbx");
    ASSERT_TRUE(host.Imported());
    CVObjHandle ball = host.Object("Icosphere");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(CVObj_GetVertexCount(ball), 42);
    ASSERT_EQ(CVObj_GetFaceCount(ball), 80);
    for (int face = 0; face < 15; ++face)
        EXPECT_EQ(host.FaceMaterial(ball, face), "White") << face;
    EXPECT_EQ(host.FaceMaterial(ball, 15), "Red");
    EXPECT_EQ(host.FaceMaterial(ball, 51), "White");
    EXPECT_EQ(host.FaceMaterial(ball, 53), "Red");
    EXPECT_EQ(host.FaceMaterial(ball, 79), "White");

    ASSERT_EQ(host.MaterialCount(), 2);
    CVMatHandle red = host.Material(0);
    EXPECT_STREQ(CVMat_GetName(red), "Red");
    EXPECT_EQ(CVMat_GetIntValue(red, CV_MAT_SHADER), 2) << "Lambert";
    // "DiffuseColor" (0.8, 0, 0) at factor 0.8; ambient 1 at factor 1;
    // specular 1 at factor 0.5; "ShininessExponent" 12.3.
    EXPECT_FLOAT_EQ(CVMat_GetDiffuse(red), 0.64f);
    EXPECT_EQ(Color(red), (std::array<float, 3>{1, 0, 0}));
    EXPECT_FLOAT_EQ(CVMat_GetAmbient(red), 1.0f);
    EXPECT_FLOAT_EQ(CVMat_GetSpecular(red), 0.5f);
    EXPECT_FLOAT_EQ(CVMat_GetPower(red), 12.3f);
    EXPECT_STREQ(CVMat_GetTextureName(red), "");
    EXPECT_STREQ(CVMat_GetName(host.Material(1)), "White");
}

TEST(Fbx6HostImport, TheLastUVAndColourSetsOfABinaryFile) {
    // Two UV sets and two colour sets on two layers; the host takes the
    // last of each: "UVB" (polygon 0 indices 16 to 19) and "ColorB" (white).
    const HostImport host("appa_uv_and_color_sets_6100_binary.fbx");
    ASSERT_TRUE(host.Imported());
    CVObjHandle cube = host.Object("pCube1");
    ASSERT_NE(cube, nullptr);
    ASSERT_EQ(CVObj_GetFaceCount(cube), 6);
    EXPECT_EQ(FacePoints(cube, 0), (std::vector<int>{2, 3, 1, 0}));
    const auto uvs = FaceUVs(cube, 0);
    ASSERT_EQ(uvs.size(), 4u);
    // UV 19 (5.2e-9, 1), 18 (1, 1), 17 (1, -1.07e-8), 16 (5.2e-9, -1.07e-8), v flipped.
    EXPECT_NEAR(uvs[0][0], 0.0f, 1e-7);
    EXPECT_NEAR(uvs[0][1], 0.0f, 1e-7);
    EXPECT_EQ(uvs[1], (std::array<float, 2>{1, 0}));
    EXPECT_NEAR(uvs[2][1], 1.0f, 1e-7);
    EXPECT_NEAR(uvs[3][1], 1.0f, 1e-7);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(CVObj_GetFaceVertexColor(cube, 0, v), kWhite) << "ColorB, not the black ColorA";

    ASSERT_EQ(host.MaterialCount(), 1);
    CVMatHandle lambert = host.Material(0);
    EXPECT_STREQ(CVMat_GetName(lambert), "lambert1");
    // "DiffuseColor" 0.5 at factor 0.800000011920929; "TransparentColor" 0.
    EXPECT_FLOAT_EQ(CVMat_GetDiffuse(lambert), 0.4f);
    EXPECT_EQ(CVMat_GetAlpha(lambert), 1.0f);
}

TEST(Fbx6HostImport, VertexColoursAndALayerTextureOfATwentySidedDie) {
    const HostImport host("zbrush_d20_6100_binary.fbx");
    ASSERT_TRUE(host.Imported());
    EXPECT_EQ(host.ObjectNames(), (std::vector<std::string>{"RootNode", "20 Sided", "PolyMesh3D1"}));
    CVObjHandle d20 = host.Object("20 Sided");
    ASSERT_NE(d20, nullptr);
    EXPECT_EQ(CVObj_GetVertexCount(d20), 12);
    ASSERT_EQ(CVObj_GetFaceCount(d20), 20);
    // Polygon 0 is 2, 1, 0; colours by point: 0 white, 1 green, 2 white.
    EXPECT_EQ(FacePoints(d20, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(CVObj_GetFaceVertexColor(d20, 0, 0), kWhite);
    EXPECT_EQ(CVObj_GetFaceVertexColor(d20, 0, 1), kGreen);
    EXPECT_EQ(CVObj_GetFaceVertexColor(d20, 0, 2), kWhite);
    EXPECT_EQ(host.FaceMaterial(d20, 0), "20 Sided");
    CVObjHandle mesh = host.Object("PolyMesh3D1");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(CVObj_GetFaceCount(mesh), 24);
    EXPECT_EQ(host.FaceMaterial(mesh, 23), "PolyMesh3D1");

    // The materials' names lose the writer's clash suffix; the second mesh's
    // texture element names the model's texture, whose clip content (3090
    // bytes) goes to the media folder.
    ASSERT_EQ(host.MaterialCount(), 2);
    EXPECT_STREQ(CVMat_GetName(host.Material(0)), "20 Sided");
    EXPECT_STREQ(CVMat_GetTextureName(host.Material(0)), "");
    CVMatHandle textured = host.Material(1);
    EXPECT_STREQ(CVMat_GetName(textured), "PolyMesh3D1");
    EXPECT_EQ(CVMat_GetIntValue(textured, CV_MAT_SHADER), 3);
    EXPECT_FLOAT_EQ(CVMat_GetDiffuse(textured), 0.5f);
    const std::string texture = CVMat_GetTextureName(textured);
    EXPECT_TRUE(EndsWith(texture, "zbrush_d20_6100_binary.fbm/PolyMesh3D1_TXTR.tga")) << texture;
    EXPECT_EQ(FileSize(texture), 3090);
}

TEST(Fbx6HostImport, LayerTexturesBlendedIntoOneOfAnAsciiFile) {
    // Fourteen layers each with a texture element naming the model's
    // texture "file1": blended into a layered texture on the diffuse colour,
    // whose file gives the host its texture name.
    const HostImport host("appa_texture_blend_modes_6100_ascii.fbx");
    ASSERT_TRUE(host.Imported());
    CVObjHandle cube = host.Object("pCube1");
    ASSERT_NE(cube, nullptr);
    ASSERT_EQ(CVObj_GetFaceCount(cube), 6);
    ASSERT_EQ(host.MaterialCount(), 1);
    CVMatHandle lambert = host.Material(0);
    EXPECT_STREQ(CVMat_GetName(lambert), "lambert1");
    EXPECT_EQ(CVMat_GetIntValue(lambert, CV_MAT_SHADER), 2);
    // "DiffuseColor" 1 at factor 0.800000011920929.
    EXPECT_FLOAT_EQ(CVMat_GetDiffuse(lambert), 0.8f);
    // The clip's path as the file writes it, with forward slashes.
    const std::string texture = CVMat_GetTextureName(lambert);
    EXPECT_EQ(texture.rfind("D:/", 0), 0u) << texture;
    EXPECT_TRUE(EndsWith(texture, "/data/textures/checkerboard_weight.png")) << texture;
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(host.FaceMaterial(cube, face), "lambert1");
}

// Layer 0 holds a diffuse, an emissive and a transparency UV set of one
// name; the blocks of the next layers come in the order 2, 1. The block
// for layer 2 finds only layer 0 and appends layer 1, so its set binds
// nowhere; layer 1 then takes "map1", the set named last, whose
// coordinates reach the host as in the 7.x export of such a scene.
TEST(Fbx6HostImport, UVSetsBindAsTheirLayerBlocksFindTheLayers) {
    using namespace fbx::test6;
    ASSERT_TRUE(ondrel::BindHostFunctions(CVHOST_MODULE_PATH));
    auto uvSet = [](const char* block, const char* name, double value) {
        return ElementBlock(block, 101, name, "ByPolygonVertex", "Direct",
                            {Field("UV", Doubles({value, value, value, value, value, value}))});
    };
    const Record model = ObjectRecord(
        "Model", "tri", "Mesh",
        {Field("Version", Ints({232})), Field("Vertices", Doubles({0, 0, 0, 1, 0, 0, 0, 1, 0})),
         Field("PolygonVertexIndex", Ints({0, 1, -3})), uvSet("LayerElementUV", "map3", 0.3),
         uvSet("LayerElementUV", "map2", 0.2), uvSet("LayerElementUV", "map1", 0.1),
         uvSet("LayerElementEmissiveUV", "map3", 0.3), uvSet("LayerElementTransparentUV", "map3", 0.3),
         LayerBlock(0, {LayerElementRef("LayerElementUV", 0), LayerElementRef("LayerElementEmissiveUV", 0),
                        LayerElementRef("LayerElementTransparentUV", 0)}),
         LayerBlock(2, {LayerElementRef("LayerElementUV", 1)}), LayerBlock(1, {LayerElementRef("LayerElementUV", 2)})});
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        const std::string path = WriteFile(
            "uv_layers", WithObjects({"Model"}, {model}, {Connections({Connect({"OO", "Model::tri", "Model::Scene"})})}),
            encoding);
        testsupport::HostDocument doc;
        EXPECT_EQ(OndrelPlugin::RunImport(path.c_str(), doc, &OndrelPlugin::LoadFbxFile), CV_TRUE);
        ASSERT_EQ(CVDoc_GetObjectCount(doc), 2);
        CVObjHandle tri = CVDoc_GetObject(doc, 1);
        ASSERT_EQ(CVObj_GetFaceCount(tri), 1);
        EXPECT_EQ(FaceUVs(tri, 0), (std::vector<std::array<float, 2>>(3, {0.1f, 0.9f})));
    }
}

TEST(Fbx6HostImport, AQuaternionChannelReadTwiceImportsWithoutFault) {
    // The take reads the channel of a "Lcl Quaternion" property twice, the
    // second time as a rotation: the legacy node built again over the
    // curves of the first read drops its fourth child, whose curve the
    // animation curve still owns (the sanitizers check that it is freed
    // once).
    ASSERT_TRUE(ondrel::BindHostFunctions(CVHOST_MODULE_PATH));
    for (bool ascii : {true, false}) {
        const std::string path = fbxtest::hostile::WriteHostileFile(
            "quaternion_twice", fbxtest::hostile::QuaternionChannelTwice(), 6100, ascii);
        testsupport::HostDocument doc;
        EXPECT_EQ(OndrelPlugin::RunImport(path.c_str(), doc, OndrelPlugin::LoadFbxFile), CV_TRUE) << path;
        EXPECT_EQ(CVDoc_GetObjectCount(doc), 1) << path;
    }
}
