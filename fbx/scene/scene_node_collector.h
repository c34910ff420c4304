#pragma once
// The working record of the whole-scene conversions: nodes below a root
// and the curve nodes of their "Lcl Translation", "Lcl Rotation" and "Lcl
// Scaling" on the first layer of every animation stack of their scene, all
// in the order of gathering.
#include <vector>

#include "fbx/math/fbx_matrix.h"

namespace fbx {

class FbxAnimCurveNode;
class FbxNode;

class FbxSceneNodeCollector {
public:
    enum EMode {
        eChildren = 0,    // the root's children
        eDescendants = 1, // every node below the root
        // The nodes below the root's children that do not take their
        // parent's scaling (inherit type "Rrs", or in no scene).
        eNonInheriting = 2
    };

    ~FbxSceneNodeCollector() { Clear(); }

    // Appends the nodes that the mode selects below the root, depth first,
    // parents before children.
    void Collect(FbxNode* root, int mode);
    void Clear();

    std::vector<FbxAnimCurveNode*> mTranslationCurveNodes;
    std::vector<FbxAnimCurveNode*> mRotationCurveNodes;
    std::vector<FbxAnimCurveNode*> mScalingCurveNodes;
    std::vector<FbxNode*> mNodes;
    FbxNode* mRoot = nullptr;

private:
    void Add(FbxNode* node);
};

// Every cluster of every skin of the node's geometry gets its Transform,
// TransformLink and TransformAssociateModel matrices replaced by m * matrix.
void FbxTransformNodeClusters(FbxNode& node, const FbxAMatrix& m);

} // namespace fbx
