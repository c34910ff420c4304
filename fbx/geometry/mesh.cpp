/*
 * Builds a mesh either one polygon at a time or from a whole array of polygon vertices, and
 * answers range-checked queries on it. Both ways append to one packed vertex array and to a list
 * of records giving each polygon's start and size, and both update the indices of layer 0's
 * elements. In the bulk way ReservePolygonVertices makes room, the caller fills it, and
 * AddReservedPolygons decodes it in place. Between those two calls reserved_ holds the size of the
 * unfinished tail, and nothing else may append to or resize the vertex array.
 */
#include "fbx/geometry/mesh.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "fbx/geometry/exact_array.h"
#include "platform/large_blocks.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxMesh)

// ---------------------------------------------------------------------------
// Life cycle

void FbxMesh::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    Reset();
}

void FbxMesh::Destruct(bool recursive) {
    // Comes before the base class is torn down, since it still uses the base's control points and
    // layers.
    Reset();
    ParentClass::Destruct(recursive);
}

void FbxMesh::Reset() {
    // Swapping with empty vectors gives the memory back, where clear() would keep the capacity.
    std::vector<FbxMeshPolygon>().swap(polygons_);
    std::vector<int>().swap(polygonVertices_);
    // Must be zeroed together with the vertex array: AddReservedPolygons subtracts it from the
    // array's size, which would wrap below zero.
    reserved_ = 0;
    std::vector<int>().swap(edges_);
    SetControlPointCount(0);
    ClearLayers();
    smoothness_ = 0;
    previewDivisionLevels_ = 0;
    renderDivisionLevels_ = 0;
    displaySubdivisions_ = false;
    boundaryRule_ = 0;
    preserveBorders_ = false;
    preserveHardEdges_ = false;
    propagateEdgeHardness_ = false;
}

FbxObject& FbxMesh::Copy(const FbxObject& other) {
    if (!IsCopyableFrom(&other))
        return *this;
    ParentClass::Copy(other);
    const FbxMesh& mesh = static_cast<const FbxMesh&>(other);
    polygons_ = mesh.polygons_;
    polygonVertices_ = mesh.polygonVertices_;
    // A reservation made on this mesh pointed into the array just replaced, so it ends here.
    reserved_ = 0;
    edges_ = mesh.edges_;
    smoothness_ = mesh.smoothness_;
    previewDivisionLevels_ = mesh.previewDivisionLevels_;
    renderDivisionLevels_ = mesh.renderDivisionLevels_;
    displaySubdivisions_ = mesh.displaySubdivisions_;
    boundaryRule_ = mesh.boundaryRule_;
    preserveBorders_ = mesh.preserveBorders_;
    preserveHardEdges_ = mesh.preserveHardEdges_;
    propagateEdgeHardness_ = mesh.propagateEdgeHardness_;
    return *this;
}

FbxLayer* FbxMesh::Layer0() {
    if (!GetLayer(0))
        CreateLayer();
    return GetLayer(0);
}

// ---------------------------------------------------------------------------
// Building polygons

namespace {

// Only such elements hold one index per polygon; the recording functions leave elements with other
// modes alone.
bool RecordsPolygons(const FbxLayerElement& element) {
    return element.GetMappingMode() == FbxLayerElement::eByPolygon &&
           (element.GetReferenceMode() == FbxLayerElement::eIndex ||
            element.GetReferenceMode() == FbxLayerElement::eIndexToDirect);
}

} // namespace

// Expects the polygon to be in polygons_ already: the index array is sized to the polygon count
// and the last entry is written.
template <class Element> void FbxMesh::RecordPolygonIndex(Element& element, int value) {
    if (!RecordsPolygons(element))
        return;
    FbxLayerElementArrayTemplate<int>& indices = element.GetIndexArray();
    indices.Resize(GetPolygonCount());
    indices.SetAt(GetPolygonCount() - 1, value);
}

template <class Element> void FbxMesh::RecordNewPolygons(Element& element, int firstPolygon) {
    if (!RecordsPolygons(element))
        return;
    FbxLayerElementArrayTemplate<int>& indices = element.GetIndexArray();
    indices.Resize(firstPolygon);
    indices.Resize(GetPolygonCount());
    // A resize that did not reach the polygon count ends the work here, as the fill would run past
    // the array.
    if (indices.GetCount() != GetPolygonCount())
        return;
    if (int* values = indices.GetLocked(FbxLayerElementArray::eReadWriteLock)) {
        // With 4 polygons before and 6 now, entries 4 and 5 become -1.
        std::fill(values + firstPolygon, values + GetPolygonCount(), -1);
        indices.Release(&values);
    }
}

void FbxMesh::BeginPolygon(int material, int texture, int group, bool legacy) {
    // Starts and counts are 32-bit integers, so a polygon that would not fit is dropped without
    // notice.
    if (polygonVertices_.size() >= static_cast<std::size_t>(INT_MAX) ||
        polygons_.size() >= static_cast<std::size_t>(INT_MAX))
        return;
    // The polygon starts where the vertex array now ends, with size 0; AddPolygon raises the size
    // vertex by vertex.
    polygons_.push_back({static_cast<int32_t>(polygonVertices_.size()), 0, group});
    FbxLayer* layer = Layer0();
    const bool first = polygons_.size() == 1;

    FbxLayerElementMaterial* materials = layer->GetMaterials();
    // An element is made only for the very first polygon, and only if it names a material. An
    // element that exists already also records -1, which keeps its index array as long as the
    // polygon list.
    if (!materials && first && material != -1) {
        // A new element maps nothing yet (modes 0 and 0): it records nothing.
        materials = FbxLayerElementMaterial::Create(this, "");
        layer->SetMaterials(materials);
    }
    if (materials)
        RecordPolygonIndex(*materials, material);

    if (!legacy)
        return;
    FbxLayerElementTexture* textures = layer->GetTextures(FbxLayerElement::eTextureDiffuse);
    if (!textures && first && texture != -1) {
        textures = FbxLayerElementTexture::Create(this, "");
        layer->SetTextures(FbxLayerElement::eTextureDiffuse, textures);
    }
    if (textures)
        RecordPolygonIndex(*textures, texture);
}

void FbxMesh::AddPolygon(int index, int textureUVIndex) {
    // A vertex belongs to the polygon begun last: without one, or past the
    // room of 32-bit indices, it is not added.
    if (polygons_.empty() || polygonVertices_.size() >= static_cast<std::size_t>(INT_MAX))
        return;
    polygonVertices_.push_back(index);
    if (textureUVIndex != -1) {
        FbxLayer* layer = Layer0();
        FbxLayerElementUV* uvs = layer->GetUVs(FbxLayerElement::eTextureDiffuse);
        if (!uvs) {
            uvs = FbxLayerElementUV::Create(this, "");
            layer->SetUVs(uvs, FbxLayerElement::eTextureDiffuse);
        }
        if (uvs && uvs->GetMappingMode() == FbxLayerElement::eByPolygonVertex &&
            uvs->GetReferenceMode() == FbxLayerElement::eIndexToDirect) {
            FbxLayerElementArrayTemplate<int>& indices = uvs->GetIndexArray();
            // Vertices added with -1 skip this block, so the array may lag behind; sizing it to
            // the vertex count puts this index at its own vertex.
            indices.Resize(GetPolygonVertexCount());
            indices.SetAt(GetPolygonVertexCount() - 1, textureUVIndex);
        }
    }
    ++polygons_.back().mSize;
}

bool FbxMesh::AddPolygons(const int* polygonVertexIndex, int count) {
    // Tested before the pointer, so an empty array succeeds even when it is null.
    if (count < 1)
        return true;
    if (!polygonVertexIndex)
        return false;
    int* room = ReservePolygonVertices(count);
    if (room == nullptr)
        return false;
    std::memcpy(room, polygonVertexIndex, sizeof(int) * static_cast<std::size_t>(count));
    return AddReservedPolygons(count);
}

int* FbxMesh::ReservePolygonVertices(int count, const FbxBlockPrepare& prepare) {
    // One reservation at a time: a second would move the array and leave the first pointer
    // dangling.
    if (count < 1 || reserved_ != 0)
        return nullptr;
    const std::size_t oldVertices = polygonVertices_.size();
    // Subtracting from the limit avoids the overflow that adding count to the old size could
    // cause.
    if (static_cast<std::size_t>(count) > static_cast<std::size_t>(INT_MAX) - oldVertices)
        return nullptr;
    try {
        const std::size_t size = oldVertices + static_cast<std::size_t>(count);
        // When the existing capacity is enough there is no new block, and `prepare` is not called.
        // Otherwise it runs between reserve and resize, because resize writes zeros into the room.
        if (size > polygonVertices_.capacity()) {
            polygonVertices_.reserve(size);
            platform::AdviseLargeWrite(polygonVertices_.data(), size * sizeof(int));
            if (prepare)
                prepare(polygonVertices_.data() + oldVertices, static_cast<std::size_t>(count) * sizeof(int));
        }
        polygonVertices_.resize(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    reserved_ = static_cast<std::size_t>(count);
    return polygonVertices_.data() + oldVertices;
}

bool FbxMesh::AddReservedPolygons(int count) {
    const std::size_t oldVertices = polygonVertices_.size() - reserved_;
    const bool taken = count > 0 && static_cast<std::size_t>(count) == reserved_;
    // Cleared before any return, so every outcome ends the reservation.
    reserved_ = 0;
    if (!taken) {
        // A count that does not match the reservation gives the room back. It is an error only
        // when positive; a count of 0 is the regular way to cancel.
        polygonVertices_.resize(oldVertices);
        return count < 1;
    }
    int* out = polygonVertices_.data() + oldVertices;
    std::size_t closing = 0;
    for (int i = 0; i < count; ++i)
        closing += out[i] < 0 ? 1 : 0;
    // Each negative value closes a polygon, and an array not ending in one leaves an open polygon
    // to count as well. 0, 1, -3, 3, 4 has one closing value and an open tail, so 2 are added.
    const std::size_t added = closing + (out[count - 1] >= 0 ? 1 : 0);
    if (added > static_cast<std::size_t>(INT_MAX) - polygons_.size()) {
        polygonVertices_.resize(oldVertices);
        return false;
    }
    const int firstPolygon = GetPolygonCount();
    try {
        // Room for the records is secured before any value is decoded, so the push_backs below
        // cannot fail halfway and a false return leaves no polygon behind.
        if (polygons_.size() + added > polygons_.capacity()) {
            polygons_.reserve(polygons_.size() + added);
            platform::AdviseLargeWrite(polygons_.data(), polygons_.capacity() * sizeof(FbxMeshPolygon));
        }
    } catch (const std::bad_alloc&) {
        polygonVertices_.resize(oldVertices);
        return false;
    }

    int32_t start = static_cast<int32_t>(oldVertices);
    for (int i = 0; i < count; ++i) {
        const int value = out[i];
        // For a negative value ~v equals -v - 1, so -4 becomes 3. In an empty mesh 0, 1, 2, -4, 4,
        // 5, -7 turns into 0, 1, 2, 3, 4, 5, 6 with the records {0, 4} and {4, 3}.
        out[i] = value < 0 ? ~value : value;
        if (value < 0) {
            const int32_t end = static_cast<int32_t>(oldVertices) + i + 1;
            polygons_.push_back({start, end - start, -1});
            start = end;
        }
    }
    // Values after the last closing one form the last polygon: in 0, 1, -3, 3, 4 the start is 3,
    // below 5, which adds {3, 2}.
    if (start < static_cast<int32_t>(oldVertices) + count)
        polygons_.push_back({start, static_cast<int32_t>(oldVertices) + count - start, -1});

    // What BeginPolygon (-1, -1, -1, true) does per polygon, for all at once.
    FbxLayer* layer = Layer0();
    // Elements are updated but none is made, as a material or texture of -1 never creates one.
    if (FbxLayerElementMaterial* materials = layer->GetMaterials())
        RecordNewPolygons(*materials, firstPolygon);
    if (FbxLayerElementTexture* textures = layer->GetTextures(FbxLayerElement::eTextureDiffuse))
        RecordNewPolygons(*textures, firstPolygon);
    return true;
}

// ---------------------------------------------------------------------------
// Queries

int FbxMesh::GetPolygonSize(int polygon) const {
    return polygon >= 0 && polygon < GetPolygonCount() ? polygons_[static_cast<std::size_t>(polygon)].mSize
                                                       : -1;
}

int FbxMesh::GetPolygonVertex(int polygon, int position) const {
    if (polygon < 0 || polygon >= GetPolygonCount())
        return -1;
    const FbxMeshPolygon& record = polygons_[static_cast<std::size_t>(polygon)];
    // Checked against the polygon's own size, since a larger position would read the next
    // polygon's vertices. For a record starting at 4 with size 3, position 2 reads entry 6.
    if (position < 0 || position >= record.mSize)
        return -1;
    return polygonVertices_[static_cast<std::size_t>(record.mIndex) + static_cast<std::size_t>(position)];
}

// The answer -1 also stands for a polygon without a group, so it does not by itself prove the
// index wrong.
int FbxMesh::GetPolygonGroup(int polygon) const {
    return polygon >= 0 && polygon < GetPolygonCount() ? polygons_[static_cast<std::size_t>(polygon)].mGroup
                                                       : -1;
}

void FbxMesh::SetPolygonGroup(int polygon, int group) {
    if (polygon >= 0 && polygon < GetPolygonCount())
        polygons_[static_cast<std::size_t>(polygon)].mGroup = group;
}

int FbxMesh::GetPolygonVertexIndex(int polygon) const {
    return polygon >= 0 && polygon < GetPolygonCount() ? polygons_[static_cast<std::size_t>(polygon)].mIndex
                                                       : -1;
}

// ---------------------------------------------------------------------------
// Edges

void FbxMesh::SetMeshEdgeCount(int count) { ResizeExact(edges_, count); }

void FbxMesh::SetMeshEdgeCount(int count, const FbxBlockPrepare& prepare) {
    ResizeExact(edges_, count, prepare);
}

// Never grows the array: SetMeshEdgeCount has to make room first.
void FbxMesh::SetMeshEdge(int edge, int value) {
    if (edge >= 0 && edge < GetMeshEdgeCount())
        edges_[static_cast<std::size_t>(edge)] = value;
}

int FbxMesh::GetMeshEdge(int edge) const {
    return edge >= 0 && edge < GetMeshEdgeCount() ? edges_[static_cast<std::size_t>(edge)] : -1;
}

} // namespace fbx
