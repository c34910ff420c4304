/*
 * Gives node attributes their Color property and finds the nodes that use an attribute. Nodes are
 * not stored: they are picked out of the destinations of the attribute's root property on each
 * call. The count and the indexed access apply the same filter, so indices from 0 to the count
 * less one name nodes.
 */
#include "fbx/geometry/node_attribute.h"

#include "fbx/scene/node.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxNodeAttribute)

const char* const FbxNodeAttribute::sColor = "Color";
const FbxDouble3 FbxNodeAttribute::sDefaultColor(0.8, 0.8, 0.8);

void FbxNodeAttribute::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    bool found = false;
    Color = FbxProperty::Create(RootProperty(), FbxColorDT, sColor, "", true, &found);
    // A property that existed before keeps its value unless `forceSet` asks for the default.
    if (forceSet || !found)
        Color.Set<FbxDouble3>(sDefaultColor);
    Color.ModifyFlag(FbxPropertyFlags::eClassDefined, true);
}

// A node's attributes have few destinations: the list itself is read
// rather than a filtered view of it, which each attribute would keep.
int FbxNodeAttribute::GetNodeCount() const {
    const FbxProperty& root = RootProperty();
    const int destinations = root.GetDstCount();
    int nodes = 0;
    for (int i = 0; i < destinations; ++i) {
        const FbxProperty destination = root.GetDst(i);
        // Only a connection to an object's root property stands for the object itself.
        const FbxObject* owner = destination.IsRoot() ? destination.GetFbxObject() : nullptr;
        if (owner && owner->GetRuntimeClassId().Is(FbxNode::ClassId))
            ++nodes;
    }
    return nodes;
}

FbxNode* FbxNodeAttribute::GetNode(int index) const {
    if (index < 0)
        return nullptr;
    const FbxProperty& root = RootProperty();
    const int destinations = root.GetDstCount();
    for (int i = 0; i < destinations; ++i) {
        const FbxProperty destination = root.GetDst(i);
        FbxObject* owner = destination.IsRoot() ? destination.GetFbxObject() : nullptr;
        // The index drops only on nodes, since the tests before it stop the evaluation. With
        // destinations scene, A, B and index 1, A lowers it to 0 and B is returned.
        if (owner && owner->GetRuntimeClassId().Is(FbxNode::ClassId) && index-- == 0)
            return FbxCast<FbxNode>(owner);
    }
    return nullptr;
}

} // namespace fbx
