/*
 * Generates the object-system definitions of the carried classes through one macro line each, then
 * defines the few methods that hold data or connections. Channels, target shapes and container
 * templates are not kept in lists of their own: lookups query the typed source connections, so an
 * index follows connection order. Only a channel's full weights sit in a separate vector, matched
 * to the target shapes by position. Classes with properties build them in ConstructProperties,
 * after the base class has built its own.
 */
#include "fbx/readers/fbx7/object_classes.h"

#include "fbx/geometry/class_property.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxShape)
FBX_OBJECT_IMPLEMENT(FbxNurbs)
FBX_OBJECT_IMPLEMENT(FbxPatch)
FBX_OBJECT_IMPLEMENT(FbxNurbsCurve)
FBX_OBJECT_IMPLEMENT(FbxTrimNurbsSurface)
FBX_OBJECT_IMPLEMENT(FbxBoundary)
FBX_OBJECT_IMPLEMENT(FbxNurbsSurface)
FBX_OBJECT_IMPLEMENT(FbxLine)
FBX_OBJECT_IMPLEMENT(FbxBlendShape)
FBX_OBJECT_IMPLEMENT(FbxVertexCacheDeformer)
FBX_OBJECT_IMPLEMENT(FbxBlendShapeChannel)
FBX_OBJECT_IMPLEMENT(FbxConstraint)
FBX_OBJECT_IMPLEMENT(FbxCharacter)
FBX_OBJECT_IMPLEMENT(FbxControlSetPlug)
FBX_OBJECT_IMPLEMENT(FbxGenericNode)
FBX_OBJECT_IMPLEMENT(FbxContainer)
FBX_OBJECT_IMPLEMENT(FbxContainerTemplate)
FBX_OBJECT_IMPLEMENT(FbxCache)
FBX_OBJECT_IMPLEMENT(FbxObjectMetaData)
FBX_OBJECT_IMPLEMENT(FbxSceneReference)
FBX_OBJECT_IMPLEMENT(FbxSelectionNode)
FBX_OBJECT_IMPLEMENT(FbxSelectionSet)
FBX_OBJECT_IMPLEMENT(FbxImplementation)
FBX_OBJECT_IMPLEMENT(FbxBindingTableBase)
FBX_OBJECT_IMPLEMENT(FbxBindingTable)
FBX_OBJECT_IMPLEMENT(FbxBindingOperator)
FBX_OBJECT_IMPLEMENT(FbxProceduralTexture)
FBX_OBJECT_IMPLEMENT(FbxConstraintAim)
FBX_OBJECT_IMPLEMENT(FbxConstraintParent)
FBX_OBJECT_IMPLEMENT(FbxConstraintPosition)
FBX_OBJECT_IMPLEMENT(FbxConstraintRotation)
FBX_OBJECT_IMPLEMENT(FbxConstraintScale)
FBX_OBJECT_IMPLEMENT(FbxConstraintSingleChainIK)
FBX_OBJECT_IMPLEMENT(FbxCachedEffect)
FBX_OBJECT_IMPLEMENT(FbxLODGroup)
FBX_OBJECT_IMPLEMENT(FbxOpticalReference)
FBX_OBJECT_IMPLEMENT(FbxCameraStereo)

void FbxShape::SetControlPointIndicesCount(int count) {
    // The test must come before the cast, since a negative int would turn into a huge size_t.
    // Going from 3 to 5 keeps three indices and adds two zeros; going from 5 to 3 drops the last
    // two.
    if (count >= 0)
        indices_.resize(static_cast<size_t>(count), 0);
}

FbxObject& FbxShape::Copy(const FbxObject& other) {
    FbxGeometryBase::Copy(other);
    // A source that is not a shape still gives its base data; the indices then stay as they were.
    if (const FbxShape* shape = FbxCast<FbxShape>(&other))
        indices_ = shape->indices_;
    return *this;
}

void FbxContainerTemplate::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    ContainerTemplatePath =
        FbxConstructClassProperty(*this, forceSet, FbxKStringDT, "containerTemplatePath", FbxString());
}

FbxContainerTemplate* FbxContainer::GetContainerTemplate() {
    if (FbxContainerTemplate* existing = GetSrcObject<FbxContainerTemplate>())
        return existing;
    FbxContainerTemplate* made = FbxContainerTemplate::Create(GetFbxManager(), GetName());
    // The connection is how later calls and Destruct find the template. One left unconnected would
    // be made again on each request and outlive the container, so it is destroyed at once.
    if (made && !ConnectSrcObject(made)) {
        made->Destroy();
        made = nullptr;
    }
    return made;
}

void FbxContainer::Destruct(bool recursive) {
    // Runs before the parent's Destruct, while the sources can still be queried. The loop ends
    // only because a destroyed template stops being a source.
    while (FbxContainerTemplate* containerTemplate = GetSrcObject<FbxContainerTemplate>())
        containerTemplate->Destroy();
    ParentClass::Destruct(recursive);
}

void FbxBindingTable::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    const FbxString empty;
    DescRelativeURL = FbxConstructClassProperty(*this, forceSet, FbxKStringDT, "DescRelativeURL", empty);
    DescAbsoluteURL = FbxConstructClassProperty(*this, forceSet, FbxKStringDT, "DescAbsoluteURL", empty);
}

void FbxBlendShapeChannel::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    DeformPercent = FbxConstructClassProperty<FbxDouble>(*this, forceSet, FbxNumberDT, "DeformPercent", 0.0,
                                                         FbxPropertyFlags::eAnimatable);
}

bool FbxBlendShapeChannel::AddTargetShape(FbxShape* shape, double fullWeight) {
    if (shape == nullptr || IsConnectedSrcObject(shape))
        return false;
    if (!ConnectSrcObject(shape))
        return false;
    // Added only after the connection succeeded, so a refused shape leaves no stray weight that
    // would shift the later ones.
    fullWeights_.push_back(fullWeight);
    return true;
}

int FbxBlendShape::GetBlendShapeChannelCount() const { return GetSrcObjectCount<FbxBlendShapeChannel>(); }

FbxBlendShapeChannel* FbxBlendShape::GetBlendShapeChannel(int index) const {
    return GetSrcObject<FbxBlendShapeChannel>(index);
}

int FbxBlendShapeChannel::GetTargetShapeCount() const { return GetSrcObjectCount<FbxShape>(); }

FbxShape* FbxBlendShapeChannel::GetTargetShape(int index) const { return GetSrcObject<FbxShape>(index); }

void FbxBlendShapeChannel::SetTargetShapeFullWeights(const double* values, int count) {
    if (count <= 0 || values == nullptr) {
        fullWeights_.clear();
        return;
    }
    // The count is not compared with the connected shapes; keeping one weight per shape is up to
    // the caller.
    fullWeights_.assign(values, values + count);
}

} // namespace fbx
