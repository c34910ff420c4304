// Every import makes a new manager, which registers the classes anew: what
// the nodes look up by class must follow.
#include <gtest/gtest.h>

#include "fbx/core/manager.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace {

TEST(NodesOfLaterManagers, FindTheirChildren) {
    for (int round = 0; round < 3; ++round) {
        fbx::FbxManager* manager = fbx::FbxManager::Create();
        fbx::FbxScene* scene = fbx::FbxScene::Create(manager, "scene");
        fbx::FbxNode* child = fbx::FbxNode::CreateInObject(scene, "child");
        ASSERT_TRUE(scene->GetRootNode()->AddChild(child));
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 1) << "manager " << round;
        EXPECT_EQ(scene->GetRootNode()->GetChild(0), child) << "manager " << round;
        manager->Destroy();
    }
}

} // namespace
