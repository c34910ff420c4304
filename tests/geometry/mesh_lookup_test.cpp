/*
 * Checks how a mesh turns a polygon and a position within it into an index into a layer element's
 * values, and how a UV is read through such a lookup by the name of its set. The mapping mode
 * picks the item, which is a control point, a polygon vertex or a polygon, and the reference mode
 * decides whether the item's number is the answer or goes through the index array first. The
 * fixture's mesh numbers its control points differently from its polygon vertices, so mixing up
 * the two gives a wrong index. One test feeds in index data that doesn't fit the arrays, which
 * must end in a failed lookup and not in a read past their end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fbx/core/manager.h"
#include "fbx/geometry/mesh.h"

using namespace fbx;

namespace {

// Polygon 0 is control points 4, 5, 6; polygon 1 is 1, 2, 3, 0: seven
// polygon vertices over seven control points.
struct Lookups : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        mesh = FbxMesh::Create(manager, "mesh");
        mesh->SetControlPointCount(7);
        // A negative value closes a polygon and stores its control point as -v - 1, so -7 is
        // control point 6 and -1 is control point 0.
        const int polygons[] = {4, 5, -7, 1, 2, 3, -1};
        mesh->AddPolygons(polygons, 7);
    }
    void TearDown() override { manager->Destroy(); }

    // Adds a UV element with values (i, 10 * layer + i), so the first component tells which value
    // was read and the second from which layer. The caller sets the modes afterwards. The channel
    // must be a texture channel, since the result is cast to a UV element without a check.
    FbxLayerElementUV* UVs(int layer, int channel, const char* name, int directCount,
                           std::vector<int> indices) {
        // Layers are made in order up to the one asked for, so asking for layer 1 of a mesh
        // without layers makes two.
        while (mesh->GetLayerCount() <= layer)
            mesh->CreateLayer();
        auto* uvs =
            static_cast<FbxLayerElementUV*>(mesh->GetLayer(layer)->CreateLayerElementOfType(channel, true));
        uvs->SetName(name);
        for (int i = 0; i < directCount; ++i)
            uvs->GetDirectArray().Add(FbxVector2(i, 10 * layer + i));
        for (int index : indices)
            uvs->GetIndexArray().Add(index);
        return uvs;
    }

    FbxManager* manager = nullptr;
    FbxMesh* mesh = nullptr;
};

} // namespace

TEST_F(Lookups, ElementIndexByMappingAndReference) {
    FbxLayerElementUV* element = UVs(0, FbxLayerElement::eTextureDiffuse, "uv", 8, {3, -1, 0, 2, 7, 1, 6});
    using L = FbxLayerElement;
    // The result and the index are checked separately because -1 has two meanings: with found true
    // the vertex is mapped to no value, with found false the lookup failed.
    struct Case {
        L::EMappingMode mapping;
        L::EReferenceMode reference;
        int polygon;
        int position;
        bool found;
        int index;
    };
    // By polygon, the position within the polygon doesn't change the answer: polygon 1 at position
    // 3 reads index[1], which is -1. The eight direct values make index entry 7 the last valid
    // one.
    const Case cases[] = {
        {L::eByControlPoint, L::eDirect, 0, 1, true, 5},        // control point 5
        {L::eByControlPoint, L::eIndexToDirect, 0, 1, true, 1}, // index[5]
        {L::eByControlPoint, L::eIndex, 1, 3, true, 3},         // control point 0, index[0]
        {L::eByPolygonVertex, L::eDirect, 1, 2, true, 5},       // polygon vertex 3 + 2
        {L::eByPolygonVertex, L::eIndexToDirect, 0, 0, true, 3},
        {L::eByPolygonVertex, L::eIndexToDirect, 0, 1, true, -1}, // mapped to no value
        {L::eByPolygon, L::eDirect, 1, 0, true, 1},
        {L::eByPolygon, L::eIndexToDirect, 1, 3, true, -1},
        {L::eByPolygon, L::eIndex, 0, 2, true, 3},
        {L::eAllSame, L::eDirect, 0, 0, false, -1},
        {L::eNone, L::eIndexToDirect, 0, 0, false, -1},
        {L::eByEdge, L::eDirect, 0, 0, false, -1},
        {L::eByPolygonVertex, L::eDirect, 0, 3, false, -1}, // position = size
        {L::eByPolygonVertex, L::eDirect, 0, -1, false, -1},
        {L::eByPolygonVertex, L::eDirect, 2, 0, false, -1}, // polygon = count
        {L::eByPolygonVertex, L::eDirect, -1, 0, false, -1},
    };
    for (const Case& c : cases) {
        element->SetMappingMode(c.mapping);
        element->SetReferenceMode(c.reference);
        // No case expects 99, so an index left unwritten on failure would show.
        int index = 99;
        EXPECT_EQ(mesh->GetPolygonVertexElementIndex(*element, c.polygon, c.position, index), c.found)
            << c.mapping << "/" << c.reference << " " << c.polygon << ":" << c.position;
        EXPECT_EQ(index, c.index) << c.mapping << "/" << c.reference << " " << c.polygon << ":" << c.position;
    }
}

TEST_F(Lookups, IndicesFromTheFileAreCheckedBeforeUse) {
    using L = FbxLayerElement;
    // Index entries past the direct array, negative ones, an index array
    // shorter than the mapped item, a direct array shorter than the item,
    // and a control point index past the control points.
    FbxLayerElementUV* element = UVs(0, FbxLayerElement::eTextureDiffuse, "uv", 4, {0, 4, -2, 1000000});
    struct Case {
        L::EMappingMode mapping;
        L::EReferenceMode reference;
        int polygon;
        int position;
        bool unmappedAfter; // a vertex that reaches an index naming no value is not unmapped
    };
    // Polygon 1 starts at polygon vertex 3. Its position 0 therefore reads index[3], the huge one,
    // and position 1 needs index[4], which a four-entry array doesn't have.
    const Case cases[] = {
        {L::eByPolygonVertex, L::eIndexToDirect, 0, 1, false}, // index 4 = direct count
        {L::eByPolygonVertex, L::eIndexToDirect, 0, 2, false}, // index -2
        {L::eByPolygonVertex, L::eIndexToDirect, 1, 0, false}, // index 1000000
        {L::eByPolygonVertex, L::eIndexToDirect, 1, 1, true},  // past the index array
        {L::eByPolygonVertex, L::eDirect, 1, 2, false},        // item 5 past four values
        {L::eByControlPoint, L::eDirect, 0, 0, false},         // control point 4 past four values
        {L::eByPolygon, L::eIndex, 1, 0, false},               // index 4
    };
    for (const Case& c : cases) {
        element->SetMappingMode(c.mapping);
        element->SetReferenceMode(c.reference);
        int index = 99;
        EXPECT_FALSE(mesh->GetPolygonVertexElementIndex(*element, c.polygon, c.position, index))
            << c.mapping << "/" << c.reference << " " << c.polygon << ":" << c.position;
        EXPECT_EQ(index, -1);
        // A failed read must leave the UV at 7. The flag starts true and is expected to be false
        // wherever the lookup got as far as an item or index without a value; it is still true
        // only where the index array was too short.
        FbxVector2 uv(7, 7);
        bool unmapped = true;
        EXPECT_FALSE(mesh->GetPolygonVertexUV(c.polygon, c.position, "uv", uv, unmapped));
        EXPECT_EQ(uv.mData[0], 7.0);
        EXPECT_EQ(unmapped, c.unmappedAfter)
            << c.mapping << "/" << c.reference << " " << c.polygon << ":" << c.position;
    }

    // A control point index in the mesh past its control points.
    FbxMesh* broken = FbxMesh::Create(manager, "broken");
    broken->SetControlPointCount(2);
    // The closing -10 stands for control point 9, while the mesh has just control points 0 and 1.
    const int polygon[] = {0, 1, -10};
    broken->AddPolygons(polygon, 3);
    FbxLayerElementNormal* normals = FbxLayerElementNormal::Create(broken, "");
    normals->SetMappingMode(L::eByControlPoint);
    // Twenty values would have room for index 9, so the failure below must come from the mesh's
    // control point count and not from the size of the element's array.
    normals->GetDirectArray().SetCount(20);
    int index = 0;
    EXPECT_TRUE(broken->GetPolygonVertexElementIndex(*normals, 0, 1, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(broken->GetPolygonVertexElementIndex(*normals, 0, 2, index));
    EXPECT_EQ(index, -1);
}

TEST_F(Lookups, UVsOfAPolygonVertex) {
    // Polygon vertex 0 has index 3 and polygon vertex 1 has index -1, which gives one mapped and
    // one unmapped vertex in the same polygon.
    FbxLayerElementUV* uvs = UVs(0, FbxLayerElement::eTextureDiffuse, "main", 7, {3, -1, 0, 1, 2, 3, 4});
    uvs->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(FbxLayerElement::eIndexToDirect);

    FbxVector2 uv(0, 0);
    bool unmapped = true;
    EXPECT_TRUE(mesh->GetPolygonVertexUV(0, 0, "main", uv, unmapped));
    EXPECT_FALSE(unmapped);
    EXPECT_EQ(uv.mData[0], 3.0);

    // An unmapped vertex counts as a successful read that sets the flag and writes no UV, so
    // callers have to look at the flag before they use the value.
    uv = FbxVector2(0.5, 0.5);
    EXPECT_TRUE(mesh->GetPolygonVertexUV(0, 1, "main", uv, unmapped));
    EXPECT_TRUE(unmapped);
    EXPECT_EQ(uv.mData[0], 0.5); // untouched

    // Cleared first, to show that a lookup that finds no set of that name leaves the flag alone.
    unmapped = false;
    EXPECT_FALSE(mesh->GetPolygonVertexUV(0, 0, "Main", uv, unmapped)); // names match exactly
    EXPECT_FALSE(mesh->GetPolygonVertexUV(0, 0, "other", uv, unmapped));
    EXPECT_FALSE(mesh->GetPolygonVertexUV(0, 0, nullptr, uv, unmapped));
    EXPECT_FALSE(unmapped);

    // The name matches here, but an all-same mapping gives no element index, so the read fails.
    uvs->SetMappingMode(FbxLayerElement::eAllSame);
    EXPECT_FALSE(mesh->GetPolygonVertexUV(0, 0, "main", uv, unmapped));

    // By control point and direct: polygon 0 is control points 4, 5, 6.
    uvs->SetMappingMode(FbxLayerElement::eByControlPoint);
    uvs->SetReferenceMode(FbxLayerElement::eDirect);
    EXPECT_TRUE(mesh->GetPolygonVertexUV(0, 1, "main", uv, unmapped));
    EXPECT_EQ(uv.mData[0], 5.0);
}

TEST_F(Lookups, TheFirstUVSetOfANameWins) {
    // The two sets share a name but differ in both layer and channel, so the name alone can't tell
    // them apart.
    UVs(0, FbxLayerElement::eTextureNormalMap, "shared", 7, {})->SetMappingMode(FbxLayerElement::eByPolygon);
    FbxLayerElementUV* later = UVs(1, FbxLayerElement::eTextureDiffuse, "shared", 7, {});
    later->SetMappingMode(FbxLayerElement::eByPolygon);
    FbxVector2 uv;
    bool unmapped = true;
    // Polygon 1 reads value 1, whose second component is 1 in layer 0 and would be 11 in layer 1.
    ASSERT_TRUE(mesh->GetPolygonVertexUV(1, 0, "shared", uv, unmapped));
    EXPECT_EQ(uv.mData[1], 1.0); // layer 0's values (v = 10 * layer + index)
    FbxStringList names;
    mesh->GetUVSetNames(names);
    // The name list keeps duplicates: both sets are listed, although a lookup by name reaches the
    // first one.
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_STREQ(names.GetStringAt(1), "shared");
}
