// "Definitions": the types the objects are read by and their order, and the
// property templates each object of a class gets before its own properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/surface_material.h"
#include "tests/fbx7/fbx7_helpers.h"

using namespace fbx;
using namespace fbx7test;

// The template entries go onto an object before its own Properties70 block, so a later value wins.
// Object 1 states both properties and reads back (1, 2, 3) and 3. Object 2 states none and reads
// the template's (5, 5, 5) and 7. Applying the two the other way round would give both objects the
// defaults.
TEST(Fbx7Definitions, TemplatesGiveDefaultsWithoutOverridingTheObjectsValues) {
    for (Encoding encoding : kEncodings) {
        // The int entry carries three values: the default 7, then 0 and 9 as its limits. The last
        // comes back below as the maximum limit 9.0. The flag letters matter too: "U" makes
        // "Custom" user defined and the "H" in "AH" makes "Visibility" hidden.
        const Record nodeTemplate = PropertyTemplate(
            "FbxNode",
            {P("Lcl Translation", "Lcl Translation", "", "A", {Value::F64(5), Value::F64(5), Value::F64(5)}),
             P("Visibility", "Visibility", "", "AH", {Value::F64(1.0)}), // the class's value: flags only
             P("Custom", "int", "Integer", "U", {Value::I32(7), Value::I32(0), Value::I32(9)})});
        const std::string path =
            WriteFile({Definitions({ObjectType("Model", 2, {nodeTemplate})}),
                       Objects({Object("Model", 1, "own", "Null",
                                       {Properties70({P("Lcl Translation", "Lcl Translation", "", "A",
                                                        {Value::F64(1), Value::F64(2), Value::F64(3)}),
                                                      P("Custom", "int", "Integer", "U", {Value::I32(3)})})}),
                                Object("Model", 2, "plain", "Null")})},
                      encoding);
        Harness h;
        ASSERT_TRUE(h.Import(path)) << h.Status().GetErrorString();
        FbxNode* own = h.Node(1);
        FbxNode* plain = h.Node(2);
        // Checked before either pointer is used: without this stop a failed lookup would crash the
        // run instead of naming the encoding.
        ASSERT_TRUE(own && plain) << Name(encoding);
        EXPECT_EQ(own->FindProperty("Lcl Translation").Get<FbxDouble3>(), FbxDouble3(1, 2, 3))
            << Name(encoding);
        EXPECT_EQ(plain->FindProperty("Lcl Translation").Get<FbxDouble3>(), FbxDouble3(5, 5, 5));
        // A property of the template that the class lacks is made on each object.
        const FbxProperty custom = plain->FindProperty("Custom");
        ASSERT_TRUE(custom.IsValid()) << Name(encoding);
        EXPECT_EQ(custom.Get<FbxInt>(), 7);
        EXPECT_TRUE(custom.GetFlag(FbxPropertyFlags::eUserDefined));
        EXPECT_DOUBLE_EQ(custom.GetMaxLimit(), 9.0);
        // The object's own entry changes the value of the property that the template has already
        // made on it.
        EXPECT_EQ(own->FindProperty("Custom").Get<FbxInt>(), 3);
        // A template entry with flags of its own only gives its flags.
        const FbxProperty visibility = plain->FindProperty("Visibility");
        // The entry also holds 1.0, but that equals the class's value, so the number alone could
        // not show whether it was applied. The inherit type below tells: it stays eFbxInherit, so
        // no value was set on the object.
        EXPECT_TRUE(visibility.GetFlag(FbxPropertyFlags::eHidden)) << Name(encoding);
        EXPECT_DOUBLE_EQ(visibility.Get<FbxDouble>(), 1.0);
        EXPECT_EQ(visibility.GetValueInheritType(), eFbxInherit);
        // Templates belong to no document and no manager list.
        EXPECT_EQ(h.Impl().templates.Size(), 1u);
        // Two objects were made from one entry, yet the store holds one template, keyed by the
        // class id. The template is an object of its own, and its name is the class name with a
        // suffix.
        FbxObject* nodeTemplateObject = h.Impl().templates.Find(FbxNode::ClassId);
        ASSERT_NE(nodeTemplateObject, nullptr);
        EXPECT_STREQ(nodeTemplateObject->GetName(), "FbxNode_TemplateObject");
        EXPECT_EQ(nodeTemplateObject->GetDocument(), nullptr);
    }
}

// Two rules are checked in turn: first the list of type names the section yields, by calling its
// reader directly, then what the templates did to the objects, by a full import of the same file.
TEST(Fbx7Definitions, ARepeatedTypeIsListedOnceAndItsTemplatesStillCount) {
    for (Encoding encoding : kEncodings) {
        // Seven entries give four names: the second "Model" and "Material" are dropped as repeats
        // and "Character" is left out. "NoSuchClassToo" stays although its template names an
        // unknown class. The first "Model" has no template, so the one under its repeat is the
        // first for FbxNode and counts. FbxSurfacePhong already has one by then, so "Second" is
        // ignored.
        const std::string path = WriteFile(
            {Definitions({ObjectType("Model", 1),
                          ObjectType("Material", 1,
                                     {PropertyTemplate("FbxSurfacePhong", {P("First", "int", "Integer", "U",
                                                                             {Value::I32(1)})})}),
                          // Named again: its templates are read, the first of a class stays.
                          ObjectType("Model", 1,
                                     {PropertyTemplate("FbxNode",
                                                       {P("Late", "int", "Integer", "U", {Value::I32(2)})})}),
                          ObjectType("Material", 1,
                                     {PropertyTemplate("FbxSurfacePhong", {P("Second", "int", "Integer", "U",
                                                                             {Value::I32(3)})})}),
                          ObjectType("Character", 1), ObjectType("Constraint", 1),
                          ObjectType("NoSuchClassToo", 1, {PropertyTemplate("FbxNoSuchClass", {})})}),
             Objects({Object("Model", 1, "node", "Null"), Object("Material", 2, "material", "")})},
            encoding);
        Harness h;
        FbxFormat7ReaderImpl& d = h.Impl();
        ASSERT_TRUE(h.Open(path));
        std::vector<std::string> types;
        // The definitions reader works inside the section the parser has open, so the test opens
        // it first and closes it again once the names are compared.
        ASSERT_TRUE(h.reader->GetParser()->ProjectOpenMainSection());
        d.ReadDefinitionsSection(h.scene, types);
        EXPECT_EQ(types, (std::vector<std::string>{"Model", "Material", "Constraint", "NoSuchClassToo"}))
            << Name(encoding);
        h.reader->GetParser()->ProjectCloseSection();

        // This runs the whole read on the harness that was just used for the single section,
        // because the objects are needed to see which templates took effect.
        ASSERT_TRUE(h.Import(path)) << h.Status().GetErrorString();
        EXPECT_EQ(h.Node(1)->FindProperty("Late").Get<FbxInt>(), 2) << Name(encoding);
        FbxObject* material = h.Object(2);
        ASSERT_NE(material, nullptr);
        EXPECT_TRUE(material->FindProperty("First").IsValid()) << Name(encoding);
        // The counterpart of "First": the later FbxSurfacePhong template neither replaces the
        // earlier one nor adds its entries to it.
        EXPECT_FALSE(material->FindProperty("Second").IsValid());
    }
}

// The order is a property of the names, not of the file, so the function is called on plain lists
// without a reader. Each expected list holds the same names as its input: sorting neither adds nor
// drops one, and "Other" keeps a place between "Texture" and "TimelineX".
TEST(Fbx7Definitions, TypesAreReadInTheirFixedOrder) {
    struct Case {
        std::vector<std::string> listed, ordered;
    };
    const Case cases[] = {
        {{"Geometry", "Model", "Constraint", "Material", "Deformer", "Video"},
         {"Model", "Material", "Video", "Geometry", "Deformer", "Constraint"}},
        {{"Folder", "Clip", "NodeAttribute", "Texture", "ProceduralTexture", "Other", "TimelineX"},
         {"NodeAttribute", "ProceduralTexture", "Texture", "Other", "TimelineX", "Clip", "Folder"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // The function sorts its argument in place and the cases are const, so it works on a copy.
        std::vector<std::string> types = c.listed;
        FbxFormat7ReaderImpl::OrderObjectTypes(types);
        EXPECT_EQ(types, c.ordered);
    }
}

// The order of creation is read from the unique ids, which the test takes to grow with each object
// made. Reading by type must not lose objects whose type is unlisted: they follow in one last
// pass, not grouped by type, so "Thing" 11 comes after "Material" 20.
TEST(Fbx7Definitions, UnlistedTypesAreReadAfterTheListedOnesInFileOrder) {
    for (Encoding encoding : kEncodings) {
        const std::vector<Record> objects = {Object("Thing", 10, "a", ""), Object("Model", 1, "m", "Null"),
                                             Object("Material", 20, "x", ""), Object("Thing", 11, "b", "")};
        for (bool withDefinitions : {true, false}) {
            std::vector<Record> records = {Objects(objects)};
            // The definitions are put in front of the objects, since the reader needs the types
            // before it reaches them.
            if (withDefinitions)
                records.insert(records.begin(), Definitions({ObjectType("Model", 1)}));
            Harness h;
            ASSERT_TRUE(h.Import(WriteFile(records, encoding))) << h.Status().GetErrorString();
            // With "Model" listed it comes first, then the others as the file holds them.
            const std::vector<int64_t> order =
                withDefinitions ? std::vector<int64_t>{1, 10, 20, 11} : std::vector<int64_t>{10, 1, 20, 11};
            std::vector<uint64_t> made;
            for (int64_t id : order) {
                ASSERT_NE(h.Object(id), nullptr) << id << " " << Name(encoding);
                made.push_back(h.Object(id)->GetUniqueID());
            }
            // Starts at 1 because each id is compared with the one before it. Strictly rising ids
            // mean the objects were made in the order listed above.
            for (size_t i = 1; i < made.size(); ++i)
                EXPECT_LT(made[i - 1], made[i])
                    << Name(encoding) << (withDefinitions ? " listed" : " unlisted");
            // Objects of an unlisted type still become the class that their type stands for.
            EXPECT_NE(FbxCast<FbxSurfaceMaterial>(h.Object(20)), nullptr);
            EXPECT_NE(h.Node(1), nullptr);
        }
    }
}
