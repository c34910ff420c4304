// Objects at file scale: 100,000 objects of one class with twenty
// properties each, created through the manager, given two values, and
// destroyed one by one or by the manager's shutdown; and 100,000 sources of
// a container counted and fetched by class.
#include <benchmark/benchmark.h>

#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/core/surface_material.h"

using namespace fbx;

namespace {

constexpr int kObjects = 100000;
constexpr int kProperties = 20;

// The order matters: the first three entries get the translation type and the rest the number
// type, and CreateAll writes to entries 0 and 3 by position.
const char* const kNames[kProperties] = {
    "Lcl Translation", "Lcl Rotation",         "Lcl Scaling",       "Visibility",       "RotationOrder",
    "InheritType",     "ScalingMax",           "RotationOffset",    "RotationPivot",    "ScalingOffset",
    "ScalingPivot",    "PreRotation",          "PostRotation",      "RotationActive",   "TranslationMin",
    "TranslationMax",  "GeometricTranslation", "GeometricRotation", "GeometricScaling", "Show"};

// A node-like class: every object binds its twenty properties by name, the
// first one of the class writes the defaults into the template.
class BenchNode : public FbxObject {
    FBX_OBJECT_DECLARE(BenchNode, FbxObject)

public:
    // Handles in the order of kNames, filled by ConstructProperties.
    FbxProperty props[kProperties];

protected:
    void ConstructProperties(bool forceSet) override {
        ParentClass::ConstructProperties(forceSet);
        for (int i = 0; i < kProperties; ++i) {
            // Create reports through this flag whether the property was already there. If it was,
            // the object only binds to it, and the default is written again only when forceSet
            // asks for it.
            bool found = false;
            const FbxDataType& type = i < 3 ? FbxLclTranslationDT : FbxNumberDT;
            props[i] = FbxProperty::Create(RootProperty(), type, kNames[i], "", true, &found);
            // The default is the property's own index, so "ScalingMax", at index 6, gets 6.
            if (forceSet || !found)
                props[i].Set<FbxDouble>(i);
        }
    }
};

FBX_OBJECT_IMPLEMENT(BenchNode)

struct Model {
    Model() : manager(FbxManager::Create()) {
        // Must run before the first BenchNode is created. The id is a static of the class, so two
        // Models alive at once would overwrite each other's registration.
        BenchNode::ClassId = manager->RegisterRuntimeFbxClass("BenchNode", FbxObject::ClassId,
                                                              &BenchNode::Allocate, "Model", nullptr);
    }
    // The id belongs to the manager being destroyed; it is cleared afterwards so that the next
    // Model starts from an unregistered class.
    ~Model() {
        manager->Destroy();
        BenchNode::ClassId = FbxClassId();
    }
    FbxManager* manager;
};

// Clearing the vector drops the pointers without destroying or reading the objects, so it may
// still hold pointers to objects that are already gone.
void CreateAll(FbxManager* manager, std::vector<BenchNode*>& nodes) {
    nodes.clear();
    nodes.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        BenchNode* node = BenchNode::Create(manager, "node");
        // A half is never equal to the default of 3, so every object holds a value that differs
        // from it.
        node->props[3].Set<FbxDouble>(i + 0.5);
        node->props[0].Set<FbxDouble3>(FbxDouble3(i, 1, 2));
        nodes.push_back(node);
    }
}

void BM_CreateAndDestroyObjects(benchmark::State& state) {
    Model model;
    std::vector<BenchNode*> nodes;
    for (auto _ : state) {
        CreateAll(model.manager, nodes);
        for (BenchNode* node : nodes)
            node->Destroy();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_CreateObjects(benchmark::State& state) {
    Model model;
    std::vector<BenchNode*> nodes;
    for (auto _ : state) {
        CreateAll(model.manager, nodes);
        // Destruction is untimed here but still needed: the manager is shared by all iterations,
        // and the objects would otherwise pile up to 500,000 after five.
        state.PauseTiming();
        for (BenchNode* node : nodes)
            node->Destroy();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// The end of an import: the manager destroys everything that is left.
void BM_DestroyThroughManagerShutdown(benchmark::State& state) {
    std::vector<BenchNode*> nodes;
    for (auto _ : state) {
        state.PauseTiming();
        // Allocated with new so that its destruction can be placed exactly inside the timed part.
        // Each iteration needs its own, since the measured step uses up the manager.
        auto* model = new Model;
        CreateAll(model->manager, nodes);
        state.ResumeTiming();
        // Runs ~Model, which destroys the manager with all the nodes still in it. The pointers
        // left in the vector are dropped by the next CreateAll.
        delete model;
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_CountAndFetchSourcesByClass(benchmark::State& state) {
    Model model;
    FbxObject* container = FbxObject::Create(model.manager, "container");
    for (int i = 0; i < kObjects; ++i) {
        // Odd turns add a node and even turns a material, 50,000 of each. The classes alternate,
        // so the node with class index 1 is source number 3 of the container, and an index within
        // a class is not a position among all sources.
        if (i % 2)
            BenchNode::CreateInObject(container, "node");
        else
            FbxSurfaceMaterial::CreateInObject(container, "material");
    }
    for (auto _ : state) {
        const int count = container->GetSrcObjectCount<BenchNode>();
        // Counts the fetches that return an object, which also keeps their results in use.
        long sum = 0;
        for (int i = 0; i < count; ++i)
            sum += container->GetSrcObject<BenchNode>(i) != nullptr;
        benchmark::DoNotOptimize(sum);
    }
    // Half of the sources are nodes, so one iteration counts as 50,000 items, one for each fetch.
    state.SetItemsProcessed(state.iterations() * kObjects / 2);
}

} // namespace

// The fixed count matters where much work is paused: the library would otherwise choose the
// iterations from the timed part alone and repeat the untimed setup as often.
BENCHMARK(BM_CreateAndDestroyObjects)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CreateObjects)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DestroyThroughManagerShutdown)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CountAndFetchSourcesByClass)->Unit(benchmark::kMillisecond)->Iterations(5);
