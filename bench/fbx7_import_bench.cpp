// The import of a large 7.x file (../shared/bench beside the source tree, or
// the folder ONDREL_BENCH_DATA_DIR names) through the whole road into the
// stand-in host, beside the walk of the same file through the field parser
// (what build/fbxwalk does) and the read into a scene alone. The runs give
// the bytes of the file's decoded arrays ("arrays_MB") as the walk counts
// them, and the first run the peak memory of one import ("peak_MB"); the
// aims are an import within twice the walk's time and a peak within three
// times the decoded arrays.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/support/bench_files.h"
#include "cvapi/cv_api.h"
#include "fbx/core/manager.h"
#include "fbx/core/status.h"
#include "fbx/fileio/file_walk.h"
#include "fbx/import/importer.h"
#include "fbx/import/io_settings.h"
#include "fbx/scene/scene.h"
#include "host/module/cvhost_document_api.h"
#include "platform/process_memory.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"
#include "tests/support/fbx_fixture.h"

namespace {

constexpr const char kFileName[] = "blender_monkey_500k_7400_binary.fbx";
constexpr const char kMediaFolderOption[] = "Import|IncludeGrp|EmbedTexture|EmbededMediaFolder";
constexpr double kMegabyte = 1024.0 * 1024.0;

std::string BenchFile() { return benchsupport::SharedBenchFile(kFileName); }

// The bytes of the decoded arrays, from one walk of the file.
double ArrayMegabytes(const std::string& path) {
    static const double megabytes = [&] {
        fbx::FbxStatus status;
        fbx::FbxIOWalkSummary summary;
        return fbx::FbxIOWalkFile(path.c_str(), status, summary) ? summary.arrayBytes / kMegabyte : 0.0;
    }();
    return megabytes;
}

// Media the file may carry go to a folder of the benchmark's own.
bool LoadKeepingMediaAside(const char* fileName, fbx::FbxManager& manager, fbx::FbxScene& scene) {
    manager.GetIOSettings()->SetStringProp(kMediaFolderOption, fbxtest::TempDir());
    return ondrel::OndrelPlugin::LoadFbxFile(fileName, manager, scene);
}

// Runs one import per iteration. What an import needs made first and
// destroyed after (the host's document) is made by `before` and `after`,
// outside the time. With `peak` the counter "peak_MB" gives the most memory
// the process held during the import; only the first import of the process
// shows the import's own peak (later ones start with the heap the earlier
// ones left to the allocator), so the peak runs come first, once each.
template <class Import, class Before, class After>
void Run(benchmark::State& state, bool peak, Import import, Before before, After after) {
    const std::string path = BenchFile();
    for (auto _ : state) {
        state.PauseTiming();
        before();
        platform::ResetPeakResidentBytes();
        state.ResumeTiming();
        const bool ok = import(path);
        state.PauseTiming();
        if (peak)
            state.counters["peak_MB"] = platform::PeakResidentBytes() / kMegabyte;
        after();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError(("cannot import " + path).c_str());
            return;
        }
    }
    state.counters["arrays_MB"] = ArrayMegabytes(path);
}

// The whole import into a document of the stand-in host, as the host's
// import call runs it; the host makes and destroys the document itself.
// Argument 1: the one import that measures the peak.
void BM_ImportLargeFileIntoHost(benchmark::State& state) {
    static const bool bound = ondrel::BindHostFunctions(CVHOST_MODULE_PATH);
    if (!bound) {
        state.SkipWithError("the stand-in host does not bind");
        return;
    }
    CVDocHandle doc = nullptr;
    Run(
        state, state.range(0) == 1,
        [&](const std::string& path) {
            return ondrel::OndrelPlugin::RunImport(path.c_str(), doc, &LoadKeepingMediaAside) == CV_TRUE;
        },
        [&] { doc = cvhost_CreateDocument(); }, [&] { cvhost_DestroyDocument(doc); });
}
BENCHMARK(BM_ImportLargeFileIntoHost)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WalkLargeFile(benchmark::State& state) {
    Run(
        state, false,
        [](const std::string& path) {
            fbx::FbxStatus status;
            fbx::FbxIOWalkSummary summary;
            return fbx::FbxIOWalkFile(path.c_str(), status, summary);
        },
        [] {}, [] {});
}
BENCHMARK(BM_WalkLargeFile)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0)->MinTime(3.0);

// The importer's read into a scene, as the plug-in runs it, without the
// conversion into the host.
void BM_ReadLargeFile(benchmark::State& state) {
    Run(
        state, false,
        [](const std::string& path) {
            fbx::FbxManager* manager = fbx::FbxManager::Create();
            manager->SetIOSettings(fbx::FbxIOSettings::Create(manager, "IOSRoot"));
            fbx::FbxScene* scene = fbx::FbxScene::Create(manager, "My Scene");
            const bool ok = LoadKeepingMediaAside(path.c_str(), *manager, *scene);
            manager->Destroy();
            return ok;
        },
        [] {}, [] {});
}
BENCHMARK(BM_ReadLargeFile)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0)->MinTime(3.0);

BENCHMARK(BM_ImportLargeFileIntoHost)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(1.0)
    ->MinTime(3.0);

} // namespace
