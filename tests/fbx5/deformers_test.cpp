// Skins, clusters, shapes and poses of 5.x files: cluster objects and mesh
// links with their matrices and modes, shapes made from offsets, and pose
// blocks naming nodes.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "fbx/fileio/field_instance.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/shape_deformers.h"
#include "fbx/geometry/skin.h"
#include "fbx/math/fbx_matrix.h"
#include "fbx/scene/pose.h"
#include "tests/fbx5/fbx5_test_files.h"

using namespace fbx;
using namespace fbx::test5;

namespace {

// Sixteen values row by row with the move in the last row, which is why the tests look for it in
// row 3.
std::vector<double> Translation(double x, double y, double z) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}
std::vector<double> Scaling(double s) { return {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1}; }

// A unit square of four points and one polygon. The last index of a polygon is stored as -(i + 1),
// so -4 closes it at point 3.
const std::vector<Record> kQuadMesh = {{"Vertices", Doubles({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0})},
                                       {"PolygonVertexIndex", Ints({0, 1, 2, -4})}};

// Puts the given fields after a copy of the quad's records; the shared constant stays unchanged
// for the next test.
std::vector<Record> WithMesh(std::vector<Record> fields) {
    std::vector<Record> all = kQuadMesh;
    for (Record& r : fields)
        all.push_back(std::move(r));
    return all;
}

FbxVector4 Row(const FbxAMatrix& m, int r) { return m.GetRow(r); }

} // namespace

TEST(Fbx5Deformers, ClusterObjectsKeepTheTransformAfterTheLink) {
    const struct {
        const char* mode;
        int linkMode;
    } modes[] = {{"total1", 2}, {"Additive", 1}, {"Normalize", 0}};
    for (Encoding encoding : kEncodings)
        for (const auto& m : modes) {
            // The weights hold one value more than the indexes, and the 9 must not become a third
            // control point. Of the two user data strings, the second is the one the cluster
            // returns as its data.
            const Record cluster = Object("Deformer", "Bone", "Cluster",
                                          {{"Version", {I(100)}},
                                           {"Mode", {S(m.mode)}},
                                           {"UserData", Strings({"id", "data"})},
                                           {"Indexes", Ints({0, 2})},
                                           {"Weights", Doubles({0.25, 0.75, 9})},
                                           {"Transform", Doubles(Scaling(2))},
                                           {"TransformLink", Doubles(Translation(1, 2, 3))}});
            SceneRead run;
            ASSERT_TRUE(run.Read(WriteFile("cluster", LaterLayout({"Deformer"}, {cluster}), encoding)));
            // Found through the reader's object map, which is keyed by the full name with its type
            // prefix and is still there after Read has closed the file.
            FbxCluster* c = FbxCast<FbxCluster>(run.Find("Deformer::Bone"));
            ASSERT_NE(c, nullptr) << Name(encoding);
            EXPECT_EQ(c->GetLinkMode(), m.linkMode) << m.mode;
            EXPECT_STREQ(c->GetUserData(), "data") << Name(encoding);
            ASSERT_EQ(c->GetControlPointIndicesCount(), 2) << Name(encoding);
            EXPECT_EQ(c->GetControlPointIndices()[1], 2) << Name(encoding);
            EXPECT_EQ(c->GetControlPointWeights()[1], 0.75) << Name(encoding);
            // Scaling first, then the move: the translation stays (1, 2, 3).
            const FbxAMatrix transform = c->GetTransformMatrix();
            // The order of the product shows in row 3: with the move first, the scaling by 2 would
            // double it and y would be 4 instead of 2.
            EXPECT_NEAR(Row(transform, 0)[0], 2.0, 1e-12) << Name(encoding);
            EXPECT_NEAR(Row(transform, 3)[1], 2.0, 1e-12) << Name(encoding);
            EXPECT_NEAR(Row(c->GetTransformLinkMatrix(), 3)[2], 3.0, 1e-12) << Name(encoding);
        }
}

// An "AssociateModel" block without "Transform" reads it as the identity:
// the associate model's matrix is the link's.
TEST(Fbx5Deformers, AnAssociateModelWithoutTransformTakesTheLink) {
    for (Encoding encoding : kEncodings) {
        // The block has to be present but hold no "Transform", so that the matrix checked below
        // can only come from the link, with its z of 3.
        const Record cluster = Object("Deformer", "Bone", "Cluster",
                                      {{"TransformLink", Doubles(Translation(1, 2, 3))},
                                       Block("AssociateModel", {}, {{"Version", {I(100)}}})});
        SceneRead run;
        ASSERT_TRUE(run.Read(WriteFile("associate", LaterLayout({"Deformer"}, {cluster}), encoding)));
        FbxCluster* c = FbxCast<FbxCluster>(run.Find("Deformer::Bone"));
        ASSERT_NE(c, nullptr) << Name(encoding);
        EXPECT_NEAR(Row(c->GetTransformAssociateModelMatrix(), 3)[2], 3.0, 1e-12) << Name(encoding);
    }
}

TEST(Fbx5Deformers, MeshLinksMakeOneSkinAndFindTheirModels) {
    // Each link weights point 0 alone; its x tells the links apart when the clusters are checked.
    auto link = [](const char* name, double x) {
        return Block("Link", {S(name)},
                     {{"Indexes", Ints({0})},
                      {"Weights", Doubles({1})},
                      {"TransformLink", Doubles(Translation(x, 0, 0))}});
    };
    // One link names its model with the prefix, one without, and "Ghost" names no model in the
    // file. Bone and Tip stand after the mesh, so the links come before the models they refer to.
    const std::vector<Record> top = {
        OldModel("Skin", WithMesh({link("Model::Bone", 1), link("Tip", 2), link("Ghost", 3)})),
        OldModel("Bone"), OldModel("Tip")};
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        ASSERT_TRUE(run.Read(WriteFile("links", top, encoding))) << Name(encoding);
        FbxMesh* mesh = run.Node("Skin")->GetMesh();
        ASSERT_NE(mesh, nullptr);
        // The three links share one skin, as clusters in file order.
        ASSERT_EQ(mesh->GetDeformerCountOfType(FbxDeformer::eSkin), 1) << Name(encoding);
        const FbxSkin* skin = FbxCast<FbxSkin>(mesh->GetDeformer(0, FbxDeformer::eSkin));
        ASSERT_EQ(skin->GetClusterCount(), 3) << Name(encoding);
        EXPECT_EQ(skin->GetCluster(0)->GetLink(), run.Node("Bone")) << Name(encoding);
        EXPECT_EQ(skin->GetCluster(1)->GetLink(), run.Node("Tip")) << Name(encoding);
        // A link whose model is not found keeps its cluster, with a null link node. Dropping it
        // would make the count above 2.
        EXPECT_EQ(skin->GetCluster(2)->GetLink(), nullptr) << Name(encoding);
        EXPECT_NEAR(Row(skin->GetCluster(1)->GetTransformLinkMatrix(), 3)[0], 2.0, 1e-12) << Name(encoding);
    }
}

TEST(Fbx5Deformers, ShapesMoveTheirPointsByOffsetsWithinTheMesh) {
    // Offsets for points 3, 1 and 7 (past the mesh), and one without index.
    const Record shape =
        Block("Shape", {S("Shape::Smile")},
              {{"Indexes", Ints({3, 1, 7})}, {"Vertices", Doubles({0, 0, 1, 0, 2, 0, 5, 5, 5, 9, 9, 9})}});
    // The second pass writes the same face without the shape, to see that no empty deformer
    // remains.
    for (Encoding encoding : kEncodings)
        for (const bool withShape : {true, false}) {
            SceneRead run;
            ASSERT_TRUE(run.Read(WriteFile(
                "shapes",
                {OldModel("Face", WithMesh(withShape ? std::vector<Record>{shape} : std::vector<Record>{}))},
                encoding)));
            FbxMesh* mesh = run.Node("Face")->GetMesh();
            ASSERT_NE(mesh, nullptr);
            // A blend shape without channels is not kept.
            ASSERT_EQ(mesh->GetDeformerCountOfType(FbxDeformer::eBlendShape), withShape ? 1 : 0)
                << Name(encoding);
            if (!withShape)
                continue;
            const FbxDeformer* blendShape = mesh->GetDeformer(0, FbxDeformer::eBlendShape);
            const FbxBlendShapeChannel* channel = blendShape->GetSrcObject<FbxBlendShapeChannel>(0);
            ASSERT_NE(channel, nullptr) << Name(encoding);
            // A shape reaches its full effect at a weight of 100, not 1.
            EXPECT_EQ(channel->GetTargetShapeFullWeights(), std::vector<double>{100.0}) << Name(encoding);
            const FbxShape* smile = channel->GetSrcObject<FbxShape>(0);
            ASSERT_NE(smile, nullptr) << Name(encoding);
            EXPECT_STREQ(smile->GetName(), "Smile") << Name(encoding);
            ASSERT_EQ(smile->GetControlPointsCount(), 4) << Name(encoding);
            const FbxVector4* points = smile->GetControlPoints();
            // Offsets add to the quad's points: point 3 goes from (0, 1, 0) to (0, 1, 1) and point
            // 1 from (1, 0, 0) to (1, 2, 0). Point 2 is named by no index and keeps its x of 1;
            // neither the offset for point 7 nor the spare one may add a point.
            EXPECT_EQ(points[3][2], 1.0) << Name(encoding);
            EXPECT_EQ(points[1][1], 2.0) << Name(encoding);
            EXPECT_EQ(points[2][0], 1.0) << Name(encoding);
        }
}

TEST(Fbx5Deformers, WholeShapesStayWithinTheFilesAllowanceAndTheRestKeepTheirOffsets) {
    // One-point shapes of one large mesh in a small file: each whole shape
    // is a copy of the mesh's points.
    const int points = 100000;
    // With four doubles to a vector, one whole copy of the points takes 3.2 million bytes and
    // forty take 128 million. The zeros compress to very little, so the file, and the limit worked
    // out from its size, stay small.
    const int shapes = 40;
    std::vector<Record> fields = {
        {"Vertices", {Value::ArrayF64(std::vector<double>(3 * points, 0.0), fbxtest::ArrayEncoding::Zlib)}},
        {"PolygonVertexIndex", Ints({0, 1, -3})}};
    // Shape s moves only point s, by 1 along x from zero. The same 1 can therefore be checked in
    // both forms: at point s of a whole shape, at entry 0 of one that keeps offsets.
    for (int s = 0; s < shapes; ++s)
        fields.push_back(Block("Shape", {S("Shape::S" + std::to_string(s))},
                               {{"Indexes", Ints({s})}, {"Vertices", Doubles({1, 0, 0})}}));
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        const std::string path = WriteFile("shapes", {OldModel("Face", fields)}, encoding);
        ASSERT_TRUE(run.Read(path)) << Name(encoding);
        FbxMesh* mesh = run.Node("Face")->GetMesh();
        ASSERT_NE(mesh, nullptr);
        const FbxDeformer* blendShape = mesh->GetDeformer(0, FbxDeformer::eBlendShape);
        // Running out of allowance changes how a shape is stored, but drops none of the forty.
        ASSERT_EQ(blendShape->GetSrcObjectCount<FbxBlendShapeChannel>(), shapes);
        int whole = 0;
        for (int s = 0; s < shapes; ++s) {
            const FbxShape* shape =
                blendShape->GetSrcObject<FbxBlendShapeChannel>(s)->GetSrcObject<FbxShape>(0);
            ASSERT_NE(shape, nullptr);
            // The number of points tells the two forms apart: 100000 for a whole copy, 1 for a
            // shape holding just its change.
            if (shape->GetControlPointsCount() == points) {
                ++whole;
                EXPECT_EQ(shape->GetControlPointAt(s)[0], 1.0);
                continue;
            }
            // Past the allowance a shape holds what it changes, as 7.x files keep it.
            ASSERT_EQ(shape->GetControlPointsCount(), 1) << s << " " << Name(encoding);
            ASSERT_EQ(shape->GetControlPointIndicesCount(), 1);
            EXPECT_EQ(shape->GetControlPointIndices()[0], s);
            EXPECT_EQ(shape->GetControlPointAt(0)[0], 1.0);
        }
        // Checked from both sides: at least three whole shapes, so the allowance is really used,
        // and no more bytes than the limit for this file's size. Widening to 64 bits before
        // multiplying keeps the product from overflowing an int.
        EXPECT_GT(whole, 2) << "whole shapes within the allowance, " << Name(encoding);
        const uint64_t limit =
            FbxIODecodeBudget::LimitForFileSize(std::filesystem::file_size(std::filesystem::u8path(path)));
        EXPECT_LE(uint64_t(whole) * points * sizeof(FbxVector4), limit) << Name(encoding);
        // The read succeeds, yet the status must still name a shape.
        EXPECT_NE(std::string(run.Status().GetErrorString()).find("shape \"S"), std::string::npos)
            << run.Status().GetErrorString();
    }
}

TEST(Fbx5Deformers, PosesNameTheirNodesUntilTheEntriesEnd) {
    // Builds one pose entry. The x of its matrix is different in each entry, so a check can tell
    // which entry was kept.
    auto node = [](const char* name, double x, std::vector<Record> more = {}) {
        std::vector<Record> fields = {{"Node", {S(name)}}, {"Matrix", Doubles(Translation(x, 0, 0))}};
        for (Record& r : more)
            fields.push_back(std::move(r));
        return Block("PoseNode", {}, fields);
    };
    // The bind pose claims INT_MAX entries but has four, so reading has to stop at the last real
    // one. Of those, the second "Hips" is a duplicate and "Nobody" has no node, which leaves Hips
    // and Knee. The rest pose claims one entry but has two.
    const Record poses = Block("SceneGenericPersistence", {},
                               {Block("Pose", {S("Pose::Bind")},
                                      {{"Type", {S("BindPose")}},
                                       {"NbPoseNodes", {I(INT_MAX)}},
                                       node("Hips", 1, {{"Local", {I(1)}}}),
                                       node("Hips", 2),
                                       node("Nobody", 3),
                                       node("Knee", 4)}),
                                Block("Pose", {S("Pose::Rest")},
                                      {{"Type", {S("RestPose")}},
                                       {"NbPoseNodes", {I(1)}},
                                       node("Knee", 5, {{"Local", {I(1)}}}),
                                       node("Hips", 6)}),
                                Block("Pose", {S("Pose::Other")}, {{"Type", {S("CharacterPose")}}})});
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        ASSERT_TRUE(run.Read(WriteFile("poses", {OldModel("Hips"), OldModel("Knee"), poses}, encoding)));
        // Three blocks give two poses: the "CharacterPose" block makes none.
        ASSERT_EQ(run.scene->GetPoseCount(), 2) << Name(encoding);
        const FbxPose* bind = run.scene->GetPose(0);
        const FbxPose* rest = run.scene->GetPose(1);
        EXPECT_TRUE(bind->IsBindPose()) << Name(encoding);
        EXPECT_TRUE(rest->IsRestPose()) << Name(encoding);
        // The bind pose: one entry per node, the first matrix, never local.
        ASSERT_EQ(bind->GetCount(), 2) << Name(encoding);
        EXPECT_EQ(bind->GetNode(0), run.Node("Hips")) << Name(encoding);
        // The value 1 comes from the first "Hips" entry; a 2 would mean the duplicate had replaced
        // it. That entry is marked "Local" too, which a bind pose ignores.
        EXPECT_EQ(bind->GetMatrix(0).Get(3, 0), 1.0) << Name(encoding);
        EXPECT_FALSE(bind->IsLocalMatrix(0)) << Name(encoding);
        EXPECT_EQ(bind->GetNode(1), run.Node("Knee")) << Name(encoding);
        // The rest pose reads as many entries as it counts, local ones as local.
        ASSERT_EQ(rest->GetCount(), 1) << Name(encoding);
        // The same "Local" mark counts in a rest pose.
        EXPECT_TRUE(rest->IsLocalMatrix(0)) << Name(encoding);
    }
}
