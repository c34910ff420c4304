// The 6.x reader on a grid mesh of 250,000 quads (251,001 control points,
// 1,000,000 polygon vertices) in a "Model" block, read into a scene: as the
// 6.x writers store it (every coordinate and index a value of its own, in a
// binary and an ASCII file) and as later writers store lists (one array
// value each). A second grid carries layer elements as well (normals by
// polygon vertex, indexed UVs, colours by point, materials and textures by
// polygon) with two materials and two textures, so that the read includes
// the layer elements and the conversion of texture elements into textured
// materials.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_files.h"
#include "bench/support/legacy_files.h"
#include "fbx/core/manager.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/mesh.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx6/fbx6_reader.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "tests/support/fbx_fixture.h"

using namespace fbx;
using fbxtest::Record;
using fbxtest::Value;

namespace {

using legacybench::kQuads;
using legacybench::kSide;

// GridPath indexes its three cached paths with these values, so they have to stay 0, 1 and 2.
enum Form { kBinaryValues, kAsciiValues, kBinaryArrays };

// Each benchmark here opens its file through this function, so all of them read with the same
// flag.
bool Open(FbxFormat6Reader& reader, const std::string& path) {
    return reader.FileOpenWithFlags(path.c_str(), FbxReader::eParseForStatistics);
}

// Returns the header, "Definitions", "Objects" and "Connections" in that order. TexturedGridFile
// picks them out again by position, so a record added or moved here has to be followed there.
std::vector<Record> GridFile(Form form) {
    const bool arrays = form == kBinaryArrays;
    // Only the array form packs a list into one value. The binary and ASCII value forms get
    // identical records and differ only in how the file is written.
    const Record verticesRecord = legacybench::ListRecord("Vertices", legacybench::GridVertices(), arrays);
    const Record indexRecord =
        legacybench::ListRecord("PolygonVertexIndex", legacybench::GridPolygonVertexIndex(), arrays);
    Record model{"Model",
                 {Value::String("Model::Grid"), Value::String("Mesh")},
                 {{"Version", {Value::I32(232)}}, verticesRecord, indexRecord}};
    return {
        fbxtest::HeaderExtension(6100),
        {"Definitions", {}, {{"ObjectType", {Value::String("Model")}, {{"Count", {Value::I32(1)}}}}}},
        {"Objects", {}, {model}},
        {"Connections",
         {},
         {{"Connect", {Value::String("OO"), Value::String("Model::Grid"), Value::String("Model::Scene")}}}}};
}

const std::string& GridPath(Form form) {
    static std::string paths[3];
    std::string& path = paths[form];
    // The file is written on the first call for a form, and later calls return the stored path.
    // The 6100 passed here has to match the header extension in GridFile.
    if (path.empty())
        path = legacybench::WriteLegacyFile(form == kAsciiValues    ? "grid6_ascii.fbx"
                                            : form == kBinaryValues ? "grid6_values.fbx"
                                                                    : "grid6_arrays.fbx",
                                            GridFile(form), 6100, form == kAsciiValues);
    return path;
}

void ReadGrid(benchmark::State& state, Form form) {
    legacybench::ReadGrid<FbxFormat6Reader>(state, GridPath(form), Open);
}

// The grid with its layer elements, lists as array values.
std::vector<Record> TexturedGridFile() {
    std::vector<Record> top = GridFile(kBinaryArrays);
    // This reference points into the children of "Objects". Adding objects there can move the
    // model to other memory, so everything that belongs to the model has to be added before the
    // first material is pushed below.
    Record& model = top[2].children[0];
    // Builds one layer element with index 0, the index that the "Layer" block refers to. The
    // mapping says what an entry belongs to, and the reference says whether entries are used
    // directly or through an index list.
    auto element = [](const char* block, const char* mapping, const char* reference,
                      std::vector<Record> data) {
        Record r{block,
                 {Value::I32(0)},
                 {{"Version", {Value::I32(101)}},
                  {"Name", {Value::String("")}},
                  {"MappingInformationType", {Value::String(mapping)}},
                  {"ReferenceInformationType", {Value::String(reference)}}}};
        for (Record& d : data)
            r.children.push_back(std::move(d));
        return r;
    };
    // All components start at zero and each third one is then set to 1, from index 2 on, which
    // gives (0, 0, 1) for each of the 1,000,000 polygon vertices.
    std::vector<double> normals(3 * 4 * static_cast<size_t>(kQuads), 0.0);
    for (size_t i = 2; i < normals.size(); i += 3)
        normals[i] = 1.0;
    std::vector<double> uvs;
    std::vector<double> colors;
    // UVs and colours are both laid out by grid point with x running fastest. The colours are
    // mapped by point and need no index, so their order has to be that of the control points; each
    // takes four numbers.
    for (int y = 0; y <= kSide; ++y)
        for (int x = 0; x <= kSide; ++x) {
            uvs.insert(uvs.end(), {x / double(kSide), y / double(kSide)});
            colors.insert(colors.end(), {x / double(kSide), y / double(kSide), 0.5, 1.0});
        }
    std::vector<int32_t> uvIndices, materials, textures;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The quad's first point, in rows of kSide + 1 points. With kSide at 500, quad (0, 0)
            // uses UVs 0, 1, 502 and 501.
            const int a = y * (kSide + 1) + x;
            uvIndices.insert(uvIndices.end(), {a, a + 1, a + kSide + 2, a + kSide + 1});
            // Materials split the grid by rows, and textures alternate in bands of ten columns: x
            // = 9 gives 0, x = 10 gives 1 and x = 25 gives 0 again. As the two patterns cross, all
            // four pairs of material and texture occur, which is the count ReadTexturedGrid
            // expects.
            materials.push_back(y < kSide / 2 ? 0 : 1);
            textures.push_back((x / 10) % 2);
        }
    model.children.push_back(element("LayerElementNormal", "ByPolygonVertex", "Direct",
                                     {{"Normals", {Value::ArrayF64(normals)}}}));
    model.children.push_back(
        element("LayerElementUV", "ByPolygonVertex", "IndexToDirect",
                {{"UV", {Value::ArrayF64(uvs)}}, {"UVIndex", {Value::ArrayI32(uvIndices)}}}));
    model.children.push_back(
        element("LayerElementColor", "ByVertice", "Direct", {{"Colors", {Value::ArrayF64(colors)}}}));
    model.children.push_back(element("LayerElementMaterial", "ByPolygon", "IndexToDirect",
                                     {{"Materials", {Value::ArrayI32(materials)}}}));
    model.children.push_back(element("LayerElementTexture", "ByPolygon", "IndexToDirect",
                                     {{"BlendMode", {Value::String("Translucent")}},
                                      {"TextureAlpha", {Value::F64(1.0)}},
                                      {"TextureId", {Value::ArrayI32(textures)}}}));
    // Ties the five elements above into one layer by block name and index. An element added to the
    // model needs its name in this list too.
    Record layer{"Layer", {Value::I32(0)}, {{"Version", {Value::I32(100)}}}};
    for (const char* type : {"LayerElementNormal", "LayerElementUV", "LayerElementColor",
                             "LayerElementMaterial", "LayerElementTexture"})
        layer.children.push_back(
            {"LayerElement", {}, {{"Type", {Value::String(type)}}, {"TypedIndex", {Value::I32(0)}}}});
    model.children.push_back(layer);

    // These references stay good because top itself gets no further records; only the children of
    // its entries grow.
    Record& definitions = top[1];
    Record& objects = top[2];
    Record& connections = top[3];
    // The count of 2 for each type matches the two materials and two textures added below.
    for (const char* type : {"Material", "Texture"})
        definitions.children.push_back({"ObjectType", {Value::String(type)}, {{"Count", {Value::I32(2)}}}});
    for (const char* name : {"Stone", "Grass"}) {
        Record material{"Material",
                        {Value::String(std::string("Material::") + name), Value::String("Phong")}};
        // The material has no children, so the flag is set by hand.
        material.childBlock = true;
        objects.children.push_back(material);
        // Objects and connections are matched by name, so both strings are put together from the
        // same prefix and loop variable.
        connections.children.push_back({"Connect",
                                        {Value::String("OO"), Value::String(std::string("Material::") + name),
                                         Value::String("Model::Grid")}});
    }
    for (const char* name : {"Moss", "Sand"}) {
        objects.children.push_back({"Texture",
                                    {Value::String(std::string("Texture::") + name), Value::String("")},
                                    {{"FileName", {Value::String(std::string("/maps/") + name + ".png")}}}});
        connections.children.push_back({"Connect",
                                        {Value::String("OO"), Value::String(std::string("Texture::") + name),
                                         Value::String("Model::Grid")}});
    }
    return top;
}

const std::string& TexturedGridPath(bool ascii) {
    static std::string paths[2];
    // Both encodings are written from the same records, so the two benchmarks differ only in the
    // form of the file.
    std::string& path = paths[ascii ? 1 : 0];
    if (path.empty())
        path = legacybench::WriteLegacyFile(ascii ? "textured_grid6_ascii.fbx" : "textured_grid6_arrays.fbx",
                                            TexturedGridFile(), 6100, ascii);
    return path;
}

void ReadTexturedGrid(benchmark::State& state, bool ascii) {
    // Fetched before the loop, so that writing the file on first use is not timed.
    const std::string& path = TexturedGridPath(ascii);
    for (auto _ : state) {
        legacybench::LegacyRead<FbxFormat6Reader> read(path);
        if (!Open(read.reader, path) || !read.reader.ReadDocument(read.scene)) {
            state.SkipWithError("the grid was not read");
            return;
        }
        // Each step yields null if the one before it did, so the single test of layer below also
        // covers a missing node or mesh. That test has to come first in the condition, since the
        // material count is read through grid.
        const FbxNode* grid = read.scene->GetRootNode()->GetChild(0);
        const FbxMesh* mesh = grid ? grid->GetMesh() : nullptr;
        const FbxLayer* layer = mesh ? mesh->GetLayer(0) : nullptr;
        // Two materials, each with either texture: four node materials.
        if (!layer || !layer->GetUVs() || !layer->GetVertexColors() || !layer->GetNormals() ||
            grid->GetMaterialCount() != 4 || layer->GetTextures(FbxLayerElement::eTextureDiffuse)) {
            state.SkipWithError("the grid's layers were read wrong");
            return;
        }
        // Gives the compiler a visible use of the data that was read.
        benchmark::DoNotOptimize(layer->GetUVs()->GetDirectArray().GetCount());
        read.reader.FileClose();
    }
    benchsupport::SetFileBytesProcessed(state, path);
    // The quads of one iteration; the flag makes the library multiply by the iterations and divide
    // by the elapsed time.
    state.counters["polygons/s"] = benchmark::Counter(kQuads, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Fbx6GridBinaryValues(benchmark::State& state) { ReadGrid(state, kBinaryValues); }
void BM_Fbx6GridAsciiValues(benchmark::State& state) { ReadGrid(state, kAsciiValues); }
void BM_Fbx6GridBinaryArrays(benchmark::State& state) { ReadGrid(state, kBinaryArrays); }

BENCHMARK(BM_Fbx6GridBinaryValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fbx6GridAsciiValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fbx6GridBinaryArrays)->Unit(benchmark::kMillisecond);

void BM_Fbx6TexturedGridBinaryArrays(benchmark::State& state) { ReadTexturedGrid(state, false); }
void BM_Fbx6TexturedGridAsciiArrays(benchmark::State& state) { ReadTexturedGrid(state, true); }
BENCHMARK(BM_Fbx6TexturedGridBinaryArrays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fbx6TexturedGridAsciiArrays)->Unit(benchmark::kMillisecond);

} // namespace
