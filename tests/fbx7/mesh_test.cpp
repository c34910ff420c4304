// Meshes: control points, polygons, edges and subdivision settings from
// their arrays; the skin links and blend-shape targets that older files keep
// in the mesh block; shapes as objects of their own.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "fbx/fileio/field_instance.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/shape_deformers.h"
#include "fbx/geometry/skin.h"
#include "tests/fbx7/fbx7_helpers.h"
#include "tests/support/mesh_polygons.h"

using namespace fbx;
using namespace fbx7test;

namespace {

// The tests put mesh or shape records into a scene, import it and compare what the objects hold
// with values worked out by hand. MeshObject and MeshOf share the default id 10, so a test with a
// single mesh need not name it, and one with more passes ids to both. Matrix and Translation
// prepare the transforms of skin links, and ExpectSameMatrix compares what the clusters make of
// them. ReadRecords serves the tests that need only records and an encoding; a Harness serves
// those that change an option before the import or look at the importer's state after it.
Record MeshObject(std::vector<Record> children, int64_t id = 10) {
    return Object("Geometry", id, "mesh", "Mesh", std::move(children));
}

// The cast gives null when the object is of another class.
FbxMesh* MeshOf(const ReadRecords& read, int64_t id = 10) { return FbxCast<FbxMesh>(read->Object(id)); }

using fbxtest::Polygons;

// A 16-double matrix field, row by row.
Value Matrix(const FbxAMatrix& m) {
    // With this layout a translation lands in the last row: Translation(1, 2, 3) puts 1, 2 and 3
    // at positions 12 to 14.
    std::vector<double> values;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            values.push_back(m.Get(r, c));
    return Doubles(values);
}

FbxAMatrix Translation(double x, double y, double z) {
    // A new matrix is the identity, so setting the translation leaves no rotation or scaling in
    // it.
    FbxAMatrix m;
    m.SetT(FbxVector4(x, y, z, 0.0));
    return m;
}

// The tolerance is there because the expected and the read matrices may both be products, whose
// rounding can differ. The label and the cell in the message tell which of several matrices
// failed.
void ExpectSameMatrix(const FbxAMatrix& got, const FbxAMatrix& want, const char* what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got.Get(r, c), want.Get(r, c), 1e-12) << what << " [" << r << "][" << c << "]";
}

} // namespace

TEST(Fbx7Mesh, ControlPointsTakeWholeTriplesOfTheVertexArray) {
    struct Case {
        std::vector<double> values;
        std::vector<FbxVector4> points;
    };
    // Seven values make two points and the seventh is dropped; two values make none. The fourth
    // component of a point is 0, not 1.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7}, {FbxVector4(1, 2, 3, 0), FbxVector4(4, 5, 6, 0)}},
        {{1, 2}, {}},
        {{}, {}},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            const ReadRecords read({Objects({MeshObject({R("Vertices", {Doubles(c.values)})})})}, encoding);
            ASSERT_TRUE(read.ok) << read->Status().GetErrorString();
            FbxMesh* mesh = MeshOf(read);
            ASSERT_NE(mesh, nullptr);
            // The count is asserted before the loop, which would otherwise ask for points the mesh
            // does not have.
            ASSERT_EQ(mesh->GetControlPointsCount(), static_cast<int>(c.points.size())) << Name(encoding);
            for (size_t i = 0; i < c.points.size(); ++i)
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(mesh->GetControlPointAt(static_cast<int>(i))[k], c.points[i][k]);
        }
}

TEST(Fbx7Mesh, NegativeIndicesCloseTheirPolygonsAtTheComplementedPoint) {
    struct Case {
        std::vector<int32_t> indices;
        std::vector<std::vector<int>> polygons;
    };
    // A closing value v stands for point ~v, which is -v - 1: -3 closes at point 2, -1 at point 0
    // and -5 at point 4. The bitwise form also works for INT_MIN, where negating first would
    // overflow.
    const Case cases[] = {
        {{0, 1, -3, 2, 3, -1}, {{0, 1, 2}, {2, 3, 0}}},
        {{0, 1, 2}, {{0, 1, 2}}}, // a last run without a closing value still forms a polygon
        {{0, 1, 2, 3, -5}, {{0, 1, 2, 3, 4}}},
        // The most negative value stands for the largest point, computed without overflow.
        {{0, 1, INT_MIN}, {{0, 1, INT_MAX}}},
        {{}, {}},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            const ReadRecords read({Objects({MeshObject({R("PolygonVertexIndex", {Ints(c.indices)})})})},
                                   encoding);
            ASSERT_TRUE(read.ok);
            // These meshes have no "Vertices", so the indices come through as they are, even where
            // no such control point exists.
            EXPECT_EQ(Polygons(*MeshOf(read)), c.polygons) << Name(encoding);
        }
}

TEST(Fbx7Mesh, EdgesAndSubdivisionSettings) {
    for (Encoding encoding : kEncodings) {
        const ReadRecords read(
            {Objects(
                {MeshObject({R("Smoothness", {Value::I32(2)}), R("PreviewDivisionLevels", {Value::I32(3)}),
                             R("RenderDivisionLevels", {Value::I32(4)}),
                             R("DisplaySubdivisions", {Value::I32(1)}), R("BoundaryRule", {Value::I32(2)}),
                             R("PreserveBorders", {Value::I32(1)}), R("PreserveHardEdges", {Value::I32(1)}),
                             R("PropagateEdgeHardness", {Value::I32(1)}), R("Edges", {Ints({0, 3, 5})})}),
                 // Without "Smoothness" the other settings are not looked for; an
                 // empty edge array sets no edges.
                 MeshObject({R("BoundaryRule", {Value::I32(2)}), R("Edges", {Ints({})})}, 11)})},
            encoding);
        ASSERT_TRUE(read.ok);
        const FbxMesh* mesh = MeshOf(read);
        // The smoothness and the two division levels are given as 2, 3 and 4, so that a value
        // landing in the wrong setting shows.
        EXPECT_EQ(mesh->GetMeshSmoothness(), 2) << Name(encoding);
        EXPECT_EQ(mesh->GetMeshPreviewDivisionLevels(), 3);
        EXPECT_EQ(mesh->GetMeshRenderDivisionLevels(), 4);
        EXPECT_TRUE(mesh->GetDisplaySubdivisions());
        EXPECT_EQ(mesh->GetBoundaryRule(), 2);
        EXPECT_TRUE(mesh->GetPreserveBorders() && mesh->GetPreserveHardEdges() &&
                    mesh->GetPropagateEdgeHardness());
        ASSERT_EQ(mesh->GetMeshEdgeCount(), 3);
        // Edges keep the numbers of their array as read: the entry at position 1 is 3.
        EXPECT_EQ(mesh->GetMeshEdge(1), 3);
        const FbxMesh* other = MeshOf(read, 11);
        // The record says 2, but this mesh has no "Smoothness", so the rule stays 0.
        EXPECT_EQ(other->GetBoundaryRule(), 0);
        EXPECT_EQ(other->GetMeshEdgeCount(), 0);
    }
}

// Arrays of another number type are converted value by value: an int
// outside the range of int reads as -1, which closes its polygon at point 0.
TEST(Fbx7Mesh, ArraysOfAnotherNumberTypeFillTheMeshLikeTheirOwnType) {
    for (Encoding encoding : kEncodings) {
        const ReadRecords read({Objects({MeshObject({R("Vertices", {Value::ArrayF32({1, 2, 3, 4, 5, 6, 7})}),
                                                     R("PolygonVertexIndex",
                                                       {Value::ArrayI64({0, 1, -3, (int64_t{1} << 40) + 5})}),
                                                     R("Edges", {Doubles({0, 3, 5})})})})},
                               encoding);
        ASSERT_TRUE(read.ok) << read->Status().GetErrorString();
        const FbxMesh* mesh = MeshOf(read);
        // Seven floats give two points, just as seven doubles do; the rest of one value is dropped
        // after the conversion as well.
        ASSERT_EQ(mesh->GetControlPointsCount(), 2) << Name(encoding);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(mesh->GetControlPointAt(1)[k], (FbxVector4(4, 5, 6, 0)[k])) << Name(encoding);
        // Simply cutting (1 << 40) + 5 to 32 bits would leave 5, an ordinary point. As -1 it
        // closes a second polygon that has only point 0. The outer parentheses keep the commas
        // within the braces from splitting the macro's arguments.
        EXPECT_EQ(Polygons(*mesh), (std::vector<std::vector<int>>{{0, 1, 2}, {0}})) << Name(encoding);
        ASSERT_EQ(mesh->GetMeshEdgeCount(), 3) << Name(encoding);
        EXPECT_EQ(mesh->GetMeshEdge(2), 5) << Name(encoding);
    }
}

TEST(Fbx7Mesh, LinksBecomeClustersOfOneSkin) {
    // The three translations differ, so each product expected below has its own offset and the
    // matrices cannot be mistaken for one another.
    const FbxAMatrix transform = Translation(1, 2, 3);
    const FbxAMatrix link = Translation(10, 0, 0);
    const FbxAMatrix associate = Translation(0, 5, 0);
    for (Encoding encoding : kEncodings) {
        const ReadRecords read(
            {Objects({MeshObject(
                {R("Link", {Value::String("Model::Bone")},
                   {R("Mode", {Value::String("TOTAL1")}),
                    R("UserData", {Value::String("id"), Value::String("data")}),
                    R("Indexes", {Ints({4, 5, 6})}), R("Weights", {Doubles({0.1, 0.2, 0.3, 0.4, 0.5})}),
                    R("Transform", {Matrix(transform)}), R("TransformLink", {Matrix(link)}),
                    R("AssociateModel", {Value::String("Model::Other")},
                      {R("Transform", {Matrix(associate)})})}),
                 // A link without a block has only its name.
                 R("Link", {Value::String("Lone")})})})},
            encoding);
        ASSERT_TRUE(read.ok);
        FbxMesh* mesh = MeshOf(read);
        // Both links go into one skin, as two clusters in the order of their records.
        ASSERT_EQ(mesh->GetDeformerCountOfType(FbxDeformer::eSkin), 1) << Name(encoding);
        FbxSkin* skin = FbxCast<FbxSkin>(mesh->GetDeformer(0, FbxDeformer::eSkin));
        ASSERT_EQ(skin->GetClusterCount(), 2);
        FbxCluster* cluster = skin->GetCluster(0);
        // The link name keeps its "Model::" prefix, and so does the associate model's name.
        EXPECT_STREQ(cluster->GetLinkName(), "Model::Bone");
        // The mode is recorded as a word: "TOTAL1" becomes eTotalOne.
        EXPECT_EQ(cluster->GetLinkMode(), FbxCluster::eTotalOne);
        EXPECT_STREQ(cluster->GetUserDataID(), "id");
        EXPECT_STREQ(cluster->GetUserData(), "data");
        // The weights follow the indices read, no more.
        ASSERT_EQ(cluster->GetControlPointIndicesCount(), 3);
        EXPECT_EQ(cluster->GetControlPointIndices()[2], 6);
        EXPECT_EQ(cluster->GetControlPointWeights()[2], 0.3);
        EXPECT_STREQ(cluster->GetAssociateModelName(), "Model::Other");
        // The recorded "Transform" is relative to the link, so the cluster holds the link matrix
        // times it: offsets (10, 0, 0) and (1, 2, 3) make (11, 2, 3). The associate model's matrix
        // is treated alike and ends at (10, 5, 0), while the link matrix is kept as read.
        ExpectSameMatrix(cluster->GetTransformMatrix(), link * transform, "transform");
        ExpectSameMatrix(cluster->GetTransformLinkMatrix(), link, "link");
        ExpectSameMatrix(cluster->GetTransformAssociateModelMatrix(), link * associate, "associate");
        // A link without a block still makes a cluster, with a name but no indices.
        EXPECT_STREQ(skin->GetCluster(1)->GetLinkName(), "Lone");
        EXPECT_EQ(skin->GetCluster(1)->GetControlPointIndicesCount(), 0);
    }
}

TEST(Fbx7Mesh, TheLinkAndShapeOptionsOffReadNeither) {
    for (const char* option :
         {"Import|AdvOptGrp|FileFormat|Fbx|Link", "Import|AdvOptGrp|FileFormat|Fbx|Shape"}) {
        Harness h;
        h.Settings().SetBoolProp(option, false);
        // The mesh has one link and one shape, so whichever option is off, the other kind must
        // still be read.
        const std::string path = WriteFile(
            {Objects({MeshObject({R("Link", {Value::String("Bone")}),
                                  R("Shape", {Value::String("Smile")}, {R("Indexes", {Ints({0})})})})})},
            Encoding::Binary);
        ASSERT_TRUE(h.Import(path));
        const FbxMesh* mesh = FbxCast<FbxMesh>(h.Object(10));
        // True when the option switched off is the one for shapes, since only the other name
        // contains "Link". One skin and no blend shape are then expected, and the reverse in the
        // other round.
        const bool links = std::string(option).find("Link") == std::string::npos;
        EXPECT_EQ(mesh->GetDeformerCountOfType(FbxDeformer::eSkin), links ? 1 : 0) << option;
        EXPECT_EQ(mesh->GetDeformerCountOfType(FbxDeformer::eBlendShape), links ? 0 : 1) << option;
    }
}

TEST(Fbx7Mesh, ShapesInTheMeshBlockMakeOneBlendShapeWithAChannelEach) {
    for (Encoding encoding : kEncodings) {
        const ReadRecords read(
            {Objects(
                {MeshObject({R("Vertices", {Doubles({0, 0, 0, 1, 0, 0, 0, 1, 0})}),
                             R("Shape", {Value::String("Shape::Face.Smile")},
                               {R("Indexes", {Ints({1})}), R("Vertices", {Doubles({0, 2, 0})}),
                                R("Normals", {Doubles({0, 0, 1})})}),
                             R("Shape", {Value::String("Other::Blink")}, {R("Indexes", {Ints({0, 2})})})})})},
            encoding);
        ASSERT_TRUE(read.ok);
        FbxMesh* mesh = MeshOf(read);
        ASSERT_EQ(mesh->GetDeformerCountOfType(FbxDeformer::eBlendShape), 1) << Name(encoding);
        FbxDeformer* blend = mesh->GetDeformer(0, FbxDeformer::eBlendShape);
        // The prefix up to "::" is dropped and the rest is split at the dot: "Shape::Face.Smile"
        // names the blend shape "Face" and the channel "Smile". "Other::Blink" has no dot, so all
        // of "Blink" names its channel, and the blend shape keeps the name from the first shape.
        EXPECT_STREQ(blend->GetName(), "Face");
        ASSERT_EQ(blend->GetSrcObjectCount<FbxBlendShapeChannel>(), 2);
        FbxBlendShapeChannel* smile = blend->GetSrcObject<FbxBlendShapeChannel>(0);
        EXPECT_STREQ(smile->GetName(), "Smile");
        EXPECT_STREQ(blend->GetSrcObject<FbxBlendShapeChannel>(1)->GetName(), "Blink");
        ASSERT_EQ(smile->GetTargetShapeCount(), 1);
        // The channel's single target reaches its full effect at weight 100.
        EXPECT_EQ(smile->GetTargetShapeFullWeights(), std::vector<double>{100.0});
        // After the read the shape holds the whole mesh with its offsets applied.
        FbxShape* shape = smile->GetTargetShape(0);
        // The shape itself keeps both parts of the name, dot included.
        EXPECT_STREQ(shape->GetName(), "Face.Smile");
        // The record lists one point, yet the shape has the mesh's three. Point 1 is (1, 0, 0)
        // plus the offset (0, 2, 0), giving (1, 2, 0); point 2 is not listed and stays (0, 1, 0).
        ASSERT_EQ(shape->GetControlPointsCount(), 3);
        EXPECT_EQ(shape->GetControlPointAt(1)[0], 1.0);
        EXPECT_EQ(shape->GetControlPointAt(1)[1], 2.0);
        EXPECT_EQ(shape->GetControlPointAt(2)[1], 1.0);
    }
}

TEST(Fbx7Mesh, ShapeObjectsHoldTheirOffsetsUntilTheirMeshIsKnown) {
    for (Encoding encoding : kEncodings) {
        // No connection leads from this shape to a mesh, so there are no base points to add the
        // offsets to, and the shape stays in its sparse form.
        const ReadRecords read(
            {Objects({Object("Geometry", 20, "target", "Shape",
                             {R("Version", {Value::I32(100)}), R("Indexes", {Ints({3, 1})}),
                              // More values than indices: only as many points as indices.
                              R("Vertices", {Doubles({1, 2, 3, 4, 5, 6, 7, 8, 9})}),
                              R("Normals", {Doubles({0, 1, 0})})})})},
            encoding);
        ASSERT_TRUE(read.ok);
        FbxShape* shape = FbxCast<FbxShape>(read->Object(20));
        ASSERT_NE(shape, nullptr) << Name(encoding);
        ASSERT_EQ(shape->GetControlPointIndicesCount(), 2);
        // The indices keep the order of the file, 3 before 1, because the offsets are matched to
        // them by position.
        EXPECT_EQ(shape->GetControlPointIndices()[0], 3);
        ASSERT_EQ(shape->GetControlPointsCount(), 2);
        // Position 1 holds the second triple (4, 5, 6), which belongs to mesh point 1; the third
        // triple has no index and is dropped.
        EXPECT_EQ(shape->GetControlPointAt(1)[2], 6.0);
        const FbxLayerElementNormal* normals = shape->GetLayer(0)->GetNormals();
        ASSERT_NE(normals, nullptr);
        EXPECT_EQ(normals->GetMappingMode(), FbxLayerElement::eByControlPoint);
        // One normal was recorded for two indices. The array is filled up to one entry per index,
        // and the added entry is zero.
        ASSERT_EQ(normals->GetDirectArray().GetCount(), 2);
        EXPECT_EQ(normals->GetDirectArray().GetAt(0)[1], 1.0);
        EXPECT_EQ(normals->GetDirectArray().GetAt(1)[1], 0.0);
    }
}

TEST(Fbx7Mesh, TheArraysOfAllMeshesTogetherStayWithinWhatTheFileMayDecode) {
    // Each mesh's arrays are freed once it is read, and each alone is small
    // beside the allowance; in all their zlib streams decode to far more
    // than the file may, and the meshes past that are left without them.
    // (ASCII arrays never decode to more than a few times their text.)
    const int points = 100000;
    // One mesh decodes to 300,000 doubles and 99,999 ints, about 2.8 million bytes, so forty of
    // them come to about 112 million.
    const int meshes = 40;
    std::vector<int32_t> triangles;
    // This gives 33,333 triangles; ~2 is -3, the value that closes a polygon at point 2.
    for (int p = 0; p < points / 3; ++p)
        triangles.insert(triangles.end(), {0, 1, ~2});
    // Equal values compress very well, which keeps the file small beside what its arrays decode
    // to. The test depends on that gap, as the allowance follows from the file's size.
    const Value vertices =
        Value::ArrayF64(std::vector<double>(3 * points, 0.0), fbxtest::ArrayEncoding::Zlib);
    const Value polygons = Value::ArrayI32(triangles, fbxtest::ArrayEncoding::Zlib);
    std::vector<Record> objects;
    for (int m = 0; m < meshes; ++m)
        objects.push_back(
            MeshObject({R("Vertices", {vertices}), R("PolygonVertexIndex", {polygons})}, 10 + m));
    {
        const Encoding encoding = Encoding::Binary;
        const std::string path = WriteFile({Objects(objects)}, encoding);
        Harness h;
        // Running out of the allowance does not fail the import; the meshes are still created, and
        // the status text tells that something was left out.
        ASSERT_TRUE(h.Import(path));
        EXPECT_LE(h.Impl().IO().GetDecodedBytesSpent(), h.Impl().IO().GetDecodedBytesLimit());
        uint64_t decoded = 0;
        int whole = 0;
        for (int m = 0; m < meshes; ++m) {
            const FbxMesh* mesh = FbxCast<FbxMesh>(h.Object(10 + m));
            ASSERT_NE(mesh, nullptr);
            // The sum is taken from what the meshes really hold, independently of the importer's
            // own count. Widening before the multiplication keeps it out of int range.
            decoded += static_cast<uint64_t>(mesh->GetControlPointsCount()) * 3 * sizeof(double) +
                       static_cast<uint64_t>(mesh->GetPolygonVertexCount()) * sizeof(int32_t);
            // A mesh counts as whole only with all its points and all its polygons, so one that
            // got just the first of its two arrays is not counted.
            whole += mesh->GetControlPointsCount() == points && mesh->GetPolygonCount() == points / 3;
        }
        // Both bounds are needed: a reader that dropped every array would meet the limit too, and
        // one that kept them all would not have been limited.
        EXPECT_GT(whole, 2) << Name(encoding);
        EXPECT_LT(whole, meshes) << Name(encoding);
        // The limit is worked out again from the size of the written file, so this check does not
        // rely on the limit the importer reports.
        EXPECT_LE(decoded, FbxIODecodeBudget::LimitForFileSize(Contents(path).size())) << Name(encoding);
        EXPECT_NE(std::string(h.Status().GetErrorString()).find("left out"), std::string::npos)
            << h.Status().GetErrorString();
    }
}
