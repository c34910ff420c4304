// Curve evaluation: one iteration evaluates a 100,000-key curve at
// 1,000,000 times in order, as a sampling pass over a long take does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "fbx/animation/kfcurve.h"

namespace {

using fbx::FbxTime;
using fbx::KFCurve;
using fbx::KFCurveFlags;
using fbx::KFCurveKey;

constexpr int kKeys = 100000;
constexpr int kEvaluations = 1000000;
constexpr int64_t kFrame = 46186158000LL / 30;

// Curves come from KFCurve::Create and have to go back through KFCurve::Destroy, so unique_ptr is
// given this deleter in place of a plain delete. unique_ptr does not call it for a null pointer.
struct CurveDeleter {
    void operator()(KFCurve* curve) const { KFCurve::Destroy(curve); }
};

// A wave sampled at 30 frames a second, every key with the given attribute.
KFCurve* MakeWave(uint32_t flags, uint32_t weights) {
    KFCurve* curve = KFCurve::Create();
    curve->ResizeKeyBuffer(kKeys);
    // Begin and End bracket the whole run of KeyAdd calls and have to stay paired. The keys go in
    // by rising time: key 2 lies at 2 * 1539538600 = 3079077200.
    curve->KeyModifyBegin();
    for (int i = 0; i < kKeys; ++i) {
        KFCurveKey key;
        key.mTime = i * kFrame;
        key.mValue = static_cast<float>(std::sin(i * 0.05) * 10.0 + std::sin(i * 0.0071) * 3.0);
        key.mFlags = flags;
        key.SetFloat(0, 0.5f);
        key.SetFloat(1, -0.5f);
        // The weights are stored as a raw 32-bit word, unlike the two values before them, which go
        // through SetFloat.
        key.mData[2] = weights;
        curve->KeyAdd(FbxTime(key.mTime), key);
    }
    curve->KeyModifyEnd();
    return curve;
}

void EvaluateInOrder(benchmark::State& state, uint32_t flags, uint32_t weights = 0x0D050D05) {
    std::unique_ptr<KFCurve, CurveDeleter> curve(MakeWave(flags, weights));
    const int64_t span = (kKeys - 1) * kFrame;
    // The division rounds down: 153952320461400 / 1000000 gives 153952320, so the last sample, at
    // 999999 steps, stays just short of the last key. About ten samples fall between two
    // neighbouring keys.
    const int64_t step = span / kEvaluations;
    for (auto _ : state) {
        // The hint is carried from one Evaluate call to the next, and starts again at 0 here so
        // that each iteration repeats the same work.
        int hint = 0;
        float sum = 0.0f;
        for (int e = 0; e < kEvaluations; ++e)
            sum += curve->Evaluate(FbxTime(e * step), &hint);
        // Without a use of the sum the compiler could drop the evaluations.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}

void BM_EvaluateAutoCubic(benchmark::State& state) {
    EvaluateInOrder(state,
                    KFCurveFlags::Cubic | KFCurveFlags::TangeantAuto | KFCurveFlags::GenericTimeIndependent);
}
BENCHMARK(BM_EvaluateAutoCubic)->Unit(benchmark::kMillisecond);

void BM_EvaluateUserCubic(benchmark::State& state) {
    EvaluateInOrder(state, KFCurveFlags::Cubic | KFCurveFlags::TangeantUser);
}
BENCHMARK(BM_EvaluateUserCubic)->Unit(benchmark::kMillisecond);

void BM_EvaluateWeightedCubic(benchmark::State& state) {
    // The weights word holds 2000 in its low 16 bits and 5000 in its high 16 bits, which makes
    // 327682000.
    EvaluateInOrder(state, KFCurveFlags::Cubic | KFCurveFlags::TangeantUser | KFCurveFlags::WeightedMask,
                    2000 | (5000u << 16));
}
BENCHMARK(BM_EvaluateWeightedCubic)->Unit(benchmark::kMillisecond);

void BM_EvaluateLinear(benchmark::State& state) { EvaluateInOrder(state, KFCurveFlags::Linear); }
BENCHMARK(BM_EvaluateLinear)->Unit(benchmark::kMillisecond);

// Building the curve: 100,000 keys appended with the default attribute.
void BM_AppendKeys(benchmark::State& state) {
    for (auto _ : state) {
        // The curve is created and destroyed inside the timed loop, and no key buffer is reserved
        // first, so both count towards the result along with the appending.
        std::unique_ptr<KFCurve, CurveDeleter> curve(KFCurve::Create());
        for (int i = 0; i < kKeys; ++i)
            curve->KeyAppendFast(FbxTime(i * kFrame), static_cast<float>(i));
        benchmark::DoNotOptimize(curve->KeyGetCount());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_AppendKeys)->Unit(benchmark::kMillisecond);

} // namespace
