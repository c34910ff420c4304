#pragma once
// The plug-in object: an import plug-in offering one file type, "FBX (*.fbx)".
// It holds no state; every import builds and destroys its own working objects.
#include <functional>
#include <string>

#include "plugin/cv_plugin.h"

namespace fbx {
class FbxManager;
class FbxNode;
class FbxScene;
class FbxSurfaceMaterial;
struct FbxDouble3;
} // namespace fbx

namespace ondrel {

constexpr std::uint32_t kProductId = 0x56A31D20;
constexpr std::uint32_t kPluginId = 0x273AF2AB;

class OndrelPlugin : public CVImportPlugin {
public:
    void GetPlugInID(std::uint32_t* productId, std::uint32_t* pluginId) override;
    const char* GetPlugInName() override;
    int GetPlugInType() override;
    const char* EnumFileType(int index) override;
    const char* EnumFileExt(int index) override;
    // The whole import: RunImport with LoadFbxFile, on the file name as
    // UTF-8 (a name that is not is taken in the system's code page).
    CVBOOL ImportFile(int index, const char* fileName, CVDocHandle doc) override;

    // ---- Import driver (import_driver.cpp) ----
    // Fills the scene from a file; LoadFbxFile on the import road.
    using SceneLoader =
        std::function<bool(const char* fileName, fbx::FbxManager& manager, fbx::FbxScene& scene)>;
    // One import with its own manager, settings and scene: load, bring the
    // scene to the host's axes and millimetres, convert it into the document,
    // destroy the manager. FALSE when loading failed or anything threw
    // (memory); the manager is destroyed in every case.
    static CVBOOL RunImport(const char* fileName, CVDocHandle doc, const SceneLoader& loader);
    // Through an importer; on a failed open the diagnostic lines go to
    // standard output.
    static bool LoadFbxFile(const char* fileName, fbx::FbxManager& manager, fbx::FbxScene& scene);
    // ConvertToHostAxes, then ConvertToMillimetres.
    static void ConvertToHostConventions(fbx::FbxScene& scene);
    // Y up, front +Z, right-handed when the scene differs in any field.
    static void ConvertToHostAxes(fbx::FbxScene& scene);
    // Millimetres unless the scene is in centimetres or its unit is no
    // usable length (its ratio to millimetres outside 1e-6..1e6).
    static void ConvertToMillimetres(fbx::FbxScene& scene);

    // ---- Node conversion (node_conversion.cpp) ----
    // One host object per node of the tree below `node` (itself included),
    // depth first, pre-order; meshes with their materials, vertices, faces,
    // face materials, texture coordinates and vertex colours. With
    // `freeMeshArrays` (for a scene destroyed right after) each mesh that one
    // node alone uses loses its arrays as soon as the host has what it takes
    // of them: the import's memory then peaks lower.
    static void ConvertNode(CVDocHandle doc, CVObjHandle parent, fbx::FbxScene& scene, fbx::FbxNode* node,
                            bool freeMeshArrays = false);

    // ---- Material conversion (material_conversion.cpp) ----
    // The host material's values from the FBX material's named properties
    // and the textures connected to them.
    static void SetMaterialProperties(CVMatHandle hostMaterial, const fbx::FbxSurfaceMaterial& material);
    // The colour times its factor, (0, 0, 0) without the colour property;
    // the file name of the last texture found on the colour property (a
    // layered texture's after the direct ones) overwrites `textureName`.
    static fbx::FbxDouble3 GetMaterialColor(const fbx::FbxSurfaceMaterial& material, const char* colorName,
                                            const char* factorName, std::string& textureName);
};

// The one plug-in object, created on first use and kept until unload.
OndrelPlugin& ThePlugin();
// Whether ThePlugin() has been called yet.
bool PluginInstanceCreated();

} // namespace ondrel
