#pragma once
// The attribute of a node that is only a transform.
#include "fbx/scene/node_attribute.h"

namespace fbx {

class FbxNull : public FbxNodeAttribute {
    FBX_OBJECT_DECLARE(FbxNull, FbxNodeAttribute)
};

} // namespace fbx
