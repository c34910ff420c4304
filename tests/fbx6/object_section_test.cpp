// The "Objects" section of 6.x files: dispatch by type and sub-type, the
// object map, references to other objects and generic objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/geometry/cluster.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/video.h"
#include "fbx/scene/character_pose.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/scene.h"
#include "tests/fbx6/fbx6_test_files.h"

using namespace fbx;
using namespace fbx::test6;

namespace {

// Writes small 6.x files, reads them back and checks which objects the document then holds. A test
// describes a file as nested Record values, WriteFile stores them in one of kEncodings, Read
// imports the result, and Find looks an object up by its "Type::Name" text. Read fills a scene
// when it is given one, and the outcome is then checked through that scene, through `document`, or
// through the importer's status text.
struct ObjectSection : ::testing::Test, DocumentRead {};

// Takes the object by value, so the caller's record stays unchanged, and appends two strings after
// the values it already has. The name has to equal the first value of a Reference record for the
// link to resolve: "Inside" finds the entry of that name, while "NoSuchReference" below finds
// none.
Record WithReference(Record object, const char* referenceName) {
    object.values.push_back(Value::String("ReferenceTo"));
    object.values.push_back(Value::String(referenceName));
    return object;
}

// Wraps the entries in the top-level record that the tests place ahead of "Objects", so the names
// are known before an object uses one.
Record References(std::vector<Record> references) { return Record{"References", {}, std::move(references)}; }

// The referenced object is given by its full name in a child record, for example "Texture::Base",
// the same text that Find takes. The kind is "Internal" for an object of this file and "External"
// for one outside it.
Record Reference(const char* name, const char* kind, const char* object) {
    return Record{
        "Reference", {Value::String(name), Value::String(kind)}, {{"Object", {Value::String(object)}}}};
}

} // namespace

TEST_F(ObjectSection, ObjectsAreMadeByTypeAndEnteredUnderTheirFullNames) {
    for (Encoding encoding : kEncodings) {
        // The two meshes share type and name on purpose, and their order matters: the map entry is
        // later compared with the mesh at index 0.
        std::vector<Record> objects = {
            ObjectRecord("Texture", "Wood", "",
                         {Properties60({Property("Extra", "int", "U",
                                                 {Value::I32(3), Value::I32(0), Value::I32(9)})})}),
            ObjectRecord("Video", "Clip", "Clip"),
            ObjectRecord("Geometry", "Cube", "Mesh"),
            ObjectRecord("Geometry", "Cube", "Mesh"), // a second of the name
            ObjectRecord("Gadget", "Thing", "Special",
                         {Properties60({Property("Size", "double", "", {Value::F64(2)})})}),
            ObjectRecord("PluginParameters", "Plug", "1.0"),
        };
        ASSERT_TRUE(Read(WriteFile(
            "objects", WithObjects({"Texture", "Video", "Geometry", "Gadget", "PluginParameters"}, objects),
            encoding)));
        FbxObject* wood = Find("Texture::Wood");
        ASSERT_NE(FbxCast<FbxFileTexture>(wood), nullptr) << Name(encoding);
        EXPECT_STREQ(wood->GetName(), "Wood");
        EXPECT_NE(FbxCast<FbxVideo>(Find("Video::Clip")), nullptr);
        // The first object of a name keeps it; the second is still made.
        FbxMesh* cube = FbxCast<FbxMesh>(Find("Geometry::Cube"));
        ASSERT_NE(cube, nullptr);
        // The count shows that the second mesh exists although the map cannot reach it. The next
        // check shows that the later mesh did not replace the earlier one under "Geometry::Cube".
        EXPECT_EQ(document->GetSrcObjectCount<FbxMesh>(), 2);
        EXPECT_EQ(document->GetSrcObject<FbxMesh>(0), cube);
        // An unknown type gets a class of its own, with its properties read.
        FbxObject* thing = Find("Gadget::Thing");
        ASSERT_NE(thing, nullptr);
        EXPECT_EQ(thing->FindProperty("Size").Get<FbxDouble>(), 2.0);
        // Being in the map does not prove that the document holds the object, so the connection is
        // checked separately.
        EXPECT_TRUE(document->IsConnectedSrcObject(thing));
        EXPECT_EQ(Find("PluginParameters::Plug"), nullptr) << "plug-in parameters make no object";
    }
}

TEST_F(ObjectSection, SceneInformationObjectsBecomeTheDocumentInfo) {
    for (Encoding encoding : kEncodings) {
        // Title and "Original" take different routes: the nested MetaData record fills the plain
        // field mTitle, while the property block makes a property on the same object.
        Record info = ObjectRecord("SceneInfo", "GlobalInfo", "UserData",
                                   {{"Type", {Value::String("UserData")}},
                                    {"MetaData", {}, {{"Title", {Value::String("A title")}}}},
                                    Properties60({Property("Original", "Compound", "")})});
        ASSERT_TRUE(Read(WriteFile("sceneinfo", WithObjects({"SceneInfo"}, {info}), encoding)));
        FbxDocumentInfo* documentInfo = document->GetDocumentInfo();
        ASSERT_NE(documentInfo, nullptr);
        EXPECT_EQ(documentInfo->mTitle, "A title");
        EXPECT_TRUE(documentInfo->FindProperty("Original").IsValid());
        EXPECT_EQ(Find("SceneInfo::GlobalInfo"), nullptr) << "not entered in the object map";
    }
}

TEST_F(ObjectSection, CharacterPosesAreMadeInAScene) {
    const std::vector<Record> top = WithObjects(
        {"Pose"}, {ObjectRecord("Pose", "Stance", "CharacterPose", {{"Version", {Value::I32(100)}}})});
    for (Encoding encoding : kEncodings) {
        const std::string path = WriteFile("characterpose", top, encoding);
        // A new scene for each encoding keeps poses from piling up, so index 0 is this file's pose
        // and index 1 must be empty.
        FbxScene* scene = FbxScene::Create(model.manager, "scene");
        ASSERT_TRUE(Read(path, scene));
        ASSERT_NE(scene->GetCharacterPose(0), nullptr) << Name(encoding);
        EXPECT_STREQ(scene->GetCharacterPose(0)->GetName(), "Stance");
        EXPECT_EQ(scene->GetCharacterPose(1), nullptr);
        EXPECT_EQ(Find("Pose::Stance"), nullptr) << "not entered in the object map";
        // A document that is no scene has no character poses.
        ASSERT_TRUE(Read(path));
        EXPECT_EQ(document->GetSrcObjectCount<FbxCharacterPose>(), 0);
    }
}

TEST_F(ObjectSection, ReferencedObjectsAreClonedOrIgnored) {
    for (Encoding encoding : kEncodings) {
        // Base is written ahead of the objects that refer to it.
        Record base =
            ObjectRecord("Texture", "Base", "",
                         {Properties60({Property("Texture alpha", "double", "", {Value::F64(0.25)})})});
        std::vector<Record> top = {
            References({Reference("Inside", "Internal", "Texture::Base"),
                        Reference("Outside", "External", "Texture::Far")}),
            Definitions({"Texture"}),
            Record{"Objects",
                   {},
                   {base, WithReference(ObjectRecord("Texture", "Copy", ""), "Inside"),
                    WithReference(ObjectRecord("Texture", "Fresh", ""), "Outside"),
                    WithReference(ObjectRecord("Texture", "Unknown", ""), "NoSuchReference")}}};
        ASSERT_TRUE(Read(WriteFile("references", top, encoding)));
        FbxObject* copy = Find("Texture::Copy");
        ASSERT_NE(copy, nullptr);
        // A different pointer rules out an alias of Base under a second map entry. The name
        // checked next comes from the referring record, not from the object it was copied from.
        EXPECT_NE(copy, Find("Texture::Base"));
        EXPECT_STREQ(copy->GetName(), "Copy");
        EXPECT_NE(FbxCast<FbxFileTexture>(copy), nullptr) << "a clone of the referenced object";
        // An unresolved external reference and an unknown one make the object fresh.
        ASSERT_NE(Find("Texture::Fresh"), nullptr);
        ASSERT_NE(Find("Texture::Unknown"), nullptr);
    }
}

TEST_F(ObjectSection, CopiesOfAReferencedObjectStayWithinWhatTheFileMayDecode) {
    // A small file: one cluster of many indices, compressed to a few
    // kilobytes, and many clusters that name it through a reference.
    const int indices = 300000;
    Record base = ObjectRecord(
        "Deformer", "Base", "Cluster",
        {{"Version", {Value::I32(100)}},
         {"Indexes", {Value::ArrayI32(std::vector<int32_t>(indices, 0), fbxtest::ArrayEncoding::Zlib)}},
         {"Weights", {Value::ArrayF64(std::vector<double>(indices, 1.0), fbxtest::ArrayEncoding::Zlib)}}});
    std::vector<Record> objects = {base};
    for (int i = 0; i < 200; ++i)
        objects.push_back(WithReference(
            ObjectRecord("Deformer", "Copy" + std::to_string(i), "Cluster", {{"Version", {Value::I32(100)}}}),
            "Inside"));
    const std::vector<Record> top = {References({Reference("Inside", "Internal", "Deformer::Base")}),
                                     Definitions({"Deformer"}), Record{"Objects", {}, objects}};
    for (Encoding encoding : kEncodings) {
        FbxScene* scene = FbxScene::Create(model.manager, "scene");
        // The answer of Read is not checked, because running out of allowance is the expected
        // outcome. What counts is how much was made and what the status says.
        Read(WriteFile("copies", top, encoding), scene);
        int64_t copied = 0;
        int clusters = 0;
        for (int i = 0; i < scene->GetSrcObjectCount<FbxCluster>(); ++i) {
            ++clusters;
            // Base is a cluster of the scene too, so its indices are part of the sum. More than
            // two clusters therefore means Base and at least two copies.
            copied += scene->GetSrcObject<FbxCluster>(i)->GetControlPointIndicesCount();
        }
        EXPECT_GT(clusters, 2) << "copies within the budget are made" << Name(encoding);
        // The allowance of these files holds some ten copies, never two hundred.
        EXPECT_LT(copied, int64_t{30} * indices) << Name(encoding);
        // The copies are named "Copy0", "Copy1" and so on, so this text shows that the message
        // names a refused copy and not Base.
        EXPECT_NE(std::string(importer->GetStatus().GetErrorString()).find("Copy"), std::string::npos)
            << importer->GetStatus().GetErrorString();
    }
}

TEST_F(ObjectSection, CopiesThroughEveryPathCountAgainstWhatTheFileMayDecode) {
    // Objects of the kinds the library carries without content name a
    // large mesh: each gets a copy of it, whatever its class, and the copies
    // of one read share one allowance.
    const int points = 100000;
    const int copies = 60;
    struct Path {
        const char* type;
        const char* subType;
    };
    // The pairs cover known types, an unknown sub-type of Geometry and an unknown type. Making
    // copies must draw on the allowance in each of these cases, or one of them could be used to go
    // past it.
    const Path paths[] = {{"Geometry", "Nurb"},       {"Geometry", "Gadget"}, {"Container", ""},
                          {"Constraint", "Position"}, {"Implementation", ""}, {"Gadget", "Thing"}};
    const Record base = ObjectRecord(
        "Geometry", "Base", "Mesh",
        {{"Vertices",
          {Value::ArrayF64(std::vector<double>(3 * points, 0.0), fbxtest::ArrayEncoding::Zlib)}}});
    for (const Path& path : paths)
        for (Encoding encoding : kEncodings) {
            std::vector<Record> objects = {base};
            for (int i = 0; i < copies; ++i)
                objects.push_back(WithReference(
                    ObjectRecord(path.type, "Copy" + std::to_string(i), path.subType), "Inside"));
            // For the Geometry rows this list holds "Geometry" twice, and it goes to Definitions
            // in that form.
            const std::vector<std::string> types = {"Geometry", path.type};
            const std::vector<Record> top = {References({Reference("Inside", "Internal", "Geometry::Base")}),
                                             Definitions(types), Record{"Objects", {}, objects}};
            FbxScene* scene = FbxScene::Create(model.manager, "scene");
            Read(WriteFile("copies", top, encoding), scene);
            int whole = 0;
            for (int i = 0; i < copies; ++i) {
                // The lookup goes by name, which leaves Base out of the count, and casts to the
                // geometry base class because the copy is a mesh whatever type its record states.
                const FbxGeometryBase* copy =
                    FbxCast<FbxGeometryBase>(Find(std::string(path.type) + "::Copy" + std::to_string(i)));
                // The comparison yields 0 or 1. An object that was made without the mesh's points
                // adds 0, so only full copies are counted.
                whole += copy && copy->GetControlPointsCount() == points;
            }
            const std::string what = std::string(path.type) + " " + path.subType + ", " + Name(encoding);
            EXPECT_GT(whole, 2) << "copies within the allowance are made: " << what;
            // The allowance of these files holds some ten copies, never sixty.
            EXPECT_LT(whole, 20) << what;
            EXPECT_NE(std::string(importer->GetStatus().GetErrorString()).find("Copy"), std::string::npos)
                << importer->GetStatus().GetErrorString();
        }
}
