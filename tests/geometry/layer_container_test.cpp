/*
 * Checks FbxLayerContainer with GoogleTest: layers are made, looked up by element kind, filled
 * with materials and textures, copied, and attached to documents and nodes. An element can be seen
 * in two places, the slot of a layer and the container's own element list, and several tests
 * compare the two after a change. Elements get there through a layer's CreateLayerElementOfType,
 * through a typed Create that names the container as owner, or through AddMaterialToLayer and
 * AddTextureToLayer. The fixture builds a manager and an empty container before each test and
 * destroys the manager after it, so the tests destroy no object one by one.
 */
#include "fbx/geometry/layer_container.h"

#include <gtest/gtest.h>

#include <vector>

#include "fbx/core/manager.h"
#include "fbx/core/surface_material.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/geometry.h"
#include "fbx/geometry/layer_element.h"
#include "fbx/scene/document.h"
#include "fbx/scene/node.h"

using namespace fbx;

namespace {

// GoogleTest constructs a new fixture object for each test, so the texture list starts empty and
// no layer or element carries over from one test to the next.
struct LayerContainers : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        container = FbxLayerContainer::Create(manager, "container");
    }
    void TearDown() override { manager->Destroy(); }

    // Grows the list until index i exists: TextureAt(2) on an empty list makes three textures. A
    // later call with the same index gives the same pointer back, which lets a test add one
    // texture twice or ask for its document afterwards. The index must be zero or more, because a
    // negative one skips the loop and then indexes the vector.
    FbxTexture* TextureAt(int i) {
        while (static_cast<int>(textures.size()) <= i)
            textures.push_back(FbxFileTexture::Create(manager, "texture"));
        return textures[static_cast<std::size_t>(i)];
    }

    FbxManager* manager = nullptr;
    FbxLayerContainer* container = nullptr;
    std::vector<FbxTexture*> textures;
};

} // namespace

TEST_F(LayerContainers, ClassAndAttribute) {
    EXPECT_EQ(container->GetRuntimeClassId(), FbxLayerContainer::ClassId);
    EXPECT_TRUE(container->Is(FbxNodeAttribute::ClassId));
    // The container is a node attribute by class, yet it has no attribute type of its own and
    // reports the unknown one.
    EXPECT_EQ(container->GetAttributeType(), FbxNodeAttribute::eUnknown);
    const FbxDouble3 color = container->Color.Get<FbxDouble3>();
    EXPECT_EQ(color[0], 0.8);
    EXPECT_EQ(color[2], 0.8);
    EXPECT_EQ(container->Color.GetPropertyDataType(), FbxColorDT);
    // A plain attribute can be created directly; it gives the same name for its file type and its
    // subtype.
    FbxNodeAttribute* attribute = FbxNodeAttribute::Create(manager, "attribute");
    ASSERT_NE(attribute, nullptr);
    EXPECT_STREQ(attribute->GetRuntimeClassId().GetFbxFileTypeName(), "NodeAttribute");
    EXPECT_STREQ(attribute->GetFbxFileSubTypeName(), "NodeAttribute");
}

// The layout that the counts below rely on: layer 0 has materials, layer 1 a diffuse UV set, layer
// 2 materials and a diffuse texture element.
TEST_F(LayerContainers, LayersOfAType) {
    EXPECT_EQ(container->CreateLayer(), 0);
    EXPECT_EQ(container->CreateLayer(), 1);
    EXPECT_EQ(container->CreateLayer(), 2);
    // Both ends of the range are checked: with three layers, 3 is one past the last, and a
    // negative index gives null too.
    EXPECT_EQ(container->GetLayer(3), nullptr);
    EXPECT_EQ(container->GetLayer(-1), nullptr);
    FbxLayer* layer0 = container->GetLayer(0);
    FbxLayer* layer2 = container->GetLayer(2);
    layer0->CreateLayerElementOfType(FbxLayerElement::eMaterial);
    layer2->CreateLayerElementOfType(FbxLayerElement::eMaterial);
    // For a texture channel the flag picks between two slots: false makes the texture element,
    // true the UV set that goes with the channel.
    layer2->CreateLayerElementOfType(FbxLayerElement::eTextureDiffuse, false);
    container->GetLayer(1)->CreateLayerElementOfType(FbxLayerElement::eTextureDiffuse, true);

    EXPECT_EQ(container->GetLayerCountOfType(FbxLayerElement::eMaterial), 2);
    // Materials have no UV counterpart, so asking for their UV sets finds nothing although two
    // layers have materials.
    EXPECT_EQ(container->GetLayerCountOfType(FbxLayerElement::eMaterial, true), 0);
    EXPECT_EQ(container->GetLayerCountOfType(FbxLayerElement::eTextureDiffuse, false), 1);
    EXPECT_EQ(container->GetLayerCountOfType(FbxLayerElement::eTextureDiffuse, true), 1);
    // The first argument counts matching layers only, and the answer is a real layer index.
    // Materials are on layers 0 and 2, so number 1 is layer 2, and number 2 is past the last match
    // and gives -1.
    EXPECT_EQ(container->GetLayerIndexOfType(1, FbxLayerElement::eMaterial), 2);
    EXPECT_EQ(container->GetLayerIndexOfType(2, FbxLayerElement::eMaterial), -1);
    EXPECT_EQ(container->GetLayerIndexOfType(0, FbxLayerElement::eTextureDiffuse, true), 1);
    EXPECT_EQ(container->GetLayerOfType(0, FbxLayerElement::eTextureDiffuse, false), layer2);
    EXPECT_EQ(container->GetLayerOfType(1, FbxLayerElement::eTextureDiffuse, false), nullptr);

    EXPECT_EQ(container->GetElementMaterialCount(), 2);
    EXPECT_EQ(container->GetElementMaterial(1), layer2->GetMaterials());
    EXPECT_EQ(container->GetElementMaterial(2), nullptr);
    // Without the flag, the diffuse kind answers with the UV set of layer 1 and not with the
    // texture element of layer 2.
    EXPECT_EQ(container->GetElementOfType(FbxLayerElement::eTextureDiffuse),
              container->GetLayer(1)->GetUVs());

    // Clearing drops the layers but not the elements they pointed to: two material elements, one
    // texture element and one UV set remain in the list, which makes the 4 below.
    container->ClearLayers();
    EXPECT_EQ(container->GetLayerCount(), 0);
    EXPECT_EQ(container->GetElementCount(), 4); // destroyed with the container
}

// The answers by kind follow every change of the layers and their slots,
// whichever way it is made.
TEST_F(LayerContainers, LayersOfATypeFollowEveryChange) {
    const int material = FbxLayerElement::eMaterial;
    const int diffuse = FbxLayerElement::eTextureDiffuse;
    // Asks for the count and then for each layer index in turn, so a count and an index that
    // disagree would both show up in the returned list.
    auto materialLayers = [&] {
        std::vector<int> indices;
        for (int n = 0; n < container->GetElementMaterialCount(); ++n)
            indices.push_back(container->GetLayerIndexOfType(n, material));
        return indices;
    };
    for (int i = 0; i < 4; ++i)
        container->CreateLayer();
    // The question is asked once while no layer has materials. An answer remembered from here
    // would be wrong after the next change, so the checks that follow also show that nothing
    // outdated is returned.
    EXPECT_EQ(materialLayers(), std::vector<int>{});
    FbxLayerElementMaterial* made = FbxLayerElementMaterial::Create(container, "made");
    // Creating the element made the container its owner; it is this call that puts it in the slot
    // of layer 2 and makes the layer count as one with materials.
    container->GetLayer(2)->SetMaterials(made);
    EXPECT_EQ(materialLayers(), std::vector<int>{2});
    EXPECT_EQ(container->GetElementMaterial(0), made);
    // Matches are numbered by layer index and not by the time they were added. Layer 0 gets its
    // materials last but comes first, so the element on layer 2 moves from number 0 to number 1.
    container->GetLayer(0)->CreateLayerElementOfType(material);
    EXPECT_EQ(materialLayers(), (std::vector<int>{0, 2}));
    EXPECT_EQ(container->GetElementMaterial(1), made);
    // A null empties the slot, and the element on layer 2 becomes number 0 again.
    container->GetLayer(0)->SetMaterials(nullptr);
    EXPECT_EQ(materialLayers(), std::vector<int>{2});

    // A UV set stored for the diffuse channel counts under that channel only when UV sets are
    // asked for; the texture slot of the same channel stays empty.
    container->GetLayer(3)->SetUVs(FbxLayerElementUV::Create(container, "uv"), diffuse);
    EXPECT_EQ(container->GetLayerCountOfType(diffuse, true), 1);
    EXPECT_EQ(container->GetLayerCountOfType(diffuse, false), 0);
    EXPECT_EQ(container->GetLayerCountOfType(FbxLayerElement::eUV), 1); // the diffuse UVs' alias
    // Clearing a single layer changes the answers too, without any call on the container.
    container->GetLayer(3)->Clear();
    EXPECT_EQ(container->GetLayerCountOfType(diffuse, true), 0);
    EXPECT_EQ(container->GetElementOfType(diffuse), nullptr);

    // The container has four layers, so naming layer 5 makes the missing ones up to it. The result
    // is the place of the material in that layer's element, here 0 because the element is new.
    EXPECT_EQ(container->AddMaterialToLayer(FbxSurfaceMaterial::Create(manager, "m"), 5, nullptr, true), 0);
    EXPECT_EQ(materialLayers(), (std::vector<int>{2, 5}));

    FbxLayerContainer* copy = FbxLayerContainer::Create(manager, "copy");
    copy->CreateLayer();
    // The copy is asked before it has any materials, so the copied layers have to replace that
    // empty answer. Layer positions are kept: the second match is layer 5, as in the source.
    EXPECT_EQ(copy->GetElementMaterialCount(), 0);
    copy->CopyLayers(*container);
    EXPECT_EQ(copy->GetElementMaterialCount(), 2);
    EXPECT_EQ(copy->GetLayerIndexOfType(1, material), 5);

    container->ClearLayers();
    EXPECT_EQ(materialLayers(), std::vector<int>{});
    EXPECT_EQ(container->GetElementMaterial(0), nullptr);
}

TEST_F(LayerContainers, MaterialsJoinALayer) {
    FbxSurfaceMaterial* a = FbxSurfaceMaterial::Create(manager, "A");
    FbxSurfaceMaterial* b = FbxSurfaceMaterial::Create(manager, "B");
    // Layer 2 of an empty container is asked for, so layers 0 to 2 are made and the count becomes
    // 3.
    EXPECT_EQ(container->AddMaterialToLayer(a, 2, nullptr, true), 0);
    EXPECT_EQ(container->GetLayerCount(), 3);
    FbxLayerElementMaterial* element = container->GetLayer(2)->GetMaterials();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetOwner(), container); // the container destroys it
    // A material that the element already holds is refused with -1; its existing index is not
    // returned.
    EXPECT_EQ(container->AddMaterialToLayer(a, 2, nullptr, true), -1);

    // A mapping of all-same can point to one material only. Adding a second one therefore switches
    // the element to a mapping by polygon, where different polygons can use different materials.
    element->SetMappingMode(FbxLayerElement::eAllSame);
    EXPECT_EQ(container->AddMaterialToLayer(b, 2, nullptr, true), 1);
    EXPECT_EQ(element->GetMappingMode(), FbxLayerElement::eByPolygon);
    EXPECT_EQ(element->GetDirectArray().GetAt(1), b);

    // A negative layer and a null material are both refused with -1.
    EXPECT_EQ(container->AddMaterialToLayer(a, -1, nullptr, true), -1);
    EXPECT_EQ(container->AddMaterialToLayer(nullptr, 0, nullptr, true), -1);
    // Without the layer flag the material goes to a node; there is none.
    EXPECT_EQ(container->AddMaterialToLayer(b, 0, nullptr, false), -1);
}

TEST_F(LayerContainers, ANewMaterialElementHoldsItsOwnMaterials) {
    // The container is a node's attribute, and the node has a material; an
    // element made by the call does not mirror the node's materials.
    FbxSurfaceMaterial* a = FbxSurfaceMaterial::Create(manager, "A");
    FbxSurfaceMaterial* b = FbxSurfaceMaterial::Create(manager, "B");
    FbxNode* node = FbxNode::Create(manager, "node");
    node->AddMaterial(a);
    // The node has its material before the container is attached, so there is something that a new
    // element could mirror by mistake.
    node->SetNodeAttribute(container);
    EXPECT_EQ(container->AddMaterialToLayer(b, 0, nullptr, true), 0);
    // The result is 0 again because layer 1 gets an element of its own, and the material is the
    // first in it.
    EXPECT_EQ(container->AddMaterialToLayer(a, 1, nullptr, true), 0);
    for (int l = 0; l < 2; ++l) {
        FbxLayerElementMaterial* element = container->GetLayer(l)->GetMaterials();
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->GetDirectArray().GetCount(), 1);
        EXPECT_EQ(element->GetOwner(), container); // listed, so the container destroys it
    }
    EXPECT_EQ(container->GetElementCount(), 2);
    // Adding to a layer leaves the node alone: it still has only the material it was given
    // directly. The call without the layer flag then appends to the node, where the new material
    // gets index 1.
    EXPECT_EQ(node->GetMaterialCount(), 1);
    // Without the layer flag the material goes to the container's node.
    EXPECT_EQ(container->AddMaterialToLayer(b, 0, nullptr, false), 1);
    EXPECT_EQ(node->GetMaterialCount(), 2);
}

TEST_F(LayerContainers, TexturesJoinAChannel) {
    EXPECT_EQ(container->AddTextureToLayer(TextureAt(0), 0, FbxLayerElement::eTextureEmissive), 0);
    // Adding a texture again returns the index it already has. This differs from materials, where
    // a repeat gives -1.
    EXPECT_EQ(container->AddTextureToLayer(TextureAt(0), 0, FbxLayerElement::eTextureEmissive), 0);
    EXPECT_EQ(container->AddTextureToLayer(TextureAt(1), 0, FbxLayerElement::eTextureEmissive), 1);
    FbxLayerElementTexture* element = container->GetLayer(0)->GetTextures(FbxLayerElement::eTextureEmissive);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetDirectArray().GetCount(), 2);
    EXPECT_EQ(element->GetDataType(), FbxEmissiveDT);
    // Visibility is not a texture channel, so the call is refused before layer 1 is made; the
    // layer count below stays at 1.
    EXPECT_EQ(container->AddTextureToLayer(TextureAt(2), 1, FbxLayerElement::eVisibility), -1);
    EXPECT_EQ(container->AddTextureToLayer(TextureAt(2), -1, FbxLayerElement::eTextureEmissive), -1);
    EXPECT_EQ(container->GetLayerCount(), 1);

    // The same two textures are counted under several reference modes. The mode left by the calls
    // and the direct mode both give 2, while the index mode gives 0 here.
    EXPECT_EQ(container->GetDistinctLayerTextureCount(0, FbxLayerElement::eTextureEmissive), 2);
    element->SetReferenceMode(FbxLayerElement::eDirect);
    EXPECT_EQ(container->GetDistinctLayerTextureCount(0, FbxLayerElement::eTextureEmissive), 2);
    element->SetReferenceMode(FbxLayerElement::eIndex); // bounded by a node's textures: no node
    EXPECT_EQ(container->GetDistinctLayerTextureCount(0, FbxLayerElement::eTextureEmissive), 0);
    // A channel without an element and a layer that does not exist both count as zero textures.
    EXPECT_EQ(container->GetDistinctLayerTextureCount(0, FbxLayerElement::eTextureDiffuse), 0);
    EXPECT_EQ(container->GetDistinctLayerTextureCount(5, FbxLayerElement::eTextureEmissive), 0);
}

TEST_F(LayerContainers, CopyTakesNamesPropertiesAndLayers) {
    container->SetName("source");
    container->Color.Set<FbxDouble3>(FbxDouble3(1, 0, 0));
    container->CreateLayer();
    container->CreateLayer();
    auto* normals = static_cast<FbxLayerElementNormal*>(
        container->GetLayer(1)->CreateLayerElementOfType(FbxLayerElement::eNormal));
    normals->GetDirectArray().Add(FbxVector4(1, 0, 0, 0));

    FbxLayerContainer* copy = FbxLayerContainer::Create(manager, "copy");
    // The target starts with a layer and a hole element of its own. After the copy that element is
    // no longer on layer 0, so copying replaces the old layers and does not merge with them.
    copy->CreateLayer();
    copy->GetLayer(0)->CreateLayerElementOfType(FbxLayerElement::eHole);
    copy->Copy(*container);
    EXPECT_STREQ(copy->GetName(), "source");
    EXPECT_EQ(copy->Color.Get<FbxDouble3>()[0], 1.0);
    ASSERT_EQ(copy->GetLayerCount(), 2);
    EXPECT_EQ(copy->GetLayer(0)->GetHole(), nullptr);
    ASSERT_NE(copy->GetLayer(1)->GetNormals(), nullptr);
    // The copied layer has a separate normal element with equal values, so changing one
    // container's normals does not change the other's.
    EXPECT_NE(copy->GetLayer(1)->GetNormals(), normals);
    EXPECT_EQ(copy->GetLayer(1)->GetNormals()->GetDirectArray().GetAt(0).mData[0], 1.0);

    copy->Copy(*copy); // onto itself: nothing
    EXPECT_EQ(copy->GetLayerCount(), 2);
    FbxObject* plain = FbxObject::Create(manager, "plain");
    copy->Copy(*plain); // from another class: nothing
    EXPECT_STREQ(copy->GetName(), "source");
}

TEST_F(LayerContainers, JoiningADocumentTakesTheTexturesAlong) {
    container->AddTextureToLayer(TextureAt(0), 0, FbxLayerElement::eTextureDiffuse);
    container->AddTextureToLayer(TextureAt(1), 1, FbxLayerElement::eTextureBump);
    FbxLayerElementTexture* bumps = container->GetLayer(1)->GetTextures(FbxLayerElement::eTextureBump);
    // The bump texture must reach the document even when its element is in index mode, and the
    // element must come out with the same mode and the same single texture.
    bumps->SetReferenceMode(FbxLayerElement::eIndex);
    FbxDocument* document = FbxDocument::Create(manager, "document");
    container->SetDocument(document);
    EXPECT_EQ(container->GetDocument(), document);
    EXPECT_EQ(TextureAt(0)->GetDocument(), document);
    EXPECT_EQ(TextureAt(1)->GetDocument(), document);
    EXPECT_EQ(bumps->GetReferenceMode(), FbxLayerElement::eIndex); // restored
    EXPECT_EQ(bumps->GetDirectArray().GetCount(), 1);

    FbxDocument* other = FbxDocument::Create(manager, "other");
    // A container that already has a document ignores a different one. Passing null takes it out.
    container->SetDocument(other); // not moved
    EXPECT_EQ(container->GetDocument(), document);
    container->SetDocument(nullptr);
    EXPECT_EQ(container->GetDocument(), nullptr);

    // Joining through a connection finds the container in the document
    // already: its textures are not moved then.
    FbxLayerContainer* joined = FbxLayerContainer::Create(manager, "joined");
    // This texture is new and has no document, so the null at the end shows that the connection
    // brought in the container alone.
    joined->AddTextureToLayer(TextureAt(2), 0, FbxLayerElement::eTextureDiffuse);
    EXPECT_TRUE(other->ConnectSrcObject(joined));
    EXPECT_EQ(joined->GetDocument(), other);
    EXPECT_EQ(TextureAt(2)->GetDocument(), nullptr);
}

TEST_F(LayerContainers, GeometriesStayInTheirDocument) {
    FbxGeometry* geometry = FbxGeometry::Create(manager, "geometry");
    FbxDocument* first = FbxDocument::Create(manager, "first");
    FbxDocument* second = FbxDocument::Create(manager, "second");
    geometry->SetDocument(first);
    EXPECT_EQ(geometry->GetDocument(), first);
    // Moving takes two steps: the direct change to the second document is ignored, and it works
    // only after null has taken the geometry out of the first.
    geometry->SetDocument(second);
    EXPECT_EQ(geometry->GetDocument(), first);
    geometry->SetDocument(nullptr);
    EXPECT_EQ(geometry->GetDocument(), nullptr);
    geometry->SetDocument(second);
    EXPECT_EQ(geometry->GetDocument(), second);
}

// Connected to a node, the container binds its material elements to the
// node: each moves to the end of the element list in layer order (an
// element on two layers by its later one, an element of another container
// joins this one), an empty one mirrors the node's materials, one with
// materials of its own keeps them.
TEST_F(LayerContainers, ConnectingToANodeMovesTheMaterialElementsToTheEnd) {
    FbxLayerContainer* other = FbxLayerContainer::Create(manager, "other");
    FbxSurfaceMaterial* a = FbxSurfaceMaterial::Create(manager, "A");
    FbxSurfaceMaterial* b = FbxSurfaceMaterial::Create(manager, "B");
    // Creation order fixes the list before the connection: empty, normals, own, uvs. The foreign
    // element is in the other container's list and joins this one later.
    FbxLayerElementMaterial* empty = FbxLayerElementMaterial::Create(container, "empty");
    FbxLayerElementNormal* normals = FbxLayerElementNormal::Create(container, "normals");
    FbxLayerElementMaterial* own = FbxLayerElementMaterial::Create(container, "own");
    FbxLayerElementUV* uvs = FbxLayerElementUV::Create(container, "uvs");
    FbxLayerElementMaterial* foreign = FbxLayerElementMaterial::Create(other, "foreign");
    own->GetDirectArray().Add(b);
    for (int l = 0; l < 4; ++l)
        container->CreateLayer();
    container->GetLayer(0)->SetMaterials(empty);
    container->GetLayer(1)->SetMaterials(own);
    container->GetLayer(2)->SetMaterials(foreign);
    // The empty element is now on layers 0 and 3, which is the case where its later layer decides
    // its place.
    container->GetLayer(3)->SetMaterials(empty);
    container->GetLayer(0)->SetNormals(normals);
    container->GetLayer(0)->SetUVs(uvs);

    FbxNode* node = FbxNode::Create(manager, "node");
    node->AddMaterial(a);
    node->SetNodeAttribute(container);

    std::vector<FbxLayerElement*> list;
    for (int i = 0; i < container->GetElementCount(); ++i)
        list.push_back(container->GetElementFromList(i));
    // The elements that are not materials keep their order at the front. Behind them come layer
    // 1's element, then layer 2's, then the one that layers 0 and 3 share, since layer 3 is
    // visited last.
    EXPECT_EQ(list, (std::vector<FbxLayerElement*>{normals, uvs, own, foreign, empty}));
    EXPECT_EQ(other->GetElementCount(), 0);
    EXPECT_EQ(foreign->GetOwner(), container);
    // The empty element takes the node's single material. The other one still has its own,
    // although the node does not use that material.
    ASSERT_EQ(empty->GetDirectArray().GetCount(), 1);
    EXPECT_EQ(empty->GetDirectArray().GetAt(0), a);
    ASSERT_EQ(own->GetDirectArray().GetCount(), 1);
    EXPECT_EQ(own->GetDirectArray().GetAt(0), b);
}
