// Crafted take sections imported along the whole road into the stand-in
// host, each at three sizes, so that the time per name, take or stack shows
// whether the import grows linearly with the file: one channel block of many
// distinct names (5.x, and a 6.x layer channel), many takes (5.x and 6.x) and
// many animation stacks with their takes (7.x). The file's size is reported
// with each run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "bench/support/bench_files.h"
#include "cvapi/cv_api.h"
#include "host/module/cvhost_document_api.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"
#include "tests/support/hostile_take_files.h"

namespace {

using namespace fbxtest::hostile;

enum Shape { kFbx5Names, kFbx6LayerNames, kFbx5Takes, kFbx6Takes, kFbx7Stacks };

const std::string& FileOf(Shape shape, int count) {
    static std::map<std::pair<int, int>, std::string> paths;
    std::string& path = paths[{shape, count}];
    if (!path.empty())
        return path;
    switch (shape) {
    case kFbx5Names:
        path = WriteHostileFile("names5", Fbx5ChannelNames(count), 5800, false);
        break;
    case kFbx6LayerNames:
        path = WriteHostileFile("names6", Fbx6LayerChannelNames(count), 6100, false);
        break;
    case kFbx5Takes:
        path = WriteHostileFile("takes5", LegacyTakes(5800, count), 5800, false);
        break;
    case kFbx6Takes:
        path = WriteHostileFile("takes6", LegacyTakes(6100, count), 6100, false);
        break;
    case kFbx7Stacks:
        path = WriteHostileFile("stacks7", Fbx7Stacks(count), 7400, false);
        break;
    }
    return path;
}

double FileMegabytes(const std::string& path) {
    return static_cast<double>(benchsupport::FileBytes(path)) / (1024.0 * 1024.0);
}

void Import(benchmark::State& state, Shape shape) {
    static const bool bound = ondrel::BindHostFunctions(CVHOST_MODULE_PATH);
    if (!bound) {
        state.SkipWithError("the stand-in host cannot be bound");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    const std::string& path = FileOf(shape, count);
    for (auto _ : state) {
        CVDocHandle doc = cvhost_CreateDocument();
        const CVBOOL imported =
            ondrel::OndrelPlugin::RunImport(path.c_str(), doc, ondrel::OndrelPlugin::LoadFbxFile);
        state.PauseTiming();
        cvhost_DestroyDocument(doc);
        state.ResumeTiming();
        if (imported != CV_TRUE) {
            state.SkipWithError("the file was not imported");
            return;
        }
    }
    state.counters["MB"] = FileMegabytes(path);
    // Seconds per name, take or stack: flat when the import grows linearly.
    state.counters["per_item"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Fbx5ChannelNames(benchmark::State& state) { Import(state, kFbx5Names); }
void BM_Fbx6LayerChannelNames(benchmark::State& state) { Import(state, kFbx6LayerNames); }
void BM_Fbx5Takes(benchmark::State& state) { Import(state, kFbx5Takes); }
void BM_Fbx6Takes(benchmark::State& state) { Import(state, kFbx6Takes); }
void BM_Fbx7Stacks(benchmark::State& state) { Import(state, kFbx7Stacks); }

BENCHMARK(BM_Fbx5ChannelNames)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fbx6LayerChannelNames)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fbx5Takes)->Arg(5000)->Arg(10000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fbx6Takes)->Arg(5000)->Arg(10000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fbx7Stacks)->Arg(10000)->Arg(20000)->Arg(40000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
