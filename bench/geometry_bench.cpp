// A mesh at file scale: a grid of 1,000,000 quads (1,002,001 control points,
// 4,000,000 polygon vertices) built from whole arrays as a reader hands them
// over, with normals by polygon vertex, one UV set by polygon vertex through
// an index array and a material per polygon; then every polygon vertex's UV
// and every polygon's material read back as the import does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/core/surface_material.h"
#include "fbx/geometry/mesh.h"

using namespace fbx;

namespace {

constexpr int kSide = 1000; // quads per side
constexpr int kPoints = (kSide + 1) * (kSide + 1);
constexpr int kQuads = kSide * kSide;
constexpr int kMaterials = 4;
const char* const kUVSet = "UVMap";

// The arrays a reader has in hand after reading a mesh's fields.
struct FileArrays {
    std::vector<FbxVector4> points;
    std::vector<int> polygonVertexIndex; // the last vertex of each quad complemented
    std::vector<FbxVector4> normals;     // one per polygon vertex
    std::vector<FbxVector2> uvs;         // one per control point
    std::vector<int> uvIndex;            // one per polygon vertex
    std::vector<int> materialIndex;      // one per polygon

    FileArrays() {
        points.reserve(kPoints);
        uvs.reserve(kPoints);
        for (int y = 0; y <= kSide; ++y)
            for (int x = 0; x <= kSide; ++x) {
                points.emplace_back(x, y, 0.0, 0.0);
                uvs.emplace_back(double(x) / kSide, double(y) / kSide);
            }
        polygonVertexIndex.reserve(4 * kQuads);
        uvIndex.reserve(4 * kQuads);
        materialIndex.reserve(kQuads);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const int a = y * (kSide + 1) + x;
                const int quad[4] = {a, a + 1, a + kSide + 2, a + kSide + 1};
                for (int k = 0; k < 4; ++k) {
                    polygonVertexIndex.push_back(k == 3 ? ~quad[k] : quad[k]);
                    uvIndex.push_back(quad[k]);
                }
                materialIndex.push_back((x + y) % kMaterials);
            }
        normals.assign(4 * kQuads, FbxVector4(0.0, 0.0, 1.0, 0.0));
    }
};

const FileArrays& Arrays() {
    static const FileArrays arrays;
    return arrays;
}

struct Scene {
    FbxManager* manager = FbxManager::Create();
    FbxMesh* mesh = nullptr;
    ~Scene() { manager->Destroy(); }
};

FbxMesh* BuildMesh(FbxManager* manager, const FileArrays& file) {
    FbxMesh* mesh = FbxMesh::Create(manager, "grid");
    mesh->SetControlPoints(file.points.data(), static_cast<int>(file.points.size()));
    mesh->AddPolygons(file.polygonVertexIndex.data(), static_cast<int>(file.polygonVertexIndex.size()));
    FbxLayer* layer = mesh->GetLayer(0);

    FbxLayerElementNormal* normals = FbxLayerElementNormal::Create(mesh, "");
    normals->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    normals->GetDirectArray().Assign(file.normals);
    layer->SetNormals(normals);

    FbxLayerElementUV* uvs = FbxLayerElementUV::Create(mesh, kUVSet);
    uvs->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    uvs->GetDirectArray().Assign(file.uvs);
    uvs->GetIndexArray().Assign(file.uvIndex);
    layer->SetUVs(uvs);

    FbxLayerElementMaterial* materials = FbxLayerElementMaterial::Create(mesh, "");
    materials->SetMappingMode(FbxLayerElement::eByPolygon);
    materials->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    for (int i = 0; i < kMaterials; ++i)
        materials->GetDirectArray().Add(FbxSurfaceMaterial::Create(manager, "material"));
    materials->GetIndexArray().Assign(file.materialIndex);
    layer->SetMaterials(materials);
    return mesh;
}

// The mesh's bytes: its own record with control points and layer elements,
// plus the polygon records, polygon vertices and edges.
double MeshBytes(const FbxMesh& mesh) {
    return double(mesh.MemoryUsage()) + double(mesh.GetPolygonCount()) * sizeof(FbxMeshPolygon) +
           double(mesh.GetPolygonVertexCount()) * sizeof(int) + double(mesh.GetMeshEdgeCount()) * sizeof(int);
}

Scene& BuiltScene() {
    static Scene scene;
    if (!scene.mesh)
        scene.mesh = BuildMesh(scene.manager, Arrays());
    return scene;
}

void BM_BuildMeshFromWholeArrays(benchmark::State& state) {
    const FileArrays& file = Arrays();
    double bytes = 0;
    for (auto _ : state) {
        Scene scene;
        scene.mesh = BuildMesh(scene.manager, file);
        bytes = MeshBytes(*scene.mesh);
        benchmark::DoNotOptimize(scene.mesh);
        state.PauseTiming(); // the manager's teardown is not building
        scene.manager->Destroy();
        scene.manager = FbxManager::Create();
        state.ResumeTiming();
    }
    state.counters["mesh_MB"] = bytes / (1024.0 * 1024.0);
    state.counters["quads"] = kQuads;
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_BuildMeshFromWholeArrays)->Unit(benchmark::kMillisecond);

void BM_ReadEveryPolygonVertexUV(benchmark::State& state) {
    const FbxMesh& mesh = *BuiltScene().mesh;
    for (auto _ : state) {
        double sum = 0;
        int unmappedCount = 0;
        const int polygons = mesh.GetPolygonCount();
        for (int p = 0; p < polygons; ++p) {
            const int size = mesh.GetPolygonSize(p);
            for (int k = 0; k < size; ++k) {
                FbxVector2 uv(0, 0);
                bool unmapped = false;
                mesh.GetPolygonVertexUV(p, k, kUVSet, uv, unmapped);
                sum += uv.mData[0] + uv.mData[1];
                unmappedCount += unmapped;
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(unmappedCount);
    }
    state.SetItemsProcessed(state.iterations() * mesh.GetPolygonVertexCount());
}
BENCHMARK(BM_ReadEveryPolygonVertexUV)->Unit(benchmark::kMillisecond);

void BM_ReadEveryPolygonMaterial(benchmark::State& state) {
    const FbxMesh& mesh = *BuiltScene().mesh;
    for (auto _ : state) {
        const FbxLayerElementMaterial* materials = mesh.GetElementMaterial(0);
        const FbxLayerElementArrayTemplate<int>& indices = materials->GetIndexArray();
        const FbxLayerElementArrayTemplate<FbxSurfaceMaterial*>& direct = materials->GetDirectArray();
        std::uintptr_t sum = 0;
        const int polygons = mesh.GetPolygonCount();
        for (int p = 0; p < polygons; ++p)
            sum += reinterpret_cast<std::uintptr_t>(direct.GetAt(indices.GetAt(p)));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * mesh.GetPolygonCount());
    state.counters["mesh_MB"] = MeshBytes(mesh) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ReadEveryPolygonMaterial)->Unit(benchmark::kMillisecond);

} // namespace
