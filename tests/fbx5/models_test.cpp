// Models of 5.x files: their node fields, node attributes, user
// properties, limits, pivots and channel defaults, and the "Properties"
// blocks that fill properties an object already has.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fbx/animation/anim_curve_node.h"
#include "fbx/core/property_page.h"
#include "fbx/geometry/mesh.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/limits_utilities.h"
#include "fbx/scene/marker.h"
#include "fbx/scene/null.h"
#include "fbx/scene/skeleton.h"
#include "tests/fbx5/fbx5_test_files.h"

using namespace fbx;
using namespace fbx::test5;

namespace {

// Reads one old-layout model "Cube" with the fields.
struct OneModel : SceneRead {
    // Hides SceneRead::Read, which is called by its qualified name below. A failed read is
    // recorded with EXPECT, so the lookup still runs and the result can be null; callers assert on
    // the node before they use it.
    FbxNode* Read(std::vector<Record> fields, Encoding encoding, int version = 232) {
        EXPECT_TRUE(
            SceneRead::Read(WriteFile("model", {OldModel("Cube", std::move(fields), version)}, encoding)))
            << Status().GetErrorString();
        return Node("Cube");
    }
};

// Compares x, y and z with an absolute tolerance of 1e-9. The fourth component is left out, so
// vectors widened from three doubles can be compared whatever w they got.
bool Near(const FbxVector4& a, const FbxVector4& b) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-9)
            return false;
    return true;
}

} // namespace

TEST(Fbx5Models, NodeFieldsOfTheModelBlock) {
    // One model block and the node state expected after reading it. The field visible is checked
    // twice, against Show and against Visibility, because both must follow the one "Hidden" field.
    struct Case {
        const char* what;
        std::vector<Record> fields;
        int version;
        bool oldModel, visible;
        int shading, culling;
    };
    // Versions 231 and 232 sit on either side of the limit for an old model. "Hidden" hides the
    // node when it says "true"; "Yes" leaves it visible. An unknown shading letter such as Z gives
    // 0, the same as no "Shading" field.
    const Case cases[] = {
        {"version 231", {}, 231, true, true, 0, 0},
        {"version 232", {}, 232, false, true, 0, 0},
        {"hidden", {{"Hidden", {S("true")}}}, 232, false, false, 0, 0},
        {"not hidden", {{"Hidden", {S("Yes")}}}, 232, false, true, 0, 0},
        {"shading W", {{"Shading", {Value::Char('W')}}}, 232, false, true, 1, 0},
        {"shading U", {{"Shading", {Value::Char('U')}}}, 232, false, true, 5, 0},
        {"shading Z", {{"Shading", {Value::Char('Z')}}}, 232, false, true, 0, 0},
        {"culling", {{"Culling", {S("CullingOnCW")}}}, 232, false, true, 0, 2},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + ", " + Name(encoding);
            // A fresh scene for each row and encoding, so nothing set by an earlier row can make a
            // later one pass.
            OneModel run;
            FbxNode* node = run.Read(c.fields, encoding, c.version);
            ASSERT_NE(node, nullptr) << what;
            EXPECT_EQ(node->IsOldModel(), c.oldModel) << what;
            EXPECT_EQ(node->Show.Get<FbxBool>(), c.visible) << what;
            // Visibility is a double, not a bool, so hidden is expected as 0.0 and visible as 1.0.
            EXPECT_EQ(node->Visibility.Get<FbxDouble>(), c.visible ? 1.0 : 0.0) << what;
            EXPECT_EQ(node->GetShadingMode(), c.shading) << what;
            EXPECT_EQ(node->GetCulling(), c.culling) << what;
        }
    // A missing version counts as 100.
    SceneRead run;
    // Built with Block and an empty field list, not with OldModel, which takes a version. Counted
    // as 100, the model falls below 232 and must be reported as old.
    Record model = Block("Model", {S("Model::Cube")}, {});
    ASSERT_TRUE(run.Read(WriteFile("model", {model}, Encoding::Ascii)));
    EXPECT_TRUE(run.Node("Cube")->IsOldModel());
}

TEST(Fbx5Models, TheTypeFieldChoosesTheAttribute) {
    struct Case {
        const char* what;
        std::vector<Record> fields;
        const FbxClassId* classId; // null: no attribute
    };
    // A missing "Type" gives a mesh, the same as "Mesh", while a type that is not known gives no
    // attribute at all. The node itself must exist in both cases.
    const Case cases[] = {
        {"no type", {}, &FbxMesh::ClassId},
        {"mesh", {{"Type", {S("Mesh")}}}, &FbxMesh::ClassId},
        {"null", {{"Type", {S("Null")}}}, &FbxNull::ClassId},
        {"limb node", {{"Type", {S("LimbNode")}}, {"Size", {D(0.5)}}}, &FbxSkeleton::ClassId},
        {"camera", {{"Type", {S("Camera")}}}, &FbxCamera::ClassId},
        {"unknown", {{"Type", {S("Teapot")}}}, nullptr},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + ", " + Name(encoding);
            OneModel run;
            FbxNode* node = run.Read(c.fields, encoding);
            ASSERT_NE(node, nullptr) << what;
            const FbxNodeAttribute* attribute = node->GetNodeAttribute();
            // The unknown type has no class to compare with. The loop has to go on here, because
            // the check at the end dereferences classId.
            if (!c.classId) {
                EXPECT_EQ(attribute, nullptr) << what;
                continue;
            }
            ASSERT_NE(attribute, nullptr) << what;
            // Comparing class ids asks for the exact class; a successful cast would also accept a
            // class derived from it.
            EXPECT_EQ(attribute->GetClassId(), *c.classId) << what;
        }
}

TEST(Fbx5Models, SkeletonsAndMarkersTakeTheirKindsAndSizes) {
    // kind holds a value of one of two enums, and the class of the attribute that was read decides
    // which one it is compared with. For both lengths -1 stands for a property that the attribute
    // must not have.
    struct Case {
        const char* type;
        std::vector<Record> fields;
        int kind;    // skeleton or marker type
        double size; // -1: no "Size"
        double limbLength;
    };
    // Where "Size" stands matters. In the "Properties" block it is taken as it is, so 3 stays 3
    // for Root; directly in the model block of a LimbNode it is scaled by 100, so 0.5 becomes 50.
    // "LimbLength" directly in the block is not scaled: 2 stays 2.
    const Case cases[] = {
        {"Root", {Block("Properties", {}, {{"Size", {D(3)}}})}, FbxSkeleton::eRoot, 3, -1},
        {"Limb", {{"LimbLength", {D(2)}}, Block("Properties", {}, {{"Size", {D(4)}}})}, FbxSkeleton::eLimb, 4, 2},
        {"LimbNode", {{"Size", {D(0.5)}}}, FbxSkeleton::eLimbNode, 50, -1},
        {"Effector", {}, FbxSkeleton::eEffector, -1, -1},
        {"OpticalMarker", {}, FbxMarker::eOptical, -1, -1},
        {"IKEffector", {}, FbxMarker::eEffectorIK, -1, -1},
        {"FKEffector", {}, FbxMarker::eEffectorFK, -1, -1},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.type) + ", " + Name(encoding));
            // A copy, since the row is const and is read again for the next encoding. The type is
            // put in front of the row's own fields.
            std::vector<Record> fields = c.fields;
            fields.insert(fields.begin(), Record{"Type", {S(c.type)}});
            OneModel run;
            FbxNode* node = run.Read(fields, encoding);
            ASSERT_NE(node, nullptr);
            const FbxNodeAttribute* attribute = node->GetNodeAttribute();
            ASSERT_NE(attribute, nullptr);
            // The cast gives null for an attribute that is not a skeleton, which sends the optical
            // marker and the two FK and IK effectors to the marker branch. The plain "Effector" is
            // a skeleton type and stays here.
            if (const FbxSkeleton* skeleton = FbxCast<FbxSkeleton>(attribute)) {
                EXPECT_EQ(skeleton->GetSkeletonType(), c.kind);
            } else {
                EXPECT_EQ(FbxCast<FbxMarker>(attribute)->GetType(), c.kind);
            }
            // Looked up by name because this property is not there for each type. An invalid
            // property is turned into -1, so one comparison covers both a wrong value and a
            // property that should be absent.
            const FbxProperty size = attribute->FindProperty("Size");
            EXPECT_EQ(size.IsValid() ? size.Get<FbxDouble>() : -1.0, c.size);
            const FbxProperty length = attribute->FindProperty("LimbLength");
            EXPECT_EQ(length.IsValid() ? length.Get<FbxDouble>() : -1.0, c.limbLength);
        }

    // In the later layout the same "Properties" block still fills the node.
    const Record joint = Object("Model", "Joint", "",
                                {{"Version", {I(232)}},
                                 {"Type", {S("LimbNode")}},
                                 Block("Properties", {},
                                       {{"Version", {I(100)}},
                                        {"Size", {D(5)}},
                                        {"Color", Doubles({0, 1, 0})},
                                        {"RotationPivot", Doubles({1, 2, 3})},
                                        {"RotationActive", {I(1)}}})});
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        ASSERT_TRUE(run.Read(WriteFile("joint",
                                       LaterLayout({"Model"}, {joint},
                                                   {Connections({Connect({"OO", "Model::Joint", "Model::Scene"})})}),
                                       encoding)))
            << Name(encoding);
        FbxNode* node = run.Node("Joint");
        ASSERT_NE(node, nullptr) << Name(encoding);
        // One block feeds two objects: the pivot goes to the node, while size and color go to its
        // skeleton.
        EXPECT_TRUE(Near(node->GetRotationPivot(FbxNode::eSourcePivot), FbxVector4(1, 2, 3))) << Name(encoding);
        const FbxSkeleton* skeleton = FbxCast<FbxSkeleton>(node->GetNodeAttribute());
        ASSERT_NE(skeleton, nullptr) << Name(encoding);
        // This joint is a LimbNode too, but its size stands in the "Properties" block, so 5 must
        // come out as 5 and not as 500.
        EXPECT_EQ(skeleton->FindProperty("Size").Get<FbxDouble>(), 5.0) << Name(encoding);
        EXPECT_EQ(skeleton->Color.Get<FbxDouble3>()[1], 1.0) << Name(encoding);
    }
}

TEST(Fbx5Models, UserPropertiesOfTheOldLayout) {
    // Writes the name, type and label that each user property has, then the records particular to
    // it. The list is taken by value so that its records can be moved out.
    auto user = [](const char* name, const char* type, std::vector<Record> more) {
        std::vector<Record> fields = {{"Name", {S(name)}}, {"Type", {S(type)}}, {"Label", {S("label")}}};
        for (Record& r : more)
            fields.push_back(std::move(r));
        return Block("UserProperty", {}, fields);
    };
    // The fractions are sums of powers of two, such as 2.5 and 0.25, so they survive the text
    // encoding exactly and can be compared with EXPECT_EQ. "Count" has neither a value nor limits,
    // to show that the property is created all the same.
    const std::vector<Record> fields = {
        user("Speed", "Number", {{"Value", {D(2.5)}}, {"Min", {D(0)}}, {"Max", {D(10)}}}),
        user("Dir", "Vector", {{"Value", Doubles({1, 2, 3})}}),
        user("Tint", "Color", {{"Value", Doubles({0.5, 0.25, 1})}}),
        user("On", "Bool", {{"Value", {I(1)}}}),
        user("Count", "Integer", {}),
    };
    for (Encoding encoding : kEncodings) {
        OneModel run;
        FbxNode* node = run.Read(fields, encoding);
        ASSERT_NE(node, nullptr);
        // The name in the scene is the file's name with the type in brackets: "Speed" of type
        // "Number" is found as "Speed (Number)". The second argument asks for a case-sensitive
        // match.
        const FbxProperty speed = node->FindProperty("Speed (Number)", true);
        ASSERT_TRUE(speed.IsValid()) << Name(encoding);
        EXPECT_EQ(speed.Get<FbxDouble>(), 2.5) << Name(encoding);
        EXPECT_EQ(speed.GetMinLimit(), 0.0) << Name(encoding);
        EXPECT_EQ(speed.GetMaxLimit(), 10.0) << Name(encoding);
        EXPECT_TRUE(speed.GetFlag(FbxPropertyFlags::eUserDefined)) << Name(encoding);
        EXPECT_TRUE(speed.GetFlag(FbxPropertyFlags::eAnimatable)) << Name(encoding);
        // A vector is the exception to the naming: it keeps its bare name, without a type in
        // brackets.
        const FbxProperty dir = node->FindProperty("Dir", true);
        ASSERT_TRUE(dir.IsValid()) << Name(encoding);
        EXPECT_EQ(dir.Get<FbxDouble3>()[2], 3.0) << Name(encoding);
        const FbxProperty tint = node->FindProperty("Tint (Color)", true);
        ASSERT_TRUE(tint.IsValid()) << Name(encoding);
        EXPECT_EQ(tint.Get<FbxDouble3>()[1], 0.25) << Name(encoding);
        EXPECT_TRUE(node->FindProperty("On (Bool)", true).Get<FbxBool>()) << Name(encoding);
        const FbxProperty count = node->FindProperty("Count (Integer)", true);
        ASSERT_TRUE(count.IsValid()) << Name(encoding);
        // Without "Min" and "Max" the limits are the widest there are.
        EXPECT_TRUE(count.HasMinLimit() && count.HasMaxLimit()) << Name(encoding);
    }
}

TEST(Fbx5Models, LimitsAndPivotsOfTheOldLayout) {
    // Each value is written for a single axis, so the axes left out show their defaults:
    // "TXDefault" 1 gives a translation of (1, 0, 0), and "RZDefault" 45 gives a pre-rotation of
    // (0, 0, 45). "RXAxis" 10 gives a post-rotation of (10, 0, 0).
    const std::vector<Record> fields = {
        Block("Limits", {},
              {{"RAuto", {I(0)}},
               {"TEnable", {I(1)}},
               {"TXDefault", {D(1)}},
               {"RZDefault", {D(45)}},
               {"RType", {I(0)}},
               {"RXAxis", {D(10)}}}),
        Block("Pivots", {},
              {Block("Package", {}, {{"PivotEnabled", {I(1)}}, {"RotationPivot", Doubles({1, 2, 3})}}),
               Block("File", {}, {{"PivotEnabled", {I(0)}}, {"ScalingPivot", Doubles({4, 5, 6})}})}),
    };
    for (Encoding encoding : kEncodings) {
        OneModel run;
        FbxNode* node = run.Read(fields, encoding);
        ASSERT_NE(node, nullptr);
        // Works on the node it is given, so it is made after the read has filled that node.
        FbxLimitsUtilities limits(node);
        EXPECT_TRUE(Near(limits.GetMin(FbxLimitsUtilities::eTranslation), FbxVector4(1, 0, 0)))
            << Name(encoding);
        // Scaling without defaults: (1, 1, 1), and as the maximum too.
        EXPECT_TRUE(Near(limits.GetMin(FbxLimitsUtilities::eScaling), FbxVector4(1, 1, 1))) << Name(encoding);
        EXPECT_TRUE(Near(limits.GetMax(FbxLimitsUtilities::eScaling), FbxVector4(1, 1, 1))) << Name(encoding);
        EXPECT_TRUE(Near(node->GetPreRotation(FbxNode::eSourcePivot), FbxVector4(0, 0, 45)))
            << Name(encoding);
        EXPECT_TRUE(Near(node->GetPostRotation(FbxNode::eSourcePivot), FbxVector4(10, 0, 0)))
            << Name(encoding);
        EXPECT_TRUE(node->GetRotationSpaceForLimitOnly(FbxNode::eSourcePivot)) << Name(encoding);
        // The rotation order is 6 here and not 0, although "RType" in the file is 0.
        EXPECT_EQ(node->GetRotationOrder(FbxNode::eSourcePivot), 6) << Name(encoding);
        // The state runs opposite to the file's flag: "PivotEnabled" 1 in "Package" gives 0 on the
        // source set, and "PivotEnabled" 0 in "File" gives 1 on the destination set.
        EXPECT_EQ(node->GetPivotState(FbxNode::eSourcePivot), 0) << Name(encoding);
        EXPECT_EQ(node->GetPivotState(FbxNode::eDestinationPivot), 1) << Name(encoding);
        EXPECT_TRUE(Near(node->GetRotationPivot(FbxNode::eSourcePivot), FbxVector4(1, 2, 3)))
            << Name(encoding);
        // "Package" fills the source pivot set and "File" the destination set. A pivot is read
        // even when its block is not enabled, as this one shows.
        EXPECT_TRUE(Near(node->GetScalingPivot(FbxNode::eDestinationPivot), FbxVector4(4, 5, 6)))
            << Name(encoding);
    }
}

TEST(Fbx5Models, ChannelsOfTheModelBlockGiveTheTransformDefaults) {
    for (Encoding encoding : kEncodings) {
        OneModel run;
        // The three lists are translation, rotation and scaling. Their values differ, so channels
        // that were mixed up would show in the checks below.
        FbxNode* node = run.Read({TransformChannels({1, 2, 3}, {10, 20, 30}, {2, 2, 2})}, encoding);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(Near(FbxVector4(node->LclTranslation.Get<FbxDouble3>()), FbxVector4(1, 2, 3)))
            << Name(encoding);
        EXPECT_TRUE(Near(FbxVector4(node->LclRotation.Get<FbxDouble3>()), FbxVector4(10, 20, 30)))
            << Name(encoding);
        EXPECT_TRUE(Near(FbxVector4(node->LclScaling.Get<FbxDouble3>()), FbxVector4(2, 2, 2)))
            << Name(encoding);
        // Only defaults: nothing is animated.
        EXPECT_EQ(run.scene->GetSrcObjectCount<FbxAnimCurveNode>(), 0) << Name(encoding);
    }
}

TEST(Fbx5Models, PropertyBlocksFillThePropertiesAnObjectHas) {
    // A later-layout model: its own properties, then its attribute's; an
    // animatable property takes no value from the block.
    const auto model = [](int version) {
        // Names a pivot that belongs to the node, a color that belongs to its attribute and a
        // property that neither has. The unknown name must be passed over without failing the
        // read.
        return Object("Model", "Cube", "",
                      {{"Version", {I(232)}},
                       Block("Properties", {},
                             {{"Version", {I(version)}},
                              {"RotationPivot", Doubles({1, 2, 3})},
                              {"RotationActive", {I(1)}},
                              {"Lcl Translation", Doubles({7, 7, 7})},
                              {"Color", Doubles({0.5, 0.5, 0.5})},
                              {"NoSuchProperty", {I(3)}}})});
    };
    for (Encoding encoding : kEncodings)
        for (const int version : {100, 99}) {
            const std::string what = std::string(Name(encoding)) + " version " + std::to_string(version);
            SceneRead run;
            ASSERT_TRUE(run.Read(
                WriteFile("properties",
                          LaterLayout({"Model"}, {model(version)},
                                      {Connections({Connect({"OO", "Model::Cube", "Model::Scene"})})}),
                          encoding)))
                << what;
            FbxNode* node = run.Node("Cube");
            ASSERT_NE(node, nullptr) << what;
            // 100 is the lowest block version that is read. At 99 the whole block is ignored, so
            // the pivot and color checks must come out the other way round, while the model itself
            // is still read.
            const bool read = version >= 100;
            // The node's pivot sets follow the pivot properties.
            EXPECT_EQ(Near(node->GetRotationPivot(FbxNode::eSourcePivot), FbxVector4(1, 2, 3)), read) << what;
            // Stays 0 for both versions, for different reasons: at 100 the translation is
            // animatable and the 7 is not taken, at 99 the block is not read at all.
            EXPECT_EQ(node->LclTranslation.Get<FbxDouble3>()[0], 0.0) << what;
            ASSERT_NE(node->GetNodeAttribute(), nullptr) << what;
            // Compares two truth values, so one line serves both versions. For version 99 this
            // relies on the attribute's default red not being 0.5.
            EXPECT_EQ(node->GetNodeAttribute()->Color.Get<FbxDouble3>()[0] == 0.5, read) << what;
        }
}
