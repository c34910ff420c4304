#include "fbx/scene/null.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxNull)

} // namespace fbx
