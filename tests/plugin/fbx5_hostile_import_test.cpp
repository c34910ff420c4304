// Hostile 5.x files along the whole import into the stand-in host: many
// models that nest one material and one texture, and many textures of one
// media whose settings differ. They merge as a few of them do, and the
// import keeps pace with the file.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cvapi/cv_api.h"
#include "fbx/core/manager.h"
#include "fbx/core/path_utils.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/import/io_settings.h"
#include "fbx/scene/scene.h"
#include "host/module/cvhost_document_api.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"
#include "tests/fbx5/fbx5_test_files.h"
#include "tests/support/host_document.h"

using namespace fbx;
using namespace fbx::test5;
using ondrel::OndrelPlugin;

namespace {

// One import into a new host document; what the read left in the scene is
// noted before the scene goes to the host.
struct HostRun {
    explicit HostRun(const std::string& path) {
        EXPECT_TRUE(ondrel::BindHostFunctions(CVHOST_MODULE_PATH));
        imported = OndrelPlugin::RunImport(
                       path.c_str(), doc, [this](const char* file, FbxManager& manager, FbxScene& scene) {
                           const bool loaded = OndrelPlugin::LoadFbxFile(file, manager, scene);
                           sceneMaterials = scene.GetMaterialCount();
                           for (int i = 0; i < scene.GetTextureCount(); ++i)
                               sceneTextures.push_back(scene.GetTexture(i)->GetName());
                           return loaded;
                       }) == CV_TRUE;
    }
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;

    testsupport::HostDocument doc;
    bool imported = false;
    int sceneMaterials = -1;
    std::vector<std::string> sceneTextures;
};

const std::vector<Record> kTriangle = {{"Vertices", Doubles({0, 0, 0, 1, 0, 0, 0, 1, 0})},
                                       {"PolygonVertexIndex", Ints({0, 1, -3})}};

} // namespace

TEST(Fbx5HostileImport, ManyModelsNestingOneMaterialAndTextureShareThem) {
    constexpr int kModels = 3000;
    const std::string image = fbxtest::WriteTempFile("fbx5/hostile/wood.png", std::string("wood"));
    std::vector<Record> top = {Block(
        "Media", {},
        {Block("Video", {},
               {Block("Video", {S("Video::Wood")}, {{"Type", {S("Clip")}}, {"Filename", {S(image)}}})})})};
    for (int i = 0; i < kModels; ++i) {
        std::vector<Record> fields = {
            Block("Material", {S("Material::Oak")}, {{"Diffuse", Doubles({1, 0, 0})}}),
            Block("Texture", {S("Texture::Grain")}, {{"Media", {S("Video::Wood")}}})};
        fields.insert(fields.end(), kTriangle.begin(), kTriangle.end());
        fields.push_back({"MaterialAssignation", {S("AllSame")}});
        fields.push_back({"Materials", Ints({0})});
        fields.push_back(Block("GeometryUVInfo", {},
                               {{"MappingInformationType", {S("ByPolygon")}},
                                {"TextureUV", Doubles({0, 0, 1, 0, 0, 1})},
                                {"TextureVertexIndex", Ints({0, 1, 2})}}));
        top.push_back(OldModel("M" + std::to_string(i), fields));
    }
    HostRun run(WriteFile("one_material", top, Encoding::Binary));
    ASSERT_TRUE(run.imported);
    // The first of the equal textures stays, and the conversion puts it on
    // a copy of the one material that stays.
    EXPECT_EQ(run.sceneTextures, std::vector<std::string>{"Grain"});
    EXPECT_EQ(run.sceneMaterials, 1);
    int meshes = 0;
    std::set<std::string> materials;
    for (int i = 0; i < CVDoc_GetObjectCount(run.doc); ++i) {
        CVObjHandle object = CVDoc_GetObject(run.doc, i);
        if (CVObj_GetFaceCount(object) == 0)
            continue;
        ++meshes;
        CVMatHandle material = CVDoc_GetMaterial(run.doc, CVObj_GetFaceMaterial(object, 0));
        ASSERT_NE(material, nullptr) << CVObj_GetName(object);
        materials.insert(CVMat_GetName(material));
        EXPECT_EQ(FbxPathUtils::Clean(CVMat_GetTextureName(material)), FbxPathUtils::Clean(image));
    }
    EXPECT_EQ(meshes, kModels);
    EXPECT_EQ(materials, std::set<std::string>{"Oak"});
}

TEST(Fbx5HostileImport, TexturesOfOneMediaMergeOnlyWithTheirEquals) {
    // Textures of one media, each of its own UV translation and each twice:
    // the second of each pair goes, no other.
    constexpr int kTextures = 3000;
    std::vector<Record> objects;
    for (int i = 0; i < kTextures; ++i)
        for (const char* copy : {"A", "B"})
            objects.push_back(
                Object("Texture", std::string(copy) + std::to_string(i), "",
                       {{"TextureName", {S(std::string("Texture::") + copy + std::to_string(i))}},
                        {"Media", {S("Video::Wood")}},
                        {"ModelUVTranslation", Doubles({double(i), 0})}}));
    HostRun run(WriteFile("one_media", LaterLayout({"Texture"}, objects), Encoding::Binary));
    ASSERT_TRUE(run.imported);
    // Names ending in digits compare without them: "A7" and "B7" differ in
    // their letter only.
    ASSERT_EQ(run.sceneTextures.size(), size_t(2 * kTextures));
    std::vector<Record> equalNames;
    for (int i = 0; i < kTextures; ++i)
        for (int copy = 0; copy < 2; ++copy)
            equalNames.push_back(Object("Texture", "T" + std::to_string(2 * i + copy), "",
                                        {{"TextureName", {S("Texture::T" + std::to_string(2 * i + copy))}},
                                         {"Media", {S("Video::Wood")}},
                                         {"ModelUVTranslation", Doubles({double(i), 0})}}));
    HostRun merged(WriteFile("one_media_pairs", LaterLayout({"Texture"}, equalNames), Encoding::Binary));
    ASSERT_TRUE(merged.imported);
    ASSERT_EQ(merged.sceneTextures.size(), size_t(kTextures));
    for (int i = 0; i < kTextures; ++i)
        EXPECT_EQ(merged.sceneTextures[static_cast<size_t>(i)], "T" + std::to_string(2 * i)) << i;
}
