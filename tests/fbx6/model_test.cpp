// Models of 6.x files read into a scene: node fields, node attributes made
// from the model's own block or shared by name, property entries of the
// attribute, and the viewer cameras and camera switchers of the fix-ups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/geometry/mesh.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/camera_switcher.h"
#include "fbx/scene/light.h"
#include "fbx/scene/marker.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "fbx/scene/scene_camera_settings.h"
#include "fbx/scene/skeleton.h"
#include "tests/fbx6/fbx6_test_files.h"

using namespace fbx;
using namespace fbx::test6;

namespace {

// Each test writes "Model" records to a file, reads it into a fresh scene and checks the nodes,
// their attributes and the scene's camera settings, repeating this for every encoding. ReadScene
// has to run first: it replaces the shared scene pointer and performs the import, and Node then
// looks up the result by name. Nodes and attributes are therefore fetched again after each read.
// Expected values differ between competing sources in the file, so a check shows which source won.
struct Models : ::testing::Test, DocumentRead {
    // The optional last argument carries records that are not objects, such as the connections of
    // the switcher test. The result is that of Read, and on failure the importer's status holds
    // the reason.
    bool ReadScene(const std::vector<std::string>& types, std::vector<Record> objects, Encoding encoding,
                   std::vector<Record> more = {}) {
        // A new scene for every read keeps nodes of the previous encoding out of checks such as
        // the child count of the root node.
        scene = FbxScene::Create(model.manager, "My Scene");
        return Read(WriteFile("models", WithObjects(types, std::move(objects), std::move(more)), encoding),
                    scene);
    }
    // Callers pass the bare name, as the "Model::" prefix is added here. A node that the import
    // removed gives null, which the viewer camera and switcher tests rely on.
    FbxNode* Node(const std::string& name) { return FbxCast<FbxNode>(Find("Model::" + name)); }
    // Null until ReadScene has run; tests that look at the camera settings or the root node use it
    // only after a read.
    FbxScene* scene = nullptr;
};

// The sub-type selects the node attribute and may be empty. The name goes in without a prefix,
// unlike names in connections, which are written in full.
Record Model(const std::string& name, const std::string& subType, std::vector<Record> fields = {}) {
    return ObjectRecord("Model", name, subType, std::move(fields));
}

// Makes three separate values rather than one array value, so the result serves both as a field's
// values and as those of a property entry.
std::vector<Value> Xyz(double x, double y, double z) { return {Value::F64(x), Value::F64(y), Value::F64(z)}; }

} // namespace

// The versions stand on both sides of the limit: 231 is an old model and 232 is not. A model with
// no version falls on the old side.
TEST_F(Models, NodeFieldsOfTheModelBlock) {
    for (Encoding encoding : kEncodings) {
        ASSERT_TRUE(ReadScene(
            {"Model"},
            {Model("Old", "Null",
                   {{"Version", {Value::I32(231)}},
                    {"Shading", {Value::Char('Y')}},
                    {"Culling", {Value::String("CullingOnCW")}},
                    {"PostTargetRotation", Xyz(1, 2, 3)}}),
             Model("New", "Null", {{"Version", {Value::I32(232)}}, {"Shading", {Value::Char('X')}}}),
             Model("Plain", "Null")},
            encoding))
            << importer->GetStatus().GetErrorString();
        FbxNode* old = Node("Old");
        ASSERT_NE(old, nullptr) << Name(encoding);
        EXPECT_TRUE(old->IsOldModel());
        EXPECT_EQ(old->GetShadingMode(), 3);
        // "CullingOnCW" is stored as 2, while the model without the field keeps 0.
        EXPECT_EQ(old->GetCulling(), 2);
        EXPECT_EQ(old->GetPostTargetRotation()[2], 3.0);
        // The field has three values but the vector has four components; the last one must be 0.
        EXPECT_EQ(old->GetPostTargetRotation()[3], 0.0);
        FbxNode* fresh = Node("New");
        EXPECT_FALSE(fresh->IsOldModel());
        EXPECT_EQ(fresh->GetShadingMode(), 0) << "an unknown letter leaves 0";
        EXPECT_TRUE(Node("Plain")->IsOldModel()) << "no version counts as 100";
        EXPECT_EQ(Node("Plain")->GetCulling(), 0);
    }
}

// One property block feeds two objects. An entry goes to the mesh if it is flagged 'N' or if the
// node has no such property; otherwise it stays on the node, as the translation does.
TEST_F(Models, AMeshModelGetsItsMeshFromItsOwnBlock) {
    for (Encoding encoding : kEncodings) {
        ASSERT_TRUE(ReadScene(
            {"Model"},
            {Model("Cube", "Mesh",
                   {Properties60({Property("Lcl Translation", "Lcl Translation", "A+", Xyz(1, 2, 3)),
                                  Property("Primary Visibility", "bool", "N", {Value::I32(0)}),
                                  Property("Casts Shadows", "bool", "", {Value::I32(0)}),
                                  Property("Custom", "int", "N", {Value::I32(4)})}),
                    {"Vertices",
                     {Value::F64(0), Value::F64(0), Value::F64(0), Value::F64(1), Value::F64(0),
                      Value::F64(0), Value::F64(0), Value::F64(1), Value::F64(0)}},
                    {"PolygonVertexIndex", {Value::I32(0), Value::I32(1), Value::I32(-3)}}}),
             Model("Unnamed", "")},
            encoding));
        FbxNode* cube = Node("Cube");
        ASSERT_NE(cube, nullptr);
        FbxMesh* mesh = cube->GetMesh();
        ASSERT_NE(mesh, nullptr) << Name(encoding);
        EXPECT_EQ(mesh->GetControlPointsCount(), 3);
        // The index -3 closes the polygon and stands for point 2, since -(-3) - 1 = 2, so 0, 1, -3
        // is one triangle over the three points.
        EXPECT_EQ(mesh->GetPolygonCount(), 1);
        const FbxDouble3 t = cube->LclTranslation.Get<FbxDouble3>();
        EXPECT_EQ(t[1], 2.0);
        // The flags "A+" of the entry must set both animated and animatable.
        EXPECT_TRUE(cube->LclTranslation.GetFlag(FbxPropertyFlags::eAnimated));
        EXPECT_TRUE(cube->LclTranslation.GetFlag(FbxPropertyFlags::eAnimatable));
        // 'N' entries and entries only the attribute has go to the mesh.
        EXPECT_FALSE(mesh->PrimaryVisibility.Get<FbxBool>());
        // "Casts Shadows" carries no flag at all, so this covers the route by missing node
        // property, and also that the file's spelling reaches the member CastShadow.
        EXPECT_FALSE(mesh->CastShadow.Get<FbxBool>());
        EXPECT_EQ(mesh->FindProperty("Custom").Get<FbxInt>(), 4);
        EXPECT_FALSE(cube->FindProperty("Custom").IsValid());
        // A model without a sub-type is read as a mesh.
        ASSERT_NE(Node("Unnamed"), nullptr);
        // This model has no vertices either, so a mesh is made even when the block holds no
        // geometry.
        EXPECT_NE(Node("Unnamed")->GetMesh(), nullptr);
    }
}

TEST_F(Models, SkeletonsAndMarkersTakeTheirKindsAndSizes) {
    // Builds the nested "Properties" block. The initialiser covers only name, values and children,
    // so childBlock has to be set separately.
    auto properties = [](std::vector<Record> fields) {
        Record block{"Properties", {}, std::move(fields)};
        block.childBlock = true;
        return block;
    };
    // Three kinds share this block to show that the sub-type decides its use: root and null take
    // the size 3, while the effector ends up without a "Size" property.
    const Record size3 = properties({{"Size", {Value::F64(3)}}});
    struct Case {
        const char* name;
        const char* subType;
        std::vector<Record> fields;
        // Holds a value of either enum; the attribute's class decides which one it is compared
        // with.
        int type;          // skeleton or marker type
        double size;       // -1: no "Size"
        double limbLength; // -1: no "LimbLength"
        double red;        // the colour's red, -1 to leave the default
    };
    // A "Size" directly in the model block is scaled by 100, so 0.5 becomes 50 for the bare joint,
    // whereas a "Size" inside "Properties" is taken as it is, 5 for the other joint. "LimbLength"
    // is read from the model block itself.
    const std::vector<Case> cases = {
        {"root", "Root", {size3}, FbxSkeleton::eRoot, 3, -1, -1},
        {"limb", "Limb",
         {{"LimbLength", {Value::F64(2.5)}},
          properties({{"Size", {Value::F64(4)}}, {"Color", Xyz(1, 0, 0)}})},
         FbxSkeleton::eLimb, 4, 2.5, 1},
        {"joint", "LimbNode", {properties({{"Size", {Value::F64(5)}}, {"Color", Xyz(0.5, 1, 0)}})},
         FbxSkeleton::eLimbNode, 5, -1, 0.5},
        {"bare joint", "LimbNode", {{"Size", {Value::F64(0.5)}}}, FbxSkeleton::eLimbNode, 50, -1, -1},
        {"tip", "Effector", {size3}, FbxSkeleton::eEffector, -1, -1, -1},
        {"marker", "Marker", {}, FbxMarker::eStandard, -1, -1, -1},
        {"optical", "OpticalMarker", {}, FbxMarker::eOptical, -1, -1, -1},
        {"fk", "FKEffector", {}, FbxMarker::eEffectorFK, -1, -1, -1},
        {"ik", "IKEffector", {}, FbxMarker::eEffectorIK, -1, -1, -1},
        {"null", "Null", {size3}, -1, 3, -1, -1},
    };
    for (Encoding encoding : kEncodings) {
        // All the models go into one file, so each kind is also read next to the others.
        std::vector<Record> objects;
        for (const Case& c : cases)
            objects.push_back(Model(c.name, c.subType, c.fields));
        ASSERT_TRUE(ReadScene({"Model"}, objects, encoding)) << importer->GetStatus().GetErrorString();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + Name(encoding));
            FbxNode* node = Node(c.name);
            ASSERT_NE(node, nullptr);
            const FbxNodeAttribute* attribute = node->GetNodeAttribute();
            ASSERT_NE(attribute, nullptr);
            // The attribute of the "Null" model matches neither cast, so its type of -1 is never
            // compared.
            if (const FbxSkeleton* skeleton = FbxCast<FbxSkeleton>(attribute)) {
                EXPECT_EQ(skeleton->GetSkeletonType(), c.type);
            } else if (const FbxMarker* marker = FbxCast<FbxMarker>(attribute)) {
                EXPECT_EQ(marker->GetType(), c.type);
            }
            const FbxProperty size = attribute->FindProperty("Size");
            // A missing property is turned into -1 to match the table, so a case with -1 fails if
            // the attribute has a "Size" after all.
            EXPECT_EQ(size.IsValid() ? size.Get<FbxDouble>() : -1.0, c.size);
            const FbxProperty length = attribute->FindProperty("LimbLength");
            EXPECT_EQ(length.IsValid() ? length.Get<FbxDouble>() : -1.0, c.limbLength);
            if (c.red >= 0) {
                EXPECT_EQ(attribute->FindProperty("Color").Get<FbxDouble3>()[0], c.red);
            }
        }
    }
}

// The joint names a separately stored attribute instead of describing its own. Both give a colour,
// 0.1 against 0.9 in red, to tell whose value is kept.
TEST_F(Models, AttributesSharedByNameKeepTheirOwnProperties) {
    for (Encoding encoding : kEncodings) {
        ASSERT_TRUE(
            ReadScene({"NodeAttribute", "Model"},
                      {ObjectRecord("NodeAttribute", "Bone", "LimbNode",
                                    {Properties60({Property("Color", "ColorRGB", "", Xyz(0.1, 0.2, 0.3))})}),
                       Model("Joint", "LimbNode",
                             {{"NodeAttributeName", {Value::String("NodeAttribute::Bone")}},
                              Properties60({Property("Color", "ColorRGB", "N", Xyz(0.9, 0.9, 0.9))})}),
                       Model("Surface", "NurbsSurface",
                             {Properties60({Property("Weight", "double", "N", {Value::F64(2)})})})},
                      encoding));
        FbxNode* joint = Node("Joint");
        ASSERT_NE(joint, nullptr);
        FbxSkeleton* bone = joint->GetSkeleton();
        ASSERT_NE(bone, nullptr) << Name(encoding);
        // Comparing pointers shows that the node uses the stored attribute itself and not a copy.
        EXPECT_EQ(FbxCast<FbxSkeleton>(Find("NodeAttribute::Bone")), bone);
        EXPECT_EQ(bone->Color.Get<FbxDouble3>()[0], 0.1) << "the model's 'N' entries are ignored";
        // A kind without attribute: the node stays, its 'N' entries go nowhere.
        FbxNode* surface = Node("Surface");
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->GetNodeAttribute(), nullptr);
        EXPECT_FALSE(surface->FindProperty("Weight").IsValid());
    }
}

TEST_F(Models, ViewerCamerasKeepTheirLegacyPlaceAndLeaveTheScene) {
    for (Encoding encoding : kEncodings) {
        // The legacy position and the property position differ in every component, so a single
        // component tells which was used: z is 287.5 or 5.
        const std::vector<Record> moved = {{"Position", Xyz(0, 71.3, 287.5)},
                                           {"Up", Xyz(0, 1, 0)},
                                           {"LookAt", Xyz(0, 0, 0)},
                                           Properties60({Property("Position", "Vector", "", Xyz(5, 5, 5))})};
        const std::vector<Record> onlyProperties = {
            Properties60({Property("Position", "Vector", "", Xyz(5, 5, 5))})};
        // The camera without legacy fields comes last, after two that have them, so that a value
        // carried over from either would show up in it.
        ASSERT_TRUE(ReadScene({"Model"},
                              {Model("Producer Top", "Camera", moved), Model("Shot", "Camera", moved),
                               Model("Producer Front", "Camera", onlyProperties)},
                              encoding));
        // The viewer camera's legacy place wins over its properties and goes
        // to the scene's camera settings; its node is gone.
        EXPECT_EQ(Node("Producer Top"), nullptr);
        const FbxCamera* top = scene->GlobalCameraSettings().GetProducerTop();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->Position.Get<FbxDouble3>()[2], 287.5) << Name(encoding);
        // Another camera keeps the values of its property block, whatever the
        // viewer camera read before it left.
        FbxNode* shot = Node("Shot");
        ASSERT_NE(shot, nullptr);
        ASSERT_NE(shot->GetCamera(), nullptr);
        EXPECT_EQ(shot->GetCamera()->Position.Get<FbxDouble3>()[0], 5.0);
        // A viewer camera without legacy fields is compared with its own
        // values only, never with what an earlier camera left.
        const FbxCamera* front = scene->GlobalCameraSettings().GetProducerFront();
        ASSERT_NE(front, nullptr);
        // Only the carried-over value is ruled out here; the test leaves open which position this
        // camera ends with.
        EXPECT_NE(front->Position.Get<FbxDouble3>()[2], 287.5);
    }
}

// The first model has an empty sub-type, so only its name marks it as a switcher; the second is
// marked by its sub-type. Both are connected to the root, so both compete for the one place in the
// camera settings.
TEST_F(Models, OnlyTheLastCameraSwitcherStays) {
    for (Encoding encoding : kEncodings) {
        ASSERT_TRUE(ReadScene({"Model"},
                              {Model("Camera Switcher", ""), Model("Switcher B", "CameraSwitcher")}, encoding,
                              {Connections({Connect({"OO", "Model::Camera Switcher", "Model::Scene"}),
                                            Connect({"OO", "Model::Switcher B", "Model::Scene"})})}));
        // The node list is sorted by name: "Camera Switcher" comes first and goes.
        EXPECT_EQ(Node("Camera Switcher"), nullptr);
        FbxNode* kept = Node("Switcher B");
        ASSERT_NE(kept, nullptr);
        // The settings must refer to the switcher of the surviving node, not to that of the
        // removed one.
        EXPECT_EQ(scene->GlobalCameraSettings().GetCameraSwitcher(), kept->GetCameraSwitcher());
        // Two nodes were connected to the root; a count of 1 shows that the dropped switcher's
        // node has left the hierarchy too.
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 1);
    }
}
