// Character poses of 5.x files: each pose's scene read from its "PoseScene"
// block by an importer of its own, with the options that carry only the
// skeleton, in the "SceneGenericPersistence" block and in "Objects"; and
// the bounds on how deep and how many.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fbx/core/status.h"
#include "fbx/import/io_settings.h"
#include "fbx/scene/character_pose.h"
#include "fbx/scene/node.h"
#include "tests/fbx5/fbx5_test_files.h"

using namespace fbx;
using namespace fbx::test5;

namespace {

constexpr char kCharacterOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Character";
constexpr char kTextureOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Texture";

// "Pose: "Pose::name" { Type: "CharacterPose" PoseScene { ... } }".
Record CharacterPose(const std::string& name, std::vector<Record> poseScene) {
    return Block("Pose", {S("Pose::" + name)},
                 {{"Type", {S("CharacterPose")}}, Block("PoseScene", {}, std::move(poseScene))});
}

Record Persistence(std::vector<Record> poses) {
    return Block("SceneGenericPersistence", {}, std::move(poses));
}

// The node of that name below the root of the pose's scene.
FbxNode* PoseNode(FbxCharacterPose* pose, const char* name) {
    FbxScene* scene = pose ? pose->FindPoseScene() : nullptr;
    return scene ? scene->GetRootNode()->FindChild(name, true) : nullptr;
}

} // namespace

TEST(Fbx5CharacterPoses, APoseSceneIsReadFromItsBlockWithTheSkeletonOptions) {
    const std::vector<Record> top = {
        OldModel("Body"),
        Persistence({CharacterPose("Stance",
                                   {OldModel("Hips", {{"Children", {S("Model::Knee")}}}), OldModel("Knee")}),
                     // A character pose without its scene is none.
                     Block("Pose", {S("Pose::Empty")}, {{"Type", {S("CharacterPose")}}})})};
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        SceneRead run;
        run.model.settings->SetBoolProp(kTextureOption, true);
        ASSERT_TRUE(run.Read(WriteFile("characterpose", top, encoding))) << run.Status().GetErrorString();
        ASSERT_NE(run.scene->GetCharacterPose(0), nullptr);
        EXPECT_EQ(run.scene->GetCharacterPose(1), nullptr);
        FbxCharacterPose* pose = run.scene->GetCharacterPose(0);
        EXPECT_STREQ(pose->GetName(), "Stance");
        FbxNode* hips = PoseNode(pose, "Hips");
        ASSERT_NE(hips, nullptr);
        EXPECT_EQ(PoseNode(pose, "Knee")->GetParent(), hips);
        // The skeleton stays in the pose's scene; the file's own scene keeps its models.
        EXPECT_NE(run.Node("Body"), nullptr);
        EXPECT_EQ(run.Node("Hips"), nullptr);
        EXPECT_EQ(PoseNode(pose, "Body"), nullptr);
        // The options the pose scene was read with are back as they were.
        EXPECT_TRUE(run.model.settings->GetBoolProp(kTextureOption, false));
    }
}

TEST(Fbx5CharacterPoses, TheCharacterOptionOffReadsNoCharacterPose) {
    const std::vector<Record> top = {Persistence({CharacterPose("Stance", {OldModel("Hips")})})};
    for (bool option : {true, false}) {
        SceneRead run;
        run.model.settings->SetBoolProp(kCharacterOption, option);
        ASSERT_TRUE(run.Read(WriteFile("characteroption", top, Encoding::Binary)));
        EXPECT_EQ(run.scene->GetCharacterPose(0) != nullptr, option) << option;
    }
}

TEST(Fbx5CharacterPoses, ACharacterPoseObjectHoldsAPoseSceneOfTheLaterLayout) {
    const Record pose =
        Object("Pose", "Stance", "CharacterPose",
               {Block("PoseScene", {},
                      LaterLayout({"Model"}, {Object("Model", "Hips", "Limb")},
                                  {Connections({Connect({"OO", "Model::Hips", "Model::Scene"})})}))});
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        SceneRead run;
        ASSERT_TRUE(run.Read(
            WriteFile("characterposeobject",
                      LaterLayout({"Model", "Pose"}, {Object("Model", "Body", "Limb"), pose}), encoding)))
            << run.Status().GetErrorString();
        FbxCharacterPose* stance = run.scene->GetCharacterPose(0);
        ASSERT_NE(stance, nullptr);
        EXPECT_NE(PoseNode(stance, "Hips"), nullptr);
        EXPECT_EQ(run.Find("Pose::Stance"), nullptr) << "not entered in the object map";
        EXPECT_NE(run.Find("Model::Body"), nullptr) << "the outer read's objects stay its own";
        EXPECT_EQ(run.Find("Model::Hips"), nullptr);
    }
}

TEST(Fbx5CharacterPoses, PoseScenesNestedInPoseScenesEndAtABoundedDepth) {
    // Each pose's scene holds the next pose, twenty deep.
    std::function<Record(int)> nested = [&](int depth) {
        std::vector<Record> scene = {OldModel("Level" + std::to_string(depth))};
        if (depth < 20)
            scene.push_back(Persistence({nested(depth + 1)}));
        return CharacterPose("Pose" + std::to_string(depth), std::move(scene));
    };
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        ASSERT_TRUE(run.Read(WriteFile("nested", {Persistence({nested(1)})}, encoding)));
        int depth = 0;
        for (FbxCharacterPose* pose = run.scene->GetCharacterPose(0); pose && pose->FindPoseScene();
             pose = pose->FindPoseScene()->GetCharacterPose(0)) {
            ++depth;
            EXPECT_NE(PoseNode(pose, ("Level" + std::to_string(depth)).c_str()), nullptr) << depth;
        }
        EXPECT_GE(depth, 1) << Name(encoding);
        EXPECT_LT(depth, 20) << Name(encoding);
    }
}

TEST(Fbx5CharacterPoses, ThePoseScenesOfAFileStayWithinWhatItMayDecode) {
    // Each empty pose scene takes memory out of all proportion to the few
    // bytes of its block.
    const int count = 700;
    std::vector<Record> poses;
    for (int i = 0; i < count; ++i)
        poses.push_back(CharacterPose("P" + std::to_string(i), {}));
    SceneRead run;
    ASSERT_TRUE(run.Read(WriteFile("manyposes", {Persistence(std::move(poses))}, Encoding::Binary)));
    const int made = run.scene->GetSrcObjectCount<FbxCharacterPose>();
    EXPECT_GT(made, 0);
    EXPECT_LT(made, count);
    EXPECT_NE(std::string(run.Status().GetErrorString()).find("Too many character poses"), std::string::npos)
        << run.Status().GetErrorString();
}
