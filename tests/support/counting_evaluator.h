#pragma once
// An evaluator for the tests of the evaluator's cache and of its users: it
// counts its evaluations and answers a node's stored local transform and a
// property's stored value. Registered under the default evaluator's class
// name, scenes make it as their evaluator.
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/scene/anim_evaluator.h"

namespace fbx {
class FbxScene;
}

namespace fbx::test {

class CountingEvaluator : public FbxAnimEvaluator {
public:
    static FbxClassId ClassId;
    FbxClassId GetClassId() const override { return ClassId; }
    static FbxObject* Allocate(FbxManager* manager, const char* name, const FbxObject* cloneSource);

    // Registers the class in the manager as "CountingEvaluator"; its
    // handle is nulled by Unregister, after the manager has gone.
    static void Register(FbxManager& manager);
    // Makes a counting evaluator named "FbxDefaultEvaluator" the scene's
    // evaluator, in place of any it has.
    static CountingEvaluator* Install(FbxScene* scene);
    static void Unregister() { ClassId = FbxClassId(); }

    int evaluations = 0;
    int lastPivotSet = -1;
    FbxAnimStack* lastContext = nullptr;

protected:
    CountingEvaluator(FbxManager* manager, const char* name) : FbxAnimEvaluator(manager, name) {}
    void EvaluateNodeTransform(FbxAnimEvalState& state, FbxNode& node, FbxTime time, FbxAnimStack* context,
                               int pivotSet, bool applyTarget) override;
    std::vector<double> EvaluatePropertyValue(FbxProperty& property, FbxTime time) override;
};

} // namespace fbx::test
