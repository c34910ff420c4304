// The evaluator and the whole-scene conversions on trees of 100,000 nodes:
// 100 chains of depth 1,000, and 20,000 chains of depth 5.
#include <benchmark/benchmark.h>

#include <vector>

#include "fbx/core/manager.h"
#include "fbx/core/system_unit.h"
#include "fbx/scene/anim_evaluator.h"
#include "fbx/scene/axis_system.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace {

using namespace fbx;

constexpr int kNodeCount = 100000;

struct Tree {
    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    std::vector<FbxNode*> nodes; // in creation order, parents first

    explicit Tree(int depth) {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "bench");
        nodes.reserve(kNodeCount);
        for (int chain = 0; chain < kNodeCount / depth; ++chain) {
            FbxNode* parent = scene->GetRootNode();
            for (int level = 0; level < depth; ++level) {
                FbxNode* node = FbxNode::CreateInObject(scene, "node");
                parent->AddChild(node);
                node->LclTranslation.Set<FbxDouble3>(FbxDouble3(1, 0, 0));
                node->LclRotation.Set<FbxDouble3>(FbxDouble3(0, 0, 1));
                node->SetRotationPivot(FbxNode::eSourcePivot, FbxVector4(0, 1, 0));
                nodes.push_back(node);
                parent = node;
            }
        }
    }
};

// Built once and kept to the end of the process: its manager must not be
// destroyed by the static destructors, after the registries it uses.
Tree& TreeOfDepth(int depth) {
    static Tree* deep = nullptr;
    static Tree* shallow = nullptr;
    Tree*& tree = depth == 1000 ? deep : shallow;
    if (!tree)
        tree = new Tree(depth);
    return *tree;
}

// Every node's global matrix from an empty cache.
void BM_GlobalTransforms(benchmark::State& state) {
    Tree& tree = TreeOfDepth(static_cast<int>(state.range(0)));
    FbxAnimEvaluator* evaluator = tree.scene->GetAnimationEvaluator();
    for (auto _ : state) {
        evaluator->Reset();
        for (FbxNode* node : tree.nodes)
            benchmark::DoNotOptimize(&evaluator->GetNodeGlobalTransform(node));
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(BM_GlobalTransforms)->Arg(1000)->Arg(5)->Unit(benchmark::kMillisecond);

// The same from an empty cache, the deepest nodes asked first.
void BM_GlobalTransformsLeavesFirst(benchmark::State& state) {
    Tree& tree = TreeOfDepth(static_cast<int>(state.range(0)));
    FbxAnimEvaluator* evaluator = tree.scene->GetAnimationEvaluator();
    for (auto _ : state) {
        evaluator->Reset();
        for (auto it = tree.nodes.rbegin(); it != tree.nodes.rend(); ++it)
            benchmark::DoNotOptimize(&evaluator->GetNodeGlobalTransform(*it));
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(BM_GlobalTransformsLeavesFirst)->Arg(1000)->Arg(5)->Unit(benchmark::kMillisecond);

// Every node's global matrix again, all cached.
void BM_CachedGlobalTransforms(benchmark::State& state) {
    Tree& tree = TreeOfDepth(static_cast<int>(state.range(0)));
    FbxAnimEvaluator* evaluator = tree.scene->GetAnimationEvaluator();
    for (FbxNode* node : tree.nodes)
        evaluator->GetNodeGlobalTransform(node);
    for (auto _ : state)
        for (FbxNode* node : tree.nodes)
            benchmark::DoNotOptimize(&evaluator->GetNodeGlobalTransform(node));
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(BM_CachedGlobalTransforms)->Arg(1000)->Arg(5)->Unit(benchmark::kMillisecond);

// A Z-up scene converted to Y-up.
void BM_AxisConversion(benchmark::State& state) {
    Tree& tree = TreeOfDepth(static_cast<int>(state.range(0)));
    FbxGlobalSettings* settings = tree.scene->GetGlobalSettings();
    for (auto _ : state) {
        settings->SetAxisSystem(FbxAxisSystem(3, -2, 0));
        FbxAxisSystem::YUpRightHanded.ConvertScene(tree.scene);
    }
}
BENCHMARK(BM_AxisConversion)->Arg(1000)->Arg(5)->Unit(benchmark::kMillisecond);

// A metre scene converted to millimetres.
void BM_UnitConversion(benchmark::State& state) {
    Tree& tree = TreeOfDepth(static_cast<int>(state.range(0)));
    FbxGlobalSettings* settings = tree.scene->GetGlobalSettings();
    for (auto _ : state) {
        settings->SetSystemUnit(FbxSystemUnit::Meter);
        FbxSystemUnit::Millimeter.ConvertScene(tree.scene);
    }
}
BENCHMARK(BM_UnitConversion)->Arg(1000)->Arg(5)->Unit(benchmark::kMillisecond);

// One chain of the depth given, whose nodes differ in their two pivot sets
// and take their parents' scaling by the inherit type 1 ("RSrs").
struct Chain {
    FbxManager* manager = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(manager, "chain");
    std::vector<FbxNode*> nodes;

    explicit Chain(int depth) {
        FbxNode* parent = scene->GetRootNode();
        for (int level = 0; level < depth; ++level) {
            FbxNode* node = FbxNode::CreateInObject(scene, "node");
            parent->AddChild(node);
            node->LclTranslation.Set<FbxDouble3>(FbxDouble3(1, 0, 0));
            node->SetRotationPivot(FbxNode::eSourcePivot, FbxVector4(0, 1, 0));
            node->SetRotationOrder(FbxNode::eDestinationPivot, 1);
            node->InheritType.Set<FbxInt>(1);
            nodes.push_back(node);
            parent = node;
        }
    }
    ~Chain() { manager->Destroy(); }
};

// Every node's global matrix from an empty cache, parents first, on the
// pivot set of the argument, each record holding inherit type 0 as after a
// read; evaluations write the nodes' transform records.
void BM_ChainTransforms(benchmark::State& state, int pivotSet) {
    Chain chain(static_cast<int>(state.range(0)));
    FbxAnimEvaluator* evaluator = chain.scene->GetAnimationEvaluator();
    for (auto _ : state) {
        state.PauseTiming();
        for (FbxNode* node : chain.nodes)
            node->GetTransform().SetInheritType(0);
        evaluator->Reset();
        state.ResumeTiming();
        for (FbxNode* node : chain.nodes)
            benchmark::DoNotOptimize(
                &evaluator->GetNodeGlobalTransform(node, FbxTime(FbxTime::kInfinite), pivotSet));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_ChainTransforms, source_pivots, 0)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChainTransforms, destination_pivots, 1)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);

} // namespace
