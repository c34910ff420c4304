// The import road: a fresh manager with its settings, plug-in libraries and
// scene; the file through the importer; the scene brought to the host's
// axes and millimetres; its nodes into the host document; everything
// destroyed. Nothing carries over from one import to the next.
#include <cmath>
#include <cstdio>
#include <string>

#include "fbx/core/input_limits.h"
#include "fbx/core/manager.h"
#include "fbx/core/path_utils.h"
#include "fbx/core/status.h"
#include "fbx/core/system_unit.h"
#include "fbx/import/importer.h"
#include "fbx/import/io_settings.h"
#include "fbx/scene/axis_system.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/scene.h"
#include "platform/file_system.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"

namespace ondrel {

using fbx::FbxManager;
using fbx::FbxScene;

namespace {

// Everything after the manager exists; false when the file did not load.
bool ImportWithManager(FbxManager& manager, const char* fileName, CVDocHandle doc,
                       const OndrelPlugin::SceneLoader& loader) {
    manager.SetIOSettings(fbx::FbxIOSettings::Create(&manager, "IOSRoot"));
    // Plug-in libraries beside the host program; whether any load does not matter.
    manager.LoadPluginsDirectory(fbx::GetApplicationDirectory().c_str(), nullptr);
    FbxScene* scene = FbxScene::Create(&manager, "My Scene");
    if (scene == nullptr || !loader(fileName, manager, *scene))
        return false;
    OndrelPlugin::ConvertToHostConventions(*scene);
    if (scene->GetRootNode() != nullptr)
        OndrelPlugin::ConvertNode(doc, nullptr, *scene, scene->GetRootNode(), true);
    return true;
}

} // namespace

CVBOOL OndrelPlugin::ImportFile(int /*index*/, const char* fileName, CVDocHandle doc) {
    // Every conversion step calls the host, so nothing runs before CVInit bound it.
    if (!HostFunctionsBound() || fileName == nullptr)
        return CV_FALSE;
    // A host may give the name in the system's 8-bit code page rather than
    // in UTF-8, which every file function below expects.
    std::string name;
    try {
        name = platform::FileNameToUtf8(fileName);
    } catch (...) {
        return CV_FALSE;
    }
    return RunImport(name.c_str(), doc, &OndrelPlugin::LoadFbxFile);
}

CVBOOL OndrelPlugin::RunImport(const char* fileName, CVDocHandle doc, const SceneLoader& loader) {
    FbxManager* manager = nullptr;
    bool imported = false;
    // Memory may run out anywhere on the road; the host gets FALSE, never
    // the exception, and the manager goes all the same.
    try {
        manager = FbxManager::Create();
        if (manager != nullptr)
            imported = ImportWithManager(*manager, fileName, doc, loader);
    } catch (...) {
        imported = false;
    }
    if (manager != nullptr) {
        try {
            manager->Destroy();
        } catch (...) {
        }
    }
    return imported ? CV_TRUE : CV_FALSE;
}

bool OndrelPlugin::LoadFbxFile(const char* fileName, FbxManager& manager, FbxScene& scene) {
    int sdkMajor = 0, sdkMinor = 0, sdkRevision = 0;
    FbxManager::GetFileFormatVersion(sdkMajor, sdkMinor, sdkRevision);

    fbx::FbxImporter* importer = fbx::FbxImporter::Create(&manager, "");
    if (importer == nullptr)
        return false;
    const bool initialized = importer->Initialize(fileName, -1, manager.GetIOSettings());
    int fileMajor = 0, fileMinor = 0, fileRevision = 0;
    importer->GetFileVersion(fileMajor, fileMinor, fileRevision);
    if (initialized) {
        const bool imported = importer->Import(&scene, false);
        importer->Destroy();
        return imported;
    }

    const fbx::FbxStatus& status = importer->GetStatus();
    std::printf("Call to FbxImporter::Initialize() failed.\n");
    std::printf("Error returned: %s\n\n", status.GetErrorString());
    if (status.GetCode() == fbx::FbxStatus::eInvalidFileVersion) {
        std::printf("FBX file format version for this ZIV UZU is %d.%d.%d\n", sdkMajor, sdkMinor,
                    sdkRevision);
        std::printf("FBX file format version for file '%s' is %d.%d.%d\n\n", fileName, fileMajor, fileMinor,
                    fileRevision);
    }
    std::fflush(stdout);
    importer->Destroy();
    return false;
}

void OndrelPlugin::ConvertToHostConventions(FbxScene& scene) {
    ConvertToHostAxes(scene);
    ConvertToMillimetres(scene);
}

void OndrelPlugin::ConvertToHostAxes(FbxScene& scene) {
    const fbx::FbxGlobalSettings* settings = scene.GetGlobalSettings();
    const fbx::FbxAxisSystem& target = fbx::FbxAxisSystem::YUpRightHanded;
    if (settings != nullptr && settings->GetAxisSystem() != target)
        target.ConvertScene(&scene);
}

void OndrelPlugin::ConvertToMillimetres(FbxScene& scene) {
    const fbx::FbxGlobalSettings* settings = scene.GetGlobalSettings();
    if (settings == nullptr)
        return;
    // Centimetres (factor 1) keep their numbers. A factor that is no usable
    // length is taken as centimetres too: one that is not finite, zero or
    // negative, and one whose ratio to millimetres lies outside 1e-6..1e6,
    // where scaling would flood the document with infinities and zeros.
    const double factor = settings->GetSystemUnit().GetScaleFactor();
    const double ratio = factor / fbx::FbxSystemUnit::Millimeter.GetScaleFactor();
    if (factor != 1.0 && std::isfinite(factor) && ratio >= fbx::kFbxSmallestUnitRatio &&
        ratio <= fbx::kFbxLargestUnitRatio)
        fbx::FbxSystemUnit::Millimeter.ConvertScene(&scene, fbx::FbxUnitConversionOptions());
}

} // namespace ondrel
