#include "fbx/readers/fbx7/object_classes.h"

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

void FbxBlendShapeChannel::SetTargetShapeFullWeights(const double* values, int count) {
    if (count <= 0 || values == nullptr) {
        fullWeights_.clear();
        return;
    }
    fullWeights_.assign(values, values + count);
}

} // namespace fbx
