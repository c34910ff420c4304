// Materials that stand for an entry of an asset library give way to plain
// objects carrying the entry, on every node that uses them; the material
// elements of every geometry follow the geometry's nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/data_type.h"
#include "fbx/core/manager.h"
#include "fbx/core/property.h"
#include "fbx/core/surface_material.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/geometry/mesh.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

using namespace fbx;

namespace {

// The asset-reference property name.
const char kAssetReference[] = {0x41, 0x44, 0x53, 0x4B, 0x41, 0x73, 0x73, 0x65, 0x74, 0x52, 0x65,
                                0x66, 0x65, 0x72, 0x65, 0x6E, 0x63, 0x65, 0x49, 0x44, 0x00};

// Gives a test its own manager and scene, with helpers that build the input and read back the
// result. Material and NodeWithMesh create objects inside the scene but leave them unlinked to one
// another, so a test decides which node uses which material before it calls
// ResolveAssetReferenceIds. SourceNames and AssetOf then look at what hangs below a node
// afterwards, and they work on plain objects as well as on materials.
struct AssetReferences : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "My Scene");
    }
    // Destroying the manager also releases the scene and the objects made in it, so the tests free
    // nothing themselves.
    void TearDown() override { manager->Destroy(); }

    // Without an asset the property is not created at all, which is what makes the material a
    // plain one that must survive the resolving.
    FbxSurfaceMaterial* Material(const char* name, const char* asset = nullptr) {
        FbxSurfaceMaterial* material = FbxSurfaceMaterial::CreateInObject(scene, name);
        if (asset)
            FbxProperty::Create(material->RootProperty(), FbxKStringDT, kAssetReference)
                .Set<FbxString>(asset);
        return material;
    }
    // A node with a mesh whose layer 0 has a material element of the mode.
    FbxNode* NodeWithMesh(const char* name, FbxLayerElement::EReferenceMode mode,
                          FbxMesh** meshOut = nullptr) {
        FbxNode* node = FbxNode::CreateInObject(scene, name);
        scene->GetRootNode()->AddChild(node);
        FbxMesh* mesh = FbxMesh::CreateInObject(scene, (std::string(name) + "Mesh").c_str());
        node->SetNodeAttribute(mesh);
        // Layer 0 has to exist before GetLayer(0) is used below to attach the element.
        mesh->CreateLayer();
        // The index and direct arrays stay empty here; a test that needs entries in them fills
        // them itself.
        FbxLayerElementMaterial* element = FbxLayerElementMaterial::Create(mesh, "");
        element->SetMappingMode(FbxLayerElement::eByPolygon);
        element->SetReferenceMode(mode);
        mesh->GetLayer(0)->SetMaterials(element);
        if (meshOut)
            *meshOut = mesh;
        return node;
    }
    // Skips the mesh and any child nodes, so what remains are the materials and the objects that
    // replaced them, in connection order.
    static std::vector<std::string> SourceNames(const FbxNode& node) {
        std::vector<std::string> names;
        for (int i = 0; i < node.GetSrcObjectCount(); ++i)
            if (!FbxCast<FbxNodeAttribute>(node.GetSrcObject(i)) && !FbxCast<FbxNode>(node.GetSrcObject(i)))
                names.push_back(node.GetSrcObject(i)->GetName());
        return names;
    }
    static std::string AssetOf(const FbxObject* object) {
        const FbxProperty p =
            object ? object->FindPropertyOfType(kAssetReference, FbxKStringDT, true) : FbxProperty();
        return p.IsValid() ? p.Get<FbxString>() : std::string("<none>");
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
};

} // namespace

TEST_F(AssetReferences, MaterialsThatNameAnAssetBecomePlainObjectsOfTheirNodes) {
    FbxMesh* mesh = nullptr;
    FbxNode* node = NodeWithMesh("Box", FbxLayerElement::eIndexToDirect, &mesh);
    node->AddMaterial(Material("Brick", "library://brick"));
    node->AddMaterial(Material("Glass", "library://glass"));
    node->AddMaterial(Material("Plain"));
    // Taken before the resolving, so the later check depends on the difference alone.
    const int materialsBefore = scene->GetMaterialCount();

    scene->ResolveAssetReferenceIds();

    // Plain was connected last but comes first now: the two asset materials left the list and
    // their replacements were appended behind it, in the order of the materials they replace.
    EXPECT_EQ(SourceNames(*node), (std::vector<std::string>{"Plain", "Brick", "Glass"}));
    ASSERT_EQ(node->GetMaterialCount(), 1);
    EXPECT_STREQ(node->GetMaterial(0)->GetName(), "Plain");
    // Being replaced on the node is not enough; the two materials must be gone from the scene too,
    // here from three down to one.
    EXPECT_EQ(scene->GetMaterialCount(), materialsBefore - 2);
    for (int i = 0; i < node->GetSrcObjectCount(); ++i) {
        const FbxObject* source = node->GetSrcObject(i);
        const std::string name = source->GetName();
        // The mesh and Plain are among the sources as well and carry no asset, so they are passed
        // over.
        if (name == "Brick" || name == "Glass") {
            // The replacement must hold the same asset string as the material whose name it took
            // over.
            EXPECT_EQ(AssetOf(source), "library://" + std::string(name == "Brick" ? "brick" : "glass"));
        }
    }
    // The element keeps no material that is gone.
    const auto& direct = mesh->GetLayer(0)->GetMaterials()->GetDirectArray();
    for (int i = 0; i < direct.GetCount(); ++i)
        EXPECT_TRUE(direct.GetAt(i) == nullptr || std::string(direct.GetAt(i)->GetName()) == "Plain");
}

TEST_F(AssetReferences, AMaterialTwoNodesShareGivesWayToOneObject) {
    FbxSurfaceMaterial* shared = Material("Steel", "library://steel");
    FbxNode* first = NodeWithMesh("First", FbxLayerElement::eIndexToDirect);
    FbxNode* second = NodeWithMesh("Second", FbxLayerElement::eIndexToDirect);
    first->AddMaterial(shared);
    second->AddMaterial(shared);

    // The material is told once, while it still stands.
    std::vector<std::string> told;
    // The callback copies the name into a string, because the material itself no longer exists
    // once the call returns.
    scene->ResolveAssetReferenceIds([&told](FbxObject* material) { told.push_back(material->GetName()); });

    // Two nodes use the material, yet a single entry is expected: the callback runs per material,
    // not per use.
    EXPECT_EQ(told, std::vector<std::string>{"Steel"});
    EXPECT_EQ(first->GetMaterialCount(), 0);
    EXPECT_EQ(second->GetMaterialCount(), 0);
    EXPECT_EQ(scene->GetMaterialCount(), 0);
    // Finds the replacement by name, since it is no material any more and GetMaterial cannot reach
    // it.
    const auto objectOf = [](const FbxNode* node) -> const FbxObject* {
        for (int i = 0; i < node->GetSrcObjectCount(); ++i)
            if (std::string(node->GetSrcObject(i)->GetName()) == "Steel")
                return node->GetSrcObject(i);
        return nullptr;
    };
    // Checked first because two null results would compare equal in the next line and hide a
    // missing object.
    ASSERT_NE(objectOf(first), nullptr);
    // Compares addresses: both nodes must share one object, not hold two with equal contents.
    EXPECT_EQ(objectOf(first), objectOf(second));
    EXPECT_EQ(AssetOf(objectOf(first)), "library://steel");
}

TEST_F(AssetReferences, MaterialElementsFollowTheNodesThatUseTheirGeometry) {
    // A direct element with its materials: index-to-direct with the
    // identity, its materials those of the node.
    FbxMesh* mesh = nullptr;
    FbxNode* node = NodeWithMesh("Box", FbxLayerElement::eDirect, &mesh);
    FbxLayerElementMaterial* element = mesh->GetLayer(0)->GetMaterials();
    FbxSurfaceMaterial* red = Material("Red");
    FbxSurfaceMaterial* blue = Material("Blue");
    // The element has no owner while its two materials go in, and gets the mesh back before the
    // scene is resolved.
    element->SetOwner(nullptr, 0);
    element->GetDirectArray().Add(red);
    element->GetDirectArray().Add(blue);
    element->SetOwner(mesh, 0);

    // A geometry that no node uses loses its material elements.
    FbxMesh* unused = FbxMesh::CreateInObject(scene, "Unused");
    unused->CreateLayer();
    FbxLayerElementMaterial* orphan = FbxLayerElementMaterial::Create(unused, "");
    // The mesh is in the scene but was not set as the attribute of any node, which is what makes
    // its element an orphan.
    unused->GetLayer(0)->SetMaterials(orphan);

    scene->ResolveAssetReferenceIds();

    EXPECT_EQ(element->GetReferenceMode(), FbxLayerElement::eIndexToDirect);
    std::vector<int> indices;
    for (int i = 0; i < element->GetIndexArray().GetCount(); ++i)
        indices.push_back(element->GetIndexArray().GetAt(i));
    // Index i names material i, so polygon 0 stays red and polygon 1 stays blue after the change
    // of mode.
    EXPECT_EQ(indices, (std::vector<int>{0, 1}));
    // The test did not add a material to the node; both must have come from the element's direct
    // array, in the same order.
    ASSERT_EQ(node->GetMaterialCount(), 2);
    EXPECT_EQ(node->GetMaterial(0), red);
    EXPECT_EQ(node->GetMaterial(1), blue);
    EXPECT_EQ(unused->GetLayer(0)->GetMaterials(), nullptr);
}
