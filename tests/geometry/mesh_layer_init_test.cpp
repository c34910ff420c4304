/*
 * Checks how a mesh prepares the UV, material and texture elements of layer 0 when it is given an
 * integer code instead of mapping and reference modes. The tests call an Init method, fetch the
 * element from layer 0 and compare its modes and the contents of its arrays. They then call the
 * method again on an element that already exists, to see which parts are kept and which are
 * replaced. The same code can mean different mappings for UVs, materials and textures, so
 * expectations can't be carried from one test to another.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fbx/core/manager.h"
#include "fbx/geometry/mesh.h"
#include "tests/geometry/geometry_helpers.h"

using namespace fbx;

namespace {

// Gives each test its own manager and an empty mesh. Destroying the manager ends the objects made
// through it, so the tests don't destroy their meshes.
struct LayerZero : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        mesh = FbxMesh::Create(manager, "mesh");
    }
    void TearDown() override { manager->Destroy(); }

    // A mesh of `count` triangles over four control points.
    FbxMesh* WithTriangles(int count) {
        FbxMesh* filled = FbxMesh::Create(manager, "filled");
        // The triangles use control points 0 to 2 and leave the fourth unused. Six triangles
        // therefore have 4 control points, 6 polygons and 18 polygon vertices, and the length of
        // an index array tells which of them it was sized by.
        filled->SetControlPointCount(4);
        for (int i = 0; i < count; ++i) {
            filled->BeginPolygon();
            for (int cp : {0, 1, 2})
                filled->AddPolygon(cp);
        }
        return filled;
    }

    FbxManager* manager = nullptr;
    FbxMesh* mesh = nullptr;
};

using geometrytest::Ints;

} // namespace

TEST_F(LayerZero, UVIndicesByLegacyCode) {
    using L = FbxLayerElement;
    struct Case {
        int code;
        L::EMappingMode mapping;
        L::EReferenceMode reference;
    };
    // Codes 1, 2 and 5 choose a mapping. The others, 3 among them, still produce an element but
    // leave it unmapped and direct.
    const Case cases[] = {
        {1, L::eByControlPoint, L::eDirect}, {2, L::eByPolygonVertex, L::eIndexToDirect},
        {5, L::eAllSame, L::eDirect},        {3, L::eNone, L::eDirect},
        {0, L::eNone, L::eDirect},           {9, L::eNone, L::eDirect},
    };
    for (const Case& c : cases) {
        // A new mesh for each code, so the single layer and the modes come from this call and not
        // from the code before.
        FbxMesh* target = FbxMesh::Create(manager, "target");
        target->InitTextureUVIndices(c.code, FbxLayerElement::eTextureDiffuse);
        ASSERT_EQ(target->GetLayerCount(), 1) << c.code;
        FbxLayerElementUV* uvs = target->GetLayer(0)->GetUVs();
        ASSERT_NE(uvs, nullptr) << c.code;
        EXPECT_STREQ(uvs->GetName(), "");
        EXPECT_EQ(uvs->GetMappingMode(), c.mapping) << c.code;
        EXPECT_EQ(uvs->GetReferenceMode(), c.reference) << c.code;
        EXPECT_EQ(uvs->GetDirectArray().GetCount(), 0);
        EXPECT_EQ(uvs->GetIndexArray().GetCount(), 0);
    }
    // An element that holds values is emptied.
    mesh->InitTextureUV(3);
    FbxLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs();
    // Now neither array is empty, so the zero counts below show that both were cleared, while the
    // pointer comparison shows that the element itself was kept.
    uvs->GetIndexArray().Add(1);
    mesh->InitTextureUVIndices(2);
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs(), uvs);
    EXPECT_EQ(uvs->GetDirectArray().GetCount(), 0);
    EXPECT_EQ(uvs->GetIndexArray().GetCount(), 0);
    // Other channels, and codes outside the channels.
    mesh->InitTextureUVIndices(1, FbxLayerElement::eTextureBump);
    EXPECT_NE(mesh->GetLayer(0)->GetUVs(FbxLayerElement::eTextureBump), nullptr);
    const int elements = mesh->GetElementCount();
    // A normal is not a texture channel, so the call must leave the number of elements unchanged.
    mesh->InitTextureUVIndices(1, FbxLayerElement::eNormal);
    EXPECT_EQ(mesh->GetElementCount(), elements);
}

TEST_F(LayerZero, UVValuesAndTheirReadBack) {
    FbxLayerElementArrayTemplate<FbxVector2> unrelated;
    // Starts at a real array, so the null seen after the failed query must have been written by
    // the query.
    FbxLayerElementArrayTemplate<FbxVector2>* values = &unrelated;
    EXPECT_EQ(mesh->GetTextureUVCount(), 0);
    EXPECT_FALSE(mesh->GetTextureUV(&values));
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(mesh->GetLayerCount(), 0); // the queries create nothing

    mesh->InitTextureUVIndices(2);
    FbxLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs();
    uvs->GetIndexArray().Add(3);
    // Sizes the direct array alone: the mapping set by code 2 and the index 3 added above both
    // survive.
    mesh->InitTextureUV(4);
    EXPECT_EQ(mesh->GetTextureUVCount(), 4);
    EXPECT_EQ(uvs->GetMappingMode(), FbxLayerElement::eByPolygonVertex);
    EXPECT_EQ(Ints(uvs->GetIndexArray()), (std::vector<int>{3}));
    ASSERT_TRUE(mesh->GetTextureUV(&values));
    EXPECT_EQ(values, &uvs->GetDirectArray());
    EXPECT_EQ(values->GetAt(3).mData[0], 0.0);
    EXPECT_EQ(mesh->GetTextureUVCount(FbxLayerElement::eTextureAmbient), 0);
}

TEST_F(LayerZero, MaterialIndicesByLegacyCode) {
    struct Case {
        int code;
        FbxLayerElement::EMappingMode mapping;
        // Expected length of the index array: 4 for the control points, 6 for the polygons, and 1
        // where a single entry serves the whole mesh.
        int indices;
    };
    const Case cases[] = {
        {1, FbxLayerElement::eByControlPoint, 4}, {3, FbxLayerElement::eByPolygon, 6},
        {5, FbxLayerElement::eAllSame, 1},        {7, FbxLayerElement::eAllSame, 1},
        {0, FbxLayerElement::eAllSame, 1},
    };
    for (const Case& c : cases) {
        FbxMesh* target = WithTriangles(6);
        target->InitMaterialIndices(c.code);
        FbxLayerElementMaterial* materials = target->GetLayer(0)->GetMaterials();
        ASSERT_NE(materials, nullptr) << c.code;
        EXPECT_EQ(materials->GetMappingMode(), c.mapping) << c.code;
        EXPECT_EQ(materials->GetReferenceMode(), FbxLayerElement::eIndexToDirect);
        // The parentheses build a vector of c.indices zeros; braces would build a two-element list
        // instead.
        EXPECT_EQ(Ints(materials->GetIndexArray()), std::vector<int>(c.indices, 0)) << c.code;
    }
    // By control point on a mesh without control points keeps the old mapping.
    mesh->InitMaterialIndices(1);
    FbxLayerElementMaterial* materials = mesh->GetLayer(0)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetMappingMode(), FbxLayerElement::eNone);
    EXPECT_EQ(materials->GetReferenceMode(), FbxLayerElement::eIndexToDirect);
    EXPECT_EQ(materials->GetIndexArray().GetCount(), 0);
    materials->SetMappingMode(FbxLayerElement::eByPolygon);
    // With a mapping and an index in place, the second call shows its two effects apart: the index
    // array is emptied, but the by-polygon mapping stays because there are no control points to
    // map by.
    materials->GetIndexArray().Add(2);
    mesh->InitMaterialIndices(1);
    EXPECT_EQ(materials->GetMappingMode(), FbxLayerElement::eByPolygon);
    EXPECT_EQ(materials->GetIndexArray().GetCount(), 0);
}

TEST_F(LayerZero, TextureIndicesByLegacyCode) {
    FbxMesh* target = WithTriangles(2);
    // For textures code 3 maps by polygon, so two triangles get two zero indices.
    target->InitTextureIndices(3, FbxLayerElement::eTextureDiffuse);
    FbxLayerElementTexture* textures = target->GetLayer(0)->GetTextures(FbxLayerElement::eTextureDiffuse);
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(textures->GetMappingMode(), FbxLayerElement::eByPolygon);
    EXPECT_EQ(textures->GetReferenceMode(), FbxLayerElement::eIndexToDirect);
    EXPECT_EQ(Ints(textures->GetIndexArray()), (std::vector<int>{0, 0}));
    EXPECT_EQ(textures->GetDataType(), FbxDiffuseDT);
    // Code 1 gives textures one entry for the whole mesh, where the material call maps by control
    // point. The existing element is reused and its index array shrinks from two entries to one.
    target->InitTextureIndices(1, FbxLayerElement::eTextureDiffuse);
    EXPECT_EQ(target->GetLayer(0)->GetTextures(FbxLayerElement::eTextureDiffuse), textures);
    EXPECT_EQ(textures->GetMappingMode(), FbxLayerElement::eAllSame);
    EXPECT_EQ(Ints(textures->GetIndexArray()), (std::vector<int>{0}));
}
