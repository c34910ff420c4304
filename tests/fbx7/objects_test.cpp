// "Objects": ids and names of the objects read, their owning documents, and
// the class each type token and sub-type makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/core/surface_material.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/geometry_kinds.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/shape_deformers.h"
#include "fbx/geometry/skin.h"
#include "fbx/geometry/video.h"
#include "fbx/scene/carried_objects.h"
#include "fbx/scene/character_pose.h"
#include "fbx/scene/constraint.h"
#include "fbx/scene/container.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/pose.h"
#include "fbx/scene/thumbnail.h"
#include "tests/fbx7/fbx7_helpers.h"

using namespace fbx;
using namespace fbx7test;

namespace {

// The "Count" child is computed from the list and comes before the documents, so the number can't
// drift from what is written.
Record Documents(std::vector<Record> documents) {
    Record block{"Documents", {}, {{"Count", {Value::I32(static_cast<int32_t>(documents.size()))}}}};
    // The loop variable is a reference so that the records are moved out of the parameter, not
    // copied.
    for (Record& d : documents)
        block.children.push_back(std::move(d));
    return block;
}

// The three values are written in a fixed order: id, name, class name. Whether the document has a
// root node is left to the children the caller passes.
Record Document(int64_t id, const char* name, const char* className, std::vector<Record> children = {}) {
    Record document{
        "Document", {Value::I64(id), Value::String(name), Value::String(className)}, std::move(children)};
    // Set whether or not there are children, since a document may have none, as "Sub" has below.
    document.childBlock = true;
    return document;
}

// A property block with a single number, enough to follow whether a record's properties reached
// its object.
Record IntProperty(const char* name, int value) {
    return Properties70({P(name, "int", "Integer", "U", {Value::I32(value)})});
}

} // namespace

// Nodes and materials treat a repeated id differently, so the file holds a pair of each: two
// models with id 5 and two materials with id 7.
TEST(Fbx7Objects, IdsNameTheFirstObjectReadWithThem) {
    for (Encoding encoding : kEncodings) {
        const std::string path =
            WriteFile({Objects({Object("Model", 5, "first", "Null", {IntProperty("Mark", 1)}),
                                Object("Model", 5, "second", "Null", {IntProperty("Mark", 2)}),
                                Object("Material", 7, "shiny", "", {IntProperty("Mark", 3)}),
                                Object("Material", 7, "dull", "", {IntProperty("Mark", 4)})})},
                      encoding);
        Harness h;
        ASSERT_TRUE(h.Import(path)) << h.Status().GetErrorString();
        // Both nodes are read; the id stays with the first.
        ASSERT_NE(h.Node(5), nullptr);
        // Lookup by id must give the first node, even though the second was read after it with the
        // same id.
        EXPECT_STREQ(h.Node(5)->GetName(), "first") << Name(encoding);
        // Two entries show that the repeated id did not stop the second node from being made.
        EXPECT_EQ(h.Impl().nodesByName.size(), 2u);
        // The second node lost the contest for the id, so it is looked up by name among the
        // scene's objects.
        EXPECT_NE(h.scene->FindSrcObject("second"), nullptr);
        // A second material of an id is not read at all.
        EXPECT_STREQ(h.Object(7)->GetName(), "shiny");
        // Searching by name rules out a second material that exists but merely has no id.
        EXPECT_EQ(h.scene->FindSrcObject("dull"), nullptr) << Name(encoding);
        // Names lose their type prefix; every object is a member of the scene.
        EXPECT_EQ(h.Node(5)->GetDocument(), h.scene);
        // The map from object to id must agree with the lookup from id to object used above.
        EXPECT_EQ(h.Impl().objectToId.at(h.Node(5)), 5);
    }
}

// Three objects cover the cases: one names a document, one names a reference and then a document,
// and one names neither.
TEST(Fbx7Objects, AnObjectNamingADocumentBecomesItsMember) {
    for (Encoding encoding : kEncodings) {
        // The document's name and id follow the usual values of the record. The name given is
        // "Doc" while document 200 is called "Sub", so the id must be what finds it.
        Record named = Object("Thing", 3, "inside", "");
        named.values.push_back(Value::String("Doc"));
        named.values.push_back(Value::I64(200));
        // The reference marker and its name come before the document pair and push it two places
        // further on. The reader has to allow for that shift to find id 200.
        Record referring = Object("Thing", 4, "referring", "");
        referring.values.push_back(Value::String("ReferenceTo"));
        referring.values.push_back(Value::String("NoSuchReference"));
        referring.values.push_back(Value::String("Doc"));
        referring.values.push_back(Value::I64(200));
        // Only "Main" has a "RootNode" child. The connection from 200 to 100 places the second
        // document inside the first.
        const std::string path = WriteFile(
            {Documents(
                 {Document(100, "Main", "Scene", {{"RootNode", {Value::I64(0)}}}), Document(200, "Sub", "")}),
             Objects({named, referring, Object("Thing", 5, "outside", "")}), Connections({OO(200, 100)})},
            encoding);
        Harness h;
        ASSERT_TRUE(h.Import(path)) << h.Status().GetErrorString();
        // The existing scene is filled from the main document and takes its name; the next check
        // shows that id 100 leads to that same scene and not to a new object.
        EXPECT_STREQ(h.scene->GetName(), "Main") << Name(encoding);
        EXPECT_EQ(h.Object(100), h.scene);
        FbxDocument* sub = FbxCast<FbxDocument>(h.Object(200));
        ASSERT_NE(sub, nullptr) << Name(encoding);
        EXPECT_EQ(FbxCast<FbxScene>(sub), nullptr)
            << "without a root node a sub-document is a plain document";
        // The sub-document is itself a member of the scene, so objects 3 and 4 are nested one
        // level deeper than object 5.
        EXPECT_EQ(sub->GetDocument(), h.scene);
        EXPECT_EQ(h.Object(3)->GetDocument(), sub) << Name(encoding);
        // An unknown reference gives no referenced object: the object is made new.
        EXPECT_EQ(h.Object(4)->GetDocument(), sub);
        // An object that names no document falls to the one being read, here the scene.
        EXPECT_EQ(h.Object(5)->GetDocument(), h.scene);
    }
}

// One file holds a record for each kind, and the objects are then checked by id, first for class
// and then for the details a class alone doesn't show.
TEST(Fbx7Objects, TypeTokensChooseTheClasses) {
    for (Encoding encoding : kEncodings) {
        // The ids run from 1 to 25 without repeats, because a repeated id could hide one of the
        // objects from the lookups below.
        const std::vector<Record> objects = {
            Object("Geometry", 1, "mesh", "Mesh"),
            Object("Geometry", 2, "nurbs", "NurbsSurface"),
            Object("Geometry", 3, "shape", "Shape"),
            Object("Material", 4, "material", ""),
            Object("Texture", 5, "texture", ""),
            Object("Video", 6, "video", "Clip"),
            Object("Deformer", 7, "skin", "Skin"),
            Object("Deformer", 8, "cluster", "Cluster"),
            Object("Deformer", 9, "blend", "BlendShape"),
            Object("Deformer", 10, "channel", "BlendShapeChannel",
                   {{"FullWeights", {Value::ArrayF64({100.0, 50.0})}}}),
            Object("Pose", 11, "bind", "BindPose"),
            Object("Pose", 12, "rest", "RestPose"),
            Object("Pose", 13, "other", "SomePose"),
            Object("AnimationStack", 14, "Take 001", ""),
            Object("AnimationLayer", 15, "BaseLayer", ""),
            Object("AnimationCurveNode", 16, "T", ""),
            Object("AnimationCurve", 17, "", ""),
            Object("Collection", 18, "set", "SelectionSet"),
            Object("Constraint", 19, "odd", "Odd Kind"),
            Object("Weird", 20, "weird", "Thing", {IntProperty("Kept", 5)}),
            Object("SceneInfo", 21, "info", "UserData"),
            Object("Thumbnail", 22, "thumb", ""),
            Object("Pose", 23, "stance", "CharacterPose",
                   {{"Version", {Value::I32(100)}}, IntProperty("Kept", 7)}),
            Object("Constraint", 24, "hero", "Character"),
            Object("ControlSetPlug", 25, "plug", "ControlSetPlug"),
        };
        Harness h;
        ASSERT_TRUE(h.Import(WriteFile({Objects(objects)}, encoding))) << h.Status().GetErrorString();
        // Ids 13, 20 and 21 are left out on purpose: 13 and 21 must give no object, and 20 gets a
        // runtime class checked by name further down.
        const struct {
            int64_t id;
            FbxClassId classId;
        } expected[] = {
            {1, FbxMesh::ClassId},           {2, FbxNurbsSurface::ClassId},
            {3, FbxShape::ClassId},          {4, FbxSurfaceMaterial::ClassId},
            {5, FbxFileTexture::ClassId},    {6, FbxVideo::ClassId},
            {7, FbxSkin::ClassId},           {8, FbxCluster::ClassId},
            {9, FbxBlendShape::ClassId},     {10, FbxBlendShapeChannel::ClassId},
            {11, FbxPose::ClassId},          {12, FbxPose::ClassId},
            {14, FbxAnimStack::ClassId},     {15, FbxAnimLayer::ClassId},
            {16, FbxAnimCurveNode::ClassId}, {17, FbxAnimCurve::ClassId},
            {18, FbxSelectionSet::ClassId},  {19, FbxConstraint::ClassId},
            {22, FbxThumbnail::ClassId},     {23, FbxCharacterPose::ClassId},
            {24, FbxCharacter::ClassId},     {25, FbxControlSetPlug::ClassId},
        };
        for (const auto& e : expected) {
            FbxObject* object = h.Object(e.id);
            ASSERT_NE(object, nullptr) << e.id << " " << Name(encoding);
            // Is() also accepts descendants, which id 19 needs: it is expected as FbxConstraint,
            // but its own class is the runtime one, "Constraint_Odd Kind".
            EXPECT_TRUE(object->Is(e.classId)) << e.id << " is " << object->GetRuntimeClassId().GetName();
        }
        // Bind and rest poses share FbxPose, so only these flags tell whether the sub-type was
        // kept.
        EXPECT_TRUE(FbxCast<FbxPose>(h.Object(11))->IsBindPose());
        EXPECT_TRUE(FbxCast<FbxPose>(h.Object(12))->IsRestPose());
        EXPECT_EQ(h.Object(13), nullptr) << "a pose of another kind is none";
        // The character pose, character and plug are the scene's own.
        EXPECT_EQ(h.scene->GetCharacterPose(0), h.Object(23));
        // Being the scene's first character pose is not enough; a count of one shows that reading
        // did not leave a second beside it. The property check after it shows that the values went
        // into that same object.
        EXPECT_EQ(h.scene->GetSrcObjectCount<FbxCharacterPose>(), 1);
        EXPECT_EQ(h.Object(23)->FindProperty("Kept").Get<FbxInt>(), 7);
        EXPECT_EQ(h.scene->GetCharacter(0), h.Object(24));
        EXPECT_EQ(h.scene->GetControlSetPlug(0), h.Object(25));
        EXPECT_EQ(h.Object(21), nullptr) << "scene information is read with the documents";
        // The weights keep the order of the file, 100 before 50, and are not sorted.
        EXPECT_EQ(FbxCast<FbxBlendShapeChannel>(h.Object(10))->GetTargetShapeFullWeights(),
                  (std::vector<double>{100.0, 50.0}));
        // A constraint kind and a token no class knows get runtime classes,
        // the token's keeping every property value.
        EXPECT_STREQ(h.Object(19)->GetRuntimeClassId().GetName(), "Constraint_Odd Kind");
        EXPECT_STREQ(h.Object(20)->GetRuntimeClassId().GetName(), "Weird_Thing");
        EXPECT_EQ(h.Object(20)->FindProperty("Kept").Get<FbxInt>(), 5);
    }
}

// The same records are read twice: into a scene with the shape option off, and into a plain
// document. Each reading drops a different set of them.
TEST(Fbx7Objects, TheShapeOptionAndTheDocumentKindDecideSomeRows) {
    const std::vector<Record> objects = {
        Object("Geometry", 1, "shape", "Shape"),
        Object("Deformer", 2, "blend", "BlendShape"),
        Object("Deformer", 3, "skin", "Skin"),
        Object("Pose", 4, "bind", "BindPose"),
        Object("Container", 5, "box", "Container"),
        Object("GlobalSettings", 6, "", "",
               {Properties70({P("UpAxis", "int", "Integer", "", {Value::I32(2)})})}),
        Object("Cache", 7, "cache", ""),
        Object("Pose", 8, "stance", "CharacterPose"),
    };
    for (Encoding encoding : kEncodings) {
        // Written once per encoding; both readings below open this file, so differences can't come
        // from its content.
        const std::string path = WriteFile({Objects(objects)}, encoding);
        {
            // This block ends the first harness before a second one opens the same file.
            Harness h;
            // The option has to be set before the import that is meant to follow it.
            h.Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|Shape", false);
            ASSERT_TRUE(h.Import(path));
            // Shapes are read as geometry of the class registered for them,
            // blend shapes not at all.
            ASSERT_NE(h.Object(1), nullptr);
            EXPECT_TRUE(h.Object(1)->Is(FbxShape::ClassId)) << Name(encoding);
            EXPECT_EQ(h.Object(2), nullptr);
            // The skin is still read, so the option stops blend shapes and not deformers as a
            // whole.
            EXPECT_NE(h.Object(3), nullptr);
            // "GlobalSettings" objects go into the scene's own and get no id.
            EXPECT_EQ(h.Object(6), nullptr);
            // The record has no object under its id, so its effect is looked for in the settings
            // the scene owns: the up axis must have become 2.
            EXPECT_EQ(h.scene->GetGlobalSettings()->UpAxis.Get<FbxInt>(), 2) << Name(encoding);
        }
        // In a document that is no scene: no deformers, poses, caches or
        // global settings; a container is read as an object of its class.
        Harness h;
        // The document comes from the harness's own manager, but it is not the scene that Import
        // fills. That is why the steps are called one by one below.
        FbxDocument* document = FbxDocument::Create(h.model.manager, "plain");
        // The order matters: the file is opened first, then the read options are fetched, and only
        // then is the document read.
        ASSERT_TRUE(h.Open(path));
        h.reader->GetReadOptions(true);
        ASSERT_TRUE(h.reader->ReadDocument(document)) << h.Status().GetErrorString();
        // Geometry isn't tied to scenes: the shape is still read into a plain document.
        EXPECT_NE(h.Object(1), nullptr);
        // With 1 and 5 checked on their own, this list completes the eight records: blend shape,
        // skin, bind pose, global settings, cache and character pose.
        for (int64_t id : {2, 3, 4, 6, 7, 8})
            EXPECT_EQ(h.Object(id), nullptr) << id << " " << Name(encoding);
        ASSERT_NE(h.Object(5), nullptr);
        EXPECT_TRUE(h.Object(5)->Is(FbxContainer::ClassId));
        // The container must belong to the document passed to the reader, not to the harness's
        // scene.
        EXPECT_EQ(h.Object(5)->GetDocument(), document);
    }
}

// A node keeps transform data next to its properties, and importing the property must bring that
// data up to date.
TEST(Fbx7Objects, ANodesTransformDataFollowsItsProperties) {
    for (Encoding encoding : kEncodings) {
        Harness h;
        // The pivot is given only as a property, with three different numbers so that mixed-up
        // components would show.
        const std::string path =
            WriteFile({Objects({Object("Model", 1, "pivoted", "Null",
                                       {Properties70({P("RotationPivot", "Vector3D", "Vector", "",
                                                        {Value::F64(1), Value::F64(2), Value::F64(3)})})})}),
                       Connections({OO(1, 0)})},
                      encoding);
        ASSERT_TRUE(h.Import(path)) << h.Status().GetErrorString();
        // The pivot is asked of the transform data and not of the property, so a value that
        // stopped at the property would fail here. The reference is used only while the harness,
        // and with it the node, is alive.
        const FbxVector4& pivot = h.Node(1)->GetTransform().GetRotationPivot();
        EXPECT_EQ(pivot[0], 1.0) << Name(encoding);
        EXPECT_EQ(pivot[1], 2.0);
        EXPECT_EQ(pivot[2], 3.0);
    }
}
