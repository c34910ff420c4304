#include "fbx/scene/skeleton.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxSkeleton)

} // namespace fbx
