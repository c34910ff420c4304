/*
 * Answers evaluations from stored node and property values and records what the last node
 * evaluation was asked for. Register obtains the runtime class id that Install creates its
 * instance from, so Register must run first.
 */
#include "tests/support/counting_evaluator.h"

#include "fbx/core/manager.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx::test {

FbxClassId CountingEvaluator::ClassId;

FbxObject* CountingEvaluator::Allocate(FbxManager* manager, const char* name, const FbxObject* cloneSource) {
    return FinishAllocation(new CountingEvaluator(manager, name), cloneSource);
}

void CountingEvaluator::Register(FbxManager& manager) {
    ClassId = manager.RegisterRuntimeFbxClass("CountingEvaluator", FbxAnimEvaluator::ClassId, &Allocate,
                                              "AnimationEvaluator", nullptr);
}

CountingEvaluator* CountingEvaluator::Install(FbxScene* scene) {
    // Searches again after each Destroy, so that several evaluators in one scene are removed
    // before the new one is created.
    while (FbxAnimEvaluator* existing = scene->FindAnimationEvaluator())
        existing->Destroy();
    return static_cast<CountingEvaluator*>(
        scene->GetFbxManager()->CreateNewObjectFromClassId(ClassId, "FbxDefaultEvaluator", scene));
}

void CountingEvaluator::EvaluateNodeTransform(FbxAnimEvalState& state, FbxNode& node, FbxTime /*time*/,
                                              FbxAnimStack* context, int pivotSet, bool /*applyTarget*/) {
    // Counts node evaluations; property evaluations leave the counter alone.
    ++evaluations;
    lastPivotSet = pivotSet;
    lastContext = context;
    // Fills just the local translation, rotation and scaling, the same at whatever time is asked.
    state.mLT = FbxVector4(node.LclTranslation.Get<FbxDouble3>());
    state.mLR = FbxVector4(node.LclRotation.Get<FbxDouble3>());
    state.mLS = FbxVector4(node.LclScaling.Get<FbxDouble3>());
}

std::vector<double> CountingEvaluator::EvaluatePropertyValue(FbxProperty& property, FbxTime /*time*/) {
    // The three-component type gives three numbers; other types are read as one double.
    if (property.GetType() == eFbxDouble3) {
        const FbxDouble3 v = property.Get<FbxDouble3>();
        return {v[0], v[1], v[2]};
    }
    return {property.Get<FbxDouble>()};
}

} // namespace fbx::test
