#pragma once
// The mapping and reference modes that the layer elements of 6.x and 7.x
// files name in "MappingInformationType" and "ReferenceInformationType".
// Names are compared exactly.
#include "fbx/geometry/layer_element.h"

namespace fbx {

// "ByVertice" (by control point), "ByPolygonVertex", "ByPolygon", "AllSame"
// and "ByEdge"; none for any other name, or null.
FbxLayerElement::EMappingMode FbxMappingModeOfName(const char* name);
// "Index" and "IndexToDirect"; direct for any other name, or null.
FbxLayerElement::EReferenceMode FbxReferenceModeOfName(const char* name);

} // namespace fbx
