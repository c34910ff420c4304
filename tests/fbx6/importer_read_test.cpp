// A 6.x file imported through the importer, as the plug-in imports it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/status.h"
#include "fbx/geometry/mesh.h"
#include "fbx/import/importer.h"
#include "fbx/import/io_settings.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "tests/fbx6/fbx6_test_files.h"

using namespace fbx;
using namespace fbx::test6;

// Writes a 6.x file holding one triangle mesh in each encoding and reads it back through the
// public importer instead of the reader class. The file goes to a temporary path, Initialize opens
// it, Import fills the scene, and the checks then walk from the root node to the mesh. Manager,
// scene and importer are made anew for each encoding.
TEST(Fbx6Import, AFileImportsIntoAScene) {
    for (Encoding encoding : kEncodings) {
        // The last polygon index is stored as its bitwise complement to close the polygon: -3
        // stands for point 2.
        std::vector<Record> top = WithObjects(
            {"Model"},
            {ObjectRecord("Model", "Tri_ncl1_1", "Mesh",
                          {{"Vertices",
                            {Value::F64(0), Value::F64(0), Value::F64(0), Value::F64(1), Value::F64(0),
                             Value::F64(0), Value::F64(0), Value::F64(1), Value::F64(0)}},
                           {"PolygonVertexIndex", {Value::I32(0), Value::I32(1), Value::I32(-3)}}})},
            {Connections({Connect({"OO", "Model::Tri_ncl1_1", "Model::Scene"})})});
        const std::string path = WriteFile("import", top, encoding);
        FbxManager* manager = FbxManager::Create();
        // The settings must be in place first, because Initialize is handed
        // manager->GetIOSettings().
        manager->SetIOSettings(FbxIOSettings::Create(manager, "IOSRoot"));
        FbxScene* scene = FbxScene::Create(manager, "My Scene");
        FbxImporter* importer = FbxImporter::Create(manager, "");
        ASSERT_TRUE(importer->Initialize(path.c_str(), -1, manager->GetIOSettings()))
            << importer->GetStatus().GetErrorString();
        EXPECT_TRUE(importer->Import(scene)) << importer->GetStatus().GetErrorString();
        EXPECT_EQ(importer->GetStatus().GetCode(), 0);
        // The scene belongs to the manager, so it can be checked after the importer is gone.
        importer->Destroy();
        ASSERT_EQ(scene->GetRootNode()->GetChildCount(), 1) << Name(encoding);
        const FbxNode* node = scene->GetRootNode()->GetChild(0);
        EXPECT_STREQ(node->GetName(), "Tri") << "the clash suffix is undone";
        ASSERT_NE(node->GetMesh(), nullptr);
        EXPECT_EQ(node->GetMesh()->GetPolygonCount(), 1);
        manager->Destroy();
    }
}
