// Imports of files whose scene grows in one direction only (see
// tests/support/scene_shape_files.h), each at three sizes, through the whole
// road into a document of the stand-in host. The time of an import should
// grow with the file's size ("file_KB") and no faster.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "fbx/core/manager.h"
#include "fbx/fileio/io_settings.h"
#include "host/cv_api.h"
#include "host/module/cvhost_document_api.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/scene_shape_files.h"

namespace {

namespace shapes = fbxtest::shapes;

// The file of one shape and size, written on first use.
const std::string& FileOf(const std::string& name, int size, const std::function<shapes::File(int)>& make) {
    // Lives as long as the process, so later benchmarks and repeated runs reuse the files. Adding
    // entries to a std::map does not move existing ones, so the returned references stay valid.
    static std::map<std::string, std::string> paths;
    // The key doubles as the file name: "layers" at 5000 becomes "layers_5000.fbx". The builder is
    // not part of it, so every shape needs a name of its own.
    const std::string key = name + "_" + std::to_string(size) + ".fbx";
    auto found = paths.find(key);
    if (found == paths.end())
        found = paths.emplace(key, shapes::Write(key, make(size))).first;
    return found->second;
}

// The loader handed to RunImport. It points the embedded media folder at the temporary directory,
// and must do so before LoadFbxFile reads the file.
bool LoadKeepingMediaAside(const char* fileName, fbx::FbxManager& manager, fbx::FbxScene& scene) {
    manager.GetIOSettings()->SetStringProp("Import|IncludeGrp|EmbedTexture|EmbededMediaFolder",
                                           fbxtest::TempDir().c_str());
    return ondrel::OndrelPlugin::LoadFbxFile(fileName, manager, scene);
}

// The common body of all benchmarks here: binds the host once, gets the file for the requested
// size, then imports it into a fresh document per iteration.
void Import(benchmark::State& state, const std::string& name, const std::function<shapes::File(int)>& make) {
    // Binding is tried once per process and its result kept, so after a failure every benchmark in
    // this group is skipped with the same error.
    static const bool bound = ondrel::BindHostFunctions(CVHOST_MODULE_PATH);
    if (!bound) {
        state.SkipWithError("the stand-in host does not bind");
        return;
    }
    // Building and writing the file happens before the loop and is therefore not measured.
    const std::string& path = FileOf(name, static_cast<int>(state.range(0)), make);
    for (auto _ : state) {
        state.PauseTiming();
        CVDocHandle doc = cvhost_CreateDocument();
        state.ResumeTiming();
        // The measured section is this one call, covering both loading the file and filling the
        // document.
        const bool ok = ondrel::OndrelPlugin::RunImport(path.c_str(), doc, &LoadKeepingMediaAside) == CV_TRUE;
        state.PauseTiming();
        // Destroyed before the result is examined, so a failed import releases its document too.
        cvhost_DestroyDocument(doc);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError(("cannot import " + path).c_str());
            return;
        }
    }
    // Bytes divided by 1024, so a file of 2048 bytes reports 2. Dividing as double keeps the
    // fraction.
    state.counters["file_KB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
}

void BM_MaterialLayers(benchmark::State& state) {
    Import(state, "layers", [](int n) { return shapes::MaterialLayers(n); });
}
// Each size doubles the one before, so time that grows linearly should roughly double from row to
// row. One iteration means each size is imported once.
BENCHMARK(BM_MaterialLayers)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Uses the same builder as BM_BindPoseKept but with the flag set; the separate name keeps the two
// variants from sharing a file.
void BM_BindPoseConverted(benchmark::State& state) {
    Import(state, "pose_zup_m", [](int n) { return shapes::BindPose(n, true); });
}
BENCHMARK(BM_BindPoseConverted)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_BindPoseKept(benchmark::State& state) {
    Import(state, "pose_yup_cm", [](int n) { return shapes::BindPose(n, false); });
}
BENCHMARK(BM_BindPoseKept)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Differs from BM_NodeChainRrSs only in the second builder argument, 1 here and 0 there. Both run
// the same sizes, so their rows compare directly, and only the distinct names keep their files
// apart.
void BM_NodeChain(benchmark::State& state) {
    Import(state, "chain_rsrs", [](int n) { return shapes::NodeChain(n, 1); });
}
BENCHMARK(BM_NodeChain)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NodeChainRrSs(benchmark::State& state) {
    Import(state, "chain_rrss", [](int n) { return shapes::NodeChain(n, 0); });
}
BENCHMARK(BM_NodeChainRrSs)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ViewerCameras(benchmark::State& state) {
    Import(state, "viewer_cameras", [](int n) { return shapes::ViewerCameras(n); });
}
BENCHMARK(BM_ViewerCameras)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RootChildren(benchmark::State& state) {
    Import(state, "root_children", [](int n) { return shapes::RootChildren(n); });
}
BENCHMARK(BM_RootChildren)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The root's children connected from the middle of the model list: as the
// models leave in creation order, each leaves the root's list from its middle.
void BM_RootChildrenFromTheMiddle(benchmark::State& state) {
    // At 20000 the last argument is 10000. The name must differ from "root_children", because both
    // benchmarks run 20000 and 40000 and would otherwise be given the same file.
    Import(state, "root_children_middle", [](int n) { return shapes::RootChildren(n, false, n / 2); });
}
BENCHMARK(BM_RootChildrenFromTheMiddle)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_SharedMesh(benchmark::State& state) {
    Import(state, "shared_mesh", [](int n) { return shapes::SharedMesh(n); });
}
BENCHMARK(BM_SharedMesh)->Arg(7500)->Arg(15000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Holds the first argument of MaterialLayers at 1 and grows the second, the reverse of
// BM_MaterialLayers, which grows the first alone.
void BM_ModelMaterials(benchmark::State& state) {
    Import(state, "materials", [](int n) { return shapes::MaterialLayers(1, n); });
}
BENCHMARK(BM_ModelMaterials)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ModelMaterials6(benchmark::State& state) {
    Import(state, "materials6", [](int n) { return shapes::ModelMaterials6(n); });
}
BENCHMARK(BM_ModelMaterials6)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ClipLights6(benchmark::State& state) {
    Import(state, "clip_lights6", [](int n) { return shapes::ClipLights6(n); });
}
BENCHMARK(BM_ClipLights6)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

// As many material layers as materials: every layer's element mirrors the
// model's materials.
void BM_MaterialLayersAndMaterials(benchmark::State& state) {
    // Both arguments grow together, so work proportional to their product would quadruple when n
    // doubles; the sizes stay smaller than where one grows alone.
    Import(state, "layers_materials", [](int n) { return shapes::MaterialLayers(n, n); });
}
BENCHMARK(BM_MaterialLayersAndMaterials)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
