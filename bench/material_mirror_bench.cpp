// A node with many materials whose material element takes them in reverse
// order: the node is given the element's order, each material once. The
// time should grow with the number of materials and no faster.
#include <benchmark/benchmark.h>

#include <vector>

#include "fbx/core/manager.h"
#include "fbx/core/surface_material.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/mesh.h"

using namespace fbx;

namespace {

void BM_StoreMaterialsInto(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        FbxManager* manager = FbxManager::Create();
        FbxObject* node = FbxObject::Create(manager, "node");
        FbxMesh* mesh = FbxMesh::Create(manager, "mesh");
        std::vector<FbxSurfaceMaterial*> reversed(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            FbxSurfaceMaterial* material = FbxSurfaceMaterial::Create(manager, "");
            node->ConnectSrcObject(material);
            reversed[static_cast<size_t>(count - 1 - i)] = material;
        }
        FbxLayerElementMaterial* element = FbxLayerElementMaterial::Create(mesh, "");
        element->GetDirectArray().Assign(reversed);
        state.ResumeTiming();
        element->GetConnectionStorage().StoreMaterialsInto(*node);
        state.PauseTiming();
        benchmark::DoNotOptimize(node->GetSrcObjectCount());
        element->Destroy();
        manager->Destroy();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreMaterialsInto)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
