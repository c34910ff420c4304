// Host material values from FBX materials: shader kinds, intensities, the
// normalised colour, alpha, power, and the texture names taken from the
// textures connected to the colour properties.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fbx/core/data_type.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/surface_materials.h"
#include "tests/plugin/host_scene.h"

using namespace fbx;
using ondrel::OndrelPlugin;
using plugintest::SetVector;

namespace {

// The host material's values as the host reports them.
struct HostMaterialValues {
    // The shader kind as the host numbers it: the tests expect 3 from a Phong material, 2 from a
    // Lambert one and the host's default from a material that is neither.
    int shader;
    float color[3];
    float diffuse, ambient, emission, specular, power, alpha;
    std::string texture, alphaTexture;
};

// Neither frees the handle nor adds it to a document; that stays with the caller.
HostMaterialValues Read(CVMatHandle mat) {
    HostMaterialValues v{};
    v.shader = CVMat_GetIntValue(mat, CV_MAT_SHADER);
    CVMat_GetColor(mat, v.color);
    v.diffuse = CVMat_GetDiffuse(mat);
    v.ambient = CVMat_GetAmbient(mat);
    v.emission = CVMat_GetEmission(mat);
    v.specular = CVMat_GetSpecular(mat);
    v.power = CVMat_GetPower(mat);
    v.alpha = CVMat_GetAlpha(mat);
    v.texture = CVMat_GetTextureName(mat);
    v.alphaTexture = CVMat_GetAlphaName(mat);
    return v;
}

// Tests build FBX materials, pass them through Convert and check the values it returns.
// HostDefaults gives the baseline for values the conversion has to leave alone.
class MaterialConversion : public plugintest::HostScene {
protected:
    // The material's values on a fresh host material.
    HostMaterialValues Convert(const FbxSurfaceMaterial* material) {
        CVMatHandle mat = CV_CreateMaterial();
        // The conversion runs before the document takes the material; the values are read back
        // afterwards through the same handle.
        OndrelPlugin::SetMaterialProperties(mat, *material);
        CVDoc_AddMaterial(doc, mat); // the document frees it
        return Read(mat);
    }
    // A host material with no conversion applied. Tests compare with it instead of writing the
    // host's numbers down, so they hold whatever those defaults are.
    static HostMaterialValues HostDefaults() { return Read(CV_CreateMaterial()); }

    // The same string serves as object name and file name, so the texture name a test expects is
    // that one string.
    FbxFileTexture* File(const char* fileName) {
        FbxFileTexture* texture = FbxFileTexture::Create(manager, fileName);
        texture->SetFileName(fileName);
        return texture;
    }
};

TEST_F(MaterialConversion, ShaderKindAndValuesOfEachMaterialClass) {
    FbxSurfacePhong* phong = FbxSurfacePhong::Create(manager, "phong");
    FbxSurfaceLambert* lambert = FbxSurfaceLambert::Create(manager, "lambert");
    FbxSurfaceMaterial* plain = FbxSurfaceMaterial::Create(manager, "plain");
    const HostMaterialValues defaults = HostDefaults();

    // The class defaults: emissive 0, ambient 0.2, diffuse 0.8 (grey),
    // transparency factor 0, specular 0.2 and shininess 20 for Phong.
    const HostMaterialValues p = Convert(phong);
    EXPECT_EQ(p.shader, 3);
    EXPECT_FLOAT_EQ(p.emission, 0.0f);
    EXPECT_FLOAT_EQ(p.ambient, 0.2f);
    EXPECT_FLOAT_EQ(p.diffuse, 0.8f);
    // The default diffuse colour is grey: 0.8 divided by its largest component, 0.8, gives 1 in
    // each channel, and the brightness goes into the diffuse intensity instead.
    for (float c : p.color)
        EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_FLOAT_EQ(p.specular, 0.2f);
    EXPECT_FLOAT_EQ(p.power, 20.0f);
    EXPECT_FLOAT_EQ(p.alpha, 1.0f);

    // Lambert has no specular colour and no shininess: specular 0, the host's power stays.
    const HostMaterialValues l = Convert(lambert);
    EXPECT_EQ(l.shader, 2);
    EXPECT_FLOAT_EQ(l.diffuse, 0.8f);
    EXPECT_FLOAT_EQ(l.specular, 0.0f);
    EXPECT_FLOAT_EQ(l.power, defaults.power);

    // Neither class: no shader kind, every intensity 0, alpha 1, colour and power left alone.
    const HostMaterialValues m = Convert(plain);
    EXPECT_EQ(m.shader, defaults.shader);
    EXPECT_FLOAT_EQ(m.emission, 0.0f);
    EXPECT_FLOAT_EQ(m.ambient, 0.0f);
    EXPECT_FLOAT_EQ(m.diffuse, 0.0f);
    EXPECT_FLOAT_EQ(m.specular, 0.0f);
    EXPECT_FLOAT_EQ(m.alpha, 1.0f);
    EXPECT_FLOAT_EQ(m.power, defaults.power);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(m.color[i], defaults.color[i]);
    EXPECT_EQ(m.texture, "");
    EXPECT_EQ(m.alphaTexture, "");
}

TEST_F(MaterialConversion, IntensitiesAreTheLargestComponentTimesTheFactor) {
    struct Case {
        const char* what;
        double color[3];
        double factor;
        float diffuse;
        float hostColor[3]; // NaN: the host's colour is not set
    };
    // Marks the cases whose intensity comes out 0, where the host keeps its own colour. NaN
    // compares unequal even to itself, so the check below has to ask std::isnan.
    const float unset = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"halved", {0.8, 0.4, 0.2}, 0.5, 0.4f, {1.0f, 0.5f, 0.25f}},
        {"green largest", {0.1, 0.6, 0.3}, 1.0, 0.6f, {0.1f / 0.6f, 1.0f, 0.5f}},
        {"blue largest, factor above 1", {0.2, 0.1, 0.4}, 2.0, 0.8f, {0.5f, 0.25f, 1.0f}},
        {"black", {0.0, 0.0, 0.0}, 1.0, 0.0f, {unset, unset, unset}},
        {"factor 0", {0.5, 0.5, 0.5}, 0.0, 0.0f, {unset, unset, unset}},
    };
    const HostMaterialValues defaults = HostDefaults();
    for (const Case& c : cases) {
        FbxSurfaceLambert* lambert = FbxSurfaceLambert::Create(manager, c.what);
        SetVector(lambert->DiffuseColor, c.color[0], c.color[1], c.color[2]);
        lambert->DiffuseFactor.Set<FbxDouble>(c.factor);
        const HostMaterialValues v = Convert(lambert);
        EXPECT_FLOAT_EQ(v.diffuse, c.diffuse) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(v.color[i], std::isnan(c.hostColor[i]) ? defaults.color[i] : c.hostColor[i])
                << c.what << " channel " << i;
    }
}

// Transparency is the colour's largest component times its factor: 0.3 x 1 leaves alpha 0.7, and 1
// x 0.5 leaves 0.5. A factor of 0 gives an opaque material whatever the colour.
TEST_F(MaterialConversion, AlphaIsOneLessTheTransparency) {
    struct Case {
        double color, factor;
        float alpha;
    };
    const Case cases[] = {{0.3, 1.0, 0.7f}, {0.3, 0.0, 1.0f}, {1.0, 0.5, 0.5f}, {0.0, 1.0, 1.0f}};
    for (const Case& c : cases) {
        FbxSurfaceLambert* lambert = FbxSurfaceLambert::Create(manager, "glass");
        SetVector(lambert->TransparentColor, c.color, c.color, c.color);
        lambert->TransparencyFactor.Set<FbxDouble>(c.factor);
        EXPECT_FLOAT_EQ(Convert(lambert).alpha, c.alpha) << c.color << " x " << c.factor;
    }
}

// Emission, ambient, specular and power each reach the host value they name.
TEST_F(MaterialConversion, EveryChannelReachesItsHostValue) {
    FbxSurfacePhong* phong = FbxSurfacePhong::Create(manager, "all");
    // The expected intensities are 0.3 x 2 = 0.6, 0.5 x 0.5 = 0.25 and 0.9 x 0.5 = 0.45. They
    // differ from one another, so a value that lands in the wrong host channel shows up.
    SetVector(phong->EmissiveColor, 0.1, 0.3, 0.2);
    phong->EmissiveFactor.Set<FbxDouble>(2.0);
    SetVector(phong->AmbientColor, 0.25, 0.5, 0.125);
    phong->AmbientFactor.Set<FbxDouble>(0.5);
    SetVector(phong->SpecularColor, 0.9, 0.3, 0.6);
    phong->SpecularFactor.Set<FbxDouble>(0.5);
    // The exponent has no factor and has to arrive unchanged, fraction included.
    phong->ShininessExponent.Set<FbxDouble>(42.5);
    const HostMaterialValues v = Convert(phong);
    EXPECT_FLOAT_EQ(v.emission, 0.6f);
    EXPECT_FLOAT_EQ(v.ambient, 0.25f);
    EXPECT_FLOAT_EQ(v.specular, 0.45f);
    EXPECT_FLOAT_EQ(v.power, 42.5f);
}

// A material whose class does not define the factor still has its colour:
// it counts at full strength, and its textures are found.
TEST_F(MaterialConversion, AColourWithoutItsFactorCountsAtFullStrength) {
    // The base class brings neither colours nor factors, so the test adds two colours by name and
    // no factor. If a missing factor counted as 0, diffuse would be 0 and alpha 1; counted as 1,
    // it gives 0.8 and 0.75.
    FbxSurfaceMaterial* custom = FbxSurfaceMaterial::Create(manager, "custom");
    FbxProperty diffuse = FbxProperty::CreateInObject(custom, FbxColorDT, "DiffuseColor");
    SetVector(diffuse, 0.8, 0.4, 0.2);
    FbxProperty transparent = FbxProperty::CreateInObject(custom, FbxColorDT, "TransparentColor");
    SetVector(transparent, 0.25, 0.25, 0.25);
    diffuse.ConnectSrcObject(File("wood.png"));

    const HostMaterialValues v = Convert(custom);
    EXPECT_FLOAT_EQ(v.diffuse, 0.8f);
    EXPECT_FLOAT_EQ(v.color[0], 1.0f);
    EXPECT_FLOAT_EQ(v.color[1], 0.5f);
    EXPECT_FLOAT_EQ(v.color[2], 0.25f);
    EXPECT_FLOAT_EQ(v.alpha, 0.75f);
    EXPECT_EQ(v.texture, "wood.png");
}

// A texture found later replaces one found earlier. For the texture name, diffuse wins over
// ambient and ambient over emission; TransparentColor feeds the alpha name alone, and specular
// textures feed neither.
TEST_F(MaterialConversion, TextureNamesFollowTheLastTextureFound) {
    struct Case {
        const char* what;
        // Textures by property: direct file names, and file names under one layered texture.
        std::vector<std::pair<const char*, std::vector<const char*>>> direct, layered;
        std::string texture, alphaTexture;
    };
    const Case cases[] = {
        {"two direct diffuse textures", {{"DiffuseColor", {"a.png", "b.png"}}}, {}, "b.png", ""},
        {"a layered one wins over a direct one",
         {{"DiffuseColor", {"direct.png"}}},
         {{"DiffuseColor", {"layer0.png", "layer1.png"}}},
         "layer1.png",
         ""},
        {"emission stands in for diffuse", {{"EmissiveColor", {"glow.png"}}}, {}, "glow.png", ""},
        {"ambient over emission",
         {{"EmissiveColor", {"glow.png"}}, {"AmbientColor", {"amb.png"}}},
         {},
         "amb.png",
         ""},
        {"diffuse over ambient and emission",
         {{"EmissiveColor", {"glow.png"}}, {"AmbientColor", {"amb.png"}}, {"DiffuseColor", {"diff.png"}}},
         {},
         "diff.png",
         ""},
        {"transparency names the alpha texture", {{"TransparentColor", {"mask.png"}}}, {}, "", "mask.png"},
        {"specular reaches no name", {{"SpecularColor", {"shine.png"}}}, {}, "", ""},
        {"names as the file holds them",
         {{"DiffuseColor", {"..\\maps\\Wood Grain.PNG"}}},
         {},
         "..\\maps\\Wood Grain.PNG",
         ""},
    };
    for (const Case& c : cases) {
        FbxSurfacePhong* phong = FbxSurfacePhong::Create(manager, c.what);
        // Textures are connected in the order the case lists them, which matters: of a.png and
        // b.png on one property, the later connection gives the name.
        for (const auto& [property, names] : c.direct)
            for (const char* name : names)
                phong->FindProperty(property).ConnectSrcObject(File(name));
        // Connected after the case's direct textures. The files hang below the layered texture, so
        // the conversion has to go one level down to find a file name, and the last layer gives
        // it.
        for (const auto& [property, names] : c.layered) {
            FbxLayeredTexture* layers = FbxLayeredTexture::Create(manager, "layers");
            for (const char* name : names)
                layers->ConnectSrcObject(File(name));
            phong->FindProperty(property).ConnectSrcObject(layers);
        }
        const HostMaterialValues v = Convert(phong);
        EXPECT_EQ(v.texture, c.texture) << c.what;
        EXPECT_EQ(v.alphaTexture, c.alphaTexture) << c.what;
    }
}

// Textures on a colour the material lacks are not looked for: a texture
// connected to a property of another name leaves no trace.
TEST_F(MaterialConversion, TexturesOnlyComeFromTheNamedColourProperties) {
    FbxSurfaceLambert* lambert = FbxSurfaceLambert::Create(manager, "bumpy");
    // Bump is a property of the Lambert class, but not one of the colours searched for textures.
    lambert->Bump.ConnectSrcObject(File("bump.png"));
    // Connected to the material object itself and to no property, so a search through all of the
    // material's sources would wrongly pick it up.
    lambert->ConnectSrcObject(File("object.png"));
    const HostMaterialValues v = Convert(lambert);
    EXPECT_EQ(v.texture, "");
    EXPECT_EQ(v.alphaTexture, "");
}

} // namespace
