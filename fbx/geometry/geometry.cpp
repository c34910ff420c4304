/*
 * Gives access to a geometry's deformers, walks the target shapes of its blend shapes, moves
 * legacy shape animation to the current properties, and keeps the pivot. Deformers are not held in
 * a member list: each lookup goes through the source connections, so an index holds only until
 * those connections change. Shape indices come from walking blend shapes, channels and targets in
 * order, and the curve repair depends on that numbering.
 */
#include "fbx/geometry/geometry.h"

#include <cstdio>
#include <new>

#include "fbx/animation/anim_curve_node.h"
#include "fbx/geometry/shape_deformers.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxGeometry)

void FbxGeometry::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    pivot_.reset();
}

void FbxGeometry::Destruct(bool recursive) {
    pivot_.reset();
    // Swapping with an empty vector gives the storage back, which clear() need not do.
    for (std::vector<FbxString>& names : legacyShapeNames_)
        std::vector<FbxString>().swap(names);
    ParentClass::Destruct(recursive);
}

// ---------------------------------------------------------------------------
// Deformers

int FbxGeometry::AddDeformer(FbxDeformer* deformer) {
    if (!deformer)
        return -1;
    // Taken before connecting, because the old count is the new deformer's index when it joins at
    // the end: with two deformers connected, the third gets 2.
    const int index = GetDeformerCount();
    return ConnectSrcObject(deformer) ? index : -1;
}

int FbxGeometry::GetDeformerCountOfType(FbxDeformer::EDeformerType type) const {
    const int count = GetSrcObjectCount<FbxDeformer>();
    // eUnknown stands for every type here, so deformers that report eUnknown themselves cannot be
    // counted separately.
    if (type == FbxDeformer::eUnknown)
        return count;
    int matching = 0;
    for (int i = 0; i < count; ++i) {
        const FbxDeformer* deformer = GetSrcObject<FbxDeformer>(i);
        if (deformer && deformer->GetDeformerType() == type)
            ++matching;
    }
    return matching;
}

FbxDeformer* FbxGeometry::GetDeformerAt(int index, FbxStatus* status) const {
    if (status)
        status->Clear();
    if (index >= 0 && index < GetDeformerCount())
        return GetSrcObject<FbxDeformer>(index);
    if (status)
        status->SetCode(FbxStatus::eIndexOutOfRange);
    return nullptr;
}

FbxDeformer* FbxGeometry::GetDeformer(int index, FbxDeformer::EDeformerType type, FbxStatus* status) const {
    if (type == FbxDeformer::eUnknown)
        return GetDeformerAt(index, status);
    if (index >= 0) {
        const int count = GetSrcObjectCount<FbxDeformer>();
        int seen = 0;
        for (int i = 0; i < count; ++i) {
            FbxDeformer* deformer = GetSrcObject<FbxDeformer>(i);
            // The order of the tests matters: seen goes up only for deformers of the wanted type.
            // With skin, blend shape, skin and index 1 for eSkin, the first skin raises seen to 1,
            // the blend shape is passed over, and the third source is returned.
            if (deformer && deformer->GetDeformerType() == type && seen++ == index) {
                if (status)
                    status->Clear();
                return deformer;
            }
        }
    }
    if (status)
        status->SetCodeMessage(FbxStatus::eFailure, "Cannot retrieve deformer");
    return nullptr;
}

// ---------------------------------------------------------------------------
// Shapes and pivot

namespace {

// Calls `visit` with every target shape of the geometry's blend shapes, in
// deformer, channel and target order, until it answers false.
template <class Visit> void ForEachTargetShape(const FbxGeometry& geometry, Visit visit) {
    // The visitor must accept a null shape: GetTargetShape's result is passed on unchecked, so an
    // empty slot still takes up a shape index.
    const int blendShapes = geometry.GetDeformerCountOfType(FbxDeformer::eBlendShape);
    for (int b = 0; b < blendShapes; ++b) {
        const FbxBlendShape* blendShape =
            FbxCast<FbxBlendShape>(geometry.GetDeformer(b, FbxDeformer::eBlendShape));
        const int channels = blendShape ? blendShape->GetBlendShapeChannelCount() : 0;
        for (int c = 0; c < channels; ++c) {
            const FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            const int targets = channel ? channel->GetTargetShapeCount() : 0;
            for (int t = 0; t < targets; ++t)
                if (!visit(channel->GetTargetShape(t)))
                    return;
        }
    }
}

} // namespace

int FbxGeometry::GetShapeCount() const {
    int count = 0;
    // Covers the same slots as ForEachTargetShape, so shape indices run from 0 to this count minus
    // 1. Two channels with 3 and 1 targets give 4.
    const int blendShapes = GetDeformerCountOfType(FbxDeformer::eBlendShape);
    for (int b = 0; b < blendShapes; ++b) {
        const FbxBlendShape* blendShape = FbxCast<FbxBlendShape>(GetDeformer(b, FbxDeformer::eBlendShape));
        const int channels = blendShape ? blendShape->GetBlendShapeChannelCount() : 0;
        for (int c = 0; c < channels; ++c)
            if (const FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c))
                count += channel->GetTargetShapeCount();
    }
    return count;
}

void FbxGeometry::ReconnectAllShapeCurves(FbxAnimLayer* layer) {
    if (!GetNode(0))
        return;
    // One walk names every shape; each repair then needs no walk of its own.
    std::vector<FbxString> names;
    // A null shape adds an empty name, which keeps names[i] in line with shape index i.
    ForEachTargetShape(*this, [&](const FbxShape* shape) {
        names.push_back(shape ? shape->GetNameAsString() : FbxString());
        return true;
    });
    for (std::size_t i = 0; i < names.size(); ++i)
        ReconnectShapeCurves(layer, static_cast<int>(i), names[i]);
}

void FbxGeometry::ReconnectShapeCurves(FbxAnimLayer* layer, int shapeIndex) {
    FbxString name;
    int seen = 0;
    ForEachTargetShape(*this, [&](const FbxShape* shape) {
        // Answering true passes over the shapes before the index; the false below ends the walk at
        // the match.
        if (seen++ != shapeIndex)
            return true;
        if (shape)
            name = shape->GetNameAsString();
        return false;
    });
    ReconnectShapeCurves(layer, shapeIndex, name);
}

void FbxGeometry::ReconnectShapeCurves(FbxAnimLayer* layer, int shapeIndex, const FbxString& shapeName) {
    if (!layer || GetAttributeType() == eMesh)
        return;
    FbxProperty shapeProperty = FindProperty(shapeName, true);
    // The target needs a curve node on this layer already; without one the legacy animation stays
    // as it is.
    FbxAnimCurveNode* target = shapeProperty.IsValid() ? shapeProperty.GetCurveNode(layer, false) : nullptr;
    if (!target)
        return;
    // For a shape "Smile" at index 0 this looks for "Smile (Shape)" first and then for "Shape 01
    // (Shape)".
    FbxProperty legacy = FindProperty(GetShapePropertyName(shapeName), true);
    if (!legacy.IsValid())
        legacy = FindProperty(GetDefaultShapePropertyName(shapeIndex), true);
    // A shape name that already ends in " (Shape)" is its own legacy name, so both lookups can
    // find one property. Going on would destroy the curve node that is meant to be kept.
    if (!legacy.IsValid() || legacy == shapeProperty)
        return;
    FbxAnimCurveNode* source = legacy.GetCurveNode(layer, false);
    if (!source || source == target)
        return;
    const int channels = source->GetChannelsCount();
    // Curves move by channel number, so the channel counts must agree; the channels' names are not
    // compared.
    if (channels > 0 && channels == target->GetChannelsCount()) {
        for (int c = 0; c < channels; ++c) {
            // The channel's curves are gathered first, so that connecting them to the target
            // cannot disturb the walk over the source by index.
            std::vector<FbxAnimCurve*> curves;
            for (int k = 0; k < source->GetCurveCount(c); ++k)
                curves.push_back(source->GetCurve(c, k));
            for (FbxAnimCurve* curve : curves)
                target->ConnectToChannel(curve, c);
        }
    }
    source->Destroy();
}

const std::vector<FbxString>& FbxGeometry::GetLegacyShapeNames(int list) const {
    // Static, because a reference to it is returned and must outlive the call.
    static const std::vector<FbxString> kNone;
    return list >= 0 && list < kLegacyShapeNameListCount ? legacyShapeNames_[static_cast<std::size_t>(list)]
                                                         : kNone;
}

FbxString FbxGeometry::GetShapePropertyName(const FbxString& shapeName) {
    static const FbxString kSuffix = " (Shape)";
    // The length test comes first so that the subtraction cannot wrap around for a name shorter
    // than the suffix.
    if (shapeName.size() >= kSuffix.size() &&
        shapeName.compare(shapeName.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
        return shapeName;
    return shapeName + kSuffix;
}

FbxString FbxGeometry::GetDefaultShapePropertyName(int index) {
    if (index < 0)
        return FbxString();
    char name[32];
    // The number starts at 1 and has at least two digits: index 0 gives "Shape 01 (Shape)", index
    // 99 gives "Shape 100 (Shape)". Even a ten-digit number makes only 24 characters, which fits
    // the buffer.
    std::snprintf(name, sizeof name, "Shape %02d (Shape)", index + 1);
    return name;
}

void FbxGeometry::SetPivot(const FbxAMatrix& pivot) {
    // An existing matrix is overwritten in place, so a pointer obtained from GetPivot stays valid
    // and sees the new value.
    if (pivot_)
        *pivot_ = pivot;
    else
        pivot_.reset(new FbxAMatrix(pivot));
}

void FbxGeometry::SetDocument(FbxDocument* document) {
    FbxDocument* current = GetDocument();
    // Going from no document to one, or from one to none, is passed on. A change from one document
    // straight to another is ignored without any report.
    if (document == current || (current && document))
        return;
    ParentClass::SetDocument(document);
}

// ---------------------------------------------------------------------------
// Copy

FbxObject& FbxGeometry::Copy(const FbxObject& other) {
    if (!IsCopyableFrom(&other))
        return *this;
    const FbxGeometry& geometry = static_cast<const FbxGeometry&>(other);
    ParentClass::Copy(other);

    // The copy's deformers are clones of the other's, never shared.
    while (FbxDeformer* deformer = GetSrcObject<FbxDeformer>(0)) {
        // Disconnecting first makes the next deformer source 0, so each pass moves the loop
        // forward. The old deformers are destroyed, not just detached, so pointers to them end
        // here.
        DisconnectSrcObject(deformer);
        deformer->Destroy();
    }
    const int count = geometry.GetDeformerCount();
    // Cloning in source order gives the copies the same relative order as the originals.
    for (int i = 0; i < count; ++i) {
        const FbxDeformer* deformer = geometry.GetSrcObject<FbxDeformer>(i);
        FbxObject* clone = deformer ? deformer->Clone(eReferenceClone, nullptr) : nullptr;
        // A clone that is not a deformer is destroyed below, since nothing would be connected to
        // it.
        if (FbxDeformer* cloned = FbxCast<FbxDeformer>(clone))
            ConnectSrcObject(cloned);
        else if (clone)
            clone->Destroy();
    }

    // A pivot already present is kept and set to the default matrix when the other has none, so
    // GetPivot does not turn null. Without one here, a matrix is allocated only if the other's
    // differs from the default; a default pivot is therefore copied as no pivot.
    if (pivot_)
        *pivot_ = geometry.pivot_ ? *geometry.pivot_ : FbxAMatrix();
    else if (geometry.pivot_ && *geometry.pivot_ != FbxAMatrix())
        pivot_.reset(new FbxAMatrix(*geometry.pivot_));
    return *this;
}

} // namespace fbx
