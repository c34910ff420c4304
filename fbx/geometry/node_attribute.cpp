#include "fbx/geometry/node_attribute.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxNodeAttribute)

const char* const FbxNodeAttribute::sColor = "Color";
const FbxDouble3 FbxNodeAttribute::sDefaultColor(0.8, 0.8, 0.8);

void FbxNodeAttribute::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    bool found = false;
    Color = FbxProperty::Create(RootProperty(), FbxColorDT, sColor, "", true, &found);
    if (forceSet || !found)
        Color.Set<FbxDouble3>(sDefaultColor);
    Color.ModifyFlag(FbxPropertyFlags::eClassDefined, true);
}

} // namespace fbx
