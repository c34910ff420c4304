// Small files of the shapes that large files take to the extreme (many
// material layers, a large bind pose, deep chains, many viewer cameras or
// children of the root, one mesh under many nodes, many materials), imported
// through the whole road: what the scene and the host document hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cvapi/cv_api.h"
#include "fbx/core/manager.h"
#include "fbx/import/io_settings.h"
#include "fbx/scene/anim_evaluator.h"
#include "fbx/scene/node.h"
#include "fbx/scene/node_transform_data.h"
#include "fbx/scene/pose.h"
#include "fbx/scene/scene.h"
#include "host/module/cvhost_document_api.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/host_document.h"
#include "tests/support/scene_shape_files.h"

using ondrel::OndrelPlugin;
namespace shapes = fbxtest::shapes;

namespace {

std::string Written(const std::string& name, const shapes::File& file) {
    const std::string path = shapes::Write(name, file);
    EXPECT_FALSE(path.empty()) << name;
    return path;
}

bool LoadKeepingMediaAside(const char* file, fbx::FbxManager& manager, fbx::FbxScene& scene) {
    manager.GetIOSettings()->SetStringProp("Import|IncludeGrp|EmbedTexture|EmbededMediaFolder",
                                           (fbxtest::TempDir() + "shape_media").c_str());
    return OndrelPlugin::LoadFbxFile(file, manager, scene);
}

// The file imported into a new host document.
class HostImport {
public:
    explicit HostImport(const std::string& path) {
        EXPECT_TRUE(ondrel::BindHostFunctions(CVHOST_MODULE_PATH));
        imported_ = OndrelPlugin::RunImport(path.c_str(), doc_, &LoadKeepingMediaAside) == CV_TRUE;
    }
    HostImport(const HostImport&) = delete;
    HostImport& operator=(const HostImport&) = delete;

    bool Imported() const { return imported_; }
    std::vector<std::string> ObjectNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < CVDoc_GetObjectCount(doc_); ++i)
            names.push_back(CVObj_GetName(CVDoc_GetObject(doc_, i)));
        return names;
    }
    CVObjHandle Object(int index) const { return CVDoc_GetObject(doc_, index); }
    int MaterialCount() const { return CVDoc_GetMaterialCount(doc_); }
    std::string FaceMaterial(CVObjHandle object, int face) const {
        CVMatHandle material = CVDoc_GetMaterial(doc_, CVObj_GetFaceMaterial(object, face));
        return material ? CVMat_GetName(material) : "";
    }

private:
    testsupport::HostDocument doc_;
    bool imported_ = false;
};

// The file read into a scene of its own and brought to the host's axes and
// unit, as the import does before it fills the host document.
struct SceneRead {
    explicit SceneRead(const std::string& path) {
        manager->SetIOSettings(fbx::FbxIOSettings::Create(manager, "IOSRoot"));
        ok = LoadKeepingMediaAside(path.c_str(), *manager, *scene);
        if (ok)
            OndrelPlugin::ConvertToHostConventions(*scene);
    }
    ~SceneRead() { manager->Destroy(); }
    SceneRead(const SceneRead&) = delete;
    SceneRead& operator=(const SceneRead&) = delete;

    fbx::FbxNode* Node(const char* name) const { return scene->GetRootNode()->FindChild(name, true, false); }

    fbx::FbxManager* manager = fbx::FbxManager::Create();
    fbx::FbxScene* scene = fbx::FbxScene::Create(manager, "My Scene");
    bool ok = false;
};

} // namespace

// Every material element of the mesh mirrors the model's materials; the
// face takes material 0 of them all.
TEST(SceneShapes, MaterialLayersAndMaterialsOfOneModel) {
    struct Case {
        int layers, materials;
    };
    for (const Case c : {Case{4, 2}, Case{1, 6}}) {
        SCOPED_TRACE(c.layers);
        const HostImport host(Written("layers_" + std::to_string(c.layers) + ".fbx",
                                      shapes::MaterialLayers(c.layers, c.materials)));
        ASSERT_TRUE(host.Imported());
        ASSERT_EQ(host.ObjectNames(), (std::vector<std::string>{"RootNode", "model"}));
        EXPECT_EQ(host.MaterialCount(), c.materials);
        ASSERT_EQ(CVObj_GetFaceCount(host.Object(1)), 1);
        EXPECT_EQ(host.FaceMaterial(host.Object(1), 0), "m0");
    }
}

// The import of a Z-up scene in metres converts every global entry of the
// bind pose twice: each conversion moves the entries it converts after the
// others in reverse order, so the two keep the order of a pose of global
// entries.
TEST(SceneShapes, ABindPoseFollowsTheConversions) {
    const SceneRead read(Written("pose_zup_m.fbx", shapes::BindPose(3, true)));
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.scene->GetPoseCount(), 1);
    const fbx::FbxPose* pose = read.scene->GetPose(0);
    ASSERT_EQ(pose->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const int node = i;
        ASSERT_NE(pose->GetNode(i), nullptr);
        EXPECT_STREQ(pose->GetNode(i)->GetName(), ("n" + std::to_string(node)).c_str());
        EXPECT_NEAR(pose->GetMatrix(i).Get(3, 0), 1000.0 * node, 1e-9);
        EXPECT_NEAR(pose->GetMatrix(i).Get(0, 0), 1000.0, 1e-9);
        EXPECT_EQ(pose->Nodes.GetSrcObject(i), pose->GetNode(i));
    }

    const SceneRead kept(Written("pose_yup_cm.fbx", shapes::BindPose(3, false)));
    ASSERT_TRUE(kept.ok);
    const fbx::FbxPose* same = kept.scene->GetPose(0);
    ASSERT_EQ(same->GetCount(), 3);
    EXPECT_STREQ(same->GetNode(2)->GetName(), "n2");
    EXPECT_NEAR(same->GetMatrix(2).Get(3, 0), 2.0, 1e-12);
}

// A deep chain whose nodes take their parents' scaling by inherit type 1:
// the evaluations write each node's record, which edits nothing the states
// of the other nodes read.
TEST(SceneShapes, DeepChainsOfEveryInheritType) {
    for (int inheritType : {0, 1, 2}) {
        SCOPED_TRACE(inheritType);
        const SceneRead read(
            Written("chain_" + std::to_string(inheritType) + ".fbx", shapes::NodeChain(300, inheritType)));
        ASSERT_TRUE(read.ok);
        fbx::FbxNode* last = read.Node("n299");
        ASSERT_NE(last, nullptr);
        fbx::FbxAnimEvaluator* evaluator = read.scene->GetAnimationEvaluator();
        const std::uint64_t edits = fbx::FbxTransformEditStamp::GetEditCount();
        EXPECT_NEAR(evaluator->GetNodeGlobalTransform(last).GetT()[0], 300.0, 1e-9);
        EXPECT_EQ(fbx::FbxTransformEditStamp::GetEditCount(), edits);
        EXPECT_EQ(last->GetTransform().GetInheritType(), inheritType);
    }
}

// Viewer cameras go to the scene's camera settings and leave the hierarchy;
// a node connected to the root twice is its child once.
TEST(SceneShapes, ViewerCamerasAndChildrenOfTheRoot) {
    const HostImport cameras(Written("viewer_cameras.fbx", shapes::ViewerCameras(16)));
    ASSERT_TRUE(cameras.Imported());
    EXPECT_EQ(cameras.ObjectNames(), (std::vector<std::string>{"RootNode", "keep"}));

    const HostImport children(Written("root_children.fbx", shapes::RootChildren(4, true)));
    ASSERT_TRUE(children.Imported());
    EXPECT_EQ(children.ObjectNames(), (std::vector<std::string>{"RootNode", "n0", "n1", "n2", "n3"}));

    // Children keep the order of their connections, not that of the objects.
    const HostImport middle(Written("root_children_middle.fbx", shapes::RootChildren(6, false, 3)));
    ASSERT_TRUE(middle.Imported());
    EXPECT_EQ(middle.ObjectNames(),
              (std::vector<std::string>{"RootNode", "n3", "n4", "n5", "n0", "n1", "n2"}));
}

// Every node that holds the mesh gets its vertices and its face.
TEST(SceneShapes, OneMeshUnderManyNodes) {
    const HostImport host(Written("shared_mesh.fbx", shapes::SharedMesh(5)));
    ASSERT_TRUE(host.Imported());
    const std::vector<std::string> names = host.ObjectNames();
    ASSERT_EQ(names.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(names[static_cast<std::size_t>(i) + 1], "n" + std::to_string(i));
        EXPECT_EQ(CVObj_GetVertexCount(host.Object(i + 1)), 3);
        EXPECT_EQ(CVObj_GetFaceCount(host.Object(i + 1)), 1);
    }
}
