/*
 * Defines the binding classes, of which the table alone adds properties here: two string
 * properties for the location of its description, relative and absolute, each with an empty class
 * default.
 */
#include "fbx/scene/binding_table.h"

#include "fbx/core/class_property.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxImplementation)
FBX_OBJECT_IMPLEMENT(FbxBindingTableBase)
FBX_OBJECT_IMPLEMENT(FbxBindingTable)
FBX_OBJECT_IMPLEMENT(FbxBindingOperator)

void FbxBindingTable::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    const FbxString empty;
    DescRelativeURL = FbxConstructClassProperty(*this, forceSet, FbxKStringDT, "DescRelativeURL", empty);
    DescAbsoluteURL = FbxConstructClassProperty(*this, forceSet, FbxKStringDT, "DescAbsoluteURL", empty);
}

} // namespace fbx
