#pragma once
// A polygon mesh: control points and layers from its bases, polygons as
// records {start, size, group} over one packed array of control-point
// indices (the polygon vertices), an edge array and the subdivision
// settings. Readers build it polygon by polygon or hand over the file's
// whole polygon-vertex array; the import reads it by polygon and position.
#include <cstdint>
#include <vector>

#include "fbx/geometry/geometry.h"

namespace fbx {

struct FbxMeshPolygon {
    int32_t mIndex; // the polygon's first entry in the polygon-vertex array
    int32_t mSize;
    int32_t mGroup; // -1 when none is given
};

class FbxMesh : public FbxGeometry {
    FBX_OBJECT_DECLARE(FbxMesh, FbxGeometry)

public:
    EType GetAttributeType() const override { return eMesh; }

    // Building, per polygon: BeginPolygon, AddPolygon per vertex, EndPolygon.
    // Beginning a polygon records its material and (legacy) texture index in
    // layer 0's by-polygon indexed elements; adding a vertex records its UV
    // index in layer 0's diffuse UVs when they are by polygon vertex and
    // index-to-direct.
    void BeginPolygon(int material = -1, int texture = -1, int group = -1, bool legacy = true);
    void AddPolygon(int index, int textureUVIndex = -1);
    void EndPolygon() {}
    // The whole polygon-vertex array of a file at once: a negative value v
    // stands for the control point -v - 1 and closes its polygon; values
    // after the last closing one form a last polygon. The same mesh as
    // BeginPolygon (-1, -1, -1, true) and AddPolygon (index, -1) per value
    // would make. False, and nothing added, when the array would not fit.
    bool AddPolygons(const int* polygonVertexIndex, int count);
    // The same, with the array written in place: room for `count` values at
    // the end of the polygon-vertex array (null when it cannot be had), then
    // AddReservedPolygons takes the values written there as AddPolygons takes
    // its argument; a count of 0 gives the room back. `prepare` runs on a
    // new block before the room is zeroed.
    int* ReservePolygonVertices(int count, const FbxBlockPrepare& prepare = nullptr);
    bool AddReservedPolygons(int count);

    int GetPolygonCount() const { return static_cast<int>(polygons_.size()); }
    int GetPolygonSize(int polygon) const; // -1 out of range
    // The control point at a position of a polygon; -1 out of range.
    int GetPolygonVertex(int polygon, int position) const;
    int GetPolygonGroup(int polygon) const; // -1 out of range
    void SetPolygonGroup(int polygon, int group);
    // The polygon's first entry in the polygon-vertex array; -1 out of range.
    int GetPolygonVertexIndex(int polygon) const;
    int GetPolygonVertexCount() const { return static_cast<int>(polygonVertices_.size()); }
    const int* GetPolygonVertices() const {
        return polygonVertices_.empty() ? nullptr : polygonVertices_.data();
    }

    // Edges: per edge the polygon vertex at which it starts.
    void SetMeshEdgeCount(int count); // exact; new edges 0; negative ignored
    // The same, with `prepare` run on a new block before the edges go in.
    void SetMeshEdgeCount(int count, const FbxBlockPrepare& prepare);
    int GetMeshEdgeCount() const { return static_cast<int>(edges_.size()); }
    void SetMeshEdge(int edge, int value); // ignored out of range
    int* GetMeshEdges() { return edges_.empty() ? nullptr : edges_.data(); }
    int GetMeshEdge(int edge) const; // -1 out of range

    // Subdivision and smoothness settings, only stored and copied.
    void SetMeshSmoothness(int smoothness) { smoothness_ = smoothness; }
    int GetMeshSmoothness() const { return smoothness_; }
    void SetMeshPreviewDivisionLevels(int levels) { previewDivisionLevels_ = levels < 0 ? 0 : levels; }
    int GetMeshPreviewDivisionLevels() const { return previewDivisionLevels_; }
    void SetMeshRenderDivisionLevels(int levels) { renderDivisionLevels_ = levels < 0 ? 0 : levels; }
    int GetMeshRenderDivisionLevels() const { return renderDivisionLevels_; }
    void SetDisplaySubdivisions(bool display) { displaySubdivisions_ = display; }
    bool GetDisplaySubdivisions() const { return displaySubdivisions_; }
    void SetBoundaryRule(int rule) { boundaryRule_ = rule; }
    int GetBoundaryRule() const { return boundaryRule_; }
    void SetPreserveBorders(bool preserve) { preserveBorders_ = preserve; }
    bool GetPreserveBorders() const { return preserveBorders_; }
    void SetPreserveHardEdges(bool preserve) { preserveHardEdges_ = preserve; }
    bool GetPreserveHardEdges() const { return preserveHardEdges_; }
    void SetPropagateEdgeHardness(bool propagate) { propagateEdgeHardness_ = propagate; }
    bool GetPropagateEdgeHardness() const { return propagateEdgeHardness_; }

    // The element's direct-array index for a polygon vertex, by the
    // element's mapping and reference modes; -1 when the index array holds
    // -1. False, with -1, for positions out of range, unsupported modes and
    // indices that fall outside the mesh's control points or the element's
    // arrays.
    template <class T>
    bool GetPolygonVertexElementIndex(const FbxLayerElementTemplate<T>& element, int polygon, int position,
                                      int& index) const {
        return ElementIndex(element.GetMappingMode(), element.GetReferenceMode(), element.GetDirectArray(),
                            element.GetIndexArray(), polygon, position, index);
    }
    // The UV of a polygon vertex in the first UV set of that name. The UV is
    // written only when a value is found; `unmapped` tells an index of -1,
    // and is cleared for an index to no value (-2, or past the UVs).
    bool GetPolygonVertexUV(int polygon, int position, const char* uvSetName, FbxVector2& uv,
                            bool& unmapped) const;

    // Layer 0's elements set up from legacy mapping codes (layer and
    // elements made when missing; channels 14..30).
    void InitTextureUVIndices(int mappingCode, int channel = FbxLayerElement::eTextureDiffuse);
    void InitTextureUV(int count, int channel = FbxLayerElement::eTextureDiffuse);
    bool GetTextureUV(FbxLayerElementArrayTemplate<FbxVector2>** uvs,
                      int channel = FbxLayerElement::eTextureDiffuse) const;
    int GetTextureUVCount(int channel = FbxLayerElement::eTextureDiffuse) const;
    void InitMaterialIndices(int mappingCode);
    void InitTextureIndices(int mappingCode, int channel = FbxLayerElement::eTextureDiffuse);

    // Back to an empty mesh: no control points, polygons, edges or layers;
    // settings 0 and false.
    void Reset();
    FbxObject& Copy(const FbxObject& other) override;

protected:
    void Construct(const FbxObject* cloneSource) override;
    void Destruct(bool recursive) override;

private:
    // `mapped`, when given, tells whether the polygon vertex reached an item
    // at all (a false answer may still come from that item's value).
    bool ElementIndex(int mapping, int reference, const FbxLayerElementArray& direct,
                      const FbxLayerElementArrayTemplate<int>& indices, int polygon, int position, int& index,
                      bool* mapped = nullptr) const;
    FbxLayer* Layer0(); // made when missing
    // Records the last polygon's index (or -1 for every polygon from
    // `firstPolygon` on) in a by-polygon, indexed element.
    template <class Element> void RecordPolygonIndex(Element& element, int value);
    template <class Element> void RecordNewPolygons(Element& element, int firstPolygon);

    std::vector<FbxMeshPolygon> polygons_;
    std::vector<int> polygonVertices_;
    std::size_t reserved_ = 0; // values at the end of polygonVertices_ not yet taken
    std::vector<int> edges_;
    int smoothness_ = 0;
    int previewDivisionLevels_ = 0;
    int renderDivisionLevels_ = 0;
    bool displaySubdivisions_ = false;
    int boundaryRule_ = 0;
    bool preserveBorders_ = false;
    bool preserveHardEdges_ = false;
    bool propagateEdgeHardness_ = false;
};

} // namespace fbx
