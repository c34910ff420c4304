#pragma once
// Layer elements: one kind of per-geometry data (normals, UVs, colours,
// material indices, textures, ...) with the rule that maps its values onto
// the geometry: a mapping mode (what one value belongs to) and a reference
// mode (values stored directly or reached through an index array). An
// element belongs to the layer container it was created for, which destroys
// it; layers only point to elements.
#include <cstddef>
#include <memory>

#include "fbx/core/data_type.h"
#include "fbx/geometry/layer_element_array.h"

namespace fbx {

class FbxLayerContainer;
class FbxObject;
class FbxStream;
class FbxSurfaceMaterial;
class FbxTexture;

class FbxLayerElement {
public:
    // Type codes, which are also the slots of a layer. 14..30 are the
    // texture channels; the UV slot of code 6 is the diffuse channel's.
    enum EType {
        eUnknown = 0,
        eNormal = 1,
        eBiNormal = 2,
        eTangent = 3,
        eMaterial = 4,
        ePolygonGroup = 5,
        eUV = 6,
        eVertexColor = 7,
        eSmoothing = 8,
        eVertexCrease = 9,
        eEdgeCrease = 10,
        eHole = 11,
        eUserData = 12,
        eVisibility = 13,
        eTextureDiffuse = 14,
        eTextureDiffuseFactor = 15,
        eTextureEmissive = 16,
        eTextureEmissiveFactor = 17,
        eTextureAmbient = 18,
        eTextureAmbientFactor = 19,
        eTextureSpecular = 20,
        eTextureSpecularFactor = 21,
        eTextureShininess = 22,
        eTextureNormalMap = 23,
        eTextureBump = 24,
        eTextureTransparency = 25,
        eTextureTransparencyFactor = 26,
        eTextureReflection = 27,
        eTextureReflectionFactor = 28,
        eTextureDisplacement = 29,
        eTextureDisplacementVector = 30,
        eTypeCount = 31,
    };
    static constexpr int sTypeNonTextureStartIndex = 1;
    static constexpr int sTypeNonTextureEndIndex = 13;
    static constexpr int sTypeTextureStartIndex = 14;
    static constexpr int sTypeTextureEndIndex = 30;
    static constexpr int sTypeTextureCount = 17;
    static bool IsTextureChannel(int type) {
        return type >= sTypeTextureStartIndex && type <= sTypeTextureEndIndex;
    }

    enum EMappingMode {
        eNone = 0,
        eByControlPoint = 1,
        eByPolygonVertex = 2,
        eByPolygon = 3,
        eByEdge = 4,
        eAllSame = 5
    };
    enum EReferenceMode { eDirect = 0, eIndex = 1, eIndexToDirect = 2 };

    // The kinds' names in files, by type code 1..13 (index 0 is code 1), and
    // per texture channel (index 0 is code 14) the texture and UV element
    // names and the channel's data type name.
    static const char* const sNonTextureNames[13];
    static const char* const sTextureNames[sTypeTextureCount];
    static const char* const sTextureUVNames[sTypeTextureCount];
    static const char* const sTextureChannelNames[sTypeTextureCount];

    virtual bool Clear() { return true; }
    virtual ~FbxLayerElement();
    // Moves the element from its owner's element list to the new owner's
    // (none for null).
    virtual void SetOwner(FbxLayerContainer* owner);
    virtual std::size_t MemoryUsage() const { return 0; }
    // The element's part of a geometry's content stream; the base moves
    // the mapping mode, the reference mode and the name.
    virtual bool ContentWriteTo(FbxStream& stream) const;
    virtual bool ContentReadFrom(const FbxStream& stream);

    // Removes the element from its owner's list and frees it.
    void Destroy();

    EMappingMode GetMappingMode() const { return static_cast<EMappingMode>(mappingMode_); }
    void SetMappingMode(EMappingMode mode) { mappingMode_ = mode; }
    EReferenceMode GetReferenceMode() const { return static_cast<EReferenceMode>(referenceMode_); }
    void SetReferenceMode(EReferenceMode mode) { referenceMode_ = mode; }
    const char* GetName() const { return name_.c_str(); }
    void SetName(const char* name) { name_ = name ? name : ""; }
    const FbxDataType& GetDataType() const { return dataType_; }
    void SetDataType(const FbxDataType& type) { dataType_ = type; }
    FbxLayerContainer* GetOwner() const { return owner_; }

protected:
    FbxLayerElement() = default;
    FbxLayerElement(const FbxLayerElement&) = delete;
    FbxLayerElement& operator=(const FbxLayerElement&) = delete;

    virtual void AllocateArrays() {}
    // The steps every kind's Create takes after construction.
    void Initialize(FbxLayerContainer* owner, const char* name, const FbxDataType& type);

    int mappingMode_ = eNone;
    int referenceMode_ = eDirect;
    FbxString name_;
    FbxDataType dataType_;
    FbxLayerContainer* owner_ = nullptr;
};

// An element with a direct array of T and an index array of ints.
template <class T> class FbxLayerElementTemplate : public FbxLayerElement {
public:
    using ValueType = T;

    FbxLayerElementArrayTemplate<T>& GetDirectArray() const { return *direct_; }
    FbxLayerElementArrayTemplate<int>& GetIndexArray() const { return *index_; }

    // Empties both arrays; the modes stay. True when either array succeeded.
    bool Clear() override;
    std::size_t MemoryUsage() const override;
    bool ContentWriteTo(FbxStream& stream) const override;
    bool ContentReadFrom(const FbxStream& stream) override;

    // The element copy: the arrays that the source's reference mode uses,
    // then both modes. Name and owner stay.
    FbxLayerElementTemplate& operator=(const FbxLayerElementTemplate& other);

protected:
    FbxLayerElementTemplate() = default;
    void AllocateArrays() override;

    std::unique_ptr<FbxLayerElementArrayTemplate<T>> direct_;
    std::unique_ptr<FbxLayerElementArrayTemplate<int>> index_;
};

#define FBX_LAYER_ELEMENT_KIND(Class, T)                                                                     \
    class Class : public FbxLayerElementTemplate<T> {                                                        \
    public:                                                                                                  \
        static Class* Create(FbxLayerContainer* owner, const char* name);                                    \
        Class& operator=(const Class& other) {                                                               \
            FbxLayerElementTemplate<T>::operator=(other);                                                    \
            return *this;                                                                                    \
        }                                                                                                    \
                                                                                                             \
    protected:                                                                                               \
        Class() = default;                                                                                   \
    };

FBX_LAYER_ELEMENT_KIND(FbxLayerElementNormal, FbxVector4)
FBX_LAYER_ELEMENT_KIND(FbxLayerElementBinormal, FbxVector4)
FBX_LAYER_ELEMENT_KIND(FbxLayerElementTangent, FbxVector4)
FBX_LAYER_ELEMENT_KIND(FbxLayerElementPolygonGroup, int)
FBX_LAYER_ELEMENT_KIND(FbxLayerElementUV, FbxVector2)
FBX_LAYER_ELEMENT_KIND(FbxLayerElementVertexColor, FbxColor)
FBX_LAYER_ELEMENT_KIND(FbxLayerElementSmoothing, int)
// Serves both crease kinds: the layer slot (9 or 10) tells them apart.
FBX_LAYER_ELEMENT_KIND(FbxLayerElementCrease, double)
FBX_LAYER_ELEMENT_KIND(FbxLayerElementHole, bool)
FBX_LAYER_ELEMENT_KIND(FbxLayerElementVisibility, bool)
#undef FBX_LAYER_ELEMENT_KIND

// Textures of one channel; index-to-direct when new, with a blend mode and
// an alpha for the whole element.
class FbxLayerElementTexture : public FbxLayerElementTemplate<FbxTexture*> {
public:
    static FbxLayerElementTexture* Create(FbxLayerContainer* owner, const char* name);
    FbxLayerElementTexture& operator=(const FbxLayerElementTexture& other) {
        FbxLayerElementTemplate<FbxTexture*>::operator=(other);
        return *this;
    }

    int GetBlendMode() const { return blendMode_; }
    void SetBlendMode(int mode) { blendMode_ = mode; }
    double GetAlpha() const { return alpha_; }
    void SetAlpha(double alpha) { alpha_ = alpha; }
    std::size_t MemoryUsage() const override { return FbxLayerElementTemplate::MemoryUsage() + 12; }

protected:
    FbxLayerElementTexture() { referenceMode_ = eIndexToDirect; }

private:
    int blendMode_ = 0;
    double alpha_ = 1.0;
};

// The direct array's storage of a material element: while it is bound to a
// container, it mirrors the materials of the container's instance-th node.
// A lock on an empty array fills it from the node; every released write
// lock makes the array's order the node's material order.
class FbxMaterialConnectionStorage : public FbxLayerElementArrayStorage {
public:
    FbxMaterialConnectionStorage();

    FbxLayerContainer* GetContainer() const { return container_; }
    int GetInstance() const { return instance_; }
    void Bind(FbxLayerContainer* container, int instance) {
        container_ = container;
        instance_ = instance;
    }

    void Refresh(FbxLayerElementArray& array) override;
    void Commit(FbxLayerElementArray& array) override;

    // The two directions of the mirror for a given node: an empty storage
    // takes the node's material sources; the node takes the storage's
    // materials in storage order, followed by those it had that the storage
    // does not hold.
    void LoadMaterialsOf(const FbxObject& node);
    void StoreMaterialsInto(FbxObject& node) const;

private:
    FbxObject* MirroredNode() const;

    FbxLayerContainer* container_ = nullptr;
    int instance_ = 0;
};

class FbxLayerElementMaterial : public FbxLayerElementTemplate<FbxSurfaceMaterial*> {
public:
    static FbxLayerElementMaterial* Create(FbxLayerContainer* owner, const char* name);
    FbxLayerElementMaterial& operator=(const FbxLayerElementMaterial& other) {
        FbxLayerElementTemplate<FbxSurfaceMaterial*>::operator=(other);
        return *this;
    }

    // The list move of every element, then the mirror bound to the owner's
    // instance-th node.
    void SetOwner(FbxLayerContainer* owner) override { SetOwner(owner, connections_->GetInstance()); }
    virtual void SetOwner(FbxLayerContainer* owner, int instance);
    virtual void SetInstance(int instance) { SetOwner(GetOwner(), instance); }
    FbxMaterialConnectionStorage& GetConnectionStorage() const { return *connections_; }

protected:
    FbxLayerElementMaterial() = default;
    void AllocateArrays() override;

private:
    FbxMaterialConnectionStorage* connections_ = nullptr; // owned by the direct array
};

extern template class FbxLayerElementTemplate<bool>;
extern template class FbxLayerElementTemplate<int>;
extern template class FbxLayerElementTemplate<double>;
extern template class FbxLayerElementTemplate<FbxVector2>;
extern template class FbxLayerElementTemplate<FbxVector4>;
extern template class FbxLayerElementTemplate<FbxColor>;
extern template class FbxLayerElementTemplate<FbxSurfaceMaterial*>;
extern template class FbxLayerElementTemplate<FbxTexture*>;
extern template class FbxLayerElementTemplate<FbxLayerElementArray*>;

} // namespace fbx
