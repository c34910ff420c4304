/*
 * Implements the object class of a type that declares no members itself.
 */
#include "fbx/geometry/geometry_weighted_map.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxGeometryWeightedMap)

} // namespace fbx
