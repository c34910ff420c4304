// One connection point with many sources, emptied from the middle of its
// list outwards, one source after the other (as objects leave a scene in
// creation order when they were connected in another order). The time
// should grow with the number of sources and no faster.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "fbx/core/connection_point.h"

namespace {

void BM_DisconnectFromTheMiddle(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        fbx::FbxConnectionPoint root;
        std::vector<std::unique_ptr<fbx::FbxConnectionPoint>> sources;
        sources.reserve(static_cast<size_t>(count));
        // Source i stands at position (i + count / 2) % count of the root's list.
        for (int c = 0; c < count; ++c)
            sources.push_back(std::make_unique<fbx::FbxConnectionPoint>());
        for (int c = 0; c < count; ++c)
            root.ConnectSrc(sources[static_cast<size_t>((c + count - count / 2) % count)].get(), 0);
        state.ResumeTiming();
        for (auto& source : sources)
            root.DisconnectSrc(source.get());
        benchmark::DoNotOptimize(root.GetSrcCount());
    }
}
BENCHMARK(BM_DisconnectFromTheMiddle)
    ->Arg(20000)
    ->Arg(80000)
    ->Arg(320000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
