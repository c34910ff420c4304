/*
 * Implements the deformer and sub-deformer base classes; construction turns multi-layer off in
 * both, whatever clone source is passed.
 */
#include "fbx/geometry/deformer.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxDeformer)
FBX_OBJECT_IMPLEMENT(FbxSubDeformer)

void FbxDeformer::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    multiLayer_ = false;
}

void FbxSubDeformer::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    multiLayer_ = false;
}

} // namespace fbx
