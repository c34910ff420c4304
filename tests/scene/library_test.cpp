// The manager's three libraries and what a library localises.
#include "fbx/scene/library.h"

#include <gtest/gtest.h>

#include "fbx/core/manager.h"
#include "fbx/scene/document_info.h"

using namespace fbx;

namespace {

// Needs no set-up beyond the manager, since creating one already makes the three libraries.
struct Libraries : ::testing::Test {
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }
    FbxManager* manager = nullptr;
};

} // namespace

TEST_F(Libraries, ANewManagerHoldsTheThreeLibrariesAsItsDocuments) {
    FbxLibrary* root = manager->GetRootLibrary();
    FbxLibrary* system = manager->GetSystemLibraries();
    FbxLibrary* user = manager->GetUserLibraries();
    ASSERT_TRUE(root && system && user);
    EXPECT_STREQ(root->GetName(), "Fbx Libraries");
    EXPECT_STREQ(system->GetName(), "Fbx System Libraries");
    // The name contains three spaces in a row. It has to match exactly, and it appears unchanged
    // in the qualified name below.
    EXPECT_STREQ(user->GetName(), "Fbx User   Libraries");

    ASSERT_EQ(manager->GetDocumentCount(), 3);
    EXPECT_EQ(manager->GetDocument(0), root);
    EXPECT_EQ(manager->GetDocument(1), system);
    EXPECT_EQ(manager->GetDocument(2), user);
    for (FbxLibrary* library : {root, system, user}) {
        EXPECT_TRUE(library->GetObjectFlags(FbxObject::eManagerFlagged)) << library->GetName();
        EXPECT_EQ(library->GetRuntimeClassId(), FbxLibrary::ClassId);
        FbxDocumentInfo* info = library->GetDocumentInfo();
        ASSERT_NE(info, nullptr);
        // These two settings are properties of the library's information object, not of the
        // library, and are found by name. A new library starts as no system library and with an
        // empty prefix.
        const FbxProperty systemLibrary = info->FindProperty(FbxLibrary::sSystemLibrary);
        const FbxProperty prefix = info->FindProperty(FbxLibrary::sLocalizationPrefix);
        ASSERT_TRUE(systemLibrary.IsValid() && prefix.IsValid());
        EXPECT_EQ(systemLibrary.GetPropertyDataType(), FbxBoolDT);
        EXPECT_FALSE(systemLibrary.Get<FbxBool>());
        EXPECT_EQ(prefix.GetPropertyDataType(), FbxKStringDT);
        EXPECT_EQ(prefix.Get<FbxString>(), "");
    }
    // The root library holds the other two as members in creation order. It is therefore their
    // document, their library and their root document all at once.
    EXPECT_EQ(root->GetSrcObjectCount(), 2);
    EXPECT_EQ(root->GetSrcObject(0), system);
    EXPECT_EQ(root->GetSrcObject(1), user);
    EXPECT_EQ(system->GetDocument(), root);
    EXPECT_EQ(user->GetLibrary(), root);
    EXPECT_EQ(user->GetRootDocument(), root);
    EXPECT_EQ(root->GetQualifiedName(), "Fbx Libraries");
    EXPECT_EQ(user->GetQualifiedName(), "Fbx Libraries::Fbx User   Libraries");
}

TEST_F(Libraries, CreateInContainerNeedsAContainer) {
    // With a null container nothing is made, and the document count stays at the three libraries.
    EXPECT_EQ(FbxLibrary::CreateInContainer(nullptr, "none"), nullptr);
    EXPECT_EQ(manager->GetDocumentCount(), 3);
    FbxLibrary* mine = FbxLibrary::CreateInContainer(manager->GetUserLibraries(), "mine");
    ASSERT_NE(mine, nullptr);
    // The new library becomes a member of its container and is also listed by the manager, which
    // makes four documents.
    EXPECT_EQ(mine->GetDocument(), manager->GetUserLibraries());
    EXPECT_EQ(manager->GetDocumentCount(), 4);
}

TEST_F(Libraries, LocalizeUsesTheLibrarysTableThenTheManager) {
    FbxLibrary* user = manager->GetUserLibraries();
    // An empty prefix loads nothing: the answer is what every object answers.
    EXPECT_STREQ(user->Localize("id", "default"), "default");
    // Without a default text, the id itself is the answer.
    EXPECT_STREQ(user->Localize("id"), "id");

    // The table made by the first request is known to the manager, so other
    // objects find what it holds too.
    FbxLocalizationTable other;
    other.Set("id", "translated");
    // Registering a table with the manager makes it visible to every object. The library's own
    // table has no "id", so its lookup goes on to the manager and finds this one.
    manager->AddLibraryObject(&other);
    EXPECT_STREQ(user->Localize("id", "default"), "translated");
    EXPECT_STREQ(FbxObject::Create(manager, "plain")->Localize("id"), "translated");
    // The table is a local variable and ends before TearDown destroys the manager, so it must be
    // unregistered first or the manager would keep a dangling pointer.
    manager->RemoveLibraryObject(&other);

    // The library unregisters its table when it goes.
    FbxLibrary* mine = FbxLibrary::Create(manager, "mine");
    // This first request makes the library's table and registers it, which gives the destruction
    // below something to unregister.
    EXPECT_STREQ(mine->Localize("x", "y"), "y");
    mine->Destroy();
    // The lookup goes through the manager's tables. One left behind by the destroyed library would
    // be read here after its owner had gone.
    EXPECT_STREQ(FbxObject::Create(manager, "plain")->Localize("x", "y"), "y");
}

TEST(LibraryLifetime, EveryManagerMakesItsOwnLibrariesAndDestroysThem) {
    FbxManager* first = FbxManager::Create();
    FbxManager* second = FbxManager::Create();
    ASSERT_NE(second->GetRootLibrary(), nullptr);
    EXPECT_NE(second->GetRootLibrary(), first->GetRootLibrary());
    EXPECT_EQ(second->GetDocumentCount(), 3);
    // The instance count spans all managers, so two managers with three libraries each give 6. The
    // fixed number holds only while no other manager is alive.
    const int libraries = FbxLibrary::ClassId.GetInstanceRef();
    EXPECT_EQ(libraries, 6);
    first->Destroy();
    EXPECT_EQ(FbxLibrary::ClassId.GetInstanceRef(), 3);
    second->Destroy();

    FbxManager* again = FbxManager::Create();
    EXPECT_EQ(again->GetDocumentCount(), 3);
    // Exactly three again: nothing is left over from the two managers destroyed before.
    EXPECT_EQ(FbxLibrary::ClassId.GetInstanceRef(), 3);
    // A library destroyed early is forgotten, not destroyed a second time.
    again->GetSystemLibraries()->Destroy();
    // The manager clears its pointer when the library goes, which leaves the root and user
    // libraries as its two documents and lets its own Destroy pass over the missing one.
    EXPECT_EQ(again->GetSystemLibraries(), nullptr);
    EXPECT_EQ(again->GetDocumentCount(), 2);
    again->Destroy();
}
