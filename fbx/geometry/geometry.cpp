#include "fbx/geometry/geometry.h"

#include <cstdio>
#include <new>

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxGeometry)

void FbxGeometry::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    pivot_.reset();
}

void FbxGeometry::Destruct(bool recursive) {
    pivot_.reset();
    ParentClass::Destruct(recursive);
}

// ---------------------------------------------------------------------------
// Deformers

int FbxGeometry::AddDeformer(FbxDeformer* deformer) {
    if (!deformer)
        return -1;
    const int index = GetDeformerCount();
    return ConnectSrcObject(deformer) ? index : -1;
}

int FbxGeometry::GetDeformerCountOfType(FbxDeformer::EDeformerType type) const {
    const int count = GetSrcObjectCount<FbxDeformer>();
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

FbxString FbxGeometry::GetShapePropertyName(const FbxString& shapeName) {
    static const FbxString kSuffix = " (Shape)";
    if (shapeName.size() >= kSuffix.size() &&
        shapeName.compare(shapeName.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
        return shapeName;
    return shapeName + kSuffix;
}

FbxString FbxGeometry::GetDefaultShapePropertyName(int index) {
    if (index < 0)
        return FbxString();
    char name[32];
    std::snprintf(name, sizeof name, "Shape %02d (Shape)", index + 1);
    return name;
}

void FbxGeometry::SetPivot(const FbxAMatrix& pivot) {
    if (pivot_)
        *pivot_ = pivot;
    else
        pivot_.reset(new FbxAMatrix(pivot));
}

void FbxGeometry::SetDocument(FbxDocument* document) {
    FbxDocument* current = GetDocument();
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
        DisconnectSrcObject(deformer);
        deformer->Destroy();
    }
    const int count = geometry.GetDeformerCount();
    for (int i = 0; i < count; ++i) {
        const FbxDeformer* deformer = geometry.GetSrcObject<FbxDeformer>(i);
        FbxObject* clone = deformer ? deformer->Clone(eReferenceClone, nullptr) : nullptr;
        if (FbxDeformer* cloned = FbxCast<FbxDeformer>(clone))
            ConnectSrcObject(cloned);
        else if (clone)
            clone->Destroy();
    }

    if (pivot_)
        *pivot_ = geometry.pivot_ ? *geometry.pivot_ : FbxAMatrix();
    else if (geometry.pivot_ && *geometry.pivot_ != FbxAMatrix())
        pivot_.reset(new FbxAMatrix(*geometry.pivot_));
    return *this;
}

} // namespace fbx
