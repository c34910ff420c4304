#pragma once
// The steps that may follow the reading of an object's legacy channels when
// the import asks to merge layers and time warps: the merge of a legacy
// node's layers, the unrolling of its rotation keys and the removal of
// redundant constant keys.
#include "fbx/core/fbx_time.h"

namespace fbx {

class FbxAnimCurveNode;
class KFCurveNode;

// Samples the node, its layers blended and its time warp applied, every
// period from start to the first sample not below stop, into the base
// tree's curves, which lose their former keys; the further layers and the
// time warp are dropped. Without keys (start after stop) the curves keep
// only the blended default values. False, nothing changed, for a node
// without layers, a period below one tick, more samples than a curve could
// hold (the sampling is bounded), or a tree whose values do not map onto
// its curves.
bool KFCurveNodeMergeLayers(KFCurveNode* node, FbxTime start, FbxTime stop, FbxTime period);

// The three rotation curves of a rotation node (children X, Y, Z) get their
// keys synchronised, then each key triple within [start, stop] is replaced by
// the triple of the same rotation nearest to the key before it, in the
// node's rotation order. False, nothing changed, for a node of another value
// type or without three curves.
bool KFCurveNodeUnrollEuler(KFCurveNode* node, FbxTime start, FbxTime stop);

// Removes, from each channel's first curve, every key whose neighbours hold
// its value where all three keys are constant or linear, so that the curve
// keeps its values everywhere. Answers the number of keys removed.
int ReduceConstantKeys(FbxAnimCurveNode* node);

} // namespace fbx
