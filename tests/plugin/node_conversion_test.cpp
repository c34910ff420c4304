// The node tree into host objects through the stand-in host: the objects in
// pre-order with their depth, vertices in world space (geometric transform
// first), faces reversed, per-face materials, UVs with v flipped, vertex
// colours, and the local values of every object but the root's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fbx/core/fbx_color.h"
#include "fbx/geometry/surface_materials.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/light.h"
#include "fbx/scene/null.h"
#include "tests/plugin/host_scene.h"

using namespace fbx;
using plugintest::HostObject;
using plugintest::Point;
using plugintest::SetVector;
using plugintest::UV;

namespace {

// A unit square in the plane z = 0, listed counter-clockwise. Valid vertex indices are 0 to 3, so
// 4 or a negative index names a missing vertex.
const std::vector<Point> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Compares within a tolerance because transformed points pass through rotations, where the cosine
// of 90 degrees does not come out as exactly 0.
void ExpectNear(const Point& actual, const Point& expected, const std::string& what,
                float tolerance = 1e-4f) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " component " << i;
}

// Tests build nodes and meshes, hang layer elements on them with the helpers here, call Convert
// and read the host objects back by index, object 0 being the root's. The helpers return the
// element they filled, so a test can change it later or put it on a second layer.
class NodeConversion : public plugintest::HostScene {
protected:
    // An empty index list makes the set direct: value k belongs to corner or control point k. With
    // indices, entry k names the value instead. An index-to-direct set without indices can
    // therefore not be made here.
    FbxLayerElementUV* AddUVs(FbxMesh* mesh, int layer, const char* name,
                              FbxLayerElement::EMappingMode mapping, const std::vector<FbxVector2>& values,
                              const std::vector<int>& indices = {}) {
        // The second argument asks for the UV element of the diffuse channel instead of its
        // texture element; the cast relies on that.
        auto* uvs = static_cast<FbxLayerElementUV*>(
            Layer(mesh, layer)->CreateLayerElementOfType(FbxLayerElement::eTextureDiffuse, true));
        uvs->SetName(name);
        uvs->SetMappingMode(mapping);
        uvs->SetReferenceMode(indices.empty() ? FbxLayerElement::eDirect : FbxLayerElement::eIndexToDirect);
        uvs->GetDirectArray().Assign(values);
        uvs->GetIndexArray().Assign(indices);
        return uvs;
    }
    // The reference mode is the caller's choice and is not derived from the indices as in AddUVs,
    // so a test can also build combinations the conversion does not use, such as eIndex.
    FbxLayerElementVertexColor* AddColors(FbxMesh* mesh, int layer, FbxLayerElement::EMappingMode mapping,
                                          FbxLayerElement::EReferenceMode reference,
                                          const std::vector<FbxColor>& values,
                                          const std::vector<int>& indices = {}) {
        auto* colors = static_cast<FbxLayerElementVertexColor*>(
            Layer(mesh, layer)->CreateLayerElementOfType(FbxLayerElement::eVertexColor));
        colors->SetMappingMode(mapping);
        colors->SetReferenceMode(reference);
        colors->GetDirectArray().Assign(values);
        colors->GetIndexArray().Assign(indices);
        return colors;
    }
    // Fills the index array alone. An index means the material at that position on the node, so
    // the materials themselves have to be connected to the node.
    FbxLayerElementMaterial* AddMaterialElement(FbxMesh* mesh, int layer,
                                                FbxLayerElement::EMappingMode mapping,
                                                const std::vector<int>& indices) {
        auto* element = static_cast<FbxLayerElementMaterial*>(
            Layer(mesh, layer)->CreateLayerElementOfType(FbxLayerElement::eMaterial));
        element->SetMappingMode(mapping);
        element->SetReferenceMode(FbxLayerElement::eIndexToDirect);
        element->GetIndexArray().Assign(indices);
        return element;
    }
    // The host material names of the mesh object's faces, "-" for none.
    std::vector<std::string> FaceMaterialNames(const HostObject& object) const {
        std::vector<std::string> names;
        // A face's index counts the whole document's materials, not the node's, so from the second
        // node on it differs from the index in the element. Names keep the expectations free of
        // that offset.
        for (int index : object.FaceMaterials())
            names.push_back(index < 0 ? "-" : CVMat_GetName(Material(index)));
        return names;
    }
};

TEST_F(NodeConversion, RootAndOneTriangle) {
    FbxNode* node = nullptr;
    AddMesh(Root(), "tri", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0, 1, 2}}, &node);
    Convert();

    // Asserted, because the lines below fetch objects 0 and 1.
    ASSERT_EQ(ObjectCount(), 2);
    const HostObject root = Object(0), mesh = Object(1);
    EXPECT_EQ(root.Name(), "RootNode");
    EXPECT_EQ(root.VertexCount(), 0);
    EXPECT_EQ(mesh.Name(), "tri");
    EXPECT_EQ(mesh.Depth(), root.Depth() + 1);
    EXPECT_EQ(mesh.Vertices(), (std::vector<Point>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    // The corners are reversed, while the vertices keep their order and indices.
    EXPECT_EQ(mesh.Faces(), (std::vector<std::vector<int>>{{2, 1, 0}}));
    EXPECT_EQ(MaterialCount(), 0);
}

TEST_F(NodeConversion, VerticesInWorldSpaceAndLocalValuesOfTheNodeItself) {
    FbxNode* parent = AddNode(Root(), "parent");
    SetVector(parent->LclTranslation, 0, 5, 0);
    FbxNode* moved = nullptr;
    AddMesh(parent, "moved", {{1, 2, 3}}, {}, &moved);
    SetVector(moved->LclTranslation, 10, 0, 0);
    // Scaling comes first and gives (2, 4, 6), the rotation turns that into (-4, 2, 6), and the
    // translations come last. Translating before scaling would double the offset of 10.
    SetVector(moved->LclScaling, 2, 2, 2);
    SetVector(moved->LclRotation, 0, 0, 90);
    Convert();

    ASSERT_EQ(ObjectCount(), 3);
    const HostObject p = Object(1), m = Object(2);
    EXPECT_EQ(m.Depth(), p.Depth() + 1);
    // (1, 2, 3) scaled by 2, turned 90 degrees about Z, moved by (10, 0, 0) and the parent's (0, 5, 0).
    ExpectNear(m.Vertex(0), {10 - 4, 5 + 2, 6}, "vertex");
    ExpectNear(p.Values(CV_OBJ_TRANSLATION), {0, 5, 0}, "parent translation");
    ExpectNear(m.Values(CV_OBJ_TRANSLATION), {10, 0, 0}, "own translation, without the parent's");
    ExpectNear(m.Values(CV_OBJ_SCALE), {2, 2, 2}, "scale");
    ExpectNear(m.Values(CV_OBJ_ROTATION), {0, 0, 90}, "rotation");
}

TEST_F(NodeConversion, TheRootTakesNoLocalValuesButPlacesItsChildren) {
    // The child's vertex shows the shift, 1 + 5 = 6, because global transforms include the root's,
    // while the root's own host object keeps translation 0.
    SetVector(Root()->LclTranslation, 5, 0, 0);
    AddMesh(Root(), "child", {{1, 1, 1}}, {});
    Convert();
    ASSERT_EQ(ObjectCount(), 2);
    ExpectNear(Object(0).Values(CV_OBJ_TRANSLATION), {0, 0, 0}, "root translation");
    ExpectNear(Object(1).Vertex(0), {6, 1, 1}, "child vertex");
}

// The geometric transform places the geometry inside its node: scaling,
// then rotation, then translation, before the node's global transform. It
// is not inherited and does not reach the local values.
TEST_F(NodeConversion, TheGeometricTransformMovesOnlyTheNodesOwnVertices) {
    FbxNode* node = nullptr;
    AddMesh(Root(), "offset", {{1, 0, 0}}, {}, &node);
    SetVector(node->LclTranslation, 10, 0, 0);
    // The point (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0), moved to (0, 2, 7) and then
    // shifted by the node's translation to (10, 2, 7). Translating before scaling would give a z
    // of 14.
    SetVector(node->GeometricScaling, 2, 2, 2);
    SetVector(node->GeometricRotation, 0, 0, 90);
    SetVector(node->GeometricTranslation, 0, 0, 7);
    // The same point on a child without a geometric transform ends at (11, 0, 0): the parent's
    // ordinary translation is passed down and nothing else.
    AddMesh(node, "below", {{1, 0, 0}}, {});
    Convert();

    ASSERT_EQ(ObjectCount(), 3);
    ExpectNear(Object(1).Vertex(0), {10, 2, 7}, "own vertex");
    ExpectNear(Object(2).Vertex(0), {11, 0, 0}, "child vertex");
    ExpectNear(Object(1).Values(CV_OBJ_TRANSLATION), {10, 0, 0}, "local translation");
    ExpectNear(Object(1).Values(CV_OBJ_SCALE), {1, 1, 1}, "local scale");
}

TEST_F(NodeConversion, FacesAreReversedAndUVsFlippedInFaceOrder) {
    const std::vector<Point> pentagon = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}};
    // The polygons have 4, 5 and 3 corners, numbered on from one polygon to the next, so the UV
    // indices below need twelve entries.
    FbxMesh* mesh = AddMesh(Root(), "mesh", pentagon, {{0, 1, 2, 3}, {0, 1, 2, 3, 4}, {4, 3, 2}});
    // By polygon vertex, index-to-direct: the quad's four corners, then the
    // pentagon's and the triangle's on one shared value and on no value.
    AddUVs(mesh, 0, "map", FbxLayerElement::eByPolygonVertex, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.25, 0.75}},
           {0, 1, 2, 3, 4, 4, 4, 4, 4, -1, 1, 99});
    Convert();

    const HostObject object = Object(1);
    EXPECT_EQ(object.Faces(), (std::vector<std::vector<int>>{{3, 2, 1, 0}, {4, 3, 2, 1, 0}, {2, 3, 4}}));
    // Here the two steps hide each other: flipping v turns the stored corners into (0, 1), (1, 1),
    // (1, 0), (0, 0), and reading those backwards gives the stored list again. Leaving out either
    // step would change the result.
    EXPECT_EQ(object.FaceCoords(0), (std::vector<UV>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_EQ(object.FaceCoords(1), (std::vector<UV>(5, {0.25f, 0.25f})));
    // The triangle: an unmapped corner (-1) and an index past the values
    // give (0, 1); the one in range its value.
    EXPECT_EQ(object.FaceCoords(2), (std::vector<UV>{{0, 1}, {1, 1}, {0, 1}}));
}

TEST_F(NodeConversion, TheUVSetNamedLastDecides) {
    struct Case {
        const char* what;
        int secondLayer;                       // the layer of the second set
        FbxLayerElement::EMappingMode mapping; // of the second set
        std::vector<UV> coords;                // face 0 in face order
    };
    const Case cases[] = {
        {"second layer", 1, FbxLayerElement::eByControlPoint, {{0.9f, 0.1f}, {0.6f, 0.4f}, {0.3f, 0.7f}}},
        // A set that maps nothing it can use still replaces the earlier one.
        {"unusable last set", 1, FbxLayerElement::eByEdge, {{0, 1}, {0, 1}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FbxMesh* mesh = AddMesh(Root(), c.what, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
        // If this set survived, each corner would read (0.5, 0.5), a pair that neither case
        // expects.
        AddUVs(mesh, 0, "first", FbxLayerElement::eByPolygonVertex, {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}});
        // By control point, the v values flip to 0.7, 0.4 and 0.1, and the reversed face starts at
        // point 2, hence (0.9, 0.1) first in the first case.
        AddUVs(mesh, c.secondLayer, "second", c.mapping, {{0.3, 0.3}, {0.6, 0.6}, {0.9, 0.9}});
    }
    Convert();
    ASSERT_EQ(ObjectCount(), 3);
    // Case i is object i + 1, after the root. The bound 2 here and the object count 3 above are
    // written out, so a new case needs both changed.
    for (int i = 0; i < 2; ++i) {
        const std::vector<UV> coords = Object(i + 1).FaceCoords(0);
        ASSERT_EQ(coords.size(), 3u) << cases[i].what;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(coords[k][0], cases[i].coords[k][0], 1e-6) << cases[i].what << " corner " << k;
            EXPECT_NEAR(coords[k][1], cases[i].coords[k][1], 1e-6) << cases[i].what << " corner " << k;
        }
    }
}

// The conversion reads the arrays under read locks and gives them back:
// the mesh can be written again and converts anew.
TEST_F(NodeConversion, ConversionLeavesTheMeshWritable) {
    FbxMesh* mesh = AddMesh(Root(), "again", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    FbxLayerElementUV* uvs =
        AddUVs(mesh, 0, "uv", FbxLayerElement::eByControlPoint, {{0, 0}, {0, 0}, {0, 0}});
    // One colour is enough for the three control points, since the test looks at point 0 alone.
    FbxLayerElementVertexColor* colors = AddColors(mesh, 0, FbxLayerElement::eByControlPoint,
                                                   FbxLayerElement::eDirect, {FbxColor(0, 0, 0, 1)}, {});
    Convert();
    uvs->GetDirectArray().SetAt(0, FbxVector2(0.5, 0.25));
    colors->GetDirectArray().SetAt(0, FbxColor(1, 0, 0, 1));
    // This run adds to the same document: objects 0 and 1 come from the first conversion, 2 and 3
    // from the second.
    Convert();
    ASSERT_EQ(ObjectCount(), 4);
    // Control point 0 is the last corner of the reversed face, hence index 2, and its v of 0.25
    // flips to 0.75.
    EXPECT_EQ(Object(3).FaceCoords(0)[2], (UV{0.5f, 0.75f}));
    EXPECT_EQ(Object(3).FaceColors(0)[2], 0xFF0000FFu);
}

// Everything the host holds of a document's objects, one line each.
std::vector<std::string> DescribeDocument(CVDocHandle doc) {
    std::vector<std::string> lines;
    for (int i = 0; i < CVDoc_GetObjectCount(doc); ++i) {
        const HostObject object{CVDoc_GetObject(doc, i)};
        std::string line = object.Name() + ":";
        for (const Point& p : object.Vertices())
            line += " v" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
        for (int f = 0; f < object.FaceCount(); ++f) {
            line += " f" + std::to_string(object.FaceMaterials()[static_cast<size_t>(f)]);
            for (int point : object.FacePoints(f))
                line += "," + std::to_string(point);
            for (const UV& uv : object.FaceCoords(f))
                line += " uv" + std::to_string(uv[0]) + "," + std::to_string(uv[1]);
            for (std::uint32_t color : object.FaceColors(f))
                line += " c" + std::to_string(color);
        }
        lines.push_back(line);
    }
    return lines;
}

// The driver has each mesh's arrays freed on the way, as soon as the host has
// what it takes of them: the document comes out the same, a mesh of one node
// ends without control points, normals and edges, and a mesh that two nodes
// share keeps its arrays for the second.
TEST_F(NodeConversion, FreeingTheMeshArraysOnTheWayChangesNoHostValue) {
    // Both meshes are built alike, so a difference at the end comes from the number of nodes that
    // use them. Materials, UVs and colours serve the comparison of the documents; normals and
    // edges show what was freed.
    const auto addMesh = [&](const char* name, FbxNode** node) {
        FbxMesh* mesh = AddMesh(Root(), name, kSquare, {{0, 1, 2, 3}, {0, 2, 3}}, node);
        (*node)->AddMaterial(FbxSurfaceLambert::Create(manager, "m"));
        AddMaterialElement(mesh, 0, FbxLayerElement::eByPolygon, {0, 0});
        AddUVs(mesh, 0, "uv", FbxLayerElement::eByControlPoint, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        AddColors(mesh, 0, FbxLayerElement::eByControlPoint, FbxLayerElement::eDirect,
                  {FbxColor(1, 0, 0, 1), FbxColor(0, 1, 0, 1), FbxColor(0, 0, 1, 1), FbxColor(1, 1, 1, 1)});
        auto* normals = static_cast<FbxLayerElementNormal*>(
            Layer(mesh, 0)->CreateLayerElementOfType(FbxLayerElement::eNormal));
        normals->SetMappingMode(FbxLayerElement::eByControlPoint);
        normals->GetDirectArray().Assign(std::vector<FbxVector4>(4, FbxVector4(0, 0, 1, 0)));
        mesh->SetMeshEdgeCount(5);
        return mesh;
    };
    FbxNode* aloneNode = nullptr;
    FbxNode* sharedNode = nullptr;
    FbxMesh* alone = addMesh("alone", &aloneNode);
    FbxMesh* shared = addMesh("shared", &sharedNode);
    SetVector(aloneNode->LclTranslation, 5, 0, 0);
    FbxNode* second = AddNode(Root(), "second");
    // The same mesh object, not a copy. The other translation makes the two host objects differ
    // although they come from the same control points.
    second->SetNodeAttribute(shared);
    SetVector(second->LclTranslation, 0, 7, 0);

    // The plain conversion has to come first: the freeing run empties the arrays of the mesh
    // "alone", and a later run would find no control points there.
    Convert();
    testsupport::HostDocument freed;
    // The last argument turns the freeing on.
    ondrel::OndrelPlugin::ConvertNode(freed, nullptr, *scene, Root(), true);
    EXPECT_EQ(DescribeDocument(freed), DescribeDocument(doc));

    EXPECT_EQ(alone->GetControlPointsCount(), 0);
    EXPECT_EQ(alone->GetMeshEdgeCount(), 0);
    // The layer and its normals element stay; the array inside is what gets emptied.
    EXPECT_EQ(alone->GetLayer(0)->GetNormals()->GetDirectArray().GetCount(), 0);
    // The polygons are not among the data freed.
    EXPECT_EQ(alone->GetPolygonCount(), 2);
    // The shared mesh is still complete after the whole walk, not just until its second node has
    // been converted.
    EXPECT_EQ(shared->GetControlPointsCount(), 4);
    EXPECT_EQ(shared->GetMeshEdgeCount(), 5);
    EXPECT_EQ(shared->GetLayer(0)->GetNormals()->GetDirectArray().GetCount(), 4);
}

// A mesh of many blocks of polygons is gathered on several threads: its
// faces still reach the host in polygon order, each with its own corners,
// coordinates, colours (numbered on across the blocks, skipped polygons
// included) and material, and a polygon that names a missing vertex is
// left out wherever it lies.
TEST_F(NodeConversion, ALargeMeshReachesTheHostInPolygonOrder) {
    const int side = 210; // 44100 quads
    // There are 211 rows of 211 points, so the point in column c of row r has index r * 211 + c.
    std::vector<Point> points;
    for (int r = 0; r <= side; ++r)
        for (int c = 0; c <= side; ++c)
            points.push_back({static_cast<float>(c), static_cast<float>(r), 0.0f});
    std::vector<std::vector<int>> quads;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            // The corners go from this point to its right neighbour, the diagonal one in the next
            // row and the one straight above. For r = 1 and c = 0 they are 211, 212, 423 and 422.
            const int v = r * (side + 1) + c;
            quads.push_back({v, v + 1, v + side + 2, v + side + 1});
        }
    // Picks polygons 17, 5016, 10015 and so on, nine in the whole grid. Their third corner then
    // becomes 1 << 24, far past the 44521 points.
    const auto missing = [](int polygon) { return polygon % 4999 == 17; };
    for (size_t i = 0; i < quads.size(); ++i)
        if (missing(static_cast<int>(i)))
            quads[i][2] = 1 << 24;
    FbxNode* node = nullptr;
    FbxMesh* mesh = AddMesh(Root(), "grid", points, quads, &node);
    for (const char* name : {"a", "b", "c"})
        node->AddMaterial(FbxSurfaceLambert::Create(manager, name));
    std::vector<int> materials;
    std::vector<FbxVector2> uvs;
    std::vector<FbxColor> colors;
    for (size_t i = 0; i < quads.size(); ++i)
        materials.push_back(static_cast<int>(i % 3));
    // One entry per corner, those of skipped polygons included. As 1000 and 777 share no factor, a
    // UV pair could repeat only after 777000 corners; with 176400 here each pair is unique, and a
    // misplaced one is noticed.
    for (int k = 0; k < 4 * side * side; ++k) {
        uvs.emplace_back((k % 1000) / 1000.0, (k % 777) / 777.0);
        // Red is a whole number of 255ths, so it packs to the byte k % 251, which the check below
        // puts together directly.
        colors.emplace_back((k % 251) / 255.0, 0.0, 1.0, 1.0);
    }
    AddMaterialElement(mesh, 0, FbxLayerElement::eByPolygon, materials);
    AddUVs(mesh, 0, "uv", FbxLayerElement::eByPolygonVertex, uvs);
    AddColors(mesh, 0, FbxLayerElement::eByPolygonVertex, FbxLayerElement::eDirect, colors);
    Convert();

    const HostObject grid = Object(1);
    // Counts host faces while i counts polygons. The two part at the first polygon left out, so
    // polygon 18 is face 17.
    int face = 0;
    size_t wrong = 0;
    for (size_t i = 0; i < quads.size(); ++i) {
        if (missing(static_cast<int>(i)))
            continue;
        std::vector<int> corners = quads[i];
        std::reverse(corners.begin(), corners.end());
        std::vector<UV> coords;
        std::vector<std::uint32_t> packed;
        for (int m = 0; m < 4; ++m) {
            // Corner m of the reversed face is corner 3 - m of the polygon. The count starts at 4
            // * i and not at 4 * face, because skipped polygons still take up their entries:
            // polygon 18 ends at corner 75.
            const int k = static_cast<int>(4 * i) + 3 - m;
            // The comparison below is exact, so v is narrowed to float before the subtraction;
            // subtracting in double first could differ in the last bit.
            coords.push_back({static_cast<float>(uvs[k][0]), 1.0f - static_cast<float>(uvs[k][1])});
            packed.push_back(0xFFFF0000u | static_cast<std::uint32_t>(k % 251));
        }
        // The material can be compared as a plain index, because one node's three materials are
        // all the document has.
        const bool same = grid.FacePoints(face) == corners && grid.FaceCoords(face) == coords &&
                          grid.FaceColors(face) == packed &&
                          CVObj_GetFaceMaterial(grid.handle, face) == static_cast<int>(i % 3);
        // Reports the first three wrong faces and just counts the others, so a general error does
        // not print thousands of failures.
        if (!same && ++wrong <= 3)
            ADD_FAILURE() << "polygon " << i << " as face " << face;
        ++face;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(grid.FaceCount(), face);
}

TEST_F(NodeConversion, MeshWithoutUVsKeepsTheHostsCoordinates) {
    AddMesh(Root(), "bare", kSquare, {{0, 1, 2, 3}});
    Convert();
    // These are the host's own coordinates. A mesh that has a UV set without a usable value gives
    // (0, 1) instead, as the tests above expect.
    EXPECT_EQ(Object(1).FaceCoords(0), (std::vector<UV>(4, {0, 0})));
}

TEST_F(NodeConversion, ColourChannelsArePackedRoundedAndClamped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        FbxColor color;
        // Red is the lowest byte, then green and blue, with alpha on top: 0xFF0080FF is alpha 255,
        // blue 0, green 128 and red 255.
        std::uint32_t packed;
    };
    // The constructor clamps what it is given; an element array holds
    // whatever its writer stored, so the channels are also set as they stand.
    const auto stored = [](double red, double green, double blue, double alpha) {
        FbxColor color;
        color.mRed = red;
        color.mGreen = green;
        color.mBlue = blue;
        color.mAlpha = alpha;
        return color;
    };
    // Channels are clamped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and so 0x80, 0.001
    // gives 0, 0.999 gives 0xFF. NaN becomes 0, while infinities and huge values go to the nearer
    // end. Without that, converting them to an integer would be undefined in C++.
    const Case cases[] = {
        {FbxColor(1.0, 0.5, 0.0, 1.0), 0xFF0080FFu},      {FbxColor(1.2, -0.3, 0.001, 0.999), 0xFF0000FFu},
        {FbxColor(nan, 1e300, -1e300, inf), 0xFF00FF00u}, {FbxColor(-inf, 0.2, 0.4, 0.0), 0x00663300u},
        {stored(1.2, -0.3, 0.001, 0.999), 0xFF0000FFu},   {stored(nan, 1e300, -1e300, inf), 0xFF00FF00u},
        {stored(-inf, 0.2, 0.4, 2.0), 0xFF663300u},       {stored(300.0, -nan, 0.5, 1.0 + 1e-9), 0xFF8000FFu},
    };
    std::vector<FbxColor> values;
    for (const Case& c : cases)
        values.push_back(c.color);
    // One triangle per case, each corner the case's colour.
    std::vector<std::vector<int>> triangles(std::size(cases), {0, 1, 2});
    FbxMesh* mesh = AddMesh(Root(), "colours", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, triangles);
    std::vector<int> indices;
    // The three corners of triangle i share index i, so the reversed corner order plays no part in
    // this check.
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        indices.insert(indices.end(), {i, i, i});
    AddColors(mesh, 0, FbxLayerElement::eByPolygonVertex, FbxLayerElement::eIndexToDirect, values, indices);
    Convert();
    const HostObject object = Object(1);
    for (int f = 0; f < static_cast<int>(std::size(cases)); ++f)
        EXPECT_EQ(object.FaceColors(f), std::vector<std::uint32_t>(3, cases[f].packed)) << "case " << f;
}

TEST_F(NodeConversion, VertexColoursByCornerOrControlPoint) {
    const FbxColor red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), white(1, 1, 1, 1);
    // The value none, transparent black, is what a corner gets when the element is used but holds
    // no colour for it.
    const std::uint32_t R = 0xFF0000FFu, G = 0xFF00FF00u, B = 0xFFFF0000u, W = 0xFFFFFFFFu, none = 0u;
    // What faces show when no colour element is used. It equals W, so the two cases that expect it
    // hold no white of their own.
    const std::uint32_t hostDefault = 0xFFFFFFFFu;
    struct Case {
        const char* what;
        FbxLayerElement::EMappingMode mapping;
        FbxLayerElement::EReferenceMode reference;
        std::vector<FbxColor> values;
        std::vector<int> indices;
        std::vector<std::uint32_t> quad, triangle; // in face order
    };
    // By control point, vertex 4 has no fifth value and gets none. In the indexed case the
    // triangle reads entries 4, 5 and 6: the first is 1, green; the second is 7, past the two
    // values, and gives none; the third lies past the six indices, reads as 0 and gives red.
    // Reversed, that is R, none, G.
    const Case cases[] = {
        // Quad 0 1 2 3 then triangle 0 2 4; face order reverses the corners.
        {"by control point",
         FbxLayerElement::eByControlPoint,
         FbxLayerElement::eDirect,
         {red, green, blue, white},
         {},
         {W, B, G, R},
         {none, B, R}},
        {"by corner, direct",
         FbxLayerElement::eByPolygonVertex,
         FbxLayerElement::eDirect,
         {red, green, blue, white, red, green, blue},
         {},
         {W, B, G, R},
         {B, G, R}},
        {"by corner, indexed",
         FbxLayerElement::eByPolygonVertex,
         FbxLayerElement::eIndexToDirect,
         {red, green},
         {1, 1, 0, 0, 1, 7},
         {R, R, G, G},
         {R, none, G}},
        {"index mode is not used",
         FbxLayerElement::eByControlPoint,
         FbxLayerElement::eIndex,
         {red},
         {0, 0, 0, 0, 0},
         {hostDefault, hostDefault, hostDefault, hostDefault},
         {hostDefault, hostDefault, hostDefault}},
        {"by polygon is not used",
         FbxLayerElement::eByPolygon,
         FbxLayerElement::eDirect,
         {red, green},
         {},
         {hostDefault, hostDefault, hostDefault, hostDefault},
         {hostDefault, hostDefault, hostDefault}},
    };
    const std::vector<Point> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 0}};
    for (const Case& c : cases) {
        FbxMesh* mesh = AddMesh(Root(), c.what, points, {{0, 1, 2, 3}, {0, 2, 4}});
        AddColors(mesh, 0, c.mapping, c.reference, c.values, c.indices);
    }
    Convert();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const HostObject object = Object(static_cast<int>(i) + 1);
        EXPECT_EQ(object.FaceColors(0), cases[i].quad) << cases[i].what;
        EXPECT_EQ(object.FaceColors(1), cases[i].triangle) << cases[i].what;
    }
}

TEST_F(NodeConversion, AUsableColourLayerOverwritesTheOnesBefore) {
    FbxMesh* mesh = AddMesh(Root(), "layers", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    AddColors(mesh, 0, FbxLayerElement::eByControlPoint, FbxLayerElement::eDirect,
              {FbxColor(1, 0, 0, 1), FbxColor(1, 0, 0, 1), FbxColor(1, 0, 0, 1)});
    AddColors(mesh, 1, FbxLayerElement::eByPolygonVertex, FbxLayerElement::eDirect,
              {FbxColor(0, 0, 1, 1), FbxColor(0, 1, 0, 1), FbxColor(0, 0, 1, 1)});
    // The colours are not read with this mapping, so the white changes nothing and layer 1 stands.
    // UV sets differ here: an unusable last set still replaces the one before.
    AddColors(mesh, 2, FbxLayerElement::eAllSame, FbxLayerElement::eDirect, {FbxColor(1, 1, 1, 1)});
    Convert();
    EXPECT_EQ(Object(1).FaceColors(0), (std::vector<std::uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFFFF0000u}));
}

// Entry i of an element's index array gives polygon i its material,
// whatever the element's mapping says, and a place past the array's end
// reads 0; only an element that maps all alike gives every polygon its
// first entry (0 when it has none).
TEST_F(NodeConversion, FaceMaterialsReadEntryIAndZeroPastTheEnd) {
    struct Case {
        const char* what;
        FbxLayerElement::EMappingMode mapping;
        std::vector<int> indices;
        std::vector<std::string> faces;
    };
    const Case cases[] = {
        {"by polygon", FbxLayerElement::eByPolygon, {1, 0, 2, 1}, {"b", "a", "c", "b"}},
        {"by polygon, short array", FbxLayerElement::eByPolygon, {2, 1}, {"c", "b", "a", "a"}},
        {"all same", FbxLayerElement::eAllSame, {2}, {"c", "c", "c", "c"}},
        {"all same without an index", FbxLayerElement::eAllSame, {}, {"a", "a", "a", "a"}},
        {"out of range and negative", FbxLayerElement::eByPolygon, {3, -1, 0, 100}, {"-", "-", "a", "-"}},
        {"by polygon vertex", FbxLayerElement::eByPolygonVertex, {1, 2, 0, 1}, {"b", "c", "a", "b"}},
        {"no mapping", FbxLayerElement::eNone, {2, 1}, {"c", "b", "a", "a"}},
        {"by control point, empty", FbxLayerElement::eByControlPoint, {}, {"a", "a", "a", "a"}},
    };
    const char* names[] = {"a", "b", "c"};
    for (const Case& c : cases) {
        FbxNode* node = nullptr;
        // With four triangles per mesh, a two-entry array leaves faces 2 and 3 past its end.
        FbxMesh* mesh = AddMesh(Root(), c.what, kSquare, {{0, 1, 2}, {0, 2, 3}, {1, 2, 3}, {0, 1, 3}}, &node);
        for (const char* name : names)
            node->AddMaterial(FbxSurfaceLambert::Create(manager, name));
        AddMaterialElement(mesh, 0, c.mapping, c.indices);
    }
    Convert();
    // Materials are made per node, in the node's order.
    ASSERT_EQ(MaterialCount(), 3 * static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(FaceMaterialNames(Object(static_cast<int>(i) + 1)), cases[i].faces) << cases[i].what;
}

TEST_F(NodeConversion, ALaterMaterialElementOverridesWhereItHasAMaterial) {
    FbxNode* node = nullptr;
    FbxMesh* mesh = AddMesh(Root(), "two", kSquare, {{0, 1, 2}, {0, 2, 3}, {1, 2, 3}}, &node);
    node->AddMaterial(FbxSurfacePhong::Create(manager, "a"));
    node->AddMaterial(FbxSurfacePhong::Create(manager, "b"));
    AddMaterialElement(mesh, 0, FbxLayerElement::eByPolygon, {0, 0, 0});
    // Index 1 gives face 0 material b. Indices -1 and 5 name no material, so faces 1 and 2 keep a
    // from layer 0.
    AddMaterialElement(mesh, 1, FbxLayerElement::eByPolygon, {1, -1, 5});
    Convert();
    EXPECT_EQ(FaceMaterialNames(Object(1)), (std::vector<std::string>{"b", "a", "a"}));
}

// Over many layers the last element that names a made material decides
// each face: an element all alike, short arrays whose places past the end
// read 0 (a material only when the node's first is made), and an element
// that two layers share.
TEST_F(NodeConversion, TheLastElementNamingAMadeMaterialDecidesEachFace) {
    struct Case {
        const char* what;
        bool firstMade;
        std::vector<std::string> faces;
    };
    // Read from the last layer down, face 0 takes b from layer 3, face 1 finds -1 there and takes
    // c from layer 2, and face 2 falls through to c on layer 0. Faces 3 to 5 read 0 past the end
    // of layer 3's array, which is a when it is made. When it is missing, face 4 takes b from
    // layer 2, and faces 3 and 5 take c from layer 0.
    const Case cases[] = {
        {"first material made", true, {"b", "c", "c", "a", "a", "a"}},
        {"first material missing", false, {"b", "c", "c", "c", "b", "c"}},
    };
    for (const Case& c : cases) {
        FbxNode* node = nullptr;
        FbxMesh* mesh = AddMesh(Root(), c.what, kSquare,
                                {{0, 1, 2}, {0, 2, 3}, {1, 2, 3}, {0, 1, 3}, {0, 1, 2}, {1, 2, 3}}, &node);
        if (c.firstMade) {
            node->AddMaterial(FbxSurfaceLambert::Create(manager, "a"));
        } else {
            // Fills position 0 by its class id but yields no host material, so b and c keep
            // positions 1 and 2 in both cases.
            FbxObject* impostor = FbxObject::Create(manager, "impostor");
            impostor->SetRuntimeClassId(FbxSurfaceMaterial::ClassId);
            node->ConnectSrcObject(impostor);
        }
        node->AddMaterial(FbxSurfaceLambert::Create(manager, "b"));
        node->AddMaterial(FbxSurfaceLambert::Create(manager, "c"));
        AddMaterialElement(mesh, 0, FbxLayerElement::eAllSame, {2});
        FbxLayerElementMaterial* shared = AddMaterialElement(mesh, 1, FbxLayerElement::eByPolygon, {1, -1, 7});
        AddMaterialElement(mesh, 2, FbxLayerElement::eByPolygon, {-1, 2, -1, -1, 1, -1});
        // On layer 3 the shared element also outranks layer 2. Without this second place, face 4
        // of the first case would be b instead of a.
        Layer(mesh, 3)->SetMaterials(shared);
    }
    Convert();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(FaceMaterialNames(Object(static_cast<int>(i) + 1)), cases[i].faces) << cases[i].what;
}

// A material position that yields no material keeps its place: index k
// still means the host material made for the node's material k.
TEST_F(NodeConversion, AGapInTheMaterialSlotsKeepsTheIndicesInPlace) {
    FbxNode* node = nullptr;
    FbxMesh* mesh = AddMesh(Root(), "gap", kSquare, {{0, 1, 2}, {0, 2, 3}, {1, 2, 3}, {0, 1, 3}}, &node);
    node->AddMaterial(FbxSurfaceLambert::Create(manager, "first"));
    // Counted as a material by its class, but no material object.
    FbxObject* impostor = FbxObject::Create(manager, "impostor");
    impostor->SetRuntimeClassId(FbxSurfaceMaterial::ClassId);
    node->ConnectSrcObject(impostor);
    node->AddMaterial(FbxSurfaceLambert::Create(manager, "third"));
    // Makes sure the gap is there: three positions are counted, and the middle one gives null.
    ASSERT_EQ(node->GetMaterialCount(), 3);
    ASSERT_EQ(node->GetMaterial(1), nullptr);
    AddMaterialElement(mesh, 0, FbxLayerElement::eByPolygon, {0, 1, 2, 2});
    Convert();
    EXPECT_EQ(MaterialCount(), 2);
    // The host numbers the two materials 0 and 1, yet the node's index 2 has to reach "third". If
    // the made materials were simply packed together, index 1 would name "third" and index 2
    // nothing.
    EXPECT_EQ(FaceMaterialNames(Object(1)), (std::vector<std::string>{"first", "-", "third", "third"}));
}

TEST_F(NodeConversion, ASharedMaterialBecomesOneHostMaterialPerNode) {
    FbxSurfacePhong* shared = FbxSurfacePhong::Create(manager, "shared");
    for (const char* name : {"one", "two"}) {
        FbxNode* node = nullptr;
        FbxMesh* mesh = AddMesh(Root(), name, kSquare, {{0, 1, 2}}, &node);
        node->AddMaterial(shared);
        AddMaterialElement(mesh, 0, FbxLayerElement::eAllSame, {0});
    }
    // A node without a mesh makes no materials.
    AddNode(Root(), "empty")->AddMaterial(shared);
    Convert();
    ASSERT_EQ(MaterialCount(), 2);
    EXPECT_STREQ(CVMat_GetName(Material(0)), "shared");
    EXPECT_EQ(Object(1).FaceMaterials(), std::vector<int>{0});
    // Index 0 on the second node becomes 1 in the document, because its material is added after
    // the first node's.
    EXPECT_EQ(Object(2).FaceMaterials(), std::vector<int>{1});
    // The second host material is converted in full, with the Phong shader kind, and does not just
    // repeat the name.
    EXPECT_EQ(CVMat_GetIntValue(Material(1), CV_MAT_SHADER), 3);
}

// A polygon naming a vertex the host does not have, and one without
// corners, is left out with everything that belongs to it; points and line
// segments become faces of one and two corners. The polygons after a left
// out one keep their own UVs, colours and materials.
TEST_F(NodeConversion, PolygonsWithBadIndicesAreLeftOutAndPointsAndLinesKept) {
    FbxNode* node = nullptr;
    // Polygons 1 and 3 name the missing vertices 4 and -5, and polygon 5 is empty. Polygons 0, 2,
    // 4 and 6 become faces 0 to 3.
    FbxMesh* mesh = AddMesh(Root(), "bad", kSquare,
                            {{0, 1, 2}, {0, 1, 4}, {0, 1}, {3, -5, 1}, {0}, {}, {1, 2, 3}}, &node);
    node->AddMaterial(FbxSurfaceLambert::Create(manager, "m0"));
    node->AddMaterial(FbxSurfaceLambert::Create(manager, "m1"));
    // Entries go by polygon number, so the kept faces read entries 0, 2, 4 and 6: m0, m1, m0, m1.
    // Reading by host face number would give m0, m0, m1, m0.
    AddMaterialElement(mesh, 0, FbxLayerElement::eByPolygon, {0, 0, 1, 0, 0, 0, 1});
    // 3 + 3 + 2 + 3 + 1 corners before the last triangle's three.
    std::vector<FbxVector2> uvs(15, FbxVector2(0.5, 0.5));
    uvs[7] = FbxVector2(0.25, 0.0);
    // The first corner of the last triangle, so the last one of its reversed face; v flips from
    // 0.2 to 0.8.
    uvs[12] = FbxVector2(0.1, 0.2);
    AddUVs(mesh, 0, "uv", FbxLayerElement::eByPolygonVertex, uvs);
    std::vector<FbxColor> colors(15, FbxColor(0, 0, 0, 1));
    // The last corner of the last triangle, so its red comes first in the reversed face.
    colors[14] = FbxColor(1, 0, 0, 1);
    AddColors(mesh, 0, FbxLayerElement::eByPolygonVertex, FbxLayerElement::eDirect, colors);
    Convert();

    const HostObject object = Object(1);
    EXPECT_EQ(object.VertexCount(), 4);
    EXPECT_EQ(object.Faces(), (std::vector<std::vector<int>>{{2, 1, 0}, {1, 0}, {0}, {3, 2, 1}}));
    EXPECT_EQ(FaceMaterialNames(object), (std::vector<std::string>{"m0", "m1", "m0", "m1"}));
    EXPECT_EQ(object.FaceCoords(1), (std::vector<UV>{{0.25f, 1.0f}, {0.5f, 0.5f}}));
    const std::vector<UV> last = object.FaceCoords(3);
    ASSERT_EQ(last.size(), 3u);
    EXPECT_FLOAT_EQ(last[2][0], 0.1f);
    EXPECT_FLOAT_EQ(last[2][1], 0.8f);
    EXPECT_EQ(object.FaceColors(3), (std::vector<std::uint32_t>{0xFF0000FFu, 0xFF000000u, 0xFF000000u}));
}

TEST_F(NodeConversion, NodesWithoutAMeshBecomeEmptyObjectsWithTheirChildren) {
    FbxNode* camera = AddNode(Root(), "camera");
    // An attribute other than a mesh gives the host object no vertices, but the node's name, depth
    // and local values still arrive, and its children are converted.
    camera->SetNodeAttribute(FbxCamera::Create(manager, "lens"));
    SetVector(camera->LclTranslation, 1, 2, 3);
    FbxNode* light = AddNode(camera, "light");
    light->SetNodeAttribute(FbxLight::Create(manager, "bulb"));
    // A point at the origin, two levels below the camera, ends at (1, 2, 3), so the camera's
    // translation is carried through the light's node.
    AddMesh(light, "lit", {{0, 0, 0}}, {});
    AddNode(Root(), "null")->SetNodeAttribute(FbxNull::Create(manager, "nothing"));
    Convert();

    ASSERT_EQ(ObjectCount(), 5);
    const char* names[] = {"RootNode", "camera", "light", "lit", "null"};
    const int depths[] = {0, 1, 2, 3, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Object(i).Name(), names[i]);
        EXPECT_EQ(Object(i).Depth() - Object(0).Depth(), depths[i]) << names[i];
    }
    EXPECT_EQ(Object(1).VertexCount(), 0);
    ExpectNear(Object(1).Values(CV_OBJ_TRANSLATION), {1, 2, 3}, "camera translation");
    ExpectNear(Object(3).Vertex(0), {1, 2, 3}, "vertex below the camera");
}

TEST_F(NodeConversion, TheWalkIsPreOrderAndVisitsEveryNodeOnce) {
    FbxNode* a = AddNode(Root(), "a");
    FbxNode* b = AddNode(Root(), "b");
    AddNode(a, "a1");
    FbxNode* a2 = AddNode(a, "a2");
    AddNode(a2, "a2x");
    AddNode(b, "b1");
    // A node below two parents at once: converted where it is met first.
    FbxNode* twice = AddNode(a, "twice");
    // The node now hangs below both a and b. The walk finishes everything below a first, so the
    // object stands there, and b is followed by b1 alone.
    b->ConnectSrcObject(twice);
    // Confirms that the second connection counts as a child; without it the test would pass with
    // no shared node at all.
    ASSERT_EQ(b->GetChildCount(), 2);
    Convert();

    std::vector<std::string> names;
    for (int i = 0; i < ObjectCount(); ++i)
        names.push_back(Object(i).Name());
    EXPECT_EQ(names, (std::vector<std::string>{"RootNode", "a", "a1", "a2", "a2x", "twice", "b", "b1"}));
}

TEST_F(NodeConversion, ADeepChainCostsNoStack) {
    // A walk that recursed once per level would need this many nested calls and could overflow the
    // stack.
    const int depth = 100000;
    FbxNode* bottom = Root();
    for (int i = 0; i < depth; ++i)
        bottom = AddNode(bottom, "link");
    // Moving just the last link takes the tip's point (1, 0, 0) to (1, 0, 1).
    SetVector(bottom->LclTranslation, 0, 0, 1);
    AddMesh(bottom, "tip", {{1, 0, 0}}, {});
    Convert();
    // The root, the links and the tip. In a single chain, an object's index equals its depth below
    // the root, so the tip is at depth + 1 in both.
    ASSERT_EQ(ObjectCount(), depth + 2);
    EXPECT_EQ(Object(depth + 1).Depth() - Object(0).Depth(), depth + 1);
    ExpectNear(Object(depth + 1).Vertex(0), {1, 0, 1}, "tip vertex");
}

TEST_F(NodeConversion, ANullNodeMakesNothing) {
    // Without a start node the document gets no object, not even one for the root.
    ondrel::OndrelPlugin::ConvertNode(doc, nullptr, *scene, nullptr);
    EXPECT_EQ(ObjectCount(), 0);
}

} // namespace
