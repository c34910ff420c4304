// Matrix products, inverses and Euler round trips: the arithmetic that every
// node evaluation and every imported vertex goes through.
#include <benchmark/benchmark.h>

#include <vector>

#include "fbx/math/fbx_matrix.h"
#include "fbx/math/rotation_order.h"

namespace {

using fbx::FbxAMatrix;
using fbx::FbxMatrix;
using fbx::FbxVector4;

// The scale differs from axis to axis and the angles of the seeds used here are non-zero, so the
// benchmarks do not work on a near-identity matrix. The seed moves only translation and rotation:
// 1 gives translation (1, -2, 3) and angles (11, 20, 29), with scale (1, 2, 0.5).
FbxAMatrix SampleAffine(double seed) {
    FbxAMatrix m;
    m.SetTRS(FbxVector4(seed, -2 * seed, 3), FbxVector4(10 + seed, 20, 30 - seed), FbxVector4(1, 2, 0.5));
    return m;
}

void BM_AffineProduct(benchmark::State& state) {
    FbxAMatrix a = SampleAffine(1), b = SampleAffine(2);
    for (auto _ : state) {
        // Makes the compiler assume that the inputs may have changed; otherwise it could compute
        // the product once, ahead of the loop.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        FbxAMatrix c = a * b;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_AffineProduct);

void BM_GeneralProduct(benchmark::State& state) {
    // The same sample values as in the affine product, so the two timings differ by matrix type
    // and not by data.
    FbxMatrix a(SampleAffine(1)), b(SampleAffine(2));
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        FbxMatrix c = a * b;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_GeneralProduct);

void BM_AffineInverse(benchmark::State& state) {
    FbxAMatrix a = SampleAffine(3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        FbxAMatrix inverse = a.Inverse();
        benchmark::DoNotOptimize(inverse);
    }
}
BENCHMARK(BM_AffineInverse);

void BM_GeneralInverse(benchmark::State& state) {
    FbxMatrix a(SampleAffine(3));
    // A non-zero entry in the fourth column of the first row makes the matrix non-affine.
    a.Set(0, 3, 0.25);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        FbxMatrix inverse = a.Inverse();
        benchmark::DoNotOptimize(inverse);
    }
}
BENCHMARK(BM_GeneralInverse);

// SetR then GetR (which also extracts the scale).
void BM_EulerXyzRoundTrip(benchmark::State& state) {
    FbxVector4 angles(10, 20, 30);
    for (auto _ : state) {
        benchmark::DoNotOptimize(angles);
        // Built anew in each iteration, so its construction is part of the time measured.
        FbxAMatrix m;
        m.SetR(angles);
        FbxVector4 back = m.GetR();
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_EulerXyzRoundTrip);

// V2M then M2V for a rotation order code (0 to 10 even, 12 spherical).
void BM_RotationOrderRoundTrip(benchmark::State& state) {
    const fbx::FbxRotationOrder order(static_cast<int>(state.range(0)));
    FbxVector4 angles(10, 20, 30);
    for (auto _ : state) {
        benchmark::DoNotOptimize(angles);
        FbxAMatrix m;
        order.V2M(m, angles);
        FbxVector4 back;
        order.M2V(back, m);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_RotationOrderRoundTrip)->Arg(0)->Arg(4)->Arg(12);

// The vertex path: one affine matrix over many points.
void BM_MultTPoints(benchmark::State& state) {
    const FbxAMatrix m = SampleAffine(4);
    std::vector<FbxVector4> points(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = FbxVector4(static_cast<double>(i), 0.5 * static_cast<double>(i), -1.0, 1.0);
    // Allocated before the loop to keep the allocation out of the timing.
    std::vector<FbxVector4> out(points.size());
    for (auto _ : state) {
        for (size_t i = 0; i < points.size(); ++i)
            out[i] = m.MultT(points[i]);
        // Exposes the buffer's address, so that ClobberMemory forces the stores to it to happen;
        // without the pair the compiler could drop them.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// 65,536 points in each iteration.
BENCHMARK(BM_MultTPoints)->Arg(1 << 16);

} // namespace
