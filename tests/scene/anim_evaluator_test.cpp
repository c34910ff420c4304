// The evaluator's state cache: a node is evaluated when its state is new
// or out of date, when the time changes or when forced, and the context
// stack is the scene's first until another is set.
#include "fbx/scene/anim_evaluator.h"

#include <gtest/gtest.h>

#include "fbx/animation/anim_stack.h"
#include "fbx/core/manager.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "tests/support/counting_evaluator.h"

using namespace fbx;
using test::CountingEvaluator;

namespace {

struct Evaluators : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        CountingEvaluator::Register(*manager);
        scene = FbxScene::Create(manager, "scene");
        evaluator = CountingEvaluator::Install(scene);
        ASSERT_NE(evaluator, nullptr);
        // A member of the scene without a parent: the counts below are of
        // this node alone (a parent is brought up to date with its child).
        node = FbxNode::CreateInObject(scene, "node");
    }
    void TearDown() override {
        manager->Destroy();
        CountingEvaluator::Unregister();
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    CountingEvaluator* evaluator = nullptr;
    FbxNode* node = nullptr;
};

} // namespace

TEST_F(Evaluators, AStateIsEvaluatedOnlyWhenOutOfDate) {
    const FbxTime infinite(FbxTime::kInfinite);
    struct Step {
        const char* what;
        FbxTime time;
        bool force;
        bool touch; // set a property of the node before the query
        int evaluations;
    };
    const Step steps[] = {
        {"first query", infinite, false, false, 1},
        {"same time", infinite, false, false, 1},
        {"forced", infinite, true, false, 2},
        {"property set", infinite, false, true, 3},
        {"other time", FbxTime(10), false, false, 4},
        {"that time again", FbxTime(10), false, false, 4},
        {"back to infinite", infinite, false, false, 5},
    };
    for (const Step& step : steps) {
        if (step.touch)
            node->LclScaling.Set<FbxDouble3>(FbxDouble3(2, 2, 2));
        evaluator->GetNodeGlobalTransform(node, step.time, 0, false, step.force);
        EXPECT_EQ(evaluator->evaluations, step.evaluations) << step.what;
    }
    EXPECT_EQ(evaluator->GetNodeLocalScaling(node)[0], 2.0);
    EXPECT_EQ(evaluator->GetCache().GetNodeCount(), 1);
}

TEST_F(Evaluators, PositionsSkipTheSearchAndStayValid) {
    FbxNode* other = FbxNode::CreateInObject(scene, "other");
    int position = -1;
    FbxAnimEvalState* state =
        evaluator->GetNodeEvalState(other, position, FbxTime(FbxTime::kInfinite), 1, false, false);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(evaluator->lastPivotSet, 1);
    EXPECT_EQ(state->mTransform, &other->GetTransform());
    int again = position;
    EXPECT_EQ(evaluator->GetNodeEvalState(other, again, FbxTime(FbxTime::kInfinite), 1, false, false), state);
    EXPECT_EQ(evaluator->evaluations, 1);
    // The other pivot set is evaluated anew into the same state.
    EXPECT_EQ(evaluator->GetNodeEvalState(other, again, FbxTime(FbxTime::kInfinite), 0, false, false), state);
    EXPECT_EQ(evaluator->evaluations, 2);
    // A position that the cache never gave is searched for instead.
    int stale = 99;
    EXPECT_EQ(evaluator->GetNodeEvalState(other, stale, FbxTime(FbxTime::kInfinite), 0, false, false), state);
    EXPECT_EQ(stale, 0);
    int none = -1;
    EXPECT_EQ(evaluator->GetNodeEvalState(nullptr, none, FbxTime(FbxTime::kInfinite), 0, false, false),
              nullptr);
    EXPECT_TRUE(evaluator->GetNodeGlobalTransform(nullptr) == FbxAMatrix());
}

TEST_F(Evaluators, TheContextIsTheFirstStackUntilAnotherIsSet) {
    EXPECT_EQ(evaluator->GetContext(), nullptr);
    FbxAnimStack* first = FbxAnimStack::CreateInObject(scene, "first");
    FbxAnimStack* second = FbxAnimStack::CreateInObject(scene, "second");
    EXPECT_EQ(evaluator->GetContext(), first);
    evaluator->GetNodeGlobalTransform(node, FbxTime(5));
    EXPECT_EQ(evaluator->lastContext, first);
    // Another stack empties the cache: the node is evaluated anew.
    evaluator->SetContext(second);
    EXPECT_EQ(evaluator->GetCache().GetNodeCount(), 0);
    evaluator->GetNodeGlobalTransform(node, FbxTime(5));
    EXPECT_EQ(evaluator->evaluations, 2);
    EXPECT_EQ(evaluator->lastContext, second);
    evaluator->SetContext(second); // the same stack keeps the cache
    EXPECT_EQ(evaluator->GetCache().GetNodeCount(), 1);
}

TEST_F(Evaluators, ADestroyedNodeLeavesNoStateBehind) {
    evaluator->GetNodeGlobalTransform(node);
    ASSERT_EQ(evaluator->GetCache().GetNodeCount(), 1);
    node->Destroy();
    // The entry keeps its position but answers no node.
    FbxNode* later = FbxNode::CreateInObject(scene, "later");
    evaluator->GetNodeGlobalTransform(later);
    EXPECT_EQ(evaluator->GetCache().GetNodeCount(), 2);
    EXPECT_EQ(evaluator->evaluations, 2);
}
