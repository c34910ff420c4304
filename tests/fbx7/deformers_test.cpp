// Skins, clusters and poses: skinning types and blend weights, cluster
// indices, weights and matrices, and the node entries of bind and rest poses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/geometry/cluster.h"
#include "fbx/geometry/skin.h"
#include "fbx/scene/node.h"
#include "fbx/scene/pose.h"
#include "tests/fbx7/fbx7_helpers.h"

using namespace fbx;
using namespace fbx7test;

namespace {

// Consecutive numbers make a cell's origin visible: with 16 values from 100, row 0 column 1 is
// 101. The count may be below 16, which is how a short matrix is written.
std::vector<double> MatrixValues(int count, double first) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back(first + i);
    return values;
}

// The local flag is written as given, for either kind of pose, so a test can state it where the
// reader should disregard it.
Record PoseNode(int64_t node, std::vector<double> matrix, int local) {
    return R("PoseNode", {},
             {R("Node", {Value::I64(node)}), R("Matrix", {Doubles(std::move(matrix))}),
              R("Local", {Value::I32(local)})});
}

// The stated count is written as given and need not match the number of entries, which lets a test
// make the two disagree. The entries are taken by value because they are moved into the record.
Record Pose(int64_t id, const char* kind, int stated, std::vector<Record> entries) {
    std::vector<Record> children = {R("Type", {Value::String(kind)}), R("Version", {Value::I32(100)}),
                                    R("NbPoseNodes", {Value::I32(stated)})};
    for (Record& e : entries)
        children.push_back(std::move(e));
    return Object("Pose", id, kind, kind, std::move(children));
}

} // namespace

// The weights need both conditions: version 101 and the blend type. Version 100 with "Blend" falls
// back to eRigid and holds no indices. Type names match whatever their case, as "LINEAR" shows,
// and an unknown name gives eRigid.
TEST(Fbx7Deformers, SkinsReadBlendWeightsOnlyFromVersion101ForTheBlendType) {
    struct Case {
        int version;
        const char* type;
        int skinningType;
        std::vector<double> weights;
    };
    const Case cases[] = {
        {100, "Blend", FbxSkin::eRigid, {}},
        {101, "dualquaternion", FbxSkin::eDualQuaternion, {}},
        {101, "LINEAR", FbxSkin::eLinear, {}},
        {101, "Blend", FbxSkin::eBlend, {0.5, 0.25, 0.125, 0.0}}, // three weights for four indices
        {101, "Other", FbxSkin::eRigid, {}},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            // The same indices and weights are written for all cases, so an empty result means
            // they were passed over, not that the file lacked them.
            const ReadRecords read(
                {Objects(
                    {Object("Deformer", 3, "skin", "Skin",
                            {R("Version", {Value::I32(c.version)}), R("Link_DeformAcuracy", {Value::F64(25)}),
                             R("SkinningType", {Value::String(c.type)}), R("Indexes", {Ints({0, 1, 2, 3})}),
                             R("BlendWeights", {Doubles({0.5, 0.25, 0.125})})})})},
                encoding);
            ASSERT_TRUE(read.ok);
            FbxSkin* skin = FbxCast<FbxSkin>(read->Object(3));
            ASSERT_NE(skin, nullptr);
            // The accuracy does not depend on the version or the type, so 25 is expected in all
            // cases.
            EXPECT_EQ(skin->GetDeformAccuracy(), 25.0);
            EXPECT_EQ(skin->GetSkinningType(), c.skinningType) << c.version << " " << c.type;
            // A fatal check, because the loop below indexes the raw weight array up to the
            // expected size. In the blend case there are four entries: the fourth index has no
            // weight in the file and gets 0.
            ASSERT_EQ(skin->GetControlPointIndicesCount(), static_cast<int>(c.weights.size()));
            for (size_t i = 0; i < c.weights.size(); ++i)
                EXPECT_EQ(skin->GetControlPointBlendWeights()[i], c.weights[i]) << i;
        }
}

// Three clusters show what absent and short fields give: none at all, a link without a transform,
// and a link matrix cut short.
TEST(Fbx7Deformers, ClustersComposeTheirTransformWithTheirLink) {
    for (Encoding encoding : kEncodings) {
        FbxAMatrix link;
        link.SetT(FbxVector4(5, 0, 0, 0));
        std::vector<double> linkValues;
        // The values go out row by row, the order the reader takes them in. The translation is in
        // the last row, so the 5 lands at position 12 of the 16.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                linkValues.push_back(link.Get(r, c));
        const ReadRecords read(
            {Objects({Object("Deformer", 1, "bare", "Cluster"),
                      Object("Deformer", 2, "linked", "Cluster",
                             {R("Mode", {Value::String("additive")}), R("Indexes", {Ints({7, 8})}),
                              R("Weights", {Doubles({0.5})}), R("TransformLink", {Doubles(linkValues)})}),
                      // Twelve values: the last row stays zero.
                      Object("Deformer", 3, "short", "Cluster",
                             {R("TransformLink", {Doubles(MatrixValues(12, 1))}),
                              R("TransformParent", {Doubles(MatrixValues(16, 1))})})})},
            encoding);
        ASSERT_TRUE(read.ok);
        const FbxCluster* bare = FbxCast<FbxCluster>(read->Object(1));
        ASSERT_NE(bare, nullptr);
        // With no fields both matrices are the identity, the mode is eNormalize and the parent
        // transform counts as not set.
        EXPECT_TRUE(bare->GetTransformMatrix().IsIdentity()) << Name(encoding);
        EXPECT_TRUE(bare->GetTransformLinkMatrix().IsIdentity());
        EXPECT_EQ(bare->GetLinkMode(), FbxCluster::eNormalize);
        EXPECT_FALSE(bare->IsTransformParentSet());

        const FbxCluster* linked = FbxCast<FbxCluster>(read->Object(2));
        EXPECT_EQ(linked->GetLinkMode(), FbxCluster::eAdditive);
        // The absent transform counts as the identity and is composed with the link, so the link's
        // translation of 5 comes through. Leaving out that step would give 0 here.
        EXPECT_EQ(linked->GetTransformMatrix().GetT()[0], 5.0) << "without a transform it is the link's";
        EXPECT_EQ(linked->GetTransformLinkMatrix().GetT()[0], 5.0);
        // The indices set the length: two indices with one weight make two entries, and the second
        // weight is 0.
        ASSERT_EQ(linked->GetControlPointIndicesCount(), 2);
        EXPECT_EQ(linked->GetControlPointWeights()[0], 0.5);
        EXPECT_EQ(linked->GetControlPointWeights()[1], 0.0);

        const FbxCluster* shortLink = FbxCast<FbxCluster>(read->Object(3));
        const FbxAMatrix m = shortLink->GetTransformLinkMatrix();
        // The values run from 1 to 12, so row 2 column 0 is the ninth, 9. Row 3 is zero in all
        // four columns, so it does not fall back to the identity's 1 in the corner.
        EXPECT_EQ(m.Get(2, 0), 9.0);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.Get(3, c), 0.0) << c;
        EXPECT_TRUE(shortLink->IsTransformParentSet());
    }
}

// The number read is the smaller of the two counts: 3 stated with 2 present gives 2, 3 with 4
// gives 3, and 0 with 2 gives 0. A count of 0x7fffffff with one entry gives 1, so it must not
// drive an allocation or a loop on its own.
TEST(Fbx7Deformers, PosesReadTheEntriesTheyStateAndTheFileHolds) {
    struct Case {
        int stated;
        int fields;
        int entries;
    };
    // The stated count bounds the entries read, and so do the fields present:
    // a huge count costs nothing.
    const Case cases[] = {{3, 2, 2}, {3, 4, 3}, {0, 2, 0}, {0x7fffffff, 1, 1}};
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            std::vector<Record> entries;
            // Entry i names id 11 + i, the id that the models below are given, so each entry finds
            // a node and none is lost for another reason than the count.
            for (int i = 0; i < c.fields; ++i)
                entries.push_back(PoseNode(11 + i, MatrixValues(16, i), 0));
            // Without "Definitions" objects are read in file order: the nodes first.
            std::vector<Record> objects;
            for (int i = 0; i < c.fields; ++i)
                objects.push_back(Object("Model", 11 + i, ("n" + std::to_string(i)).c_str(), "Null"));
            objects.push_back(Pose(1, "BindPose", c.stated, entries));
            const ReadRecords read({Objects(objects)}, encoding);
            ASSERT_TRUE(read.ok);
            const FbxPose* pose = FbxCast<FbxPose>(read->Object(1));
            ASSERT_NE(pose, nullptr);
            EXPECT_EQ(pose->GetCount(), c.entries) << c.stated << "/" << c.fields << " " << Name(encoding);
        }
}

// An entry is kept when its id leads to a node. Of the three in the bind pose one does, although
// the stated count is 3.
TEST(Fbx7Deformers, PoseEntriesNameNodesAndOnlyRestPosesHoldLocalMatrices) {
    for (Encoding encoding : kEncodings) {
        const ReadRecords read(
            {Objects({Object("Model", 11, "node", "Null"), Object("Material", 20, "material", ""),
                      Pose(1, "BindPose", 3,
                           {PoseNode(11, MatrixValues(16, 0), 1), PoseNode(20, MatrixValues(16, 0), 0),
                            PoseNode(-1, MatrixValues(16, 0), 0)}),
                      Pose(2, "RestPose", 1, {PoseNode(11, MatrixValues(16, 100), 1)})})},
            encoding);
        ASSERT_TRUE(read.ok);
        const FbxPose* bind = FbxCast<FbxPose>(read->Object(1));
        const FbxPose* rest = FbxCast<FbxPose>(read->Object(2));
        ASSERT_NE(bind, nullptr);
        ASSERT_NE(rest, nullptr);
        EXPECT_TRUE(bind->IsBindPose());
        EXPECT_FALSE(rest->IsBindPose());
        // The material and the id -1 add nothing.
        ASSERT_EQ(bind->GetCount(), 1) << Name(encoding);
        // The entry holds the very node made from the "Model" record, not a copy of it.
        EXPECT_EQ(bind->GetNode(0), read->Node(11));
        // The file states 1 for this entry, but the pose's kind decides, and the flag is dropped.
        EXPECT_FALSE(bind->IsLocalMatrix(0)) << "a bind pose's matrices are global";
        ASSERT_EQ(rest->GetCount(), 1);
        EXPECT_TRUE(rest->IsLocalMatrix(0));
        // The rest pose's matrix starts at 100, so 101 in row 0 column 1 shows that its own values
        // were read, row by row, and not those of the bind pose, which start at 0.
        EXPECT_EQ(rest->GetMatrix(0).Get(0, 1), 101.0);
    }
}
