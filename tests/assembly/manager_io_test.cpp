// The manager's file-access part: its version, the registry and settings it
// builds anew with every manager, plug-in handles and flagged objects.
#include <gtest/gtest.h>

#include <string>

#include "fbx/core/data_type.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/import/import_events.h"
#include "fbx/import/io_base.h"
#include "fbx/import/io_plugin_registry.h"
#include "fbx/import/io_settings.h"
#include "tests/support/fbx_fixture.h"

using namespace fbx;

TEST(ManagerIO, FileFormatVersionIsSevenFourZero) {
    // The revision starts at -1 because its expected value is 0: a call that left it unwritten
    // would otherwise pass.
    int major = 0, minor = 0, revision = -1;
    FbxManager::GetFileFormatVersion(major, minor, revision);
    EXPECT_EQ(major, 7);
    EXPECT_EQ(minor, 4);
    EXPECT_EQ(revision, 0);
}

TEST(ManagerIO, EveryManagerRegistersEverythingAnew) {
    // Class ids such as FbxIOSettings::ClassId are static and outlive a manager, so one round
    // proves little. The later rounds show that registration works again after the previous
    // manager has been destroyed.
    for (int round = 0; round < 3; ++round) {
        FbxManager* manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(manager->FindClass("FbxIOSettings").IsValid()) << round;
        EXPECT_TRUE(manager->FindClass("FbxIOBase").IsValid()) << round;
        EXPECT_EQ(manager->FindClass("FbxIOSettings"), FbxIOSettings::ClassId);
        EXPECT_EQ(FbxDataTypeRegistry::FromName("Bool"), FbxBoolDT);
        ASSERT_NE(manager->GetIOPluginRegistry(), nullptr);
        EXPECT_EQ(manager->GetIOPluginRegistry()->GetReaderFormatCount(), 13) << round;
        // A new manager has neither settings nor a user notification. The caller creates the
        // settings and hands them over with SetIOSettings.
        EXPECT_EQ(manager->GetIOSettings(), nullptr);
        EXPECT_EQ(manager->GetUserNotification(), nullptr);

        FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
        ASSERT_NE(settings, nullptr) << round;
        manager->SetIOSettings(settings);
        EXPECT_EQ(manager->GetIOSettings(), settings);
        // The second argument is returned when the path finds no property. It differs from the
        // expected value here and in the next check (0 against 8, false against true), so a
        // missing property fails the test.
        EXPECT_EQ(settings->GetIntProp("Import|AdvOptGrp|Cache|CacheSize", 0), 8) << round;
        EXPECT_TRUE(settings->GetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|Model", false)) << round;
        EXPECT_TRUE(manager->LoadPluginsDirectory(fbxtest::TempDir().c_str()));
        manager->Destroy();
        EXPECT_FALSE(FbxIOSettings::ClassId.IsValid()) << "the last manager empties the registry";
    }
}

TEST(ManagerIO, EachManagerOwnsItsRegistry) {
    FbxManager* first = FbxManager::Create();
    FbxManager* second = FbxManager::Create();
    ASSERT_NE(first->GetIOPluginRegistry(), second->GetIOPluginRegistry());
    int firstId = 0, count = 0;
    // Only the first manager's registry is touched, and then that manager goes. The second must
    // still be able to create settings with their full property tree.
    first->GetIOPluginRegistry()->RegisterReader(nullptr, nullptr, firstId, count);
    first->Destroy();
    // One manager is still alive, so the shared class id has to stay valid. It is cleared only
    // when no manager remains.
    EXPECT_TRUE(FbxIOSettings::ClassId.IsValid());
    FbxIOSettings* settings = FbxIOSettings::Create(second, "IOSRoot");
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->GetProperty("Import|AdvOptGrp|FileFormat|Fbx").IsValid());
    second->Destroy();
}

TEST(ManagerIO, FlaggedObjectsAreListedAndMarked) {
    FbxManager* manager = FbxManager::Create();
    FbxObject* a = FbxObject::Create(manager, "a");
    FbxObject* b = FbxObject::Create(manager, "b");
    EXPECT_FALSE(a->GetObjectFlags(FbxObject::eManagerFlagged));
    // The return value is the object's index in the manager's list, so the first two objects get 0
    // and 1.
    EXPECT_EQ(manager->AddFlaggedObject(a), 0);
    EXPECT_EQ(manager->AddFlaggedObject(b), 1);
    EXPECT_TRUE(a->GetObjectFlags(FbxObject::eManagerFlagged));
    // A destroyed object leaves the list.
    a->Destroy();
    FbxObject* c = FbxObject::Create(manager, "c");
    // With a gone, b moves from index 1 to 0 and the list has one entry, so c lands at 1. Had a's
    // entry stayed behind, c would get 2.
    EXPECT_EQ(manager->AddFlaggedObject(c), 1);
    EXPECT_EQ(manager->AddFlaggedObject(nullptr), -1);
    manager->Destroy();
}

TEST(ManagerIO, WithoutPluginsEventsAndLookupsFindNothing) {
    FbxManager* manager = FbxManager::Create();
    EXPECT_TRUE(manager->GetPlugins().empty());
    EXPECT_EQ(manager->FindPlugin("Any", "1.0"), nullptr);
    EXPECT_EQ(manager->FindPlugin(nullptr, nullptr), nullptr);
    // With no plug-in to receive the event, emitting it still counts as success.
    EXPECT_TRUE(manager->EmitPluginsEvent(FbxEventPreImport(nullptr)));
    manager->Destroy();
}

TEST(ManagerIO, TheIOBaseStoresTheNameAndClearsItsStatus) {
    FbxManager* manager = FbxManager::Create();
    FbxIOBase* io = FbxIOBase::Create(manager, "io");
    ASSERT_NE(io, nullptr);
    EXPECT_FALSE(io->GetObjectFlags(FbxObject::eCreated));
    // An error is set beforehand so that the code of 0 checked below can only come from Initialize
    // clearing it.
    io->GetStatus().SetCode(FbxStatus::eInvalidFile);
    EXPECT_TRUE(io->Initialize("scene.fbx"));
    EXPECT_EQ(io->GetFileName(), "scene.fbx");
    EXPECT_EQ(io->GetStatus().GetCode(), 0);
    // A null name is accepted: the call succeeds and replaces the stored "scene.fbx" with an empty
    // string.
    EXPECT_TRUE(io->Initialize(nullptr));
    EXPECT_EQ(io->GetFileName(), "");
    int major = 0, minor = 0, revision = 0;
    EXPECT_FALSE(io->GetProbedFileVersion(major, minor, revision));
    manager->Destroy();
}
