#include "fbx/scene/marker.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxMarker)

} // namespace fbx
