// The node conversion of a large mesh into the stand-in host: a grid of N×N
// quads with one UV set by polygon vertex through an index array, vertex
// colours by control point and a material per polygon out of four. The
// baseline hands the host the same vertices, faces, coordinates, colours
// and materials straight from plain arrays, so the difference is what the
// conversion itself costs. Run for N = 500 and 1000 to see it grow linearly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "cvapi/cv_api.h"
#include "fbx/core/fbx_color.h"
#include "fbx/core/manager.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/surface_materials.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "host/module/cvhost_document_api.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"

using namespace fbx;

namespace {

constexpr int kMaterials = 4;

struct Grid {
    int side;
    std::vector<FbxVector4> points;
    std::vector<int> polygonVertexIndex; // the last vertex of each quad complemented
    std::vector<FbxVector2> uvs;         // one per control point
    std::vector<int> uvIndex;            // one per polygon vertex
    std::vector<FbxColor> colors;        // one per control point
    std::vector<int> materialIndex;      // one per polygon

    explicit Grid(int n) : side(n) {
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x) {
                points.emplace_back(x, y, 0.0, 1.0);
                uvs.emplace_back(double(x) / n, double(y) / n);
                colors.emplace_back(double(x) / n, double(y) / n, 0.5, 1.0);
            }
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const int a = y * (n + 1) + x;
                const int quad[4] = {a, a + 1, a + n + 2, a + n + 1};
                for (int k = 0; k < 4; ++k) {
                    polygonVertexIndex.push_back(k == 3 ? ~quad[k] : quad[k]);
                    uvIndex.push_back(quad[k]);
                }
                materialIndex.push_back((x + y) % kMaterials);
            }
    }
    int Quads() const { return side * side; }
};

// One scene per grid size, built once and kept for the whole run.
struct GridScene {
    explicit GridScene(int n) : grid(n) {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "My Scene");
        FbxNode* node = FbxNode::Create(manager, "grid");
        scene->GetRootNode()->AddChild(node);
        FbxMesh* mesh = FbxMesh::Create(manager, "grid");
        node->SetNodeAttribute(mesh);
        mesh->SetControlPoints(grid.points.data(), static_cast<int>(grid.points.size()));
        mesh->AddPolygons(grid.polygonVertexIndex.data(), static_cast<int>(grid.polygonVertexIndex.size()));
        mesh->CreateLayer();
        FbxLayer* layer = mesh->GetLayer(0);

        auto* uvs = static_cast<FbxLayerElementUV*>(
            layer->CreateLayerElementOfType(FbxLayerElement::eTextureDiffuse, true));
        uvs->SetName("UVMap");
        uvs->SetMappingMode(FbxLayerElement::eByPolygonVertex);
        uvs->SetReferenceMode(FbxLayerElement::eIndexToDirect);
        uvs->GetDirectArray().Assign(grid.uvs);
        uvs->GetIndexArray().Assign(grid.uvIndex);

        auto* colors = static_cast<FbxLayerElementVertexColor*>(
            layer->CreateLayerElementOfType(FbxLayerElement::eVertexColor));
        colors->SetMappingMode(FbxLayerElement::eByControlPoint);
        colors->SetReferenceMode(FbxLayerElement::eDirect);
        colors->GetDirectArray().Assign(grid.colors);

        for (int m = 0; m < kMaterials; ++m)
            node->AddMaterial(FbxSurfacePhong::Create(manager, "material"));
        auto* materials = static_cast<FbxLayerElementMaterial*>(
            layer->CreateLayerElementOfType(FbxLayerElement::eMaterial));
        materials->SetMappingMode(FbxLayerElement::eByPolygon);
        materials->SetReferenceMode(FbxLayerElement::eIndexToDirect);
        materials->GetIndexArray().Assign(grid.materialIndex);
    }
    ~GridScene() { manager->Destroy(); }

    Grid grid;
    FbxManager* manager;
    FbxScene* scene;
};

// Kept until the process ends: a manager must not outlive the statics of the
// library, which static destruction would not guarantee.
GridScene& SceneOfSide(int n) {
    static auto* scenes = new std::map<int, std::unique_ptr<GridScene>>;
    std::unique_ptr<GridScene>& scene = (*scenes)[n];
    if (!scene)
        scene = std::make_unique<GridScene>(n);
    return *scene;
}

bool BindHost() {
    static const bool bound = ondrel::BindHostFunctions(CVHOST_MODULE_PATH);
    return bound;
}

void BM_ConvertGridMesh(benchmark::State& state) {
    if (!BindHost()) {
        state.SkipWithError("the stand-in host cannot be bound");
        return;
    }
    GridScene& grid = SceneOfSide(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CVDocHandle doc = cvhost_CreateDocument();
        ondrel::OndrelPlugin::ConvertNode(doc, nullptr, *grid.scene, grid.scene->GetRootNode());
        state.PauseTiming();
        benchmark::DoNotOptimize(CVObj_GetFaceCount(CVDoc_GetObject(doc, 1)));
        cvhost_DestroyDocument(doc);
        state.ResumeTiming();
    }
    state.counters["vertices/s"] =
        benchmark::Counter(double(grid.grid.points.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["quads/s"] =
        benchmark::Counter(grid.grid.Quads(), benchmark::Counter::kIsIterationInvariantRate);
}

// The same host calls from plain arrays: what the host alone costs.
void BM_HostCallsAlone(benchmark::State& state) {
    if (!BindHost()) {
        state.SkipWithError("the stand-in host cannot be bound");
        return;
    }
    const Grid& grid = SceneOfSide(static_cast<int>(state.range(0))).grid;
    for (auto _ : state) {
        CVDocHandle doc = cvhost_CreateDocument();
        CVObjHandle root = CV_CreateObject();
        CVDoc_AddObject(doc, root);
        CVObjHandle object = CV_CreateObject();
        CVDoc_AddObject(doc, object);
        int materials[kMaterials];
        for (int& m : materials)
            m = CVDoc_AddMaterial(doc, CV_CreateMaterial());
        for (const FbxVector4& p : grid.points) {
            const float v[3] = {float(p[0]), float(p[1]), float(p[2])};
            CVObj_AddVertex(object, v);
        }
        for (int q = 0; q < grid.Quads(); ++q) {
            int corners[4];
            float coords[8];
            for (int k = 0; k < 4; ++k) {
                const int pv = grid.polygonVertexIndex[4 * q + k];
                corners[3 - k] = pv < 0 ? ~pv : pv;
                const FbxVector2& uv = grid.uvs[grid.uvIndex[4 * q + k]];
                coords[2 * (3 - k)] = float(uv[0]);
                coords[2 * (3 - k) + 1] = 1.0f - float(uv[1]);
            }
            const int face = CVObj_AddFace(object, 4, corners);
            CVObj_SetFaceMaterial(object, face, materials[grid.materialIndex[q]]);
            CVObj_SetFaceCoordinateArray(object, face, coords);
            for (int k = 0; k < 4; ++k)
                CVObj_SetFaceVertexColor(object, face, k, 0xFF808080u);
        }
        state.PauseTiming();
        cvhost_DestroyDocument(doc);
        state.ResumeTiming();
    }
    state.counters["quads/s"] =
        benchmark::Counter(grid.Quads(), benchmark::Counter::kIsIterationInvariantRate);
}

// A mesh of N triangles with N layers, each holding a material element by
// polygon whose index array names only its first polygon: the face
// materials of every polygon come from every element, so the conversion
// must not visit each element once per polygon. Run for N = 5000, 10000
// and 20000 to see it grow linearly.
struct LayeredScene {
    explicit LayeredScene(int n) {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "My Scene");
        FbxNode* node = FbxNode::Create(manager, "layered");
        scene->GetRootNode()->AddChild(node);
        FbxMesh* mesh = FbxMesh::Create(manager, "layered");
        node->SetNodeAttribute(mesh);
        for (int m = 0; m < kMaterials; ++m)
            node->AddMaterial(FbxSurfaceLambert::Create(manager, "material"));
        const FbxVector4 points[3] = {FbxVector4(0, 0, 0, 1), FbxVector4(1, 0, 0, 1), FbxVector4(0, 1, 0, 1)};
        mesh->SetControlPoints(points, 3);
        std::vector<int> triangles;
        for (int i = 0; i < n; ++i)
            triangles.insert(triangles.end(), {0, 1, ~2});
        mesh->AddPolygons(triangles.data(), static_cast<int>(triangles.size()));
        for (int l = 0; l < n; ++l) {
            FbxLayer* layer = mesh->GetLayer(mesh->CreateLayer());
            auto* materials = static_cast<FbxLayerElementMaterial*>(
                layer->CreateLayerElementOfType(FbxLayerElement::eMaterial));
            materials->SetMappingMode(FbxLayerElement::eByPolygon);
            materials->SetReferenceMode(FbxLayerElement::eIndexToDirect);
            const int index = l % kMaterials;
            materials->GetIndexArray().Assign(&index, 1);
        }
    }
    ~LayeredScene() { manager->Destroy(); }

    FbxManager* manager;
    FbxScene* scene;
};

LayeredScene& LayeredSceneOf(int n) {
    static auto* scenes = new std::map<int, std::unique_ptr<LayeredScene>>;
    std::unique_ptr<LayeredScene>& scene = (*scenes)[n];
    if (!scene)
        scene = std::make_unique<LayeredScene>(n);
    return *scene;
}

void BM_ConvertManyMaterialLayers(benchmark::State& state) {
    if (!BindHost()) {
        state.SkipWithError("the stand-in host cannot be bound");
        return;
    }
    LayeredScene& layered = LayeredSceneOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CVDocHandle doc = cvhost_CreateDocument();
        ondrel::OndrelPlugin::ConvertNode(doc, nullptr, *layered.scene, layered.scene->GetRootNode());
        state.PauseTiming();
        benchmark::DoNotOptimize(CVObj_GetFaceCount(CVDoc_GetObject(doc, 1)));
        cvhost_DestroyDocument(doc);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ConvertGridMesh)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HostCallsAlone)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConvertManyMaterialLayers)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
