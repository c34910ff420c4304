#pragma once
// Reading back what the geometry objects hold, for the tests of this folder.
#include <string>
#include <vector>

#include "fbx/core/property.h"
#include "fbx/geometry/layer_element_array.h"

namespace geometrytest {

inline std::vector<int> Ints(const fbx::FbxLayerElementArrayTemplate<int>& array) {
    std::vector<int> values;
    for (int i = 0; i < array.GetCount(); ++i)
        values.push_back(array.GetAt(i));
    return values;
}

// The names of an enumeration property's items, in order.
inline std::vector<std::string> EnumItems(const fbx::FbxProperty& p) {
    std::vector<std::string> items;
    for (int i = 0; i < p.GetEnumCount(); ++i)
        items.push_back(p.GetEnumValue(i));
    return items;
}

} // namespace geometrytest
