// The conversion of texture layer elements into textures of material
// properties, on scenes built in code as the older readers leave them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/core/property.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/layered_texture.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/surface_materials.h"
#include "fbx/readers/legacy_shared/material_converter.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

using namespace fbx;

namespace {

// Each test builds its scene in one order: a mesh node, its materials, the layer elements naming
// those materials and textures, then Convert, then checks through the static helpers. Material
// indices count the node's materials in the order AddMaterial was called, and texture indices
// count the textures passed to Textures. The static helpers reach the mesh through the node, so
// they see only the mesh that GetMesh returns.
struct Converter : ::testing::Test {
    Converter() : manager(FbxManager::Create()), scene(FbxScene::Create(manager, "My Scene")) {}
    // The tests delete nothing themselves: objects are created with this manager and go when it is
    // destroyed, so pointers into the scene must not outlive the fixture.
    ~Converter() override { manager->Destroy(); }

    // A node holding a mesh of `polygons` quads.
    FbxNode* AddMeshNode(const char* name, int polygons = 2) {
        // Quad p is a unit square starting at x = p, with corners (p,0), (p+1,0), (p+1,1) and
        // (p,1). Neighbouring quads do not share points, so a mesh of n quads has 4n of them.
        FbxNode* node = FbxNode::Create(manager, name);
        FbxMesh* mesh = FbxMesh::Create(manager, name);
        std::vector<FbxVector4> points;
        std::vector<int> indices;
        for (int p = 0; p < polygons; ++p) {
            for (int v = 0; v < 4; ++v) {
                points.emplace_back(p + (v == 1 || v == 2), v >= 2, 0, 0);
                // The last corner of a polygon is stored as its bitwise complement, which is
                // negative and so marks the end. Quad 1 gives 4, 5, 6, ~7, the last being -8;
                // without the mark AddPolygons could not tell where one quad stops.
                indices.push_back(v == 3 ? ~(4 * p + v) : 4 * p + v);
            }
        }
        mesh->SetControlPoints(std::move(points));
        mesh->AddPolygons(indices.data(), static_cast<int>(indices.size()));
        // Layer 0 must exist even in a mesh that gets no elements, because MaterialIndices and
        // several tests take GetLayer(0) without a null check.
        if (mesh->GetLayerCount() == 0)
            mesh->CreateLayer();
        node->SetNodeAttribute(mesh);
        scene->GetRootNode()->AddChild(node);
        return node;
    }
    // The material joins both the scene and the node. The n-th call for a node gives the material
    // that index n means in Materials, counting from 0.
    FbxSurfaceMaterial* AddMaterial(FbxNode* node, const char* name) {
        FbxSurfacePhong* material = FbxSurfacePhong::Create(manager, name);
        scene->AddMaterial(material);
        node->AddMaterial(material);
        return material;
    }
    FbxFileTexture* Texture(const char* name) {
        FbxFileTexture* texture = FbxFileTexture::Create(manager, name);
        // The path is made from the name, so "grain" gets /maps/grain.png and textures of
        // different names also differ by file.
        texture->SetFileName((std::string("/maps/") + name + ".png").c_str());
        scene->AddTexture(texture);
        return texture;
    }
    static FbxMesh* MeshOf(FbxNode* node) { return node->GetMesh(); }
    // Missing layers up to the index are created first, so asking for layer 699 of a mesh with one
    // layer adds 699 more. The result is therefore not null for an index of 0 or more.
    static FbxLayer* Layer(FbxNode* node, int index) {
        FbxMesh* mesh = MeshOf(node);
        while (mesh->GetLayerCount() <= index)
            mesh->CreateLayer();
        return mesh->GetLayer(index);
    }
    // Layer 0's material element: index-to-direct with the indices.
    static void Materials(FbxNode* node, std::vector<int> indices, bool byPolygon) {
        // The direct array is left empty: the indices refer to the node's materials, not to
        // entries of the element. By polygon, the tests pass one index per polygon, with -1 for a
        // polygon without material; otherwise a single index serves the whole mesh.
        FbxLayerElementMaterial* element = FbxLayerElementMaterial::Create(MeshOf(node), "");
        element->SetMappingMode(byPolygon ? FbxLayerElement::eByPolygon : FbxLayerElement::eAllSame);
        element->SetReferenceMode(FbxLayerElement::eIndexToDirect);
        element->GetIndexArray().Assign(indices);
        Layer(node, 0)->SetMaterials(element);
    }
    // A texture element of a channel on a layer, as the fix-ups before the
    // converter leave it: the textures in its direct array, indices into it.
    static FbxLayerElementTexture* Textures(FbxNode* node, int layer, std::vector<FbxTexture*> textures,
                                            std::vector<int> indices, bool byPolygon, int blendMode = 5,
                                            int channel = FbxLayerElement::eTextureDiffuse) {
        // An index of -1 leaves its polygon without a texture from this layer. The reference mode
        // is not set here, so the element keeps the one it is created with; the returned pointer
        // lets a test change it or put the same element on further layers.
        FbxLayerElementTexture* element = FbxLayerElementTexture::Create(MeshOf(node), "");
        element->SetMappingMode(byPolygon ? FbxLayerElement::eByPolygon : FbxLayerElement::eAllSame);
        element->SetBlendMode(blendMode);
        for (FbxTexture* t : textures)
            element->GetDirectArray().Add(t);
        element->GetIndexArray().Assign(indices);
        Layer(node, layer)->SetTextures(channel, element);
        return element;
    }
    // A new converter is made for each call, so a second Convert in the same test starts with
    // nothing remembered from the first. The result is false when a mesh was left unconverted.
    bool Convert() {
        FbxMaterialConverter converter(*manager);
        return converter.ConnectTexturesToMaterials(*scene);
    }
    static std::vector<int> MaterialIndices(FbxNode* node) {
        std::vector<int> values;
        // Layer 0 must have a material element here, or this dereferences null. A test that starts
        // without one relies on the conversion to have made it.
        const auto& indices = MeshOf(node)->GetLayer(0)->GetMaterials()->GetIndexArray();
        for (int i = 0; i < indices.GetCount(); ++i)
            values.push_back(indices.GetAt(i));
        return values;
    }
    // Only the first source of the property is returned, and null when nothing is connected, which
    // is how a test sees that a channel stayed untextured.
    static FbxObject* On(const FbxSurfaceMaterial* material, const char* property) {
        return material->FindProperty(property, true).GetSrcObject(0);
    }
    static bool NoTextureElements(FbxNode* node) {
        // Both ends of the channel range are included, so an element left on any texture channel
        // of any layer makes this false, not just one on the diffuse channel.
        for (int l = 0; l < MeshOf(node)->GetLayerCount(); ++l)
            for (int c = FbxLayerElement::sTypeTextureStartIndex; c <= FbxLayerElement::sTypeTextureEndIndex;
                 ++c)
                if (MeshOf(node)->GetLayer(l)->GetTextures(c))
                    return false;
        return true;
    }

    // The manager must stay declared before the scene: members are initialized in declaration
    // order, and the scene is created with the manager.
    FbxManager* manager;
    FbxScene* scene;
};

} // namespace

TEST_F(Converter, ATextureOfTheWholeMeshGoesOnACopyOfItsMaterial) {
    FbxNode* node = AddMeshNode("Box");
    FbxSurfaceMaterial* original = AddMaterial(node, "Wood");
    FbxFileTexture* grain = Texture("grain");
    node->ConnectSrcObject(grain); // older files connect textures to the model too
    Materials(node, {0}, false);
    Textures(node, 0, {grain}, {0}, false);

    EXPECT_TRUE(Convert());
    ASSERT_EQ(node->GetMaterialCount(), 1);
    const FbxSurfaceMaterial* copy = node->GetMaterial(0);
    // The original may no longer exist at this point, so its pointer is only compared and never
    // read through.
    EXPECT_NE(copy, original);
    EXPECT_STREQ(copy->GetName(), "Wood");
    EXPECT_EQ(On(copy, "DiffuseColor"), grain);
    EXPECT_EQ(scene->GetMaterialByName("Wood"), copy) << "the copy joins the scene, the original is gone";
    EXPECT_EQ(scene->GetMaterialCount(), 1);
    EXPECT_TRUE(NoTextureElements(node));
    EXPECT_EQ(node->GetSrcObjectCount<FbxTexture>(), 0) << "the node's own textures are let go";
    EXPECT_EQ(MaterialIndices(node), std::vector<int>{0});
    EXPECT_EQ(MeshOf(node)->GetLayer(0)->GetMaterials()->GetDirectArray().GetCount(), 1)
        << "the material element mirrors the node's materials";
}

TEST_F(Converter, TexturesOnTheMaterialItselfStayWithItsCopy) {
    FbxNode* node = AddMeshNode("Glass");
    FbxSurfaceMaterial* original = AddMaterial(node, "Pane");
    FbxFileTexture* tint = Texture("tint");
    FbxFileTexture* frost = Texture("frost");
    // This texture hangs on the material's own property and appears in no layer element, so it can
    // reach the copy only if the material's existing connections are carried over.
    original->FindProperty("TransparentColor", true).ConnectSrcObject(frost);
    Materials(node, {0}, false);
    Textures(node, 0, {tint}, {0}, false);

    EXPECT_TRUE(Convert());
    ASSERT_EQ(node->GetMaterialCount(), 1);
    EXPECT_EQ(On(node->GetMaterial(0), "DiffuseColor"), tint);
    EXPECT_EQ(On(node->GetMaterial(0), "TransparentColor"), frost);
}

TEST_F(Converter, ATexturedMeshWithoutMaterialsGetsOneOfItsOwn) {
    FbxNode* node = AddMeshNode("Crate");
    FbxFileTexture* planks = Texture("planks");
    // There is neither a material on the node nor a material element on layer 0, so the conversion
    // has to supply both. The new material is named after the node: "Crate" becomes "CrateMat".
    Textures(node, 0, {planks}, {0}, false);

    EXPECT_TRUE(Convert());
    ASSERT_EQ(node->GetMaterialCount(), 1);
    const FbxSurfaceMaterial* material = node->GetMaterial(0);
    EXPECT_STREQ(material->GetName(), "CrateMat");
    EXPECT_TRUE(material->Is(FbxSurfacePhong::ClassId));
    EXPECT_EQ(On(material, "DiffuseColor"), planks);
    const FbxLayerElementMaterial* element = MeshOf(node)->GetLayer(0)->GetMaterials();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetMappingMode(), FbxLayerElement::eAllSame);
    EXPECT_EQ(MaterialIndices(node), std::vector<int>{0});
}

TEST_F(Converter, TexturesOfLaterLayersAreBlendedInALayeredTexture) {
    FbxNode* node = AddMeshNode("Wall");
    AddMaterial(node, "Paint");
    FbxFileTexture* a = Texture("a");
    FbxFileTexture* b = Texture("b");
    FbxFileTexture* bump = Texture("bump");
    Materials(node, {0}, false);
    // The two diffuse elements use blend modes 2 and 4, both different from the helper's default
    // of 5, so the checks below show that each input keeps the mode of its own element and that
    // the inputs follow layer order.
    Textures(node, 0, {a}, {0}, false, 2);
    Textures(node, 1, {b}, {0}, false, 4);
    // Bump has a texture on one layer only, so there is nothing to blend: the property gets the
    // plain texture and no layered one around it.
    Textures(node, 1, {bump}, {0}, false, 1, FbxLayerElement::eTextureBump);

    EXPECT_TRUE(Convert());
    ASSERT_EQ(node->GetMaterialCount(), 1);
    const FbxSurfaceMaterial* copy = node->GetMaterial(0);
    FbxLayeredTexture* layered = FbxCast<FbxLayeredTexture>(On(copy, "DiffuseColor"));
    ASSERT_NE(layered, nullptr);
    EXPECT_STREQ(layered->GetName(), "NewLayeredTexture0");
    ASSERT_EQ(layered->GetSrcTextureCount(), 2);
    EXPECT_EQ(layered->GetSrcTexture(0), a);
    EXPECT_EQ(layered->GetSrcTexture(1), b);
    int mode = 0;
    ASSERT_TRUE(layered->GetTextureBlendMode(0, mode));
    EXPECT_EQ(mode, 2);
    ASSERT_TRUE(layered->GetTextureBlendMode(1, mode));
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(layered->GetScene(), scene) << "the layered texture joins the scene with the material";
    EXPECT_EQ(On(copy, "Bump"), bump) << "a channel empty on layer 0 takes the later layer's texture";
}

TEST_F(Converter, PolygonsOfOneMaterialKeepTheirOwnTextures) {
    // Both polygons have material 0 and differ by texture: each gets a node
    // material of its own, whatever order the keys come in.
    FbxNode* node = AddMeshNode("Tiles", 4);
    AddMaterial(node, "Glaze");
    AddMaterial(node, "Grout");
    FbxFileTexture* red = Texture("red");
    FbxFileTexture* blue = Texture("blue");
    Materials(node, {0, 0, 1, 0}, true);
    // With red as 0 and blue as 1, the four polygons have the keys (Glaze, blue), (Glaze, red),
    // (Grout, none) and (Glaze, blue). The last repeats the first, so three materials are expected
    // from four polygons.
    Textures(node, 0, {red, blue}, {1, 0, -1, 1}, true);

    EXPECT_TRUE(Convert());
    ASSERT_EQ(node->GetMaterialCount(), 3);
    // The materials are looked up through the polygons' indices because the order of the two Glaze
    // copies is left open; only their place before Grout is checked.
    const std::vector<int> indices = MaterialIndices(node);
    ASSERT_EQ(indices.size(), 4u);
    const FbxSurfaceMaterial* first = node->GetMaterial(indices[0]);
    const FbxSurfaceMaterial* second = node->GetMaterial(indices[1]);
    const FbxSurfaceMaterial* third = node->GetMaterial(indices[2]);
    EXPECT_EQ(indices[3], indices[0]);
    EXPECT_NE(indices[0], indices[1]);
    EXPECT_STREQ(first->GetName(), "Glaze");
    EXPECT_STREQ(second->GetName(), "Glaze");
    EXPECT_STREQ(third->GetName(), "Grout");
    EXPECT_EQ(On(first, "DiffuseColor"), blue);
    EXPECT_EQ(On(second, "DiffuseColor"), red);
    EXPECT_EQ(On(third, "DiffuseColor"), nullptr);
    // The node's materials follow the order of the ones they copy.
    EXPECT_LT(indices[0], indices[2]);
    EXPECT_LT(indices[1], indices[2]);
}

TEST_F(Converter, IdenticalKeysShareTheirCopiesAndLayeredTextures) {
    FbxNode* left = AddMeshNode("Left");
    FbxNode* right = AddMeshNode("Right");
    FbxSurfaceMaterial* stone = AddMaterial(left, "Stone");
    // The same material object is put on both nodes. Two materials that merely had the same name
    // would not test sharing across nodes.
    right->AddMaterial(stone);
    FbxFileTexture* base = Texture("base");
    FbxFileTexture* moss = Texture("moss");
    // All four polygons of the two nodes have the key (Stone, base blended with moss), so one
    // material and one layered texture must serve them all.
    for (FbxNode* node : {left, right}) {
        Materials(node, {0, 0}, true);
        Textures(node, 0, {base}, {0, 0}, true);
        Textures(node, 1, {moss}, {0, 0}, true, 3);
    }
    EXPECT_TRUE(Convert());
    ASSERT_EQ(left->GetMaterialCount(), 1);
    ASSERT_EQ(right->GetMaterialCount(), 1);
    EXPECT_EQ(left->GetMaterial(0), right->GetMaterial(0));
    EXPECT_EQ(MaterialIndices(left), (std::vector<int>{0, 0}));
    int layeredTextures = 0;
    // The cast gives null for the file textures base and moss, so only layered ones are counted.
    // One made per node or per polygon and left in the scene would raise the count above 1.
    for (int i = 0; i < scene->GetTextureCount(); ++i)
        layeredTextures += FbxCast<FbxLayeredTexture>(scene->GetTexture(i)) ? 1 : 0;
    EXPECT_EQ(layeredTextures, 1);
}

TEST_F(Converter, LayeredTexturesOfEqualInputsAreMetOnceInTheOrderMet) {
    // Polygons blending (a, b), (a, c), (a, b) again through another entry
    // of layer 1, and (b, a); another node blends (a, c).
    FbxNode* node = AddMeshNode("Floor", 4);
    AddMaterial(node, "Tile");
    FbxFileTexture* a = Texture("a");
    FbxFileTexture* b = Texture("b");
    FbxFileTexture* c = Texture("c");
    Materials(node, {0, 0, 0, 0}, true);
    Textures(node, 0, {a, b}, {0, 0, 0, 1}, true);
    // Entries 0 and 2 are both b, so polygons 0 and 2 have different indices but the same inputs:
    // blends are matched by texture, not by index. Polygon 3 takes b from layer 0 and a from here,
    // and (b, a) is not (a, b), since order matters in a blend.
    Textures(node, 1, {b, c, b, a}, {0, 1, 2, 3}, true);
    FbxNode* other = AddMeshNode("Step", 1);
    other->AddMaterial(node->GetMaterial(0));
    Materials(other, {0}, true);
    Textures(other, 0, {a}, {0}, true);
    Textures(other, 1, {c}, {0}, true);

    EXPECT_TRUE(Convert());
    ASSERT_EQ(node->GetMaterialCount(), 3);
    // Polygon 2 falls back on the first material, so polygon 3 gets material 2 although its
    // layered texture bears the number 3.
    EXPECT_EQ(MaterialIndices(node), (std::vector<int>{0, 1, 0, 2}));
    std::vector<std::string> names;
    for (int m = 0; m < node->GetMaterialCount(); ++m)
        names.push_back(On(node->GetMaterial(m), "DiffuseColor")->GetName());
    // The third polygon's blend equals the first: it is the first one, and
    // its own number is not used again.
    EXPECT_EQ(names,
              (std::vector<std::string>{"NewLayeredTexture0", "NewLayeredTexture1", "NewLayeredTexture3"}));
    ASSERT_EQ(other->GetMaterialCount(), 1);
    EXPECT_EQ(other->GetMaterial(0), node->GetMaterial(1))
        << "the other node's key equals the second polygon's";
    int layeredTextures = 0;
    for (int i = 0; i < scene->GetTextureCount(); ++i)
        layeredTextures += FbxCast<FbxLayeredTexture>(scene->GetTexture(i)) ? 1 : 0;
    // Three distinct blends remain: (a, b), (a, c) and (b, a). Neither the repeat on polygon 2 nor
    // the other node's (a, c) leaves an extra layered texture in the scene.
    EXPECT_EQ(layeredTextures, 3);
}

TEST_F(Converter, ALayeredTextureThatTakesMoreInputsIsFoundByItsNewInputs) {
    // Layer 0 names the file's layered texture (a) for the first two
    // polygons: the second blends b into it, so it is (a, b) when the third
    // polygon blends a and b, and the third polygon gets it.
    FbxNode* node = AddMeshNode("Wall", 3);
    AddMaterial(node, "Plaster");
    FbxFileTexture* a = Texture("a");
    FbxFileTexture* b = Texture("b");
    FbxLayeredTexture* file = FbxLayeredTexture::Create(manager, "NewLayeredTexture");
    scene->AddTexture(file);
    // Connected before the conversion, a is input 0 of the layered texture, so a later b comes
    // second and the inputs read (a, b).
    file->ConnectSrcObject(a);
    Materials(node, {0, 0, 0}, true);
    Textures(node, 0, {file, a}, {0, 0, 1}, true);
    // The -1 gives the first polygon nothing to blend, so it keeps the file's texture as it is. It
    // still ends up showing b, because the second polygon adds b to that same object.
    Textures(node, 1, {b}, {-1, 0, 0}, true);

    EXPECT_TRUE(Convert());
    ASSERT_EQ(node->GetMaterialCount(), 1);
    EXPECT_EQ(MaterialIndices(node), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(On(node->GetMaterial(0), "DiffuseColor"), file);
    // A count of 2 also shows that b was added once, though two polygons blend it.
    ASSERT_EQ(file->GetSrcTextureCount(), 2);
    EXPECT_EQ(file->GetSrcTexture(1), b);
    // The file's own texture is called "NewLayeredTexture" without a number, so it does not trip
    // this check; only a newly made one could have the name with 0.
    for (int i = 0; i < scene->GetTextureCount(); ++i)
        EXPECT_STRNE(scene->GetTexture(i)->GetName(), "NewLayeredTexture0")
            << "the third polygon's own is gone";
}

TEST_F(Converter, PolygonsWithoutMaterialKeepNone) {
    FbxNode* node = AddMeshNode("Patch");
    AddMaterial(node, "Only");
    FbxFileTexture* dots = Texture("dots");
    Materials(node, {0, -1}, true);
    // The second polygon has a valid texture index but no material. The texture does not earn it
    // one: its index stays -1 and no default material is added for it.
    Textures(node, 0, {dots}, {0, 0}, true);

    EXPECT_TRUE(Convert());
    ASSERT_EQ(node->GetMaterialCount(), 1);
    EXPECT_STRNE(node->GetMaterial(0)->GetName(), "DefaultMaterial");
    EXPECT_EQ(MaterialIndices(node), (std::vector<int>{0, -1}));
}

TEST_F(Converter, ShortTextureIndicesLeaveTheLastPolygonsUntextured) {
    FbxNode* node = AddMeshNode("Strip", 3);
    AddMaterial(node, "Band");
    FbxFileTexture* stripes = Texture("stripes");
    Materials(node, {0, 0, 0}, true);
    // One index for three polygons is accepted, unlike an index past the textures, which makes
    // Convert return false. Polygon 0 gets the key (Band, stripes) and polygons 1 and 2 share
    // (Band, none), hence two materials.
    Textures(node, 0, {stripes}, {0}, true);

    EXPECT_TRUE(Convert());
    ASSERT_EQ(node->GetMaterialCount(), 2);
    const std::vector<int> indices = MaterialIndices(node);
    EXPECT_EQ(On(node->GetMaterial(indices[0]), "DiffuseColor"), stripes);
    EXPECT_EQ(On(node->GetMaterial(indices[1]), "DiffuseColor"), nullptr);
    EXPECT_EQ(indices[1], indices[2]);
}

TEST_F(Converter, UVSetsMoveToTheDiffuseSlotAndAreNamed) {
    FbxNode* node = AddMeshNode("Panel");
    AddMaterial(node, "Metal");
    FbxFileTexture* glow = Texture("glow");
    FbxFileTexture* base = Texture("base");
    Materials(node, {0}, false);
    Textures(node, 0, {base}, {0}, false);
    Textures(node, 0, {glow}, {0}, false, 5, FbxLayerElement::eTextureEmissive);
    // The unnamed set is for the diffuse texture and "Glow" for the emissive one, both on layer 0.
    // Afterwards each must sit in a diffuse slot, and as a layer has one such slot, the emissive
    // set moves to a new layer 1.
    FbxLayerElementUV* diffuseUVs = FbxLayerElementUV::Create(MeshOf(node), "");
    FbxLayerElementUV* emissiveUVs = FbxLayerElementUV::Create(MeshOf(node), "Glow");
    Layer(node, 0)->SetUVs(diffuseUVs, FbxLayerElement::eTextureDiffuse);
    Layer(node, 0)->SetUVs(emissiveUVs, FbxLayerElement::eTextureEmissive);
    EXPECT_TRUE(Convert());
    FbxMesh* mesh = MeshOf(node);
    ASSERT_EQ(mesh->GetLayerCount(), 2);
    // The pointers are compared because the elements themselves are moved, not copied. The unnamed
    // one becomes "UVSet0", while a set that already has a name keeps it.
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs(FbxLayerElement::eTextureDiffuse), diffuseUVs);
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs(FbxLayerElement::eTextureEmissive), nullptr);
    EXPECT_EQ(mesh->GetLayer(1)->GetUVs(FbxLayerElement::eTextureDiffuse), emissiveUVs);
    EXPECT_STREQ(diffuseUVs->GetName(), "UVSet0");
    // Each texture records the name of the set that served its channel, so the link survives after
    // the emissive slot has been emptied.
    EXPECT_EQ(base->UVSet.Get<FbxString>(), "UVSet0");
    EXPECT_EQ(glow->UVSet.Get<FbxString>(), "Glow");
    EXPECT_EQ(On(node->GetMaterial(0), "EmissiveColor"), glow);
}

TEST_F(Converter, LayerDataThatFailsTheChecksIsLeftAsItIs) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing: the layer
        // helpers are static, and whatever else a case needs comes in as an argument.
        void (*arrange)(Converter&, FbxNode*, FbxTexture*);
    };
    const Case cases[] = {
        {"a material element on layer 1",
         [](Converter& t, FbxNode* node, FbxTexture* texture) {
             Materials(node, {0}, false);
             // This element is built by hand because Materials writes to layer 0 only. It is
             // otherwise well formed, so its layer is the only thing that sets this case apart.
             FbxLayerElementMaterial* extra = FbxLayerElementMaterial::Create(MeshOf(node), "");
             extra->SetReferenceMode(FbxLayerElement::eIndexToDirect);
             extra->SetMappingMode(FbxLayerElement::eAllSame);
             extra->GetIndexArray().Add(0);
             Layer(node, 1)->SetMaterials(extra);
             Textures(node, 0, {texture}, {0}, false);
             (void)t;
         }},
        {"a material index past the node's materials",
         [](Converter&, FbxNode* node, FbxTexture* texture) {
             // The node has one material, so 3 is out of range. The valid 0 of the first polygon
             // does not help: the mesh is refused as a whole, not polygon by polygon.
             Materials(node, {0, 3}, true);
             Textures(node, 0, {texture}, {0, 0}, true);
         }},
        {"a texture index past the textures",
         [](Converter&, FbxNode* node, FbxTexture* texture) {
             Materials(node, {0}, false);
             Textures(node, 0, {texture}, {2}, false);
         }},
        {"a direct texture element",
         [](Converter&, FbxNode* node, FbxTexture* texture) {
             Materials(node, {0}, false);
             // The mode is changed after the helper has filled the element, so the indices and
             // textures are valid and only the reference mode differs from what the converter
             // takes.
             Textures(node, 0, {texture}, {0}, false)->SetReferenceMode(FbxLayerElement::eDirect);
         }},
    };
    // All cases share one scene, so each node is destroyed at the end. Otherwise its mesh would
    // make Convert return false again and hide a later case that wrongly passes the checks.
    for (const Case& c : cases) {
        FbxNode* node = AddMeshNode(c.what);
        FbxSurfaceMaterial* material = AddMaterial(node, "Kept");
        c.arrange(*this, node, Texture("t"));
        EXPECT_FALSE(Convert()) << c.what;
        EXPECT_EQ(node->GetMaterialCount(), 1) << c.what;
        // The same pointer is expected here, where a converted mesh would have a copy: a refused
        // mesh must lose neither its material nor its texture elements.
        EXPECT_EQ(node->GetMaterial(0), material) << c.what;
        EXPECT_FALSE(NoTextureElements(node)) << c.what;
        node->Destroy(); // the next case starts without it
    }
}

TEST_F(Converter, LaterAttributesOfANodeAreConvertedToo) {
    FbxNode* node = AddMeshNode("Twin");
    AddMaterial(node, "Skin");
    Materials(node, {0}, false); // the first mesh has no textures
    // The second mesh is set up by hand, since the helpers work on the mesh that GetMesh returns
    // for the node. It needs its own layer before any element can be set.
    FbxMesh* second = FbxMesh::Create(manager, "second");
    second->CreateLayer();
    node->ConnectSrcObject(second);
    FbxLayerElementMaterial* materials = FbxLayerElementMaterial::Create(second, "");
    materials->SetMappingMode(FbxLayerElement::eAllSame);
    materials->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    materials->GetIndexArray().Add(0);
    second->GetLayer(0)->SetMaterials(materials);
    FbxFileTexture* freckles = Texture("freckles");
    FbxLayerElementTexture* textures = FbxLayerElementTexture::Create(second, "");
    textures->SetMappingMode(FbxLayerElement::eAllSame);
    textures->GetDirectArray().Add(freckles);
    textures->GetIndexArray().Add(0);
    second->GetLayer(0)->SetTextures(FbxLayerElement::eTextureDiffuse, textures);
    // The test means nothing unless the connection above really made the second mesh an attribute
    // of the node beside the first.
    ASSERT_EQ(node->GetNodeAttributeCount(), 2);

    EXPECT_TRUE(Convert());
    EXPECT_EQ(second->GetLayer(0)->GetTextures(FbxLayerElement::eTextureDiffuse), nullptr);
    ASSERT_EQ(node->GetMaterialCount(), 1);
    EXPECT_EQ(On(node->GetMaterial(0), "DiffuseColor"), freckles);
}

TEST_F(Converter, TheWorkIsBoundedByTheLayersAndPolygons) {
    // A few bytes of a file can bind one by-polygon texture element to
    // hundreds of layers of a large mesh: such a mesh is left as it is, at
    // once, rather than keyed layer by layer for every polygon.
    FbxNode* node = AddMeshNode("Huge", 100000);
    AddMaterial(node, "Plain");
    Materials(node, std::vector<int>(100000, 0), true);
    FbxLayerElementTexture* shared = Textures(node, 0, {Texture("t")}, std::vector<int>(100000, 0), true);
    // Every layer points to the one element, so memory stays small while the work does not: 700
    // layers times 100000 polygons would be 70 million lookups.
    for (int l = 1; l < 700; ++l)
        Layer(node, l)->SetTextures(FbxLayerElement::eTextureDiffuse, shared);

    EXPECT_FALSE(Convert());
    EXPECT_EQ(MeshOf(node)->GetLayer(699)->GetTextures(FbxLayerElement::eTextureDiffuse), shared);

    // The same element on a few layers is converted.
    for (int l = 3; l < 700; ++l)
        Layer(node, l)->SetTextures(FbxLayerElement::eTextureDiffuse, nullptr);
    EXPECT_TRUE(Convert());
    EXPECT_TRUE(NoTextureElements(node));
    // All 100000 polygons have the same key, so they share a single material.
    ASSERT_EQ(node->GetMaterialCount(), 1);
    FbxLayeredTexture* layered = FbxCast<FbxLayeredTexture>(On(node->GetMaterial(0), "DiffuseColor"));
    ASSERT_NE(layered, nullptr);
    // The three inputs are the same texture: repeats within one blend are kept, not merged.
    EXPECT_EQ(layered->GetSrcTextureCount(), 3) << "one input per layer";
}
