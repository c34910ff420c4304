/*
 * Stores a geometry's positions and reaches the normals and UV elements that hang on its layers.
 * Control points live in one vector that the setters grow, trim or replace, while normals are
 * looked up through layer 0 on each call, so a normal element has to exist, for instance from
 * InitNormals, before normals can be set. Streaming writes the points first and the layers after
 * them, and reading depends on that same order.
 */
#include "fbx/geometry/geometry_base.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "fbx/geometry/content_stream.h"
#include "fbx/geometry/exact_array.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxGeometryBase)

namespace {

// Serves the callers that name the final count. SetControlPointAt goes past it and uses the
// vector's own growth, which suits adding points one at a time.
bool ResizeExactly(std::vector<FbxVector4>& points, std::size_t count,
                   const FbxBlockPrepare& prepare = nullptr) {
    return ResizeExact(points, static_cast<long long>(count), prepare);
}

// Gives the default only to a property that was not there before, so a value already held by the
// object survives unless forceSet asks for a reset. The class-defined flag is set in both cases.
template <class SetDefault>
void CreateFlagged(FbxObject* object, FbxProperty& property, const FbxDataType& type, const char* name,
                   bool forceSet, SetDefault setDefault) {
    bool found = false;
    property = FbxProperty::CreateInObject(object, type, name, "", true, &found);
    if (forceSet || !found)
        setDefault(property);
    property.ModifyFlag(FbxPropertyFlags::eClassDefined, true);
}

} // namespace

// The parent's properties are made first, then this class's five, each through CreateFlagged with
// a setter for its default: zero vectors for the box corners, true for the three switches.
void FbxGeometryBase::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    const auto zero = [](FbxProperty& p) { p.Set<FbxDouble3>(FbxDouble3(0.0, 0.0, 0.0)); };
    const auto yes = [](FbxProperty& p) { p.Set<FbxBool>(true); };
    CreateFlagged(this, BBoxMin, FbxVectorDT, "BBoxMin", forceSet, zero);
    CreateFlagged(this, BBoxMax, FbxVectorDT, "BBoxMax", forceSet, zero);
    CreateFlagged(this, PrimaryVisibility, FbxBoolDT, "Primary Visibility", forceSet, yes);
    CreateFlagged(this, CastShadow, FbxBoolDT, "Casts Shadows", forceSet, yes);
    CreateFlagged(this, ReceiveShadow, FbxBoolDT, "Receive Shadows", forceSet, yes);
}

// ---------------------------------------------------------------------------
// Control points

void FbxGeometryBase::InitControlPoints(int count) {
    // Emptying first means no old point is carried over. With 8 points, InitControlPoints(4) gives
    // four zero points, while SetControlPointCount(4) would keep the first four. A zero or
    // negative count leaves the array empty.
    ResizeExactly(controlPoints_, 0);
    if (count > 0)
        ResizeExactly(controlPoints_, static_cast<std::size_t>(count));
}

void FbxGeometryBase::SetControlPointCount(int count) {
    if (count >= 0)
        ResizeExactly(controlPoints_, static_cast<std::size_t>(count));
}

void FbxGeometryBase::SetControlPointCount(int count, const FbxBlockPrepare& prepare) {
    if (count >= 0)
        ResizeExactly(controlPoints_, static_cast<std::size_t>(count), prepare);
}

void FbxGeometryBase::SetControlPointAt(const FbxVector4& point, int index) {
    if (index < 0)
        return;
    const std::size_t at = static_cast<std::size_t>(index);
    // A gap is filled as well: with 3 points and index 5 the array grows to 6, and points 3 and 4
    // are zero until they are set.
    if (at >= controlPoints_.size()) {
        // Points set one past the end grow the array by its own rule, so
        // that filling it point by point stays linear.
        try {
            controlPoints_.resize(at + 1);
        } catch (const std::bad_alloc&) {
            // The point is dropped and the array stays as it was; the caller gets no signal other
            // than the unchanged count.
            return;
        }
    }
    controlPoints_[at] = point;
}

FbxVector4 FbxGeometryBase::GetControlPointAt(int index) const {
    return index >= 0 && index < GetControlPointsCount() ? controlPoints_[static_cast<std::size_t>(index)]
                                                         : FbxVector4(0.0, 0.0, 0.0, 0.0);
}

// An empty vector may still return a non-null data(), hence the test. The array is mutable, so a
// const geometry also hands out writable points. The pointer is valid only until a call that
// resizes or replaces the array.
FbxVector4* FbxGeometryBase::GetControlPoints() const {
    return controlPoints_.empty() ? nullptr : controlPoints_.data();
}

bool FbxGeometryBase::SetControlPoints(const FbxVector4* points, int count) {
    // A null pointer is accepted with a count of 0, which empties the array.
    if (count < 0 || (count > 0 && !points))
        return false;
    try {
        // The copy is complete before the swap, so a failed allocation keeps the old points, and
        // the source may even lie inside this geometry's own array.
        std::vector<FbxVector4>(points, points + count).swap(controlPoints_);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool FbxGeometryBase::SetControlPoints(std::vector<FbxVector4>&& points) {
    // GetControlPointsCount answers an int, so a larger array could not be counted. A refused
    // vector is left with the caller untouched, as nothing has been moved yet.
    if (points.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    controlPoints_ = std::move(points);
    return true;
}

void FbxGeometryBase::SetControlPointAndNormalAt(const FbxVector4& point, const FbxVector4& normal, int index,
                                                 bool searchNormal) {
    const FbxLayer* layer = GetLayer(0);
    // Without layer 0 neither value is stored. With a layer but no normal element, the point is
    // stored and the normal is ignored.
    if (!layer)
        return;
    SetControlPointAt(point, index);
    if (layer->GetNormals())
        SetControlPointNormalAt(normal, index, searchNormal);
}

// ---------------------------------------------------------------------------
// Normals of layer 0

void FbxGeometryBase::InitNormals(int count) {
    if (!GetLayer(0))
        CreateLayer();
    FbxLayer* layer = GetLayer(0);
    FbxLayerElementNormal* normals = layer->GetNormals();
    if (!normals) {
        normals = FbxLayerElementNormal::Create(this, "");
        if (!normals)
            return;
        layer->SetNormals(normals);
    }
    // The size is taken from the control points as they are now, so set their count before calling
    // this.
    int size = GetControlPointsCount();
    normals->SetMappingMode(FbxLayerElement::eByControlPoint);
    // With 8 control points, a count of 24 gives 24 normals mapped by polygon vertex, while 0 or 8
    // gives 8 mapped by control point.
    if (count >= 1 && count != size) {
        normals->SetMappingMode(FbxLayerElement::eByPolygonVertex);
        size = count;
    }
    // The old mode has to be tested before it is overwritten below: indices matter only to an
    // element that was not direct.
    if (normals->GetReferenceMode() != FbxLayerElement::eDirect)
        normals->GetIndexArray().Clear();
    normals->SetReferenceMode(FbxLayerElement::eDirect);
    // Clearing before the resize keeps old normals from surviving in the first places.
    normals->GetDirectArray().Clear();
    normals->GetDirectArray().Resize(size);
}

// Stores by reference mode: a direct element takes the normal at the index itself, any other mode
// takes it through the index array. Both arrays grow to reach the index.
void FbxGeometryBase::SetControlPointNormalAt(const FbxVector4& normal, int index, bool searchNormal) {
    FbxLayer* layer = GetLayer(0);
    FbxLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
    // INT_MAX is refused because index + 1, used below as the new size, would overflow.
    if (!normals || index < 0 || index == INT_MAX)
        return;
    FbxLayerElementArrayTemplate<FbxVector4>& direct = normals->GetDirectArray();
    if (normals->GetReferenceMode() == FbxLayerElement::eDirect) {
        if (index >= direct.GetCount())
            direct.Resize(index + 1);
        direct.SetAt(index, normal);
        return;
    }
    // With searchNormal an equal normal already in the array is shared, at the price of a search
    // per call; without it each call appends. With 5 normals stored, a new one lands at 5 and
    // indices[index] becomes 5. The entry used before stays, since other indices may refer to it.
    int directIndex = searchNormal ? direct.Find(normal) : -1;
    if (directIndex < 0)
        directIndex = direct.Add(normal);
    FbxLayerElementArrayTemplate<int>& indices = normals->GetIndexArray();
    if (index >= indices.GetCount())
        indices.Resize(index + 1);
    indices.SetAt(index, directIndex);
}

bool FbxGeometryBase::GetNormals(FbxLayerElementArrayTemplate<FbxVector4>** normals) const {
    const FbxLayer* layer = GetLayer(0);
    const FbxLayerElementNormal* element = layer ? layer->GetNormals() : nullptr;
    // The out pointer is optional, so a caller may ask only whether normals exist. When given, it
    // is always written, with null if there are none.
    if (normals)
        *normals = element ? &element->GetDirectArray() : nullptr;
    return element != nullptr;
}

// ---------------------------------------------------------------------------
// UV sets

FbxLayerElementUV* FbxGeometryBase::GetElementUVByName(const char* name) const {
    if (!name)
        return nullptr;
    for (int i = 0; i < GetLayerCount(); ++i) {
        const FbxLayer* layer = GetLayer(i);
        // Going over the channels is enough: the kind-6 slot repeats the first channel's UV
        // element, so reading it too would add nothing.
        for (int channel = FbxLayerElement::sTypeTextureStartIndex;
             channel <= FbxLayerElement::sTypeTextureEndIndex; ++channel)
            if (FbxLayerElementUV* uv = layer->GetUVs(channel))
                if (std::strcmp(uv->GetName(), name) == 0)
                    return uv;
    }
    return nullptr;
}

void FbxGeometryBase::GetUVSetNames(FbxStringList& names) const {
    // Earlier content of the list is discarded, so names from several geometries cannot be
    // gathered by repeated calls on one list.
    names.Clear();
    for (int i = 0; i < GetLayerCount(); ++i) {
        const FbxLayer* layer = GetLayer(i);
        for (int channel = FbxLayerElement::sTypeTextureStartIndex;
             channel <= FbxLayerElement::sTypeTextureEndIndex; ++channel)
            if (const FbxLayerElementUV* uv = layer->GetUVs(channel))
                names.Add(uv->GetName(), 0);
    }
}

// ---------------------------------------------------------------------------
// Object-level operations

FbxObject& FbxGeometryBase::Copy(const FbxObject& other) {
    // The check guards the static_cast below. If it fails, this object is returned unchanged, so
    // callers cannot tell from the result.
    if (IsCopyableFrom(&other)) {
        ParentClass::Copy(other);
        controlPoints_ = static_cast<const FbxGeometryBase&>(other).controlPoints_;
    }
    return *this;
}

void FbxGeometryBase::ContentClear() {
    ResizeExactly(controlPoints_, 0);
    ClearLayers();
}

std::size_t FbxGeometryBase::MemoryUsage() const {
    // 32 bytes is one point of four doubles. The size is counted, not the spare capacity that
    // growth may have left.
    std::size_t bytes = sizeof(*this) + 32 * controlPoints_.size();
    for (int i = 0; i < GetLayerCount(); ++i)
        bytes += GetLayer(i)->MemoryUsage();
    return bytes;
}

// Layout: point count, the points as raw memory, layer count, then each layer. Points go out in
// this machine's byte order. The first failed write ends the call.
bool FbxGeometryBase::ContentWriteTo(FbxStream& stream) const {
    if (!ContentWriteInt(stream, GetControlPointsCount()) ||
        !ContentWrite(stream, controlPoints_.data(), controlPoints_.size() * sizeof(FbxVector4)) ||
        !ContentWriteInt(stream, GetLayerCount()))
        return false;
    for (int i = 0; i < GetLayerCount(); ++i)
        if (!GetLayer(i)->ContentWriteTo(stream))
            return false;
    return true;
}

bool FbxGeometryBase::ContentReadFrom(const FbxStream& stream) {
    int32_t count = 0;
    if (!ContentReadInt(stream, count) || count < 0)
        return false;
    // Points arrive in chunks, so a count that the stream does not back
    // costs no more memory than the stream holds.
    std::vector<FbxVector4> points;
    constexpr std::size_t kChunk = 65536;
    while (points.size() < static_cast<std::size_t>(count)) {
        // A count of 100000 is read as 65536 points and then 34464. A full chunk takes 2 MiB,
        // which bounds what is allocated ahead of the data.
        const std::size_t chunk = std::min(kChunk, static_cast<std::size_t>(count) - points.size());
        const std::size_t at = points.size();
        try {
            points.resize(at + chunk);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!ContentRead(stream, &points[at], chunk * sizeof(FbxVector4)))
            return false;
    }
    // Growing by chunks can leave spare capacity, which is given back before the array is kept.
    points.shrink_to_fit();
    // Until here a failure leaves the old points alone; a failure in the layers below returns
    // false with the new points already in place.
    controlPoints_ = std::move(points);
    int32_t layers = 0;
    if (!ContentReadInt(stream, layers) || layers < 0)
        return false;
    for (int i = 0; i < layers; ++i) {
        // Existing layers are read into and missing ones are appended in turn. Layers beyond the
        // stored count are not removed, so call ContentClear first for an exact restore.
        if (!GetLayer(i))
            CreateLayer();
        if (!GetLayer(i)->ContentReadFrom(stream))
            return false;
    }
    return true;
}

} // namespace fbx
