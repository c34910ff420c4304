// Materials, textures and clips of 5.x files: their fields in each layout,
// the media section that names the files of old-layout textures, and the
// merging of equal textures and materials.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/path_utils.h"
#include "fbx/core/property.h"
#include "fbx/core/surface_material.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/surface_materials.h"
#include "fbx/geometry/video.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/light.h"
#include "tests/fbx5/fbx5_test_files.h"

using namespace fbx;
using namespace fbx::test5;

namespace {

// Three corners and one polygon. The last index of a polygon is stored as its bitwise complement,
// so -3 closes the polygon and means vertex 2: the corners are 0, 1, 2.
const std::vector<Record> kTriangle = {{"Vertices", Doubles({0, 0, 0, 1, 0, 0, 0, 1, 0})},
                                       {"PolygonVertexIndex", Ints({0, 1, -3})}};

// An old-layout model holding a triangle and the nested fields.
Record TexturedModel(const std::string& name, std::vector<Record> nested) {
    // This copy keeps the shared constant intact for the other tests. The nested records come by
    // value, so the loop may move them out without touching the caller's list.
    std::vector<Record> fields = kTriangle;
    for (Record& r : nested)
        fields.push_back(std::move(r));
    // "AllSame" with the single index 0 gives the triangle the first material of the model, so a
    // caller that nests a material gets it assigned without saying more.
    fields.push_back({"MaterialAssignation", {S("AllSame")}});
    fields.push_back({"Materials", Ints({0})});
    return OldModel(name, fields);
}

// A null object gives -1, a value no test here expects. A missing object therefore shows up as a
// failed comparison and not as a crash.
double Number(const FbxObject* object, const char* name) {
    return object ? object->FindProperty(name, true).Get<FbxDouble>() : -1.0;
}

// The same rule for colors: a null object gives -1 in each component, which matches none of the
// expected values.
FbxDouble3 Color(const FbxObject* object, const char* name) {
    return object ? object->FindProperty(name, true).Get<FbxDouble3>() : FbxDouble3(-1, -1, -1);
}

// Follows the first source object connected to DiffuseColor. The result is null when the material
// is null, when it has no such property, or when the connected object is not a file texture, so
// callers test one pointer for all three.
const FbxFileTexture* DiffuseTexture(const FbxSurfaceMaterial* material) {
    const FbxProperty diffuse = material ? material->FindProperty("DiffuseColor", true) : FbxProperty();
    return diffuse.IsValid() ? FbxCast<FbxFileTexture>(diffuse.GetSrcObject(0)) : nullptr;
}

} // namespace

// Writes one nested material per version and encoding and checks the properties it turns into. No
// shading model, ambient factor or reflection color is in the record, yet "phong", 1.0 and white
// are expected, so these also have to come out right when the file is silent.
TEST(Fbx5Surfaces, OldLayoutMaterialFields) {
    const Record material = Block("Material", {S("Material::Shiny")},
                                  {{"Ambient", Doubles({0.1, 0.2, 0.3})},
                                   {"Specular", Doubles({1, 1, 1})},
                                   {"Shininess", {D(64)}},
                                   {"Reflectivity", {D(0.5)}},
                                   {"Alpha", {D(0.25)}}});
    struct Case {
        uint32_t version;
        double shininess; // sections before 3000 kept it on another scale
    };
    // The record holds 64 in both cases. Version 5800 has to hand it on as 64, while version 2000
    // has to scale it by 50/64 to 50.
    for (const Case c : {Case{5800, 64}, Case{2000, 50}})
        for (Encoding encoding : kEncodings) {
            // Goes into every message of the loop body, since the same checks run for each pair of
            // version and encoding. A failed ASSERT leaves the whole test, so the pairs after it
            // are not run.
            const std::string what = std::to_string(c.version) + ", " + Name(encoding);
            SceneRead run;
            ASSERT_TRUE(
                run.Read(WriteFile("material", {TexturedModel("Cube", {material})}, encoding, c.version)))
                << what << ": " << run.Status().GetErrorString();
            const FbxNode* node = run.Node("Cube");
            ASSERT_NE(node, nullptr) << what;
            ASSERT_EQ(node->GetMaterialCount(), 1) << what;
            const FbxSurfaceMaterial* m = node->GetMaterial(0);
            EXPECT_STREQ(m->GetName(), "Shiny") << what;
            EXPECT_TRUE(m->Is(FbxSurfacePhong::ClassId)) << what;
            EXPECT_EQ(std::string(m->ShadingModel.Get<FbxString>()), "phong") << what;
            EXPECT_EQ(Color(m, "AmbientColor")[2], 0.3) << what;
            EXPECT_EQ(Number(m, "AmbientFactor"), 1.0) << what;
            // The one number here that may come from a calculation, so it is compared with a
            // tolerance of a few rounding steps. The other values are compared exactly.
            EXPECT_DOUBLE_EQ(Number(m, "ShininessExponent"), c.shininess) << what;
            EXPECT_EQ(Number(m, "ReflectionFactor"), 0.5) << what;
            EXPECT_EQ(Color(m, "ReflectionColor")[0], 1.0) << what;
            // Alpha is opacity and the property is its opposite: 1 - 0.25 = 0.75. Reading the
            // field straight through would give 0.25.
            EXPECT_EQ(Number(m, "TransparencyFactor"), 0.75) << what;
            EXPECT_EQ(Color(m, "TransparentColor")[1], 1.0) << what;
        }
}

// The name and the class are checked apart: "Lambert" has to arrive as the text "lambert", but on
// an object of the phong class. Code that picks a class by the shading model text would be misled
// here.
TEST(Fbx5Surfaces, ShadingModelsAreLowerCasedAndEveryMaterialIsPhong) {
    for (const char* model : {"Lambert", "PHONG"}) {
        const Record material = Block("Material", {S("Material::M")}, {{"ShadingModel", {S(model)}}});
        SceneRead run;
        ASSERT_TRUE(run.Read(WriteFile("shading", {TexturedModel("Cube", {material})}, Encoding::Ascii)));
        const FbxSurfaceMaterial* m = run.Node("Cube")->GetMaterial(0);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->Is(FbxSurfacePhong::ClassId)) << model;
        // Lowers only the letters A to Z, independent of any locale. For 'L' the sum is 'L' - 'A'
        // + 'a' = 'l', and letters that are already small pass unchanged.
        std::string lowered = model;
        for (char& ch : lowered)
            ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        EXPECT_EQ(std::string(m->ShadingModel.Get<FbxString>()), lowered) << model;
    }
}

// A texture of this layout holds only the name of a clip, so its file is found in two steps: from
// the Media field to the entry of that name, and from the entry to a file on disk.
TEST(Fbx5Surfaces, TheMediaSectionNamesTheFilesOfTextures) {
    // Beside the file: an image its relative name finds while its absolute
    // name finds nothing.
    const std::string folder = fbxtest::TempDir() + "fbx5/";
    // The image has to be on disk before the scene is read, because the expected result depends on
    // the relative name leading to a file that exists.
    fbxtest::WriteTempFile("fbx5/maps/wood.png", std::string("wood"));
    // Every entry gets the same relative name, including the audio one. What sets the entries
    // apart is their name, their type and an absolute name that leads nowhere.
    auto clip = [](const std::string& name, const char* type, const char* file) {
        return Block(
            "Video", {S("Video::" + name)},
            {{"Type", {S(type)}}, {"Filename", {S(file)}}, {"RelativeFilename", {S("maps/wood.png")}}});
    };
    // The entries sit in a Video block inside the Media block, so a search that looks only at the
    // direct children of Media would not find them.
    const Record media = Block("Media", {},
                               {Block("Video", {},
                                      {clip("Wood", "Clip", "/nowhere/at/all/wood.png"),
                                       clip("Wood", "Clip", "/second/entry/ignored.png"),
                                       clip("Sound", "Audio", "/elsewhere/sound.wav")})});
    // The record names no file of its own. The other fields are chosen to need conversion: a
    // mapping given as text, an alpha above 1 and a translation of two numbers for a property of
    // three.
    auto texture = [](const std::string& name, const std::string& mediaName) {
        return Block("Texture", {S("Texture::" + name)},
                     {{"Media", {S("Video::" + mediaName)}},
                      {"TextureUse", {S("LightMap")}},
                      {"Texture_Mapping_Type", {S("Spherical")}},
                      {"TextureAlpha", {D(1.5)}},
                      {"Translation", Doubles({0.25, 0.5})}});
    };
    // "Grain" points to a clip and "Noise" to the audio entry. Only the type of the entry they
    // name can make their file names differ.
    const std::vector<Record> top = {
        media, TexturedModel("Cube", {Block("Material", {S("Material::M")}, {}), texture("Grain", "Wood"),
                                      texture("Noise", "Sound")})};
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        ASSERT_TRUE(run.Read(WriteFile("media", top, encoding))) << Name(encoding);
        const FbxFileTexture* grain = FbxCast<FbxFileTexture>(run.scene->GetTextureByName("Grain"));
        const FbxFileTexture* noise = FbxCast<FbxFileTexture>(run.scene->GetTextureByName("Noise"));
        ASSERT_TRUE(grain && noise) << Name(encoding);
        // The expected path goes through Clean because the two strings are compared exactly, and a
        // different way of writing the same path would fail.
        EXPECT_EQ(std::string(grain->GetFileName()), FbxPathUtils::Clean(folder + "maps/wood.png"))
            << Name(encoding);
        // The audio entry has a relative name that exists on disk, and still the texture stays
        // without a file: only entries of type "Clip" may supply one.
        EXPECT_STREQ(noise->GetFileName(), "") << Name(encoding);
        EXPECT_EQ(grain->GetMappingType(), 2) << Name(encoding);
        // The file says 1.5 and the property has to hold 1.0, so the value is limited to the top
        // of its range on reading.
        EXPECT_EQ(grain->Alpha.Get<FbxDouble>(), 1.0) << Name(encoding);
        // The pair {0.25, 0.5} fills the first two components and the third has to be 0.
        EXPECT_EQ(grain->Translation.Get<FbxDouble3>()[1], 0.5) << Name(encoding);
        EXPECT_EQ(grain->Translation.Get<FbxDouble3>()[2], 0.0) << Name(encoding);
    }
}

// Cameras and lights refer to textures and clips by full name. Each kind is tested with a name
// that exists and one that does not, because an unknown name has a different outcome for each
// property.
TEST(Fbx5Surfaces, OldCamerasAndLightsFindTheirTexturesAndClips) {
    // This test writes no image there. The path is expected back all the same, so a clip's file
    // name has to survive even if the file cannot be found.
    const std::string sky = fbxtest::TempDir() + "far/sky.png"; // a full path on every system
    const Record media =
        Block("Media", {},
              {Block("Video", {}, {Block("Video", {S("Video::Sky")}, {{"Type", {S("Clip")}}, {"Filename", {S(sky)}}})})});
    auto camera = [](const std::string& name, const std::string& texture, const std::string& clip) {
        return OldModel(name, {{"Type", {S("Camera")}},
                               {"BackgroundTexture", {S("Texture::" + texture)}},
                               {"BackgroundMedia", {S("Video::" + clip)}}});
    };
    // "Backdrop" is nested in Cube, not in the camera that names it, so the name has to be looked
    // up among the textures of the whole scene.
    const std::vector<Record> top = {
        media,
        TexturedModel("Cube", {Block("Material", {S("Material::M")}, {}), Block("Texture", {S("Texture::Backdrop")}, {})}),
        camera("Seeing", "Backdrop", "Sky"),
        camera("Lost", "Nothing", "Rain"),
        OldModel("Lamp", {{"Type", {S("Light")}}, {"FileName", {S("Video::Sky")}}}),
        OldModel("Dark", {{"Type", {S("Light")}}, {"FileName", {S("Video::Rain")}}})};
    for (Encoding encoding : kEncodings) {
        // Adds the encoding to each failure below, including those of the ASSERT lines, so the
        // checks need no message of their own.
        SCOPED_TRACE(Name(encoding));
        SceneRead run;
        ASSERT_TRUE(run.Read(WriteFile("camera_media", top, encoding)));
        const FbxCamera* seeing = run.Node("Seeing") ? run.Node("Seeing")->GetCamera() : nullptr;
        const FbxCamera* lost = run.Node("Lost") ? run.Node("Lost")->GetCamera() : nullptr;
        ASSERT_TRUE(seeing && lost);
        // The property is expected only on the camera whose texture was found. On "Lost" it has to
        // be absent, not present without a source.
        const FbxProperty background = seeing->FindProperty("Background Texture");
        ASSERT_TRUE(background.IsValid());
        EXPECT_EQ(background.GetSrcObjectCount(), 1);
        // Compares addresses: the camera has to share the scene's texture and not own a copy of
        // it.
        EXPECT_EQ(background.GetSrcObject(0), run.scene->GetTextureByName("Backdrop"));
        EXPECT_FALSE(lost->FindProperty("Background Texture").IsValid());
        // The name comes back without its "Video::" prefix, while the file name comes from the
        // clip entry. An unknown clip leaves the camera's file name empty.
        EXPECT_EQ(seeing->GetBackgroundMediaName(), "Sky");
        EXPECT_EQ(seeing->GetBackgroundFileName(), FbxPathUtils::Clean(sky));
        EXPECT_EQ(lost->GetBackgroundFileName(), "");
        const FbxLight* lamp = run.Node("Lamp") ? run.Node("Lamp")->GetLight() : nullptr;
        const FbxLight* dark = run.Node("Dark") ? run.Node("Dark")->GetLight() : nullptr;
        ASSERT_TRUE(lamp && dark);
        EXPECT_EQ(lamp->FileName.Get<FbxString>(), FbxPathUtils::Clean(sky));
        // Unlike a camera, a light with an unknown clip keeps the bare name: "Video::Rain" becomes
        // "Rain". With a known clip the property holds the clip's path.
        EXPECT_EQ(dark->FileName.Get<FbxString>(), "Rain");
    }
}

TEST(Fbx5Surfaces, EqualTexturesAndMaterialsOfOldModelsBecomeOne) {
    // Two models nest a material each that differs only in name, and a
    // texture each of the same media and settings.
    auto nested = [](const char* material, const char* texture) {
        // The material name is the only difference between the two results, so equality has to be
        // judged by content and not by name.
        return std::vector<Record>{
            Block("Material", {S(std::string("Material::") + material)},
                  {{"Diffuse", Doubles({0.5, 0.5, 0.5})}}),
            Block("Texture", {S(std::string("Texture::") + texture)}, {{"Media", {S("Video::Wood")}}})};
    };
    // A comes first, so its "Oak" is the one that stays and B's "Pine" is the one that gives way.
    const std::vector<Record> top = {TexturedModel("A", nested("Oak", "Grain")),
                                     TexturedModel("B", nested("Pine", "Grain"))};
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        ASSERT_TRUE(run.Read(WriteFile("duplicates", top, encoding))) << Name(encoding);
        const FbxNode* a = run.Node("A");
        const FbxNode* b = run.Node("B");
        ASSERT_TRUE(a && b) << Name(encoding);
        ASSERT_EQ(a->GetMaterialCount(), 1) << Name(encoding);
        ASSERT_EQ(b->GetMaterialCount(), 1) << Name(encoding);
        // Both show the first material, with the first texture.
        EXPECT_EQ(a->GetMaterial(0), b->GetMaterial(0)) << Name(encoding);
        EXPECT_STREQ(a->GetMaterial(0)->GetName(), "Oak") << Name(encoding);
        // The merged material has to keep its texture. Sharing a material that had lost its
        // diffuse connection would pass the checks above but not this one.
        const FbxFileTexture* texture = DiffuseTexture(a->GetMaterial(0));
        ASSERT_NE(texture, nullptr) << Name(encoding);
        int grains = 0;
        // Counts over all textures of the scene, as a leftover duplicate that no material shows
        // would not be noticed through the nodes.
        for (int i = 0; i < run.scene->GetTextureCount(); ++i)
            grains += std::string(run.scene->GetTexture(i)->GetName()) == "Grain" ? 1 : 0;
        EXPECT_EQ(grains, 1) << Name(encoding);
    }
}

TEST(Fbx5Surfaces, AMergedMaterialKeepsWhatConnectionsNamedItsDuplicateFor) {
    // "Crimson" equals "Red" and goes; the model that names both keeps a
    // material for each of its polygons, and the model that names only
    // "Crimson" gets "Red".
    const auto material = [](const char* name) {
        return Object("Material", name, "", {{"Version", {I(102)}}, {"ShadingModel", {S("phong")}}});
    };
    // Two triangles over four vertices: 0, 1, 2 and 1, 3, 2, each closed by -3. The indices give
    // one material per polygon and count in the order in which materials are connected to the
    // model.
    const auto mesh = [](const char* name, std::vector<int> indices) {
        return Object(
            "Model", name, "Mesh",
            {{"Version", {I(232)}},
             {"Vertices", Doubles({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0})},
             {"PolygonVertexIndex", Ints({0, 1, -3, 1, 3, -3})},
             Block("LayerElementMaterial", {I(0)},
                   {{"MappingInformationType", {S("ByPolygon")}},
                    {"ReferenceInformationType", {S("IndexToDirect")}},
                    {"Materials", Ints(indices)}}),
             Block("Layer", {I(0)}, {Block("LayerElement", {}, {{"Type", {S("LayerElementMaterial")}}})})});
    };
    // The order of the connections sets the slots. On "Both", Red is 0 and Crimson is 1, so its
    // polygons {0, 1} use one each. On "One", slot 0 is Crimson, the material that goes.
    const std::vector<Record> top = LaterLayout(
        {"Model", "Material"}, {mesh("Both", {0, 1}), mesh("One", {0}), material("Red"), material("Crimson")},
        {Connections({Connect({"OO", "Model::Both", "Model::Scene"}),
                      Connect({"OO", "Model::One", "Model::Scene"}),
                      Connect({"OO", "Material::Red", "Model::Both"}),
                      Connect({"OO", "Material::Crimson", "Model::Both"}),
                      Connect({"OO", "Material::Crimson", "Model::One"})})});
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        ASSERT_TRUE(run.Read(WriteFile("merged", top, encoding))) << Name(encoding);
        const FbxNode* both = run.Node("Both");
        const FbxNode* one = run.Node("One");
        ASSERT_TRUE(both && one) << Name(encoding);
        ASSERT_EQ(one->GetMaterialCount(), 1) << Name(encoding);
        EXPECT_STREQ(one->GetMaterial(0)->GetName(), "Red") << Name(encoding);
        // Once both slots hold the same material, one slot is left. The second polygon's index has
        // to move from 1 to 0 with it, or it would point past the end of the node's materials.
        ASSERT_EQ(both->GetMaterialCount(), 1) << Name(encoding);
        const FbxLayerElementMaterial* element = both->GetMesh()->GetLayer(0)->GetMaterials();
        ASSERT_NE(element, nullptr) << Name(encoding);
        ASSERT_EQ(element->GetIndexArray().GetCount(), 2) << Name(encoding);
        EXPECT_EQ(element->GetIndexArray().GetAt(0), 0) << Name(encoding);
        EXPECT_EQ(element->GetIndexArray().GetAt(1), 0) << Name(encoding);
    }
}

// In this layout textures and clips are objects of their own and name their files themselves, so
// no Media section is written.
TEST(Fbx5Surfaces, LaterLayoutTexturesAndClips) {
    // The returned path is used as the absolute name in both objects and as the expected result,
    // so both names, absolute and relative, are meant to lead to this one image.
    const std::string image = fbxtest::WriteTempFile("fbx5/later/bricks.png", std::string("bricks"));
    const std::vector<Record> objects = {
        Object("Texture", "Bricks", "",
               {{"TextureName", {S("Texture::Bricks")}},
                {"FileName", {S(image)}},
                {"RelativeFilename", {S("later/bricks.png")}},
                {"Media", {S("Video::BricksClip")}},
                {"Texture_Alpha_Source", {S("Alpha_Black")}}}),
        Object("Video", "BricksClip", "Clip",
               {{"UseMipMap", {I(1)}},
                Block("Properties", {}, {{"Version", {I(100)}}, {"Path", {S(image)}}}),
                {"RelativeFilename", {S("later/bricks.png")}}}),
    };
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        ASSERT_TRUE(
            run.Read(WriteFile("later_surfaces", LaterLayout({"Texture", "Video"}, objects), encoding)))
            << Name(encoding);
        const FbxFileTexture* texture = FbxCast<FbxFileTexture>(run.scene->GetTextureByName("Bricks"));
        ASSERT_NE(texture, nullptr) << Name(encoding);
        // The absolute name has to come back exactly as it was written, here and for the clip
        // below.
        EXPECT_EQ(std::string(texture->GetFileName()), image) << Name(encoding);
        EXPECT_STREQ(texture->GetMediaName(), "BricksClip") << Name(encoding);
        // The text "Alpha_Black" has to be turned into the number 2 of the alpha source property.
        EXPECT_EQ(texture->GetAlphaSource(), 2) << Name(encoding);
        const FbxVideo* video = run.scene->FindSrcObject<FbxVideo>("BricksClip");
        ASSERT_NE(video, nullptr) << Name(encoding);
        EXPECT_EQ(std::string(video->GetFileName()), image) << Name(encoding);
        EXPECT_TRUE(video->GetUseMipMap()) << Name(encoding);
        // The clip keeps the relative name as written, although the absolute name already leads to
        // the file.
        EXPECT_STREQ(video->GetRelativeFileName(), "later/bricks.png") << Name(encoding);
    }
}
