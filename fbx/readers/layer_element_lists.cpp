/*
 * Binds one layer entry to the mesh element it names. FbxBindLayerElementEntry finds or adds the
 * layer, reads the kind and the place, and passes them to Bind, which tries materials, then the
 * kinds with a single list, then the texture and UV channels. The lists are only looked up here,
 * so they must be filled before an entry is bound. A kind that matches no name binds nothing.
 */
#include "fbx/readers/layer_element_lists.h"

#include <string>

#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/mesh.h"

namespace fbx {

namespace {

template <class Element> Element* At(const std::vector<Element*>& list, int index) {
    // The sign is tested before the cast, because -1 as size_t would be a huge index. In a list of
    // two, both -1 and 2 give null.
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)]
                                                                  : nullptr;
}

// An element of the mode "all same", direct, for a reference that no element stands behind.
template <class Element> Element* DefaultElement(FbxMesh& mesh) {
    // The element belongs to the mesh but does not join the lists, so another entry of place 0
    // with an empty list makes another one.
    Element* element = Element::Create(&mesh, "");
    if (element) {
        element->SetMappingMode(FbxLayerElement::eAllSame);
        element->SetReferenceMode(FbxLayerElement::eDirect);
    }
    return element;
}

// Whether the entry's type is `name`; the element at `index` of the list then
// binds to the layer, when there is one.
template <class Element>
bool BindKind(const std::string& type, const char* name, const std::vector<Element*>& list, int index,
              FbxLayer& layer, void (FbxLayer::*set)(Element*)) {
    if (type != name)
        return false;
    if (Element* element = At(list, index))
        (layer.*set)(element);
    // True even when nothing was bound: the name matched, and the caller must not go on to other
    // kinds.
    return true;
}

void Bind(FbxMesh& mesh, FbxLayer& layer, const std::string& type, int index,
          const FbxLayerElementLists& lists) {
    if (type == "LayerElementMaterial") {
        // Only place 0 gets a default. Place 3 of a list of two leaves the layer's materials as
        // they are.
        if (FbxLayerElementMaterial* element = At(lists.materials, index))
            layer.SetMaterials(element);
        else if (index == 0)
            if (FbxLayerElementMaterial* made = DefaultElement<FbxLayerElementMaterial>(mesh))
                layer.SetMaterials(made);
        return;
    }
    // The chain stops at the first name that matches, so at most one setter runs.
    if (BindKind(type, "LayerElementNormal", lists.normals, index, layer, &FbxLayer::SetNormals) ||
        BindKind(type, "LayerElementBinormal", lists.binormals, index, layer, &FbxLayer::SetBinormals) ||
        BindKind(type, "LayerElementTangent", lists.tangents, index, layer, &FbxLayer::SetTangents) ||
        BindKind(type, "LayerElementColor", lists.colors, index, layer, &FbxLayer::SetVertexColors) ||
        BindKind(type, "LayerElementPolygonGroup", lists.polygonGroups, index, layer,
                 &FbxLayer::SetPolygonGroups) ||
        BindKind(type, "LayerElementSmoothing", lists.smoothing, index, layer, &FbxLayer::SetSmoothing) ||
        BindKind(type, "LayerElementEdgeCrease", lists.edgeCreases, index, layer, &FbxLayer::SetEdgeCrease) ||
        BindKind(type, "LayerElementVertexCrease", lists.vertexCreases, index, layer,
                 &FbxLayer::SetVertexCrease) ||
        BindKind(type, "LayerElementHole", lists.holes, index, layer, &FbxLayer::SetHole) ||
        BindKind(type, "LayerElementUserData", lists.userData, index, layer, &FbxLayer::SetUserData) ||
        BindKind(type, "LayerElementVisibility", lists.visibility, index, layer, &FbxLayer::SetVisibility))
        return;
    for (size_t c = 0; c < static_cast<size_t>(FbxLayerElementLists::kChannels); ++c) {
        // List c serves the channel at the start index plus c.
        const int channel = FbxLayerElement::sTypeTextureStartIndex + static_cast<int>(c);
        if (type == FbxLayerElement::sTextureNames[c]) {
            if (FbxLayerElementTexture* element = At(lists.textures[c], index))
                layer.SetTextures(channel, element);
            else if (index == 0)
                if (FbxLayerElementTexture* made = DefaultElement<FbxLayerElementTexture>(mesh))
                    layer.SetTextures(channel, made);
        } else if (type == FbxLayerElement::sTextureUVNames[c]) {
            // Unlike a texture, a missing UV element gets no default, even at place 0.
            if (FbxLayerElementUV* element = At(lists.uvs[c], index))
                layer.SetUVs(element, channel);
        }
    }
}

} // namespace

void FbxBindLayerElementEntry(FbxIO& io, FbxMesh& mesh, int layerIndex, const FbxLayerElementLists& lists) {
    // At most one layer is added per entry. On a mesh without layers, layerIndex 2 can still find
    // none afterwards, and the entry is then passed over.
    if (!mesh.GetLayer(layerIndex))
        mesh.CreateLayer();
    if (FbxLayer* layer = mesh.GetLayer(layerIndex)) {
        const std::string type = io.FieldReadSByName("Type", "");
        // An entry without "TypedIndex" names the first element of its kind.
        Bind(mesh, *layer, type, io.FieldReadIByName("TypedIndex", 0), lists);
    }
}

} // namespace fbx
