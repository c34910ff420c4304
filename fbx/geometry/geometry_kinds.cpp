/*
 * Implements the object class of each kind; their own behaviour, the attribute type, sits in the
 * header.
 */
#include "fbx/geometry/geometry_kinds.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxNurbs)
FBX_OBJECT_IMPLEMENT(FbxPatch)
FBX_OBJECT_IMPLEMENT(FbxNurbsCurve)
FBX_OBJECT_IMPLEMENT(FbxTrimNurbsSurface)
FBX_OBJECT_IMPLEMENT(FbxBoundary)
FBX_OBJECT_IMPLEMENT(FbxNurbsSurface)
FBX_OBJECT_IMPLEMENT(FbxLine)

} // namespace fbx
