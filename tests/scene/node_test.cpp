// The node: its 71 properties, the tree, attributes, materials, targets, the
// pivot sets written through to the transform record, and what the node
// takes along when it goes.
#include "fbx/scene/node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/core/property_page.h"
#include "fbx/core/surface_material.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/skin.h"
#include "fbx/geometry/texture.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/camera_switcher.h"
#include "fbx/scene/light.h"
#include "fbx/scene/marker.h"
#include "fbx/scene/null.h"
#include "fbx/scene/skeleton.h"

using namespace fbx;

namespace {

// Tests get a fresh manager from SetUp and leave their objects to it, so TearDown is the sole
// cleanup for anything a test does not destroy itself. Every node, attribute and material below is
// created on this manager, so none may be touched after TearDown.
struct Nodes : ::testing::Test {
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }

    FbxNode* Node(const char* name) { return FbxNode::Create(manager, name); }
    // A chain of `depth` nodes below `top`, each the only child of the one above.
    FbxNode* Chain(FbxNode* top, int depth) {
        // With a depth of 0 the loop does not run and `top` itself comes back, so the result
        // always points to a node the caller can use.
        FbxNode* bottom = top;
        for (int i = 0; i < depth; ++i) {
            // The names run c0, c1, c2 downwards. The temporary string lives until the end of this
            // statement, so the pointer from c_str() is valid during the call but must not be
            // kept.
            FbxNode* child = Node(("c" + std::to_string(i)).c_str());
            bottom->AddChild(child);
            bottom = child;
        }
        return bottom;
    }

    FbxManager* manager = nullptr;
};

// Exact comparison of all four components, w included, with no tolerance. A NaN would fail even
// against a NaN, while -0.0 passes as 0.0. The checks are non-fatal, so one call can report
// several differing components.
void ExpectVector(const FbxVector4& actual, const FbxVector4& expected, const char* what) {
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(actual[i], expected[i]) << what << " component " << i;
}

} // namespace

// Walks the properties of two nodes in step with a table, so names, order, types, defaults and
// flags are checked together. A property added or moved in the class shifts every later row, and
// the table must then change in the same place.
TEST_F(Nodes, SeventyOnePropertiesInOrderWithTypesDefaultsAndFlags) {
    struct Row {
        const char* name;
        const char* dataType;
        double value; // the default read as a double; vectors give their x, y and z this value
        // Rows that give three values keep false here. The three Lcl properties and Visibility set
        // it to true; Visibility Inheritance does not, although it sits next to them.
        bool animatable = false;
    };
    const Row rows[] = {
        {"QuaternionInterpolate", "Enum", 0},
        {"RotationOffset", "Vector", 0},
        {"RotationPivot", "Vector", 0},
        {"ScalingOffset", "Vector", 0},
        {"ScalingPivot", "Vector", 0},
        {"TranslationActive", "Bool", 0},
        {"TranslationMin", "Vector", 0},
        {"TranslationMax", "Vector", 0},
        {"TranslationMinX", "Bool", 0},
        {"TranslationMinY", "Bool", 0},
        {"TranslationMinZ", "Bool", 0},
        {"TranslationMaxX", "Bool", 0},
        {"TranslationMaxY", "Bool", 0},
        {"TranslationMaxZ", "Bool", 0},
        {"RotationOrder", "Enum", 0},
        {"RotationSpaceForLimitOnly", "Bool", 0},
        {"RotationStiffnessX", "Number", 0},
        {"RotationStiffnessY", "Number", 0},
        {"RotationStiffnessZ", "Number", 0},
        {"AxisLen", "Number", 10},
        {"PreRotation", "Vector", 0},
        {"PostRotation", "Vector", 0},
        {"RotationActive", "Bool", 0},
        {"RotationMin", "Vector", 0},
        {"RotationMax", "Vector", 0},
        {"RotationMinX", "Bool", 0},
        {"RotationMinY", "Bool", 0},
        {"RotationMinZ", "Bool", 0},
        {"RotationMaxX", "Bool", 0},
        {"RotationMaxY", "Bool", 0},
        {"RotationMaxZ", "Bool", 0},
        {"InheritType", "Enum", 0},
        {"ScalingActive", "Bool", 0},
        {"ScalingMin", "Vector", 0},
        {"ScalingMax", "Vector", 1},
        {"ScalingMinX", "Bool", 0},
        {"ScalingMinY", "Bool", 0},
        {"ScalingMinZ", "Bool", 0},
        {"ScalingMaxX", "Bool", 0},
        {"ScalingMaxY", "Bool", 0},
        {"ScalingMaxZ", "Bool", 0},
        {"GeometricTranslation", "Vector", 0},
        {"GeometricRotation", "Vector", 0},
        {"GeometricScaling", "Vector", 1},
        {"MinDampRangeX", "Number", 0},
        {"MinDampRangeY", "Number", 0},
        {"MinDampRangeZ", "Number", 0},
        {"MaxDampRangeX", "Number", 0},
        {"MaxDampRangeY", "Number", 0},
        {"MaxDampRangeZ", "Number", 0},
        {"MinDampStrengthX", "Number", 0},
        {"MinDampStrengthY", "Number", 0},
        {"MinDampStrengthZ", "Number", 0},
        {"MaxDampStrengthX", "Number", 0},
        {"MaxDampStrengthY", "Number", 0},
        {"MaxDampStrengthZ", "Number", 0},
        {"PreferedAngleX", "Number", 0},
        {"PreferedAngleY", "Number", 0},
        {"PreferedAngleZ", "Number", 0},
        {"LookAtProperty", "object", 0},
        {"UpVectorProperty", "object", 0},
        {"Show", "Bool", 1},
        {"NegativePercentShapeSupport", "Bool", 1},
        {"DefaultAttributeIndex", "Integer", -1},
        {"Freeze", "Bool", 0},
        {"LODBox", "Bool", 0},
        {"Lcl Translation", "Lcl Translation", 0, true},
        {"Lcl Rotation", "Lcl Rotation", 0, true},
        {"Lcl Scaling", "Lcl Scaling", 1, true},
        {"Visibility", "Visibility", 1, true},
        {"Visibility Inheritance", "Visibility Inheritance", 1},
    };
    // Since the loop below is driven by the rows, a table of the wrong length has to be stopped at
    // compile time.
    static_assert(sizeof(rows) / sizeof(rows[0]) == FbxNode::kPropertyCount, "one row per property");

    // The first node builds the class template, the second reads through it.
    FbxNode* first = Node("first");
    FbxNode* second = Node("second");
    for (FbxNode* node : {first, second}) {
        FbxProperty p = node->GetFirstProperty();
        for (const Row& row : rows) {
            // Fatal, because the lines after it read from `p`; a list that ends early would
            // otherwise be read through an invalid property.
            ASSERT_TRUE(p.IsValid()) << row.name;
            EXPECT_EQ(p.GetName(), row.name);
            EXPECT_STREQ(p.GetPropertyDataType().GetName(), row.dataType) << row.name;
            EXPECT_TRUE(p.GetFlag(FbxPropertyFlags::eClassDefined)) << row.name;
            EXPECT_EQ(p.GetFlag(FbxPropertyFlags::eAnimatable), row.animatable) << row.name;
            // The stored type picks the way the default is read. ScalingMax with 1 in its row must
            // be (1, 1, 1), AxisLen must read 10, and bools, enums and integers are converted, so
            // DefaultAttributeIndex reads as -1.0.
            if (p.GetType() == eFbxDouble3) {
                const FbxDouble3 v = p.Get<FbxDouble3>();
                EXPECT_EQ(v, FbxDouble3(row.value, row.value, row.value)) << row.name;
            } else if (p.GetType() != eFbxReference) {
                // Reference properties such as LookAtProperty carry no number, so they skip this
                // read and are checked for having no connected object instead; the 0 in their rows
                // is not compared.
                EXPECT_DOUBLE_EQ(p.Get<FbxDouble>(), row.value) << row.name;
            } else {
                EXPECT_EQ(p.GetSrcObjectCount(), 0) << row.name;
            }
            // The step takes the current property and returns its successor, so `p` has to be
            // moved on exactly once per row.
            p = node->GetNextProperty(p);
        }
        // After the last row the walk must be over. This catches a property beyond the table,
        // which the loop alone would not notice.
        EXPECT_FALSE(p.IsValid());
    }
    // Nothing of the defaults is stored on the later node again.
    EXPECT_EQ(second->RootProperty().GetHandle().GetPage()->GetOwnEntryCount(), 0);
}

TEST_F(Nodes, EnumItemsInOrder) {
    FbxNode* node = Node("n");
    const std::vector<std::string> rotationOrders = {"Euler XYZ", "Euler XZY", "Euler YZX",  "Euler YXZ",
                                                     "Euler ZXY", "Euler ZYX", "Spheric XYZ"};
    const std::vector<std::string> quaternions = {"OFF", "Classic", "Auto", "Slerp", "Squad"};
    const std::vector<std::string> inherit = {"RrSs", "RSrs", "Rrs"};
    struct Case {
        FbxProperty property;
        // A reference, so the three vectors above have to outlive the cases; they do, being locals
        // of the test.
        const std::vector<std::string>& items;
    };
    // The step expression swaps in a new node after each pass, so pass 0 reads the enum items of
    // the first node and pass 1 those of a later one. Both must list the same strings in the same
    // order.
    for (int pass = 0; pass < 2; ++pass, node = Node("later"))
        for (const Case& c :
             {Case{node->RotationOrder, rotationOrders}, Case{node->QuaternionInterpolate, quaternions},
              Case{node->InheritType, inherit}}) {
            // Fatal on purpose: the inner loop indexes `items` by the property's count, and a
            // longer enum would read past the vector's end. The expected sizes are 7, 5 and 3.
            ASSERT_EQ(c.property.GetEnumCount(), static_cast<int>(c.items.size())) << c.property.GetName();
            for (int i = 0; i < c.property.GetEnumCount(); ++i)
                EXPECT_EQ(c.property.GetEnumValue(i), c.items[static_cast<std::size_t>(i)]);
        }
}

TEST_F(Nodes, AFreshNodeIsANullWithoutTies) {
    FbxNode* node = Node("n");
    EXPECT_EQ(node->GetParent(), nullptr);
    EXPECT_EQ(node->GetChildCount(), 0);
    EXPECT_EQ(node->GetChildCount(true), 0);
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
    // -1 stands for no current attribute. The first SetNodeAttribute moves it to 0, as a later
    // test shows.
    EXPECT_EQ(node->DefaultAttributeIndex.Get<FbxInt>(), -1);
    EXPECT_EQ(node->GetShadingMode(), 3);
    EXPECT_EQ(node->GetCulling(), FbxNode::eCullingOff);
    EXPECT_FALSE(node->IsOldModel());
    // Without an attribute the node answers "Null" as its subtype, the same string as a node that
    // holds an FbxNull. A skeleton or a marker gives an empty string instead.
    EXPECT_STREQ(node->GetFbxFileSubTypeName(), "Null");
    const FbxStringList names = node->GetTypeNames();
    ASSERT_EQ(names.GetCount(), 1);
    EXPECT_STREQ(names.GetStringAt(0), "Null");
    ExpectVector(node->GetPostTargetRotation(), FbxVector4(0, 0, 0, 0), "post-target rotation");
    ExpectVector(node->GetUpTargetRotation(), FbxVector4(0, 0, 0, 0), "up-target rotation");
    // Pivot records are made on demand, by the first write that differs from the default, so a
    // fresh node has none for either set.
    EXPECT_FALSE(node->GetPivots().HasRecord(FbxNode::eSourcePivot));
    EXPECT_FALSE(node->GetPivots().HasRecord(FbxNode::eDestinationPivot));
    EXPECT_EQ(node->GetPivots().GetNode(), node);
    // Indexes outside the range are answered with null, or with an empty string for names, so
    // callers may probe without checking the count first.
    EXPECT_EQ(node->GetChild(0), nullptr);
    EXPECT_EQ(node->GetChild(-1), nullptr);
    EXPECT_EQ(node->GetChildName(0), "");
}

TEST_F(Nodes, AddChildMovesANodeFromItsParent) {
    FbxNode* a = Node("a");
    FbxNode* b = Node("b");
    FbxNode* child = Node("child");
    ASSERT_TRUE(a->AddChild(child));
    EXPECT_EQ(child->GetParent(), a);
    // A node has at most one parent: adding the child to `b` takes it away from `a` in the same
    // call, with no removal beforehand.
    ASSERT_TRUE(b->AddChild(child));
    EXPECT_EQ(child->GetParent(), b);
    EXPECT_EQ(a->GetChildCount(), 0);
    EXPECT_EQ(b->GetChild(0), child);
    EXPECT_FALSE(b->AddChild(nullptr));
}

TEST_F(Nodes, AddChildRefusesTheNodeItselfAndItsAncestors) {
    FbxNode* root = Node("root");
    FbxNode* middle = Node("middle");
    FbxNode* leaf = Node("leaf");
    root->AddChild(middle);
    middle->AddChild(leaf);
    // Covers the three levels of refusal: the node itself, its parent and its grandparent.
    // Accepting one of them would close a ring in the tree.
    for (FbxNode* refused : {leaf, middle, root})
        EXPECT_FALSE(leaf->AddChild(refused)) << refused->GetName();
    EXPECT_FALSE(middle->AddChild(root));
    // The tree is as it was.
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(middle->GetParent(), root);
    EXPECT_EQ(leaf->GetParent(), middle);
    // The two are `middle` and `leaf`; the root is not part of its own count.
    EXPECT_EQ(root->GetChildCount(true), 2);
    // A node below another branch may still move under the leaf.
    FbxNode* other = Node("other");
    // Placed under the root first, so the next call is a move inside one tree. Sharing an ancestor
    // with the leaf is no reason for refusal; being one is.
    root->AddChild(other);
    EXPECT_TRUE(leaf->AddChild(other));
    // `middle`, `leaf` and `other`, the last counted once because it was moved rather than linked
    // a second time.
    EXPECT_EQ(root->GetChildCount(true), 3);
}

TEST_F(Nodes, RecursiveCountAndSearchFollowThePreOrder) {
    // root: B (child A), A (child C); GetChildCount(true) is 4.
    FbxNode* root = Node("root");
    FbxNode* b = Node("B");
    FbxNode* a = Node("A");
    // Has the same name as `a`, so the search result tells which of the two is visited first.
    FbxNode* bChild = Node("A");
    FbxNode* c = Node("C");
    root->AddChild(b);
    root->AddChild(a);
    b->AddChild(bChild);
    a->AddChild(c);
    EXPECT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetChildCount(true), 4);
    // The walk goes B, B's child A, the root's child A, then C. The recursive search therefore
    // meets the deeper A first, since B's whole subtree comes before the root's second child.
    EXPECT_EQ(root->FindChild("A", true), bChild);
    // Without recursion just the direct children are looked at, so the deeper A is passed over and
    // the root's own child is the answer.
    EXPECT_EQ(root->FindChild("A", false), a);
    EXPECT_EQ(root->FindChild("C", false), nullptr);
    EXPECT_EQ(root->FindChild("C", true), c);
    EXPECT_EQ(root->FindChild("Missing"), nullptr);

    // Initial names are the names a node was made with.
    c->SetName("Renamed");
    // The third argument chooses which name is compared: false the current one, which is now
    // "Renamed", true the one given at creation, which is still "C".
    EXPECT_EQ(root->FindChild("C", true, false), nullptr);
    EXPECT_EQ(root->FindChild("C", true, true), c);
    // A null name is the empty one.
    FbxNode* unnamed = Node("");
    // The unnamed node is three levels below the root, so finding it with a single argument also
    // shows that the search is recursive by default.
    c->AddChild(unnamed);
    EXPECT_EQ(root->FindChild(nullptr), unnamed);
}

TEST_F(Nodes, RingsMadeByConnectionsEndTheWalks) {
    // Connections read from a file bypass AddChild: a ring a -> b -> c -> a.
    FbxNode* a = Node("a");
    FbxNode* b = Node("b");
    FbxNode* c = Node("c");
    // A plain connection from node to node makes the source a child, without the ancestor check of
    // AddChild. That is how the ring can be built here at all.
    a->ConnectSrcObject(b);
    b->ConnectSrcObject(c);
    c->ConnectSrcObject(a);
    // The walk visits b and c and stops when it comes back to `a`. The start is not counted, and
    // neither b nor c is counted twice.
    EXPECT_EQ(a->GetChildCount(true), 2);
    EXPECT_EQ(a->FindChild("a"), a); // found as c's child, once
    EXPECT_EQ(a->FindChild("missing"), nullptr);
    EXPECT_FALSE(a->AddChild(c)); // an ancestor along the ring
    // Outside the ring the parent walk ends too.
    FbxNode* outside = Node("outside");
    // Gives `outside` a child of its own, so the move below brings a whole branch into the ring.
    outside->AddChild(Node("below"));
    // To decide this, the parents of `a` are followed: c, b and `a` again. `outside` is not among
    // them, and the walk has to notice the repeat or it would never return.
    EXPECT_TRUE(a->AddChild(outside));
    // The four are b, c, `outside` and `below`.
    EXPECT_EQ(a->GetChildCount(true), 4);
}

// Counting, searching and the ancestor check all run over a chain of 100000 levels, where one
// stack frame per level could overflow the stack. Code that walks the tree must keep its own list
// or loop.
TEST_F(Nodes, DeepChainsNeedNoRecursion) {
    FbxNode* root = Node("root");
    const int depth = 100000;
    FbxNode* bottom = Chain(root, depth);
    // The last node was created as "c99999". Finding it by its new name below shows that FindChild
    // compares current names unless told otherwise.
    bottom->SetName("bottom");
    EXPECT_EQ(root->GetChildCount(true), depth);
    EXPECT_EQ(root->FindChild("bottom"), bottom);
    // The root is 100000 parents above, so the refusal comes after the longest walk up that this
    // tree allows.
    EXPECT_FALSE(bottom->AddChild(root));
}

TEST_F(Nodes, SetNodeAttributeKeepsTheCurrentOneAndDestroysTheRest) {
    FbxNode* node = Node("n");
    FbxNull* x = FbxNull::Create(manager, "x");
    FbxNull* y = FbxNull::Create(manager, "y");
    FbxNull* a = FbxNull::Create(manager, "a");
    // The return value is the attribute that was replaced, and there was none yet.
    EXPECT_EQ(node->SetNodeAttribute(x), nullptr);
    EXPECT_EQ(node->DefaultAttributeIndex.Get<FbxInt>(), 0);
    // A direct connection adds a second attribute without touching the index, so `x` stays the
    // current one.
    node->ConnectSrcObject(y);
    ASSERT_EQ(node->GetNodeAttributeCount(), 2);

    // y held already: only the index moves.
    EXPECT_EQ(node->SetNodeAttribute(y), nullptr);
    // The index now points at `y`, and `x` remains connected. The call returned null although `x`
    // had been current, because nothing was taken off the node.
    EXPECT_EQ(node->DefaultAttributeIndex.Get<FbxInt>(), 1);
    EXPECT_EQ(node->GetNodeAttribute(), y);
    node->SetNodeAttribute(x); // back to x as the current one

    // The instance count belongs to the class, not to this node, so it is read after all three
    // objects exist and compared by difference.
    const int nullsBefore = FbxNull::ClassId.GetInstanceRef();
    // `a` is new to the node, so the old attributes are cleared out: `x`, the current one, is
    // disconnected and handed back alive, while `y` is destroyed. From here on `y` must not be
    // used.
    EXPECT_EQ(node->SetNodeAttribute(a), x);
    EXPECT_EQ(FbxNull::ClassId.GetInstanceRef(), nullsBefore - 1); // y went
    // Reading `x` is still valid; it has merely lost its node.
    EXPECT_EQ(x->GetNodeCount(), 0);
    ASSERT_EQ(node->GetNodeAttributeCount(), 1);
    EXPECT_EQ(node->GetNodeAttribute(), a);
    EXPECT_EQ(node->DefaultAttributeIndex.Get<FbxInt>(), 0);
    // The link can be followed from both ends: the attribute lists its nodes, and an index past
    // them gives null.
    EXPECT_EQ(a->GetNode(0), node);
    EXPECT_EQ(a->GetNode(1), nullptr);

    // Null removes the attributes and spares the current one; the index stays.
    EXPECT_EQ(node->SetNodeAttribute(nullptr), a);
    EXPECT_EQ(node->GetNodeAttributeCount(), 0);
    // The index stays at 0 with no attribute left to point at, so a non-negative index does not
    // prove that there is a current attribute.
    EXPECT_EQ(node->DefaultAttributeIndex.Get<FbxInt>(), 0);
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
}

TEST_F(Nodes, TypedGettersAskTypeAndClassOfTheCurrentAttribute) {
    struct Case {
        FbxNodeAttribute* attribute;
        const char* subType;
    };
    // One attribute of each kind with the subtype it gives the node. FbxNull and FbxMarker have no
    // getter here, so for those two all getters must answer null.
    const Case cases[] = {
        {FbxSkeleton::Create(manager, "s"), ""},
        {FbxMesh::Create(manager, "m"), "Mesh"},
        {FbxCamera::Create(manager, "c"), "Camera"},
        {FbxCameraSwitcher::Create(manager, "w"), "CameraSwitcher"},
        {FbxLight::Create(manager, "l"), "Light"},
        {FbxNull::Create(manager, "n"), "Null"},
        {FbxMarker::Create(manager, "k"), ""},
    };
    for (const Case& c : cases) {
        // Each case needs a node of its own. Attributes left from earlier cases would blur the
        // answers, above all for GetMesh, which also looks beside the current attribute.
        FbxNode* node = Node("holder");
        node->SetNodeAttribute(c.attribute);
        const int type = c.attribute->GetAttributeType();
        // Both sides are truth values, so the line checks two things: the getter finds its own
        // kind, and it answers null for every other kind in the table.
        EXPECT_EQ(node->GetSkeleton() != nullptr, type == FbxNodeAttribute::eSkeleton) << c.subType;
        EXPECT_EQ(node->GetGeometry() != nullptr, type == FbxNodeAttribute::eMesh) << c.subType;
        EXPECT_EQ(node->GetMesh() != nullptr, type == FbxNodeAttribute::eMesh) << c.subType;
        EXPECT_EQ(node->GetCamera() != nullptr, type == FbxNodeAttribute::eCamera) << c.subType;
        EXPECT_EQ(node->GetCameraSwitcher() != nullptr, type == FbxNodeAttribute::eCameraSwitcher)
            << c.subType;
        EXPECT_EQ(node->GetLight() != nullptr, type == FbxNodeAttribute::eLight) << c.subType;
        EXPECT_STREQ(node->GetFbxFileSubTypeName(), c.subType);
    }
    // An index past the attributes: every getter answers null.
    FbxNode* node = Node("past");
    node->SetNodeAttribute(FbxCamera::Create(manager, "c"));
    // With one attribute the valid index is 0. The camera is still connected, yet it is not
    // reachable through the getter while the index is 3.
    node->DefaultAttributeIndex.Set<FbxInt>(3);
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
    EXPECT_EQ(node->GetCamera(), nullptr);
}

TEST_F(Nodes, GetMeshFindsAMeshBesideTheCurrentAttribute) {
    FbxNode* node = Node("n");
    FbxSkeleton* skeleton = FbxSkeleton::Create(manager, "s");
    FbxMesh* mesh = FbxMesh::Create(manager, "m");
    node->SetNodeAttribute(skeleton);
    // The mesh becomes attribute 1 while the index stays on the skeleton at 0.
    node->ConnectSrcObject(mesh);
    EXPECT_EQ(node->GetSkeleton(), skeleton);
    // GetGeometry asks the current attribute alone and finds a skeleton. GetMesh goes on to the
    // other attributes, so the two can disagree on the same node.
    EXPECT_EQ(node->GetGeometry(), nullptr);
    EXPECT_EQ(node->GetMesh(), mesh);
}

TEST_F(Nodes, MaterialsAnswerTheirIndexOrMinusOne) {
    FbxNode* node = Node("n");
    FbxSurfaceMaterial* m0 = FbxSurfaceMaterial::Create(manager, "m0");
    FbxSurfaceMaterial* m1 = FbxSurfaceMaterial::Create(manager, "m1");
    EXPECT_EQ(node->AddMaterial(m0), 0);
    EXPECT_EQ(node->AddMaterial(m1), 1);
    // A null material is answered with -1 and leaves the count at 2, as checked below.
    EXPECT_EQ(node->AddMaterial(nullptr), -1); // no connection made
    // Materials share the node's source list with everything else connected to it. The texture
    // makes sure that counting, indexing and removal pick out materials by class.
    node->ConnectSrcObject(FbxTexture::Create(manager, "not a material"));
    EXPECT_EQ(node->GetMaterialCount(), 2);
    EXPECT_EQ(node->GetMaterial(1), m1);
    EXPECT_EQ(node->GetMaterial(2), nullptr);
    EXPECT_EQ(node->GetMaterial(-1), nullptr);
    node->RemoveAllMaterials();
    EXPECT_EQ(node->GetMaterialCount(), 0);
    EXPECT_EQ(node->GetSrcObjectCount(), 1); // the texture stays
}

TEST_F(Nodes, TargetsAreTheSourcesOfTheirProperties) {
    FbxNode* node = Node("n");
    FbxNode* target = Node("target");
    FbxNode* up = Node("up");
    // The target becomes a source of LookAtProperty and the up target one of UpVectorProperty, not
    // of the node itself. This keeps both out of the child list.
    EXPECT_TRUE(node->SetTarget(target));
    EXPECT_TRUE(node->SetTargetUp(up));
    EXPECT_EQ(node->GetTarget(), target);
    EXPECT_EQ(node->GetTargetUp(), up);
    EXPECT_TRUE(node->SetTarget(up));
    // A new target replaces the old one. If the sources piled up, this count would be 2.
    EXPECT_EQ(node->LookAtProperty.GetSrcObjectCount(), 1);
    EXPECT_EQ(node->GetTarget(), up);
    // Null clears the target, and clearing it counts as success.
    EXPECT_TRUE(node->SetTarget(nullptr));
    EXPECT_EQ(node->GetTarget(), nullptr);
    // A target is no child.
    EXPECT_EQ(node->GetChildCount(), 0);
}

TEST_F(Nodes, ChildNamesAreKeptInOrder) {
    FbxNode* node = Node("n");
    node->AddChildName("first");
    // A null name is stored as an empty string and still takes up a place, so the count becomes 2.
    node->AddChildName(nullptr);
    ASSERT_EQ(node->GetChildNameCount(), 2);
    EXPECT_EQ(node->GetChildName(0), "first");
    EXPECT_EQ(node->GetChildName(1), "");
    // Past the end the answer is the same empty string as for the stored one at index 1. Only
    // GetChildNameCount tells the two apart.
    EXPECT_EQ(node->GetChildName(2), "");
    EXPECT_EQ(node->GetChildName(-1), "");
}

TEST_F(Nodes, TypedAccessorsWriteThePropertiesAndTheTransformRecord) {
    FbxNode* node = Node("n");
    // Visibility is kept as a double, so the bool is written as 0.0 or 1.0.
    node->SetVisibility(false);
    EXPECT_EQ(node->Visibility.Get<FbxDouble>(), 0.0);
    node->SetVisibility(true);
    EXPECT_EQ(node->Visibility.Get<FbxDouble>(), 1.0);

    node->SetTransformationInheritType(eInheritRrs);
    // Starts at a value that is not expected back, so a getter that left its argument untouched
    // would be noticed.
    int inherit = -1;
    node->GetTransformationInheritType(inherit);
    EXPECT_EQ(inherit, eInheritRrs);
    // The inherit type has to reach the node's transform record as well as come back through the
    // getter.
    EXPECT_EQ(node->GetTransform().GetInheritType(), eInheritRrs);

    node->SetRotationActive(true);
    EXPECT_TRUE(node->RotationActive.Get<FbxBool>());
    // One call updates two places: the property and the active bit of the rotation limits inside
    // the transform record.
    EXPECT_TRUE(node->GetRotationLimits().GetActive());
}

TEST_F(Nodes, PivotSetZeroWritesThroughToTheTransformRecord) {
    // Each row ties a setter and getter of the node to a reader of the matching field in the
    // transform record, so one loop body can test all four pivot fields.
    struct Field {
        const char* name;
        void (FbxNode::*set)(FbxNode::EPivotSet, const FbxVector4&);
        const FbxVector4& (FbxNode::*get)(FbxNode::EPivotSet) const;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing. The vector is returned by value, so the result does not depend on the record.
        FbxVector4 (*record)(const FbxNodeTransformData&);
    };
    const Field fields[] = {
        {"rotation offset", &FbxNode::SetRotationOffset, &FbxNode::GetRotationOffset,
         [](const FbxNodeTransformData& t) { return t.GetRotationOffset(); }},
        {"rotation pivot", &FbxNode::SetRotationPivot, &FbxNode::GetRotationPivot,
         [](const FbxNodeTransformData& t) { return t.GetRotationPivot(); }},
        {"scaling offset", &FbxNode::SetScalingOffset, &FbxNode::GetScalingOffset,
         [](const FbxNodeTransformData& t) { return t.GetScalingOffset(); }},
        {"scaling pivot", &FbxNode::SetScalingPivot, &FbxNode::GetScalingPivot,
         [](const FbxNodeTransformData& t) { return t.GetScalingPivot(); }},
    };
    const FbxVector4 v(1, 2, 3, 1);
    for (const Field& f : fields) {
        // A new node per field, so its transform record still holds zeros when the loop body
        // starts.
        FbxNode* node = Node(f.name);
        (node->*f.set)(FbxNode::eDestinationPivot, v);
        // Set 1 is written first on purpose: once set 0 had been written, the record would already
        // hold `v`, and the check that set 1 leaves it alone would prove nothing.
        ExpectVector((node->*f.get)(FbxNode::eDestinationPivot), v, f.name);
        ExpectVector(f.record(node->GetTransform()), FbxVector4(0, 0, 0, 0), f.name); // set 1: record alone
        (node->*f.set)(FbxNode::eSourcePivot, v);
        ExpectVector((node->*f.get)(FbxNode::eSourcePivot), v, f.name);
        // Now the record follows, with w included: all four components are (1, 2, 3, 1).
        ExpectVector(f.record(node->GetTransform()), v, f.name);
    }
    // Pre- and post-rotation go in as rotation matrices with their flag bits.
    FbxNode* node = Node("rotations");
    node->SetPreRotation(FbxNode::eSourcePivot, FbxVector4(90, 0, 0));
    node->SetPostRotation(FbxNode::eDestinationPivot, FbxVector4(0, 90, 0));
    // Just the pre-rotation bit may be set, because the post-rotation went to set 1. It can still
    // be read back from that set as the angles that were given.
    EXPECT_EQ(node->GetTransform().GetRotationSpaceFlags(), FbxNodeTransformData::kPreRotation);
    ExpectVector(node->GetPostRotation(FbxNode::eDestinationPivot), FbxVector4(0, 90, 0), "post-rotation");

    // A write of the default to a fresh node makes no record.
    FbxNode* fresh = Node("fresh");
    // The 5 in w does not count as a difference. With x, y and z at 0 the vector is taken as the
    // default and nothing is stored.
    fresh->SetRotationOffset(FbxNode::eSourcePivot, FbxVector4(0, 0, 0, 5));
    EXPECT_FALSE(fresh->GetPivots().HasRecord(FbxNode::eSourcePivot));
}

TEST_F(Nodes, OrderLimitOnlyAndQuaternionModeOfThePivotSets) {
    FbxNode* node = Node("n");
    node->SetRotationOrder(FbxNode::eSourcePivot, 5);
    // The transform record keeps twice the order number of the pivot set: 5 becomes 10 here, and
    // the 3 given to set 1 below becomes 6 once that set is loaded.
    EXPECT_EQ(node->GetTransform().GetRotationOrder().GetOrder(), 10);
    EXPECT_EQ(node->GetRotationOrder(FbxNode::eSourcePivot), 5);
    node->SetRotationOrder(FbxNode::eDestinationPivot, 3);
    EXPECT_EQ(node->GetTransform().GetRotationOrder().GetOrder(), 10);

    node->SetUseRotationSpaceForLimitOnly(FbxNode::eSourcePivot, true);
    EXPECT_TRUE(node->GetTransform().GetLimitOnlyFlag());
    // The false goes to set 1 alone. The transform record keeps the true that came from set 0.
    node->SetUseRotationSpaceForLimitOnly(FbxNode::eDestinationPivot, false);
    EXPECT_TRUE(node->GetPivots().HasRecord(FbxNode::eDestinationPivot));
    EXPECT_TRUE(node->GetTransform().GetLimitOnlyFlag());

    node->SetQuaternionInterpolation(FbxNode::eSourcePivot, 3);
    // For set 0 the mode is also written to the property. The 4 given to set 1 next stays in that
    // set, and the property keeps 3.
    EXPECT_EQ(node->QuaternionInterpolate.Get<FbxInt>(), 3);
    EXPECT_EQ(node->GetQuaternionInterpolation(FbxNode::eSourcePivot), 3);
    node->SetQuaternionInterpolation(FbxNode::eDestinationPivot, 4);
    EXPECT_EQ(node->QuaternionInterpolate.Get<FbxInt>(), 3);
    EXPECT_EQ(node->GetQuaternionInterpolation(FbxNode::eDestinationPivot), 4);

    // Loading set 1 and then set 0 again.
    node->SetRotationPivot(FbxNode::eDestinationPivot, FbxVector4(7, 8, 9));
    // Loading copies the whole set over the transform record: order 3 as 6, the limit-only flag as
    // false, and the pivot.
    node->ApplyPivotSetToTransform(FbxNode::eDestinationPivot);
    EXPECT_EQ(node->GetTransform().GetRotationOrder().GetOrder(), 6);
    EXPECT_FALSE(node->GetTransform().GetLimitOnlyFlag());
    ExpectVector(node->GetTransform().GetRotationPivot(), FbxVector4(7, 8, 9), "set 1 pivot");
    // Set 0 was not changed by loading set 1, so its order 5 and its flag return. It was never
    // given a pivot, so it supplies its default with w at 1, whereas an untouched transform record
    // has 0 there.
    node->ApplyPivotSetToTransform(FbxNode::eSourcePivot);
    EXPECT_EQ(node->GetTransform().GetRotationOrder().GetOrder(), 10);
    EXPECT_TRUE(node->GetTransform().GetLimitOnlyFlag());
    ExpectVector(node->GetTransform().GetRotationPivot(), FbxVector4(0, 0, 0, 1), "set 0 pivot");
}

TEST_F(Nodes, ADestroyedNodeTakesOnlyTheAttributesNoOtherNodeHolds) {
    FbxNode* a = Node("a");
    FbxNode* b = Node("b");
    FbxCamera* shared = FbxCamera::Create(manager, "shared");
    FbxLight* own = FbxLight::Create(manager, "own");
    a->SetNodeAttribute(shared);
    // The camera now has two nodes, while the light below is held by `a` alone. That difference
    // decides what goes with `a`.
    b->SetNodeAttribute(shared);
    a->ConnectSrcObject(own);
    FbxNode* child = Node("child");
    a->AddChild(child);
    FbxSurfaceMaterial* material = FbxSurfaceMaterial::Create(manager, "m");
    a->AddMaterial(material);
    // Both counts are read right before the destruction, so the differences below come from
    // Destroy alone.
    const int lights = FbxLight::ClassId.GetInstanceRef();
    const int cameras = FbxCamera::ClassId.GetInstanceRef();

    a->Destroy();
    EXPECT_EQ(FbxLight::ClassId.GetInstanceRef(), lights - 1);
    EXPECT_EQ(FbxCamera::ClassId.GetInstanceRef(), cameras);
    EXPECT_EQ(b->GetNodeAttribute(), shared);
    // The link to the destroyed node is gone from the camera's side too, leaving `b`.
    EXPECT_EQ(shared->GetNodeCount(), 1);
    // Children and materials are not the node's own.
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(material->GetDstObjectCount(), 0);

    // `b` is now the camera's last node, so this time the camera is destroyed with it.
    b->Destroy();
    EXPECT_EQ(FbxCamera::ClassId.GetInstanceRef(), cameras - 1);
}

TEST_F(Nodes, ADestroyedNodeTakesItsDeformersAlong) {
    FbxNode* node = Node("n");
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    // The skin hangs directly on the node, with no geometry in between, and is destroyed together
    // with it.
    node->ConnectSrcObject(skin);
    const int skins = FbxSkin::ClassId.GetInstanceRef();
    node->Destroy();
    EXPECT_EQ(FbxSkin::ClassId.GetInstanceRef(), skins - 1);
}

TEST_F(Nodes, RecursiveDestructionTakesTheSubtree) {
    FbxNode* root = Node("root");
    Chain(root, 3);
    root->SetNodeAttribute(FbxNull::Create(manager, "attribute"));
    const int nodes = FbxNode::ClassId.GetInstanceRef();
    // The argument extends the destruction to the children. The count falls by 4: the root and the
    // three nodes of the chain.
    root->Destroy(true);
    EXPECT_EQ(FbxNode::ClassId.GetInstanceRef(), nodes - 4);
}
