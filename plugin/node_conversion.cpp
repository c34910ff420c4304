// The scene's node tree into host objects: one object per node, depth
// first, pre-order; for a mesh node also its materials, the control points
// placed in world space, the polygons with reversed winding, face materials,
// texture coordinates with v flipped and vertex colours. Every object but
// the root's takes three values from its node's local transform.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fbx/core/fbx_color.h"
#include "fbx/core/fbx_time.h"
#include "fbx/core/string_list.h"
#include "fbx/core/surface_material.h"
#include "fbx/fileio/decode_pool.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/mesh.h"
#include "fbx/math/fbx_matrix.h"
#include "fbx/scene/anim_evaluator.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"

namespace ondrel {

using fbx::FbxAMatrix;
using fbx::FbxLayerElement;
using fbx::FbxMesh;
using fbx::FbxNode;
using fbx::FbxScene;

namespace {

const fbx::FbxTime kDefaultTime(fbx::FbxTime::kInfinite);

// One channel of a colour as a byte: c · 255 rounded, clamped to 0..255
// before the conversion; a channel that is no number gives 0.
std::uint32_t ChannelByte(double c) {
    const double t = c * 255.0 + 0.5;
    if (!(t >= 1.0))
        return 0;
    if (t >= 255.0)
        return 255;
    return static_cast<std::uint32_t>(t);
}

// 0xAABBGGRR.
std::uint32_t PackColor(const fbx::FbxColor& color) {
    return ChannelByte(color.mAlpha) << 24 | ChannelByte(color.mBlue) << 16 | ChannelByte(color.mGreen) << 8 |
           ChannelByte(color.mRed);
}

fbx::FbxVector4 VectorOf(const fbx::FbxProperty& property) {
    const fbx::FbxDouble3 v = property.Get<fbx::FbxDouble3>();
    return fbx::FbxVector4(v[0], v[1], v[2], 0.0);
}

// The node's geometric transform: translation × rotation × scaling, which
// places the geometry within the node and which children do not inherit.
FbxAMatrix GeometricTransform(const FbxNode& node) {
    FbxAMatrix geometric;
    geometric.SetTRS(VectorOf(node.GeometricTranslation), VectorOf(node.GeometricRotation),
                     VectorOf(node.GeometricScaling));
    return geometric;
}

// A layer element array read as one block for the conversion of a mesh:
// the read lock keeps writers out while it is held. An array without
// elements gives no block and a count of 0.
template <class T> class ReadBlock {
public:
    explicit ReadBlock(const fbx::FbxLayerElementArrayTemplate<T>& array)
        : array_(const_cast<fbx::FbxLayerElementArrayTemplate<T>&>(array)),
          data_(array_.GetCount() > 0 ? array_.GetLocked(fbx::FbxLayerElementArray::eReadLock) : nullptr),
          count_(data_ != nullptr ? array_.GetCount() : 0) {}
    ~ReadBlock() {
        if (data_ != nullptr)
            array_.Release(&data_);
    }
    ReadBlock(const ReadBlock&) = delete;
    ReadBlock& operator=(const ReadBlock&) = delete;

    int Count() const { return count_; }
    bool Has(long long index) const { return index >= 0 && index < count_; }
    const T& operator[](long long index) const { return data_[index]; }

private:
    fbx::FbxLayerElementArrayTemplate<T>& array_;
    T* data_;
    int count_;
};

// The vertex colour element that decides the host's colours: every
// usable element overwrites all colours of the ones before, so the last
// usable one is the only one whose colours stay.
const fbx::FbxLayerElementVertexColor* DecidingColorElement(const FbxMesh& mesh) {
    const fbx::FbxLayerElementVertexColor* deciding = nullptr;
    for (int l = 0; l < mesh.GetLayerCount(); ++l) {
        const fbx::FbxLayer* layer = mesh.GetLayer(l);
        const fbx::FbxLayerElementVertexColor* colors = layer ? layer->GetVertexColors() : nullptr;
        if (colors == nullptr)
            continue;
        const int mapping = colors->GetMappingMode();
        const int reference = colors->GetReferenceMode();
        if ((mapping == FbxLayerElement::eByControlPoint || mapping == FbxLayerElement::eByPolygonVertex) &&
            (reference == FbxLayerElement::eDirect || reference == FbxLayerElement::eIndexToDirect))
            deciding = colors;
    }
    return deciding;
}

// Where a layer element maps a polygon vertex: its direct-array index, or
// -1 for none. The same rules as the mesh's own lookup, on blocks read once.
template <class T> struct ElementLookup {
    explicit ElementLookup(const fbx::FbxLayerElementTemplate<T>& element)
        : mapping(element.GetMappingMode()), indexed(element.GetReferenceMode() != FbxLayerElement::eDirect),
          direct(element.GetDirectArray()), indices(element.GetIndexArray()) {}

    // `vertex` is the polygon vertex's place in the mesh's polygon-vertex
    // array, `point` its control point (already known to be one).
    int IndexFor(int polygon, long long vertex, int point) const {
        long long item;
        switch (mapping) {
        case FbxLayerElement::eByControlPoint:
            item = point;
            break;
        case FbxLayerElement::eByPolygonVertex:
            item = vertex;
            break;
        case FbxLayerElement::eByPolygon:
            item = polygon;
            break;
        default:
            return -1;
        }
        if (indexed) {
            if (!indices.Has(item))
                return -1;
            item = indices[item];
        }
        return direct.Has(item) ? static_cast<int>(item) : -1;
    }

    int mapping;
    bool indexed;
    ReadBlock<T> direct;
    ReadBlock<int> indices;
};

// The arrays of a vector element: the host takes nothing from them.
template <class Element> void FreeVectors(Element* element) {
    if (element != nullptr) {
        element->GetDirectArray().Clear();
        element->GetIndexArray().Clear();
    }
}

class MeshConverter {
public:
    // With `freeArrays` the mesh's arrays are freed as soon as nothing of
    // the conversion reads them any more.
    MeshConverter(CVDocHandle doc, CVObjHandle object, const FbxNode& node, FbxMesh& mesh,
                  const FbxAMatrix& global, bool freeArrays, fbx::FbxIODecodePool& pool)
        : host_(Host()), doc_(doc), object_(object), node_(node), mesh_(mesh), global_(global),
          controlPoints_(mesh.GetControlPointsCount()), freeArrays_(freeArrays), pool_(pool) {}

    void Run() {
        MakeMaterials();
        if (freeArrays_)
            FreeUnconverted();
        AddVertices();
        if (freeArrays_)
            mesh_.InitControlPoints(0); // the faces need only their count
        PrepareFaceData();
        AddFaces();
    }

private:
    // What no host value comes from: normals, binormals, tangents and edges.
    void FreeUnconverted() {
        for (int l = 0; l < mesh_.GetLayerCount(); ++l)
            if (fbx::FbxLayer* layer = mesh_.GetLayer(l)) {
                FreeVectors(layer->GetNormals());
                FreeVectors(layer->GetBinormals());
                FreeVectors(layer->GetTangents());
            }
        mesh_.SetMeshEdgeCount(0);
    }

    // Host material k is made for the node's material k; a position that
    // yields no material stays -1, so later indices keep their meaning.
    void MakeMaterials() {
        const int count = node_.GetMaterialCount();
        hostMaterials_.assign(static_cast<std::size_t>(count > 0 ? count : 0), -1);
        for (int k = 0; k < count; ++k) {
            const fbx::FbxSurfaceMaterial* material = node_.GetMaterial(k);
            if (material == nullptr)
                continue;
            CVMatHandle hostMaterial = host_.CV_CreateMaterial();
            host_.CVMat_SetName(hostMaterial, material->GetName());
            OndrelPlugin::SetMaterialProperties(hostMaterial, *material);
            hostMaterials_[static_cast<std::size_t>(k)] = host_.CVDoc_AddMaterial(doc_, hostMaterial);
        }
    }

    // Host vertex k is control point k, through the geometric transform
    // and then the global one; the point's w is not used.
    void AddVertices() {
        const FbxAMatrix placed = global_ * GeometricTransform(node_);
        const fbx::FbxVector4* points = mesh_.GetControlPoints();
        const int count = mesh_.GetControlPointsCount();
        for (int k = 0; k < count && points != nullptr; ++k) {
            const fbx::FbxVector4& p = points[k];
            const float vertex[3] = {static_cast<float>(p[0] * placed.Get(0, 0) + p[1] * placed.Get(1, 0) +
                                                        p[2] * placed.Get(2, 0) + placed.Get(3, 0)),
                                     static_cast<float>(p[0] * placed.Get(0, 1) + p[1] * placed.Get(1, 1) +
                                                        p[2] * placed.Get(2, 1) + placed.Get(3, 1)),
                                     static_cast<float>(p[0] * placed.Get(0, 2) + p[1] * placed.Get(1, 2) +
                                                        p[2] * placed.Get(2, 2) + placed.Get(3, 2))};
            host_.CVObj_AddVertex(object_, vertex);
        }
    }

    void PrepareFaceData() {
        DecideFaceMaterials();

        // Each UV set replaces the coordinates of the one before on every
        // face, so the set named last decides them.
        fbx::FbxStringList names;
        mesh_.GetUVSetNames(names);
        hasUVs_ = names.GetCount() > 0;
        if (hasUVs_)
            if (const fbx::FbxLayerElementUV* uvs =
                    mesh_.GetElementUVByName(names.GetStringAt(names.GetCount() - 1)))
                uvs_ = std::make_unique<ElementLookup<fbx::FbxVector2>>(*uvs);

        if (const fbx::FbxLayerElementVertexColor* colors = DecidingColorElement(mesh_)) {
            colors_ = std::make_unique<ElementLookup<fbx::FbxColor>>(*colors);
            // A key outside the colours reads what the array answers for
            // one: transparent black, or opaque white for an array without storage.
            outsideColor_ = PackColor(fbx::FbxLayerElementArray::GetColorAt(colors->GetDirectArray(), -1));
        }
    }

    // The polygons go to the host a block at a time: a first pass checks
    // each polygon and gathers its corners (reversed), coordinates and
    // colours into flat buffers, a second one hands them to the host. The
    // element arrays are read through indices in no particular order, so
    // the tight gather keeps many of those reads in flight at once. Only the
    // calling thread calls the host; on a large mesh the blocks ahead are
    // gathered on a few threads meanwhile, and reach the host in order.
    void AddFaces() {
        const int polygons = mesh_.GetPolygonCount();
        const int blocks = polygons / kBlockPolygons + (polygons % kBlockPolygons != 0 ? 1 : 0);
        if (blocks < kBlocksWorthThreads) {
            FaceBlock block;
            long long colorVertex = 0;
            for (int b = 0; b < blocks; ++b) {
                colorVertex = Gather(block, b, colorVertex);
                Send(block);
            }
            return;
        }
        const std::vector<long long> colorVertices = ColorVerticesOfBlocks(blocks);
        fbx::FbxIODecodePool& pool = pool_;
        // The blocks gathered or being gathered ahead of the one sent.
        std::vector<FaceBlock> ring(kBlocksInFlight);
        fbx::FbxIODecodePool::Group group;
        // No gather may outlive the ring, however this ends.
        struct Join {
            fbx::FbxIODecodePool& pool;
            fbx::FbxIODecodePool::Group& group;
            ~Join() { pool.Wait(group); }
        } join{pool, group};
        const auto post = [&](int b) {
            FaceBlock& block = ring[static_cast<std::size_t>(b % kBlocksInFlight)];
            block.gathered = false;
            pool.Post(
                group, [this, &block, b, &colorVertices] { TryGather(block, b, colorVertices[b]); },
                &block.gathered);
        };
        for (int b = 0; b < blocks && b < kBlocksInFlight; ++b)
            post(b);
        for (int b = 0; b < blocks; ++b) {
            FaceBlock& block = ring[static_cast<std::size_t>(b % kBlocksInFlight)];
            pool.Wait(group, &block.gathered);
            if (block.failed)
                throw std::bad_alloc();
            Send(block);
            if (b + kBlocksInFlight < blocks)
                post(b + kBlocksInFlight);
        }
    }

    // A polygon of the block that the host takes, and where its corners
    // start in the block's buffers.
    struct BlockFace {
        int polygon;
        int size;
        std::size_t corner;
    };
    // One block's gathered faces; reused from block to block.
    struct FaceBlock {
        std::vector<BlockFace> faces;
        std::vector<int> points;
        std::vector<int> uvIndices;
        std::vector<float> coords;
        std::vector<std::uint32_t> colors;
        bool gathered = false; // set by the pool once the gather of a posted block ran
        bool failed = false;
    };

    // The running polygon-vertex number of by-polygon-vertex colours at the
    // start of each block: every polygon of at least one vertex counts its
    // vertices.
    std::vector<long long> ColorVerticesOfBlocks(int blocks) const {
        std::vector<long long> starts(static_cast<std::size_t>(blocks));
        if (colors_ == nullptr)
            return starts;
        long long running = 0;
        for (int i = 0, b = 0; b < blocks; ++b) {
            starts[static_cast<std::size_t>(b)] = running;
            for (const int end = std::min(i + kBlockPolygons, mesh_.GetPolygonCount()); i < end; ++i)
                running += std::max(mesh_.GetPolygonSize(i), 0);
        }
        return starts;
    }

    // Work for the pool must not throw: a gather that fails (memory ran
    // out) is told to the calling thread, which throws in its place.
    void TryGather(FaceBlock& block, int b, long long colorVertex) noexcept {
        try {
            Gather(block, b, colorVertex);
        } catch (...) {
            block.failed = true;
        }
    }

    // Block b from the running polygon-vertex number at its start; that
    // number after it.
    long long Gather(FaceBlock& block, int b, long long colorVertex) const {
        const int first = b * kBlockPolygons;
        const int end = std::min(first + kBlockPolygons, mesh_.GetPolygonCount());
        const int controlPoints = controlPoints_;
        const int* polygonVertices = mesh_.GetPolygonVertices();
        const long long polygonVertexCount = mesh_.GetPolygonVertexCount();
        block.faces.clear();
        block.points.clear();
        block.uvIndices.clear();
        block.colors.clear();
        for (int i = first; i < end; ++i) {
            const int n = mesh_.GetPolygonSize(i);
            const long long start = mesh_.GetPolygonVertexIndex(i);
            if (n <= 0)
                continue;
            const long long firstColorVertex = colorVertex;
            colorVertex += n;
            // Points and line segments reach the host as faces of one and
            // two corners. A face that names a vertex the host does not
            // have is left out with its coordinates, colours and material.
            if (start < 0 || start + n > polygonVertexCount)
                continue;
            const int* polygon = polygonVertices + start;
            if (!std::all_of(polygon, polygon + n,
                             [&](int point) { return point >= 0 && point < controlPoints; }))
                continue;

            block.faces.push_back({i, n, block.points.size()});
            block.points.insert(block.points.end(), std::make_reverse_iterator(polygon + n),
                                std::make_reverse_iterator(polygon));
            if (hasUVs_)
                GatherCoordinateIndices(block, i, start, polygon, n);
            if (colors_ != nullptr)
                GatherColors(block, polygon, n, firstColorVertex);
        }
        if (hasUVs_)
            GatherCoordinates(block);
        return colorVertex;
    }

    void Send(const FaceBlock& block) const {
        for (const BlockFace& f : block.faces) {
            const int face = host_.CVObj_AddFace(object_, f.size, block.points.data() + f.corner);
            SetFaceMaterial(face, f.polygon);
            if (hasUVs_)
                host_.CVObj_SetFaceCoordinateArray(object_, face, block.coords.data() + 2 * f.corner);
            if (colors_ != nullptr)
                for (int m = 0; m < f.size; ++m)
                    host_.CVObj_SetFaceVertexColor(object_, face, m,
                                                   block.colors[f.corner + static_cast<std::size_t>(m)]);
        }
    }

    void SetFaceMaterial(int face, int polygon) const {
        const int material = faceMaterials_.empty() ? -1 : faceMaterials_[static_cast<std::size_t>(polygon)];
        if (material >= 0)
            host_.CVObj_SetFaceMaterial(object_, face, material);
    }

    // The host material of every polygon, from the material elements in
    // layer order: polygon i reads entry i of an element's index array
    // (entry 0 for every polygon when it maps all alike), a place past the
    // array's end reads 0, and a later element overrides an earlier one
    // wherever its value names a made material.
    //
    // The elements are taken from the last to the first, so a polygon is
    // done with once an element decides it. All polygons from
    // `undecidedEnd` on are decided: every element reads 0 past its end,
    // so once 0 names a material, an element decides every polygon past its
    // array at once. Each element thus costs what its array holds below
    // that bound, and the whole walk stays linear in the polygons and the
    // arrays, however many layers the mesh has.
    void DecideFaceMaterials() {
        std::vector<const fbx::FbxLayerElementMaterial*> elements;
        for (int l = 0; l < mesh_.GetLayerCount(); ++l)
            if (const fbx::FbxLayer* layer = mesh_.GetLayer(l))
                if (const fbx::FbxLayerElementMaterial* element = layer->GetMaterials())
                    elements.push_back(element);
        const int polygons = mesh_.GetPolygonCount();
        if (elements.empty() || polygons <= 0)
            return;
        faceMaterials_.assign(static_cast<std::size_t>(polygons), -1);
        const auto hostMaterial = [&](long long value) {
            return value >= 0 && static_cast<std::size_t>(value) < hostMaterials_.size()
                       ? hostMaterials_[static_cast<std::size_t>(value)]
                       : -1;
        };
        const int zeroMaterial = hostMaterial(0);
        // An element that several layers share decides nothing a second time.
        std::unordered_set<const fbx::FbxLayerElementMaterial*> seen;
        int undecidedEnd = polygons;
        for (auto e = elements.rbegin(); e != elements.rend() && undecidedEnd > 0; ++e) {
            if (!seen.insert(*e).second)
                continue;
            const ReadBlock<int> indices((*e)->GetIndexArray());
            if ((*e)->GetMappingMode() == FbxLayerElement::eAllSame) {
                const int material = hostMaterial(indices.Count() > 0 ? indices[0] : 0);
                if (material >= 0) {
                    Decide(0, undecidedEnd, [&](int) { return material; });
                    undecidedEnd = 0;
                }
                continue;
            }
            const int listed = std::min(indices.Count(), undecidedEnd);
            Decide(0, listed, [&](int i) { return hostMaterial(indices[i]); });
            if (zeroMaterial >= 0 && listed < undecidedEnd) {
                Decide(listed, undecidedEnd, [&](int) { return zeroMaterial; });
                undecidedEnd = listed;
            }
        }
    }

    // Polygons first..end-1 not yet decided take what `material` gives them.
    template <class Material> void Decide(int first, int end, Material material) {
        for (int i = first; i < end; ++i) {
            int& decided = faceMaterials_[static_cast<std::size_t>(i)];
            if (decided < 0)
                decided = material(i);
        }
    }

    // The UV of face position m is that of polygon vertex n - 1 - m; -1
    // for a vertex without one.
    void GatherCoordinateIndices(FaceBlock& block, int polygonIndex, long long start, const int* polygon,
                                 int n) const {
        const std::size_t base = block.uvIndices.size();
        block.uvIndices.resize(base + static_cast<std::size_t>(n), -1);
        if (uvs_ == nullptr)
            return;
        int* out = block.uvIndices.data() + base;
        for (int v = 0; v < n; ++v)
            out[n - 1 - v] = uvs_->IndexFor(polygonIndex, start + v, polygon[v]);
    }

    // The UVs of the block's corners, v flipped; a corner without one gets
    // (0, 1). The loop is kept apart from the index lookups so that its
    // reads of the direct array overlap; exported meshes list their UVs in
    // no order near the corners', so each read is asked for well ahead.
    void GatherCoordinates(FaceBlock& block) const {
        const std::vector<int>& uvIndices = block.uvIndices;
        block.coords.resize(2 * uvIndices.size());
        float* out = block.coords.data();
        const fbx::FbxVector2* direct =
            uvs_ != nullptr && uvs_->direct.Count() > 0 ? &uvs_->direct[0] : nullptr;
        constexpr std::size_t kAhead = 64;
        const std::size_t corners = uvIndices.size();
        for (std::size_t k = 0; k < corners; ++k) {
#if defined(__GNUC__)
            if (k + kAhead < corners && uvIndices[k + kAhead] >= 0)
                __builtin_prefetch(direct + uvIndices[k + kAhead]);
#endif
            const int index = uvIndices[k];
            double u = 0.0, v = 0.0;
            if (index >= 0) {
                u = direct[index][0];
                v = direct[index][1];
            }
            *out++ = static_cast<float>(u);
            *out++ = 1.0f - static_cast<float>(v);
        }
    }

    // By control point the key is the corner's control point, by polygon
    // vertex the running number; through the index array when indexed (a
    // place outside it reads 0). Face position m holds polygon vertex n - 1 - m.
    void GatherColors(FaceBlock& block, const int* polygon, int n, long long firstPolygonVertex) const {
        const bool byControlPoint = colors_->mapping == FbxLayerElement::eByControlPoint;
        const std::size_t base = block.colors.size();
        block.colors.resize(base + static_cast<std::size_t>(n));
        std::uint32_t* out = block.colors.data() + base;
        for (int k = 0; k < n; ++k) {
            long long key = byControlPoint ? polygon[k] : firstPolygonVertex + k;
            if (colors_->indexed)
                key = colors_->indices.Has(key) ? colors_->indices[key] : 0;
            out[n - 1 - k] = colors_->direct.Has(key) ? PackColor(colors_->direct[key]) : outsideColor_;
        }
    }

    // Polygons per block: enough to keep the gathers busy, few enough that
    // the buffers stay small. Meshes of fewer blocks than kBlocksWorthThreads
    // are gathered on the calling thread; larger ones keep up to
    // kBlocksInFlight blocks gathered or being gathered ahead of the host.
    static constexpr int kBlockPolygons = 2048;
    static constexpr int kBlocksWorthThreads = 16;
    static constexpr int kBlocksInFlight = 12;

    const HostFunctionTable& host_;
    CVDocHandle doc_;
    CVObjHandle object_;
    const FbxNode& node_;
    FbxMesh& mesh_;
    const FbxAMatrix& global_;
    const int controlPoints_; // as the mesh had them when the conversion began
    const bool freeArrays_;
    fbx::FbxIODecodePool& pool_; // for the gathers of large meshes

    std::vector<int> hostMaterials_;
    std::vector<int> faceMaterials_; // per polygon; -1 for none
    bool hasUVs_ = false;
    std::unique_ptr<ElementLookup<fbx::FbxVector2>> uvs_;
    std::unique_ptr<ElementLookup<fbx::FbxColor>> colors_;
    std::uint32_t outsideColor_ = 0;
};

// The three values the host takes from a local transform: the float matrix
// through the host's selectors 0x101 to 0x103 into the ids 0x301 to 0x303.
void SetLocalValues(const HostFunctionTable& host, CVObjHandle object, const FbxAMatrix& local) {
    float matrix[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix[r * 4 + c] = static_cast<float>(local.Get(r, c));
    const std::pair<int, int> values[] = {{CV_MATRIX_SCALE, CV_OBJ_SCALE},
                                          {CV_MATRIX_ROTATION, CV_OBJ_ROTATION},
                                          {CV_MATRIX_TRANSLATION, CV_OBJ_TRANSLATION}};
    for (const auto& [selector, id] : values) {
        float three[3] = {0.0f, 0.0f, 0.0f};
        host.CVMatrix_FloatValue(matrix, selector, three);
        host.CVObj_SetFloatArray(object, id, three);
    }
}

// One node's own host object and content; its children are the walk's.
CVObjHandle ConvertOneNode(CVDocHandle doc, CVObjHandle parent, FbxScene& scene, FbxNode& node,
                           bool freeMeshArrays, fbx::FbxIODecodePool& pool) {
    const HostFunctionTable& host = Host();
    CVObjHandle object = host.CV_CreateObject();
    host.CVObj_SetName(object, node.GetName());
    host.CVDoc_AddObject(doc, object);
    if (parent != nullptr)
        host.CVObj_SetIntValue(object, CV_OBJ_DEPTH, host.CVObj_GetIntValue(parent, CV_OBJ_DEPTH) + 1);

    fbx::FbxAnimEvaluator* evaluator = scene.GetAnimationEvaluator();
    if (FbxMesh* mesh = node.GetMesh()) {
        FbxAMatrix global;
        if (evaluator != nullptr)
            global = evaluator->GetNodeGlobalTransform(&node, kDefaultTime, 0, false, false);
        // A mesh that other nodes share keeps its arrays for them.
        const bool freeArrays = freeMeshArrays && mesh->GetNodeCount() == 1;
        MeshConverter(doc, object, node, *mesh, global, freeArrays, pool).Run();
    }
    if (&node != scene.GetRootNode()) {
        FbxAMatrix local;
        if (evaluator != nullptr)
            local = evaluator->GetNodeLocalTransform(&node, kDefaultTime, 0, false, false);
        SetLocalValues(host, object, local);
    }
    return object;
}

} // namespace

void OndrelPlugin::ConvertNode(CVDocHandle doc, CVObjHandle parent, FbxScene& scene, FbxNode* node,
                               bool freeMeshArrays) {
    if (node == nullptr)
        return;
    // An explicit stack keeps deep trees off the call stack; a node reached
    // a second time (connected below two parents) is not converted again.
    std::vector<std::pair<FbxNode*, CVObjHandle>> pending{{node, parent}};
    std::unordered_set<const FbxNode*> visited;
    // Its threads start with the first large mesh and end with the walk.
    fbx::FbxIODecodePool pool;
    while (!pending.empty()) {
        auto [current, currentParent] = pending.back();
        pending.pop_back();
        if (!visited.insert(current).second)
            continue;
        CVObjHandle object = ConvertOneNode(doc, currentParent, scene, *current, freeMeshArrays, pool);
        for (int i = current->GetChildCount() - 1; i >= 0; --i)
            if (FbxNode* child = current->GetChild(i))
                pending.emplace_back(child, object);
    }
}

} // namespace ondrel
