// Models and node attributes: a node's own fields, the class each attribute
// sub-type makes, and the attribute fields older files keep outside their
// properties.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fbx/core/path_utils.h"
#include "fbx/scene/anim_evaluator.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/camera_switcher.h"
#include "fbx/scene/light.h"
#include "fbx/scene/marker.h"
#include "fbx/scene/node.h"
#include "fbx/scene/node_attribute_kinds.h"
#include "fbx/scene/null.h"
#include "fbx/scene/skeleton.h"
#include "tests/fbx7/fbx7_helpers.h"

using namespace fbx;
using namespace fbx7test;

namespace {

// The record's name is fixed to "attribute", so tests can tell records apart only by id and
// sub-type. The children are taken by value and moved on, which lets a caller pass a braced list
// without a second copy.
Record Attribute(int64_t id, const char* subType, std::vector<Record> children = {}) {
    return Object("NodeAttribute", id, "attribute", subType, std::move(children));
}

// The object is used without a null check, so a test must know that it was read before asking for
// a value. The property is found by name at run time, which also reaches properties with no member
// in the class.
double DoubleOf(const FbxObject* object, const char* name) {
    return object->FindProperty(name).Get<FbxDouble>();
}

} // namespace

// The fields stand as direct children of the "Model" record, beside any property block, and each
// case is written and read back in each encoding.
TEST(Fbx7Models, NodeFieldsOutsideTheProperties) {
    // The first member is what goes into the file, the other three what the node must report after
    // reading.
    struct Case {
        std::vector<Record> fields;
        bool oldModel;
        int shading;
        int culling;
    };
    // Versions 231 and 232 sit on either side of the old-model limit. The letters W, F, Y, T and U
    // give shading 1 to 5, and an absent or unknown letter gives 0. Culling names are matched by
    // case: "CullingOnCW" gives 2, but "cullingoncw" falls back to 0.
    const Case cases[] = {
        {{}, true, 0, 0}, // no version is version 100
        {{R("Version", {Value::I32(231)}), R("Shading", {Value::Char('W')})}, true, 1, 0},
        {{R("Version", {Value::I32(232)}), R("Shading", {Value::Char('F')}),
          R("Culling", {Value::String("CullingOnCW")})},
         false,
         2,
         2},
        {{R("Shading", {Value::Char('Y')}), R("Culling", {Value::String("CullingOnCCW")})}, true, 3, 1},
        {{R("Shading", {Value::Char('T')}), R("Culling", {Value::String("CullingOff")})}, true, 4, 0},
        {{R("Shading", {Value::Char('U')}), R("Culling", {Value::String("cullingoncw")})}, true, 5, 0},
        {{R("Shading", {Value::Char('Z')}), R("Culling", {Value::String("Other")})}, true, 0, 0},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            // Id 5 can serve again in each round because a new file is read every time.
            const ReadRecords read({Objects({Object("Model", 5, "node", "Null", c.fields)})}, encoding);
            ASSERT_TRUE(read.ok);
            const FbxNode* node = read->Node(5);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->IsOldModel(), c.oldModel) << Name(encoding);
            EXPECT_EQ(node->GetShadingMode(), c.shading);
            EXPECT_EQ(node->GetCulling(), c.culling);
        }
    // The six numbers all differ, so swapping the two rotations or shifting a component would
    // change a checked value: the third of the post rotation is 3, the first of the up rotation is
    // 4.
    const ReadRecords read(
        {Objects({Object("Model", 5, "node", "Null",
                         {R("PostTargetRotation", {Value::F64(1), Value::F64(2), Value::F64(3)}),
                          R("UpTargetRotation", {Value::F64(4), Value::F64(5), Value::F64(6)})})})},
        Encoding::Ascii);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read->Node(5)->GetPostTargetRotation()[2], 3.0);
    EXPECT_EQ(read->Node(5)->GetUpTargetRotation()[0], 4.0);
}

// The class is chosen by sub-type alone here: the records carry no fields or properties.
TEST(Fbx7Models, SubTypesChooseTheAttributeClass) {
    // The class is held by pointer to its static id, so the table refers to the id itself and is
    // compared through it when the case runs.
    struct Case {
        const char* subType;
        const FbxClassId* classId;
        int kind; // skeleton or marker type; -1 for other classes
    };
    // Four sub-types share FbxMarker and four share FbxSkeleton. For these the class id can't tell
    // the rows apart, so the kind column has to.
    const Case cases[] = {
        {"CachedEffect", &FbxCachedEffect::ClassId, -1},
        {"LodGroup", &FbxLODGroup::ClassId, -1},
        {"Null", &FbxNull::ClassId, -1},
        {"Light", &FbxLight::ClassId, -1},
        {"Camera", &FbxCamera::ClassId, -1},
        {"CameraStereo", &FbxCameraStereo::ClassId, -1},
        {"CameraSwitcher", &FbxCameraSwitcher::ClassId, -1},
        {"Optical", &FbxOpticalReference::ClassId, -1},
        {"Marker", &FbxMarker::ClassId, FbxMarker::eStandard},
        {"OpticalMarker", &FbxMarker::ClassId, FbxMarker::eOptical},
        {"IKEffector", &FbxMarker::ClassId, FbxMarker::eEffectorIK},
        {"FKEffector", &FbxMarker::ClassId, FbxMarker::eEffectorFK},
        {"Root", &FbxSkeleton::ClassId, FbxSkeleton::eRoot},
        {"Limb", &FbxSkeleton::ClassId, FbxSkeleton::eLimb},
        {"LimbNode", &FbxSkeleton::ClassId, FbxSkeleton::eLimbNode},
        {"Effector", &FbxSkeleton::ClassId, FbxSkeleton::eEffector},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            const ReadRecords read({Objects({Attribute(3, c.subType)})}, encoding);
            ASSERT_TRUE(read.ok);
            FbxObject* attribute = read->Object(3);
            ASSERT_NE(attribute, nullptr) << c.subType;
            // Class ids are compared for equality, not with Is(): a plain camera in place of a
            // stereo one, or the reverse, would fail.
            EXPECT_EQ(attribute->GetRuntimeClassId(), *c.classId) << c.subType << " " << Name(encoding);
            // FbxCast gives null for an object of another class, so the -1 in the other rows is
            // never compared.
            if (const FbxSkeleton* skeleton = FbxCast<FbxSkeleton>(attribute)) {
                EXPECT_EQ(skeleton->GetSkeletonType(), c.kind) << c.subType;
            }
            if (const FbxMarker* marker = FbxCast<FbxMarker>(attribute)) {
                EXPECT_EQ(marker->GetType(), c.kind) << c.subType;
            }
        }
}

// The two "Gizmo" records test whether the runtime class is shared. The third has a known
// sub-type, "Null", so if id 0 did make an object it would show up in the count of FbxNull
// objects.
TEST(Fbx7Models, UnknownSubTypesGetOneRuntimeClassAndIdZeroGetsNothing) {
    const ReadRecords read({Objects({Attribute(3, "Gizmo"), Attribute(4, "Gizmo"), Attribute(0, "Null")})},
                           Encoding::Binary);
    ASSERT_TRUE(read.ok);
    ASSERT_NE(read->Object(3), nullptr);
    // The runtime class name is the record's type token and its sub-type joined by an underscore.
    EXPECT_STREQ(read->Object(3)->GetRuntimeClassId().GetName(), "NodeAttribute_Gizmo");
    // The second record must find the class made for the first instead of registering another of
    // the same name.
    EXPECT_EQ(read->Object(4)->GetRuntimeClassId(), read->Object(3)->GetRuntimeClassId());
    // The new class descends from FbxNodeAttribute, so code that asks for node attributes in
    // general still finds such objects.
    EXPECT_TRUE(read->Object(3)->GetRuntimeClassId().Is(FbxNodeAttribute::ClassId));
    EXPECT_EQ(read->scene->GetSrcObjectCount<FbxNull>(), 0);
}

// Values come in two places: directly under the attribute record, or inside a nested "Properties"
// block, which is not the "Properties70" form. Both must end up in ordinary properties of the
// object.
TEST(Fbx7Models, OlderAttributeFieldsReachTheirProperties) {
    for (Encoding encoding : kEncodings) {
        // Object 2 uses both places at once: its length is a direct field, while size and colour
        // are in the nested block. Reading one place must not stop the other from being read.
        const ReadRecords read(
            {Objects(
                {Attribute(1, "LimbNode", {R("Size", {Value::F64(0.5)})}),
                 Attribute(2, "Limb",
                           {R("LimbLength", {Value::F64(3)}),
                            R("Properties", {},
                              {R("Size", {Value::F64(2)}),
                               R("Color", {Value::F64(0.1), Value::F64(0.2), Value::F64(0.3)})})}),
                 Attribute(3, "Null", {R("Properties", {}, {R("Size", {Value::F64(7)})})}),
                 Attribute(4, "Camera",
                           {R("Position", {Value::F64(1), Value::F64(2), Value::F64(3)}),
                            R("LookAt", {Value::F64(0), Value::F64(0), Value::F64(-1)}),
                            R("ShowAudio", {Value::I32(1)})}),
                 Attribute(5, "CameraSwitcher",
                           {R("CameraId", {Value::I32(2)}),
                            R("CameraIndexName", {Value::String("Model::Left"), Value::String("Right")})})})},
            encoding);
        ASSERT_TRUE(read.ok);
        // A limb node's direct "Size" field is scaled by 100, so 0.5 becomes 50. The nested sizes
        // of objects 2 and 3 are taken as they stand, 2 and 7.
        EXPECT_EQ(DoubleOf(read->Object(1), "Size"), 50.0) << Name(encoding);
        EXPECT_EQ(DoubleOf(read->Object(2), "LimbLength"), 3.0);
        EXPECT_EQ(DoubleOf(read->Object(2), "Size"), 2.0);
        // The comparison is exact, so the ASCII form has to carry enough digits for 0.3 to come
        // back as the same double.
        EXPECT_EQ(read->Object(2)->FindProperty("Color").Get<FbxDouble3>()[2], 0.3);
        EXPECT_EQ(DoubleOf(read->Object(3), "Size"), 7.0);

        const FbxCamera* camera = FbxCast<FbxCamera>(read->Object(4));
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->Position.Get<FbxDouble3>()[1], 2.0);
        // The "LookAt" field lands in the property called InterestPosition, so the two names have
        // to be mapped and not just matched.
        EXPECT_EQ(camera->InterestPosition.Get<FbxDouble3>()[2], -1.0);
        // The record has no field for this one, nor for the audio colour and the ortho zoom below.
        // Those three checks pin what a camera holds when the file says nothing.
        EXPECT_TRUE(camera->FindProperty("ShowInfoOnMoving").Get<FbxBool>());
        EXPECT_TRUE(camera->FindProperty("ShowAudio").Get<FbxBool>());
        EXPECT_EQ(camera->FindProperty("AudioColor").Get<FbxDouble3>()[1], 1.0);
        EXPECT_EQ(DoubleOf(camera, "OrthoZoom"), 1.0);

        const FbxCameraSwitcher* switcher = FbxCast<FbxCameraSwitcher>(read->Object(5));
        ASSERT_NE(switcher, nullptr);
        // The index is kept as read: 2 is accepted although the list has only names 0 and 1.
        EXPECT_EQ(switcher->GetDefaultCameraIndex(), 2);
        // One record with two values gives two names. The count is asserted first because the
        // names are then fetched by index.
        ASSERT_EQ(switcher->GetCameraNameCount(), 2);
        // The "Model::" prefix is cut from the first name; the second has none and stays as it is.
        EXPECT_STREQ(switcher->GetCameraName(0), "Left");
        EXPECT_STREQ(switcher->GetCameraName(1), "Right");
    }
}

// The plain marker gives its colour as one property of three numbers, the effector as three nested
// channels. Both are read back through the same "Color" property.
TEST(Fbx7Models, MarkersTakeTheirColourFromPropertiesOrChannels) {
    // Makes an inner channel: its name is the record's value, and its number sits one level deeper
    // in a "Default" child.
    auto channel = [](const char* name, double value) {
        return R("Channel", {Value::String(name)}, {R("Default", {Value::F64(value)})});
    };
    for (Encoding encoding : kEncodings) {
        // The effector's first channel, "Channel::Other", also has an X, with value 9. A reader
        // that took the first X it met would give red 9 instead of 0.25, so the channel's own name
        // has to be matched.
        const ReadRecords read(
            {Objects(
                {Attribute(1, "Marker",
                           {R("Properties", {},
                              {R("Look", {Value::I32(3)}), R("Size", {Value::F64(4)}),
                               R("Color", {Value::F64(1), Value::F64(0), Value::F64(0)}),
                               R("ShowLabel", {Value::I32(1)})})}),
                 Attribute(2, "IKEffector",
                           {R("Channel", {Value::String("Channel::Other")}, {channel("X", 9)}),
                            R("Channel", {Value::String("Channel::Color")},
                              {channel("X", 0.25), channel("Y", 0.5), channel("Z", 0.75)}),
                            R("IKReachTranslation", {Value::F64(30)}), R("IKPull", {Value::F64(0.5)})})})},
            encoding);
        ASSERT_TRUE(read.ok);
        const FbxObject* marker = read->Object(1);
        EXPECT_EQ(marker->FindProperty("Look").Get<FbxInt>(), 3) << Name(encoding);
        EXPECT_EQ(DoubleOf(marker, "Size"), 4.0);
        EXPECT_EQ(marker->FindProperty("Color").Get<FbxDouble3>()[0], 1.0);
        EXPECT_TRUE(marker->FindProperty("ShowLabel").Get<FbxBool>());

        const FbxObject* effector = read->Object(2);
        const FbxDouble3 color = effector->FindProperty("Color").Get<FbxDouble3>();
        // X, Y and Z become components 0, 1 and 2; three different values would reveal a changed
        // order.
        EXPECT_EQ(color[0], 0.25);
        EXPECT_EQ(color[1], 0.5);
        EXPECT_EQ(color[2], 0.75);
        // The file's field names have no spaces but the property names do: "IKPull" becomes "IK
        // Pull". Reach rotation and pull hips must exist even though this record gives neither.
        // Validity is asserted first because DoubleOf reads the value without checking.
        for (const char* name : {"IK Reach Translation", "IK Reach Rotation", "IK Pull", "IK Pull Hips"})
            ASSERT_TRUE(effector->FindProperty(name).IsValid()) << name;
        EXPECT_EQ(DoubleOf(effector, "IK Reach Translation"), 30.0);
        EXPECT_EQ(DoubleOf(effector, "IK Pull"), 0.5);
        // No field set this one, so it holds zero.
        EXPECT_EQ(DoubleOf(effector, "IK Pull Hips"), 0.0);
        // The flag matters as well as the value: the property has to be open to animation.
        EXPECT_TRUE(effector->FindProperty("IK Pull").GetFlag(FbxPropertyFlags::eAnimatable));
    }
}

// The same records are imported with extraction on and then off, so any difference in the outcome
// comes from the option.
TEST(Fbx7Models, AStereoCamerasPrecomputedFileGoesIntoTheMediaFolder) {
    for (bool extract : {true, false}) {
        Harness h;
        h.Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData", extract);
        // Both names lead one folder up, yet the content is looked for as plain "rig.bin" in the
        // media folder: only the last part of the name counts for where the bytes are written.
        const std::string path = WriteFile(
            {Objects({Attribute(
                3, "CameraStereo",
                {R("Version", {Value::I32(100)}),
                 Properties70(
                     {P("PrecompFileName", "KString", "", "", {Value::String("../rig.bin")}),
                      P("RelativePrecompFileName", "KString", "", "", {Value::String("../rig.bin")})}),
                 R("PrecompFileContent", {Value::Raw({'p', 'r', 'e'})})})})},
            Encoding::Binary);
        ASSERT_TRUE(h.Import(path));
        // Changing the extension to ".fbm" puts the media folder beside the imported file, under
        // the same base name.
        const std::string written = FbxPathUtils::ChangeExtension(path, ".fbm") + "/rig.bin";
        // Extraction off must leave no file at all. A file left at this place by the first round
        // would fail the second, so the two rounds depend on not sharing a media folder.
        EXPECT_EQ(FbxPathUtils::Exist(written), extract) << extract;
        if (extract) {
            // Opened as binary so that no newline translation can alter the bytes before they are
            // compared.
            std::ifstream file(written, std::ios::binary);
            std::stringstream bytes;
            bytes << file.rdbuf();
            EXPECT_EQ(bytes.str(), "pre");
        }
        // The camera keeps the names it read.
        EXPECT_EQ(h.Object(3)->FindProperty("PrecompFileName").Get<FbxString>(), "../rig.bin");
    }
}

TEST(Fbx7Models, ARotationOrderOutsideTheEnumReadsAsTheDefault) {
    // The node's value is the file's; as an order, one outside 0 to 6 is the
    // default "Euler XYZ" (the largest would overflow when doubled).
    const int32_t orders[] = {0, 7, 9, -1, 2147483647, -2147483647 - 1};
    // Node 10 has order 0 and acts as the reference; nodes 11 to 15 take the five orders outside
    // the enum. All six are in one file, so one evaluator judges them.
    for (Encoding encoding : kEncodings) {
        std::vector<Record> models;
        std::vector<Record> connections;
        for (int i = 0; i < 6; ++i) {
            // Apart from id and order the nodes are identical. The three angles differ and none is
            // zero, so applying them in another order would give another matrix.
            models.push_back(
                Object("Model", 10 + i, "node", "Null",
                       {Properties70({P("RotationOrder", "enum", "", "", {Value::I32(orders[i])}),
                                      P("RotationActive", "bool", "", "", {Value::I32(1)}),
                                      P("Lcl Rotation", "Lcl Rotation", "", "A",
                                        {Value::F64(30), Value::F64(45), Value::F64(60)})})}));
            // Id 0 stands for the root, so each node hangs directly under it and no parent's
            // transform enters the comparison.
            connections.push_back(OO(10 + i, 0));
        }
        const ReadRecords read({Objects(models), Connections(connections)}, encoding);
        ASSERT_TRUE(read.ok);
        FbxAnimEvaluator* evaluator = read->scene->GetAnimationEvaluator();
        const FbxAMatrix xyz = evaluator->GetNodeGlobalTransform(read->Node(10));
        // Starts at 1 because node 10 is what the others are compared with.
        for (int i = 1; i < 6; ++i) {
            FbxNode* node = read->Node(10 + i);
            ASSERT_NE(node, nullptr);
            // The property still returns the number from the file, for example 7, while the getter
            // below turns the same number into order 0. Storing the corrected order in the
            // property would break this line.
            EXPECT_EQ(node->RotationOrder.Get<FbxInt>(), orders[i]);
            EXPECT_EQ(node->GetRotationOrder(FbxNode::eSourcePivot), 0) << orders[i];
            // Exact equality is fair here: equal inputs taken through the same order must give
            // equal results.
            EXPECT_TRUE(evaluator->GetNodeGlobalTransform(node) == xyz) << orders[i] << " " << Name(encoding);
        }
    }
}
