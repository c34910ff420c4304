#pragma once
// A marker or effector of a motion-capture setup.
#include "fbx/scene/node_attribute.h"

namespace fbx {

class FbxMarker : public FbxNodeAttribute {
    FBX_OBJECT_DECLARE(FbxMarker, FbxNodeAttribute)

public:
    enum EType { eStandard = 0, eOptical = 1, eEffectorFK = 2, eEffectorIK = 3 };

    void SetType(EType type) { type_ = type; }
    EType GetType() const { return type_; }

private:
    EType type_ = eStandard;
};

} // namespace fbx
