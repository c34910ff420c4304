// Property model at file scale: 1,000,000 properties on 100,000 pages,
// created and then read back by name, on standalone pages and on object
// pages that inherit from a class template.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fbx/core/data_type.h"
#include "fbx/core/property.h"

using namespace fbx;

namespace {

// The two counts multiply to 1,000,000 properties. The item totals below start from
// state.iterations(), a 64-bit value, so the product is computed in 64 bits.
constexpr int kPages = 100000;
constexpr int kPerPage = 10;

// The array length is fixed by kPerPage: an extra name would not compile, while a missing one
// would leave a null pointer that the loops pass on as a name.
const char* const kNames[kPerPage] = {
    "Lcl Translation", "Lcl Rotation",      "Lcl Scaling",     "Visibility",    "DiffuseColor",
    "DiffuseFactor",   "ShininessExponent", "UnitScaleFactor", "RotationOrder", "InheritType"};

// Sets up the symbol pool and the built-in data types before a property is made. Each benchmark
// declares it first and destroys its pages before returning, so the registry is cleared only after
// they are gone.
struct Model {
    Model() {
        FbxSymbol::CreatePool();
        FbxDataTypeRegistry::RegisterBuiltIns();
    }
    ~Model() { FbxDataTypeRegistry::Clear(); }
};

// Appends kPages roots, each with ten number properties holding p + i; page 3, index 4 stores 7.
// Storage is reserved up front, so growing the vector adds nothing to the measured creation.
void MakeStandalonePages(std::vector<FbxProperty>& roots) {
    roots.reserve(kPages);
    for (int p = 0; p < kPages; ++p) {
        FbxProperty root(FbxPropertyHandle::CreatePage("Object", eFbxUndefined));
        for (int i = 0; i < kPerPage; ++i)
            FbxProperty::Create(root, FbxNumberDT, kNames[i]).Set<FbxDouble>(p + i);
        roots.push_back(root);
    }
}

void DestroyAll(std::vector<FbxProperty>& roots) {
    for (FbxProperty& r : roots)
        r.Destroy();
    roots.clear();
}

void BM_CreateOnStandalonePages(benchmark::State& state) {
    Model model;
    for (auto _ : state) {
        std::vector<FbxProperty> roots;
        MakeStandalonePages(roots);
        // Only creation is measured; destroying the pages happens while the clock is stopped.
        state.PauseTiming();
        DestroyAll(roots);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPages * kPerPage);
}

// The pages are built once, ahead of the loop, so an iteration measures only Find and Get.
void BM_ReadByNameOnStandalonePages(benchmark::State& state) {
    Model model;
    std::vector<FbxProperty> roots;
    MakeStandalonePages(roots);
    for (auto _ : state) {
        double sum = 0;
        for (const FbxProperty& root : roots)
            for (const char* name : kNames)
                sum += root.Find(name).Get<FbxDouble>();
        // Uses the sum so that the compiler cannot drop the reads. With every value read back as
        // written it is 50,004,000,000.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPages * kPerPage);
    DestroyAll(roots);
}

// A class template holds the definitions; each object page holds only the
// values written on it.
void BM_CreateAndReadOnInstancePages(benchmark::State& state) {
    Model model;
    // The template is made before the loop and destroyed after it, so it outlives every instance
    // page derived from it.
    FbxProperty tmpl(FbxPropertyHandle::CreatePage("Class", eFbxUndefined));
    for (const char* name : kNames)
        FbxProperty::Create(tmpl, FbxNumberDT, name);
    for (auto _ : state) {
        std::vector<FbxProperty> roots;
        roots.reserve(kPages);
        for (int p = 0; p < kPages; ++p) {
            FbxProperty root(FbxPropertyHandle::CreatePageInstanceOf(tmpl.GetHandle()));
            // The properties are found by name rather than created here. The added 1 makes the
            // smallest value written 1 instead of 0.
            for (int i = 0; i < kPerPage; ++i)
                root.Find(kNames[i]).Set<FbxDouble>(p + i + 1);
            roots.push_back(root);
        }
        double sum = 0;
        for (const FbxProperty& root : roots)
            for (const char* name : kNames)
                sum += root.Find(name).Get<FbxDouble>();
        benchmark::DoNotOptimize(sum);
        state.PauseTiming();
        DestroyAll(roots);
        state.ResumeTiming();
    }
    // Doubled because each property is written once and read once: 2,000,000 items per iteration.
    state.SetItemsProcessed(state.iterations() * kPages * kPerPage * 2);
    tmpl.Destroy();
}

// Bulk creation and lookup inside an open lookup cache, as readers do.
void BM_ReadByNameWithLookupCache(benchmark::State& state) {
    Model model;
    std::vector<FbxProperty> roots;
    MakeStandalonePages(roots);
    for (auto _ : state) {
        double sum = 0;
        for (const FbxProperty& root : roots) {
            // Each page opens and closes its own cache inside the timed part, so that cost is
            // spread over just ten lookups.
            root.BeginPropertyLookupCache();
            for (const char* name : kNames)
                sum += root.Find(name).Get<FbxDouble>();
            root.EndPropertyLookupCache();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPages * kPerPage);
    DestroyAll(roots);
}

} // namespace

// The iteration counts are fixed, which keeps the library from choosing its own; one iteration
// already covers a million properties.
BENCHMARK(BM_CreateOnStandalonePages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadByNameOnStandalonePages)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CreateAndReadOnInstancePages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadByNameWithLookupCache)->Unit(benchmark::kMillisecond)->Iterations(3);
