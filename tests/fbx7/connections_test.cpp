// "Connections": object and property links by file id in the four kinds,
// records that name nothing, and the links that are refused because they
// would make a node its own ancestor, give the root node a parent or make a
// document its own member.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/mesh.h"
#include "tests/fbx7/fbx7_helpers.h"

using namespace fbx;
using namespace fbx7test;

namespace {

Record Thing(int64_t id, const char* name) {
    return Object(
        "Thing", id, name, "",
        {Properties70({P("Source", "double", "Number", "U", {Value::F64(1)}),
                       P("Target", "double", "Number", "U", {Value::F64(2)}), P("Group", "Compound", "", ""),
                       P("Group|Inner", "double", "Number", "U", {})})});
}

Record C(std::vector<Value> values) { return Record{"C", std::move(values)}; }

} // namespace

TEST(Fbx7Connections, TheFourKindsLinkObjectsAndProperties) {
    for (Encoding encoding : kEncodings) {
        const std::string path =
            WriteFile({Objects({Object("Model", 1, "node", "Mesh"), Object("Geometry", 2, "mesh", "Mesh"),
                                Object("Texture", 4, "texture", ""), Thing(5, "a"), Thing(6, "b")}),
                       Connections({OO(1, 0), OO(2, 1), OO(2, 1), OP(4, 5, "Target"), PO(5, "Source", 1),
                                    PP(5, "Source", 6, "Target"), PP(6, "Source", 5, "Group|Inner"),
                                    // Records that name nothing are passed over.
                                    OO(99, 1), OP(4, 5, "NoSuchProperty"), PO(5, "NoSuch", 1),
                                    C({Value::String("oo"), Value::I64(4), Value::I64(1)}),
                                    C({Value::String("OOX"), Value::I64(4), Value::I64(1)}),
                                    C({Value::String("OD"), Value::I64(6), Value::I64(1)})})},
                      encoding);
        Harness h;
        ASSERT_TRUE(h.Import(path)) << h.Status().GetErrorString();
        FbxNode* node = h.Node(1);
        FbxObject* mesh = h.Object(2);
        FbxObject* texture = h.Object(4);
        FbxObject* a = h.Object(5);
        FbxObject* b = h.Object(6);
        ASSERT_TRUE(node && mesh && texture && a && b) << Name(encoding);

        // Id 0 is the scene's root node.
        EXPECT_EQ(node->GetParent(), h.scene->GetRootNode()) << Name(encoding);
        // OO: once, however often the record says it.
        EXPECT_EQ(node->GetMesh(), mesh);
        EXPECT_EQ(node->GetNodeAttributeCount(), 1);
        // OP: an object as the source of a property.
        EXPECT_TRUE(a->FindProperty("Target").IsConnectedSrcObject(texture));
        EXPECT_FALSE(node->IsConnectedSrcObject(texture));
        // PO: a property as a source of an object.
        EXPECT_TRUE(node->RootProperty().IsConnectedSrcProperty(a->FindProperty("Source")));
        // PP, with a child of a compound at one end.
        EXPECT_TRUE(b->FindProperty("Target").IsConnectedSrcProperty(a->FindProperty("Source")));
        EXPECT_TRUE(
            a->FindPropertyHierarchical("Group|Inner").IsConnectedSrcProperty(b->FindProperty("Source")));
        // "OD" is read as "OO"; letter case and a third letter make other kinds.
        EXPECT_TRUE(node->IsConnectedSrcObject(b)) << Name(encoding);
        EXPECT_EQ(node->GetSrcObjectCount(), 2); // the mesh and b, nothing else
        EXPECT_EQ(h.Impl().refusedConnections, 0);
    }
}

TEST(Fbx7Connections, LinksThatWouldMakeRingsAreRefusedAndTheReadFails) {
    for (Encoding encoding : kEncodings) {
        const std::string path =
            WriteFile({Objects({Object("Model", 1, "A", "Null"), Object("Model", 2, "B", "Null"),
                                Object("Model", 3, "C", "Null"), Object("Model", 4, "D", "Null")}),
                       Connections({OO(1, 0), OO(2, 1), OO(3, 2), OO(1, 3), // A below its own grandchild
                                    OO(2, 2),                               // B below itself
                                    OO(0, 4),                               // the root below D
                                    OO(4, 1),                               // fine: D below A
                                    OO(4, 3),    // fine too: D below a second parent, no ring
                                    OO(1, 4)})}, // A below D, which is below A
                      encoding);
        Harness h;
        EXPECT_FALSE(h.Import(path)) << Name(encoding);
        EXPECT_EQ(h.Impl().refusedConnections, 4);
        EXPECT_EQ(h.Status().GetCode(), FbxStatus::eInvalidFile);
        EXPECT_NE(std::string(h.Status().GetErrorString()).find("its own ancestor"), std::string::npos);
        // Everything else of the file is there.
        FbxNode* root = h.scene->GetRootNode();
        EXPECT_EQ(root->GetParent(), nullptr);
        ASSERT_EQ(root->GetChildCount(false), 1);
        FbxNode* a = root->GetChild(0);
        EXPECT_STREQ(a->GetName(), "A");
        EXPECT_EQ(a->GetDstObjectCount<FbxNode>(), 1) << Name(encoding);
        EXPECT_EQ(h.Node(2)->GetParent(), a);
        EXPECT_EQ(h.Node(3)->GetParent(), h.Node(2));
        EXPECT_EQ(h.Node(2)->GetDstObjectCount<FbxNode>(), 1);
        EXPECT_EQ(h.Node(4)->GetDstObjectCount<FbxNode>(), 2);
        EXPECT_EQ(root->GetChildCount(true), 4);
    }
}

TEST(Fbx7Connections, ALongChainIsBuiltAndARingAtItsEndRefused) {
    const int depth = 3000;
    std::vector<Record> objects, links;
    for (int i = 1; i <= depth; ++i) {
        objects.push_back(Object("Model", i, ("n" + std::to_string(i)).c_str(), "Null"));
        links.push_back(OO(i, i - 1)); // each node below the one before, the first below the root
    }
    links.push_back(OO(1, depth));
    Harness h;
    EXPECT_FALSE(h.Import(WriteFile({Objects(objects), Connections(links)}, Encoding::Binary)));
    EXPECT_EQ(h.Impl().refusedConnections, 1);
    int levels = 0;
    for (FbxNode* n = h.Node(depth); n && levels <= depth + 1; n = n->GetParent())
        ++levels;
    EXPECT_EQ(levels, depth + 1);
}

TEST(Fbx7Connections, ADocumentIsNotMadeItsOwnMember) {
    for (Encoding encoding : kEncodings) {
        Record documents{
            "Documents",
            {},
            {{"Count", {Value::I32(3)}},
             Record{"Document",
                    {Value::I64(100), Value::String("Main"), Value::String("Scene")},
                    {{"RootNode", {Value::I64(0)}}}},
             Record{"Document", {Value::I64(200), Value::String("Outer"), Value::String("")}, {}},
             Record{"Document", {Value::I64(300), Value::String("Inner"), Value::String("")}, {}}}};
        for (Record& d : documents.children)
            d.childBlock = true;
        const std::string path = WriteFile(
            {documents, Objects({Object("Thing", 1, "x", "")}),
             Connections({OO(200, 100), OO(300, 200), OO(200, 200), OO(200, 300), OO(100, 300), OO(1, 300)})},
            encoding);
        Harness h;
        EXPECT_FALSE(h.Import(path));
        EXPECT_EQ(h.Impl().refusedConnections, 3) << Name(encoding);
        FbxDocument* outer = FbxCast<FbxDocument>(h.Object(200));
        FbxDocument* inner = FbxCast<FbxDocument>(h.Object(300));
        ASSERT_TRUE(outer && inner);
        EXPECT_EQ(outer->GetDocument(), h.scene);
        EXPECT_EQ(inner->GetDocument(), outer);
        EXPECT_EQ(h.scene->GetDocument(), nullptr);
        EXPECT_EQ(h.Object(1)->GetDocument(), h.scene) << "the first document an object joins stays its own";
        EXPECT_TRUE(inner->IsConnectedSrcObject(h.Object(1)));
    }
}

TEST(Fbx7Connections, IdZeroOfADocumentThatIsNoSceneIsLookedUp) {
    for (Encoding encoding : kEncodings) {
        Record document{"Document",
                        {Value::I64(100), Value::String("Doc"), Value::String("Document")},
                        {{"RootNode", {Value::I64(0)}}}};
        document.childBlock = true;
        const std::string path =
            WriteFile({Record{"Documents", {}, {{"Count", {Value::I32(1)}}, document}},
                       Objects({Object("Model", 1, "A", "Null")}), Connections({OO(1, 0)})},
                      encoding);
        Harness h;
        FbxDocument* target = FbxDocument::Create(h.model.manager, "target");
        ASSERT_TRUE(h.Open(path));
        h.reader->GetReadOptions(true);
        ASSERT_TRUE(h.reader->ReadDocument(target)) << h.Status().GetErrorString();
        // The document got a node "RootNode" of its own for the id.
        FbxNode* root = FbxCast<FbxNode>(h.Impl().idToObject.at(0));
        ASSERT_NE(root, nullptr) << Name(encoding);
        EXPECT_STREQ(root->GetName(), "RootNode");
        EXPECT_EQ(root->GetDocument(), target);
        EXPECT_EQ(h.Node(1)->GetParent(), root);
        EXPECT_STREQ(target->GetName(), "Doc");
    }
}

// Nodes of two parents each, every one below the two before it: no ring, but
// each link would need a walk over all the nodes above. The walks have a
// bound in proportion to the section; the links past it are refused and the
// read fails, instead of taking time in proportion to the square of the file.
TEST(Fbx7Connections, NodesOfManyParentsCannotMakeTheSectionQuadratic) {
    const int nodes = 5000;
    std::vector<Record> objects, links;
    for (int i = 1; i <= nodes; ++i) {
        objects.push_back(Object("Model", i, ("n" + std::to_string(i)).c_str(), "Null"));
        links.push_back(OO(i, i - 1));
        if (i >= 2)
            links.push_back(OO(i, i - 2));
    }
    Harness h;
    EXPECT_FALSE(h.Import(WriteFile({Objects(objects), Connections(links)}, Encoding::Binary)));
    EXPECT_GT(h.Impl().refusedConnections, 0);
    EXPECT_LT(h.Impl().refusedConnections, nodes);
    // The first parent of every node is there.
    for (int i = 2; i <= nodes; ++i)
        ASSERT_EQ(h.Node(i)->GetParent(), h.Node(i - 1)) << i;
}
