#pragma once
// Binding tables and operators, and the implementations that hold them, which
// files hold and the import carries along.
#include "fbx/core/fbx_object.h"

namespace fbx {

class FbxImplementation : public FbxObject {
    FBX_OBJECT_DECLARE(FbxImplementation, FbxObject)
};

// The base of binding tables and operators; it has no objects of its own.
class FbxBindingTableBase : public FbxObject {
    FBX_OBJECT_DECLARE(FbxBindingTableBase, FbxObject)
};

// A binding table names the file that describes it; a video clip connected
// to its "DescAbsoluteURL" hands it the clip's file names.
class FbxBindingTable : public FbxBindingTableBase {
    FBX_OBJECT_DECLARE(FbxBindingTable, FbxBindingTableBase)
public:
    FbxProperty DescRelativeURL; // "DescRelativeURL", KString, empty
    FbxProperty DescAbsoluteURL; // "DescAbsoluteURL", KString, empty

protected:
    void ConstructProperties(bool forceSet) override;
};

class FbxBindingOperator : public FbxBindingTableBase {
    FBX_OBJECT_DECLARE(FbxBindingOperator, FbxBindingTableBase)
};

} // namespace fbx
