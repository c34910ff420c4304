/*
 * Writes generated record files once per process and times single imports of them. WrittenOnce
 * supplies a path that ImportOnce then loads through a fresh manager, scene and importer, with
 * only Initialize and Import on the clock.
 */
#include "bench/support/importer_runs.h"

#include "fbx/core/manager.h"
#include "fbx/import/importer.h"
#include "fbx/import/io_settings.h"

namespace benchsupport {

std::string WrittenOnce(const std::string& stem, RecordBuilder build, int count, uint32_t version) {
    // Neither version nor builder is part of the path, so callers need a different stem for each
    // combination.
    const std::string path = fbxtest::TempDir() + stem + "_" + std::to_string(count) + ".fbx";
    static std::vector<std::string> written;
    for (const std::string& known : written)
        if (known == path)
            return path;
    fbxtest::BinaryOptions options;
    options.version = version;
    if (!fbxtest::WriteBinaryFbxFile(path, build(count), options))
        return std::string();
    // Recorded only after a successful write, so a failed one is tried again on the next call.
    written.push_back(path);
    return path;
}

bool ImportOnce(benchmark::State& state, const std::string& path, const std::function<void()>& before,
                const std::function<void(fbx::FbxScene&)>& after) {
    state.PauseTiming();
    if (before)
        before();
    fbx::FbxManager* manager = fbx::FbxManager::Create();
    manager->SetIOSettings(fbx::FbxIOSettings::Create(manager, "IOSRoot"));
    fbx::FbxScene* scene = fbx::FbxScene::Create(manager, "My Scene");
    fbx::FbxImporter* importer = fbx::FbxImporter::Create(manager, "");
    state.ResumeTiming();
    const bool ok =
        importer->Initialize(path.c_str(), -1, manager->GetIOSettings()) && importer->Import(scene, false);
    state.PauseTiming();
    // Runs even when the import failed, and before the manager is destroyed, while the scene still
    // exists.
    if (after)
        after(*scene);
    manager->Destroy();
    state.ResumeTiming();
    return ok;
}

} // namespace benchsupport
