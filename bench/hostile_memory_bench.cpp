// Crafted files, small beside what their import would make if nothing
// bounded it, each at three sizes, imported through the plug-in into the
// stand-in host (one case walks the field parser instead). Counters: the
// file's size ("file_KB") and the process's peak memory during the import
// ("peak_MB"). A process's first run shows that run's own peak best (later
// runs start with the heap earlier ones left to the allocator): for clean
// figures run one case and size per process, e.g.
//   build/bench/hostile_memory_bench --benchmark_filter='Fbx7Shapes/1000$'
// Every import stays within the file's decode allowance (32 MiB + 16 x its
// size) plus what the host document needs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/fileio/file_walk.h"
#include "fbx/fileio/io_settings.h"
#include "fbx/fileio/status.h"
#include "fbx/scene/scene.h"
#include "host/cv_api.h"
#include "host/module/cvhost_document_api.h"
#include "platform/process_memory.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"
#include "tests/support/fbx_fixture.h"

using fbxtest::ArrayEncoding;
using fbxtest::Record;
using fbxtest::Value;

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr char kMediaFolderOption[] = "Import|IncludeGrp|EmbedTexture|EmbededMediaFolder";

Record Block(std::string name, std::vector<Value> values, std::vector<Record> children) {
    Record record{std::move(name), std::move(values), std::move(children)};
    record.childBlock = true;
    return record;
}

Value Zeros(int count) {
    return Value::ArrayF64(std::vector<double>(static_cast<size_t>(count), 0.0), ArrayEncoding::Zlib);
}

// Triangles over the first three points, compressed to almost nothing.
Value Triangles(int count) {
    std::vector<int32_t> indices;
    for (int t = 0; t < count; ++t)
        indices.insert(indices.end(), {0, 1, ~2});
    return Value::ArrayI32(std::move(indices), ArrayEncoding::Zlib);
}

bool Write(const std::string& path, std::vector<Record> records, uint32_t version) {
    std::vector<Record> top = {fbxtest::HeaderExtension(version)};
    if (version < 6000) {
        const std::vector<Record> identity = fbxtest::IdentityRecords();
        top.insert(top.end(), identity.begin(), identity.end());
    }
    top.insert(top.end(), records.begin(), records.end());
    fbxtest::BinaryOptions options;
    options.version = version;
    return fbxtest::WriteBinaryFbxFile(path, top, options);
}

// ---- 7.x ----

Record Object7(const char* type, int64_t id, const std::string& name, const char* subType,
               std::vector<Record> children = {}) {
    return Block(type, {Value::I64(id), Value::NameClass(name, type), Value::String(subType)},
                 std::move(children));
}

Record OO(int64_t source, int64_t destination) {
    return Record{"C", {Value::String("OO"), Value::I64(source), Value::I64(destination)}};
}

// A mesh of 10,000 points on a node, with `shapes` shapes of one point each.
bool WriteFbx7Shapes(const std::string& path, int shapes) {
    const int points = 10000;
    std::vector<Record> objects = {
        Object7("Model", 1, "node", "Mesh"),
        Object7("Geometry", 10, "mesh", "Mesh",
                {{"Vertices", {Zeros(3 * points)}}, {"PolygonVertexIndex", {Triangles(1)}}}),
        Object7("Deformer", 30, "blend", "BlendShape")};
    std::vector<Record> connections = {OO(1, 0), OO(10, 1), OO(30, 10)};
    for (int s = 0; s < shapes; ++s) {
        objects.push_back(
            Object7("Geometry", 100 + s, "shape" + std::to_string(s), "Shape",
                    {{"Indexes", {Value::ArrayI32({s})}}, {"Vertices", {Value::ArrayF64({1, 0, 0})}}}));
        objects.push_back(Object7("Deformer", 100000 + s, "channel", "BlendShapeChannel"));
        connections.push_back(OO(100 + s, 100000 + s));
        connections.push_back(OO(100000 + s, 30));
    }
    return Write(path, {{"Objects", {}, objects}, {"Connections", {}, connections}}, 7400);
}

// `count` materials, or null models below the root, of the least a file
// can say of one: every object costs far more in memory than in the file.
bool WriteFbx7Materials(const std::string& path, int count) {
    std::vector<Record> objects;
    for (int i = 0; i < count; ++i)
        objects.push_back(Object7("Material", 1000 + i, "m", ""));
    return Write(path, {{"Objects", {}, objects}}, 7400);
}

bool WriteFbx7Nulls(const std::string& path, int count) {
    std::vector<Record> objects;
    std::vector<Record> connections;
    for (int i = 0; i < count; ++i) {
        objects.push_back(Object7("Model", 1000 + i, "n", "Null"));
        connections.push_back(OO(1000 + i, 0));
    }
    return Write(path, {{"Objects", {}, objects}, {"Connections", {}, connections}}, 7400);
}

// An object with `blobs` blob properties of a size and no data.
bool WriteFbx7Blobs(const std::string& path, int blobs) {
    std::vector<Record> properties;
    for (int b = 0; b < blobs; ++b)
        properties.push_back(
            {"P",
             {Value::String("B" + std::to_string(b)), Value::String("Blob"), Value::String(""),
              Value::String(""), Value::I32(40 * blobs)}}); // below the file's size
    return Write(
        path,
        {{"Objects", {}, {Object7("Model", 1, "node", "Null", {Block("Properties70", {}, properties)})}},
         {"Connections", {}, {OO(1, 0)}}},
        7400);
}

// A mesh whose user-data element holds `arrays` arrays of the values given
// and then one more of `last` values.
bool WriteUserData(const std::string& path, int arrays, const Value& values, int last) {
    auto array = [](const std::string& name, const Value* data) {
        std::vector<Record> children = {{"UserDataName", {Value::String(name)}},
                                        {"UserDataType", {Value::String("double")}}};
        if (data)
            children.push_back({"UserData", {*data}});
        return Block("UserDataArray", {}, std::move(children));
    };
    const bool withValues = values.ElementCount() > 0;
    std::vector<Record> element = {{"Version", {Value::I32(101)}},
                                   {"MappingInformationType", {Value::String("ByVertice")}},
                                   {"ReferenceInformationType", {Value::String("Direct")}}};
    for (int a = 0; a < arrays; ++a)
        element.push_back(array("a" + std::to_string(a), withValues ? &values : nullptr));
    const Value lastValues = Zeros(last);
    element.push_back(array("last", &lastValues));
    return Write(path,
                 {{"Objects",
                   {},
                   {Object7("Model", 1, "node", "Mesh"),
                    Object7("Geometry", 10, "mesh", "Mesh",
                            {{"Vertices", {Zeros(9)}},
                             {"PolygonVertexIndex", {Triangles(1)}},
                             Block("LayerElementUserData", {Value::I32(0)}, element)})}},
                  {"Connections", {}, {OO(1, 0), OO(10, 1)}}},
                 7400);
}

// `empty` arrays without values before one of 100,000: memory.
bool WriteFbx7UserData(const std::string& path, int empty) {
    return WriteUserData(path, empty, Value::ArrayF64({}), 100000);
}

// `arrays` arrays of 100 values each: time, each array once resized all.
bool WriteFbx7UserDataArrays(const std::string& path, int arrays) {
    return WriteUserData(path, arrays, Value::ArrayF64(std::vector<double>(100, 1.0)), 100);
}

// `meshes` meshes of 100,000 points and 33,333 triangles, each on a node.
bool WriteFbx7Meshes(const std::string& path, int meshes) {
    const Value vertices = Zeros(300000);
    const Value triangles = Triangles(33333);
    std::vector<Record> objects, connections;
    for (int m = 0; m < meshes; ++m) {
        objects.push_back(Object7("Model", 1 + m, "node" + std::to_string(m), "Mesh"));
        objects.push_back(Object7("Geometry", 100000 + m, "mesh", "Mesh",
                                  {{"Vertices", {vertices}}, {"PolygonVertexIndex", {triangles}}}));
        connections.push_back(OO(1 + m, 0));
        connections.push_back(OO(100000 + m, 1 + m));
    }
    return Write(path, {{"Objects", {}, objects}, {"Connections", {}, connections}}, 7400);
}

// ---- 6.x ----

Record Object6(const std::string& type, const std::string& name, const std::string& subType,
               std::vector<Record> children = {}) {
    return Block(type, {Value::String(type + "::" + name), Value::String(subType)}, std::move(children));
}

Record Definitions(const std::vector<std::string>& types) {
    Record block{"Definitions", {}, {{"Version", {Value::I32(100)}}}};
    for (const std::string& t : types)
        block.children.push_back({"ObjectType", {Value::String(t)}, {{"Count", {Value::I32(1)}}}});
    return block;
}

Record Connect(const std::string& source, const std::string& destination) {
    return {"Connect", {Value::String("OO"), Value::String(source), Value::String(destination)}};
}

// A model of 10,000 points whose block holds `shapes` shapes of one point each.
bool WriteFbx6Shapes(const std::string& path, int shapes) {
    std::vector<Record> fields = {
        {"Version", {Value::I32(232)}}, {"Vertices", {Zeros(30000)}}, {"PolygonVertexIndex", {Triangles(1)}}};
    for (int s = 0; s < shapes; ++s)
        fields.push_back(
            Block("Shape", {Value::String("Shape::Face.S" + std::to_string(s))},
                  {{"Indexes", {Value::ArrayI32({s})}}, {"Vertices", {Value::ArrayF64({1, 0, 0})}}}));
    return Write(path,
                 {Definitions({"Model"}),
                  {"Objects", {}, {Object6("Model", "Face", "Mesh", fields)}},
                  {"Connections", {}, {Connect("Model::Face", "Model::Scene")}}},
                 6100);
}

// A model whose property block holds `blobs` blobs of the largest size and no data.
bool WriteFbx6Blobs(const std::string& path, int blobs) {
    std::vector<Record> entries;
    for (int b = 0; b < blobs; ++b)
        entries.push_back({"Property",
                           {Value::String("B" + std::to_string(b)), Value::String("Blob"), Value::String(""),
                            Value::I32(0x7FFFFFFF)}});
    return Write(path,
                 {Definitions({"Model"}),
                  {"Objects",
                   {},
                   {Object6("Model", "Node", "Null",
                            {{"Version", {Value::I32(232)}}, Block("Properties60", {}, entries)})}},
                  {"Connections", {}, {Connect("Model::Node", "Model::Scene")}}},
                 6100);
}

// A triangle mesh of `polygons` polygons over 200 textures whose two texture
// layers by polygon give each polygon a pair of its own: the material
// converter makes a material copy and a layered texture for each.
bool WriteFbx6TextureLayers(const std::string& path, int polygons) {
    const int textures = 200;
    std::vector<int32_t> first, second;
    for (int p = 0; p < polygons; ++p) {
        first.push_back(p % textures);
        second.push_back(p / textures % textures);
    }
    auto header = [](const char* mapping) {
        return std::vector<Record>{{"Version", {Value::I32(101)}},
                                   {"MappingInformationType", {Value::String(mapping)}},
                                   {"ReferenceInformationType", {Value::String("IndexToDirect")}}};
    };
    auto textureIds = [&](std::vector<int32_t> ids, int number) {
        std::vector<Record> body = header("ByPolygon");
        body.push_back({"TextureId", {Value::ArrayI32(std::move(ids), ArrayEncoding::Zlib)}});
        return Block("LayerElementTexture", {Value::I32(number)}, std::move(body));
    };
    auto use = [](const char* type, int index) {
        return Record{
            "LayerElement", {}, {{"Type", {Value::String(type)}}, {"TypedIndex", {Value::I32(index)}}}};
    };
    std::vector<Record> materialElement = header("AllSame");
    materialElement.push_back({"Materials", {Value::I32(0)}});
    std::vector<Record> objects = {
        Object6("Model", "Mesh", "Mesh",
                {{"Version", {Value::I32(232)}},
                 {"Vertices", {Zeros(9)}},
                 {"PolygonVertexIndex", {Triangles(polygons)}},
                 Block("LayerElementMaterial", {Value::I32(0)}, std::move(materialElement)),
                 textureIds(std::move(first), 0),
                 textureIds(std::move(second), 1),
                 Block("Layer", {Value::I32(0)},
                       {{"Version", {Value::I32(100)}},
                        use("LayerElementMaterial", 0),
                        use("LayerElementTexture", 0)}),
                 Block("Layer", {Value::I32(1)},
                       {{"Version", {Value::I32(100)}}, use("LayerElementTexture", 1)})}),
        Object6("Material", "Paint", "Phong")};
    std::vector<Record> connections = {Connect("Model::Mesh", "Model::Scene"),
                                       Connect("Material::Paint", "Model::Mesh")};
    for (int t = 0; t < textures; ++t) {
        const std::string name = "T" + std::to_string(t);
        objects.push_back(Object6("Texture", name, "", {{"FileName", {Value::String(name + ".png")}}}));
        connections.push_back(Connect("Texture::" + name, "Model::Mesh"));
    }
    return Write(path,
                 {Definitions({"Model", "Material", "Texture"}),
                  {"Objects", {}, objects},
                  {"Connections", {}, connections}},
                 6100);
}

// A mesh of 300,000 points and `copies` NURBS that name it through a reference.
bool WriteFbx6Copies(const std::string& path, int copies) {
    std::vector<Record> objects = {Object6(
        "Geometry", "Base", "Mesh", {{"Vertices", {Zeros(900000)}}, {"PolygonVertexIndex", {Triangles(1)}}})};
    for (int c = 0; c < copies; ++c) {
        Record copy = Object6("Geometry", "Copy" + std::to_string(c), "Nurb");
        copy.values.push_back(Value::String("ReferenceTo"));
        copy.values.push_back(Value::String("Inside"));
        objects.push_back(copy);
    }
    return Write(path,
                 {{"References",
                   {},
                   {{"Reference",
                     {Value::String("Inside"), Value::String("Internal")},
                     {{"Object", {Value::String("Geometry::Base")}}}}}},
                  Definitions({"Geometry"}),
                  {"Objects", {}, objects}},
                 6100);
}

// ---- 5.x ----

// An old-layout model of 10,000 points with `shapes` shapes of one point each.
bool WriteFbx5Shapes(const std::string& path, int shapes) {
    std::vector<Record> fields = {
        {"Version", {Value::I32(232)}}, {"Vertices", {Zeros(30000)}}, {"PolygonVertexIndex", {Triangles(1)}}};
    for (int s = 0; s < shapes; ++s)
        fields.push_back(
            Block("Shape", {Value::String("Shape::S" + std::to_string(s))},
                  {{"Indexes", {Value::ArrayI32({s})}}, {"Vertices", {Value::ArrayF64({1, 0, 0})}}}));
    return Write(path, {Block("Model", {Value::String("Model::Face")}, fields)}, 5800);
}

// An old-layout model of 100,000 points with `layers` geometry layers of
// indexed UVs by point that give no indices.
bool WriteFbx5Layers(const std::string& path, int layers) {
    std::vector<Record> fields = {
        {"Version", {Value::I32(232)}},
        {"Vertices", {Zeros(300000)}},
        {"PolygonVertexIndex", {Triangles(1)}},
        Block("Texture", {Value::String("Texture::Wood")}, {{"Media", {Value::String("Video::Wood")}}})};
    for (int l = 0; l < layers; ++l)
        fields.push_back(Block("GeometryLayer", {},
                               {Block("LayerTextureInfo", {},
                                      {{"TextureMode", {Value::I32(2)}},
                                       {"UVMode", {Value::I32(4)}},
                                       {"UVCount", {Value::I32(1)}},
                                       {"UV", {Value::F64(0.5), Value::F64(0.5)}}})}));
    return Write(path, {Block("Model", {Value::String("Model::Cube")}, fields)}, 5800);
}

// ---- the field parser ----

// `records` records of one zlib array of 1,048,576 zero ints each.
bool WriteZeros(const std::string& path, int records) {
    const Value zeros = Value::ArrayI32(std::vector<int32_t>(1 << 20, 0), ArrayEncoding::Zlib);
    std::vector<Record> top;
    for (int r = 0; r < records; ++r)
        top.push_back({"Z", {zeros}});
    return Write(path, top, 7400);
}

// Media the file may carry go to a folder of the benchmark's own.
bool LoadKeepingMediaAside(const char* fileName, fbx::FbxManager& manager, fbx::FbxScene& scene) {
    manager.GetIOSettings()->SetStringProp(kMediaFolderOption, fbxtest::TempDir());
    return ondrel::OndrelPlugin::LoadFbxFile(fileName, manager, scene);
}

using Writer = bool (*)(const std::string&, int);

template <class Run> void Measure(benchmark::State& state, const char* name, Writer write, Run run) {
    const int size = static_cast<int>(state.range(0));
    const std::string path = fbxtest::TempDir() + name + "_" + std::to_string(size) + ".fbx";
    if (!write(path, size)) {
        state.SkipWithError(("cannot write " + path).c_str());
        return;
    }
    for (auto _ : state) {
        platform::ResetPeakResidentBytes();
        run(path);
        state.PauseTiming();
        state.counters["peak_MB"] = platform::PeakResidentBytes() / kMegabyte;
        state.ResumeTiming();
    }
    state.counters["file_KB"] = std::filesystem::file_size(std::filesystem::u8path(path)) / 1024.0;
    std::filesystem::remove(std::filesystem::u8path(path));
}

void Import(benchmark::State& state, const char* name, Writer write) {
    static const bool bound = ondrel::BindHostFunctions(CVHOST_MODULE_PATH);
    if (!bound) {
        state.SkipWithError("the stand-in host does not bind");
        return;
    }
    Measure(state, name, write, [](const std::string& path) {
        CVDocHandle doc = cvhost_CreateDocument();
        ondrel::OndrelPlugin::RunImport(path.c_str(), doc, &LoadKeepingMediaAside);
        cvhost_DestroyDocument(doc);
    });
}

void Walk(benchmark::State& state, const char* name, Writer write) {
    Measure(state, name, write, [](const std::string& path) {
        fbx::FbxStatus status;
        fbx::FbxIOWalkSummary summary;
        fbx::FbxIOWalkFile(path.c_str(), status, summary);
    });
}

#define HOSTILE(kind, name, a, b, c)                                                                         \
    BENCHMARK_CAPTURE(kind, name, #name, &Write##name)                                                       \
        ->Arg(a)                                                                                             \
        ->Arg(b)                                                                                             \
        ->Arg(c)                                                                                             \
        ->Iterations(1)                                                                                      \
        ->Unit(benchmark::kMillisecond)

HOSTILE(Import, Fbx7Shapes, 250, 500, 1000);
HOSTILE(Import, Fbx6Shapes, 250, 500, 1000);
HOSTILE(Import, Fbx5Shapes, 250, 500, 1000);
HOSTILE(Import, Fbx7Blobs, 1000, 2000, 3000);
HOSTILE(Import, Fbx6Blobs, 1000, 2000, 3000);
HOSTILE(Import, Fbx6Copies, 40, 80, 160);
HOSTILE(Import, Fbx5Layers, 250, 500, 1000);
HOSTILE(Import, Fbx7UserData, 125, 250, 500);
HOSTILE(Import, Fbx7UserDataArrays, 2500, 5000, 10000);
HOSTILE(Import, Fbx7Meshes, 25, 50, 100);
HOSTILE(Import, Fbx6TextureLayers, 20000, 40000, 80000);
HOSTILE(Import, Fbx7Materials, 100000, 200000, 400000);
HOSTILE(Import, Fbx7Nulls, 100000, 200000, 400000);
HOSTILE(Walk, Zeros, 100, 200, 400);

} // namespace
