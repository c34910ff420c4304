// External references and embedded media of hostile 7.x files through the
// importer, each at three sizes, to show how the read grows with the file:
// a "References" section of many external references, as many referenced
// file paths and as many objects naming a reference, none of which match;
// and an "Embedding" section of many files of one name, each with bytes of
// its own. The argument is the count of references or embedded files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_files.h"
#include "bench/support/block_record.h"
#include "bench/support/importer_runs.h"
#include "tests/support/fbx_fixture.h"

using benchsupport::Block;
using benchsupport::S;
using fbxtest::Record;
using fbxtest::Value;

namespace {

std::vector<Record> UnmatchedReferences(int count) {
    Record references = Block("References", {}, {});
    Record objects = Block("Objects", {}, {});
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        references.children.push_back(
            Block("Reference", {S("R" + n), S("External")},
                  {{"Object", {S("Model::O" + n)}}, {"DocumentPath", {S("Doc" + n)}}}));
        objects.children.push_back(Block("Model",
                                         {Value::I64(1000 + i), Value::NameClass("M" + n, "Model"), S("Null"),
                                          S("ReferenceTo"), S("Unknown" + n)},
                                         {{"Version", {Value::I32(232)}}}));
    }
    for (int i = 0; i < count; ++i)
        references.children.push_back(
            Block("FilePathUrl", {S("f" + std::to_string(i) + ".fbx")},
                  {{"ObjectType", {S("Model")}}, {"DocumentPath", {S("Other" + std::to_string(i))}}}));
    Record definitions = Block("Definitions", {}, {{"Version", {Value::I32(100)}}});
    definitions.children.push_back(Block("ObjectType", {S("Model")}, {{"Count", {Value::I32(count)}}}));
    return {fbxtest::HeaderExtension(7400), references, definitions, objects};
}

std::vector<Record> FilesOfOneName(int count) {
    Record embedding = Block("Embedding", {}, {});
    for (int i = 0; i < count; ++i) {
        const std::string bytes = "image " + std::to_string(i);
        embedding.children.push_back(
            Block("File", {},
                  {{"Filename", {S("texture.png")}},
                   Block("Content", {Value::I32(static_cast<int32_t>(bytes.size()))},
                         {{"BinaryData", {Value::Raw(std::vector<uint8_t>(bytes.begin(), bytes.end()))}}})}));
    }
    return {fbxtest::HeaderExtension(7400), embedding};
}

// The importer's read of the file into a scene, as the plug-in loads it. The
// manager is made and destroyed, and the media folder beside the file
// emptied, outside the time.
void Import(benchmark::State& state, const char* stem, benchsupport::RecordBuilder build) {
    const std::string path = benchsupport::WrittenOnce(stem, build, static_cast<int>(state.range(0)), 7400);
    if (path.empty()) {
        state.SkipWithError("the file was not written");
        return;
    }
    const std::string media = path.substr(0, path.size() - 4) + ".fbm";
    const auto emptyMedia = [&media] {
        std::error_code error;
        std::filesystem::remove_all(media, error);
    };
    for (auto _ : state)
        if (!benchsupport::ImportOnce(state, path, emptyMedia)) {
            state.SkipWithError("the file did not import");
            return;
        }
    emptyMedia();
    state.counters["file_KB"] = static_cast<double>(benchsupport::FileBytes(path)) / 1024.0;
}

void BM_Fbx7UnmatchedReferences(benchmark::State& state) {
    Import(state, "7_references", &UnmatchedReferences);
}
void BM_Fbx7EmbeddedFilesOfOneName(benchmark::State& state) { Import(state, "7_one_name", &FilesOfOneName); }

BENCHMARK(BM_Fbx7UnmatchedReferences)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fbx7EmbeddedFilesOfOneName)->Arg(500)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace
