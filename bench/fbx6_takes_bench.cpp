// The takes of a 6.x file read into a scene: 2,000 models, each animated in
// one take by a "Transform" channel holding T, R and S with X, Y and Z of
// 100 keys: 6,000 curve nodes, 18,000 curves, 1,800,000 keys. The whole read
// and the scene's destruction are timed, and the same file without its take
// as the reference.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/legacy_files.h"
#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/core/manager.h"
#include "fbx/readers/fbx6/fbx6_reader.h"
#include "fbx/scene/scene.h"
#include "tests/support/fbx_fixture.h"

using namespace fbx;
using fbxtest::Record;
using fbxtest::Value;

namespace {

// TakesFile and the checks in ReadTakes both derive their sizes from these two constants, so the
// expected curve and key counts follow when they change.
constexpr int kObjects = 2000;
constexpr int kKeys = 100;

const std::string& TakesFile(bool withTake) {
    // One path for each variant, empty until its file is written. Later calls return early and
    // skip building the records.
    static std::string paths[2];
    std::string& path = paths[withTake ? 1 : 0];
    if (!path.empty())
        return path;
    Record objects{"Objects"};
    Record take{"Take", {Value::String("Take 001")}};
    for (int o = 0; o < kObjects; ++o) {
        // The same name goes into the object and into the take's entry for it, which is how the
        // animation names its model.
        const std::string name = "Model::Node" + std::to_string(o);
        objects.Add(
            Record{"Model", {Value::String(name), Value::String("Null")}, {{"Version", {Value::I32(232)}}}});
        take.Add(Record{"Model",
                        {Value::String(name)},
                        {{"Version", {Value::F64(1.1)}}, legacybench::TransformChannel(o, kKeys)}});
    }
    std::vector<Record> top = {
        fbxtest::HeaderExtension(6100),
        {"Definitions", {}, {{"ObjectType", {Value::String("Model")}, {{"Count", {Value::I32(kObjects)}}}}}},
        objects};
    // The two files differ only in this record, so the difference between their times is the cost
    // of the take. "Current" repeats the name of the take beside it.
    if (withTake)
        top.push_back(Record{"Takes", {}, {{"Current", {Value::String("Take 001")}}, take}});
    path = legacybench::WriteLegacyFile(withTake ? "fbx6_takes_bench.fbx" : "fbx6_takes_bench_static.fbx",
                                        top, 6100);
    return path;
}

void ReadTakes(benchmark::State& state, bool withTake) {
    const std::string& path = TakesFile(withTake);
    int curves = 0;
    for (auto _ : state) {
        // Goes out of scope at the end of each iteration, inside the timed loop.
        legacybench::LegacyRead<FbxFormat6Reader> read(path);
        // The calls run in this order, open, read options, document, and the first that fails
        // skips the rest.
        if (!read.reader.FileOpenWithFlags(path.c_str(), FbxReader::eParseForStatistics) ||
            !read.reader.GetReadOptions(true) || !read.reader.ReadDocument(read.scene)) {
            state.SkipWithError("the file was not read");
            return;
        }
        read.reader.FileClose();
        curves = read.scene->GetSrcObjectCount<FbxAnimCurve>();
        // Three channels of three axes give nine curves per model, 18,000 for 2,000 models. The
        // file without a take is not held to a count.
        if (withTake && curves != 9 * kObjects) {
            state.SkipWithError("the take was read wrong");
            return;
        }
    }
    // The count from the last iteration, the same for each of them as the file does not change.
    state.counters["curves"] = curves;
    // With a take this is 9 * 2000 * 100 = 1,800,000 keys per iteration, turned into a rate by the
    // flag; without one it is reported as 0.
    state.counters["keys/s"] = benchmark::Counter(withTake ? 9.0 * kObjects * kKeys : 0.0,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Fbx6TakeOf2000Models(benchmark::State& state) { ReadTakes(state, true); }
void BM_Fbx6SameModelsWithoutTake(benchmark::State& state) { ReadTakes(state, false); }

BENCHMARK(BM_Fbx6TakeOf2000Models)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fbx6SameModelsWithoutTake)->Unit(benchmark::kMillisecond);

} // namespace
