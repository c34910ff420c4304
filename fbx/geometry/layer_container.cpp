/*
 * Keeps a geometry's layers, the list of elements it must destroy, and a cache that tells which
 * layers hold a given kind. Changes to the layers raise layersRevision_, and lookups by type go
 * through LayersHolding, which rebuilds a kind's list when its revision is behind. Adding a
 * material or texture to a layer creates the missing layers and element on the way. Once the
 * container is connected to a node, its material elements are rebound to mirror the first node's
 * materials. At destruction the layers go first, then the listed elements, then the base.
 */
#include "fbx/geometry/layer_container.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "fbx/core/surface_material.h"
#include "fbx/geometry/texture.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxLayerContainer)

// ---------------------------------------------------------------------------
// Layers

FbxLayer* FbxLayerContainer::GetLayer(int index) {
    // The sign test comes before the cast, so a negative index yields null instead of wrapping to
    // a huge unsigned one.
    return index >= 0 && index < GetLayerCount() ? layers_[static_cast<std::size_t>(index)].get() : nullptr;
}

const FbxLayer* FbxLayerContainer::GetLayer(int index) const {
    return index >= 0 && index < GetLayerCount() ? layers_[static_cast<std::size_t>(index)].get() : nullptr;
}

// The raised revision makes each list in kindLists_ stale, so the next lookup by type walks the
// layers again.
int FbxLayerContainer::CreateLayer() {
    layers_.push_back(std::make_unique<FbxLayer>(this));
    LayerSlotsChanged();
    return GetLayerCount() - 1;
}

// Fills the gap up to the index: with one layer present, index 3 creates layers 1, 2 and 3 and
// returns the last. These layers stay even if the caller then adds nothing to them.
FbxLayer* FbxLayerContainer::LayerForWriting(int index) {
    if (index < 0)
        return nullptr;
    while (GetLayerCount() <= index)
        CreateLayer();
    return GetLayer(index);
}

// The reference points into kindLists_, and asking for a kind not seen before can grow that vector
// and move its entries. Use the result before the next call, as the callers here do, rather than
// keeping it.
const std::vector<int>& FbxLayerContainer::LayersHolding(int type, bool isUV) const {
    static const std::vector<int> none;
    if (type < FbxLayerElement::sTypeNonTextureStartIndex || type > FbxLayerElement::sTypeTextureEndIndex)
        return none;
    // The UV flag only tells channels apart; other kinds have one slot.
    isUV = isUV && FbxLayerElement::IsTextureChannel(type);
    // Each pair of kind and slot gets its own key: channel 14 is 28 for its textures and 29 for
    // its UV slot, while material, type 4, is 8 with or without the flag.
    const int key = type * 2 + (isUV ? 1 : 0);
    auto found = std::find_if(kindLists_.begin(), kindLists_.end(),
                              [key](const KindList& list) { return list.key == key; });
    // A new entry starts at revision 0 while layersRevision_ starts at 1 and counts up, so the
    // entry is filled below on its first use.
    if (found == kindLists_.end())
        found = kindLists_.insert(kindLists_.end(), KindList{key, 0, {}});
    KindList& list = *found;
    if (list.revision != layersRevision_) {
        list.layers.clear();
        for (int i = 0; i < GetLayerCount(); ++i)
            if (layers_[static_cast<std::size_t>(i)]->GetLayerElementOfType(type, isUV))
                list.layers.push_back(i);
        list.revision = layersRevision_;
    }
    return list.layers;
}

int FbxLayerContainer::GetLayerCountOfType(int type, bool isUV) const {
    // With the flag only a channel's UV slot counts.
    if (isUV && !FbxLayerElement::IsTextureChannel(type))
        return 0;
    return static_cast<int>(LayersHolding(type, isUV).size());
}

// Here n counts only the layers that hold the kind: if layers 0 and 2 have normals, n = 1 gives
// layer 2 and n = 2 gives -1.
int FbxLayerContainer::GetLayerIndexOfType(int n, int type, bool isUV) const {
    const std::vector<int>& holding = LayersHolding(type, isUV);
    return n >= 0 && static_cast<std::size_t>(n) < holding.size() ? holding[static_cast<std::size_t>(n)] : -1;
}

FbxLayer* FbxLayerContainer::GetLayerOfType(int n, int type, bool isUV) const {
    const int index = GetLayerIndexOfType(n, type, isUV);
    return index >= 0 ? layers_[static_cast<std::size_t>(index)].get() : nullptr;
}

void FbxLayerContainer::ClearLayers() {
    while (!layers_.empty())
        layers_.pop_back();
    LayerSlotsChanged();
}

void FbxLayerContainer::CopyLayers(const FbxLayerContainer& source) {
    // Clearing first would destroy the source's layers if the source were this container.
    if (&source == this)
        return;
    ClearLayers();
    for (const auto& layer : source.layers_) {
        const int index = CreateLayer();
        *layers_[static_cast<std::size_t>(index)] = *layer;
    }
}

FbxLayerElement* FbxLayerContainer::GetElementOfType(int type, int n) const {
    // The UV flag is passed for every type because LayersHolding drops it for kinds that are not
    // channels. A channel code therefore finds UV elements here, not textures.
    const int index = GetLayerIndexOfType(n, type, true);
    return index >= 0 ? layers_[static_cast<std::size_t>(index)]->GetLayerElementOfType(type, true) : nullptr;
}

// ---------------------------------------------------------------------------
// Element list

void FbxLayerContainer::AddElementToList(FbxLayerElement* element) {
    if (element)
        elements_.push_back(element);
}

void FbxLayerContainer::RemoveElementFromList(FbxLayerElement* element) {
    // Drops one entry at most and ignores an element that is not listed. The search is linear, so
    // moving many elements one at a time costs a search for each.
    auto it = std::find(elements_.begin(), elements_.end(), element);
    if (it != elements_.end())
        elements_.erase(it);
}

FbxLayerElement* FbxLayerContainer::GetElementFromList(int index) const {
    return index >= 0 && index < GetElementCount() ? elements_[static_cast<std::size_t>(index)] : nullptr;
}

// ---------------------------------------------------------------------------
// Materials and textures

int FbxLayerContainer::AddMaterialToLayer(FbxSurfaceMaterial* material, int layerIndex, FbxObject* node,
                                          bool useLayer) {
    if (!material)
        return -1;
    // This path ignores layerIndex and creates no layer.
    if (!useLayer) {
        // The material goes to the given node, or to the container's first
        // node, through the node's own material list.
        FbxNode* target = FbxCast<FbxNode>(node);
        if (!target)
            target = GetNode(0);
        return target ? target->AddMaterial(material) : -1;
    }
    FbxLayer* layer = LayerForWriting(layerIndex);
    if (!layer)
        return -1;
    FbxLayerElementMaterial* element = layer->GetMaterials();
    if (!element) {
        // An element of its own materials, not yet the mirror of a node's
        // (connecting the container to a node binds it). It is listed with
        // the container all the same, which destroys it.
        element = FbxLayerElementMaterial::Create(nullptr, "");
        if (!element)
            return -1;
        // The qualified call skips the override in FbxLayerElementMaterial, which would bind the
        // storage to this container. Left unbound, the direct array has no node to load from or to
        // write back to.
        element->FbxLayerElement::SetOwner(this);
        layer->SetMaterials(element);
    }
    FbxLayerElementArrayTemplate<FbxSurfaceMaterial*>& direct = element->GetDirectArray();
    if (direct.Find(material) >= 0)
        return -1;
    // With eAllSame one value serves the whole geometry, which no longer fits once a second
    // material arrives. The first material leaves the mode as it is.
    if (element->GetMappingMode() == FbxLayerElement::eAllSame && direct.GetCount() > 0)
        element->SetMappingMode(FbxLayerElement::eByPolygon);
    if (FbxScene* scene = GetScene())
        scene->AddMaterial(material);
    return direct.Add(material);
}

int FbxLayerContainer::AddTextureToLayer(FbxTexture* texture, int layerIndex, int channel) {
    if (!texture || !FbxLayerElement::IsTextureChannel(channel))
        return -1;
    FbxLayer* layer = LayerForWriting(layerIndex);
    if (!layer)
        return -1;
    FbxLayerElementTexture* element = layer->GetTextures(channel);
    if (!element) {
        // Create enters the element in this container's list through Initialize and SetOwner, so
        // it is already owned before the layer points to it.
        element = FbxLayerElementTexture::Create(this, "");
        if (!element)
            return -1;
        layer->SetTextures(channel, element);
    }
    FbxLayerElementArrayTemplate<FbxTexture*>& direct = element->GetDirectArray();
    const int existing = direct.Find(texture);
    if (existing >= 0)
        return existing;
    if (FbxScene* scene = GetScene())
        scene->AddTexture(texture);
    return direct.Add(texture);
}

int FbxLayerContainer::GetDistinctLayerTextureCount(int layerIndex, int channel) const {
    const FbxLayer* layer = GetLayer(layerIndex);
    const FbxLayerElementTexture* element = layer ? layer->GetTextures(channel) : nullptr;
    if (!element)
        return 0;
    switch (element->GetReferenceMode()) {
    case FbxLayerElement::eDirect:
    case FbxLayerElement::eIndexToDirect:
        return std::max(0, element->GetDirectArray().GetCount());
    default: {
        // The distinct indices, at most as many as the first node's textures.
        const FbxNode* node = GetNode(0);
        if (!node)
            return 0;
        const FbxLayerElementArrayTemplate<int>& index = element->GetIndexArray();
        std::unordered_set<int> distinct;
        for (int i = 0; i < index.GetCount(); ++i)
            distinct.insert(index.GetAt(i));
        // With indices 0, 0, 3 and 1 and a node that has two textures, the three distinct indices
        // are capped to 2.
        return std::min(static_cast<int>(distinct.size()), node->GetSrcObjectCount<FbxTexture>());
    }
    }
}

// ---------------------------------------------------------------------------
// Object-level operations

bool FbxLayerContainer::ConnectNotify(const FbxConnectEvent& event) {
    const bool result = ParentClass::ConnectNotify(event);
    // Goes on only when this container's root property has been connected to the root of a node.
    // Other events and property connections return the base's result untouched.
    if (!result || event.type != FbxConnectEvent::eConnected || !event.source || !event.destination ||
        *event.source != RootProperty() || !event.destination->IsRoot() ||
        !FbxCast<FbxNode>(event.destination->GetFbxObject()))
        return result;
    // Every material element ends bound to the first node; one without
    // materials of its own is emptied, so that it mirrors that node's. The
    // steps change no layer: one walk over the layers serves. Each element
    // leaves its place in the element list for the end, as a change of
    // owner moves it; the list is rebuilt once after the walk.
    std::vector<FbxLayerElement*> rebound;
    for (int i = 0; i < GetLayerCount(); ++i) {
        FbxLayerElementMaterial* element = layers_[static_cast<std::size_t>(i)]->GetMaterials();
        if (!element)
            continue;
        if (element->GetOwner() != this)
            element->FbxLayerElement::SetOwner(this);
        FbxMaterialConnectionStorage& storage = element->GetConnectionStorage();
        // While unbound, the storage has no node to mirror, so the count and the clearing below
        // concern only the element's own materials and write nothing to a node. Binding it again
        // afterwards lets an emptied array be loaded from the first node.
        storage.Bind(nullptr, 0);
        if (element->GetDirectArray().GetCount() == 0)
            element->GetDirectArray().Clear();
        storage.Bind(this, 0);
        // An element that two layers share is recorded twice, which MoveToEndOfList allows for.
        rebound.push_back(element);
    }
    MoveToEndOfList(rebound);
    return result;
}

// Gives the same list as removing and appending each element in turn, without a search per
// element. With the list A, B, C, D and the moves B, A, B, the last moves are A at 1 and B at 2,
// so the result is C, D, A, B.
void FbxLayerContainer::MoveToEndOfList(const std::vector<FbxLayerElement*>& moved) {
    if (moved.empty())
        return;
    // Each element stands at the end in the order of its last move.
    std::unordered_map<const FbxLayerElement*, std::size_t> lastMove;
    for (std::size_t k = 0; k < moved.size(); ++k)
        lastMove[moved[k]] = k;
    std::unordered_set<const FbxLayerElement*> leaving;
    for (const auto& entry : lastMove)
        leaving.insert(entry.first);
    std::vector<FbxLayerElement*> kept;
    kept.reserve(elements_.size());
    for (FbxLayerElement* element : elements_)
        if (!leaving.erase(element)) // the first entry of each leaves
            kept.push_back(element);
    for (std::size_t k = 0; k < moved.size(); ++k)
        if (lastMove[moved[k]] == k)
            kept.push_back(moved[k]);
    elements_.swap(kept);
}

FbxObject& FbxLayerContainer::Copy(const FbxObject& other) {
    // The check also covers the downcast below; a source that fails it leaves this object
    // unchanged.
    if (IsCopyableFrom(&other)) {
        ParentClass::Copy(other);
        CopyLayers(static_cast<const FbxLayerContainer&>(other));
    }
    return *this;
}

void FbxLayerContainer::SetDocument(FbxDocument* document) {
    FbxDocument* current = GetDocument();
    if (document == current)
        return;
    // Leaving a document changes only the container itself; the textures keep the document they
    // have.
    if (!document) {
        FbxObject::SetDocument(nullptr);
        return;
    }
    if (current)
        return;
    for (const auto& layer : layers_)
        for (int channel = FbxLayerElement::sTypeTextureStartIndex;
             channel <= FbxLayerElement::sTypeTextureEndIndex; ++channel) {
            FbxLayerElementTexture* element = layer->GetTextures(channel);
            if (!element)
                continue;
            const FbxLayerElement::EReferenceMode reference = element->GetReferenceMode();
            // An eIndex element counts as eIndexToDirect during the walk over its direct array.
            // Its own mode is put back at the end of the loop body, so keep any new early exit
            // from skipping that step.
            if (reference == FbxLayerElement::eIndex)
                element->SetReferenceMode(FbxLayerElement::eIndexToDirect);
            FbxLayerElementArrayTemplate<FbxTexture*>& direct = element->GetDirectArray();
            const int count = std::max(0, direct.GetCount());
            // Release belongs to a lock that succeeded, so it stays inside this branch. Null
            // entries in the array are passed over.
            if (FbxTexture** textures = direct.GetLocked(FbxLayerElementArray::eReadWriteLock)) {
                for (int i = 0; i < count; ++i)
                    if (textures[i])
                        textures[i]->SetDocument(document);
                direct.Release(&textures);
            }
            element->SetReferenceMode(reference);
        }
    FbxObject::SetDocument(document);
}

void FbxLayerContainer::Destruct(bool recursive) {
    ClearLayers();
    // The list is swapped out first, so elements_ is already empty while the elements are freed.
    // The layers must be gone by now because they point to these elements. The base comes last
    // because a bound material storage still holds a pointer to this container.
    std::vector<FbxLayerElement*> elements;
    elements.swap(elements_);
    for (FbxLayerElement* element : elements) {
        element->Clear();
        delete element;
    }
    ParentClass::Destruct(recursive);
}

} // namespace fbx
