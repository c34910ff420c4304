#pragma once
// A manager with one scene, and nodes made in it below a parent.
#include <gtest/gtest.h>

#include "fbx/core/manager.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace transformtest {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = fbx::FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = fbx::FbxScene::Create(manager, "scene");
        ASSERT_NE(scene, nullptr);
        root = scene->GetRootNode();
    }
    void TearDown() override { manager->Destroy(); }

    // A node of the scene below the parent (the root when null).
    fbx::FbxNode* AddNode(const char* name, fbx::FbxNode* parent = nullptr) {
        fbx::FbxNode* node = fbx::FbxNode::CreateInObject(scene, name);
        (parent ? parent : root)->AddChild(node);
        return node;
    }
    static void SetTRS(fbx::FbxNode* node, const fbx::FbxDouble3& t, const fbx::FbxDouble3& r,
                       const fbx::FbxDouble3& s = fbx::FbxDouble3(1, 1, 1)) {
        node->LclTranslation.Set<fbx::FbxDouble3>(t);
        node->LclRotation.Set<fbx::FbxDouble3>(r);
        node->LclScaling.Set<fbx::FbxDouble3>(s);
    }

    fbx::FbxManager* manager = nullptr;
    fbx::FbxScene* scene = nullptr;
    fbx::FbxNode* root = nullptr;
};

} // namespace transformtest
