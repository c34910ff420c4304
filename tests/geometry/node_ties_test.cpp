// What geometry does with the nodes and the scene it belongs to: material
// elements mirroring a node's materials, materials and textures going to
// the node or the scene, the cluster's link node and associate model, a
// clip naming a light, and the end of the manager seen from an object.
#include <gtest/gtest.h>

#include <vector>

#include "fbx/core/manager.h"
#include "fbx/core/surface_material.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/video.h"
#include "fbx/scene/light.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

using namespace fbx;

namespace {

// The node and the mesh are both made in the scene but not yet tied together. A test calls
// SetNodeAttribute at the point where the mesh should get its node, because several results differ
// before and after that.
struct NodeTies : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "scene");
        node = FbxNode::CreateInObject(scene, "node");
        mesh = FbxMesh::CreateInObject(scene, "mesh");
    }
    void TearDown() override { manager->Destroy(); }

    // The material is made through the manager and not in the scene, so its later presence in the
    // scene is the effect of the call under test.
    FbxSurfaceMaterial* Material(const char* name) { return FbxSurfaceMaterial::Create(manager, name); }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    FbxNode* node = nullptr;
    FbxMesh* mesh = nullptr;
};

// Copies the element's material pointers in order, so they can be compared with an expected list.
// The materials stay the manager's.
std::vector<FbxSurfaceMaterial*> Direct(FbxLayerElementMaterial& element) {
    std::vector<FbxSurfaceMaterial*> materials;
    auto& direct = element.GetDirectArray();
    for (int i = 0; i < direct.GetCount(); ++i)
        materials.push_back(direct.GetAt(i));
    return materials;
}

} // namespace

TEST_F(NodeTies, AnEmptyMaterialElementMirrorsItsNodesMaterials) {
    FbxSurfaceMaterial* a = Material("a");
    FbxSurfaceMaterial* b = Material("b");
    mesh->CreateLayer();
    FbxLayerElementMaterial* element = FbxLayerElementMaterial::Create(mesh, "");
    mesh->GetLayer(0)->SetMaterials(element);
    // The materials go to the node while the mesh is not attached yet, and the element is still
    // empty when the binding happens.
    node->AddMaterial(a);
    node->AddMaterial(b);
    node->SetNodeAttribute(mesh); // binds the element to the mesh's first node

    EXPECT_EQ(element->GetConnectionStorage().GetContainer(), mesh);
    // Instance 0 is the mesh's first node, the one whose materials the element shows.
    EXPECT_EQ(element->GetConnectionStorage().GetInstance(), 0);
    EXPECT_EQ(Direct(*element), (std::vector<FbxSurfaceMaterial*>{a, b}));
    // A write to the array reorders the node's materials.
    FbxSurfaceMaterial** values = element->GetDirectArray().GetLocked(FbxLayerElementArray::eReadWriteLock);
    ASSERT_NE(values, nullptr);
    // The swap goes through a pointer locked for reading and writing, not through a call on the
    // node.
    std::swap(values[0], values[1]);
    // Ends the write access. The node's order is looked at only after this, so the values pointer
    // must not be used any more.
    element->GetDirectArray().Release(&values);
    EXPECT_EQ(node->GetMaterial(0), b);
    EXPECT_EQ(node->GetMaterial(1), a);
}

TEST_F(NodeTies, AMaterialElementWithMaterialsOfItsOwnKeepsThem) {
    FbxSurfaceMaterial* own = Material("own");
    // The last argument sends the material to the layer's element instead of a node, and the
    // result 0 is its index there.
    ASSERT_EQ(mesh->AddMaterialToLayer(own, 0, nullptr, true), 0);
    FbxLayerElementMaterial* element = mesh->GetLayer(0)->GetMaterials();
    node->SetNodeAttribute(mesh);
    // The node has no materials, yet binding to it doesn't empty the element, because an element
    // that already has materials isn't turned into a mirror.
    EXPECT_EQ(Direct(*element), (std::vector<FbxSurfaceMaterial*>{own}));
    EXPECT_EQ(element->GetConnectionStorage().GetInstance(), 0);
    // The container was in the scene: so is the material now.
    EXPECT_EQ(scene->GetMaterialCount(), 1);
    EXPECT_EQ(own->GetScene(), scene);
}

TEST_F(NodeTies, MaterialsWithoutTheLayerFlagGoToANode) {
    FbxSurfaceMaterial* a = Material("a");
    FbxSurfaceMaterial* b = Material("b");
    // Without the layer flag a material needs a node. None is given and the mesh has none, so the
    // call fails with -1.
    EXPECT_EQ(mesh->AddMaterialToLayer(a, 0, nullptr, false), -1); // no node yet
    node->SetNodeAttribute(mesh);
    EXPECT_EQ(mesh->AddMaterialToLayer(a, 0, nullptr, false), 0); // the first node
    FbxNode* other = FbxNode::Create(manager, "other");
    // A node passed in takes precedence over the mesh's own, even though it isn't tied to the
    // mesh.
    EXPECT_EQ(mesh->AddMaterialToLayer(b, 0, other, false), 0); // the node given
    // The result is the material's index on that node: a is already at 0, so b gets 1.
    EXPECT_EQ(mesh->AddMaterialToLayer(b, 0, node, false), 1);
    EXPECT_EQ(node->GetMaterialCount(), 2);
    EXPECT_EQ(other->GetMaterial(0), b);
    // Materials that go to a node leave the mesh without any layer.
    EXPECT_EQ(mesh->GetLayerCount(), 0);
}

TEST_F(NodeTies, TexturesOfAContainerInASceneJoinTheScene) {
    FbxFileTexture* texture = FbxFileTexture::Create(manager, "texture");
    EXPECT_EQ(mesh->AddTextureToLayer(texture, 0, FbxLayerElement::eTextureDiffuse), 0);
    EXPECT_EQ(scene->GetTextureCount(), 1);
    // Adding the same texture again returns its existing index, and the scene doesn't count it
    // twice.
    EXPECT_EQ(mesh->AddTextureToLayer(texture, 0, FbxLayerElement::eTextureDiffuse), 0);
    EXPECT_EQ(scene->GetTextureCount(), 1);
    // Outside a scene nothing joins.
    FbxMesh* loose = FbxMesh::Create(manager, "loose");
    FbxFileTexture* other = FbxFileTexture::Create(manager, "other");
    EXPECT_EQ(loose->AddTextureToLayer(other, 0, FbxLayerElement::eTextureDiffuse), 0);
    EXPECT_EQ(other->GetScene(), nullptr);
}

TEST_F(NodeTies, DistinctIndexedTexturesAreBoundByTheNodesTextures) {
    std::vector<FbxTexture*> textures;
    for (int i = 0; i < 5; ++i)
        textures.push_back(FbxFileTexture::Create(manager, "t"));
    mesh->AddTextureToLayer(textures[0], 0, FbxLayerElement::eTextureDiffuse);
    FbxLayerElementTexture* element = mesh->GetLayer(0)->GetTextures(FbxLayerElement::eTextureDiffuse);
    element->SetReferenceMode(FbxLayerElement::eIndex);
    // Five entries but three distinct values: 0, 1 and 2.
    element->GetIndexArray().Assign(std::vector<int>{0, 1, 1, 2, 0});
    // The element holds a texture, but in this reference mode the count is limited by the textures
    // of the mesh's node, and there is no node yet.
    EXPECT_EQ(mesh->GetDistinctLayerTextureCount(0, FbxLayerElement::eTextureDiffuse), 0); // no node
    node->SetNodeAttribute(mesh);
    node->ConnectSrcObject(textures[1]);
    node->ConnectSrcObject(textures[2]);
    // Three distinct indices against two textures on the node give 2.
    EXPECT_EQ(mesh->GetDistinctLayerTextureCount(0, FbxLayerElement::eTextureDiffuse), 2);
    // Brings the node to four textures. The three distinct indices are now the smaller number, so
    // the count stops at 3.
    for (int i = 3; i < 5; ++i)
        node->ConnectSrcObject(textures[static_cast<std::size_t>(i)]);
    EXPECT_EQ(mesh->GetDistinctLayerTextureCount(0, FbxLayerElement::eTextureDiffuse), 3);
}

TEST_F(NodeTies, ClustersLinkNodesAndAnAssociateModel) {
    FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
    FbxNode* first = FbxNode::Create(manager, "first");
    FbxNode* second = FbxNode::Create(manager, "second");
    EXPECT_EQ(cluster->GetLink(), nullptr);
    // A null link adds no connection, which is why two nodes are counted below after three calls.
    cluster->SetLink(nullptr);
    cluster->SetLink(first);
    cluster->SetLink(second);
    // Links add up instead of replacing each other. The link is the first node connected, but the
    // stored name comes from the last call, so the two can disagree.
    EXPECT_EQ(cluster->GetLink(), first);
    EXPECT_EQ(cluster->GetSrcObjectCount<FbxNode>(), 2);
    EXPECT_STREQ(cluster->GetLinkName(), "second");

    cluster->SetAssociateModel(first);
    EXPECT_EQ(cluster->GetAssociateModel(), first);
    EXPECT_STREQ(cluster->GetAssociateModelName(), "first");
    cluster->SetAssociateModel(second);
    // Unlike the link, the associate model is replaced: one connection remains after two calls.
    EXPECT_EQ(cluster->SrcModelReference.GetSrcObjectCount(), 1);

    FbxCluster* copy = FbxCluster::Create(manager, "copy");
    copy->Copy(*cluster);
    // The copy links the node that the source answers with and takes its name from that node, so
    // it says "first" where the source says "second".
    EXPECT_EQ(copy->GetLink(), first);
    EXPECT_STREQ(copy->GetLinkName(), "first");
    EXPECT_EQ(copy->GetAssociateModel(), second);

    cluster->SetAssociateModel(nullptr);
    EXPECT_EQ(cluster->GetAssociateModel(), nullptr);
    EXPECT_STREQ(cluster->GetAssociateModelName(), "");
    cluster->Reset(); // drops the first link node
    EXPECT_EQ(cluster->GetLink(), second);
    // Reset clears the stored name, although the second node has now moved up to be the link.
    EXPECT_STREQ(cluster->GetLinkName(), "");
}

TEST_F(NodeTies, AClipConnectedToALightNamesItsFile) {
    FbxVideo* clip = FbxVideo::Create(manager, "clip");
    // The file name has to be on the clip before it is connected, since the light takes it at that
    // moment in this test.
    clip->SetFileName("/media/gobo.png");
    FbxLight* light = FbxLight::Create(manager, "light");
    EXPECT_EQ(light->FileName.Get<FbxString>(), "");
    light->ConnectSrcObject(clip);
    EXPECT_EQ(light->FileName.Get<FbxString>(), "/media/gobo.png");
    // Connected to a property of the light, the clip names nothing.
    FbxLight* other = FbxLight::Create(manager, "other");
    // The connection ends at the Intensity property and not at the light object, so the light's
    // file name stays empty.
    other->Intensity.ConnectSrcObject(clip);
    EXPECT_EQ(other->FileName.Get<FbxString>(), "");
}

namespace fbx::test {

// Records whether its manager was destroying objects in bulk when it went.
class WipeProbe : public FbxObject {
    FBX_OBJECT_DECLARE(WipeProbe, FbxObject)

public:
    // Static, because the results are read when the probes, and even their manager, are gone.
    static std::vector<bool> sSeen;

protected:
    void Destruct(bool recursive) override {
        // Asks before the parent's part of the teardown runs, while the object is still complete.
        sSeen.push_back(GetWipeMode());
        ParentClass::Destruct(recursive);
    }
};

FBX_OBJECT_IMPLEMENT(WipeProbe)
std::vector<bool> WipeProbe::sSeen;

} // namespace fbx::test

using fbx::test::WipeProbe;

TEST(WipeMode, IsOnlyOnWhileTheManagerEnds) {
    FbxManager* manager = FbxManager::Create();
    // The class must be registered with this manager before the first Create, and the id it
    // returns is kept in the class itself.
    WipeProbe::ClassId = manager->RegisterRuntimeFbxClass("WipeProbe", FbxObject::ClassId,
                                                          &WipeProbe::Allocate, "WipeProbe", nullptr);
    // The list is shared by all probes, so entries from an earlier run have to go first.
    WipeProbe::sSeen.clear();
    FbxObject* early = WipeProbe::Create(manager, "early");
    WipeProbe::Create(manager, "late");
    EXPECT_FALSE(early->GetWipeMode());
    // Destroyed on its own while the manager lives on, so this probe records false.
    early->Destroy();
    // The remaining probe goes down with the manager and records true. This order of the two calls
    // gives {false, true}.
    manager->Destroy();
    // The id came from a manager that no longer exists, so it is set back to an empty one.
    WipeProbe::ClassId = FbxClassId();
    EXPECT_EQ(WipeProbe::sSeen, (std::vector<bool>{false, true}));
}
