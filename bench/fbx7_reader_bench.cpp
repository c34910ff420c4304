// Reading 7.x files into a scene: generated binary files of growing object
// counts (nodes with property blocks and templates, node attributes, a tree
// of connections and a long chain), which must scale as n log n at worst,
// and the large file of the shared benchmark folder (../shared/bench beside
// the source tree, or the folder ONDREL_BENCH_DATA_DIR names).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_files.h"
#include "bench/support/fbx7_read.h"
#include "fbx/core/status.h"
#include "fbx/readers/fbx7/fbx7_reader.h"
#include "fbx/scene/scene.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/io_test_objects.h"

namespace {

using fbxtest::Record;
using fbxtest::Value;

Record P(const char* name, const char* type, const char* dataType, std::vector<Value> values) {
    Record p{"P", {Value::String(name), Value::String(type), Value::String(dataType), Value::String("A")}};
    for (Value& v : values)
        p.values.push_back(v);
    return p;
}

Record Block(const char* name, std::vector<Record> children) {
    Record r{name, {}, std::move(children)};
    r.childBlock = true;
    return r;
}

// n nodes, each with an attribute and five properties; the nodes form a
// tree of four children per node, and a chain of n / 10 more nodes hangs
// below the last one.
std::string WriteObjectsFile(int n) {
    const std::string path = fbxtest::TempDir() + "fbx7_bench_" + std::to_string(n) + ".fbx";
    std::vector<Record> objects, connections;
    const int chain = n / 10;
    const int nodes = n + chain;
    objects.reserve(static_cast<size_t>(2 * nodes));
    for (int i = 1; i <= nodes; ++i) {
        const std::string name = "node" + std::to_string(i);
        Record node{"Model", {Value::I64(i), Value::NameClass(name, "Model"), Value::String("Null")}};
        node.children = {
            {"Version", {Value::I32(232)}},
            Block("Properties70",
                  {P("Lcl Translation", "Lcl Translation", "", {Value::F64(i), Value::F64(1), Value::F64(2)}),
                   P("Lcl Rotation", "Lcl Rotation", "", {Value::F64(0), Value::F64(90), Value::F64(0)}),
                   P("Lcl Scaling", "Lcl Scaling", "", {Value::F64(1), Value::F64(1), Value::F64(1)}),
                   P("Visibility", "Visibility", "", {Value::F64(1)}),
                   P("UserValue", "int", "Integer", {Value::I32(i)})})};
        objects.push_back(std::move(node));
        Record attribute{
            "NodeAttribute",
            {Value::I64(nodes + i), Value::NameClass(name, "NodeAttribute"), Value::String("Null")},
            {{"TypeFlags", {Value::String("Null")}}}};
        objects.push_back(std::move(attribute));
        const int parent = i <= n ? (i - 1) / 4 : i - 1; // 0 is the root
        connections.push_back({"C", {Value::String("OO"), Value::I64(i), Value::I64(parent)}});
        connections.push_back({"C", {Value::String("OO"), Value::I64(nodes + i), Value::I64(i)}});
    }
    Record definitions{"Definitions",
                       {},
                       {{"Version", {Value::I32(100)}},
                        {"ObjectType",
                         {Value::String("Model")},
                         {{"Count", {Value::I32(nodes)}},
                          {"PropertyTemplate",
                           {Value::String("FbxNode")},
                           {Block("Properties70", {P("Lcl Scaling", "Lcl Scaling", "",
                                                     {Value::F64(1), Value::F64(1), Value::F64(1)})})}}}},
                        {"ObjectType", {Value::String("NodeAttribute")}, {{"Count", {Value::I32(nodes)}}}}}};
    const std::vector<Record> top = {fbxtest::HeaderExtension(7400), definitions,
                                     Record{"Objects", {}, std::move(objects)},
                                     Record{"Connections", {}, std::move(connections)}};
    if (!fbxtest::WriteBinaryFbxFile(path, top))
        return std::string();
    return path;
}

// One import of the file as the importer runs it, timed without making and
// destroying the manager; false when it failed.
bool ReadOnce(benchmark::State& state, const std::string& path) {
    state.PauseTiming();
    benchsupport::Fbx7Read read;
    state.ResumeTiming();
    bool ok = false;
    if (read.reader->FileOpenWithFlags(path.c_str(), 3)) {
        read.reader->GetReadOptions(true);
        ok = read.reader->ReadDocument(read.scene);
    }
    read.reader.reset();
    state.PauseTiming();
    read.model.reset();
    state.ResumeTiming();
    return ok;
}

void BM_Fbx7ReadObjects(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = WriteObjectsFile(n);
    if (path.empty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : state)
        if (!ReadOnce(state, path)) {
            state.SkipWithError("the read failed");
            return;
        }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
    std::remove(path.c_str());
}
BENCHMARK(BM_Fbx7ReadObjects)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void BM_Fbx7ReadSharedFile(benchmark::State& state) {
    const std::string path = benchsupport::SharedBenchFile("blender_monkey_500k_7400_binary.fbx");
    for (auto _ : state)
        if (!ReadOnce(state, path)) {
            state.SkipWithError(("cannot read " + path).c_str());
            return;
        }
}
BENCHMARK(BM_Fbx7ReadSharedFile)->Unit(benchmark::kMillisecond);

} // namespace
