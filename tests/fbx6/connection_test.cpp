// The "Connections" section of 6.x files: each kind of "Connect" field and
// its failures, between objects found by their full names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/mesh.h"
#include "tests/fbx6/fbx6_test_files.h"

using namespace fbx;
using namespace fbx::test6;

namespace {

// Small 6.x documents are built from records, written to a file, read back and checked for the
// links the read made. Two fixtures do this: one reads plain objects into a document, the other
// reads models into a scene, where links between nodes must also form a tree. Both put the object
// records ahead of the connections and take their reading and their lookup by full name from
// DocumentRead. The pointers the fixtures hold are set during a read, so a test has to read first
// and look at the result afterwards.
struct Connections6 : ::testing::Test, DocumentRead {
    // Two meshes "A" and "B" and a texture "T", then the connections.
    bool ReadWith(std::vector<Record> connects, Encoding encoding) {
        std::vector<Record> top =
            WithObjects({"Geometry", "Texture"},
                        {ObjectRecord("Geometry", "A", "Mesh"), ObjectRecord("Geometry", "B", "Mesh"),
                         ObjectRecord("Texture", "T", "")},
                        {Connections(std::move(connects))});
        // A failed read leaves before the lookups, so a, b and t would still hold what an earlier
        // pass found. The tests wrap this call in ASSERT_TRUE and so do not go on to use them.
        if (!Read(WriteFile("connect", top, encoding)))
            return false;
        a = Find("Geometry::A");
        b = Find("Geometry::B");
        t = Find("Texture::T");
        // An object that cannot be found fails the call as well, which lets the tests dereference
        // the three pointers without null checks.
        return a && b && t;
    }
    FbxObject* a = nullptr;
    FbxObject* b = nullptr;
    FbxObject* t = nullptr;
};

} // namespace

// Good records and ones that must be left out share a single file. "PO", "PP" and "EP" come after
// the missing property and the unknown kind "XX", so their checks also show that a skipped record
// does not stop the ones behind it.
TEST_F(Connections6, ObjectsToObjectsAndProperties) {
    for (Encoding encoding : kEncodings) {
        ASSERT_TRUE(ReadWith({Connect({"OO", "Texture::T", "Geometry::A"}),
                              Connect({"OO", "Texture::T", "Geometry::A"}), // the same once only
                              Connect({"OD", "Geometry::B", "Geometry::A"}),
                              Connect({"OP", "Texture::T", "Geometry::B", "BBoxMin"}),
                              Connect({"OP", "Texture::T", "Geometry::B", "NoSuchProperty"}),
                              Connect({"XX", "Texture::T", "Geometry::B"}),
                              Connect({"PO", "Geometry::A", "BBoxMax", "Texture::T"}),
                              Connect({"PP", "Geometry::A", "BBoxMin", "Geometry::B", "BBoxMax"}),
                              Connect({"EP", "unused", "Geometry::B", "Casts Shadows"})},
                             encoding))
            << Name(encoding);
        // T arrives twice by "OO" but counts once, and B arrives by "OD": 1 + 1 = 2. The "PO" and
        // "PP" records use A as a source and add nothing here.
        EXPECT_EQ(a->RootProperty().GetSrcObjectCount(), 2);
        EXPECT_EQ(a->GetSrcObject(0), t) << "in the order of the file";
        EXPECT_EQ(a->GetSrcObject(1), b);
        EXPECT_TRUE(b->FindProperty("BBoxMin").IsConnectedSrcObject(t));
        // T is linked to B's BBoxMin at this point, but that link belongs to the property. The
        // object itself must stay without T, or the missing property name would have fallen back
        // to the object.
        EXPECT_FALSE(b->IsConnectedSrcObject(t)) << "neither a missing property nor \"XX\" connect";
        // "PO" names the source object, its property, then the destination object, so the link
        // ends on T's root property.
        EXPECT_TRUE(t->RootProperty().IsConnectedSrcProperty(a->FindProperty("BBoxMax")));
        // "PP" carries four names: source object and property, then destination object and
        // property.
        EXPECT_TRUE(b->FindProperty("BBoxMax").IsConnectedSrcProperty(a->FindProperty("BBoxMin")));
        // For "EP" the first name plays no part: "unused" matches no object, and the source is the
        // document being read.
        EXPECT_TRUE(b->FindProperty("Casts Shadows").IsConnectedSrcObject(document));
    }
}

// Each record has one end that cannot be resolved: a missing source, a destination that differs in
// case only ("a" for "A"), a missing source object of a property, and a missing source property.
// The read as a whole must still succeed.
TEST_F(Connections6, UnknownNamesConnectNothing) {
    for (Encoding encoding : kEncodings) {
        // With its source object missing, "PO" takes the property name for
        // the destination: no connection either way.
        ASSERT_TRUE(ReadWith({Connect({"OO", "Texture::Missing", "Geometry::A"}),
                              Connect({"OO", "Texture::T", "Geometry::a"}),
                              Connect({"PO", "Geometry::Missing", "Geometry::B", "Texture::T"}),
                              Connect({"PP", "Geometry::A", "NoSuch", "Geometry::B", "BBoxMax"})},
                             encoding));
        EXPECT_EQ(a->RootProperty().GetSrcObjectCount(), 0);
        // "PO" and "PP" have a property as their source, so B is checked with the count that is
        // not limited to objects.
        EXPECT_EQ(b->RootProperty().GetSrcCount(), 0);
        EXPECT_EQ(b->FindProperty("BBoxMax").GetSrcCount(), 0);
        // T is the last name of the "PO" record and must not be taken as the destination once the
        // source object is missing.
        EXPECT_EQ(t->RootProperty().GetSrcObjectCount(), 0);
    }
}

#include "fbx/geometry/skin.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/light.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace {

struct NodeConnections : ::testing::Test, DocumentRead {
    // Like ReadWith, but into a scene, and without lookups: the tests find their nodes themselves
    // through Node.
    bool ReadScene(std::vector<Record> objects, std::vector<Record> connects, Encoding encoding) {
        // A new scene for each call keeps the nodes of the previous encoding out of the child
        // counts. Its name does not matter for the links: "Model::Scene" in the file still means
        // this scene's root node.
        scene = FbxScene::Create(model.manager, "My Scene");
        std::vector<Record> top = WithObjects({"Model", "Deformer", "Texture"}, std::move(objects),
                                              {Connections(std::move(connects))});
        return Read(WriteFile("nodes", top, encoding), scene);
    }
    // Gives null when the name is unknown or the object is not a node.
    FbxNode* Node(const std::string& name) { return FbxCast<FbxNode>(Find("Model::" + name)); }
    FbxScene* scene = nullptr;
};

// The subtype decides what the node carries. "Mesh", "Light" and "Camera" give it an attribute
// that can receive connections, while the default is for nodes that only need a place in the tree.
Record Model(const std::string& name, const std::string& subType = "Null") {
    return ObjectRecord("Model", name, subType);
}

} // namespace

// The first four links build root > A > (B > C, D). The other four come after them, so each is
// judged against a tree that already stands, and refusing them must leave that tree as it was.
TEST_F(NodeConnections, TheHierarchyFollowsTheFileAndStaysATree) {
    for (Encoding encoding : kEncodings) {
        ASSERT_TRUE(
            ReadScene({Model("A"), Model("B"), Model("C"), Model("D")},
                      {Connect({"OO", "Model::A", "Model::Scene"}), Connect({"OO", "Model::B", "Model::A"}),
                       Connect({"OO", "Model::C", "Model::B"}), Connect({"OO", "Model::D", "Model::A"}),
                       // Refused: a cycle, a node of its own, a second parent, a parent of the root.
                       Connect({"OO", "Model::A", "Model::C"}), Connect({"OO", "Model::B", "Model::B"}),
                       Connect({"OO", "Model::C", "Model::D"}), Connect({"OO", "Model::Scene", "Model::D"})},
                      encoding))
            << importer->GetStatus().GetErrorString();
        FbxNode* root = scene->GetRootNode();
        FbxNode* a = Node("A");
        ASSERT_NE(a, nullptr) << Name(encoding);
        EXPECT_EQ(a->GetParent(), root);
        // B and D remain the children of A: linking B to itself or the root under D must not move
        // either of them.
        ASSERT_EQ(a->GetChildCount(), 2);
        EXPECT_EQ(a->GetChild(0), Node("B")) << "children in the order of the file";
        EXPECT_EQ(a->GetChild(1), Node("D"));
        // The first parent wins: C was put under B before the later link to D.
        EXPECT_EQ(Node("C")->GetParent(), Node("B"));
        // A under C would close the loop A > B > C > A.
        EXPECT_EQ(Node("C")->GetChildCount(), 0);
        EXPECT_EQ(Node("D")->GetChildCount(), 0);
        EXPECT_EQ(root->GetParent(), nullptr);
        // With true the count covers all descendants: A, B, C and D make 4, though A is the root's
        // one direct child.
        EXPECT_EQ(root->GetChildCount(true), 4);
    }
}

TEST_F(NodeConnections, ADeepChainIsCheckedQuickly) {
    // Deep hierarchies are refused cycles without walking them for each link.
    // Each model holds the transform a writer gives it: a file of so many
    // bare models would pass the objects its size allows.
    constexpr int kDepth = 20000;
    std::vector<Record> objects;
    std::vector<Record> connects = {Connect({"OO", "Model::N0", "Model::Scene"})};
    const Value zero = Value::F64(0);
    const Record transform =
        Properties60({Property("Lcl Translation", "Lcl Translation", "A+", {zero, zero, zero}),
                      Property("Lcl Rotation", "Lcl Rotation", "A+", {zero, zero, zero})});
    // N1 goes under N0, N2 under N1, and so on to N19999. Climbing to the root for each link would
    // take about 20000 * 10000 = 200 million steps; no time is measured, so a slow check shows up
    // as a slow run.
    for (int i = 0; i < kDepth; ++i) {
        objects.push_back(ObjectRecord("Model", "N" + std::to_string(i), "Null", {transform}));
        if (i > 0)
            connects.push_back(
                Connect({"OO", "Model::N" + std::to_string(i), "Model::N" + std::to_string(i - 1)}));
    }
    // Would hang the top of the chain under its deepest node. It stands last so that the whole
    // chain exists when the cycle has to be noticed.
    connects.push_back(Connect({"OO", "Model::N0", "Model::N" + std::to_string(kDepth - 1)}));
    ASSERT_TRUE(ReadScene(objects, connects, Encoding::Binary));
    EXPECT_EQ(Node("N0")->GetParent(), scene->GetRootNode());
    EXPECT_EQ(Node("N" + std::to_string(kDepth - 1))->GetChildCount(), 0);
}

// A connection to a model may end on the node's attribute instead of the node. Which one depends
// on what the attribute is, so the same texture "Gobo" is connected both to a light and to a plain
// node.
TEST_F(NodeConnections, DeformersAndTexturesGoToTheNodeAttribute) {
    for (Encoding encoding : kEncodings) {
        ASSERT_TRUE(ReadScene({Model("Cube", "Mesh"), Model("Lamp", "Light"), Model("Eye", "Camera"),
                               Model("Plain"), ObjectRecord("Deformer", "Skin", "Skin"),
                               ObjectRecord("Texture", "Gobo", ""), ObjectRecord("Texture", "Back", "")},
                              {Connect({"OO", "Deformer::Skin", "Model::Cube"}),
                               Connect({"OO", "Texture::Gobo", "Model::Lamp"}),
                               Connect({"OO", "Texture::Gobo", "Model::Plain"}),
                               Connect({"OP", "Texture::Back", "Model::Eye", "Background Texture"})},
                              encoding));
        FbxObject* skin = Find("Deformer::Skin");
        ASSERT_NE(FbxCast<FbxSkin>(skin), nullptr) << Name(encoding);
        EXPECT_TRUE(Node("Cube")->GetMesh()->IsConnectedSrcObject(skin));
        // The skin must have moved to the mesh, not been connected to both.
        EXPECT_FALSE(Node("Cube")->IsConnectedSrcObject(skin));
        FbxObject* gobo = Find("Texture::Gobo");
        EXPECT_TRUE(Node("Lamp")->GetLight()->IsConnectedSrcObject(gobo));
        EXPECT_TRUE(Node("Plain")->IsConnectedSrcObject(gobo)) << "a node without light or camera keeps it";
        // The camera lacks the property: the texture goes to the camera itself.
        EXPECT_TRUE(Node("Eye")->GetCamera()->IsConnectedSrcObject(Find("Texture::Back")));
    }
}
