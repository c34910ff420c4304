/*
 * Exercises skins, clusters, blend shapes and the geometries that hold them. Clusters hang under a
 * skin and shapes under the channels of a blend shape, and both kinds of deformer are added to a
 * geometry, so copying or destroying the geometry has to reach down that chain. The first tests
 * cover defaults, stored matrices and array sizes, the middle ones lookup, copy and destruction.
 * The last ones put a curve on a legacy shape property and check whether the geometry hands it to
 * the property named after the shape.
 */
#include <gtest/gtest.h>

#include <string>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/core/manager.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/geometry.h"
#include "fbx/geometry/geometry_kinds.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/shape_deformers.h"
#include "fbx/geometry/skin.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

using namespace fbx;

namespace {

// Gives a test its own manager. The tests leave their objects to the manager's destruction in
// TearDown, so a pointer made here must not be kept beyond the test.
struct Deformers : ::testing::Test {
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }

    // Only entry 1 of the two is written, which is why the copy tests read index 1. The values
    // differ from those of a fresh cluster, so copied state can be told from defaults, and the
    // weight tells apart clusters that share a name.
    FbxCluster* MakeCluster(double weight) {
        FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
        cluster->SetControlPointIWCount(2);
        cluster->GetControlPointIndices()[1] = 7;
        cluster->GetControlPointWeights()[1] = weight;
        FbxAMatrix matrix;
        matrix.SetTRS(FbxVector4(1, 2, 3, 0), FbxVector4(0, 0, 90, 0), FbxVector4(2, 2, 2, 0));
        cluster->SetTransformLinkMatrix(matrix);
        cluster->SetUserData("id", "data");
        cluster->SetLinkMode(FbxCluster::eTotalOne);
        return cluster;
    }

    FbxManager* manager = nullptr;
};

FbxAMatrix Sheared() {
    FbxAMatrix matrix;
    matrix.SetRow(0, FbxVector4(1, 0.5, 0, 0)); // a shear no T, R, S rebuild keeps
    matrix.SetRow(3, FbxVector4(4, 5, 6, 1));
    return matrix;
}

// A tolerance of 0.0 makes the comparison exact, so a matrix rebuilt with rounding errors would
// not pass.
bool SameValues(const FbxAMatrix& a, const FbxAMatrix& b) { return a.Compare(b, 0.0) == 0; }

} // namespace

TEST_F(Deformers, FreshSkinAndCluster) {
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetDeformAccuracy(), 50.0);
    EXPECT_EQ(skin->GetSkinningType(), FbxSkin::eRigid);
    EXPECT_EQ(skin->GetClusterCount(), 0);
    // With no entries the array pointer is null, so callers must check the count before they
    // index.
    EXPECT_EQ(skin->GetControlPointIndices(), nullptr);
    EXPECT_EQ(skin->GetDeformerType(), FbxDeformer::eSkin);
    EXPECT_STREQ(skin->GetTypeNames().GetStringAt(0), "Deformer");
    EXPECT_STREQ(skin->GetFbxFileSubTypeName(), "Skin");
    EXPECT_EQ(skin->GetNameWithNameSpacePrefix(), "Deformer::skin");

    FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(cluster->GetLinkMode(), FbxCluster::eAdditive);
    EXPECT_TRUE(cluster->GetTransformMatrix().IsIdentity());
    EXPECT_TRUE(cluster->GetTransformLinkMatrix().IsIdentity());
    EXPECT_TRUE(cluster->GetTransformAssociateModelMatrix().IsIdentity());
    EXPECT_TRUE(cluster->GetTransformParentMatrix().IsIdentity());
    EXPECT_FALSE(cluster->IsTransformParentSet());
    EXPECT_STREQ(cluster->GetLinkName(), "");
    EXPECT_STREQ(cluster->GetUserDataID(), "");
    EXPECT_EQ(cluster->GetControlPointIndicesCount(), 0);
    EXPECT_EQ(cluster->SrcModelReference.GetSrcObjectCount(), 0);
    EXPECT_EQ(cluster->SrcModelReference.GetPropertyDataType(), FbxObjectDT);
    EXPECT_EQ(cluster->GetSubDeformerType(), FbxSubDeformer::eCluster);
    EXPECT_STREQ(cluster->GetTypeNames().GetStringAt(0), "SubDeformer");
    EXPECT_EQ(manager->FindFbxFileClass("Deformer", "Cluster"), FbxCluster::ClassId);

    FbxDeformer* plain = FbxDeformer::Create(manager, "plain");
    EXPECT_EQ(plain->GetDeformerType(), FbxDeformer::eUnknown);
    EXPECT_EQ(plain->GetTypeNames().GetCount(), 0);
    EXPECT_FALSE(plain->GetMultiLayer());
    plain->SetMultiLayer(true);
    EXPECT_TRUE(plain->GetMultiLayer());
}

TEST_F(Deformers, ClusterMatricesComeBackAsStored) {
    FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
    const FbxAMatrix sheared = Sheared();
    // The three setters get the same matrix while the parent is left alone, so the identity check
    // further down shows that none of them writes to the parent.
    cluster->SetTransformMatrix(sheared);
    cluster->SetTransformLinkMatrix(sheared);
    cluster->SetTransformAssociateModelMatrix(sheared);
    EXPECT_TRUE(SameValues(cluster->GetTransformMatrix(), sheared));
    EXPECT_TRUE(SameValues(cluster->GetTransformLinkMatrix(), sheared));
    EXPECT_TRUE(SameValues(cluster->GetTransformAssociateModelMatrix(), sheared));
    FbxAMatrix out;
    EXPECT_TRUE(SameValues(cluster->GetTransformMatrix(out), sheared));
    EXPECT_TRUE(cluster->GetTransformParentMatrix().IsIdentity()); // a member of its own

    // Storing a parent matrix also raises the flag that IsTransformParentSet reports, and Reset
    // has to drop both together.
    cluster->SetTransformParentMatrix(sheared);
    EXPECT_TRUE(cluster->IsTransformParentSet());
    EXPECT_TRUE(SameValues(cluster->GetTransformParentMatrix(), sheared));
    cluster->Reset();
    EXPECT_FALSE(cluster->IsTransformParentSet());
    EXPECT_TRUE(cluster->GetTransformMatrix().IsIdentity());
    EXPECT_TRUE(cluster->GetTransformParentMatrix().IsIdentity());
}

TEST_F(Deformers, IndexAndWeightArraysResizeExactly) {
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    // Growing keeps old entries and fills new ones with zero: the 4 at index 0 survives the step
    // from 3 to 5 entries. A negative count is refused and leaves the five in place, while 0 is
    // accepted and turns both pointers to null.
    EXPECT_TRUE(skin->SetControlPointIWCount(3));
    ASSERT_EQ(skin->GetControlPointIndicesCount(), 3);
    EXPECT_EQ(skin->GetControlPointIndices()[2], 0);
    EXPECT_EQ(skin->GetControlPointBlendWeights()[2], 0.0);
    skin->GetControlPointIndices()[0] = 4;
    EXPECT_TRUE(skin->SetControlPointIWCount(5));
    EXPECT_EQ(skin->GetControlPointIndices()[0], 4);
    EXPECT_FALSE(skin->SetControlPointIWCount(-1));
    EXPECT_EQ(skin->GetControlPointIndicesCount(), 5);
    EXPECT_TRUE(skin->SetControlPointIWCount(0));
    EXPECT_EQ(skin->GetControlPointIndices(), nullptr);
    EXPECT_EQ(skin->GetControlPointBlendWeights(), nullptr);

    FbxCluster* cluster = MakeCluster(0.5);
    EXPECT_FALSE(cluster->SetControlPointIWCount(-2));
    EXPECT_EQ(cluster->GetControlPointIndicesCount(), 2);
    cluster->Reset();
    EXPECT_EQ(cluster->GetControlPointIndices(), nullptr);
    EXPECT_EQ(cluster->GetControlPointWeights(), nullptr);
    EXPECT_EQ(cluster->GetLinkMode(), FbxCluster::eAdditive);
    EXPECT_STREQ(cluster->GetUserData(), "");
}

TEST_F(Deformers, SkinCopyBringsNewClusters) {
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    // Accuracy 10.0 and eBlend differ from the defaults of 50.0 and eRigid, so the copy can only
    // match by taking them over.
    skin->SetDeformAccuracy(10.0);
    skin->SetSkinningType(FbxSkin::eBlend);
    skin->SetControlPointIWCount(4);
    skin->AddCluster(MakeCluster(0.25));
    skin->AddCluster(MakeCluster(0.75));

    FbxSkin* copy = FbxSkin::Create(manager, "copy");
    copy->Copy(*skin);
    EXPECT_STREQ(copy->GetName(), "skin");
    EXPECT_EQ(copy->GetDeformAccuracy(), 10.0);
    EXPECT_EQ(copy->GetSkinningType(), FbxSkin::eBlend);
    EXPECT_EQ(copy->GetControlPointIndicesCount(), 0); // the skin's own arrays stay
    ASSERT_EQ(copy->GetClusterCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const FbxCluster* from = skin->GetCluster(i);
        const FbxCluster* to = copy->GetCluster(i);
        EXPECT_NE(to, from);
        EXPECT_STREQ(to->GetName(), "cluster");
        EXPECT_EQ(to->GetControlPointIndicesCount(), 2);
        EXPECT_EQ(to->GetControlPointIndices()[1], 7);
        EXPECT_EQ(to->GetControlPointWeights()[1], from->GetControlPointWeights()[1]);
        EXPECT_TRUE(SameValues(to->GetTransformLinkMatrix(), from->GetTransformLinkMatrix()));
        EXPECT_EQ(to->GetLinkMode(), FbxCluster::eTotalOne);
        EXPECT_STREQ(to->GetUserDataID(), "id");
    }
    EXPECT_EQ(copy->GetCluster(2), nullptr);
    EXPECT_EQ(copy->GetCluster(-1), nullptr);
    // Copying onto itself must neither drop nor double the clusters, so the count stays at 2 and
    // does not become 0 or 4.
    copy->Copy(*copy);
    EXPECT_EQ(copy->GetClusterCount(), 2);
}

TEST_F(Deformers, GeometriesFindDeformersByType) {
    FbxGeometry* geometry = FbxGeometry::Create(manager, "geometry");
    FbxSkin* skin1 = FbxSkin::Create(manager, "skin1");
    FbxDeformer* other = FbxDeformer::Create(manager, "other");
    FbxSkin* skin2 = FbxSkin::Create(manager, "skin2");
    EXPECT_EQ(geometry->AddDeformer(skin1), 0);
    EXPECT_EQ(geometry->AddDeformer(other), 1);
    EXPECT_EQ(geometry->AddDeformer(skin2), 2);
    EXPECT_EQ(geometry->AddDeformer(nullptr), -1);
    // A cluster connected straight to the geometry is no deformer.
    geometry->ConnectSrcObject(FbxCluster::Create(manager, "stray"));

    // eUnknown matches deformers of any type, which gives 3 here instead of only the plain one.
    EXPECT_EQ(geometry->GetDeformerCountOfType(FbxDeformer::eUnknown), 3);
    EXPECT_EQ(geometry->GetDeformerCountOfType(FbxDeformer::eSkin), 2);
    EXPECT_EQ(geometry->GetDeformerCountOfType(FbxDeformer::eBlendShape), 0);

    FbxStatus status;
    // The status starts as a failure so that the success check proves the lookup wrote to it.
    status.SetCode(FbxStatus::eFailure);
    // The index counts only deformers of the asked type: skin2 is number 2 in the geometry but
    // number 1 among the skins.
    EXPECT_EQ(geometry->GetDeformer(1, FbxDeformer::eSkin, &status), skin2);
    EXPECT_EQ(status.GetCode(), FbxStatus::eSuccess);
    EXPECT_EQ(geometry->GetDeformer(2, FbxDeformer::eSkin, &status), nullptr);
    EXPECT_EQ(status.GetCode(), FbxStatus::eFailure);
    EXPECT_STREQ(status.GetErrorString(), "Cannot retrieve deformer");
    EXPECT_EQ(geometry->GetDeformer(-1, FbxDeformer::eSkin, &status), nullptr);
    EXPECT_EQ(status.GetCode(), FbxStatus::eFailure);

    EXPECT_EQ(geometry->GetDeformer(1, FbxDeformer::eUnknown, &status), other);
    EXPECT_EQ(status.GetCode(), FbxStatus::eSuccess);
    // Lookup without a type reports eIndexOutOfRange for an index past the end, where the typed
    // lookup reports eFailure.
    EXPECT_EQ(geometry->GetDeformerAt(3, &status), nullptr);
    EXPECT_EQ(status.GetCode(), FbxStatus::eIndexOutOfRange);
    EXPECT_EQ(geometry->GetDeformer(3, &status), nullptr);
    EXPECT_EQ(status.GetCode(), FbxStatus::eIndexOutOfRange);
    EXPECT_EQ(geometry->GetDeformerAt(0), skin1);
    EXPECT_EQ(geometry->GetDeformer(0, FbxDeformer::eSkin), skin1);
}

TEST_F(Deformers, GeometryCopyReplacesDeformersByClones) {
    FbxGeometry* source = FbxGeometry::Create(manager, "source");
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    // The weights differ so that the check on cluster 2 further down, which expects 0.3, also
    // proves that the order is kept.
    for (double weight : {0.1, 0.2, 0.3})
        skin->AddCluster(MakeCluster(weight));
    source->AddDeformer(skin);

    FbxGeometry* target = FbxGeometry::Create(manager, "target");
    // The target starts with two skins; a copy that added instead of replacing would end with
    // three deformers, not one.
    FbxSkin* old1 = FbxSkin::Create(manager, "old1");
    old1->AddCluster(MakeCluster(0.9));
    target->AddDeformer(old1);
    target->AddDeformer(FbxSkin::Create(manager, "old2"));

    target->Copy(*source);
    ASSERT_EQ(target->GetDeformerCount(), 1);
    FbxSkin* cloned = FbxCast<FbxSkin>(target->GetDeformerAt(0));
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, skin);
    EXPECT_STREQ(cloned->GetName(), "skin");
    ASSERT_EQ(cloned->GetClusterCount(), 3);
    EXPECT_NE(cloned->GetCluster(0), skin->GetCluster(0));
    EXPECT_EQ(cloned->GetCluster(2)->GetControlPointWeights()[1], 0.3);
    EXPECT_EQ(source->GetDeformerAt(0), skin); // the source keeps its own
}

TEST_F(Deformers, DestroyingAGeometryTakesItsDeformersAndClusters) {
    FbxGeometry* geometry = FbxGeometry::Create(manager, "geometry");
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    skin->AddCluster(FbxCluster::Create(manager, "cluster"));
    geometry->AddDeformer(skin);
    // GetInstanceRef counts the live objects of a class. The ids are static, so the expected sum
    // of 2, one cluster and one skin, holds only if the objects of earlier tests are gone by now.
    const int before = FbxCluster::ClassId.GetInstanceRef() + FbxSkin::ClassId.GetInstanceRef();
    ASSERT_EQ(before, 2);
    geometry->Destroy();
    EXPECT_EQ(FbxCluster::ClassId.GetInstanceRef() + FbxSkin::ClassId.GetInstanceRef(), 0);
}

TEST_F(Deformers, PivotIsCopiedOnlyWhenItMatters) {
    FbxGeometry* source = FbxGeometry::Create(manager, "source");
    FbxGeometry* target = FbxGeometry::Create(manager, "target");
    EXPECT_EQ(source->GetPivot(), nullptr);
    source->SetPivot(FbxAMatrix());
    target->Copy(*source);
    EXPECT_EQ(target->GetPivot(), nullptr); // an identity pivot is not taken

    FbxAMatrix nudged;
    // An offset this small must still count as different from the identity, or Copy would skip the
    // pivot.
    nudged[2][1] = 1e-5;
    source->SetPivot(nudged);
    target->Copy(*source);
    ASSERT_NE(target->GetPivot(), nullptr);
    EXPECT_EQ((*target->GetPivot())[2][1], 1e-5);

    FbxGeometry* plain = FbxGeometry::Create(manager, "plain");
    target->Copy(*plain); // a pivot of its own becomes the identity
    ASSERT_NE(target->GetPivot(), nullptr);
    EXPECT_TRUE(target->GetPivot()->IsIdentity(0.0));
}

TEST(GeometryShapeNames, PropertyNames) {
    // The suffix is added once: a name that already ends with it comes back unchanged, and an
    // empty name yields the suffix alone.
    EXPECT_EQ(FbxGeometry::GetShapePropertyName("Smile"), "Smile (Shape)");
    EXPECT_EQ(FbxGeometry::GetShapePropertyName("Smile (Shape)"), "Smile (Shape)");
    EXPECT_EQ(FbxGeometry::GetShapePropertyName(""), " (Shape)");
    // Numbers start at 1 and are padded to two digits, so index 0 gives 01 and 123 gives 124; a
    // negative index gives an empty name.
    EXPECT_EQ(FbxGeometry::GetDefaultShapePropertyName(0), "Shape 01 (Shape)");
    EXPECT_EQ(FbxGeometry::GetDefaultShapePropertyName(123), "Shape 124 (Shape)");
    EXPECT_EQ(FbxGeometry::GetDefaultShapePropertyName(-1), "");
}

namespace {

FbxProperty Animatable(FbxGeometry* geometry, const FbxDataType& type, const char* name) {
    FbxProperty property = FbxProperty::CreateInObject(geometry, type, name);
    property.ModifyFlag(FbxPropertyFlags::eAnimatable, true);
    return property;
}

// A blend shape on the geometry with one channel per list of target names.
FbxBlendShape* AddBlendShape(FbxGeometry* geometry, std::initializer_list<std::vector<const char*>> channels) {
    FbxManager* manager = geometry->GetFbxManager();
    FbxBlendShape* blendShape = FbxBlendShape::Create(manager, "blend");
    geometry->AddDeformer(blendShape);
    // Channels and targets are connected in list order, which gives the shapes the indices that
    // the curve tests rely on.
    for (const std::vector<const char*>& targets : channels) {
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::Create(manager, "channel");
        blendShape->ConnectSrcObject(channel);
        for (const char* target : targets)
            channel->AddTargetShape(FbxShape::Create(manager, target));
    }
    return blendShape;
}

} // namespace

TEST_F(Deformers, ShapesAreCountedOverEveryBlendShapeAndChannel) {
    FbxGeometry* geometry = FbxMesh::Create(manager, "mesh");
    EXPECT_EQ(geometry->GetShapeCount(), 0);
    geometry->AddDeformer(FbxSkin::Create(manager, "skin"));
    // The empty list makes a channel without targets, which adds nothing: 2 + 0 + 1 here and 1 in
    // the second blend shape give 4.
    AddBlendShape(geometry, {{"a", "b"}, {}, {"c"}});
    AddBlendShape(geometry, {{"d"}});
    EXPECT_EQ(geometry->GetShapeCount(), 4);
    // The range runs one step past both ends, so out-of-range lists must come back empty as well
    // as the valid ones.
    for (int list = -1; list <= FbxGeometry::kLegacyShapeNameListCount; ++list)
        EXPECT_TRUE(geometry->GetLegacyShapeNames(list).empty()) << list;
}

TEST_F(Deformers, LegacyShapeCurvesMoveToTheShapesOwnProperty) {
    struct Case {
        const char* what;
        bool mesh;
        bool onNode;
        const char* legacyName;
        bool vectorLegacy; // a legacy property of another channel count
        bool moved;        // the shape's curve node gets the legacy curve
        bool legacyGone;   // the legacy curve node is destroyed
    };
    // The shapes made below are Frown at index 0 and Smile at index 1. By the default naming,
    // "Shape 02 (Shape)" is therefore a legacy name of Smile and its curve moves, while "Shape 01
    // (Shape)" belongs to Frown and stays where it is, as only Smile has a property here.
    const Case cases[] = {
        {"suffixed name", false, true, "Smile (Shape)", false, true, true},
        {"numbered name", false, true, "Shape 02 (Shape)", false, true, true},
        {"other channel count", false, true, "Smile (Shape)", true, false, true},
        {"a mesh keeps its curves", true, true, "Smile (Shape)", false, false, false},
        {"outside a node", false, false, "Smile (Shape)", false, false, false},
        {"a number of another shape", false, true, "Shape 01 (Shape)", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cast gives both branches of the conditional one type, since a mesh and a nurbs
        // pointer do not convert to each other.
        FbxGeometry* geometry = c.mesh ? static_cast<FbxGeometry*>(FbxMesh::Create(manager, "mesh"))
                                       : FbxNurbs::Create(manager, "nurbs");
        if (c.onNode)
            FbxNode::Create(manager, "node")->SetNodeAttribute(geometry);
        AddBlendShape(geometry, {{"Frown"}, {"Smile"}});
        FbxAnimLayer* layer = FbxAnimLayer::CreateInObject(FbxScene::Create(manager, "scene"), "layer");
        FbxProperty shape = Animatable(geometry, FbxNumberDT, "Smile");
        FbxProperty legacy = Animatable(geometry, c.vectorLegacy ? FbxVectorDT : FbxNumberDT, c.legacyName);
        // Passing true creates the curve node when there is none. Only the legacy node gets a
        // curve before the repair, so a count of 1 on the target means the curve came across.
        FbxAnimCurveNode* target = shape.GetCurveNode(layer, true);
        FbxAnimCurveNode* source = legacy.GetCurveNode(layer, true);
        ASSERT_TRUE(target && source);
        FbxAnimCurve* curve = source->CreateCurve(source->GetName(), 0);
        ASSERT_NE(curve, nullptr);

        geometry->ReconnectAllShapeCurves(layer);
        EXPECT_EQ(target->GetCurveCount(0), c.moved ? 1 : 0);
        if (c.moved) {
            // The pointer must be the same: the curve itself moves and is not cloned.
            EXPECT_EQ(target->GetCurve(0), curve);
        }
        // Passing false looks without creating; with true the check would make the node it asks
        // about.
        EXPECT_EQ(legacy.GetCurveNode(layer, false) == nullptr, c.legacyGone);
    }
}

TEST_F(Deformers, OneShapesCurvesAreRepairedByItsIndex) {
    FbxGeometry* geometry = FbxNurbs::Create(manager, "nurbs");
    // Both shapes sit in one channel here, so the index has to count targets within a channel:
    // Frown is 0 and Smile is 1.
    AddBlendShape(geometry, {{"Frown", "Smile"}});
    FbxAnimLayer* layer = FbxAnimLayer::CreateInObject(FbxScene::Create(manager, "scene"), "layer");
    FbxAnimCurveNode* target = Animatable(geometry, FbxNumberDT, "Smile").GetCurveNode(layer, true);
    FbxProperty legacy = Animatable(geometry, FbxNumberDT, "Smile (Shape)");
    FbxAnimCurveNode* source = legacy.GetCurveNode(layer, true);
    ASSERT_TRUE(target && source);
    source->CreateCurve(source->GetName(), 0);
    // Without a layer, for an index past the shapes or for the other shape: nothing.
    geometry->ReconnectShapeCurves(nullptr, 1);
    // Index 1 is the last shape, so 2 is past the end, and 0 is Frown, whose legacy names do not
    // match this property.
    geometry->ReconnectShapeCurves(layer, 2);
    geometry->ReconnectShapeCurves(layer, 0);
    EXPECT_EQ(target->GetCurveCount(0), 0);
    ASSERT_NE(legacy.GetCurveNode(layer, false), nullptr);
    // The repair of one shape needs no node.
    geometry->ReconnectShapeCurves(layer, 1);
    EXPECT_EQ(target->GetCurveCount(0), 1);
    EXPECT_EQ(legacy.GetCurveNode(layer, false), nullptr);
}
