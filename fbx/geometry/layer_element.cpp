/*
 * Implements the element base, the shared template with its two arrays, and the material element
 * whose direct array follows a node's material list. Create builds an element and hands it to
 * Initialize, which allocates the arrays and then enters the element in its owner's list. Content
 * streaming handles the arrays first, then the base's modes and name. For materials a special
 * storage sits under the direct array: Refresh loads the node's materials into it, and Commit
 * writes its order back to the node.
 */
#include "fbx/geometry/layer_element.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/core/surface_material.h"
#include "fbx/core/type_conversion.h"
#include "fbx/geometry/content_stream.h"
#include "fbx/geometry/layer_container.h"
#include "fbx/scene/node.h"

namespace fbx {

// The order must follow EType, as a type code minus 1 is the index: eVertexCrease, code 9, is
// entry 8. An initializer left out at the end would compile and leave a null pointer.
const char* const FbxLayerElement::sNonTextureNames[13] = {
    "LayerElementNormal",       "LayerElementBinormal",   "LayerElementTangent", "LayerElementMaterial",
    "LayerElementPolygonGroup", "LayerElementUV",         "LayerElementColor",   "LayerElementSmoothing",
    "LayerElementVertexCrease", "LayerElementEdgeCrease", "LayerElementHole",    "LayerElementUserData",
    "LayerElementVisibility",
};

// Indexed by channel code minus 14, so eTextureEmissive, code 16, is entry 2. The underscore in
// that entry is part of the name.
const char* const FbxLayerElement::sTextureNames[sTypeTextureCount] = {
    "LayerElementTexture",
    "LayerElementDiffuseFactorTextures",
    "LayerElementEmissive_Textures",
    "LayerElementEmissiveFactorTextures",
    "LayerElementAmbientTextures",
    "LayerElementAmbientFactorTextures",
    "LayerElementSpecularTextures",
    "LayerElementSpecularFactorTextures",
    "LayerElementShininessTextures",
    "LayerElementNormalMapTextures",
    "LayerElementBumpTextures",
    "LayerElementTransparentTextures",
    "LayerElementTransparencyFactorTextures",
    "LayerElementReflectionTextures",
    "LayerElementReflectionFactorTextures",
    "LayerElementDisplacementTextures",
    "LayerElementVectorDisplacementTextures",
};

// Entry 0 equals the name of code 6 in sNonTextureNames, since the plain UV slot is the diffuse
// channel's.
const char* const FbxLayerElement::sTextureUVNames[sTypeTextureCount] = {
    "LayerElementUV",
    "LayerElementDiffuseFactorUV",
    "LayerElementEmissiveUV",
    "LayerElementEmissiveFactorUV",
    "LayerElementAmbientUV",
    "LayerElementAmbientFactorUV",
    "LayerElementSpecularUV",
    "LayerElementSpecularFactorUV",
    "LayerElementShininessUV",
    "LayerElementNormalMapUV",
    "LayerElementBumpUV",
    "LayerElementTransparentUV",
    "LayerElementTransparencyFactorUV",
    "LayerElementReflectionUV",
    "LayerElementReflectionFactorUV",
    "LayerElementDisplacementUV",
    "LayerElementVectorDisplacementUV",
};

const char* const FbxLayerElement::sTextureChannelNames[sTypeTextureCount] = {
    "Diffuse",       "DiffuseFactor",      "Emissive",           "EmissiveFactor", "Ambient",
    "AmbientFactor", "Specular",           "SpecularFactor",     "Shininess",      "NormalMap",
    "Bump",          "Transparent",        "TransparencyFactor", "Reflection",     "ReflectionFactor",
    "Displacement",  "VectorDisplacement",
};

// ---------------------------------------------------------------------------
// Base

FbxLayerElement::~FbxLayerElement() = default;

// Runs after construction, when the virtual calls reach the derived class. The arrays must exist
// before SetOwner, because the material override reads connections_, which is null until
// AllocateArrays has set it.
void FbxLayerElement::Initialize(FbxLayerContainer* owner, const char* name, const FbxDataType& type) {
    SetName(name);
    SetDataType(type);
    AllocateArrays();
    SetOwner(owner);
}

// Setting the same owner again is not a no-op: the element leaves its place and is appended at the
// end of the list. After a null owner no container frees the element.
void FbxLayerElement::SetOwner(FbxLayerContainer* owner) {
    if (owner_)
        owner_->RemoveElementFromList(this);
    owner_ = owner;
    if (owner_)
        owner_->AddElementToList(this);
}

// Leaves the list first, so the owner will not delete the element a second time. The object must
// have come from new, and the caller's pointer is dead afterwards.
void FbxLayerElement::Destroy() {
    if (owner_)
        owner_->RemoveElementFromList(this);
    owner_ = nullptr;
    delete this;
}

// The order of the fields is the stream's layout and must match ContentReadFrom. Writing stops at
// the first failure.
bool FbxLayerElement::ContentWriteTo(FbxStream& stream) const {
    return ContentWriteInt(stream, mappingMode_) && ContentWriteInt(stream, referenceMode_) &&
           ContentWriteName(stream, name_);
}

bool FbxLayerElement::ContentReadFrom(const FbxStream& stream) {
    int32_t mapping = 0;
    int32_t reference = 0;
    if (!ContentReadInt(stream, mapping) || !ContentReadInt(stream, reference))
        return false;
    // Both modes are assigned only after both integers were read, so a failure up to here leaves
    // them unchanged. If the name then fails, the new modes stay.
    mappingMode_ = mapping;
    referenceMode_ = reference;
    return ContentReadName(stream, name_);
}

// ---------------------------------------------------------------------------
// Template kinds

namespace {

// A negative count is taken as zero before the cast, which would otherwise turn it into a huge
// size. Only items in use are counted, not spare capacity.
std::size_t UsedBytes(const FbxLayerElementArray& array) {
    return static_cast<std::size_t>(std::max(0, array.GetCount())) * FbxTypeSizeof(array.GetDataType());
}

} // namespace

// Until this has run, both pointers are null and the array getters must not be used.
template <class T> void FbxLayerElementTemplate<T>::AllocateArrays() {
    direct_.reset(new FbxLayerElementArrayTemplate<T>());
    index_.reset(new FbxLayerElementArrayTemplate<int>());
}

// Both arrays are cleared before the results are combined, so a failure of the first does not
// spare the second. The result is false only when both fail.
template <class T> bool FbxLayerElementTemplate<T>::Clear() {
    direct_->Clear();
    const bool directCleared = direct_->GetStatus() == FbxLayerElementArray::eSuccess;
    index_->Clear();
    const bool indexCleared = index_->GetStatus() == FbxLayerElementArray::eSuccess;
    return directCleared || indexCleared;
}

template <class T> std::size_t FbxLayerElementTemplate<T>::MemoryUsage() const {
    return UsedBytes(*direct_) + UsedBytes(*index_);
}

// Direct array, index array, then the base fields: the reader has to take them in the same order.
template <class T> bool FbxLayerElementTemplate<T>::ContentWriteTo(FbxStream& stream) const {
    return ContentWriteArray(stream, *direct_) && ContentWriteArray(stream, *index_) &&
           FbxLayerElement::ContentWriteTo(stream);
}

template <class T> bool FbxLayerElementTemplate<T>::ContentReadFrom(const FbxStream& stream) {
    return ContentReadArray(stream, *direct_) && ContentReadArray(stream, *index_) &&
           FbxLayerElement::ContentReadFrom(stream);
}

template <class T>
FbxLayerElementTemplate<T>& FbxLayerElementTemplate<T>::operator=(const FbxLayerElementTemplate& other) {
    if (&other == this)
        return *this;
    // The array that the source's mode does not use keeps its old content here. Copying an eIndex
    // source, for example, replaces index_ and leaves direct_ as it was.
    const int reference = other.referenceMode_;
    if (reference == eDirect || reference == eIndexToDirect)
        *direct_ = *other.direct_;
    if (reference == eIndex || reference == eIndexToDirect)
        *index_ = *other.index_;
    mappingMode_ = other.mappingMode_;
    referenceMode_ = other.referenceMode_;
    return *this;
}

// The template's members are defined in this source file and the header declares these
// instantiations extern. A kind with a new value type therefore needs a line here as well, or it
// will not link.
template class FbxLayerElementTemplate<bool>;
template class FbxLayerElementTemplate<int>;
template class FbxLayerElementTemplate<double>;
template class FbxLayerElementTemplate<FbxVector2>;
template class FbxLayerElementTemplate<FbxVector4>;
template class FbxLayerElementTemplate<FbxColor>;
template class FbxLayerElementTemplate<FbxSurfaceMaterial*>;
template class FbxLayerElementTemplate<FbxTexture*>;
template class FbxLayerElementTemplate<FbxLayerElementArray*>;

// Yields null when the element itself cannot be allocated, so callers test the result. The element
// is in the owner's list by the time it is returned.
#define FBX_LAYER_ELEMENT_CREATE(Class, dataType)                                                            \
    Class* Class::Create(FbxLayerContainer* owner, const char* name) {                                       \
        Class* element = new (std::nothrow) Class();                                                         \
        if (element)                                                                                         \
            element->Initialize(owner, name, dataType);                                                      \
        return element;                                                                                      \
    }

FBX_LAYER_ELEMENT_CREATE(FbxLayerElementNormal, FbxLayerElementNormalDT)
FBX_LAYER_ELEMENT_CREATE(FbxLayerElementBinormal, FbxLayerElementBinormalDT)
FBX_LAYER_ELEMENT_CREATE(FbxLayerElementTangent, FbxLayerElementTangentDT)
FBX_LAYER_ELEMENT_CREATE(FbxLayerElementPolygonGroup, FbxLayerElementPolygonGroupDT)
FBX_LAYER_ELEMENT_CREATE(FbxLayerElementUV, FbxLayerElementUVDT)
FBX_LAYER_ELEMENT_CREATE(FbxLayerElementVertexColor, FbxLayerElementVertexColorDT)
FBX_LAYER_ELEMENT_CREATE(FbxLayerElementSmoothing, FbxLayerElementSmoothingDT)
FBX_LAYER_ELEMENT_CREATE(FbxLayerElementCrease, FbxLayerElementCreaseDT)
FBX_LAYER_ELEMENT_CREATE(FbxLayerElementHole, FbxLayerElementHoleDT)
FBX_LAYER_ELEMENT_CREATE(FbxLayerElementVisibility, FbxLayerElementVisibilityDT)
FBX_LAYER_ELEMENT_CREATE(FbxLayerElementTexture, FbxLayerElementTextureDT)
FBX_LAYER_ELEMENT_CREATE(FbxLayerElementMaterial, FbxLayerElementMaterialDT)
#undef FBX_LAYER_ELEMENT_CREATE

// ---------------------------------------------------------------------------
// Material element and its mirroring storage

FbxMaterialConnectionStorage::FbxMaterialConnectionStorage() : FbxLayerElementArrayStorage(sizeof(void*)) {
    hooks_ = true;
}

// A null result turns both Refresh and Commit into no-ops, which is how an unbound storage works
// as a plain array.
FbxObject* FbxMaterialConnectionStorage::MirroredNode() const {
    // The container's instance-th node; none while the manager destroys
    // objects in bulk.
    if (!container_ || container_->GetWipeMode())
        return nullptr;
    return container_->GetNode(instance_);
}

void FbxMaterialConnectionStorage::Refresh(FbxLayerElementArray& /*array*/) {
    if (FbxObject* node = MirroredNode())
        LoadMaterialsOf(*node);
}

void FbxMaterialConnectionStorage::Commit(FbxLayerElementArray& /*array*/) {
    if (FbxObject* node = MirroredNode())
        StoreMaterialsInto(*node);
}

void FbxMaterialConnectionStorage::LoadMaterialsOf(const FbxObject& node) {
    // A storage that already holds materials is left alone, so later changes to the node's list do
    // not show until the storage has been emptied.
    if (HasBlock() && Count() > 0)
        return;
    const int count = node.GetSrcObjectCount<FbxSurfaceMaterial>();
    if (!SetCount(count))
        return;
    for (int i = 0; i < count; ++i) {
        FbxSurfaceMaterial* material = node.GetSrcObject<FbxSurfaceMaterial>(i);
        // The storage keeps raw bytes of pointer size per item, so the pointer itself is copied
        // in, not the material.
        std::memcpy(At(i), &material, sizeof material);
    }
}

// Reorders by disconnecting everything and connecting again in the wanted order. If the node has
// A, B, C and the storage holds C, D, A, the node ends with C, D, A, B. An empty storage gives the
// node its old order back.
void FbxMaterialConnectionStorage::StoreMaterialsInto(FbxObject& node) const {
    // The old list is copied before anything is disconnected, because disconnecting changes what
    // the node's indices refer to.
    std::vector<FbxSurfaceMaterial*> before;
    const int oldCount = node.GetSrcObjectCount<FbxSurfaceMaterial>();
    before.reserve(static_cast<std::size_t>(oldCount));
    for (int i = 0; i < oldCount; ++i)
        before.push_back(node.GetSrcObject<FbxSurfaceMaterial>(i));
    for (FbxSurfaceMaterial* material : before)
        node.DisconnectSrcObject(material);

    // Without a block there is nothing to read, so the storage counts as empty.
    std::vector<FbxSurfaceMaterial*> mine(static_cast<std::size_t>(HasBlock() ? Count() : 0));
    for (std::size_t i = 0; i < mine.size(); ++i)
        std::memcpy(&mine[i], At(static_cast<int>(i)), sizeof mine[i]);
    const std::unordered_set<const FbxSurfaceMaterial*> held(mine.begin(), mine.end());
    // All old materials are disconnected by now, so the connection test catches a material that
    // occurs twice in the storage. Null entries are skipped.
    for (FbxSurfaceMaterial* material : mine)
        if (material && !node.IsConnectedSrcObject(material))
            node.ConnectSrcObject(material);
    // Materials the storage does not hold must be connected again here, or the node would lose
    // them.
    for (FbxSurfaceMaterial* material : before)
        if (!held.count(material))
            node.ConnectSrcObject(material);
}

// Replaces the template's version to put the mirroring storage under the direct array. The raw
// pointer is taken before the move and stays valid after it, since only ownership changes hands.
void FbxLayerElementMaterial::AllocateArrays() {
    auto storage = std::make_unique<FbxMaterialConnectionStorage>();
    connections_ = storage.get();
    direct_.reset(new FbxLayerElementArrayTemplate<FbxSurfaceMaterial*>(std::move(storage)));
    index_.reset(new FbxLayerElementArrayTemplate<int>());
}

// Moves the list entry and then points the mirror at the new owner; a null owner switches
// mirroring off. The array's content is not touched.
void FbxLayerElementMaterial::SetOwner(FbxLayerContainer* owner, int instance) {
    // The call must stay qualified: the virtual one-argument SetOwner comes back to this method
    // and would recurse without end.
    FbxLayerElement::SetOwner(owner);
    connections_->Bind(owner, instance);
}

} // namespace fbx
