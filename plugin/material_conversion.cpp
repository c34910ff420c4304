// Host material values from an FBX material. The material is read only
// through named properties and the textures connected to them, so any
// material class works; what a class lacks stays at the host's defaults or
// at the zero values below.
#include "fbx/core/criteria.h"
#include "fbx/core/fbx_types.h"
#include "fbx/core/surface_material.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/surface_materials.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"

namespace ondrel {

using fbx::FbxCriteria;
using fbx::FbxDouble3;
using fbx::FbxFileTexture;
using fbx::FbxLayeredTexture;
using fbx::FbxProperty;
using fbx::FbxSurfaceMaterial;

namespace {

// The largest of the three components, as the host's single intensity.
double Intensity(const FbxDouble3& c) {
    const double gb = c[2] > c[1] ? c[2] : c[1];
    return gb > c[0] ? gb : c[0];
}

// Every file texture connected to `destination` in connection order
// overwrites the name, so the last one found wins.
template <class Destination> void TakeFileTextureNames(const Destination& destination, std::string& name) {
    const FbxCriteria files = FbxCriteria::ObjectType(FbxFileTexture::ClassId);
    const int count = destination.GetSrcObjectCount(files);
    for (int i = 0; i < count; ++i)
        if (const FbxFileTexture* texture = fbx::FbxCast<FbxFileTexture>(destination.GetSrcObject(files, i)))
            name = texture->GetFileName();
}

} // namespace

FbxDouble3 OndrelPlugin::GetMaterialColor(const FbxSurfaceMaterial& material, const char* colorName,
                                          const char* factorName, std::string& textureName) {
    FbxDouble3 result(0.0, 0.0, 0.0);
    const FbxProperty color = material.FindProperty(colorName);
    if (!color.IsValid())
        return result;
    result = color.Get<FbxDouble3>();
    // A colour stored without its factor is taken at full strength.
    const FbxProperty factorProperty = material.FindProperty(factorName);
    if (factorProperty.IsValid()) {
        const double factor = factorProperty.Get<fbx::FbxDouble>();
        if (!(factor == 1.0))
            for (int i = 0; i < 3; ++i)
                result[i] *= factor;
    }

    // Direct textures first, then those under layered textures, which win.
    TakeFileTextureNames(color, textureName);
    const FbxCriteria layered = FbxCriteria::ObjectType(FbxLayeredTexture::ClassId);
    const int layeredCount = color.GetSrcObjectCount(layered);
    for (int i = 0; i < layeredCount; ++i)
        if (const FbxLayeredTexture* texture =
                fbx::FbxCast<FbxLayeredTexture>(color.GetSrcObject(layered, i)))
            TakeFileTextureNames(*texture, textureName);
    return result;
}

void OndrelPlugin::SetMaterialProperties(CVMatHandle hostMaterial, const FbxSurfaceMaterial& material) {
    const HostFunctionTable& host = Host();
    if (material.Is(fbx::FbxSurfacePhong::ClassId))
        host.CVMat_SetIntValue(hostMaterial, CV_MAT_SHADER, 3);
    else if (material.Is(fbx::FbxSurfaceLambert::ClassId))
        host.CVMat_SetIntValue(hostMaterial, CV_MAT_SHADER, 2);

    // One name for the colour texture: emission, then ambient, then diffuse
    // may write it, so a diffuse texture wins and the others stand in for it.
    std::string textureName;
    const FbxDouble3 emission = GetMaterialColor(material, "EmissiveColor", "EmissiveFactor", textureName);
    host.CVMat_SetEmission(hostMaterial, static_cast<float>(Intensity(emission)));
    const FbxDouble3 ambient = GetMaterialColor(material, "AmbientColor", "AmbientFactor", textureName);
    host.CVMat_SetAmbient(hostMaterial, static_cast<float>(Intensity(ambient)));
    const FbxDouble3 diffuse = GetMaterialColor(material, "DiffuseColor", "DiffuseFactor", textureName);
    const float d = static_cast<float>(Intensity(diffuse));
    host.CVMat_SetDiffuse(hostMaterial, d);
    if (d > 0.0f) {
        // The host keeps the colour normalised and its strength apart.
        const float s = 1.0f / d;
        host.CVMat_SetColor(hostMaterial, static_cast<float>(diffuse[0]) * s,
                            static_cast<float>(diffuse[1]) * s, static_cast<float>(diffuse[2]) * s);
    }
    if (!textureName.empty())
        host.CVMat_SetTextureName(hostMaterial, textureName.c_str());

    textureName.clear();
    const FbxDouble3 specular = GetMaterialColor(material, "SpecularColor", "SpecularFactor", textureName);
    host.CVMat_SetSpecular(hostMaterial, static_cast<float>(Intensity(specular)));

    textureName.clear();
    const FbxDouble3 transparency =
        GetMaterialColor(material, "TransparentColor", "TransparencyFactor", textureName);
    host.CVMat_SetAlpha(hostMaterial, static_cast<float>(1.0 - Intensity(transparency)));
    if (!textureName.empty())
        host.CVMat_SetAlphaName(hostMaterial, textureName.c_str());

    const FbxProperty power = material.FindProperty("ShininessExponent");
    if (power.IsValid())
        host.CVMat_SetPower(hostMaterial, static_cast<float>(power.Get<fbx::FbxDouble>()));
}

} // namespace ondrel
