#pragma once
// Constraints and characters that files hold and the import carries along
// without using them, so that a file keeps its objects, ids, property values
// and connections.
#include "fbx/core/fbx_object.h"

namespace fbx {

// Constraints answer their kind: 1 position, 2 rotation, 3 scale, 4 parent,
// 5 single-chain IK, 6 aim; 0 for the others.
class FbxConstraint : public FbxObject {
    FBX_OBJECT_DECLARE(FbxConstraint, FbxObject)
public:
    enum EType {
        eUnknown = 0,
        ePosition = 1,
        eRotation = 2,
        eScale = 3,
        eParent = 4,
        eSingleChainIK = 5,
        eAim = 6
    };
    virtual EType GetConstraintType() const { return eUnknown; }
};

#define FBX_CONSTRAINT_KIND(Class, type)                                                                     \
    class Class : public FbxConstraint {                                                                     \
        FBX_OBJECT_DECLARE(Class, FbxConstraint)                                                             \
    public:                                                                                                  \
        EType GetConstraintType() const override { return type; }                                            \
    };
FBX_CONSTRAINT_KIND(FbxConstraintAim, eAim)
FBX_CONSTRAINT_KIND(FbxConstraintParent, eParent)
FBX_CONSTRAINT_KIND(FbxConstraintPosition, ePosition)
FBX_CONSTRAINT_KIND(FbxConstraintRotation, eRotation)
FBX_CONSTRAINT_KIND(FbxConstraintScale, eScale)
FBX_CONSTRAINT_KIND(FbxConstraintSingleChainIK, eSingleChainIK)
#undef FBX_CONSTRAINT_KIND

class FbxCharacter : public FbxConstraint {
    FBX_OBJECT_DECLARE(FbxCharacter, FbxConstraint)
};

class FbxControlSetPlug : public FbxObject {
    FBX_OBJECT_DECLARE(FbxControlSetPlug, FbxObject)
};

} // namespace fbx
