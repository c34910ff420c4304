// Layer 0's material, texture and UV elements set up from the mapping codes
// of older files, which describe them as flat fields of the mesh.
#include <algorithm>

#include "fbx/geometry/mesh.h"

namespace fbx {

namespace {

// Empties the index list and makes the element read through it; mapping mode and direct array are
// left to the caller. Clearing before the caller's Resize keeps old indices from surviving in the
// new list.
template <class Element> void ResetIndices(Element& element) {
    element.SetReferenceMode(FbxLayerElement::eIndexToDirect);
    element.GetIndexArray().Clear();
}

// The layer's element that `get` answers; when it has none, one is made for
// the mesh and put in place with `set`. Null when none can be made.
template <class Element, class Get, class Set> Element* FoundOrMade(FbxMesh& mesh, Get get, Set set) {
    if (Element* element = get())
        return element;
    Element* element = Element::Create(&mesh, "");
    // A made element is attached at once, so that the next call finds it through `get` instead of
    // making another.
    if (element)
        set(element);
    return element;
}

} // namespace

// Chooses how the channel's UVs are looked up and stores no UVs itself. It empties the element, so
// it has to run before InitTextureUV sizes the direct array.
void FbxMesh::InitTextureUVIndices(int mappingCode, int channel) {
    if (!FbxLayerElement::IsTextureChannel(channel))
        return;
    FbxLayer* layer = Layer0();
    FbxLayerElementUV* uvs = FoundOrMade<FbxLayerElementUV>(
        *this, [&] { return layer->GetUVs(channel); },
        [&](FbxLayerElementUV* made) { layer->SetUVs(made, channel); });
    if (!uvs)
        return;
    uvs->Clear();
    switch (mappingCode) {
    case FbxLayerElement::eByControlPoint:
        uvs->SetMappingMode(FbxLayerElement::eByControlPoint);
        uvs->SetReferenceMode(FbxLayerElement::eDirect);
        break;
    // The one mapping here that goes through indices. The index list is not sized, so ElementIndex
    // fails for these polygon vertices until the list is filled.
    case FbxLayerElement::eByPolygonVertex:
        uvs->SetMappingMode(FbxLayerElement::eByPolygonVertex);
        uvs->SetReferenceMode(FbxLayerElement::eIndexToDirect);
        break;
    case FbxLayerElement::eAllSame:
        uvs->SetMappingMode(FbxLayerElement::eAllSame);
        uvs->SetReferenceMode(FbxLayerElement::eDirect);
        break;
    // Every other code, eByPolygon included, ends as eNone, for which ElementIndex finds no value.
    default:
        uvs->SetMappingMode(FbxLayerElement::eNone);
        uvs->SetReferenceMode(FbxLayerElement::eDirect);
        break;
    }
}

// Sizes only the direct array; the mapping and reference modes stay as InitTextureUVIndices left
// them.
void FbxMesh::InitTextureUV(int count, int channel) {
    if (!FbxLayerElement::IsTextureChannel(channel))
        return;
    FbxLayer* layer = Layer0();
    FbxLayerElementUV* uvs = FoundOrMade<FbxLayerElementUV>(
        *this, [&] { return layer->GetUVs(channel); },
        [&](FbxLayerElementUV* made) { layer->SetUVs(made, channel); });
    if (!uvs)
        return;
    uvs->GetDirectArray().Clear();
    uvs->GetDirectArray().Resize(count);
}

// Unlike the Init methods, this makes no element when there is none. `uvs` may be null when the
// caller only asks whether the channel has UVs; otherwise it receives the element's own array, not
// a copy, or null on failure.
bool FbxMesh::GetTextureUV(FbxLayerElementArrayTemplate<FbxVector2>** uvs, int channel) const {
    if (uvs)
        *uvs = nullptr;
    const FbxLayer* layer = GetLayer(0);
    const FbxLayerElementUV* element = layer ? layer->GetUVs(channel) : nullptr;
    if (!element)
        return false;
    if (uvs)
        *uvs = &element->GetDirectArray();
    return true;
}

int FbxMesh::GetTextureUVCount(int channel) const {
    const FbxLayer* layer = GetLayer(0);
    const FbxLayerElementUV* element = layer ? layer->GetUVs(channel) : nullptr;
    // A missing element and an empty array both give 0, and a negative count is raised to 0.
    return element ? std::max(0, element->GetDirectArray().GetCount()) : 0;
}

// Makes room for material indices and leaves their values to be filled in. With 8 control points
// and 6 polygons the list gets 8 entries by control point, 6 by polygon and 1 otherwise.
void FbxMesh::InitMaterialIndices(int mappingCode) {
    FbxLayer* layer = Layer0();
    FbxLayerElementMaterial* materials = FoundOrMade<FbxLayerElementMaterial>(
        *this, [&] { return layer->GetMaterials(); },
        [&](FbxLayerElementMaterial* made) { layer->SetMaterials(made); });
    if (!materials)
        return;
    // The direct array stays: it mirrors the node's materials.
    ResetIndices(*materials);
    FbxLayerElementArrayTemplate<int>& indices = materials->GetIndexArray();
    switch (mappingCode) {
    case FbxLayerElement::eByControlPoint:
        // The index list is already empty and the reference mode already set at this point, so
        // this exit leaves an indexed element without indices.
        if (GetControlPointsCount() == 0)
            return; // the mapping mode keeps its old value
        materials->SetMappingMode(FbxLayerElement::eByControlPoint);
        indices.Resize(GetControlPointsCount());
        break;
    case FbxLayerElement::eByPolygon:
        materials->SetMappingMode(FbxLayerElement::eByPolygon);
        indices.Resize(GetPolygonCount());
        break;
    // eByPolygonVertex lands here too and falls back to one index for the whole mesh.
    default:
        materials->SetMappingMode(FbxLayerElement::eAllSame);
        indices.Resize(1);
        break;
    }
}

// Keeps only eByPolygon. eByControlPoint, which InitMaterialIndices honours, becomes eAllSame with
// a single index here.
void FbxMesh::InitTextureIndices(int mappingCode, int channel) {
    if (!FbxLayerElement::IsTextureChannel(channel))
        return;
    FbxLayer* layer = Layer0();
    // SetTextures takes the channel first, whereas SetUVs takes it last.
    FbxLayerElementTexture* textures = FoundOrMade<FbxLayerElementTexture>(
        *this, [&] { return layer->GetTextures(channel); },
        [&](FbxLayerElementTexture* made) { layer->SetTextures(channel, made); });
    if (!textures)
        return;
    ResetIndices(*textures);
    FbxLayerElementArrayTemplate<int>& indices = textures->GetIndexArray();
    if (mappingCode == FbxLayerElement::eByPolygon) {
        textures->SetMappingMode(FbxLayerElement::eByPolygon);
        indices.Resize(GetPolygonCount());
    } else {
        textures->SetMappingMode(FbxLayerElement::eAllSame);
        indices.Resize(1);
    }
}

} // namespace fbx
