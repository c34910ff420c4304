/*
 * Walks the graph below a root and gathers the selected nodes together with the curve nodes that
 * animate their local transforms. Collect makes the walk and hands each selected node to Add,
 * which appends to the four lists. Collect does not empty them first, so results pile up over
 * several calls until Clear.
 */
#include "fbx/scene/scene_node_collector.h"

#include <unordered_set>

#include "fbx/animation/anim_stack.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

bool TakesParentScaling(const FbxNode& node) {
    // A node in no scene counts as not taking the scaling, so the eNonInheriting mode can select
    // it.
    if (!node.GetScene())
        return false;
    int inheritType = 0;
    node.GetTransformationInheritType(inheritType);
    return inheritType != eInheritRrs;
}

} // namespace

// Forgets the pointers only; the nodes and curve nodes are not destroyed.
void FbxSceneNodeCollector::Clear() {
    mTranslationCurveNodes.clear();
    mRotationCurveNodes.clear();
    mScalingCurveNodes.clear();
    mNodes.clear();
    mRoot = nullptr;
}

// The curve lists do not run parallel to mNodes: a node whose translation is animated in two of
// three stacks adds two translation entries, and one without animation adds none. A node in no
// scene is still listed in mNodes.
void FbxSceneNodeCollector::Add(FbxNode* node) {
    mNodes.push_back(node);
    FbxScene* scene = node->GetScene();
    if (!scene)
        return;
    const int stackCount = scene->GetSrcObjectCount<FbxAnimStack>();
    for (int i = 0; i < stackCount; ++i) {
        FbxAnimStack* stack = scene->GetSrcObject<FbxAnimStack>(i);
        if (!stack)
            continue;
        const char* name = stack->GetName();
        if (FbxAnimCurveNode* t = node->LclTranslation.GetCurveNodeInStack(false, name))
            mTranslationCurveNodes.push_back(t);
        if (FbxAnimCurveNode* r = node->LclRotation.GetCurveNodeInStack(false, name))
            mRotationCurveNodes.push_back(r);
        if (FbxAnimCurveNode* s = node->LclScaling.GetCurveNodeInStack(false, name))
            mScalingCurveNodes.push_back(s);
    }
}

void FbxSceneNodeCollector::Collect(FbxNode* root, int mode) {
    // Stored before the null test, so a null root replaces the old one while the lists keep their
    // contents.
    mRoot = root;
    if (!root)
        return;
    // Depth first without recursion, children in order; a node reached a
    // second time (a malformed graph) is not visited again.
    std::vector<FbxNode*> pending;
    std::unordered_set<const FbxNode*> seen{root};
    auto pushChildren = [&](FbxNode* node) {
        // Pushed last to first, so that the first child is popped first. Marking at the push keeps
        // a node from waiting in the stack twice.
        for (int i = node->GetChildCount() - 1; i >= 0; --i) {
            FbxNode* child = node->GetChild(i);
            if (child && seen.insert(child).second)
                pending.push_back(child);
        }
    };
    const int childCount = root->GetChildCount();
    for (int c = 0; c < childCount; ++c) {
        FbxNode* child = root->GetChild(c);
        if (!child || !seen.insert(child).second)
            continue;
        if (mode == eChildren || mode == eDescendants)
            Add(child);
        // eChildren stops here, and so does an unknown mode, which adds nothing at all.
        if (mode != eDescendants && mode != eNonInheriting)
            continue;
        pushChildren(child);
        while (!pending.empty()) {
            FbxNode* node = pending.back();
            pending.pop_back();
            // The parent test leaves out a node that is reached deeper down but names the root as
            // its parent.
            if (mode == eDescendants || (!TakesParentScaling(*node) && node->GetParent() != mRoot))
                Add(node);
            // Runs for unselected nodes too: if B takes its parent's scaling and its child C does
            // not, eNonInheriting skips B and still finds C.
            pushChildren(node);
        }
    }
}

} // namespace fbx
