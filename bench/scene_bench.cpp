// A scene at file scale: a tree of 100,000 nodes, each with a mesh of its
// own, built in a scene as a reader builds it (objects made in the scene,
// children added below their parents, the mesh set as the node's
// attribute, two transform properties written); members counted and walked by class; and the scene
// destroyed with everything in it. Each phase is timed on its own, and the
// sizes show how the times grow.
#include <benchmark/benchmark.h>

#include <vector>

#include "fbx/core/manager.h"
#include "fbx/geometry/mesh.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

using namespace fbx;

namespace {

constexpr int kFanOut = 10; // children per node: a tree five levels deep at 100,000 nodes

struct SceneModel {
    explicit SceneModel(int nodes) : manager(FbxManager::Create()) {
        scene = FbxScene::Create(manager, "My Scene");
        std::vector<FbxNode*> all{scene->GetRootNode()};
        all.reserve(static_cast<std::size_t>(nodes) + 1);
        for (int i = 0; i < nodes; ++i) {
            FbxNode* node = FbxNode::CreateInObject(scene, "node");
            FbxMesh* mesh = FbxMesh::CreateInObject(scene, "mesh");
            node->SetNodeAttribute(mesh);
            node->LclTranslation.Set<FbxDouble3>(FbxDouble3(i, 0, 0));
            node->LclRotation.Set<FbxDouble3>(FbxDouble3(0, 90, 0));
            all[static_cast<std::size_t>(i / kFanOut)]->AddChild(node);
            all.push_back(node);
        }
    }
    ~SceneModel() { manager->Destroy(); }

    FbxManager* manager;
    FbxScene* scene;
};

void BM_BuildTree(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        SceneModel* model = new SceneModel(nodes);
        state.PauseTiming();
        delete model;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * nodes);
}

void BM_QueryMembersByClass(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    SceneModel model(nodes);
    for (auto _ : state) {
        long found = 0;
        const int nodeCount = model.scene->GetNodeCount();
        for (int i = 0; i < nodeCount; ++i)
            found += model.scene->GetNode(i)->GetMesh() != nullptr;
        const int geometryCount = model.scene->GetGeometryCount();
        for (int i = 0; i < geometryCount; ++i)
            found += model.scene->GetGeometry(i) != nullptr;
        found += model.scene->GetRootNode()->GetChildCount(true);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * nodes);
}

void BM_DestroyScene(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        SceneModel* model = new SceneModel(nodes);
        state.ResumeTiming();
        delete model; // the manager's end destroys the scene and all it holds
    }
    state.SetItemsProcessed(state.iterations() * nodes);
}

} // namespace

BENCHMARK(BM_BuildTree)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryMembersByClass)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyScene)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
