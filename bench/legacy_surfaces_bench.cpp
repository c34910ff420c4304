// Surfaces of hostile 5.x and 6.x files through the importer, each at
// three sizes, to show how the read grows with the file: many models that
// nest one material (every copy merged into the first), many textures of
// one media that differ in their settings only (none merged), and a mesh
// whose two texture layers by polygon give every polygon a layered texture
// of its own (the material converter). The argument is the count of
// models, textures or polygons.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/support/bench_files.h"
#include "bench/support/block_record.h"
#include "bench/support/importer_runs.h"
#include "tests/support/fbx_fixture.h"

using benchsupport::Block;
using benchsupport::S;
using fbxtest::ArrayEncoding;
using fbxtest::Record;
using fbxtest::Value;

namespace {
Value I(int value) { return Value::I32(value); }
Value D(double value) { return Value::F64(value); }

Record LayerElement(const char* type, int index) {
    return Block("LayerElement", {}, {{"Type", {S(type)}}, {"TypedIndex", {I(index)}}});
}

Record ObjectTypes(const std::vector<std::string>& types) {
    Record block{"Definitions", {}, {{"Version", {I(100)}}}};
    for (const std::string& t : types)
        block.children.push_back(Block("ObjectType", {S(t)}, {{"Count", {I(1)}}}));
    return block;
}

// Old layout: models at the top, each nesting a material equal to all others.
std::vector<Record> ModelsNestingOneMaterial(int models) {
    std::vector<Record> top = {fbxtest::HeaderExtension(5800)};
    for (int i = 0; i < models; ++i)
        top.push_back(Block("Model", {S("Model::M" + std::to_string(i))},
                            {{"Version", {I(232)}},
                             Block("Material", {S("Material::Mat")}, {{"Diffuse", {D(0.5), D(0.5), D(0.5)}}}),
                             {"Vertices", {D(0), D(0), D(0), D(1), D(0), D(0), D(0), D(1), D(0)}},
                             {"PolygonVertexIndex", {I(0), I(1), I(-3)}},
                             {"MaterialAssignation", {S("AllSame")}},
                             {"Materials", {I(0)}}}));
    return top;
}

// Later layout: textures of one media, each with a UV translation of its own.
std::vector<Record> TexturesOfOneMedia(int textures) {
    Record objects = Block("Objects", {}, {});
    for (int i = 0; i < textures; ++i)
        objects.children.push_back(
            Block("Texture", {S("Texture::T" + std::to_string(i)), S("")},
                  {{"Media", {S("Video::Wood")}}, {"ModelUVTranslation", {D(i), D(0)}}}));
    return {fbxtest::HeaderExtension(5800), ObjectTypes({"Texture"}), objects};
}

// 6.x: one triangle mesh whose layer 0 holds the material and a texture by
// polygon and whose layer 1 another texture by polygon; the pairs of the
// node's textures differ from polygon to polygon.
std::vector<Record> TwoTextureLayersByPolygon(int polygons) {
    const int textures = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(polygons))));
    std::vector<int32_t> corners, first, second;
    for (int p = 0; p < polygons; ++p) {
        corners.insert(corners.end(), {0, 1, -3});
        first.push_back(p % textures);
        second.push_back(p / textures % textures);
    }
    auto element = [](const char* name, int number, const char* mapping, std::vector<Record> fields) {
        std::vector<Record> body = {{"Version", {I(101)}},
                                    {"Name", {S("")}},
                                    {"MappingInformationType", {S(mapping)}},
                                    {"ReferenceInformationType", {S("IndexToDirect")}}};
        for (Record& f : fields)
            body.push_back(std::move(f));
        return Block(name, {I(number)}, std::move(body));
    };
    auto textureIds = [&](const std::vector<int32_t>& ids, int number) {
        return element("LayerElementTexture", number, "ByPolygon",
                       {{"BlendMode", {S("Normal")}},
                        {"TextureAlpha", {D(1)}},
                        {"TextureId", {Value::ArrayI32(ids, ArrayEncoding::Zlib)}}});
    };
    Record mesh =
        Block("Model", {S("Model::Mesh"), S("Mesh")},
              {{"Version", {I(232)}},
               {"Vertices", {Value::ArrayF64({0, 0, 0, 1, 0, 0, 0, 1, 0}, ArrayEncoding::Zlib)}},
               {"PolygonVertexIndex", {Value::ArrayI32(corners, ArrayEncoding::Zlib)}},
               {"GeometryVersion", {I(124)}},
               element("LayerElementMaterial", 0, "AllSame", {{"Materials", {Value::ArrayI32({0})}}}),
               textureIds(first, 0),
               textureIds(second, 1),
               Block("Layer", {I(0)},
                     {{"Version", {I(100)}},
                      LayerElement("LayerElementMaterial", 0),
                      LayerElement("LayerElementTexture", 0)}),
               Block("Layer", {I(1)}, {{"Version", {I(100)}}, LayerElement("LayerElementTexture", 1)})});
    Record objects = Block("Objects", {},
                           {mesh, Block("Material", {S("Material::Mat"), S("")},
                                        {{"Version", {I(102)}}, {"ShadingModel", {S("phong")}}})});
    Record connections = Block("Connections", {},
                               {{"Connect", {S("OO"), S("Model::Mesh"), S("Model::Scene")}},
                                {"Connect", {S("OO"), S("Material::Mat"), S("Model::Mesh")}}});
    for (int t = 0; t < textures; ++t) {
        const std::string name = "Texture::T" + std::to_string(t);
        objects.children.push_back(
            Block("Texture", {S(name), S("")}, {{"FileName", {S("t" + std::to_string(t) + ".png")}}}));
        connections.children.push_back({"Connect", {S("OO"), S(name), S("Model::Mesh")}});
    }
    return {fbxtest::HeaderExtension(6100), ObjectTypes({"Model", "Material", "Texture"}), objects,
            connections};
}

// The importer's read of the file into a scene, as the plug-in loads it; the
// manager is made and destroyed outside the time.
void Import(benchmark::State& state, const char* stem, benchsupport::RecordBuilder build) {
    const std::string path = benchsupport::WrittenOnce(stem, build, static_cast<int>(state.range(0)),
                                                       stem[0] == '6' ? 6100 : 5800);
    if (path.empty()) {
        state.SkipWithError("the file was not written");
        return;
    }
    const auto look = [](fbx::FbxScene& scene) { benchmark::DoNotOptimize(scene.GetMaterialCount()); };
    for (auto _ : state)
        if (!benchsupport::ImportOnce(state, path, {}, look)) {
            state.SkipWithError("the file did not import");
            return;
        }
    state.counters["file_KB"] = static_cast<double>(benchsupport::FileBytes(path)) / 1024.0;
}

void BM_Fbx5ModelsNestingOneMaterial(benchmark::State& state) {
    Import(state, "5_one_material", &ModelsNestingOneMaterial);
}
void BM_Fbx5TexturesOfOneMedia(benchmark::State& state) { Import(state, "5_one_media", &TexturesOfOneMedia); }
void BM_Fbx6TwoTextureLayersByPolygon(benchmark::State& state) {
    Import(state, "6_texture_layers", &TwoTextureLayersByPolygon);
}

BENCHMARK(BM_Fbx5ModelsNestingOneMaterial)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fbx5TexturesOfOneMedia)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fbx6TwoTextureLayersByPolygon)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
