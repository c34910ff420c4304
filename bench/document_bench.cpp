// Documents at file scale: objects with twenty properties joining a
// document as they are connected to a member of it, as a reader connects
// the objects of a file to its nodes; and the manager's shutdown of a
// document with many members, at three sizes to show how it grows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/scene/document.h"

using namespace fbx;

namespace {

constexpr int kProperties = 20;

class BenchThing : public FbxObject {
    FBX_OBJECT_DECLARE(BenchThing, FbxObject)

protected:
    void ConstructProperties(bool forceSet) override {
        ParentClass::ConstructProperties(forceSet);
        for (int i = 0; i < kProperties; ++i) {
            bool found = false;
            FbxProperty p = FbxProperty::Create(RootProperty(), FbxNumberDT,
                                                ("P" + std::to_string(i)).c_str(), "", true, &found);
            if (forceSet || !found)
                p.Set<FbxDouble>(i);
        }
    }
};

FBX_OBJECT_IMPLEMENT(BenchThing)

struct Model {
    Model() : manager(FbxManager::Create()) {
        BenchThing::ClassId = manager->RegisterRuntimeFbxClass("BenchThing", FbxObject::ClassId,
                                                               &BenchThing::Allocate, "BenchThing", nullptr);
    }
    ~Model() {
        manager->Destroy();
        BenchThing::ClassId = FbxClassId();
    }
    FbxManager* manager;
};

// Each object is connected to one of a hundred holders that belong to the
// document, and joins it with the connection.
void BM_JoinThroughConnections(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* model = new Model;
        FbxDocument* document = FbxDocument::Create(model->manager, "document");
        std::vector<FbxObject*> holders, things;
        for (int i = 0; i < 100; ++i)
            holders.push_back(BenchThing::CreateInObject(document, "holder"));
        for (int i = 0; i < objects; ++i)
            things.push_back(BenchThing::Create(model->manager, "thing"));
        state.ResumeTiming();
        for (int i = 0; i < objects; ++i)
            holders[i % 100]->ConnectSrcObject(things[i]);
        state.PauseTiming();
        benchmark::DoNotOptimize(things.back()->GetDocument());
        delete model;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * objects);
}

void BM_ShutdownWithADocumentOfMembers(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* model = new Model;
        FbxDocument* document = FbxDocument::Create(model->manager, "document");
        for (int i = 0; i < members; ++i)
            BenchThing::CreateInObject(document, "member");
        state.ResumeTiming();
        delete model;
    }
    state.SetItemsProcessed(state.iterations() * members);
}

} // namespace

BENCHMARK(BM_JoinThroughConnections)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShutdownWithADocumentOfMembers)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
