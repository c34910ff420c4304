// Skins, clusters, mesh links, shapes and poses of 6.x files read into a
// scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/fileio/field_instance.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/shape_deformers.h"
#include "fbx/geometry/skin.h"
#include "fbx/scene/node.h"
#include "fbx/scene/pose.h"
#include "fbx/scene/scene.h"
#include "tests/fbx6/fbx6_mesh_records.h"
#include "tests/support/shape_allowance.h"

using namespace fbx;
using namespace fbx::test6;

namespace {

// Joins the Google Test fixture to MeshRead, so a test can read one mesh with ReadMesh or a whole
// set of objects with ReadScene, then look up what was read with Find.
struct Deformers : ::testing::Test, MeshRead {
    // Creates a scene on each call, so a loop over the encodings never looks at the objects of the
    // pass before. The records in `more` go to WithObjects beside the objects; the mesh link test
    // uses them for its "References" block. The result is that of Read, and callers assert it
    // before they use Find.
    bool ReadScene(const std::vector<std::string>& types, std::vector<Record> objects, Encoding encoding,
                   std::vector<Record> more = {}) {
        scene = FbxScene::Create(model.manager, "My Scene");
        return Read(WriteFile("deformers", WithObjects(types, std::move(objects), std::move(more)), encoding),
                    scene);
    }
    // Null until ReadScene runs. Tests that go through ReadMesh, or call Read with a path alone,
    // leave it null.
    FbxScene* scene = nullptr;
};

// Flattens the matrix row by row into sixteen doubles. The translation sits in the last row, so
// Translation(1, 2, 3) puts 1, 2 and 3 at positions 12 to 14.
std::vector<Value> Matrix(const FbxAMatrix& m) {
    std::vector<Value> values;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            values.push_back(Value::F64(m.Get(r, c)));
    return values;
}

// Starts from the identity a default FbxAMatrix holds, so only the last row differs from it.
FbxAMatrix Translation(double x, double y, double z) {
    FbxAMatrix m;
    m.SetT(FbxVector4(x, y, z, 0));
    return m;
}

// A uniform scale without translation. The cluster test adds a translation with SetT afterwards to
// build the matrices it expects.
FbxAMatrix Scaling(double s) {
    FbxAMatrix m;
    m.SetSOnly(FbxVector4(s, s, s, 0));
    return m;
}

// Compares with a small tolerance because some of the matrices are products. The checks are not
// fatal, so one call reports every differing cell with its row and column.
void ExpectMatrix(const FbxAMatrix& actual, const FbxAMatrix& expected, const std::string& what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.Get(r, c), expected.Get(r, c), 1e-12) << what << " (" << r << ", " << c << ")";
}

// A cluster is a "Deformer" object of subtype "Cluster", which is why the tests look up clusters
// and skins alike under the "Deformer::" prefix.
Record Cluster(const std::string& name, std::vector<Record> fields) {
    return ObjectRecord("Deformer", name, "Cluster", std::move(fields));
}

} // namespace

// The three clusters differ in how much they hold: "Weighted" has indices, weights and all four
// matrices, "Additive" a link matrix and an associate model without a transform, and "Plain" a
// mode and a lone weight. The later checks read the fallback for each field left out.
TEST_F(Deformers, ClusterWeightsModesAndMatrices) {
    for (Encoding encoding : kEncodings) {
        // "Weighted" gives two indices but three weights, so the pairs are point 0 with 0.5 and
        // point 3 with 0.25, and 0.75 is left over. The key "Link_DeformAcuracy" is matched as
        // spelled here, so its spelling has to stay for the skin's 25 to be read.
        ASSERT_TRUE(ReadScene(
            {"Deformer"},
            {ObjectRecord("Deformer", "Skin", "Skin",
                          {{"Version", {Value::I32(100)}}, {"Link_DeformAcuracy", {Value::F64(25)}}}),
             Cluster("Weighted", {{"Mode", {Value::String("total1")}},
                                  {"UserData", {Value::String("id"), Value::String("data")}},
                                  {"Indexes", Ints({0, 3})},
                                  {"Weights", Doubles({0.5, 0.25, 0.75})},
                                  {"Transform", Matrix(Scaling(2))},
                                  {"TransformLink", Matrix(Translation(1, 2, 3))},
                                  Record{"AssociateModel", {}, {{"Transform", Matrix(Scaling(3))}}},
                                  {"TransformParent", Matrix(Translation(0, 0, 5))}}),
             Cluster("Additive", {{"Mode", {Value::String("ADDITIVE")}},
                                  {"TransformLink", Matrix(Translation(1, 2, 3))},
                                  Record{"AssociateModel", {}, {{"Version", {Value::I32(100)}}}}}),
             Cluster("Plain", {{"Mode", {Value::String("Normalize")}}, {"Weights", Doubles({1})}})},
            encoding));
        FbxSkin* skin = FbxCast<FbxSkin>(Find("Deformer::Skin"));
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->GetDeformAccuracy(), 25.0);

        FbxCluster* weighted = FbxCast<FbxCluster>(Find("Deformer::Weighted"));
        ASSERT_NE(weighted, nullptr) << Name(encoding);
        EXPECT_EQ(weighted->GetLinkMode(), FbxCluster::eTotalOne) << "modes ignore case";
        EXPECT_STREQ(weighted->GetUserDataID(), "id");
        EXPECT_STREQ(weighted->GetUserData(), "data");
        // Fatal, because the lines below index both arrays up to element 1.
        ASSERT_EQ(weighted->GetControlPointIndicesCount(), 2) << "one weight per index";
        EXPECT_EQ(weighted->GetControlPointIndices()[1], 3);
        EXPECT_EQ(weighted->GetControlPointWeights()[0], 0.5);
        EXPECT_EQ(weighted->GetControlPointWeights()[1], 0.25);
        // The file's transform applies first, then the link's: points are
        // scaled, then moved by (1, 2, 3).
        FbxAMatrix scaledThenMoved = Scaling(2);
        // SetT leaves the scale alone, so (1, 1, 1) becomes (2, 2, 2) and then (3, 4, 5). With the
        // two matrices applied in the other order the last row would be (2, 4, 6), so the check
        // tells the orders apart.
        scaledThenMoved.SetT(FbxVector4(1, 2, 3, 0));
        ExpectMatrix(weighted->GetTransformMatrix(), scaledThenMoved, "transform");
        ExpectMatrix(weighted->GetTransformLinkMatrix(), Translation(1, 2, 3), "link");
        // The associate model's matrix is combined with the link's in the same way: scale 3 with
        // an unscaled (1, 2, 3), where the other order would give (3, 6, 9).
        FbxAMatrix associate = Scaling(3);
        associate.SetT(FbxVector4(1, 2, 3, 0));
        ExpectMatrix(weighted->GetTransformAssociateModelMatrix(), associate, "associate model");
        // The parent matrix is not combined with the link's: it comes back as (0, 0, 5), just as
        // the file holds it.
        EXPECT_TRUE(weighted->IsTransformParentSet());
        ExpectMatrix(weighted->GetTransformParentMatrix(), Translation(0, 0, 5), "parent");

        FbxCluster* additive = FbxCast<FbxCluster>(Find("Deformer::Additive"));
        FbxCluster* plain = FbxCast<FbxCluster>(Find("Deformer::Plain"));
        ASSERT_TRUE(additive && plain);
        EXPECT_EQ(additive->GetLinkMode(), FbxCluster::eAdditive);
        // This cluster does have a link matrix. Treating the absent transform as an identity to be
        // combined would give a translation of (1, 2, 3) instead of the identity expected here.
        ExpectMatrix(additive->GetTransformAssociateModelMatrix(), FbxAMatrix(),
                     "an associate model without a transform stores none");
        EXPECT_EQ(plain->GetLinkMode(), FbxCluster::eNormalize);
        EXPECT_EQ(plain->GetControlPointIndicesCount(), 0) << "no weights without indices";
        ExpectMatrix(plain->GetTransformMatrix(), FbxAMatrix(), "missing matrices are the identity");
        // The flag tells a parent matrix that was never given from one that happens to be the
        // identity.
        EXPECT_FALSE(plain->IsTransformParentSet());
    }
}

// Here the skinning data stands in "Link" records inside the geometry itself, not in "Deformer"
// objects. The reader gathers the links of one geometry into one skin, one cluster for each link
// in file order.
TEST_F(Deformers, MeshLinksJoinTheSkinOfTheirGeometry) {
    // The record's own value names the bone. One weight of 1.0 is made for each index, so no pair
    // is dropped. The file has no "Model" objects, and the tests compare the names the clusters
    // keep as text.
    auto link = [](const char* model, std::vector<int> indices) {
        return Record{"Link",
                      {Value::String(model)},
                      {{"Mode", {Value::String("Additive")}},
                       {"Indexes", Ints(indices)},
                       {"Weights", Doubles(std::vector<double>(indices.size(), 1.0))},
                       {"Transform", Matrix(Translation(0, 1, 0))},
                       {"TransformLink", Matrix(Translation(5, 0, 0))},
                       Record{"AssociateModel",
                              {Value::String("Model::Root")},
                              {{"Transform", Matrix(Translation(0, 0, 2))}}}}};
    };
    for (Encoding encoding : kEncodings) {
        std::vector<Record> base = TwoPolygons();
        base.push_back(link("Model::Bone1", {0, 1}));
        base.push_back(link("Model::Bone2", {2}));
        // A mesh made from the first keeps its skin, and its own links join it.
        std::vector<Record> copy = TwoPolygons();
        copy.push_back(link("Model::Bone3", {4}));
        Record copied = ObjectRecord("Geometry", "Copy", "Mesh", copy);
        // These two values make "Copy" a reference to the label "Base". The "References" block
        // passed to ReadScene ties that label to "Geometry::Base", so the label must be the same
        // in both places.
        copied.values.push_back(Value::String("ReferenceTo"));
        copied.values.push_back(Value::String("Base"));
        ASSERT_TRUE(ReadScene({"Geometry"}, {ObjectRecord("Geometry", "Base", "Mesh", base), copied},
                              encoding,
                              {Record{"References",
                                      {},
                                      {Record{"Reference",
                                              {Value::String("Base"), Value::String("Internal")},
                                              {{"Object", {Value::String("Geometry::Base")}}}}}}}));
        auto* mesh = FbxCast<FbxMesh>(Find("Geometry::Base"));
        ASSERT_NE(mesh, nullptr) << Name(encoding);
        ASSERT_EQ(mesh->GetDeformerCountOfType(FbxDeformer::eSkin), 1);
        FbxSkin* skin = FbxCast<FbxSkin>(mesh->GetDeformer(0, FbxDeformer::eSkin));
        ASSERT_EQ(skin->GetClusterCount(), 2);
        FbxCluster* first = skin->GetCluster(0);
        EXPECT_STREQ(first->GetLinkName(), "Model::Bone1");
        EXPECT_STREQ(skin->GetCluster(1)->GetLinkName(), "Model::Bone2");
        EXPECT_EQ(first->GetLinkMode(), FbxCluster::eAdditive);
        EXPECT_EQ(first->GetControlPointIndicesCount(), 2);
        EXPECT_STREQ(first->GetAssociateModelName(), "Model::Root");
        // (0, 1, 0) and (5, 0, 0) add up to (5, 1, 0). Two translations give the same sum in
        // either order, so this shows that the link's matrix is applied; the order is settled by
        // the scaled matrices of the cluster test.
        ExpectMatrix(first->GetTransformMatrix(), Translation(5, 1, 0),
                     "the link's transform after the file's");
        ExpectMatrix(first->GetTransformLinkMatrix(), Translation(5, 0, 0), "link");
        ExpectMatrix(first->GetTransformAssociateModelMatrix(), Translation(5, 0, 2), "associate model");

        auto* copyMesh = FbxCast<FbxMesh>(Find("Geometry::Copy"));
        ASSERT_NE(copyMesh, nullptr);
        ASSERT_EQ(copyMesh->GetDeformerCountOfType(FbxDeformer::eSkin), 1) << "no second skin";
        FbxSkin* copySkin = FbxCast<FbxSkin>(copyMesh->GetDeformer(0, FbxDeformer::eSkin));
        // At least one cluster is needed for the index below to be valid. How many clusters come
        // over from "Base" is left open; only the last one is checked, which must be the copy's
        // own link.
        ASSERT_GE(copySkin->GetClusterCount(), 1);
        EXPECT_STREQ(copySkin->GetCluster(copySkin->GetClusterCount() - 1)->GetLinkName(), "Model::Bone3");
    }
}

namespace {

// Offsets and normals hold three numbers for each index and share the one index list. Without
// normals the "Normals" record is left out, not written empty.
Record ShapeField(const char* name, std::vector<int> indices, std::vector<double> offsets,
                  std::vector<double> normals = {}) {
    Record shape{
        "Shape", {Value::String(name)}, {{"Indexes", Ints(indices)}, {"Vertices", Doubles(offsets)}}};
    if (!normals.empty())
        shape.children.push_back({"Normals", Doubles(normals)});
    return shape;
}

} // namespace

// The part of a shape name before the dot picks the blend shape and the part after it names the
// channel, so "Face.Smile" and "Face.Frown" become two channels of one deformer called "Face". The
// shape object itself keeps the full "Face.Smile".
TEST_F(Deformers, ShapesMoveTheirOwnPointsAndNormals) {
    for (Encoding encoding : kEncodings) {
        std::vector<Record> fields = TwoPolygons();
        // Three normals for five points: offsets move the normals the shape has.
        fields.push_back(ElementBlock("LayerElementNormal", 101, "", "ByVertice", "Direct",
                                      {Field("Normals", Doubles({0, 0, 1, 0, 0, 1, 0, 0, 1}))}));
        fields.push_back(LayerBlock(0, {LayerElementRef("LayerElementNormal", 0)}));
        // Points run from 0 to 4 and normals from 0 to 2. Index 2 therefore moves a point and a
        // normal, index 4 a point only, and 9 and -1 neither. The 7s and 9s would stand out if one
        // of them landed anywhere.
        fields.push_back(ShapeField("Shape::Face.Smile", {2, 4, 9, -1},
                                    {0.1, 0, 0, 0, 0.5, 0, 7, 7, 7, 7, 7, 7},
                                    {1, 0, 0, 0, 1, 0, 9, 9, 9, 9, 9, 9}));
        fields.push_back(ShapeField("Shape::Face.Frown", {0}, {0, 0, -1}));
        FbxMesh* mesh = ReadMesh(fields, encoding, "shapes");
        ASSERT_NE(mesh, nullptr) << Name(encoding);
        ASSERT_EQ(mesh->GetDeformerCount(), 1);
        FbxDeformer* blendShape = mesh->GetDeformer(0);
        EXPECT_STREQ(blendShape->GetName(), "Face");
        ASSERT_EQ(blendShape->GetSrcObjectCount<FbxSubDeformer>(), 2);
        auto* smile = FbxCast<FbxBlendShapeChannel>(blendShape->GetSrcObject<FbxSubDeformer>(0));
        ASSERT_NE(smile, nullptr);
        EXPECT_STREQ(smile->GetName(), "Smile");
        EXPECT_EQ(smile->GetTargetShapeFullWeights(), std::vector<double>{100.0});
        EXPECT_STREQ(blendShape->GetSrcObject<FbxSubDeformer>(1)->GetName(), "Frown");
        FbxGeometryBase* shape = smile->GetSrcObject<FbxGeometryBase>(0);
        ASSERT_NE(shape, nullptr);
        EXPECT_STREQ(shape->GetName(), "Face.Smile");
        ASSERT_EQ(shape->GetControlPointsCount(), 5);
        // Point 2 starts at (1, 1, 0), and 1 + 0.1 gives the same double as the literal 1.1, so an
        // exact comparison holds. Point 4 starts at (2, 0, 0), and its y becomes 0.5.
        EXPECT_EQ(shape->GetControlPointAt(2)[0], 1.1);
        EXPECT_EQ(shape->GetControlPointAt(4)[1], 0.5);
        for (int i : {0, 1, 3})
            EXPECT_EQ(shape->GetControlPointAt(i)[0], mesh->GetControlPointAt(i)[0]) << "point " << i;
        // Indices 9 and -1 name no point: their offsets are passed over.
        const FbxLayerElementNormal* normals = shape->GetLayer(0)->GetNormals();
        ASSERT_NE(normals, nullptr);
        EXPECT_EQ(normals->GetMappingMode(), FbxLayerElement::eByControlPoint);
        ASSERT_EQ(normals->GetDirectArray().GetCount(), 3) << "the shape keeps as many normals as it has";
        // Normal 2 goes from (0, 0, 1) to (1, 0, 1). An x of exactly 1.0 also shows that the sum
        // is not scaled back to unit length.
        EXPECT_EQ(normals->GetDirectArray().GetAt(2)[0], 1.0);
        EXPECT_EQ(normals->GetDirectArray().GetAt(0)[0], 0.0);
        FbxGeometryBase* frown =
            blendShape->GetSrcObject<FbxSubDeformer>(1)->GetSrcObject<FbxGeometryBase>(0);
        ASSERT_NE(frown, nullptr);
        EXPECT_EQ(frown->GetControlPointAt(0)[2], -1.0);
    }
}

// The shapes hold offsets for one point each, but whole copies for all of them would need 40 ×
// 100000 points and as many normals, 192,000,000 bytes at three doubles each. The read must
// succeed all the same and report the limit in the status text.
TEST_F(Deformers, WholeShapesStayWithinTheFilesAllowanceAndTheRestKeepTheirOffsets) {
    // One-point shapes of one large mesh in a small file: each whole shape
    // is a copy of the mesh's points and normals.
    const int points = 100000;
    const int shapes = 40;
    const Value zeros = Value::ArrayF64(std::vector<double>(3 * points, 0.0), fbxtest::ArrayEncoding::Zlib);
    std::vector<Record> fields = {
        Field("Vertices", {zeros}),
        ElementBlock("LayerElementNormal", 101, "", "ByVertice", "Direct", {Field("Normals", {zeros})}),
        LayerBlock(0, {LayerElementRef("LayerElementNormal", 0)})};
    // Shape s moves only point s, by 1 in x, and its normal by 1 in y, so each shape can be told
    // from the others.
    for (int s = 0; s < shapes; ++s)
        fields.push_back(
            ShapeField(("Shape::Face.S" + std::to_string(s)).c_str(), {s}, {1, 0, 0}, {0, 1, 0}));
    for (Encoding encoding : kEncodings) {
        // The file is written here and not through ReadMesh because the allowance is checked
        // against the file's size, which needs the path.
        const std::string path =
            WriteFile("shapes", WithObjects({"Geometry"}, {ObjectRecord("Geometry", "Mesh", "Mesh", fields)}),
                      encoding);
        ASSERT_TRUE(Read(path));
        FbxMesh* mesh = FbxCast<FbxMesh>(Find("Geometry::Mesh"));
        ASSERT_NE(mesh, nullptr);
        FbxDeformer* blendShape = mesh->GetDeformer(0);
        ASSERT_EQ(blendShape->GetSrcObjectCount<FbxSubDeformer>(), shapes);
        // Filled in channel order, so entry s is the shape that moves point s.
        std::vector<const FbxShape*> read;
        for (int s = 0; s < shapes; ++s)
            read.push_back(blendShape->GetSrcObject<FbxSubDeformer>(s)->GetSrcObject<FbxShape>(0));
        SCOPED_TRACE(Name(encoding));
        // A fatal failure inside a helper returns from the helper alone; this macro ends the test
        // as well.
        ASSERT_NO_FATAL_FAILURE(fbxtest::ExpectShapesWithinTheAllowance(
            read, points, std::filesystem::file_size(std::filesystem::u8path(path))));
        // The text is matched only up to "Face.S", so the test does not fix which shape the
        // message names.
        EXPECT_NE(std::string(importer->GetStatus().GetErrorString()).find("shape \"Face.S"),
                  std::string::npos)
            << importer->GetStatus().GetErrorString();
    }
}

// Without a dot in the name there is no group part: all of "Open" goes to the channel and the
// blend shape's name is the empty string.
TEST_F(Deformers, ShapeNamesWithoutAGroupLeaveTheBlendShapeUnnamed) {
    std::vector<Record> fields = TwoPolygons();
    fields.push_back(ShapeField("Shape::Open", {1}, {0, 1, 0}));
    FbxMesh* mesh = ReadMesh(fields, Encoding::Ascii, "shapes");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetDeformerCount(), 1);
    EXPECT_STREQ(mesh->GetDeformer(0)->GetName(), "");
    EXPECT_STREQ(mesh->GetDeformer(0)->GetSrcObject<FbxSubDeformer>(0)->GetName(), "Open");
}

TEST_F(Deformers, PosesNameTheirNodes) {
    // A negative `local` leaves the "Local" record out; 0 or above is written as given.
    auto poseNode = [](const char* node, const FbxAMatrix& matrix, int local) {
        Record entry{"PoseNode", {}, {{"Node", {Value::String(node)}}, {"Matrix", Matrix(matrix)}}};
        if (local >= 0)
            entry.children.push_back({"Local", {Value::I32(local)}});
        return entry;
    };
    for (Encoding encoding : kEncodings) {
        ASSERT_TRUE(ReadScene(
            {"Model", "Pose"},
            {ObjectRecord("Model", "A", "Null"), ObjectRecord("Model", "B", "Null"),
             ObjectRecord("Pose", "Bind", "BindPose",
                          {{"NbPoseNodes", {Value::I32(3)}},
                           poseNode("Model::A", Translation(1, 0, 0), 1),
                           poseNode("Model::A", Translation(2, 0, 0), -1),
                           poseNode("Model::Missing", Translation(3, 0, 0), -1)}),
             // The count is the file's word: the entries end with the last one.
             ObjectRecord(
                 "Pose", "Rest", "RestPose",
                 {{"NbPoseNodes", {Value::I32(2000000000)}}, poseNode("Model::B", Translation(0, 4, 0), 1)}),
             ObjectRecord("Pose", "Character", "CharacterPose", {{"NbPoseNodes", {Value::I32(0)}}})},
            encoding));
        // The file holds three "Pose" objects, but the one of subtype "CharacterPose" is not among
        // the scene's poses.
        ASSERT_EQ(scene->GetPoseCount(), 2) << Name(encoding);
        const FbxPose* bind = scene->GetPose(0);
        EXPECT_STREQ(bind->GetName(), "Bind");
        EXPECT_TRUE(bind->IsBindPose());
        ASSERT_EQ(bind->GetCount(), 1) << "a second entry of a node and an unknown node add nothing";
        EXPECT_EQ(bind->GetNode(0), Find("Model::A"));
        // Row 3 holds the translation, so this is x: 1 from the first entry for "A", where the
        // second would have given 2.
        EXPECT_EQ(bind->GetMatrix(0).Get(3, 0), 1.0) << "the first entry of a node stays";
        // The entry says "Local" 1, so the pose's type overrules the file here, while the rest
        // pose below keeps the same flag.
        EXPECT_FALSE(bind->IsLocalMatrix(0)) << "bind poses hold global matrices";
        const FbxPose* rest = scene->GetPose(1);
        EXPECT_TRUE(rest->IsRestPose());
        ASSERT_EQ(rest->GetCount(), 1);
        EXPECT_TRUE(rest->IsLocalMatrix(0));
        EXPECT_EQ(rest->GetMatrix(0).Get(3, 1), 4.0);
    }
}
