// A 5.x file whose "Definitions" list many object types, each twice, over
// an "Objects" block of one model: the types are told apart once each. The
// time should grow with the number of types ("file_KB") and no faster.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fbx/readers/fbx5/fbx5_reader.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/io_test_objects.h"

using namespace fbx;
using fbxtest::Record;
using fbxtest::Value;

namespace {

// Builds a record and sets childBlock whether or not there are children. The values and children
// are moved in, since the "Definitions" list makes tens of thousands of these.
Record Block(const char* name, std::vector<Value> values, std::vector<Record> children) {
    Record r{name, std::move(values), std::move(children)};
    r.childBlock = true;
    return r;
}

std::string ManyTypesFile(int types) {
    Record definitions{"Definitions", {}, {{"Version", {Value::I32(100)}}}};
    // Two passes over the full list put the repeat of each type as far from its first entry as
    // there are types: with 20,000 types, Type0 is entry 0 and again entry 20,000. "Model", the
    // one type that "Objects" uses, comes last.
    for (int pass = 0; pass < 2; ++pass)
        for (int t = 0; t < types; ++t)
            definitions.children.push_back(Block("ObjectType", {Value::String("Type" + std::to_string(t))},
                                                 {{"Count", {Value::I32(1)}}}));
    definitions.children.push_back(
        Block("ObjectType", {Value::String("Model")}, {{"Count", {Value::I32(1)}}}));
    const std::vector<Record> top = {
        fbxtest::HeaderExtension(5800), definitions,
        Block("Objects", {},
              {Block("Model", {Value::String("Model::Cube"), Value::String("Mesh")},
                     {{"Version", {Value::I32(232)}}})}),
        Record{"Connections",
               {},
               {{"Connect",
                 {Value::String("OO"), Value::String("Model::Cube"), Value::String("Model::Scene")}}}}};
    // The name is appended directly, so TempDir has to end in a separator.
    const std::string path = fbxtest::TempDir() + "definitions5_" + std::to_string(types) + ".fbx";
    fbxtest::BinaryOptions options;
    // Has to agree with the version given to HeaderExtension above.
    options.version = 5800;
    fbxtest::WriteBinaryFbxFile(path, top, options);
    return path;
}

void BM_Fbx5ManyDefinitions(benchmark::State& state) {
    const std::string path = ManyTypesFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Declared before the reader, which is built on its manager and importer. Locals are
        // destroyed in reverse order, so the reader goes first.
        test::IoTestModel model;
        test::TestImporter* importer = model.NewImporter(path);
        FbxFormat5Reader reader(*model.manager, importer, 0, importer->GetStatus());
        FbxScene* scene = FbxScene::Create(model.manager, "My Scene");
        // ReadDocument runs only if the file opened; the || stops at the first failure.
        if (!reader.FileOpen(path.c_str()) || !reader.ReadDocument(scene)) {
            state.SkipWithError("the file was not read");
            return;
        }
        // The single "Connect" record puts Model::Cube under the scene, hence one child. Any other
        // count ends the run with an error instead of a time.
        if (!scene->GetRootNode() || scene->GetRootNode()->GetChildCount() != 1) {
            state.SkipWithError("the model was not read");
            return;
        }
        reader.FileClose();
    }
    // Taken after the loop, so asking for the file size is not timed.
    state.counters["file_KB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
}
BENCHMARK(BM_Fbx5ManyDefinitions)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
