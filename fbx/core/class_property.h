#pragma once
// The one way a class's properties constructor makes each of its
// properties: find the child of that name or create it; on the object that
// builds the class template, or when the property is new, give it its flags
// and its default value; in every case mark it class-constructed (0x1).
// Later objects find the inherited property and keep the template's value.
#include <cstdint>
#include <initializer_list>

#include "fbx/core/fbx_object.h"

namespace fbx {

template <typename T>
FbxProperty FbxConstructClassProperty(const FbxObject& object, bool forceSet, const FbxDataType& type,
                                      const char* name, const T& defaultValue, uint32_t flags = 0) {
    bool found = false;
    FbxProperty property = FbxProperty::Create(object.RootProperty(), type, name, "", true, &found);
    if (forceSet || !found) {
        if (flags)
            property.ModifyFlag(flags, true);
        property.SetValue(&defaultValue, FbxPropertyTypeCode<T>::value, false);
    }
    property.ModifyFlag(FbxPropertyFlags::eClassDefined, true);
    return property;
}

// Enum items are added after the property is made; an item already there
// is not added twice.
inline void FbxAddEnumItems(FbxProperty& property, std::initializer_list<const char*> items) {
    for (const char* item : items)
        property.AddEnumValue(item);
}

} // namespace fbx
