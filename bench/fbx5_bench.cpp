// The 5.x reader on a grid mesh of 250,000 quads (251,001 control points,
// 1,000,000 polygon vertices) with normals, a nested material and texture
// and UVs per polygon vertex, read into a scene: an old-layout model as 5.x
// writers store it (every value its own, binary and ASCII), and a
// later-layout model with layer elements whose lists are arrays.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/legacy_grid.h"
#include "fbx/geometry/mesh.h"
#include "fbx/readers/fbx5/fbx5_reader.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/io_test_objects.h"

using namespace fbx;
using fbxtest::Record;
using fbxtest::Value;

namespace {

using legacybench::kPoints;
using legacybench::kQuads;
using legacybench::kSide;
using legacybench::ListRecord;

enum Form { kOldBinary, kOldAscii, kLaterArrays };

Record Block(const char* name, std::vector<Value> values, std::vector<Record> children) {
    Record r{name, std::move(values), std::move(children)};
    r.childBlock = true;
    return r;
}

std::vector<Record> GridFile(Form form) {
    const std::vector<double> vertices = legacybench::GridVertices();
    const std::vector<int32_t> indices = legacybench::GridPolygonVertexIndex();
    std::vector<double> normals, uvs;
    uvs.reserve(2 * kPoints);
    for (int y = 0; y <= kSide; ++y)
        for (int x = 0; x <= kSide; ++x)
            uvs.insert(uvs.end(), {x / double(kSide), y / double(kSide)});
    normals.reserve(3 * 4 * kQuads);
    std::vector<int32_t> uvIndices;
    uvIndices.reserve(4 * kQuads);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int a = y * (kSide + 1) + x;
            uvIndices.insert(uvIndices.end(), {a, a + 1, a + kSide + 2, a + kSide + 1});
            for (int corner = 0; corner < 4; ++corner)
                normals.insert(normals.end(), {0.0, 0.0, 1.0});
        }
    const bool arrays = form == kLaterArrays;
    const Record header = fbxtest::HeaderExtension(form == kLaterArrays ? 5900 : 5800);
    if (form != kLaterArrays) {
        Record model = Block("Model", {Value::String("Model::Grid")},
                             {{"Version", {Value::I32(232)}},
                              Block("Material", {Value::String("Material::Red")},
                                    {{"Diffuse", {Value::F64(1), Value::F64(0), Value::F64(0)}}}),
                              Block("Texture", {Value::String("Texture::Checker")},
                                    {{"Media", {Value::String("Video::Checker")}}}),
                              {"GeometryVersion", {Value::I32(124)}},
                              ListRecord("Vertices", vertices, false),
                              ListRecord("Normals", normals, false),
                              {"MaterialAssignation", {Value::String("AllSame")}},
                              {"Materials", {Value::I32(0)}},
                              ListRecord("PolygonVertexIndex", indices, false),
                              Block("GeometryUVInfo", {},
                                    {{"MappingInformationType", {Value::String("ByPolygon")}},
                                     ListRecord("TextureUV", uvs, false),
                                     ListRecord("TextureVertexIndex", uvIndices, false)})});
        return {header, model};
    }
    auto element = [&](const char* name, std::vector<Record> data) {
        std::vector<Record> body = {{"Version", {Value::I32(101)}},
                                    {"MappingInformationType", {Value::String("ByPolygonVertex")}},
                                    {"ReferenceInformationType", {Value::String("IndexToDirect")}}};
        for (Record& r : data)
            body.push_back(std::move(r));
        return Block(name, {Value::I32(0)}, body);
    };
    auto layerElement = [](const char* type) {
        return Block("LayerElement", {}, {{"Type", {Value::String(type)}}, {"TypedIndex", {Value::I32(0)}}});
    };
    Record model = Block(
        "Model", {Value::String("Model::Grid"), Value::String("Mesh")},
        {{"Version", {Value::I32(232)}},
         ListRecord("Vertices", vertices, arrays),
         ListRecord("PolygonVertexIndex", indices, arrays),
         element("LayerElementNormal", {ListRecord("Normals", normals, arrays)}),
         element("LayerElementUV", {ListRecord("UV", uvs, arrays), ListRecord("UVIndex", uvIndices, arrays)}),
         Block("Layer", {Value::I32(0)},
               {layerElement("LayerElementNormal"), layerElement("LayerElementUV")})});
    return {header, Block("Definitions", {}, {Block("ObjectType", {Value::String("Model")}, {})}),
            Block("Objects", {}, {model}),
            Block("Connections", {},
                  {{"Connect",
                    {Value::String("OO"), Value::String("Model::Grid"), Value::String("Model::Scene")}}})};
}

const std::string& GridPath(Form form) {
    static std::string paths[3];
    std::string& path = paths[form];
    if (path.empty()) {
        const std::vector<Record> top = GridFile(form);
        const char* name = form == kOldAscii    ? "grid5_ascii.fbx"
                           : form == kOldBinary ? "grid5_values.fbx"
                                                : "grid5_arrays.fbx";
        path = fbxtest::TempDir() + name;
        fbxtest::BinaryOptions binary;
        binary.version = form == kLaterArrays ? 5900 : 5800;
        fbxtest::AsciiOptions ascii;
        ascii.version = 5800;
        if (form == kOldAscii)
            fbxtest::WriteTempFile(name, fbxtest::WriteAsciiFbx(top, ascii));
        else
            fbxtest::WriteBinaryFbxFile(path, top, binary);
    }
    return path;
}

void ReadGrid(benchmark::State& state, Form form) {
    const std::string& path = GridPath(form);
    for (auto _ : state) {
        test::IoTestModel model;
        test::TestImporter* importer = model.NewImporter(path);
        FbxFormat5Reader reader(*model.manager, importer, 0, importer->GetStatus());
        FbxScene* scene = FbxScene::Create(model.manager, "My Scene");
        if (!reader.FileOpen(path.c_str()) || !reader.ReadDocument(scene)) {
            state.SkipWithError("the grid was not read");
            return;
        }
        const FbxNode* grid = scene->GetRootNode()->GetChild(0);
        const FbxMesh* mesh = grid ? grid->GetMesh() : nullptr;
        if (!mesh || mesh->GetPolygonCount() != kQuads || mesh->GetControlPointsCount() != kPoints) {
            state.SkipWithError("the grid was read wrong");
            return;
        }
        benchmark::DoNotOptimize(mesh->GetPolygonVertices());
        reader.FileClose();
    }
    legacybench::SetFileBytesProcessed(state, path);
    state.counters["polygon_vertices/s"] =
        benchmark::Counter(4.0 * kQuads, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Fbx5GridOldLayoutBinary(benchmark::State& state) { ReadGrid(state, kOldBinary); }
void BM_Fbx5GridOldLayoutAscii(benchmark::State& state) { ReadGrid(state, kOldAscii); }
void BM_Fbx5GridLaterLayoutArrays(benchmark::State& state) { ReadGrid(state, kLaterArrays); }

BENCHMARK(BM_Fbx5GridOldLayoutBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fbx5GridOldLayoutAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fbx5GridLaterLayoutArrays)->Unit(benchmark::kMillisecond);

} // namespace
