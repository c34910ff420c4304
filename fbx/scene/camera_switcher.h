#pragma once
// The attribute of a node that switches between cameras; a scene's camera settings hold one.
#include "fbx/geometry/node_attribute.h"

namespace fbx {

class FbxCameraSwitcher : public FbxNodeAttribute {
    FBX_OBJECT_DECLARE(FbxCameraSwitcher, FbxNodeAttribute)

public:
    EType GetAttributeType() const override { return eCameraSwitcher; }
};

} // namespace fbx
