/*
 * Turns the mode names of layer elements into enum values by exact comparison, each lookup with
 * its own fallback.
 */
#include "fbx/readers/layer_element_modes.h"

#include <cstring>

namespace fbx {

FbxLayerElement::EMappingMode FbxMappingModeOfName(const char* name) {
    // Null has to be turned away before strcmp, which cannot take it.
    if (!name)
        return FbxLayerElement::eNone;
    const struct {
        const char* name;
        FbxLayerElement::EMappingMode mode;
    } kModes[] = {{"ByVertice", FbxLayerElement::eByControlPoint},
                  {"ByPolygonVertex", FbxLayerElement::eByPolygonVertex},
                  {"ByPolygon", FbxLayerElement::eByPolygon},
                  {"AllSame", FbxLayerElement::eAllSame},
                  {"ByEdge", FbxLayerElement::eByEdge}};
    for (const auto& entry : kModes)
        if (std::strcmp(name, entry.name) == 0)
            return entry.mode;
    // Case counts: "byedge" ends here too.
    return FbxLayerElement::eNone;
}

FbxLayerElement::EReferenceMode FbxReferenceModeOfName(const char* name) {
    if (name && std::strcmp(name, "Index") == 0)
        return FbxLayerElement::eIndex;
    if (name && std::strcmp(name, "IndexToDirect") == 0)
        return FbxLayerElement::eIndexToDirect;
    // The fallback is a usable mode, unlike the mapping lookup's eNone.
    return FbxLayerElement::eDirect;
}

} // namespace fbx
