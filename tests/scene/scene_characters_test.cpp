// The scene's characters, control-set plugs, character poses and generic
// nodes; the pose's own scene; and what destroying a scene takes along.
#include <gtest/gtest.h>

#include "fbx/core/manager.h"
#include "fbx/scene/carried_objects.h"
#include "fbx/scene/character_pose.h"
#include "fbx/scene/constraint.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

using namespace fbx;

namespace {

// Exercises what a scene offers for characters, control-set plugs, character poses and generic
// nodes, and how long these objects live. Creation by name returns an index, which the tests pass
// back to the matching getter to reach the object. Lifetimes are checked through the instance
// counts of the classes: a test reads the count, destroys something and compares the difference,
// so where the count is read matters. Each test gets a fresh manager and scene, and destroying the
// manager at the end releases what is left.
struct SceneCharacters : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "My Scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
};

} // namespace

TEST_F(SceneCharacters, CharactersAndPlugsAreMadeAsMembersAndFoundByIndex) {
    EXPECT_EQ(scene->CreateCharacter("first"), 0);
    EXPECT_EQ(scene->CreateCharacter("second"), 1);
    EXPECT_EQ(scene->GetCharacterCount(), 2);
    ASSERT_NE(scene->GetCharacter(1), nullptr);
    EXPECT_STREQ(scene->GetCharacter(1)->GetName(), "second");
    EXPECT_EQ(scene->GetCharacter(1)->GetScene(), scene);
    // One past the end and a negative index both give null instead of reading outside the list.
    EXPECT_EQ(scene->GetCharacter(2), nullptr);
    EXPECT_EQ(scene->GetCharacter(-1), nullptr);

    // A character is a constraint, but no other constraint counts as one.
    scene->ConnectSrcObject(FbxConstraintAim::Create(manager, "aim"));
    // The aim constraint is now a source of the scene too, but the count goes by the character
    // class and stays at two.
    EXPECT_EQ(scene->GetCharacterCount(), 2);

    // Plugs are numbered separately from characters, so the first one gets index 0 although two
    // characters exist.
    EXPECT_EQ(scene->CreateControlSetPlug("plug"), 0);
    ASSERT_NE(scene->GetControlSetPlug(0), nullptr);
    EXPECT_STREQ(scene->GetControlSetPlug(0)->GetName(), "plug");
    EXPECT_EQ(scene->GetControlSetPlug(1), nullptr);
}

TEST_F(SceneCharacters, CharacterPosesAreMadeInTheSceneAndDestroyedByIndex) {
    EXPECT_EQ(scene->CreateCharacterPose("a"), 0);
    EXPECT_EQ(scene->CreateCharacterPose("b"), 1);
    FbxCharacterPose* a = scene->GetCharacterPose(0);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->GetName(), "a");
    EXPECT_EQ(scene->GetSrcObjectCount<FbxCharacterPose>(), 2) << "each is a member once";
    EXPECT_EQ(scene->GetPoseCount(), 0) << "a character pose is no bind or rest pose";

    // The instance count tells a destroyed pose from one that was merely disconnected from the
    // scene.
    const int before = FbxCharacterPose::ClassId.GetInstanceRef();
    // With two poses the valid indices are 0 and 1, so these two values lie just outside either
    // end.
    for (int index : {-1, 2})
        scene->DestroyCharacterPose(index); // no pose there: nothing happens
    EXPECT_EQ(FbxCharacterPose::ClassId.GetInstanceRef(), before);
    scene->DestroyCharacterPose(0);
    EXPECT_EQ(FbxCharacterPose::ClassId.GetInstanceRef(), before - 1);
    // Indices are not stable: with "a" gone, "b" moves from 1 to 0, so an index held across a
    // destruction may name another pose.
    ASSERT_NE(scene->GetCharacterPose(0), nullptr);
    EXPECT_STREQ(scene->GetCharacterPose(0)->GetName(), "b");
    EXPECT_EQ(scene->GetCharacterPose(1), nullptr);
}

TEST_F(SceneCharacters, APoseSceneIsMadeOnRequestAndGoesWithItsPose) {
    FbxCharacterPose* pose = scene->GetCharacterPose(scene->CreateCharacterPose("pose"));
    ASSERT_NE(pose, nullptr);
    // FindPoseScene looks without creating, so it has to be asked before the first GetPoseScene.
    EXPECT_EQ(pose->FindPoseScene(), nullptr);
    const int documents = manager->GetDocumentCount();
    // Read before the pose's scene is made, so that after the pose is destroyed the count must be
    // back at this value.
    const int scenes = FbxScene::ClassId.GetInstanceRef();
    FbxScene* poseScene = pose->GetPoseScene();
    ASSERT_NE(poseScene, nullptr);
    // A second request returns the scene made by the first one.
    EXPECT_EQ(pose->GetPoseScene(), poseScene);
    EXPECT_STREQ(poseScene->GetName(), "pose");
    EXPECT_EQ(manager->GetDocumentCount(), documents) << "only the pose destroys its scene";
    FbxNode::CreateInObject(poseScene, "hips");

    // Read after the pose's scene and "hips" exist, so both are part of the number the later check
    // subtracts from.
    const int nodes = FbxNode::ClassId.GetInstanceRef();
    pose->Destroy();
    EXPECT_EQ(FbxScene::ClassId.GetInstanceRef(), scenes);
    // Nine nodes go with the scene: "hips", the root, and seven viewer nodes that a new scene
    // brings along.
    EXPECT_EQ(FbxNode::ClassId.GetInstanceRef(), nodes - 1 - 1 - 7) << "hips, root and viewer nodes";

    // A pose left to the manager takes its scene along when the manager goes.
    scene->GetCharacterPose(scene->CreateCharacterPose("kept"))->GetPoseScene();
}

TEST_F(SceneCharacters, GenericNodesAreFoundByTheirFirstName) {
    FbxGenericNode* first = FbxGenericNode::Create(manager, "twin");
    FbxGenericNode* second = FbxGenericNode::Create(manager, "twin");
    EXPECT_TRUE(scene->AddGenericNode(first));
    EXPECT_TRUE(scene->AddGenericNode(second));
    EXPECT_FALSE(scene->AddGenericNode(second)); // a member is not connected twice
    // Both nodes have the name "twin"; the one connected first is found.
    EXPECT_EQ(scene->GetGenericNodeByName("twin"), first);
    EXPECT_EQ(scene->GetGenericNodeByName("missing"), nullptr);
    // A node of another class with that name is no generic node.
    scene->AddNode(FbxNode::Create(manager, "plain"));
    EXPECT_EQ(scene->GetGenericNodeByName("plain"), nullptr);
}

TEST_F(SceneCharacters, DestroyingASceneTakesItsMembersButNotTheirOwnSources) {
    // Either way the members go, each destroyed without its own sources:
    // an object hanging below a member survives the scene.
    for (bool recursive : {true, false}) {
        FbxScene* doomed = FbxScene::Create(manager, "doomed");
        FbxObject* member = FbxObject::CreateInObject(doomed, "member");
        FbxObject* below = FbxObject::Create(manager, "below");
        FbxObject* witness = FbxObject::Create(manager, "witness");
        member->ConnectSrcObject(below);
        // With this link cut, "below" hangs under the member alone and is no direct member of the
        // doomed scene.
        doomed->DisconnectSrcObject(below); // it joined the scene with the member
        // The witness lies outside the scene and holds on to "below", so its link shows afterwards
        // whether the object survived.
        witness->ConnectSrcObject(below);
        doomed->CreateCharacter("character");
        // Read after the character was created, so its destruction with the scene shows as one
        // less.
        const int characters = FbxCharacter::ClassId.GetInstanceRef();
        doomed->Destroy(recursive);
        EXPECT_EQ(FbxCharacter::ClassId.GetInstanceRef(), characters - 1) << recursive;
        ASSERT_EQ(witness->GetSrcObjectCount(), 1) << recursive;
        EXPECT_EQ(witness->GetSrcObject(0), below) << recursive;
        // There were two destinations, the member and the witness; the link from the member must
        // have been removed when the member went.
        EXPECT_EQ(below->GetDstObjectCount(), 1) << "the member is gone, " << recursive;
        // Neither object belongs to the scene, so they are destroyed here before the next pass
        // makes its own pair.
        witness->Destroy();
        below->Destroy();
    }
}
