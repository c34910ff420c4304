#pragma once
// Building legacy curve node trees for the tests of this folder.
#include <memory>
#include <string>
#include <vector>

#include "fbx/animation/kfcurve_node.h"
#include "tests/animation/curve_helpers.h"

namespace animtest {

using fbx::KFCurveNode;
using fbx::KFCurveNodeType;
using fbx::KFCurveNodeTypes;

struct NodeDeleter {
    void operator()(KFCurveNode* node) const { KFCurveNode::Destroy(node); }
};
using NodePtr = std::unique_ptr<KFCurveNode, NodeDeleter>;

// A leaf holding a curve with the given keys (none: a curve with only a default value).
inline KFCurveNode* Leaf(const char* name, const std::vector<KeyDef>& keys, float defaultValue = 0.0f,
                         const KFCurveNodeType* type = KFCurveNodeTypes::Number, int layerId = 0) {
    KFCurveNode* node = KFCurveNode::Create(name, type, 0, layerId);
    CurvePtr curve = MakeCurve(keys);
    curve->SetValue(defaultValue);
    node->SetCurve(curve.release());
    return node;
}

// A node with the leaves X, Y, Z (and W when four key lists are given).
inline KFCurveNode* Vector(const char* name, const KFCurveNodeType* type, int layerType,
                           const std::vector<std::vector<KeyDef>>& keys, int layerId = 0) {
    static const char* const kNames[] = {"X", "Y", "Z", "W"};
    KFCurveNode* node = KFCurveNode::Create(name, type, 0, layerId);
    for (size_t i = 0; i < keys.size() && i < 4; ++i)
        node->AddChild(Leaf(kNames[i], keys[i], 0.0f, KFCurveNodeTypes::Number, layerId));
    node->SetLayerType(layerType);
    return node;
}

// One constant-valued key list: a linear key at 0 s holding the value.
inline std::vector<KeyDef> Constant(float value) { return {KeyDef{0.0, value, kLinear}}; }

inline std::vector<double> Evaluate(KFCurveNode& node, double seconds, bool useCache = false) {
    std::vector<double> values(static_cast<size_t>(node.GetValueCount()) + 1, -12345.0);
    double* end = node.Evaluate(values.data(), Sec(seconds), nullptr, useCache);
    values.resize(static_cast<size_t>(end - values.data()));
    return values;
}

} // namespace animtest
