#include "fbx/readers/layer_element_lists.h"

#include <string>

#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/mesh.h"

namespace fbx {

namespace {

template <class Element> Element* At(const std::vector<Element*>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)]
                                                                  : nullptr;
}

// An element of the mode "all same", direct, for a reference that no element stands behind.
template <class Element> Element* DefaultElement(FbxMesh& mesh) {
    Element* element = Element::Create(&mesh, "");
    if (element) {
        element->SetMappingMode(FbxLayerElement::eAllSame);
        element->SetReferenceMode(FbxLayerElement::eDirect);
    }
    return element;
}

template <class Element, class Setter>
bool BindKind(const std::string& type, const char* name, const std::vector<Element*>& list, int index,
              Setter set) {
    if (type != name)
        return false;
    if (Element* element = At(list, index))
        set(element);
    return true;
}

void Bind(FbxMesh& mesh, FbxLayer& layer, const std::string& type, int index,
          const FbxLayerElementLists& lists) {
    if (type == "LayerElementMaterial") {
        if (FbxLayerElementMaterial* element = At(lists.materials, index))
            layer.SetMaterials(element);
        else if (index == 0)
            if (FbxLayerElementMaterial* made = DefaultElement<FbxLayerElementMaterial>(mesh))
                layer.SetMaterials(made);
        return;
    }
    if (BindKind(type, "LayerElementNormal", lists.normals, index, [&](auto* e) { layer.SetNormals(e); }) ||
        BindKind(type, "LayerElementBinormal", lists.binormals, index,
                 [&](auto* e) { layer.SetBinormals(e); }) ||
        BindKind(type, "LayerElementTangent", lists.tangents, index,
                 [&](auto* e) { layer.SetTangents(e); }) ||
        BindKind(type, "LayerElementColor", lists.colors, index,
                 [&](auto* e) { layer.SetVertexColors(e); }) ||
        BindKind(type, "LayerElementPolygonGroup", lists.polygonGroups, index,
                 [&](auto* e) { layer.SetPolygonGroups(e); }) ||
        BindKind(type, "LayerElementSmoothing", lists.smoothing, index,
                 [&](auto* e) { layer.SetSmoothing(e); }) ||
        BindKind(type, "LayerElementEdgeCrease", lists.edgeCreases, index,
                 [&](auto* e) { layer.SetEdgeCrease(e); }) ||
        BindKind(type, "LayerElementVertexCrease", lists.vertexCreases, index,
                 [&](auto* e) { layer.SetVertexCrease(e); }) ||
        BindKind(type, "LayerElementHole", lists.holes, index, [&](auto* e) { layer.SetHole(e); }) ||
        BindKind(type, "LayerElementUserData", lists.userData, index,
                 [&](auto* e) { layer.SetUserData(e); }) ||
        BindKind(type, "LayerElementVisibility", lists.visibility, index,
                 [&](auto* e) { layer.SetVisibility(e); }))
        return;
    for (size_t c = 0; c < static_cast<size_t>(FbxLayerElementLists::kChannels); ++c) {
        const int channel = FbxLayerElement::sTypeTextureStartIndex + static_cast<int>(c);
        if (type == FbxLayerElement::sTextureNames[c]) {
            if (FbxLayerElementTexture* element = At(lists.textures[c], index))
                layer.SetTextures(channel, element);
            else if (index == 0)
                if (FbxLayerElementTexture* made = DefaultElement<FbxLayerElementTexture>(mesh))
                    layer.SetTextures(channel, made);
        } else if (type == FbxLayerElement::sTextureUVNames[c]) {
            if (FbxLayerElementUV* element = At(lists.uvs[c], index))
                layer.SetUVs(element, channel);
        }
    }
}

} // namespace

void FbxBindLayerElementEntry(FbxIO& io, FbxMesh& mesh, int layerIndex, const FbxLayerElementLists& lists) {
    if (!mesh.GetLayer(layerIndex))
        mesh.CreateLayer();
    if (FbxLayer* layer = mesh.GetLayer(layerIndex)) {
        const std::string type = io.FieldReadSByName("Type", "");
        Bind(mesh, *layer, type, io.FieldReadIByName("TypedIndex", 0), lists);
    }
}

} // namespace fbx
