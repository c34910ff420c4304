// The 5.x reader on a grid mesh of 250,000 quads (251,001 control points,
// 1,000,000 polygon vertices) with normals, a nested material and texture
// and UVs per polygon vertex, read into a scene: an old-layout model as 5.x
// writers store it (every value its own, binary and ASCII), and a
// later-layout model with layer elements whose lists are arrays. And a
// file whose "Definitions" list many object types, each twice, over an
// "Objects" block of one model: the types are told apart once each, so the
// time should grow with the number of types ("file_KB") and no faster.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/block_record.h"
#include "bench/support/legacy_files.h"
#include "fbx/readers/fbx5/fbx5_reader.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "tests/support/fbx_fixture.h"

using namespace fbx;
using fbxtest::Record;
using fbxtest::Value;

namespace {

using legacybench::kPoints;
using legacybench::kQuads;
using legacybench::kSide;
using legacybench::ListRecord;

using benchsupport::Block;

// GridPath uses these values as indices into its array of three paths, so they have to run from 0
// without gaps, and a further form needs a larger array there.
enum Form { kOldBinary, kOldAscii, kLaterArrays };

// Gives the reader's open call the shape that legacybench::ReadGrid takes as its last argument;
// the definitions benchmark below calls it directly.
bool Open(FbxFormat5Reader& reader, const std::string& path) { return reader.FileOpen(path.c_str()); }

// Builds the top-level records for one form. The lists are computed once for both layouts; the old
// layout then returns early with a bare model, and the later one goes on to wrap its lists in
// layer elements.
std::vector<Record> GridFile(Form form) {
    const std::vector<double> vertices = legacybench::GridVertices();
    const std::vector<int32_t> indices = legacybench::GridPolygonVertexIndex();
    std::vector<double> normals, uvs;
    uvs.reserve(2 * kPoints);
    // One UV pair per grid point, with x running fastest, so that pair number y * (kSide + 1) + x
    // belongs to point (x, y). The indices below count on this order.
    for (int y = 0; y <= kSide; ++y)
        for (int x = 0; x <= kSide; ++x)
            uvs.insert(uvs.end(), {x / double(kSide), y / double(kSide)});
    normals.reserve(3 * 4 * kQuads);
    std::vector<int32_t> uvIndices;
    uvIndices.reserve(4 * kQuads);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The point at the quad's lowest x and y. A row holds kSide + 1 points, so the corners
            // are a, its neighbour in x, and the two points above them in reverse order. With
            // kSide at 500, quad (1, 1) has a = 502 and the corners 502, 503, 1004 and 1003.
            const int a = y * (kSide + 1) + x;
            uvIndices.insert(uvIndices.end(), {a, a + 1, a + kSide + 2, a + kSide + 1});
            // Normals are not shared between quads: each of the four corners gets its own three
            // numbers, 12 per quad and 3,000,000 in all.
            for (int corner = 0; corner < 4; ++corner)
                normals.insert(normals.end(), {0.0, 0.0, 1.0});
        }
    // True only for the form that gets past the early return below, so the later layout's
    // ListRecord calls write each list as one array value, while the old layout passes false
    // outright.
    const bool arrays = form == kLaterArrays;
    // GridPath picks the version for the file writer by the same test. The two choices have to
    // change together, or the header extension would disagree with the file around it.
    const Record header = fbxtest::HeaderExtension(form == kLaterArrays ? 5900 : 5800);
    if (form != kLaterArrays) {
        // In the old layout the material, the texture and the UVs sit inside the model's own
        // block. "AllSame" goes with a single material index, 0, for the whole mesh.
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
        // The model stands at the top level here, with no "Definitions", "Objects" or
        // "Connections" around it.
        return {header, model};
    }
    // Wraps data records in a layer element block with index 0. The data is taken by value, so its
    // large lists can be moved into the body after the three describing records.
    auto element = [&](const char* name, std::vector<Record> data) {
        std::vector<Record> body = {{"Version", {Value::I32(101)}},
                                    {"MappingInformationType", {Value::String("ByPolygonVertex")}},
                                    {"ReferenceInformationType", {Value::String("IndexToDirect")}}};
        for (Record& r : data)
            body.push_back(std::move(r));
        return Block(name, {Value::I32(0)}, body);
    };
    // One entry of the "Layer" block: it points to an element by its block name and its index. The
    // index 0 has to match the one that the element lambda writes.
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
    // Unlike the old layout, this one keeps the model in "Objects" and hangs it on the scene by
    // name, so "Model::Grid" must be spelled the same in the block and in the connection.
    return {header, Block("Definitions", {}, {Block("ObjectType", {Value::String("Model")}, {})}),
            Block("Objects", {}, {model}),
            Block("Connections", {},
                  {{"Connect",
                    {Value::String("OO"), Value::String("Model::Grid"), Value::String("Model::Scene")}}})};
}

const std::string& GridPath(Form form) {
    // An empty string means that the form's file has not been written yet. The benchmark library
    // may call a benchmark function several times while it settles on an iteration count; the
    // static array lets later calls reuse the file and keeps the returned reference valid.
    static std::string paths[3];
    std::string& path = paths[form];
    if (path.empty()) {
        const char* name = form == kOldAscii    ? "grid5_ascii.fbx"
                           : form == kOldBinary ? "grid5_values.fbx"
                                                : "grid5_arrays.fbx";
        path = legacybench::WriteLegacyFile(name, GridFile(form), form == kLaterArrays ? 5900 : 5800,
                                            form == kOldAscii);
    }
    return path;
}

void ReadGrid(benchmark::State& state, Form form) {
    // GridPath runs before the shared routine is entered, so building and writing the file stays
    // out of the timed loop.
    legacybench::ReadGrid<FbxFormat5Reader>(state, GridPath(form), Open);
}

void BM_Fbx5GridOldLayoutBinary(benchmark::State& state) { ReadGrid(state, kOldBinary); }
void BM_Fbx5GridOldLayoutAscii(benchmark::State& state) { ReadGrid(state, kOldAscii); }
void BM_Fbx5GridLaterLayoutArrays(benchmark::State& state) { ReadGrid(state, kLaterArrays); }

BENCHMARK(BM_Fbx5GridOldLayoutBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fbx5GridOldLayoutAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fbx5GridLaterLayoutArrays)->Unit(benchmark::kMillisecond);

std::string ManyTypesFile(int types) {
    Record definitions{"Definitions", {}, {{"Version", {Value::I32(100)}}}};
    // The whole list is repeated rather than each type being doubled on the spot, so a type's
    // second entry comes a full list after its first. Three types give Type0, Type1, Type2, Type0,
    // Type1, Type2 and then Model; 20,000 types give 40,001 entries.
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
    // The number of types is part of the name, so each size gets a file of its own.
    return legacybench::WriteLegacyFile("definitions5_" + std::to_string(types) + ".fbx", top, 5800);
}

void BM_Fbx5ManyDefinitions(benchmark::State& state) {
    const std::string path = ManyTypesFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new reader and scene for each iteration, so the child count checked below cannot
        // include a model from an earlier one. Both are set up and torn down within the timed
        // loop.
        legacybench::LegacyRead<FbxFormat5Reader> read(path);
        if (!Open(read.reader, path) || !read.reader.ReadDocument(read.scene)) {
            // SkipWithError does not leave the loop by itself, so a return has to follow it.
            state.SkipWithError("the file was not read");
            return;
        }
        // The file connects one model to the scene, so the root node must have exactly one child.
        // This keeps a read that skipped the model from being reported as a fast one.
        if (!read.scene->GetRootNode() || read.scene->GetRootNode()->GetChildCount() != 1) {
            state.SkipWithError("the model was not read");
            return;
        }
        read.reader.FileClose();
    }
    state.counters["file_KB"] = static_cast<double>(benchsupport::FileBytes(path)) / 1024.0;
}
BENCHMARK(BM_Fbx5ManyDefinitions)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
