// The scene: its fixed members, members by class, the evaluator made on
// request, clearing and destruction, membership through connections, take
// information and records, and the global light and camera settings.
#include "fbx/scene/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/animation/anim_stack.h"
#include "fbx/core/manager.h"
#include "fbx/core/status.h"
#include "fbx/core/surface_material.h"
#include "fbx/core/take_info.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/video.h"
#include "fbx/scene/anim_evaluator.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/camera_switcher.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/node.h"
#include "tests/support/counting_evaluator.h"
#include "tests/support/self_assign.h"

using namespace fbx;

namespace {

using test::CountingEvaluator;

// Gives each test a fresh manager with one scene. The tests make further objects in that manager
// or in a scene and mostly leave them in place, since destroying the manager ends them too.
// Instance counts come from class ids shared by the whole program, so a test that checks them
// reads a baseline first and compares differences, not absolute numbers.
struct Scenes : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "My Scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override {
        // The manager goes first, so that no evaluator of the counting class is left when that
        // class is unregistered. This runs after every test, also after those that never
        // registered the class, so Unregister has to accept that case.
        manager->Destroy();
        CountingEvaluator::Unregister();
    }
    void RegisterEvaluatorClass() { CountingEvaluator::Register(*manager); }
    CountingEvaluator* InstallCountingEvaluator() {
        RegisterEvaluatorClass();
        return CountingEvaluator::Install(scene);
    }
    // Walks the scene's source connections in index order. The comparisons built on it therefore
    // check the order of the members as well as their names, and one extra member is enough to
    // fail them.
    std::vector<std::string> MemberNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < scene->GetSrcObjectCount(); ++i)
            names.push_back(scene->GetSrcObject(i)->GetName());
        return names;
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
};

// Must stay in the order of Producers() and of the expected rows in the producer camera test,
// because one index is used for all three.
const char* const kProducerNames[] = {"Producer Perspective", "Producer Front", "Producer Back",
                                      "Producer Left",        "Producer Right", "Producer Top",
                                      "Producer Bottom"};

// Collects the getters' results in the order of kProducerNames. The entries are null once the
// cameras have been destroyed, so a caller that reads through them has to check first.
std::vector<FbxCamera*> Producers(FbxSceneCameraSettings& settings) {
    return {settings.GetProducerPerspective(), settings.GetProducerFront(), settings.GetProducerBack(),
            settings.GetProducerLeft(),        settings.GetProducerRight(), settings.GetProducerTop(),
            settings.GetProducerBottom()};
}

} // namespace

TEST_F(Scenes, ANewSceneHoldsItsRootNodeAndGlobalSettings) {
    // The document info exists as well, as checked further down, but is not among these source
    // objects. The evaluator is missing because nothing has asked for it yet.
    EXPECT_EQ(MemberNames(), (std::vector<std::string>{"RootNode", "GlobalSettings"}));
    ASSERT_NE(scene->GetRootNode(), nullptr);
    EXPECT_STREQ(scene->GetRootNode()->GetName(), "RootNode");
    EXPECT_EQ(scene->GetRootNode()->GetScene(), scene);
    ASSERT_NE(scene->GetGlobalSettings(), nullptr);
    EXPECT_STREQ(scene->GetGlobalSettings()->GetName(), "GlobalSettings");
    EXPECT_NE(scene->GetDocumentInfo(), nullptr);
    EXPECT_EQ(scene->FindAnimationEvaluator(), nullptr);
    // A new scene is entered at the end of the manager's document list, so the last index finds it
    // whatever documents come before.
    EXPECT_EQ(manager->GetDocument(manager->GetDocumentCount() - 1), scene);
}

TEST_F(Scenes, ProducerCamerasAreHiddenNodesOutsideTheScene) {
    // Projection 0 is perspective and 1 is orthogonal, compared as the plain integers the property
    // stores.
    struct Row {
        int projection;
        FbxDouble3 position, up;
    };
    // Perspective comes first, then front, back, left, right, top and bottom. Index 3, the left
    // camera, thus expects x = -4000. The last two sit on the Y axis, where Y cannot serve as the
    // up direction of a view along that axis, so they use -Z.
    const Row rows[] = {
        {0, {0, 75, 300}, {0, 1, 0}},   {1, {0, 0, 4000}, {0, 1, 0}}, {1, {0, 0, -4000}, {0, 1, 0}},
        {1, {-4000, 0, 0}, {0, 1, 0}},  {1, {4000, 0, 0}, {0, 1, 0}}, {1, {0, 4000, 0}, {0, 0, -1}},
        {1, {0, -4000, 0}, {0, 0, -1}},
    };
    FbxSceneCameraSettings& settings = scene->GlobalCameraSettings();
    EXPECT_STREQ(settings.GetDefaultCamera(), "Producer Perspective");
    EXPECT_EQ(settings.GetDefaultViewingMode(), 0);
    EXPECT_EQ(settings.GetCameraSwitcher(), nullptr);
    const std::vector<FbxCamera*> cameras = Producers(settings);
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        FbxCamera* camera = cameras[i];
        ASSERT_NE(camera, nullptr) << kProducerNames[i];
        // A camera is a node attribute and is reached in a scene graph through its node. The node
        // exists here but has neither parent nor document, which keeps it out of the scene's
        // members.
        FbxNode* node = camera->GetNode(0);
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetName(), kProducerNames[i]);
        EXPECT_EQ(node->GetCamera(), camera);
        EXPECT_EQ(node->GetParent(), nullptr);
        EXPECT_EQ(node->GetDocument(), nullptr);
        // Visibility is a number and Show a flag. They are separate properties, so hiding the node
        // has to set both.
        EXPECT_EQ(node->Visibility.Get<FbxDouble>(), 0.0);
        EXPECT_FALSE(node->Show.Get<FbxBool>());
        EXPECT_EQ(camera->CameraProjectionType.Get<FbxInt>(), rows[i].projection) << kProducerNames[i];
        EXPECT_EQ(camera->Position.Get<FbxDouble3>(), rows[i].position) << kProducerNames[i];
        EXPECT_EQ(camera->UpVector.Get<FbxDouble3>(), rows[i].up) << kProducerNames[i];
        EXPECT_EQ(camera->FieldOfView.Get<FbxDouble>(), 40.0);
        // The focal length is derived from the field of view, so it is compared with the camera's
        // own conversion of 40 degrees and with a tolerance for rounding. The neighbouring values
        // are stored as given and compared exactly.
        EXPECT_DOUBLE_EQ(camera->FocalLength.Get<FbxDouble>(), camera->ComputeFocalLength(40.0));
        EXPECT_EQ(camera->NearPlane.Get<FbxDouble>(), 0.1);
        EXPECT_EQ(camera->FarPlane.Get<FbxDouble>(), 10000.0);
    }
    // Fourteen objects of the manager, none a member of the scene.
    EXPECT_EQ(scene->GetNodeCount(), 1);
}

TEST_F(Scenes, LightSettingsStartAtTheirDefaultsAndKeepTheirRanges) {
    FbxSceneLightSettings& light = scene->GlobalLightSettings();
    EXPECT_EQ(light.GetAmbientColor(), FbxColor(0.4, 0.4, 0.4, 0.0));
    EXPECT_FALSE(light.GetFogEnable());
    EXPECT_EQ(light.GetFogColor(), FbxColor(1, 1, 1, 0));
    EXPECT_EQ(light.GetFogMode(), 0);
    EXPECT_EQ(light.GetFogStart(), 0.3);
    EXPECT_EQ(light.GetFogEnd(), 1000.0);
    EXPECT_EQ(light.GetFogDensity(), 0.002);
    EXPECT_FALSE(light.GetShadowEnable());
    EXPECT_EQ(light.GetShadowIntensity(), 0.0);
    EXPECT_EQ(light.GetShadowPlaneCount(), 0);

    // Pairs a setter with its getter through member pointers, so one loop can check what is stored
    // for each value passed in.
    struct Case {
        void (FbxSceneLightSettings::*set)(double);
        double (FbxSceneLightSettings::*get)() const;
        double value, stored;
    };
    // The rows run in order on one object and build on each other. Fog start is held between 0 and
    // the fog end, still 1000 here, so 2000 becomes 1000 and -1 becomes 0. The third row puts the
    // start back to 0.3, which is then the lower bound of the end: 0.1 is raised to 0.3, while 500
    // stays. Shadow intensity is held between 0 and 300.
    const Case cases[] = {
        {&FbxSceneLightSettings::SetFogStart, &FbxSceneLightSettings::GetFogStart, 2000, 1000},
        {&FbxSceneLightSettings::SetFogStart, &FbxSceneLightSettings::GetFogStart, -1, 0},
        {&FbxSceneLightSettings::SetFogStart, &FbxSceneLightSettings::GetFogStart, 0.3, 0.3},
        {&FbxSceneLightSettings::SetFogEnd, &FbxSceneLightSettings::GetFogEnd, 0.1, 0.3},
        {&FbxSceneLightSettings::SetFogEnd, &FbxSceneLightSettings::GetFogEnd, 500, 500},
        {&FbxSceneLightSettings::SetShadowIntensity, &FbxSceneLightSettings::GetShadowIntensity, 500, 300},
        {&FbxSceneLightSettings::SetShadowIntensity, &FbxSceneLightSettings::GetShadowIntensity, -2, 0},
        {&FbxSceneLightSettings::SetShadowIntensity, &FbxSceneLightSettings::GetShadowIntensity, 12, 12},
    };
    for (const Case& c : cases) {
        (light.*c.set)(c.value);
        EXPECT_EQ((light.*c.get)(), c.stored) << c.value;
    }
    // Each channel is clamped to 0..1 by itself, alpha included: 2 becomes 1, -1 becomes 0, 0.5
    // stays and 3 becomes 1.
    light.SetAmbientColor(FbxColor(2, -1, 0.5, 3));
    EXPECT_EQ(light.GetAmbientColor(), FbxColor(1, 0, 0.5, 1));
}

TEST_F(Scenes, LightSettingsAssignmentReplacesThePlanes) {
    // The target starts with more planes than the source, so an assignment that only overwrote or
    // appended would leave a count of 5 or 8 instead of 3.
    FbxSceneLightSettings five, three;
    for (int i = 0; i < 5; ++i)
        five.AddShadowPlane(FbxSceneShadowPlane());
    for (int i = 0; i < 3; ++i) {
        FbxSceneShadowPlane plane;
        // The middle plane is disabled and the x origin equals the index, which makes a lost,
        // repeated or reordered plane visible after the copy.
        plane.mEnable = i != 1;
        plane.mOrigin = FbxVector4(i, 0, 0, 0);
        three.AddShadowPlane(plane);
    }
    three.SetFogDensity(0.5);
    five = three;
    ASSERT_EQ(five.GetShadowPlaneCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(five.GetShadowPlane(i)->mEnable, i != 1);
        EXPECT_EQ(five.GetShadowPlane(i)->mOrigin[0], i);
    }
    // An index equal to the count is past the end and gives null, so none of the two surplus
    // planes can still be reached.
    EXPECT_EQ(five.GetShadowPlane(3), nullptr);
    EXPECT_EQ(five.GetFogDensity(), 0.5);
    const FbxSceneShadowPlane fresh;
    EXPECT_TRUE(fresh.mEnable);
    EXPECT_EQ(fresh.mNormal[1], 1.0);
    // Assigning to itself must not empty the plane list before copying from it; the three planes
    // have to survive.
    testsupport::SelfAssign(five);
    EXPECT_EQ(five.GetShadowPlaneCount(), 3);
    five.Reset();
    EXPECT_EQ(five.GetShadowPlaneCount(), 0);
}

TEST_F(Scenes, TheDefaultCameraIsAProducerTheSwitcherOrANodeOfTheScene) {
    // This node has no camera attribute and its name is still accepted below: a node of the scene
    // with that name is enough. The other node belongs to the manager alone and is refused.
    FbxNode::CreateInObject(scene, "Shot");
    FbxNode::Create(manager, "Elsewhere");
    struct Case {
        const char* name;
        bool accepted;
        int code;
    };
    // Code 1 reports a name that matches nothing, code 3 an empty or null name. Matching is
    // case-sensitive, so "producer top" is refused although "Producer Top" is accepted. The
    // switcher's name is accepted even while no switcher is held.
    const Case cases[] = {
        {"Producer Top", true, 0},  {"Camera Switcher", true, 0}, {"Shot", true, 0},
        {"producer top", false, 1}, {"Elsewhere", false, 1},      {"", false, 3},
        {nullptr, false, 3},
    };
    FbxSceneCameraSettings& settings = scene->GlobalCameraSettings();
    for (const Case& c : cases) {
        // A string copy, not the returned pointer, so that the old name can still be compared
        // after the call. A refused name must leave the previous default camera in place.
        const std::string before = settings.GetDefaultCamera();
        FbxStatus status;
        // Starts from a failure, so that code 0 in the accepted rows proves the call resets the
        // status instead of leaving it untouched.
        status.SetCode(FbxStatus::eFailure);
        EXPECT_EQ(settings.SetDefaultCamera(c.name, &status), c.accepted) << (c.name ? c.name : "null");
        EXPECT_EQ(status.GetCode(), c.code) << (c.name ? c.name : "null");
        EXPECT_EQ(settings.GetDefaultCamera(), c.accepted ? std::string(c.name) : before);
    }
    // The status argument may be left out; the result alone then tells of the refusal.
    EXPECT_FALSE(settings.SetDefaultCamera("Elsewhere"));
}

TEST_F(Scenes, ProducerCamerasTakeCopiesAndAssignments) {
    FbxSceneCameraSettings& settings = scene->GlobalCameraSettings();
    FbxCamera* fileCamera = FbxCamera::Create(manager, "file");
    fileCamera->Position.Set<FbxDouble3>(FbxDouble3(1, 2, 3));
    EXPECT_TRUE(settings.CopyProducerCamera("Producer Left", fileCamera));
    EXPECT_EQ(settings.GetProducerLeft()->Position.Get<FbxDouble3>(), FbxDouble3(1, 2, 3));
    // The switcher's name is valid as a default camera but names no producer camera, so there is
    // nothing to copy into. A null source and an empty name are refused too.
    EXPECT_FALSE(settings.CopyProducerCamera("Camera Switcher", fileCamera));
    EXPECT_FALSE(settings.CopyProducerCamera("Producer Left", nullptr));
    EXPECT_FALSE(settings.CopyProducerCamera("", fileCamera));

    FbxScene* other = FbxScene::Create(manager, "other");
    FbxSceneCameraSettings& target = other->GlobalCameraSettings();
    FbxCameraSwitcher* switcher = FbxCameraSwitcher::Create(manager, "switcher");
    FbxNode::Create(manager, "switcher node")->SetNodeAttribute(switcher);
    // Only the target gets a switcher; the source holds none. This shows below that assignment
    // leaves the target's switcher alone instead of replacing it with null.
    target.SetCameraSwitcher(switcher);
    settings.SetDefaultCamera("Producer Top");
    settings.SetDefaultViewingMode(2);
    // Assignment copies the contents of the cameras, not their pointers. Both scenes end with the
    // left camera at (1, 2, 3), yet each still has its own camera object, so neither scene depends
    // on the other's lifetime for it.
    target = settings;
    EXPECT_STREQ(target.GetDefaultCamera(), "Producer Top");
    EXPECT_EQ(target.GetDefaultViewingMode(), 2);
    EXPECT_EQ(target.GetProducerLeft()->Position.Get<FbxDouble3>(), FbxDouble3(1, 2, 3));
    EXPECT_NE(target.GetProducerLeft(), settings.GetProducerLeft());
    EXPECT_EQ(target.GetCameraSwitcher(), switcher);

    // Reset brings every camera back; the switcher stays.
    target.Reset();
    EXPECT_EQ(target.GetProducerLeft()->Position.Get<FbxDouble3>(), FbxDouble3(-4000, 0, 0));
    EXPECT_EQ(target.GetCameraSwitcher(), switcher);
}

TEST_F(Scenes, TheSwitcherHeldIsReplacedOnlyByAnother) {
    FbxSceneCameraSettings& settings = scene->GlobalCameraSettings();
    FbxCameraSwitcher* first = FbxCameraSwitcher::Create(manager, "first");
    FbxNode* firstNode = FbxNode::Create(manager, "first node");
    firstNode->SetNodeAttribute(first);
    settings.SetCameraSwitcher(first);
    // The baselines are read while the first switcher is already held, so they include that
    // switcher and its node.
    const int switchers = FbxCameraSwitcher::ClassId.GetInstanceRef();
    const int nodes = FbxNode::ClassId.GetInstanceRef();

    settings.SetCameraSwitcher(first); // the one held: nothing changes
    EXPECT_EQ(settings.GetCameraSwitcher(), first);
    EXPECT_EQ(FbxCameraSwitcher::ClassId.GetInstanceRef(), switchers);
    EXPECT_EQ(first->GetNode(0), firstNode);

    FbxCameraSwitcher* second = FbxCameraSwitcher::Create(manager, "second");
    // One switcher was made and one destroyed, so the switcher count returns to its baseline,
    // while the node count drops by one because the second switcher has no node of its own.
    settings.SetCameraSwitcher(second); // the first goes with its node
    EXPECT_EQ(settings.GetCameraSwitcher(), second);
    EXPECT_EQ(FbxCameraSwitcher::ClassId.GetInstanceRef(), switchers);
    EXPECT_EQ(FbxNode::ClassId.GetInstanceRef(), nodes - 1);
    // The count stays the same after this call, which shows that the second switcher still exists
    // and that the settings have merely dropped their pointer.
    settings.SetCameraSwitcher(nullptr); // a switcher without node is only let go
    EXPECT_EQ(settings.GetCameraSwitcher(), nullptr);
    EXPECT_EQ(FbxCameraSwitcher::ClassId.GetInstanceRef(), switchers);
}

TEST_F(Scenes, DestroyingTheProducerCamerasTwiceDoesNothingMore) {
    FbxSceneCameraSettings& settings = scene->GlobalCameraSettings();
    const int cameras = FbxCamera::ClassId.GetInstanceRef();
    const int nodes = FbxNode::ClassId.GetInstanceRef();
    // Seven cameras and their seven nodes go together. The getters have to give null afterwards,
    // which also lets the second call find nothing left to destroy.
    settings.DestroyProducerCameras();
    EXPECT_EQ(FbxCamera::ClassId.GetInstanceRef(), cameras - 7);
    EXPECT_EQ(FbxNode::ClassId.GetInstanceRef(), nodes - 7);
    settings.DestroyProducerCameras();
    EXPECT_EQ(FbxCamera::ClassId.GetInstanceRef(), cameras - 7);
    for (FbxCamera* camera : Producers(settings))
        EXPECT_EQ(camera, nullptr);
    // Reset has to cope with missing cameras: it still restores the default camera's name when
    // there is no camera object to bring back.
    settings.Reset();
    EXPECT_STREQ(settings.GetDefaultCamera(), "Producer Perspective");
}

TEST_F(Scenes, MembersByClass) {
    // Two materials share a name on purpose. A lookup by name gives the first one in member order,
    // so m0 is found until it is removed, and then m1.
    FbxSurfaceMaterial* m0 = FbxSurfaceMaterial::Create(manager, "shared name");
    FbxSurfaceMaterial* m1 = FbxSurfaceMaterial::Create(manager, "shared name");
    FbxFileTexture* texture = FbxFileTexture::Create(manager, "texture");
    FbxMesh* mesh = FbxMesh::Create(manager, "mesh");
    FbxNode* node = FbxNode::Create(manager, "node");
    FbxVideo* video = FbxVideo::Create(manager, "video");
    EXPECT_TRUE(scene->AddMaterial(m0));
    EXPECT_TRUE(scene->AddMaterial(m1));
    EXPECT_FALSE(scene->AddMaterial(m1)); // a member is not connected twice
    EXPECT_TRUE(scene->AddTexture(texture));
    EXPECT_TRUE(scene->AddGeometry(mesh));
    EXPECT_TRUE(scene->AddNode(node));
    EXPECT_TRUE(scene->AddVideo(video));

    EXPECT_EQ(scene->GetMaterialCount(), 2);
    EXPECT_EQ(scene->GetMaterial(1), m1);
    // With two materials the valid indexes are 0 and 1. Both the count itself and a negative index
    // give null instead of reading outside the list.
    EXPECT_EQ(scene->GetMaterial(2), nullptr);
    EXPECT_EQ(scene->GetMaterial(-1), nullptr);
    EXPECT_EQ(scene->GetMaterialByName("shared name"), m0);
    EXPECT_EQ(scene->GetMaterialByName("missing"), nullptr);
    EXPECT_EQ(scene->GetTextureCount(), 1);
    EXPECT_EQ(scene->GetTextureByName("texture"), texture);
    EXPECT_EQ(scene->GetGeometryCount(), 1);
    EXPECT_EQ(scene->GetGeometry(0), mesh);
    EXPECT_EQ(scene->GetNodeCount(), 2); // with the root node
    EXPECT_EQ(scene->GetNode(1), node);
    // Adding the mesh to the scene also makes the scene its document, not just the source of a
    // connection.
    EXPECT_EQ(mesh->GetScene(), scene);

    EXPECT_TRUE(scene->RemoveTexture(texture));
    EXPECT_EQ(scene->GetTextureCount(), 0);
    EXPECT_TRUE(scene->RemoveMaterial(m0));
    EXPECT_EQ(scene->GetMaterialByName("shared name"), m1);
}

TEST_F(Scenes, ObjectsJoinTheSceneThroughTheirConnections) {
    // A node made in the scene is a member; a node added below it joins,
    // and takes along its attribute and its target.
    FbxNode* parent = FbxNode::CreateInObject(scene, "parent");
    scene->GetRootNode()->AddChild(parent);
    FbxNode* child = FbxNode::Create(manager, "child");
    FbxMesh* mesh = FbxMesh::Create(manager, "mesh");
    FbxNode* target = FbxNode::Create(manager, "target");
    // The mesh and the target are attached while the child is still outside any scene. Joining
    // must therefore pass membership on to what was connected earlier, not just to objects
    // attached later.
    child->SetNodeAttribute(mesh);
    child->SetTarget(target);
    EXPECT_EQ(child->GetScene(), nullptr);
    parent->AddChild(child);
    // Membership is checked in three ways, because the owning document, the connection to a scene
    // and the root of the document chain have to agree for each object.
    for (FbxObject* object :
         {static_cast<FbxObject*>(child), static_cast<FbxObject*>(mesh), static_cast<FbxObject*>(target)}) {
        EXPECT_EQ(object->GetScene(), scene) << object->GetName();
        EXPECT_EQ(object->GetDstScene(0), scene) << object->GetName();
        EXPECT_EQ(object->GetRootDocument(), scene) << object->GetName();
    }
    // The four nodes are the root, parent, child and target. The producers' nodes are not counted.
    EXPECT_EQ(scene->GetNodeCount(), 4);
    EXPECT_EQ(scene->GetGeometryCount(), 1);
    // A second scene does not take a member of the first.
    FbxScene* second = FbxScene::Create(manager, "second");
    // Adding the child below another scene's root does not change the scene it belongs to, and it
    // gains no second scene connection: index 1 stays null.
    second->GetRootNode()->AddChild(child);
    EXPECT_EQ(child->GetScene(), scene);
    EXPECT_EQ(child->GetDstScene(1), nullptr);
    EXPECT_EQ(child->GetDstScene(-1), nullptr);
}

TEST_F(Scenes, TheEvaluatorIsMadeOnTheFirstRequest) {
    EXPECT_EQ(scene->GetSrcObjectCount(), 2);
    // The manager has to know the counting class before an object can be made from its class id,
    // as is done further down for the second scene.
    RegisterEvaluatorClass();
    FbxAnimEvaluator* evaluator = scene->GetAnimationEvaluator();
    ASSERT_NE(evaluator, nullptr);
    EXPECT_STREQ(evaluator->GetName(), "FbxDefaultEvaluator");
    EXPECT_EQ(evaluator->GetScene(), scene);
    EXPECT_EQ(scene->GetAnimationEvaluator(), evaluator);
    // Two requests have been made by now, and still there is one evaluator among the members.
    EXPECT_EQ(scene->GetSrcObjectCount(FbxCriteria::ObjectType(FbxAnimEvaluator::ClassId)), 1);
    // A scene that holds an evaluator already keeps it.
    FbxScene* other = FbxScene::Create(manager, "other");
    // Made directly as a member of the other scene, without a request to it. The request that
    // follows must find this object among the members rather than make a second evaluator beside
    // it.
    FbxObject* held = manager->CreateNewObjectFromClassId(CountingEvaluator::ClassId, "held", other);
    EXPECT_EQ(other->GetAnimationEvaluator(), held);
    // Destroyed, it is forgotten and made anew.
    evaluator->Destroy();
    // The new evaluator is not compared with the old pointer, as it may be given the same address.
    // The member count shows that exactly one exists.
    FbxAnimEvaluator* again = scene->GetAnimationEvaluator();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(scene->GetSrcObjectCount(FbxCriteria::ObjectType(FbxAnimEvaluator::ClassId)), 1);
}

TEST_F(Scenes, APropertySetOnANodeOfTheSceneMarksItOutOfDate) {
    FbxNode* node = FbxNode::CreateInObject(scene, "node");
    FbxNode* outside = FbxNode::Create(manager, "outside");
    FbxScene* quiet = FbxScene::Create(manager, "quiet");
    // This node belongs to no scene, so setting its property must not cause an evaluator to be
    // made in a scene that happens to exist.
    outside->LclTranslation.Set<FbxDouble3>(FbxDouble3(1, 1, 1));
    EXPECT_EQ(quiet->FindAnimationEvaluator(), nullptr);

    EXPECT_EQ(scene->FindAnimationEvaluator(), nullptr);
    node->LclTranslation.Set<FbxDouble3>(FbxDouble3(1, 2, 3)); // makes the evaluator
    FbxAnimEvaluator* evaluator = scene->FindAnimationEvaluator();
    ASSERT_NE(evaluator, nullptr);

    // The first read computes the value and the second takes the stored result, so the evaluation
    // count stays at 1. After the next set the stored result is out of date, and one more read
    // raises the count to 2.
    EXPECT_EQ(evaluator->GetNodeLocalTranslation(node)[1], 2.0);
    EXPECT_EQ(evaluator->GetNodeLocalTranslation(node)[1], 2.0);
    EXPECT_EQ(evaluator->GetEvaluationCount(), 1u);
    node->LclTranslation.Set<FbxDouble3>(FbxDouble3(4, 5, 6));
    EXPECT_EQ(evaluator->GetNodeLocalTranslation(node)[1], 5.0);
    EXPECT_EQ(evaluator->GetEvaluationCount(), 2u);
}

TEST_F(Scenes, ClearKeepsTheRootNodeAndMakesNewGlobalSettings) {
    RegisterEvaluatorClass();
    FbxNode* root = scene->GetRootNode();
    // Changed from the default so that the centimetres expected after clearing can only come from
    // new settings.
    scene->GetGlobalSettings()->SetSystemUnit(FbxSystemUnit::Meter);
    // Clearing replaces the settings object: one is destroyed and one made, so this count must be
    // the same afterwards.
    const int settingsObjects = FbxGlobalSettings::ClassId.GetInstanceRef();
    FbxNode* child = FbxNode::CreateInObject(scene, "child");
    root->AddChild(child);
    child->AddChild(FbxNode::CreateInObject(scene, "grandchild"));
    // The stack has to exist before the take information is set, because SetTakeInfo refuses a
    // name without a stack in the scene.
    FbxAnimStack::CreateInObject(scene, "Take 001");
    FbxTakeInfo take;
    take.mName = "Take 001";
    ASSERT_TRUE(scene->SetTakeInfo(take));
    FbxSceneTakeRecord* record = scene->AddTakeRecord("Take 001");
    scene->ActiveAnimStackName.Set<FbxString>("Take 001");
    scene->GlobalLightSettings().SetFogEnable(true);
    scene->GlobalCameraSettings().SetDefaultViewingMode(3);
    ASSERT_NE(scene->GetAnimationEvaluator(), nullptr);
    const int nodes = FbxNode::ClassId.GetInstanceRef();

    scene->Clear();
    EXPECT_EQ(scene->GetRootNode(), root);
    EXPECT_EQ(root->GetChildCount(), 0);
    // Just the child and grandchild are gone. The root node is the same object as before, and the
    // producers' nodes are kept.
    EXPECT_EQ(FbxNode::ClassId.GetInstanceRef(), nodes - 2);
    ASSERT_NE(scene->GetGlobalSettings(), nullptr);
    EXPECT_EQ(scene->GetGlobalSettings()->GetSystemUnit(), FbxSystemUnit::Centimeter);
    EXPECT_EQ(FbxGlobalSettings::ClassId.GetInstanceRef(), settingsObjects);
    EXPECT_EQ(MemberNames(), (std::vector<std::string>{"RootNode", "GlobalSettings"}));
    // Unlike the global settings, the document info is not made anew, so callers have to expect
    // null after clearing.
    EXPECT_EQ(scene->GetDocumentInfo(), nullptr);
    EXPECT_EQ(scene->GetTakeInfo("Take 001"), nullptr);
    EXPECT_EQ(scene->ActiveAnimStackName.Get<FbxString>(), "");
    EXPECT_FALSE(scene->GlobalLightSettings().GetFogEnable());
    EXPECT_EQ(scene->GlobalCameraSettings().GetDefaultViewingMode(), 0);
    // Take records outlive clearing, unlike take information: asking for the same name gives the
    // same record, so a pointer to it stays usable.
    EXPECT_EQ(scene->AddTakeRecord("Take 001"), record);
    // The evaluator is made anew on the next request.
    EXPECT_EQ(scene->FindAnimationEvaluator(), nullptr);
    EXPECT_NE(scene->GetAnimationEvaluator(), nullptr);
}

TEST_F(Scenes, DestroyingTheSceneDestroysEverythingItHolds) {
    FbxScene* doomed = FbxScene::Create(manager, "doomed");
    FbxNode* parent = FbxNode::CreateInObject(doomed, "parent");
    doomed->GetRootNode()->AddChild(parent);
    parent->SetNodeAttribute(FbxMesh::CreateInObject(doomed, "mesh"));
    parent->AddMaterial(FbxSurfaceMaterial::CreateInObject(doomed, "material"));
    // The counts are taken after the second scene is complete and include the fixture's own scene.
    // The differences below thus belong to the doomed scene alone: its root, its parent node and
    // its seven producers.
    const int nodes = FbxNode::ClassId.GetInstanceRef();
    const int meshes = FbxMesh::ClassId.GetInstanceRef();
    const int cameras = FbxCamera::ClassId.GetInstanceRef();
    const int materials = FbxSurfaceMaterial::ClassId.GetInstanceRef();
    const int documents = manager->GetDocumentCount();
    doomed->Destroy();
    EXPECT_EQ(FbxNode::ClassId.GetInstanceRef(), nodes - 2 - 7); // the producers' nodes too
    EXPECT_EQ(FbxMesh::ClassId.GetInstanceRef(), meshes - 1);
    EXPECT_EQ(FbxCamera::ClassId.GetInstanceRef(), cameras - 7);
    EXPECT_EQ(FbxSurfaceMaterial::ClassId.GetInstanceRef(), materials - 1);
    EXPECT_EQ(manager->GetDocumentCount(), documents - 1);
}

TEST_F(Scenes, TakeInformationIsStoredForTheStacksOfTheScene) {
    FbxTakeInfo take;
    take.mName = "Walk";
    take.mDescription = "first";
    // The two spans differ at both ends, so a mix-up of local and reference times would show in
    // the stack.
    take.mLocalTimeSpan = FbxTimeSpan(FbxTime(10), FbxTime(20));
    take.mReferenceTimeSpan = FbxTimeSpan(FbxTime(5), FbxTime(25));
    EXPECT_FALSE(scene->SetTakeInfo(take)); // no stack of that name
    EXPECT_EQ(scene->GetTakeInfo("Walk"), nullptr);

    FbxAnimStack* walk = FbxAnimStack::CreateInObject(scene, "Walk");
    FbxAnimStack::CreateInObject(scene, "Run");
    ASSERT_TRUE(scene->SetTakeInfo(take));
    ASSERT_NE(scene->GetTakeInfo("Walk"), nullptr);
    EXPECT_EQ(scene->GetTakeInfo("walk"), nullptr);
    // Setting the information also writes the description and both time spans into the stack of
    // that name. The record and the stack therefore have to be kept in step, as the second call
    // checks again.
    EXPECT_EQ(walk->Description.Get<FbxString>(), "first");
    EXPECT_EQ(walk->GetLocalTimeSpan(), take.mLocalTimeSpan);
    EXPECT_EQ(walk->GetReferenceTimeSpan(), take.mReferenceTimeSpan);

    take.mDescription = "second";
    ASSERT_TRUE(scene->SetTakeInfo(take));
    EXPECT_EQ(scene->GetTakeInfo("Walk")->mDescription, "second");
    EXPECT_EQ(walk->Description.Get<FbxString>(), "second");

    // A record renamed through the pointer handed out is found by its new name.
    scene->GetTakeInfo("Walk")->mName = "Run";
    EXPECT_EQ(scene->GetTakeInfo("Walk"), nullptr);
    ASSERT_NE(scene->GetTakeInfo("Run"), nullptr);
    EXPECT_EQ(scene->GetTakeInfo("Run")->mDescription, "second");
    // The renamed record is now the one for this stack, so setting "Run" updates it rather than
    // leaving the description at "second".
    take.mName = "Run";
    take.mDescription = "third";
    ASSERT_TRUE(scene->SetTakeInfo(take));
    EXPECT_EQ(scene->GetTakeInfo("Run")->mDescription, "third");

    // The array starts with an unrelated entry to show that it is emptied before it is filled. The
    // names then come in the order in which the stacks were made.
    std::vector<FbxString> names{"stale"};
    scene->GetAnimStackNameArray(names);
    EXPECT_EQ(names, (std::vector<FbxString>{"Walk", "Run"}));
    EXPECT_TRUE(scene->HasAnimStackNamed("Run"));
    EXPECT_FALSE(scene->HasAnimStackNamed("run"));
    EXPECT_FALSE(scene->HasAnimStackNamed(nullptr));
}

TEST_F(Scenes, TakeRecordsAreSharedByTakeNameAndSortedById) {
    FbxSceneTakeRecord* walk = scene->AddTakeRecord("Walk");
    EXPECT_EQ(scene->AddTakeRecord("Walk"), walk);
    EXPECT_NE(scene->AddTakeRecord("Run"), walk);
    // The values are told apart by address; their contents play no part. The record stores the
    // pointers it is given, so what they point to must live as long as it is looked up.
    int a = 0, b = 0, c = 0;
    walk->Insert(7, &a);
    walk->Insert(3, &b);
    // The order becomes 3 with b, 7 with c, 7 with a. Find gives the first entry of an id, so the
    // latest insert hides the earlier one, which index 2 still reaches.
    walk->Insert(7, &c); // before the entry of the same id
    ASSERT_EQ(walk->GetCount(), 3);
    EXPECT_EQ(walk->Find(7), &c);
    EXPECT_EQ(walk->Find(3), &b);
    EXPECT_EQ(walk->Find(5), nullptr);
    EXPECT_EQ(walk->GetIdAt(0), 3);
    EXPECT_EQ(walk->GetValueAt(2), &a);
    EXPECT_EQ(walk->GetValueAt(3), nullptr);
}

TEST_F(Scenes, AClonedSceneCopiesItsSettings) {
    // The three values differ from the defaults of a new scene, so a clone that had only been
    // initialised would fail the comparisons.
    scene->GlobalLightSettings().SetFogDensity(0.25);
    scene->GlobalCameraSettings().SetDefaultViewingMode(4);
    scene->GetGlobalSettings()->SetSystemUnit(FbxSystemUnit::Meter);
    auto* clone = FbxCast<FbxScene>(scene->Clone(FbxObject::eInstanceClone));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GlobalLightSettings().GetFogDensity(), 0.25);
    EXPECT_EQ(clone->GlobalCameraSettings().GetDefaultViewingMode(), 4);
    EXPECT_EQ(clone->GetGlobalSettings()->GetSystemUnit(), FbxSystemUnit::Meter);
    EXPECT_NE(clone->GetRootNode(), scene->GetRootNode());
}

TEST_F(Scenes, ASwitcherDestroyedElsewhereIsNoLongerHeld) {
    // A reader's switcher is the attribute of a node of the scene: clearing
    // the scene destroys it, and the settings let it go.
    FbxNode* holder = FbxNode::CreateInObject(scene, "switcher node");
    FbxCameraSwitcher* switcher = FbxCameraSwitcher::CreateInObject(scene, "switcher");
    holder->SetNodeAttribute(switcher);
    FbxScene* other = FbxScene::Create(manager, "other");
    scene->GlobalCameraSettings().SetCameraSwitcher(switcher);
    // Both scenes' settings now point to one switcher that belongs to the first scene. Its
    // destruction has to reach both of them, or the second would keep a pointer to a destroyed
    // object and use it when destroyed itself.
    other->GlobalCameraSettings().SetCameraSwitcher(switcher);
    scene->Clear();
    EXPECT_EQ(scene->GlobalCameraSettings().GetCameraSwitcher(), nullptr);
    EXPECT_EQ(other->GlobalCameraSettings().GetCameraSwitcher(), nullptr);
    other->Destroy(); // its settings hold nothing to destroy again
}
