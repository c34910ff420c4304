/*
 * Checks class handles and the class registry behind the managers: null handles, parent chains,
 * lookup by name and by file type, ordered enumeration and removal. A handle built directly in a
 * test stays outside the registry until FbxClassRegistry::Add takes it, while
 * RegisterRuntimeFbxClass names and registers a class in one call. The static ClassId handles are
 * shared state: creating a manager fills them and destroying the last one nulls them. The registry
 * tests therefore keep a manager, directly or through TestModel, for as long as they expect valid
 * handles.
 */
#include "fbx/core/class_id.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/core/surface_material.h"
#include "fbx/scene/character_pose.h"
#include "fbx/scene/pose.h"
#include "tests/support/test_objects.h"

using namespace fbx;
using fbx::test::TestModel;
using fbx::test::TestThing;

namespace {

// The classes the library holds so far, with their file names and prefixes.
struct BuiltIn {
    // Holds an address, not a copy, so a test sees the handle as it is at that moment: valid under
    // a manager, null after the last one is gone.
    FbxClassId* handle;
    const char* name;
    // Null marks a root class, which the test compares with a null FbxClassId.
    FbxClassId* parent;
    const char* type;
    const char* subType;
    const char* prefix;
};
const BuiltIn kBuiltIns[] = {
    {&FbxObject::ClassId, "FbxObject", nullptr, "Object", "", ""},
    {&FbxSurfaceMaterial::ClassId, "FbxSurfaceMaterial", &FbxObject::ClassId, "Material", "", "Material::"},
    // Two classes of one file type: the sub-type tells them apart.
    {&FbxPose::ClassId, "FbxPose", &FbxObject::ClassId, "Pose", "", "Pose::"},
    {&FbxCharacterPose::ClassId, "FbxCharacterPose", &FbxObject::ClassId, "Pose", "CharacterPose", "Pose::"},
};

} // namespace

TEST(ClassId, NullHandleAnswersDefaults) {
    // A default-constructed handle refers to no class. Queries on it must still answer, with empty
    // strings rather than null pointers, so callers can use the result as a C string unchecked.
    FbxClassId none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_STREQ(none.GetName(), "");
    EXPECT_FALSE(none.GetParent().IsValid());
    // Even compared with itself a null handle is a member of nothing, unlike a valid class, which
    // is a member of itself.
    EXPECT_FALSE(none.Is(none));
    EXPECT_EQ(none.Create(nullptr, "x", nullptr), nullptr);
    EXPECT_FALSE(none.SetAllocator(nullptr));
    EXPECT_STREQ(none.GetFbxFileTypeName(true), "");
    EXPECT_FALSE(none.SetFbxFileTypeName("Model"));
    EXPECT_STREQ(none.GetFbxFileSubTypeName(), "");
    EXPECT_STREQ(none.GetObjectTypePrefix(), "");
    EXPECT_EQ(none.GetRootPropertyHandle(), nullptr);
    EXPECT_EQ(none.IncInstanceRef(), 0);
    // Destroying a null handle has no effect, and the handle can still be asked afterwards.
    none.Destroy();
    EXPECT_FALSE(none.IsValid());
}

TEST(ClassId, MembershipAndNamesFollowTheParentChain) {
    // Leaf derives from Middle and Middle from Base, with Other as a second child of Base. Null
    // and empty file names are mixed on purpose, because only Base states a file type.
    FbxClassId base("Base", FbxClassId(), nullptr, "Geometry", nullptr);
    FbxClassId middle("Middle", base, nullptr, nullptr, "Mesh");
    FbxClassId leaf("Leaf", middle, nullptr, "", "Patch");
    FbxClassId other("Other", base, nullptr);
    base.SetObjectTypePrefix("Geometry::");
    leaf.SetObjectTypePrefix("Leaf::");

    struct Case {
        FbxClassId cls, of;
        bool is;
    };
    // Membership includes the class itself and runs upwards only: Leaf is a Base, but Middle is
    // not a Leaf, and the sibling Other is not a Middle.
    const Case membership[] = {
        {leaf, leaf, true},    {leaf, middle, true},   {leaf, base, true},
        {middle, leaf, false}, {other, middle, false}, {base, FbxClassId(), false},
    };
    for (const Case& c : membership)
        EXPECT_EQ(c.cls.Is(c.of), c.is) << c.cls.GetName() << " is " << c.of.GetName();

    // The flag decides whether the parents are asked. Middle was given a null type, so false
    // yields its own empty name and true climbs to Base for "Geometry".
    EXPECT_STREQ(middle.GetFbxFileTypeName(false), "");
    EXPECT_STREQ(middle.GetFbxFileTypeName(true), "Geometry");
    EXPECT_STREQ(leaf.GetFbxFileSubTypeName(), "Patch");
    // The prefix is inherited without any flag: Middle has none and reports the one set on Base,
    // while Leaf's own prefix hides it.
    EXPECT_STREQ(middle.GetObjectTypePrefix(), "Geometry::");
    EXPECT_STREQ(leaf.GetObjectTypePrefix(), "Leaf::");
    EXPECT_STREQ(other.GetFbxFileSubTypeName(), "");
    EXPECT_EQ(leaf.GetParent(), middle);
    // Children are destroyed before their parents, so no remaining class has a destroyed parent.
    for (FbxClassId* c : {&leaf, &middle, &other, &base})
        c->Destroy();
}

TEST(ClassRegistry, BuiltInClassesAndTheirFileNames) {
    FbxManager* manager = FbxManager::Create();
    for (const BuiltIn& b : kBuiltIns) {
        const FbxClassId found = manager->FindClass(b.name);
        // Stops the test here, since the checks below would only compare a null handle's defaults.
        ASSERT_TRUE(found.IsValid()) << b.name;
        EXPECT_EQ(found, *b.handle) << b.name;
        EXPECT_EQ(found.GetParent(), b.parent ? *b.parent : FbxClassId()) << b.name;
        EXPECT_STREQ(found.GetFbxFileTypeName(false), b.type) << b.name;
        EXPECT_STREQ(found.GetFbxFileSubTypeName(), b.subType) << b.name;
        EXPECT_STREQ(found.GetObjectTypePrefix(), b.prefix) << b.name;
        // Closes the circle: the type and sub-type read from the class must lead back to the same
        // class.
        EXPECT_EQ(manager->FindFbxFileClass(b.type, b.subType), found) << b.name;
    }
    // Names are matched with their case, and a null name finds nothing.
    EXPECT_FALSE(manager->FindClass("fbxsurfacematerial").IsValid());
    EXPECT_FALSE(manager->FindClass(nullptr).IsValid());
    // A null sub-type asks for the same class as an empty one.
    EXPECT_EQ(manager->FindFbxFileClass("Material", nullptr), FbxSurfaceMaterial::ClassId);
    EXPECT_FALSE(manager->FindFbxFileClass("Model", "Mesh").IsValid());
    manager->Destroy();
}

TEST(ClassRegistry, EnumerationVisitsEveryClassOnceInByteOrder) {
    TestModel model;
    // The two names probe the order: lower-case 'a' sorts after the upper-case letters in byte
    // order, and "TestThingZ" extends the name of an existing class.
    const FbxClassId lower = model.manager->RegisterRuntimeFbxClass("aLowerCaseName", FbxObject::ClassId,
                                                                    &FbxObject::Allocate, nullptr, nullptr);
    const FbxClassId longer = model.manager->RegisterRuntimeFbxClass("TestThingZ", FbxObject::ClassId,
                                                                     &FbxObject::Allocate, nullptr, nullptr);
    std::set<std::string> seen;
    std::string previous;
    int visited = 0;
    // A null handle asks for the first class, and a null answer ends the walk.
    for (FbxClassId c = model.manager->GetNextRegisteredClass(FbxClassId()); c.IsValid();
         c = model.manager->GetNextRegisteredClass(c)) {
        const std::string name = c.GetName();
        // Strictly smaller, so a name that came twice in a row would fail here as well as in the
        // set below.
        EXPECT_TRUE(previous.empty() || previous < name) << previous << " before " << name;
        EXPECT_TRUE(seen.insert(name).second) << name;
        previous = name;
        ++visited;
    }
    EXPECT_EQ(visited, FbxClassRegistry::GetCount());
    // The smallest name comes first ('F' < 'T' < 'a'), whichever classes are registered.
    EXPECT_EQ(std::string(model.manager->GetNextRegisteredClass(FbxClassId()).GetName()), *seen.begin());
    EXPECT_EQ(model.manager->GetNextRegisteredClass(TestThing::ClassId), longer); // a prefix sorts first
    // The lower-case name is the greatest one registered, so nothing follows it.
    EXPECT_FALSE(model.manager->GetNextRegisteredClass(lower).IsValid());
    // A valid handle that was not registered has no place in the order and so no successor. The
    // test has to destroy it itself.
    FbxClassId unregistered("Unregistered", FbxClassId(), nullptr);
    EXPECT_FALSE(model.manager->GetNextRegisteredClass(unregistered).IsValid());
    unregistered.Destroy();
}

TEST(ClassRegistry, FileTypesResolveToTheFirstClassRegisteredForThem) {
    TestModel model;
    FbxManager* m = model.manager;
    // Same pair as FbxSurfaceMaterial, and as the test thing: the earlier class keeps it.
    const FbxClassId lambert =
        m->RegisterRuntimeFbxClass("LateMaterial", FbxSurfaceMaterial::ClassId, nullptr, "Material", nullptr);
    // Derives from TestThing and claims the pair that TestThing already holds, so it can be found
    // by name but not by file type.
    const FbxClassId secondThing =
        m->RegisterRuntimeFbxClass("SecondThing", TestThing::ClassId, nullptr, "TestThing", "");
    const FbxClassId fresh =
        m->RegisterRuntimeFbxClass("FreshType", FbxObject::ClassId, nullptr, "Fresh", "Kind");
    struct Case {
        const char* type;
        const char* subType;
        FbxClassId expected;
    };
    // Both parts of the pair must match, case included. "Fresh" with an empty sub-type finds
    // nothing, because only "Fresh" with "Kind" was registered, and a null sub-type counts as
    // empty.
    const Case cases[] = {
        {"Material", "", FbxSurfaceMaterial::ClassId},
        {"Material", nullptr, FbxSurfaceMaterial::ClassId},
        {"TestThing", nullptr, TestThing::ClassId},
        {"TestThing", "Derived", fbx::test::TestDerivedThing::ClassId},
        {"Fresh", "Kind", fresh},
        {"Fresh", "", FbxClassId()},
        {"material", "", FbxClassId()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m->FindFbxFileClass(c.type, c.subType), c.expected)
            << c.type << "/" << (c.subType ? c.subType : "(null)");
    // Losing the file type to an earlier class does not cost the later class its name.
    EXPECT_EQ(m->FindClass("LateMaterial"), lambert);
    EXPECT_EQ(m->FindClass("SecondThing"), secondThing);
}

TEST(ClassRegistry, RuntimeClassUnderATakenNameIsTheRegisteredOne) {
    TestModel model;
    const int before = FbxClassRegistry::GetCount();
    // Parent, type and sub-type all differ from the registered TestThing, yet they are ignored:
    // the caller gets the existing class, the count stays the same and the new file type is not
    // entered.
    const FbxClassId again = model.manager->RegisterRuntimeFbxClass("TestThing", FbxSurfaceMaterial::ClassId,
                                                                    nullptr, "Other", "Type");
    EXPECT_EQ(again, TestThing::ClassId);
    EXPECT_EQ(FbxClassRegistry::GetCount(), before);
    EXPECT_FALSE(model.manager->FindFbxFileClass("Other", "Type").IsValid());
}

TEST(ClassRegistry, LastManagerEmptiesTheRegistryAndNullsClassHandles) {
    FbxManager* first = FbxManager::Create();
    FbxManager* second = FbxManager::Create();
    ASSERT_TRUE(FbxObject::ClassId.IsValid());
    const int count = FbxClassRegistry::GetCount();
    // A manager made while another lives resolves file types too.
    EXPECT_EQ(second->FindFbxFileClass("Material", ""), FbxSurfaceMaterial::ClassId);
    // Both managers share one registry, so destroying one of two must leave the classes in place
    // for the other.
    first->Destroy();
    EXPECT_EQ(FbxClassRegistry::GetCount(), count);
    EXPECT_TRUE(second->FindClass("FbxObject").IsValid());
    second->Destroy();
    EXPECT_EQ(FbxClassRegistry::GetCount(), 0);
    // The static handles must be null by now, or they would still refer to classes that went with
    // the registry.
    for (const BuiltIn& b : kBuiltIns)
        EXPECT_FALSE(b.handle->IsValid()) << b.name;

    // A new manager fills the registry and the static handles again, so the library can be started
    // more than once in a process.
    FbxManager* again = FbxManager::Create();
    EXPECT_EQ(again->FindClass("FbxSurfaceMaterial"), FbxSurfaceMaterial::ClassId);
    EXPECT_TRUE(FbxSurfaceMaterial::ClassId.IsValid());
    again->Destroy();
}

TEST(ClassRegistry, DestroyingARegisteredClassTakesItOutOfTheRegistry) {
    TestModel model;
    FbxClassId loose("Loose", FbxObject::ClassId, nullptr);
    ASSERT_TRUE(FbxClassRegistry::Add(loose));
    FbxClassId duplicate("Loose", FbxClassId(), nullptr);
    EXPECT_FALSE(FbxClassRegistry::Add(duplicate));
    // A refused Add leaves the class with the caller. Destroying it must not remove the registered
    // class of the same name, which the next lookup confirms.
    duplicate.Destroy();
    EXPECT_EQ(FbxClassRegistry::Find("Loose"), loose);
    loose.Destroy();
    EXPECT_FALSE(FbxClassRegistry::Find("Loose").IsValid());
}
