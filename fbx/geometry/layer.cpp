/*
 * Fills, copies, empties and streams the slots of one layer. Changes to slots end in SlotsChanged,
 * so the owner can keep its lists of layers in step. The diffuse UV element sits in two slots, and
 * much of the code exists to keep that pair equal and to treat it as one element: SetUVs writes
 * both, DistinctElements lists it once for Clear and MemoryUsage, and assignment rebuilds the
 * second slot from the first. Writing and reading walk the same entry list, which fixes the
 * stream's order.
 */
#include "fbx/geometry/layer.h"

#include <algorithm>
#include <cstdint>

#include "fbx/geometry/content_stream.h"
#include "fbx/geometry/layer_container.h"
#include "fbx/geometry/layer_element_user_data.h"

namespace fbx {

namespace {

// Subtracted from a channel code to get its array index: 14 gives 0 and 30 gives 16.
constexpr int kFirstChannel = FbxLayerElement::sTypeTextureStartIndex;

// The cast is unchecked, so E must be the class that belongs to the source's slot. The copy is
// created under the given owner, not the source's, and is null if creation fails.
template <class E> E* CopyOf(const FbxLayerElement* source, FbxLayerContainer* owner) {
    const E* from = static_cast<const E*>(source);
    E* copy = E::Create(owner, from->GetName());
    if (copy)
        *copy = *from;
    return copy;
}

// The arrays the source's reference mode uses and both modes; the
// texture-specific fields travel with the texture copy itself.
template <class T>
void CopyArraysAndModes(FbxLayerElementTemplate<T>& to, const FbxLayerElementTemplate<T>& from) {
    to = from;
}

} // namespace

// A layer made without an owner has nobody to tell, and its slots work all the same.
void FbxLayer::SlotsChanged() const {
    if (owner_)
        owner_->LayerSlotsChanged();
}

// The type indexes the array unchecked, so callers pass only kind codes. The element that was in
// the slot is unlinked, not destroyed. The UV kind does not come through here, because SetUVs has
// to write two slots for it.
void FbxLayer::SetKind(int type, FbxLayerElement* element) {
    kinds_[type] = element;
    SlotsChanged();
}

// Defined here because the cast needs the full class, which the header only forward declares.
FbxLayerElementUserData* FbxLayer::GetUserData() const {
    return static_cast<FbxLayerElementUserData*>(kinds_[FbxLayerElement::eUserData]);
}

void FbxLayer::SetUserData(FbxLayerElementUserData* element) { SetKind(FbxLayerElement::eUserData, element); }

FbxLayerElementUV* FbxLayer::GetUVs(int type) const {
    // The range test comes before the subtraction, so a code such as 13 never turns into index -1.
    return FbxLayerElement::IsTextureChannel(type) ? uvs_[type - kFirstChannel] : nullptr;
}

FbxLayerElementTexture* FbxLayer::GetTextures(int type) const {
    return FbxLayerElement::IsTextureChannel(type) ? textures_[type - kFirstChannel] : nullptr;
}

// Kind 6 and channel 14 with the flag answer the same UV element. The flag is ignored for kind
// codes.
FbxLayerElement* FbxLayer::GetLayerElementOfType(int type, bool isUV) const {
    if (type >= FbxLayerElement::sTypeNonTextureStartIndex &&
        type <= FbxLayerElement::sTypeNonTextureEndIndex)
        return kinds_[type];
    if (FbxLayerElement::IsTextureChannel(type))
        return isUV ? static_cast<FbxLayerElement*>(uvs_[type - kFirstChannel])
                    : static_cast<FbxLayerElement*>(textures_[type - kFirstChannel]);
    return nullptr;
}

void FbxLayer::SetUVs(FbxLayerElementUV* element, int type) {
    if (!FbxLayerElement::IsTextureChannel(type))
        return;
    uvs_[type - kFirstChannel] = element;
    // Passing null empties both slots together, so the alias never outlives the channel's own
    // entry.
    if (type == FbxLayerElement::eTextureDiffuse)
        kinds_[FbxLayerElement::eUV] = element;
    SlotsChanged();
}

void FbxLayer::SetTextures(int type, FbxLayerElementTexture* element) {
    if (!FbxLayerElement::IsTextureChannel(type))
        return;
    textures_[type - kFirstChannel] = element;
    // The data type table is in channel order, so it shares its index with the slot. A null
    // element just empties the slot.
    if (element)
        element->SetDataType(FbxTextureChannelDataTypes[type - kFirstChannel]);
    SlotsChanged();
}

// Creates the class that matches the code, then stores it. A failed creation returns null and
// leaves the slot as it was. The UV cases return early, since SetUVs has already stored the
// element and told the owner; the other kinds share the SetKind call at the end.
FbxLayerElement* FbxLayer::CreateLayerElementOfType(int type, bool isUV) {
    FbxLayerElement* created = nullptr;
    switch (type) {
    case FbxLayerElement::eNormal:
        created = FbxLayerElementNormal::Create(owner_, "");
        break;
    case FbxLayerElement::eBiNormal:
        created = FbxLayerElementBinormal::Create(owner_, "");
        break;
    case FbxLayerElement::eTangent:
        created = FbxLayerElementTangent::Create(owner_, "");
        break;
    case FbxLayerElement::eMaterial:
        created = FbxLayerElementMaterial::Create(owner_, "");
        break;
    case FbxLayerElement::ePolygonGroup:
        created = FbxLayerElementPolygonGroup::Create(owner_, "");
        break;
    case FbxLayerElement::eUV: {
        FbxLayerElementUV* uv = FbxLayerElementUV::Create(owner_, "");
        if (uv)
            SetUVs(uv, FbxLayerElement::eTextureDiffuse);
        return uv;
    }
    case FbxLayerElement::eVertexColor:
        created = FbxLayerElementVertexColor::Create(owner_, "");
        break;
    case FbxLayerElement::eSmoothing:
        created = FbxLayerElementSmoothing::Create(owner_, "");
        break;
    // Both crease kinds use one class; the code passed to SetKind decides which slot receives it.
    case FbxLayerElement::eVertexCrease:
    case FbxLayerElement::eEdgeCrease:
        created = FbxLayerElementCrease::Create(owner_, "");
        break;
    case FbxLayerElement::eHole:
        created = FbxLayerElementHole::Create(owner_, "");
        break;
    case FbxLayerElement::eUserData:
        return kinds_[FbxLayerElement::eUserData];
    case FbxLayerElement::eVisibility:
        created = FbxLayerElementVisibility::Create(owner_, "");
        break;
    default:
        if (!FbxLayerElement::IsTextureChannel(type))
            return nullptr;
        if (isUV) {
            FbxLayerElementUV* uv = FbxLayerElementUV::Create(owner_, "");
            if (uv)
                SetUVs(uv, type);
            return uv;
        }
        // Stored as it is: the element keeps its own data type.
        if (FbxLayerElementTexture* texture = FbxLayerElementTexture::Create(owner_, "")) {
            textures_[type - kFirstChannel] = texture;
            SlotsChanged();
            return texture;
        }
        return nullptr;
    }
    if (created)
        SetKind(type, created);
    return created;
}

// With UVs in slots 0 and 3 the result is {14, 17}. The vector is emptied first, so earlier
// content is lost.
void FbxLayer::GetUVSetTypes(std::vector<int>& types) const {
    types.clear();
    for (int i = 0; i < FbxLayerElement::sTypeTextureCount; ++i)
        if (uvs_[i])
            types.push_back(kFirstChannel + i);
}

// A plain search is enough, as there are at most 47 slots: 13 kinds and two for each of 17
// channels. Kinds come first, so the diffuse UV element appears at its kind-6 place and is skipped
// when its channel is reached.
std::vector<FbxLayerElement*> FbxLayer::DistinctElements() const {
    std::vector<FbxLayerElement*> elements;
    auto add = [&](FbxLayerElement* element) {
        if (element && std::find(elements.begin(), elements.end(), element) == elements.end())
            elements.push_back(element);
    };
    for (int type = FbxLayerElement::sTypeNonTextureStartIndex;
         type <= FbxLayerElement::sTypeNonTextureEndIndex; ++type)
        add(kinds_[type]);
    for (int i = 0; i < FbxLayerElement::sTypeTextureCount; ++i) {
        add(textures_[i]);
        add(uvs_[i]);
    }
    return elements;
}

// The list is built once before the loop, so no slot is read while elements are being destroyed.
// Elements replaced earlier by a setter are no longer pointed to and are not touched.
void FbxLayer::Clear() {
    // An element that sits in several slots (the kind-6 alias, or one
    // element set twice) is destroyed once.
    for (FbxLayerElement* element : DistinctElements()) {
        element->Clear();
        element->Destroy();
    }
    // The slots now hold pointers to destroyed elements, so they are emptied before the owner is
    // told to look again.
    std::fill(std::begin(kinds_), std::end(kinds_), nullptr);
    std::fill(std::begin(uvs_), std::end(uvs_), nullptr);
    std::fill(std::begin(textures_), std::end(textures_), nullptr);
    SlotsChanged();
}

FbxLayer& FbxLayer::operator=(const FbxLayer& other) {
    // Without this test, Clear would destroy the very elements that are about to be copied.
    if (&other == this)
        return *this;
    Clear();
    for (int type = FbxLayerElement::sTypeNonTextureStartIndex;
         type <= FbxLayerElement::sTypeNonTextureEndIndex; ++type) {
        const FbxLayerElement* from = other.kinds_[type];
        // The UV kind is only an alias. Copying it here would make a second element beside the
        // channel's copy, and the two slots would drift apart.
        if (!from || type == FbxLayerElement::eUV)
            continue;
        FbxLayerElement* copy = nullptr;
        switch (type) {
        case FbxLayerElement::eNormal:
            copy = CopyOf<FbxLayerElementNormal>(from, owner_);
            break;
        case FbxLayerElement::eBiNormal:
            copy = CopyOf<FbxLayerElementBinormal>(from, owner_);
            break;
        case FbxLayerElement::eTangent:
            copy = CopyOf<FbxLayerElementTangent>(from, owner_);
            break;
        case FbxLayerElement::eMaterial:
            copy = CopyOf<FbxLayerElementMaterial>(from, owner_);
            break;
        case FbxLayerElement::ePolygonGroup:
            copy = CopyOf<FbxLayerElementPolygonGroup>(from, owner_);
            break;
        case FbxLayerElement::eVertexColor:
            copy = CopyOf<FbxLayerElementVertexColor>(from, owner_);
            break;
        case FbxLayerElement::eSmoothing:
            copy = CopyOf<FbxLayerElementSmoothing>(from, owner_);
            break;
        case FbxLayerElement::eVertexCrease:
        case FbxLayerElement::eEdgeCrease:
            copy = CopyOf<FbxLayerElementCrease>(from, owner_);
            break;
        case FbxLayerElement::eHole:
            copy = CopyOf<FbxLayerElementHole>(from, owner_);
            break;
        case FbxLayerElement::eUserData:
            // A user-data element is created from its source instead of empty and then assigned,
            // so it does not go through CopyOf, and its name is set in a separate step.
            if (FbxLayerElementUserData* data = FbxLayerElementUserData::Create(
                    owner_, *static_cast<const FbxLayerElementUserData*>(from))) {
                data->SetName(from->GetName());
                copy = data;
            }
            break;
        case FbxLayerElement::eVisibility:
            copy = CopyOf<FbxLayerElementVisibility>(from, owner_);
            break;
        default:
            break;
        }
        // A failed creation stores null: the copy then lacks that kind, and the remaining slots
        // are still copied.
        kinds_[type] = copy;
    }
    for (int i = 0; i < FbxLayerElement::sTypeTextureCount; ++i) {
        if (const FbxLayerElementTexture* from = other.textures_[i]) {
            if (FbxLayerElementTexture* copy = FbxLayerElementTexture::Create(owner_, from->GetName())) {
                // Carries only the arrays and modes of the template base, which is why blend mode,
                // alpha and data type follow one by one.
                CopyArraysAndModes(*copy, *from);
                copy->SetBlendMode(from->GetBlendMode());
                copy->SetAlpha(from->GetAlpha());
                copy->SetDataType(from->GetDataType());
                textures_[i] = copy;
            }
        }
        if (const FbxLayerElementUV* from = other.uvs_[i])
            uvs_[i] = CopyOf<FbxLayerElementUV>(from, owner_);
    }
    // Must follow the channel loop, which creates the element this slot repeats. If the source has
    // no diffuse UVs, both slots end up null.
    kinds_[FbxLayerElement::eUV] = uvs_[0];
    // One call covers all the slots filled above, since they were written directly and not through
    // the setters.
    SlotsChanged();
    return *this;
}

std::size_t FbxLayer::MemoryUsage() const {
    // Each element counts once, the diffuse UVs seen through two slots too.
    std::size_t bytes = sizeof(FbxLayer);
    for (const FbxLayerElement* element : DistinctElements())
        bytes += element->MemoryUsage();
    return bytes;
}

// ---------------------------------------------------------------------------
// Content stream

namespace {

// Names one slot for Slot and CreateLayerElementOfType. The flag matters only for channel codes,
// where it picks between UV and texture.
struct Entry {
    int type;
    bool isUV;
};

// Codes 1..13, then per channel the texture slot and the UV slot.
std::vector<Entry> ContentEntries() {
    std::vector<Entry> entries;
    for (int type = FbxLayerElement::sTypeNonTextureStartIndex;
         type <= FbxLayerElement::sTypeNonTextureEndIndex; ++type)
        entries.push_back({type, false});
    for (int type = FbxLayerElement::sTypeTextureStartIndex; type <= FbxLayerElement::sTypeTextureEndIndex;
         ++type) {
        entries.push_back({type, false});
        entries.push_back({type, true});
    }
    return entries;
}

} // namespace

// Each entry is its code and a presence byte, followed by the element's content when the byte is
// 1. Empty slots are written too. The diffuse UV element goes out twice, under kind 6 and under
// channel 14.
bool FbxLayer::ContentWriteTo(FbxStream& stream) const {
    for (const Entry& entry : ContentEntries()) {
        const FbxLayerElement* element = Slot(entry.type, entry.isUV);
        const uint8_t present = element ? 1 : 0;
        if (!ContentWriteInt(stream, entry.type) || !ContentWrite(stream, &present, 1))
            return false;
        if (element && !element->ContentWriteTo(stream))
            return false;
    }
    return true;
}

// Walks the same entries as the writer. A slot whose entry is marked absent keeps the element it
// already had, so clear the layer first for an exact restore.
bool FbxLayer::ContentReadFrom(const FbxStream& stream) {
    for (const Entry& entry : ContentEntries()) {
        int32_t type = 0;
        uint8_t present = 0;
        if (!ContentReadInt(stream, type) || !ContentRead(stream, &present, 1))
            return false;
        // An entry of another code fills no slot; its content, if any, is
        // not read (its length cannot be known), so what follows is read as
        // the next entries and fails there when it does not fit.
        if (type != entry.type || present != 1)
            continue;
        // An element already in the slot is read into, not replaced. This also keeps the UV alias
        // whole: entry 6 creates the element in both slots, and the later entry for channel 14
        // finds it and reads the second copy into it.
        FbxLayerElement* element = Slot(entry.type, entry.isUV);
        if (!element)
            element = CreateLayerElementOfType(entry.type, entry.isUV);
        if (!element && entry.type == FbxLayerElement::eUserData) {
            // No user-data element can be made from nothing: its content is
            // read into a passing element and dropped, which keeps the
            // stream in step.
            FbxLayerElementUserData* passing = FbxLayerElementUserData::Create(nullptr, "", 0, {}, {});
            const bool read = passing && passing->ContentReadFrom(stream);
            // Destroyed before the result is tested, so a failed read does not leave the temporary
            // element behind.
            if (passing)
                passing->Destroy();
            if (!read)
                return false;
            continue;
        }
        // With no element to take the content the stream position would be lost, so reading stops.
        // Slots filled by earlier entries keep what they got.
        if (!element || !element->ContentReadFrom(stream))
            return false;
    }
    return true;
}

} // namespace fbx
