#pragma once
// One layer of a layer container: a slot per element kind (type codes 1..13)
// and, per texture channel (14..30), a UV slot and a texture slot. The
// kind-6 slot is an alias of the diffuse channel's UV slot. A layer does not
// own its elements: they belong to the container's element list; only Clear
// destroys what a layer points to.
#include <cstddef>
#include <vector>

#include "fbx/geometry/layer_element.h"

namespace fbx {

class FbxLayerContainer;
class FbxLayerElementUserData;
class FbxStream;

class FbxLayer {
public:
    explicit FbxLayer(FbxLayerContainer* owner) : owner_(owner) {}
    virtual ~FbxLayer() = default;
    FbxLayer(const FbxLayer&) = delete;

    FbxLayerContainer* GetOwner() const { return owner_; }

    FbxLayerElementNormal* GetNormals() const {
        return Kind<FbxLayerElementNormal>(FbxLayerElement::eNormal);
    }
    FbxLayerElementBinormal* GetBinormals() const {
        return Kind<FbxLayerElementBinormal>(FbxLayerElement::eBiNormal);
    }
    FbxLayerElementTangent* GetTangents() const {
        return Kind<FbxLayerElementTangent>(FbxLayerElement::eTangent);
    }
    FbxLayerElementMaterial* GetMaterials() const {
        return Kind<FbxLayerElementMaterial>(FbxLayerElement::eMaterial);
    }
    FbxLayerElementPolygonGroup* GetPolygonGroups() const {
        return Kind<FbxLayerElementPolygonGroup>(FbxLayerElement::ePolygonGroup);
    }
    FbxLayerElementVertexColor* GetVertexColors() const {
        return Kind<FbxLayerElementVertexColor>(FbxLayerElement::eVertexColor);
    }
    FbxLayerElementSmoothing* GetSmoothing() const {
        return Kind<FbxLayerElementSmoothing>(FbxLayerElement::eSmoothing);
    }
    FbxLayerElementCrease* GetVertexCrease() const {
        return Kind<FbxLayerElementCrease>(FbxLayerElement::eVertexCrease);
    }
    FbxLayerElementCrease* GetEdgeCrease() const {
        return Kind<FbxLayerElementCrease>(FbxLayerElement::eEdgeCrease);
    }
    FbxLayerElementHole* GetHole() const { return Kind<FbxLayerElementHole>(FbxLayerElement::eHole); }
    FbxLayerElementUserData* GetUserData() const;
    FbxLayerElementVisibility* GetVisibility() const {
        return Kind<FbxLayerElementVisibility>(FbxLayerElement::eVisibility);
    }
    // The channel's UV and texture elements; null outside 14..30.
    FbxLayerElementUV* GetUVs(int type = FbxLayerElement::eTextureDiffuse) const;
    FbxLayerElementTexture* GetTextures(int type) const;
    // Codes 1..13 give their kind slot; 14..30 the UV slot with the flag,
    // the texture slot without it; anything else null.
    FbxLayerElement* GetLayerElementOfType(int type, bool isUV = false) const;

    void SetNormals(FbxLayerElementNormal* element) { SetKind(FbxLayerElement::eNormal, element); }
    void SetBinormals(FbxLayerElementBinormal* element) { SetKind(FbxLayerElement::eBiNormal, element); }
    void SetTangents(FbxLayerElementTangent* element) { SetKind(FbxLayerElement::eTangent, element); }
    void SetMaterials(FbxLayerElementMaterial* element) { SetKind(FbxLayerElement::eMaterial, element); }
    void SetPolygonGroups(FbxLayerElementPolygonGroup* element) {
        SetKind(FbxLayerElement::ePolygonGroup, element);
    }
    void SetVertexColors(FbxLayerElementVertexColor* element) {
        SetKind(FbxLayerElement::eVertexColor, element);
    }
    void SetSmoothing(FbxLayerElementSmoothing* element) { SetKind(FbxLayerElement::eSmoothing, element); }
    void SetVertexCrease(FbxLayerElementCrease* element) { SetKind(FbxLayerElement::eVertexCrease, element); }
    void SetEdgeCrease(FbxLayerElementCrease* element) { SetKind(FbxLayerElement::eEdgeCrease, element); }
    void SetHole(FbxLayerElementHole* element) { SetKind(FbxLayerElement::eHole, element); }
    void SetUserData(FbxLayerElementUserData* element);
    void SetVisibility(FbxLayerElementVisibility* element) { SetKind(FbxLayerElement::eVisibility, element); }
    // Codes 14..30; channel 14 also sets the kind-6 slot.
    void SetUVs(FbxLayerElementUV* element, int type = FbxLayerElement::eTextureDiffuse);
    // Codes 14..30; the element takes the channel's data type.
    void SetTextures(int type, FbxLayerElementTexture* element);

    // A new element of the kind in its slot (the previous one stays in the
    // owner's list). Code 12 creates nothing and answers the user-data slot.
    FbxLayerElement* CreateLayerElementOfType(int type, bool isUV = false);

    // The channel codes that hold a UV element, in channel order.
    void GetUVSetTypes(std::vector<int>& types) const;

    // Destroys every element the layer points to and empties the slots.
    void Clear();
    // The layer copy: new elements of this layer's owner, copied from the
    // source's.
    FbxLayer& operator=(const FbxLayer& other);

    virtual std::size_t MemoryUsage() const;
    bool ContentWriteTo(FbxStream& stream) const;
    bool ContentReadFrom(const FbxStream& stream);

private:
    template <class T> T* Kind(int type) const { return static_cast<T*>(kinds_[type]); }
    void SetKind(int type, FbxLayerElement* element);
    // Tells the owner that a slot changed (it keeps lists of layers by kind).
    void SlotsChanged() const;
    FbxLayerElement* Slot(int type, bool isUV) const { return GetLayerElementOfType(type, isUV); }
    // Every distinct element the layer points to, in slot order.
    std::vector<FbxLayerElement*> DistinctElements() const;

    FbxLayerContainer* owner_;
    FbxLayerElement* kinds_[FbxLayerElement::sTypeNonTextureEndIndex + 1] = {};
    FbxLayerElementUV* uvs_[FbxLayerElement::sTypeTextureCount] = {};
    FbxLayerElementTexture* textures_[FbxLayerElement::sTypeTextureCount] = {};
};

} // namespace fbx
