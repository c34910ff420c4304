#include "fbx/scene/node_attribute.h"

#include "fbx/scene/node.h"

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

// Counted and fetched through the view of node destinations: one mesh may
// stand under very many nodes, and each of them asks for the count.
int FbxNodeAttribute::GetNodeCount() const { return GetDstObjectCount<FbxNode>(); }

FbxNode* FbxNodeAttribute::GetNode(int index) const {
    return index < 0 ? nullptr : GetDstObject<FbxNode>(index);
}

} // namespace fbx
