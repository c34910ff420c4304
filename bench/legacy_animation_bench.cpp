// Legacy animation: evaluating a rotation channel tree in each rotation
// mode, reading a large take's channels into trees, and synchronising the
// keys of three long curves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/legacy_files.h"
#include "fbx/animation/anim_curve_filter_key_sync.h"
#include "fbx/animation/kfcurve.h"
#include "fbx/animation/kfcurve_node.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "tests/support/fbx_fixture.h"

namespace {

using fbx::FbxTime;
using fbx::KFCurve;
using fbx::KFCurveFlags;
using fbx::KFCurveKey;
using fbx::KFCurveNode;
using fbx::KFCurveNodeTypes;
using fbxtest::Record;
using fbxtest::Value;

// Gives 1539538600 ticks, with no remainder, so key times stay whole multiples of a frame.
constexpr int64_t kFrame = 46186158000LL / 30;
constexpr uint32_t kAuto =
    KFCurveFlags::Cubic | KFCurveFlags::TangeantAuto | KFCurveFlags::GenericTimeIndependent;

// Builds a sine curve whose amplitude is 120 and which the caller must release. The phase moves
// both the first key's frame and the sine's argument. With stride 3 and phase 1 the keys fall on
// frames 1, 4, 7 and so on; a positive stride keeps them in rising time order.
KFCurve* Wave(int keys, int phase, int stride = 1) {
    KFCurve* curve = KFCurve::Create();
    curve->ResizeKeyBuffer(keys);
    curve->KeyModifyBegin();
    for (int i = 0; i < keys; ++i) {
        KFCurveKey key;
        key.mTime = (static_cast<int64_t>(i) * stride + phase) * kFrame;
        key.mValue = static_cast<float>(std::sin(i * 0.05 + phase) * 120.0);
        key.mFlags = kAuto;
        key.mData[2] = 0x0D050D05;
        curve->KeyAdd(FbxTime(key.mTime), key);
    }
    curve->KeyModifyEnd();
    return curve;
}

// Nodes go back through KFCurveNode::Destroy, so a plain delete by unique_ptr must not be used on
// them.
struct NodeDeleter {
    void operator()(KFCurveNode* node) const { KFCurveNode::Destroy(node); }
};
using NodePtr = std::unique_ptr<KFCurveNode, NodeDeleter>;

// One iteration evaluates a rotation node of three 10,000-key curves at
// 1,000,000 times in order, with the node caches on, as FbxAnimCurveNode does.
void BM_EvaluateRotation(benchmark::State& state) {
    constexpr int kKeys = 10000;
    constexpr int kEvaluations = 1000000;
    NodePtr node(KFCurveNode::Create("R", KFCurveNodeTypes::LclRotation, KFCurveNode::eLayerRotation));
    const char* names[3] = {"X", "Y", "Z"};
    for (int c = 0; c < 3; ++c) {
        KFCurveNode* axis = KFCurveNode::Create(names[c], KFCurveNodeTypes::Number);
        // The channel number is the phase: X starts at frame 0, Y at frame 1 and Z at frame 2, so
        // the earliest evaluations come before the first keys of Y and Z.
        axis->SetCurve(Wave(kKeys, c));
        node->AddChild(axis);
    }
    node->SetQuaternionInterpolation(static_cast<uint16_t>(state.range(0)));
    // The X curve's span, 9999 frames, split over the evaluations: 15393846461400 / 1000000 gives
    // 15393846 ticks after truncation. That is about 100 evaluations per frame, and the last one
    // stays just inside the X curve's last key.
    const int64_t step = (kKeys - 1) * kFrame / kEvaluations;
    for (auto _ : state) {
        double sum = 0.0;
        double values[3];
        for (int e = 0; e < kEvaluations; ++e) {
            node->Evaluate(values, FbxTime(e * step), nullptr, true);
            sum += values[0] + values[1] + values[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}
// The argument is the quaternion interpolation mode that the node is given before the timed loop.
BENCHMARK(BM_EvaluateRotation)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

// A take of 2,000 objects, each with a "Transform" channel holding T, R and
// S with X, Y and Z of 100 keys: 18,000 curves, 1,800,000 keys.
const std::string& TakeFile() {
    // The static initialiser runs on the first call only, so the file is built and written once
    // per process and later calls just return its path.
    static const std::string path = [] {
        constexpr int kObjects = 2000;
        constexpr int kKeys = 100;
        Record take{"Take", {Value::String("Take 001")}};
        for (int o = 0; o < kObjects; ++o)
            take.Add(Record{"Model",
                            {Value::String("Model::Node" + std::to_string(o))},
                            {legacybench::TransformChannel(o, kKeys)}});
        const std::vector<Record> top = {fbxtest::HeaderExtension(6100), Record{"Takes", {}, {take}}};
        return legacybench::WriteLegacyFile("legacy_take_bench.fbx", top, 6100);
    }();
    return path;
}

void BM_ReadTakeChannels(benchmark::State& state) {
    // Fetched ahead of the loop so that writing the file is not timed.
    const std::string& path = TakeFile();
    int64_t keys = 0;
    for (auto _ : state) {
        fbx::FbxStatus status;
        fbx::FbxIO io(status);
        // Steps down from the file to the inside of the take. Each call relies on the position
        // left by the one before, and the short circuit stops at the first that fails.
        if (!io.ProjectOpen(path.c_str()) || !io.ProjectOpenMainSection() || !io.FieldReadBegin("Takes") ||
            !io.FieldReadBlockBegin() || !io.FieldReadBegin("Take") || !io.FieldReadBlockBegin()) {
            state.SkipWithError("the take file does not open");
            // SkipWithError only marks the run as failed, so the function has to return by itself.
            return;
        }
        // Restarted in every iteration, so the counter reports the keys of one read and not a
        // total that depends on the iteration count.
        keys = 0;
        while (io.FieldReadBegin("Model")) {
            if (io.FieldReadBlockBegin()) {
                // A null result ends the channels of this model. Each tree belongs to this loop
                // and is destroyed before the next is read, so that release is part of the time.
                while (KFCurveNode* tree = KFCurveNode::CreateAndRetrieve(&io)) {
                    keys += tree->KeyGetCount();
                    KFCurveNode::Destroy(tree);
                }
                io.FieldReadBlockEnd();
            }
            // Closes the field even when it had no block; without this the next search for a
            // "Model" would start from inside the current one.
            io.FieldReadEnd();
        }
        io.ProjectClose();
    }
    state.counters["keys"] = static_cast<double>(keys);
}
BENCHMARK(BM_ReadTakeChannels)->Unit(benchmark::kMillisecond);

// Three curves of N keys each, at interleaved frames: 3N key times, each
// curve receiving 2N keys, each an insertion on the curve's shape.
void BM_KeySync(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The filter adds keys to the curves it is given, so every iteration needs fresh ones, and
        // making them is kept out of the time.
        state.PauseTiming();
        std::unique_ptr<KFCurve, void (*)(KFCurve*)> a(Wave(keys, 0, 3), &KFCurve::Destroy);
        // Stride 3 with phases 0, 1 and 2 puts the curves on frames 0, 3, 6, then 1, 4, 7, then 2,
        // 5, 8, so no two share a key time.
        std::unique_ptr<KFCurve, void (*)(KFCurve*)> b(Wave(keys, 1, 3), &KFCurve::Destroy);
        std::unique_ptr<KFCurve, void (*)(KFCurve*)> c(Wave(keys, 2, 3), &KFCurve::Destroy);
        KFCurve* curves[3] = {a.get(), b.get(), c.get()};
        state.ResumeTiming();
        fbx::FbxAnimCurveFilterKeySync filter;
        filter.Apply(curves, 3);
        benchmark::DoNotOptimize(a->KeyGetCount());
    }
}
// With 5000 keys per curve there are 15000 distinct times and each curve gains 10000 keys; each
// argument doubles the last, so the growth can be read from the ratios.
BENCHMARK(BM_KeySync)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
