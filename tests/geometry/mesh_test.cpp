/*
 * Tests building, querying, copying and resetting a polygon mesh. Polygons arrive either one at a
 * time, through BeginPolygon, AddPolygon and EndPolygon, or as a whole array in which a negative
 * value closes a polygon, and both ways must leave the same mesh behind. While polygons are added,
 * the material, texture and UV elements of layer 0 record indices, but only if their mapping and
 * reference modes call for it, so the moment at which a test sets the modes decides what it sees.
 * The last test covers the arrays' growth, with a callback that is handed each new memory block
 * before it is filled.
 */
#include "fbx/geometry/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "fbx/core/manager.h"
#include "tests/geometry/geometry_helpers.h"
#include "tests/support/mesh_polygons.h"

using namespace fbx;

namespace {

// The manager is made anew for each test and takes the meshes with it when it is destroyed.
struct Meshes : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        mesh = FbxMesh::Create(manager, "mesh");
    }
    void TearDown() override { manager->Destroy(); }

    // A material element on layer 0 that records one index per polygon.
    FbxLayerElementMaterial* PolygonMaterials(FbxMesh* target, std::vector<int> indices) {
        // The element is attached through layer 0, so the layer has to exist first. A layer that
        // is already there is kept along with its other elements.
        if (!target->GetLayer(0))
            target->CreateLayer();
        FbxLayerElementMaterial* materials = FbxLayerElementMaterial::Create(target, "");
        // Both modes are needed for BeginPolygon to record a material index; an element that stays
        // direct records none.
        materials->SetMappingMode(FbxLayerElement::eByPolygon);
        materials->SetReferenceMode(FbxLayerElement::eIndexToDirect);
        for (int index : indices)
            materials->GetIndexArray().Add(index);
        target->GetLayer(0)->SetMaterials(materials);
        return materials;
    }

    FbxManager* manager = nullptr;
    FbxMesh* mesh = nullptr;
};

using geometrytest::Ints;

using fbxtest::Polygons;

} // namespace

TEST_F(Meshes, ANewMeshIsEmpty) {
    EXPECT_EQ(mesh->GetAttributeType(), FbxNodeAttribute::eMesh);
    EXPECT_STREQ(mesh->GetFbxFileSubTypeName(), "Mesh");
    EXPECT_EQ(manager->FindFbxFileClass("Geometry", "Mesh"), FbxMesh::ClassId);
    EXPECT_TRUE(mesh->Is(FbxGeometry::ClassId));
    EXPECT_EQ(mesh->GetPolygonCount(), 0);
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 0);
    // Without polygon vertices the array pointer is null, so code that walks it must check the
    // count first.
    EXPECT_EQ(mesh->GetPolygonVertices(), nullptr);
    EXPECT_EQ(mesh->GetMeshEdgeCount(), 0);
    EXPECT_EQ(mesh->GetLayerCount(), 0);
    EXPECT_EQ(mesh->GetMeshSmoothness(), 0);
    EXPECT_EQ(mesh->GetMeshPreviewDivisionLevels(), 0);
    EXPECT_EQ(mesh->GetMeshRenderDivisionLevels(), 0);
    EXPECT_FALSE(mesh->GetDisplaySubdivisions());
    EXPECT_EQ(mesh->GetBoundaryRule(), 0);
    EXPECT_FALSE(mesh->GetPreserveBorders());
    EXPECT_FALSE(mesh->GetPreserveHardEdges());
    EXPECT_FALSE(mesh->GetPropagateEdgeHardness());
    // A plain geometry has no attribute type of its own; the mesh class supplies eMesh.
    EXPECT_EQ(FbxGeometry::Create(manager, "g")->GetAttributeType(), FbxNodeAttribute::eUnknown);
}

TEST_F(Meshes, BeginningAPolygonMakesLayerZero) {
    // The arguments are the material, the texture, the group and the legacy flag. With -1 for the
    // first three there is nothing to record, so layer 0 is made but stays without elements.
    mesh->BeginPolygon(-1, -1, -1, true);
    ASSERT_EQ(mesh->GetPolygonCount(), 1);
    EXPECT_EQ(mesh->GetPolygonSize(0), 0);
    EXPECT_EQ(mesh->GetPolygonGroup(0), -1);
    // The start index is the number of polygon vertices so far, which is valid even though the
    // polygon is still empty.
    EXPECT_EQ(mesh->GetPolygonVertexIndex(0), 0);
    ASSERT_EQ(mesh->GetLayerCount(), 1);
    const FbxLayer* layer = mesh->GetLayer(0);
    EXPECT_EQ(layer->GetMaterials(), nullptr);
    EXPECT_EQ(layer->GetTextures(FbxLayerElement::eTextureDiffuse), nullptr);
    EXPECT_EQ(layer->GetUVs(), nullptr);
    EXPECT_EQ(mesh->GetElementCount(), 0);
}

TEST_F(Meshes, TheFirstPolygonWithAMaterialMakesAnElementThatRecordsNothing) {
    // Material 2 makes the element, but it starts with no mapping. The 2 is therefore not stored,
    // while group 4 is kept by the polygon itself.
    mesh->BeginPolygon(2, -1, 4, false);
    FbxLayerElementMaterial* materials = mesh->GetLayer(0)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    EXPECT_STREQ(materials->GetName(), "");
    EXPECT_EQ(materials->GetMappingMode(), FbxLayerElement::eNone);
    EXPECT_EQ(materials->GetReferenceMode(), FbxLayerElement::eDirect);
    EXPECT_EQ(materials->GetIndexArray().GetCount(), 0);
    EXPECT_EQ(mesh->GetPolygonGroup(0), 4);
    // A later polygon reuses the element, and its material 3 is dropped for the same reason.
    mesh->BeginPolygon(3, -1, -1, false);
    EXPECT_EQ(mesh->GetLayer(0)->GetMaterials(), materials);
    EXPECT_EQ(materials->GetIndexArray().GetCount(), 0);
    EXPECT_EQ(mesh->GetElementCount(), 1);

    // Only the mesh's first polygon makes one.
    FbxMesh* late = FbxMesh::Create(manager, "late");
    // The first polygon names no material or texture, so the indices of the second one have no
    // element to go to and none is made for them.
    late->BeginPolygon(-1, -1, -1, true);
    late->BeginPolygon(1, 2, -1, true);
    EXPECT_EQ(late->GetLayer(0)->GetMaterials(), nullptr);
    EXPECT_EQ(late->GetLayer(0)->GetTextures(FbxLayerElement::eTextureDiffuse), nullptr);
}

TEST_F(Meshes, PolygonsRecordTheirMaterialAndTextureIndices) {
    // Entry 0 exists before there is a polygon. The first polygon then writes its own -1 over the
    // 5, because entries are placed by polygon number and not simply appended.
    FbxLayerElementMaterial* materials = PolygonMaterials(mesh, {5});
    mesh->BeginPolygon(-1, 1, -1, true); // the first polygon makes the legacy texture element
    FbxLayerElementTexture* textures = mesh->GetLayer(0)->GetTextures(FbxLayerElement::eTextureDiffuse);
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(textures->GetReferenceMode(), FbxLayerElement::eIndexToDirect);
    EXPECT_EQ(textures->GetDataType(), FbxDiffuseDT);
    EXPECT_EQ(Ints(materials->GetIndexArray()), (std::vector<int>{-1}));
    // Up to here the texture element had no mapping, so texture 1 of polygon 0 was not recorded.
    textures->SetMappingMode(FbxLayerElement::eByPolygon);

    mesh->BeginPolygon(2, 3, -1, true);
    mesh->BeginPolygon(4, 5, -1, false); // no texture recorded without the legacy flag
    EXPECT_EQ(Ints(materials->GetIndexArray()), (std::vector<int>{-1, 2, 4}));
    // Polygon 1 stores 3 at entry 1, and the skipped entry 0 is filled with zero. Polygon 2 adds
    // nothing here, though its material 4 is recorded above.
    EXPECT_EQ(Ints(textures->GetIndexArray()), (std::vector<int>{0, 3}));

    materials->SetReferenceMode(FbxLayerElement::eDirect); // direct elements record nothing
    mesh->BeginPolygon(6, -1, -1, true);
    EXPECT_EQ(Ints(materials->GetIndexArray()), (std::vector<int>{-1, 2, 4}));
}

TEST_F(Meshes, AddingVerticesGrowsThePolygonAndRecordsUVIndices) {
    mesh->AddPolygon(3); // no polygon begun: ignored
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 0);
    mesh->BeginPolygon();
    for (int cp : {0, 1, 2})
        mesh->AddPolygon(cp);
    mesh->EndPolygon();
    // The second polygon starts at 3, right behind the three vertices of the first.
    mesh->BeginPolygon();
    EXPECT_EQ(mesh->GetPolygonSize(0), 3);
    EXPECT_EQ(mesh->GetPolygonVertexIndex(1), 3);

    // The second argument is the UV index. It makes the element, but without modes the 3 itself is
    // not kept.
    mesh->AddPolygon(7, 3); // a UV index makes the diffuse UV element
    FbxLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs();
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(uvs->GetIndexArray().GetCount(), 0); // modes 0 and 0 record nothing
    uvs->SetMappingMode(FbxLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    // Control point 8 is polygon vertex 4. Its index 6 goes to entry 4, and the four vertices
    // before it, which have no recorded index, are filled with zeros.
    mesh->AddPolygon(8, 6);
    EXPECT_EQ(Ints(uvs->GetIndexArray()), (std::vector<int>{0, 0, 0, 0, 6}));
    // In this mode UV indices are not recorded, so the array stays at five entries while the
    // polygon still gains control point 9.
    uvs->SetReferenceMode(FbxLayerElement::eIndex);
    mesh->AddPolygon(9, 2);
    EXPECT_EQ(uvs->GetIndexArray().GetCount(), 5);
    EXPECT_EQ(Polygons(*mesh), (std::vector<std::vector<int>>{{0, 1, 2}, {7, 8, 9}}));
}

TEST_F(Meshes, QueriesOutOfRangeAnswerMinusOne) {
    mesh->BeginPolygon();
    mesh->AddPolygon(4);
    mesh->AddPolygon(5);
    // The mesh has one polygon of two vertices and no edges, so polygon 1, position 2 and edge 0
    // are the first values past the end.
    const int answers[] = {
        mesh->GetPolygonSize(1),       mesh->GetPolygonSize(-1),       mesh->GetPolygonVertex(0, 2),
        mesh->GetPolygonVertex(0, -1), mesh->GetPolygonVertex(1, 0),   mesh->GetPolygonGroup(-1),
        mesh->GetPolygonGroup(1),      mesh->GetPolygonVertexIndex(1), mesh->GetMeshEdge(0),
    };
    for (int answer : answers)
        EXPECT_EQ(answer, -1);
    mesh->SetPolygonGroup(1, 3); // ignored
    mesh->SetPolygonGroup(0, 3);
    EXPECT_EQ(mesh->GetPolygonGroup(0), 3);
}

TEST_F(Meshes, EdgesAndSettings) {
    mesh->SetMeshEdgeCount(4);
    ASSERT_EQ(mesh->GetMeshEdgeCount(), 4);
    EXPECT_EQ(mesh->GetMeshEdge(3), 0);
    // The first two writes miss the valid range of 0 to 3, one at the count itself and one below
    // zero, and are ignored.
    mesh->SetMeshEdge(4, 9);
    mesh->SetMeshEdge(-1, 9);
    mesh->SetMeshEdge(2, 9);
    EXPECT_EQ(mesh->GetMeshEdge(2), 9);
    // A negative count is refused and leaves the edges as they are; zero, used further down, is a
    // valid count that removes them.
    mesh->SetMeshEdgeCount(-1);
    EXPECT_EQ(mesh->GetMeshEdgeCount(), 4);
    // Growing keeps the edges that exist and sets the new ones to zero.
    mesh->SetMeshEdgeCount(6);
    EXPECT_EQ(mesh->GetMeshEdge(2), 9);
    EXPECT_EQ(mesh->GetMeshEdge(5), 0);
    mesh->SetMeshEdgeCount(0);
    EXPECT_EQ(mesh->GetMeshEdgeCount(), 0);

    // Division levels are raised to zero when negative, whereas smoothness and boundary rule are
    // stored as given.
    mesh->SetMeshPreviewDivisionLevels(-3);
    mesh->SetMeshRenderDivisionLevels(-1);
    mesh->SetMeshSmoothness(-3);
    mesh->SetBoundaryRule(-2);
    EXPECT_EQ(mesh->GetMeshPreviewDivisionLevels(), 0);
    EXPECT_EQ(mesh->GetMeshRenderDivisionLevels(), 0);
    EXPECT_EQ(mesh->GetMeshSmoothness(), -3);
    EXPECT_EQ(mesh->GetBoundaryRule(), -2);
    mesh->SetMeshPreviewDivisionLevels(2);
    EXPECT_EQ(mesh->GetMeshPreviewDivisionLevels(), 2);
}

TEST_F(Meshes, CopyTakesEverythingOnlyFromAnotherMesh) {
    mesh->SetControlPointCount(3);
    mesh->BeginPolygon(-1, -1, 2);
    for (int cp : {0, 1, 2})
        mesh->AddPolygon(cp);
    mesh->SetMeshEdgeCount(1);
    mesh->SetMeshEdge(0, 2);
    mesh->SetMeshSmoothness(3);
    mesh->SetPreserveBorders(true);
    mesh->InitNormals();

    // Copying a mesh onto itself must not clear it before reading from it; the polygon has to
    // survive.
    mesh->Copy(*mesh);
    EXPECT_EQ(mesh->GetPolygonCount(), 1);
    FbxGeometry* geometry = FbxGeometry::Create(manager, "geometry");
    FbxMesh* copy = FbxMesh::Create(manager, "copy");
    // The source is a geometry but not a mesh, so nothing is taken over, not even the name.
    copy->Copy(*geometry);
    EXPECT_STREQ(copy->GetName(), "copy");

    copy->Copy(*mesh);
    EXPECT_STREQ(copy->GetName(), "mesh");
    EXPECT_EQ(Polygons(*copy), Polygons(*mesh));
    EXPECT_EQ(copy->GetPolygonGroup(0), 2);
    EXPECT_EQ(copy->GetMeshEdge(0), 2);
    EXPECT_EQ(copy->GetMeshSmoothness(), 3);
    EXPECT_TRUE(copy->GetPreserveBorders());
    EXPECT_EQ(copy->GetControlPointsCount(), 3);
    ASSERT_NE(copy->GetLayer(0)->GetNormals(), nullptr);
    // The copy gets a normal element of its own instead of pointing at the one that belongs to the
    // source.
    EXPECT_NE(copy->GetLayer(0)->GetNormals(), mesh->GetLayer(0)->GetNormals());
}

TEST_F(Meshes, ResetEmptiesEverything) {
    mesh->SetControlPointCount(4);
    mesh->BeginPolygon();
    mesh->AddPolygon(0);
    mesh->SetMeshEdgeCount(2);
    // This flag and the division level are moved away from their defaults, so the checks after
    // Reset can't pass on untouched values.
    mesh->SetDisplaySubdivisions(true);
    mesh->SetMeshRenderDivisionLevels(5);
    mesh->Reset();
    EXPECT_EQ(mesh->GetControlPointsCount(), 0);
    EXPECT_EQ(mesh->GetLayerCount(), 0);
    EXPECT_EQ(mesh->GetPolygonCount(), 0);
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 0);
    EXPECT_EQ(mesh->GetMeshEdgeCount(), 0);
    EXPECT_FALSE(mesh->GetDisplaySubdivisions());
    EXPECT_EQ(mesh->GetMeshRenderDivisionLevels(), 0);
}

TEST_F(Meshes, WholeIndexArraysBuildWhatPolygonByPolygonBuilds) {
    // The arrays cover closed polygons, a last polygon left open, as in {0, 1, 2}, and polygons of
    // one vertex. {4, -6, 7} gives the polygon 4, 5 and then an open one with just 7.
    const std::vector<std::vector<int>> arrays = {
        {0, 1, -3, 2, 3, -1}, {0, 1, 2}, {-1}, {4, -6, 7}, {0, -2, -3, -4}, {5, 6, 7, -9, 1, -1},
    };
    for (const std::vector<int>& values : arrays) {
        FbxMesh* built = FbxMesh::Create(manager, "built");
        FbxMesh* bulk = FbxMesh::Create(manager, "bulk");
        // Both meshes get the same starting state, so a difference afterwards can only come from
        // the way the polygons were read.
        for (FbxMesh* target : {built, bulk}) {
            // A polygon read before, and indexed elements that each polygon records into.
            target->BeginPolygon();
            target->AddPolygon(9);
            // Three indices for one polygon: the array is longer than the polygon count, so both
            // ways must also agree on entries that were there before their polygons.
            PolygonMaterials(target, {3, 8, 8});
            target->InitTextureIndices(FbxLayerElement::eByPolygon);
        }
        // The reading rule, one call per value.
        built->BeginPolygon(-1, -1, -1, true);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int v = values[i];
            // Undoes the closing mark: -3 becomes 2 and -1 becomes 0. The shift by one is what
            // lets control point 0 close a polygon, as zero has no negative.
            built->AddPolygon(v < 0 ? -v - 1 : v, -1);
            if (v < 0) {
                built->EndPolygon();
                // Begins the next polygon only when more values follow; otherwise an array that
                // ends in a closing value would leave an empty polygon behind.
                if (i + 1 < values.size())
                    built->BeginPolygon(-1, -1, -1, true);
            }
        }
        ASSERT_TRUE(bulk->AddPolygons(values.data(), static_cast<int>(values.size())));
        EXPECT_EQ(Polygons(*bulk), Polygons(*built));
        for (int p = 0; p < bulk->GetPolygonCount(); ++p) {
            EXPECT_EQ(bulk->GetPolygonVertexIndex(p), built->GetPolygonVertexIndex(p));
            EXPECT_EQ(bulk->GetPolygonGroup(p), built->GetPolygonGroup(p));
        }
        EXPECT_EQ(Ints(bulk->GetLayer(0)->GetMaterials()->GetIndexArray()),
                  Ints(built->GetLayer(0)->GetMaterials()->GetIndexArray()));
        EXPECT_EQ(Ints(bulk->GetLayer(0)->GetTextures(FbxLayerElement::eTextureDiffuse)->GetIndexArray()),
                  Ints(built->GetLayer(0)->GetTextures(FbxLayerElement::eTextureDiffuse)->GetIndexArray()));
    }
    // A null pointer is accepted with a count of zero, but refused below with a count of three.
    EXPECT_TRUE(mesh->AddPolygons(nullptr, 0));
    EXPECT_EQ(mesh->GetLayerCount(), 0); // nothing read, nothing made
    EXPECT_FALSE(mesh->AddPolygons(nullptr, 3));
    const int values[] = {0, 1, -3};
    EXPECT_TRUE(mesh->AddPolygons(values, 3));
    EXPECT_EQ(Polygons(*mesh), (std::vector<std::vector<int>>{{0, 1, 2}}));
    EXPECT_EQ(mesh->GetLayerCount(), 1);
}

// A reader may have each new block of the plain arrays prepared before any
// value goes into it (its pages given memory on several threads): the step
// sees exactly the new block, once, and whatever it leaves there is
// overwritten by the values the resize keeps or zeroes.
TEST_F(Meshes, APrepareStepSeesEachNewBlockBeforeItsValues) {
    std::vector<std::pair<void*, std::size_t>> seen;
    // Fills the block with non-zero bytes, so a value that the resize forgets to write can't pass
    // for zero. The lambda refers to the list above, which must outlive it.
    const FbxBlockPrepare scribble = [&seen](void* block, std::size_t bytes) {
        seen.emplace_back(block, bytes);
        std::memset(block, 0xAB, bytes);
    };
    mesh->SetControlPointCount(2);
    mesh->GetControlPoints()[1] = FbxVector4(1, 2, 3, 4);
    // Growing from two points to five allocates one block for all five, not just for the three new
    // ones, and the existing points are moved into it after the callback has run.
    mesh->SetControlPointCount(5, scribble);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, mesh->GetControlPoints());
    EXPECT_EQ(seen[0].second, 5 * sizeof(FbxVector4));
    // Point 1 was set before the growth, so its third component shows that old values are written
    // over the scribbled bytes.
    EXPECT_EQ(mesh->GetControlPointAt(1)[2], 3.0);
    for (int i : {0, 2, 3, 4})
        EXPECT_EQ(mesh->GetControlPointAt(i)[0], 0.0) << i;
    // The count doesn't change, so there is no allocation and the callback isn't called.
    mesh->SetControlPointCount(5, scribble); // no new block
    EXPECT_EQ(seen.size(), 1u);

    mesh->SetMeshEdgeCount(3, scribble);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].second, 3 * sizeof(int));
    // The bitwise OR is zero only if all three edges are zero.
    EXPECT_EQ(mesh->GetMeshEdge(0) | mesh->GetMeshEdge(1) | mesh->GetMeshEdge(2), 0);

    const int first[] = {0, 1, -3};
    ASSERT_TRUE(mesh->AddPolygons(first, 3));
    // Reserving gives room for four raw values, in a block of exactly that size, apart from the
    // three polygon vertices already in the mesh. The polygons don't change until
    // AddReservedPolygons is called.
    int* room = mesh->ReservePolygonVertices(4, scribble);
    ASSERT_NE(room, nullptr);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].first, room);
    EXPECT_EQ(seen[2].second, 4 * sizeof(int));
    EXPECT_EQ(room[0] | room[1] | room[2] | room[3], 0);
    const int second[] = {2, 3, 4, -2};
    // The raw values are written straight into the reserved room and use the closing rule of
    // AddPolygons, so -2 ends the polygon with control point 1.
    std::copy(second, second + 4, room);
    // Must come after the values are in place, since this call reads them and turns them into
    // polygons behind the existing ones.
    ASSERT_TRUE(mesh->AddReservedPolygons(4));
    EXPECT_EQ(Polygons(*mesh), (std::vector<std::vector<int>>{{0, 1, 2}, {2, 3, 4, 1}}));
}
