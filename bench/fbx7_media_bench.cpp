// External references and embedded media of hostile 7.x files through the
// importer, each at three sizes, to show how the read grows with the file:
// a "References" section of many external references, as many referenced
// file paths and as many objects naming a reference, none of which match;
// and an "Embedding" section of many files of one name, each with bytes of
// its own. The argument is the count of references or embedded files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/import/importer.h"
#include "fbx/import/io_settings.h"
#include "fbx/scene/scene.h"
#include "tests/support/fbx_fixture.h"

using fbxtest::Record;
using fbxtest::Value;

namespace {

Record Block(const std::string& name, std::vector<Value> values, std::vector<Record> children) {
    Record r{name, std::move(values), std::move(children)};
    r.childBlock = true;
    return r;
}

Value S(const std::string& text) { return Value::String(text); }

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

using Builder = std::vector<Record> (*)(int);

std::string FileOf(const char* stem, Builder build, int count) {
    const std::string path = fbxtest::TempDir() + stem + "_" + std::to_string(count) + ".fbx";
    static std::vector<std::string> written;
    for (const std::string& known : written)
        if (known == path)
            return path;
    if (!fbxtest::WriteBinaryFbxFile(path, build(count)))
        return std::string();
    written.push_back(path);
    return path;
}

double FileKilobytes(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0.0 : static_cast<double>(size) / 1024.0;
}

// The importer's read of the file into a scene, as the plug-in loads it. The
// manager is made and destroyed, and the media folder beside the file
// emptied, outside the time.
void Import(benchmark::State& state, const char* stem, Builder build) {
    const std::string path = FileOf(stem, build, static_cast<int>(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("the file was not written");
        return;
    }
    const std::string media = path.substr(0, path.size() - 4) + ".fbm";
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code error;
        std::filesystem::remove_all(media, error);
        fbx::FbxManager* manager = fbx::FbxManager::Create();
        manager->SetIOSettings(fbx::FbxIOSettings::Create(manager, "IOSRoot"));
        fbx::FbxScene* scene = fbx::FbxScene::Create(manager, "My Scene");
        fbx::FbxImporter* importer = fbx::FbxImporter::Create(manager, "");
        state.ResumeTiming();
        const bool ok = importer->Initialize(path.c_str(), -1, manager->GetIOSettings()) &&
                        importer->Import(scene, false);
        state.PauseTiming();
        manager->Destroy();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the file did not import");
            return;
        }
    }
    std::error_code error;
    std::filesystem::remove_all(media, error);
    state.counters["file_KB"] = FileKilobytes(path);
}

void BM_Fbx7UnmatchedReferences(benchmark::State& state) {
    Import(state, "7_references", &UnmatchedReferences);
}
void BM_Fbx7EmbeddedFilesOfOneName(benchmark::State& state) { Import(state, "7_one_name", &FilesOfOneName); }

BENCHMARK(BM_Fbx7UnmatchedReferences)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fbx7EmbeddedFilesOfOneName)->Arg(500)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace
