/*
 * Checks the document information object: its property tree, its link to a scene thumbnail, and
 * what Clear and Copy touch. Its data lives in three places, plain string members, typed
 * properties and an object connection, and each operation has to deal with them separately. Fill
 * loads the strings and value properties with recognizable data, so that the Clear and Copy tests
 * can tell kept, emptied and copied values apart. Connections are checked from both ends, as the
 * other object also counts them.
 */
#include "fbx/scene/document_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/scene/thumbnail.h"

using namespace fbx;

namespace {

// Each test gets its own manager and a fresh info, so nothing filled or connected in one test
// reaches another.
struct DocumentInfo : ::testing::Test {
    void SetUp() override {
        manager = FbxManager::Create();
        info = FbxDocumentInfo::Create(manager, "info");
        ASSERT_NE(info, nullptr);
    }
    // Destroying the manager also destroys the objects created with it, which is why the tests
    // delete none themselves.
    void TearDown() override { manager->Destroy(); }

    // Fills every text and value the way a reader does.
    static void Fill(FbxDocumentInfo* target, const char* tag) {
        const std::string t = tag;
        for (FbxString* text : {&target->mTitle, &target->mSubject, &target->mAuthor, &target->mKeywords,
                                &target->mRevision, &target->mComment})
            *text = t;
        // Each value joins the tag and the property's own name without its parent: with tag
        // "source", Original_FileName becomes "source-FileName". A value that lands in a property
        // of another name is thus noticed.
        for (FbxProperty* text : {&target->DocumentUrl, &target->SrcDocumentUrl, &target->EmbeddedUrl,
                                  &target->Original_ApplicationVendor, &target->Original_ApplicationName,
                                  &target->Original_ApplicationVersion, &target->Original_FileName,
                                  &target->LastSaved_ApplicationVendor, &target->LastSaved_ApplicationName,
                                  &target->LastSaved_ApplicationVersion})
            text->Set<FbxString>(t + "-" + text->GetName());
        target->Original_DateTime_GMT.Set<FbxDateTime>(FbxDateTime(1, 2, 2003, 4, 5, 6, 7));
        // Differs from the original date in each part, so mixing up the two dates shows.
        target->LastSaved_DateTime_GMT.Set<FbxDateTime>(FbxDateTime(8, 9, 2010, 11, 12, 13, 14));
    }

    FbxManager* manager = nullptr;
    FbxDocumentInfo* info = nullptr;
};

} // namespace

TEST_F(DocumentInfo, PropertiesInOrderWithTypesFlagsAndEmptyDefaults) {
    struct Row {
        const char* path;
        const char* dataType;
        uint32_t flags;
    };
    const uint32_t cls = FbxPropertyFlags::eClassDefined;
    const uint32_t notSaved = FbxPropertyFlags::eNotSavable;
    // The order is part of the check: GetNextProperty goes depth first, giving a compound before
    // its children and those before the next root property. The compounds carry no flags, unlike
    // their children. Paths come from property names, not member names: EmbeddedUrl appears as
    // "DocumentEmbeddedUrl".
    const Row rows[] = {
        {"DocumentUrl", "Url", cls},
        {"SrcDocumentUrl", "Url", cls},
        {"Original", "Compound", 0},
        {"Original|ApplicationVendor", "KString", cls},
        {"Original|ApplicationName", "KString", cls},
        {"Original|ApplicationVersion", "KString", cls},
        {"Original|DateTime_GMT", "DateTime", cls},
        {"Original|FileName", "KString", cls},
        {"LastSaved", "Compound", 0},
        {"LastSaved|ApplicationVendor", "KString", cls},
        {"LastSaved|ApplicationName", "KString", cls},
        {"LastSaved|ApplicationVersion", "KString", cls},
        {"LastSaved|DateTime_GMT", "DateTime", cls},
        {"DocumentEmbeddedUrl", "Url", cls | notSaved},
        {"SceneThumbnail", "object", cls | notSaved},
    };
    FbxProperty p = info->GetFirstProperty();
    for (const Row& row : rows) {
        // Stops the test when the walk ends early, before an invalid property is queried.
        ASSERT_TRUE(p.IsValid()) << row.path;
        EXPECT_EQ(p.GetHierarchicalName(), row.path);
        EXPECT_STREQ(p.GetPropertyDataType().GetName(), row.dataType) << row.path;
        EXPECT_EQ(p.GetFlags(), row.flags) << row.path;
        EXPECT_EQ(info->FindPropertyHierarchical(row.path), p);
        // The value type picks which empty value to expect; rows that hold neither a string nor a
        // date skip both checks.
        if (p.GetType() == eFbxString) {
            EXPECT_EQ(p.Get<FbxString>(), "") << row.path;
        }
        if (p.GetType() == eFbxDateTime) {
            EXPECT_EQ(p.Get<FbxDateTime>(), FbxDateTime()) << row.path;
        }
        p = info->GetNextProperty(p);
    }
    // The walk must end after the last row, so a property added to the class fails here until it
    // gets a row.
    EXPECT_FALSE(p.IsValid());
    for (const FbxString* text : {&info->mTitle, &info->mSubject, &info->mAuthor, &info->mKeywords,
                                  &info->mRevision, &info->mComment})
        EXPECT_TRUE(text->empty());
    EXPECT_EQ(info->SceneThumbnail.GetSrcObjectCount(), 0);
    EXPECT_STREQ(info->GetRuntimeClassId().GetFbxFileTypeName(), "SceneInfo");
}

TEST_F(DocumentInfo, TheSceneThumbnailIsTheOnlySourceAndMustBeAThumbnail) {
    FbxThumbnail* first = FbxThumbnail::Create(manager, "first");
    FbxThumbnail* second = FbxThumbnail::Create(manager, "second");
    EXPECT_EQ(info->GetSceneThumbnail(), nullptr);
    info->SetSceneThumbnail(first);
    EXPECT_EQ(info->GetSceneThumbnail(), first);
    info->SetSceneThumbnail(second);
    EXPECT_EQ(info->GetSceneThumbnail(), second);
    EXPECT_EQ(info->SceneThumbnail.GetSrcObjectCount(), 1);
    // The replaced thumbnail must lose its end of the link too, which the count on the property's
    // side can't show.
    EXPECT_EQ(first->GetDstPropertyCount(), 0);
    info->SetSceneThumbnail(nullptr);
    EXPECT_EQ(info->SceneThumbnail.GetSrcObjectCount(), 0);

    // Another object in the thumbnail's place is none.
    FbxObject* other = FbxObject::Create(manager, "other");
    // Connecting directly goes around SetSceneThumbnail and shows that the property itself accepts
    // any class of object. The type check therefore has to happen when GetSceneThumbnail reads the
    // link.
    ASSERT_TRUE(info->SceneThumbnail.ConnectSrcObject(other));
    EXPECT_EQ(info->GetSceneThumbnail(), nullptr);
    info->SetSceneThumbnail(first);
    EXPECT_EQ(info->GetSceneThumbnail(), first);
    // Setting a thumbnail must drop whatever was connected, even an object that GetSceneThumbnail
    // doesn't report.
    EXPECT_EQ(other->GetDstPropertyCount(), 0);
}

TEST_F(DocumentInfo, ClearKeepsTheDocumentAddressesAndEmptiesTheRest) {
    Fill(info, "read");
    // A plain object, not an FbxThumbnail: GetSceneThumbnail would return null for it, so Clear
    // can't rely on that result to decide whether there is something to disconnect.
    FbxObject* thumbnail = FbxObject::Create(manager, "thumbnail");
    ASSERT_TRUE(info->SceneThumbnail.ConnectSrcObject(thumbnail));
    // A child a file added to "Original" is emptied as well.
    FbxProperty extra = FbxProperty::Create(info->Original, FbxKStringDT, "Extra");
    extra.Set<FbxString>("more");

    info->Clear();
    EXPECT_EQ(info->DocumentUrl.Get<FbxString>(), "read-DocumentUrl");
    EXPECT_EQ(info->SrcDocumentUrl.Get<FbxString>(), "read-SrcDocumentUrl");
    for (const FbxString* text : {&info->mTitle, &info->mSubject, &info->mAuthor, &info->mKeywords,
                                  &info->mRevision, &info->mComment})
        EXPECT_TRUE(text->empty());
    // No member of the class refers to extra, so Clear reaches it only through the children of
    // Original.
    for (const FbxProperty* text :
         {&info->EmbeddedUrl, &info->Original_ApplicationVendor, &info->Original_ApplicationName,
          &info->Original_ApplicationVersion, &info->Original_FileName, &info->LastSaved_ApplicationVendor,
          &info->LastSaved_ApplicationName, &info->LastSaved_ApplicationVersion, &extra})
        EXPECT_EQ(text->Get<FbxString>(), "") << text->GetName();
    EXPECT_EQ(info->Original_DateTime_GMT.Get<FbxDateTime>(), FbxDateTime());
    EXPECT_EQ(info->LastSaved_DateTime_GMT.Get<FbxDateTime>(), FbxDateTime());
    EXPECT_EQ(info->SceneThumbnail.GetSrcObjectCount(), 0);
    // Clear cuts the link but leaves the object alive, so it can still be asked here.
    EXPECT_EQ(thumbnail->GetDstPropertyCount(), 0);
}

TEST_F(DocumentInfo, CopyTakesTextsAndValuesFromAnotherInformationOnly) {
    Fill(info, "source");
    FbxDocumentInfo* target = FbxDocumentInfo::Create(manager, "target");
    target->Copy(*info);
    // Copy takes the object's name along with its contents: created as "target", it is now "info".
    EXPECT_STREQ(target->GetName(), "info");
    EXPECT_EQ(target->mTitle, "source");
    EXPECT_EQ(target->mComment, "source");
    EXPECT_EQ(target->DocumentUrl.Get<FbxString>(), "source-DocumentUrl");
    EXPECT_EQ(target->Original_FileName.Get<FbxString>(), "source-FileName");
    // The date was set on a child of a compound, so this shows that nested values other than
    // strings are copied as well.
    EXPECT_EQ(target->LastSaved_DateTime_GMT.Get<FbxDateTime>(), FbxDateTime(8, 9, 2010, 11, 12, 13, 14));

    // Neither itself nor an object of another class is copied.
    info->Copy(*info);
    EXPECT_EQ(info->mTitle, "source");
    FbxObject* plain = FbxObject::Create(manager, "plain");
    target->Copy(*plain);
    // A refused copy changes nothing, not even the name, which would otherwise have become
    // "plain".
    EXPECT_STREQ(target->GetName(), "info");
    EXPECT_EQ(target->mTitle, "source");
}
