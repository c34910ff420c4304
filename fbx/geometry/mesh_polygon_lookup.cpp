// From a polygon vertex (polygon, position) to the value of a layer element.
// Indices stored in the mesh and in the element come from files: every one
// is checked against the array it indexes before it is used.
#include "fbx/geometry/mesh.h"

namespace fbx {

bool FbxMesh::ElementIndex(int mapping, int reference, const FbxLayerElementArray& direct,
                           const FbxLayerElementArrayTemplate<int>& indices, int polygon, int position,
                           int& index, bool* mapped) const {
    index = -1;
    if (mapped)
        *mapped = false;
    if (polygon < 0 || polygon >= GetPolygonCount())
        return false;
    const FbxMeshPolygon& record = polygons_[static_cast<std::size_t>(polygon)];
    if (position < 0 || position >= record.mSize)
        return false;
    const long long vertex = static_cast<long long>(record.mIndex) + position;
    int item = -1;
    switch (mapping) {
    case FbxLayerElement::eByControlPoint:
        if (vertex < 0 || vertex >= GetPolygonVertexCount())
            return false;
        item = polygonVertices_[static_cast<std::size_t>(vertex)];
        if (item < 0 || item >= GetControlPointsCount())
            return false;
        break;
    case FbxLayerElement::eByPolygonVertex:
        if (vertex > 0x7fffffff)
            return false;
        item = static_cast<int>(vertex);
        break;
    case FbxLayerElement::eByPolygon:
        item = polygon;
        break;
    default:
        return false;
    }
    if (reference != FbxLayerElement::eDirect) {
        if (item >= indices.GetCount())
            return false;
        item = indices.GetAt(item);
        if (item == -1)
            return true; // mapped to no value
    }
    if (mapped)
        *mapped = true;
    if (item < 0 || item >= direct.GetCount())
        return false;
    index = item;
    return true;
}

bool FbxMesh::GetPolygonVertexUV(int polygon, int position, const char* uvSetName, FbxVector2& uv,
                                 bool& unmapped) const {
    const FbxLayerElementUV* element = GetElementUVByName(uvSetName);
    if (!element)
        return false;
    int index = -1;
    bool mapped = false;
    if (!ElementIndex(element->GetMappingMode(), element->GetReferenceMode(), element->GetDirectArray(),
                      element->GetIndexArray(), polygon, position, index, &mapped)) {
        // An index that names no value is a mapped vertex without a UV.
        if (mapped)
            unmapped = false;
        return false;
    }
    unmapped = index == -1;
    if (index == -1)
        return true;
    const FbxLayerElementArrayTemplate<FbxVector2>& direct = element->GetDirectArray();
    if (index < 0 || index >= direct.GetCount())
        return false;
    uv = direct.GetAt(index);
    return true;
}

} // namespace fbx
