#pragma once
// The base of all geometry: a node attribute that owns its layers and every
// layer element created for it. Layers are dropped by ClearLayers; elements
// live until the container is destroyed (or an element is destroyed on its
// own, or by the clearing of its layer).
#include <cstdint>
#include <memory>
#include <vector>

#include "fbx/geometry/layer.h"
#include "fbx/geometry/node_attribute.h"

namespace fbx {

class FbxSurfaceMaterial;
class FbxTexture;

class FbxLayerContainer : public FbxNodeAttribute {
    FBX_OBJECT_DECLARE(FbxLayerContainer, FbxNodeAttribute)

public:
    // Layers, layer 0 first.
    int GetLayerCount() const { return static_cast<int>(layers_.size()); }
    FbxLayer* GetLayer(int index);
    const FbxLayer* GetLayer(int index) const;
    int CreateLayer(); // the new layer's index
    // Layers holding an element of the type: with the UV flag, the
    // channel's UV slot (codes 14..30 only).
    int GetLayerCountOfType(int type, bool isUV = false) const;
    int GetLayerIndexOfType(int n, int type, bool isUV = false) const; // -1 when none
    FbxLayer* GetLayerOfType(int n, int type, bool isUV = false) const;
    void ClearLayers();
    void CopyLayers(const FbxLayerContainer& source);
    // Called by a layer of this container whenever one of its slots changes.
    void LayerSlotsChanged() { ++layersRevision_; }

    // The element of the n-th layer holding the kind (UV slot for channels).
    FbxLayerElement* GetElementOfType(int type, int n = 0) const;
    int GetElementMaterialCount() const { return GetLayerCountOfType(FbxLayerElement::eMaterial); }
    FbxLayerElementMaterial* GetElementMaterial(int n = 0) const {
        return static_cast<FbxLayerElementMaterial*>(GetElementOfType(FbxLayerElement::eMaterial, n));
    }

    // The elements owned by this container, in creation order.
    void AddElementToList(FbxLayerElement* element);
    void RemoveElementFromList(FbxLayerElement* element);
    int GetElementCount() const { return static_cast<int>(elements_.size()); }
    FbxLayerElement* GetElementFromList(int index) const;

    // With `useLayer`, the material joins the direct array of the layer's
    // material element (layers and element made as needed); its index, or
    // -1 when it is there already. Without it the material goes to the
    // node given, else to the container's first node: that node's index of
    // it, or -1 without a node.
    int AddMaterialToLayer(FbxSurfaceMaterial* material, int layerIndex, FbxObject* node, bool useLayer);
    // The texture joins the channel's texture element of the layer; its
    // index, also when it was there already. -1 for a channel outside 14..30.
    int AddTextureToLayer(FbxTexture* texture, int layerIndex, int channel);
    int GetDistinctLayerTextureCount(int layerIndex, int channel) const;

    FbxObject& Copy(const FbxObject& other) override;
    // Joins a document once: the textures of its texture elements go along.
    // A container that belongs to a document stays there.
    void SetDocument(FbxDocument* document) override;
    // Connected to a node, the container binds its material elements to
    // its first node.
    bool ConnectNotify(const FbxConnectEvent& event) override;

protected:
    void Destruct(bool recursive) override;

private:
    FbxLayer* LayerForWriting(int index); // appends layers up to the index; null for a negative one
    // The indices of the layers whose slot of the type (the UV slot with
    // the flag, for channels) holds an element, in layer order; kept until
    // the layers change, so that walks over the layers of one kind by
    // index cost no more than one walk.
    const std::vector<int>& LayersHolding(int type, bool isUV) const;
    // The elements, each owned by this container, leave their places in
    // the element list for its end, as one SetOwner each would move them.
    void MoveToEndOfList(const std::vector<FbxLayerElement*>& moved);

    std::vector<std::unique_ptr<FbxLayer>> layers_;
    std::vector<FbxLayerElement*> elements_;
    struct KindList {
        int key;
        std::uint64_t revision;
        std::vector<int> layers;
    };
    std::uint64_t layersRevision_ = 1;
    mutable std::vector<KindList> kindLists_; // only the kinds asked for
};

} // namespace fbx
