// Class resolution for readers: the order of the steps, runtime classes,
// and the classes no file may create.
#include "fbx/import/reader_class_resolution.h"

#include <gtest/gtest.h>

#include <string>

#include "fbx/animation/anim_curve.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/core/surface_material.h"
#include "fbx/import/importer.h"
#include "fbx/import/io_base.h"
#include "fbx/import/io_settings.h"
#include "fbx/scene/constraint.h"
#include "fbx/scene/library.h"

using namespace fbx;

namespace {

// Each test gets its own manager, so runtime classes registered by one test cannot change what
// another resolves. Objects that a test leaves behind go with the manager in TearDown.
struct Resolution : ::testing::Test {
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }
    FbxManager* manager = nullptr;
};

} // namespace

TEST_F(Resolution, StepsRunInOrder) {
    struct Case {
        const char* type;
        const char* subType;
        const char* className;
    };
    // Each row is meant to be settled by a different step, so a change in their order shows up as
    // another class name. A runtime class is named after the type, an underscore and the sub-type.
    // The last row ends there too, because the class its redirect leads to is not registered in
    // this manager.
    const Case cases[] = {
        {"Material", "", "FbxSurfaceMaterial"},                  // the registered file type
        {"AnimationCurve", "", "FbxAnimCurve"},                  // the first class of a shared pair
        {"Unknown", "FbxSurfaceMaterial", "FbxSurfaceMaterial"}, // the sub-type as a class name
        {"FbxAnimCurveKFCurve", "Nope", "FbxAnimCurveKFCurve"},  // the type as a class name
        {"Foo", "Bar", "Foo_Bar"},                               // a runtime class
        {"KFbxEnvironment", "Any", "KFbxEnvironment_Any"},       // a redirect to a class not registered
    };
    for (const Case& c : cases) {
        const FbxClassId found = FbxReaderResolveClassId(c.type, c.subType, *manager);
        // An invalid id has no class to name, so the case stops before GetName.
        ASSERT_TRUE(found.IsValid()) << c.type << "/" << c.subType;
        EXPECT_STREQ(found.GetName(), c.className) << c.type << "/" << c.subType;
    }
}

TEST_F(Resolution, RuntimeClassesAreMadeOncePerPair) {
    const FbxClassId made = FbxReaderResolveClassId("Foo", "Bar", *manager);
    ASSERT_TRUE(made.IsValid());
    EXPECT_EQ(made.GetParent(), FbxObject::ClassId);
    EXPECT_STREQ(made.GetFbxFileTypeName(), "Foo");
    EXPECT_STREQ(made.GetFbxFileSubTypeName(), "Bar");
    // A second request for the pair finds the class made by the first. Registering again would
    // leave objects of one file type spread over two classes.
    EXPECT_EQ(FbxReaderResolveClassId("Foo", "Bar", *manager), made);
    EXPECT_EQ(manager->FindFbxFileClass("Foo", "Bar"), made);
    EXPECT_NE(FbxReaderResolveClassId("Foo", "Baz", *manager), made);

    FbxObject* object = manager->CreateNewObjectFromClassId(made, "thing");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetRuntimeClassId(), made);
    // The object is allocated as a plain FbxObject, so its static class differs from its runtime
    // class. Code that needs the type from the file must ask for the runtime one.
    EXPECT_EQ(object->GetClassId(), FbxObject::ClassId);
}

TEST_F(Resolution, ARedirectTakesTheCurrentClass) {
    const FbxClassId environment = manager->RegisterRuntimeFbxClass(
        "EnvironmentDefinition", FbxObject::ClassId, &FbxObject::Allocate, "EnvironmentDefinition", nullptr);
    // Once the target is registered, the redirect returns it whatever the sub-type is; without it
    // the same type ends as a runtime class, as in the first test.
    EXPECT_EQ(FbxReaderResolveClassId("KFbxEnvironment", "Whatever", *manager), environment);
    // Compared exactly: another case takes the other steps.
    EXPECT_STREQ(FbxReaderResolveClassId("kfbxenvironment", "", *manager).GetName(), "kfbxenvironment_");
}

TEST_F(Resolution, NamesOfClassesNoFileMayCreateAreRefused) {
    struct Case {
        const char* type;
        const char* subType;
        const char* className;
    };
    // The name of a real class, given as type or as sub-type, must not lead to that class.
    // Resolution goes on to a runtime class with the joined name, and an empty sub-type still
    // leaves the underscore: "FbxImporter_".
    const Case cases[] = {
        {"FbxIOSettings", "", "FbxIOSettings_"},
        {"Object", "FbxIOSettings", "Object_FbxIOSettings"},
        {"FbxIOBase", "FbxIOBase", "FbxIOBase_FbxIOBase"},
        {"Model", "FbxAnimCurveBase", "Model_FbxAnimCurveBase"},
        {"FbxImporter", "", "FbxImporter_"},
        {"Object", "FbxLibrary", "Object_FbxLibrary"},
    };
    for (const Case& c : cases) {
        const FbxClassId found = FbxReaderResolveClassId(c.type, c.subType, *manager);
        ASSERT_TRUE(found.IsValid()) << c.type << "/" << c.subType;
        EXPECT_STREQ(found.GetName(), c.className) << c.type << "/" << c.subType;
        // Is also accepts derived classes, so these checks rule out a runtime class placed below a
        // refused one, not just the refused class itself.
        EXPECT_FALSE(found.Is(FbxIOSettings::ClassId));
        EXPECT_FALSE(found.Is(FbxIOBase::ClassId));
        EXPECT_FALSE(found.Is(FbxLibrary::ClassId));
    }
    EXPECT_FALSE(FbxReaderMayCreateClass(FbxIOSettings::ClassId));
    EXPECT_FALSE(FbxReaderMayCreateClass(FbxIOBase::ClassId));
    EXPECT_FALSE(FbxReaderMayCreateClass(FbxImporter::ClassId));
    EXPECT_FALSE(FbxReaderMayCreateClass(FbxLibrary::ClassId));
    EXPECT_TRUE(FbxReaderMayCreateClass(FbxSurfaceMaterial::ClassId));
    EXPECT_TRUE(FbxReaderMayCreateClass(FbxObject::ClassId));

    // A runtime name taken by a class no file may create gives no class.
    manager->RegisterRuntimeFbxClass("Trap_Door", FbxObject::ClassId, &FbxObject::Allocate, nullptr, nullptr);
    // "Trap" and "Door" join to the name registered just above, which has null for both file type
    // names. The result is an invalid id and not a second class, so callers must test IsValid
    // before using it.
    EXPECT_FALSE(FbxReaderResolveClassId("Trap", "Door", *manager).IsValid());
}

TEST_F(Resolution, ResolversMakeRuntimeClassesUnderTheirParent) {
    // The resolvers share one signature, so a table of function pointers can run the same checks
    // on each and only the expected parent differs.
    struct Case {
        FbxClassId (*resolve)(const char*, const char*, FbxManager&);
        const char* parent;
    };
    const Case cases[] = {{&FbxReaderResolveGeometryClassId, "FbxGeometry"},
                          {&FbxReaderResolveDeformerClassId, "FbxDeformer"}};
    for (const Case& c : cases) {
        // The parent's name is part of the type, as in "OddFbxGeometry". Both cases use one
        // manager, and a common type would let the second find the class made by the first.
        const std::string type = std::string("Odd") + c.parent;
        const FbxClassId made = c.resolve(type.c_str(), "Kind", *manager);
        ASSERT_TRUE(made.IsValid()) << c.parent;
        EXPECT_EQ(made.GetParent(), manager->FindClass(c.parent));
        EXPECT_EQ(manager->FindClass((type + "_Kind").c_str()), made);
        // A registered file type wins over the resolver's parent: even the geometry resolver
        // returns the material class. The caller cannot assume that the result derives from the
        // parent.
        EXPECT_EQ(c.resolve("Material", "", *manager), FbxSurfaceMaterial::ClassId);
    }
}

TEST_F(Resolution, ConstraintResolverMakesRuntimeClassesUnderTheConstraintClass) {
    const FbxClassId odd = FbxReaderResolveConstraintClassId("Odd", "Kind", *manager);
    ASSERT_TRUE(odd.IsValid());
    // Checked with Is, so the class may sit anywhere below FbxConstraint and need not be its
    // direct child.
    EXPECT_TRUE(odd.Is(FbxConstraint::ClassId));
    EXPECT_EQ(manager->FindClass("Odd_Kind"), odd);
    EXPECT_EQ(FbxReaderResolveConstraintClassId("Material", "", *manager), FbxSurfaceMaterial::ClassId);
}

TEST_F(Resolution, TemplateMapKeepsTheFirstTemplateAndDestroysThem) {
    FbxClassTemplateMap map;
    FbxSurfaceMaterial* first = FbxSurfaceMaterial::Create(manager, "first");
    FbxSurfaceMaterial* second = FbxSurfaceMaterial::Create(manager, "second");
    // The pair holds the template now stored for the class and whether this call put it there.
    auto [entry, inserted] = map.FindOrInsert(FbxSurfaceMaterial::ClassId, first);
    EXPECT_EQ(entry, first);
    EXPECT_TRUE(inserted);
    // The first template stays and `second` is not taken over, which is why the test destroys it
    // at the end.
    auto [again, insertedAgain] = map.FindOrInsert(FbxSurfaceMaterial::ClassId, second);
    EXPECT_EQ(again, first);
    EXPECT_FALSE(insertedAgain);
    EXPECT_EQ(map.Find(FbxSurfaceMaterial::ClassId), first);
    // Lookup is by exact class: FbxObject finds nothing although a class derived from it is
    // stored.
    EXPECT_EQ(map.Find(FbxObject::ClassId), nullptr);
    // The count covers both living materials. It belongs to the static class id, so the test
    // relies on no other material being alive.
    EXPECT_EQ(FbxSurfaceMaterial::ClassId.GetInstanceRef(), 2);
    map.DestroyTemplates();
    EXPECT_TRUE(map.Empty());
    // Only `first` was in the map and is destroyed with it; the remaining one is `second`.
    EXPECT_EQ(FbxSurfaceMaterial::ClassId.GetInstanceRef(), 1);
    second->Destroy();
}

TEST_F(Resolution, LocalFlagsAreTheOnesAPropertyHoldsItself) {
    FbxSurfaceMaterial* material = FbxSurfaceMaterial::Create(manager, "material");
    // Flags from the class template are inherited.
    EXPECT_TRUE(material->ShadingModel.GetFlag(FbxPropertyFlags::eClassDefined));
    // GetFlag above sees the inherited flag, whereas this looks only at what the property itself
    // stores, so the two disagree here on purpose.
    EXPECT_FALSE(FbxPropertyHasLocalFlag(material->ShadingModel));
    // Setting a flag on the instance stores it there, which makes it local even though the
    // property is declared by the class.
    material->MultiLayer.ModifyFlag(FbxPropertyFlags::eAnimatable, true);
    EXPECT_TRUE(FbxPropertyHasLocalFlag(material->MultiLayer));
    // This property is created on the one material and not declared by its class; a flag set on it
    // counts as local too.
    FbxProperty own = FbxProperty::Create(material->RootProperty(), FbxBoolDT, "Own");
    own.ModifyFlag(0x400000, true);
    EXPECT_TRUE(FbxPropertyHasLocalFlag(own));
}
