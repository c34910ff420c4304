#pragma once
// A map of weights between the control points of two geometries, kept as a
// source of the geometry it maps from: destroying that geometry destroys
// the map with it ("GeometryWeightedMap" objects of files).
#include "fbx/core/fbx_object.h"

namespace fbx {

class FbxGeometryWeightedMap : public FbxObject {
    FBX_OBJECT_DECLARE(FbxGeometryWeightedMap, FbxObject)
};

} // namespace fbx
