/*
 * Defines the object classes of constraints, characters and control set plugs; the kind a
 * constraint answers is set in the header.
 */
#include "fbx/scene/constraint.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxConstraint)
FBX_OBJECT_IMPLEMENT(FbxCharacter)
FBX_OBJECT_IMPLEMENT(FbxControlSetPlug)
FBX_OBJECT_IMPLEMENT(FbxConstraintAim)
FBX_OBJECT_IMPLEMENT(FbxConstraintParent)
FBX_OBJECT_IMPLEMENT(FbxConstraintPosition)
FBX_OBJECT_IMPLEMENT(FbxConstraintRotation)
FBX_OBJECT_IMPLEMENT(FbxConstraintScale)
FBX_OBJECT_IMPLEMENT(FbxConstraintSingleChainIK)

} // namespace fbx
