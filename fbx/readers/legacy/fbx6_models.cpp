// Models of 6.x files and their node attributes.
#include "fbx/core/fbx_object.h"
#include "fbx/readers/legacy/fbx6_internal.h"
#include "fbx/readers/legacy/fbx6_reader.h"

namespace fbx {

FbxObject* Fbx6NodeAttributeOf(FbxObject* /*object*/) { return nullptr; }

void FbxFormat6Reader::AddToNodeList(FbxObject* /*node*/) {}

bool FbxFormat6Reader::ReadModel(FbxObject* /*node*/, const std::string& /*subType*/) { return true; }

FbxObject* FbxFormat6Reader::ReadNodeAttribute(const std::string& /*typeName*/, const std::string& /*name*/,
                                               const std::string& /*fullName*/,
                                               FbxObject* /*referenceObject*/) {
    return nullptr;
}

} // namespace fbx
