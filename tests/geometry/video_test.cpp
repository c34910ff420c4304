/*
 * Checks video clips and how their file names travel to the objects they are connected to.
 * Connecting a clip to a file texture, to a binding table's description URL or to a light hands
 * over names at that moment. Later renames through the setters pass between clip and texture, each
 * side telling only its first partner. The tests depend on the order of connections, since that
 * order decides which partner is first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/surface_materials.h"
#include "fbx/geometry/video.h"
#include "fbx/scene/binding_table.h"
#include "fbx/scene/light.h"
#include "tests/geometry/geometry_helpers.h"

using namespace fbx;

namespace {

struct Videos : ::testing::Test {
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }
    // Names are set before the clip is returned, so they are in place when a test connects it. A
    // null argument leaves that name unset.
    FbxVideo* Clip(const char* name, const char* path = nullptr, const char* relative = nullptr) {
        FbxVideo* clip = FbxVideo::Create(manager, name);
        if (path)
            clip->SetFileName(path);
        if (relative)
            clip->SetRelativeFileName(relative);
        return clip;
    }
    FbxFileTexture* Texture(const char* name = "tex") { return FbxFileTexture::Create(manager, name); }
    FbxManager* manager = nullptr;
};

using geometrytest::EnumItems;

} // namespace

TEST_F(Videos, NewClipHasItsPropertiesInOrderAndItsSwitches) {
    FbxVideo* clip = Clip("clip");
    ASSERT_NE(clip, nullptr);
    // Carries no flag column, unlike the textures' table: the clip's properties are all expected
    // to be class-defined and nothing more, so none is animatable.
    struct Row {
        const char* name;
        const FbxDataType* type;
    };
    const Row rows[] = {
        {"ImageSequence", &FbxBoolDT}, {"ImageSequenceOffset", &FbxIntegerDT},
        {"FrameRate", &FbxNumberDT},   {"LastFrame", &FbxIntegerDT},
        {"Width", &FbxIntegerDT},      {"Height", &FbxIntegerDT},
        {"Path", &FbxXRefUrlDT},       {"StartFrame", &FbxIntegerDT},
        {"StopFrame", &FbxIntegerDT},  {"PlaySpeed", &FbxNumberDT},
        {"Offset", &FbxTimeDT},        {"InterlaceMode", &FbxEnumDT},
        {"FreeRunning", &FbxBoolDT},   {"Loop", &FbxBoolDT},
        {"AccessMode", &FbxEnumDT},
    };
    // Compares in step with the table; the invalid handle after the loop rules out properties
    // beyond "AccessMode".
    FbxProperty p = clip->GetFirstProperty();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(p.IsValid());
        EXPECT_EQ(p.GetName(), row.name);
        EXPECT_EQ(p.GetPropertyDataType(), *row.type);
        EXPECT_EQ(p.GetFlags(), FbxPropertyFlags::eClassDefined);
        p = clip->GetNextProperty(p);
    }
    EXPECT_FALSE(p.IsValid());

    EXPECT_EQ(clip->GetFileName(), "");
    EXPECT_STREQ(clip->GetRelativeFileName(), "");
    EXPECT_EQ(clip->PlaySpeed.Get<FbxDouble>(), 0.0);
    EXPECT_EQ(clip->FrameRate.Get<FbxDouble>(), 0.0);
    // The inner Get returns the raw integer of the time value, so no unit or frame rate enters the
    // comparison.
    EXPECT_EQ(clip->Offset.Get<FbxTime>().Get(), 0);
    EXPECT_EQ(clip->InterlaceMode.Get<FbxInt>(), 0);
    EXPECT_EQ(clip->AccessMode.Get<FbxInt>(), 0);
    EXPECT_EQ(EnumItems(clip->InterlaceMode),
              (std::vector<std::string>{"None", "Fields", "HalfEven", "HalfOdd", "FullEven", "FullOdd",
                                        "FullEvenOdd"}));
    EXPECT_EQ(EnumItems(clip->AccessMode), (std::vector<std::string>{"Disk", "Memory", "DiskAsync"}));
    EXPECT_FALSE(clip->GetUseMipMap());
    // The flag starts out true even though the stored name itself is still empty.
    EXPECT_TRUE(clip->GetStoredFileNameFlag());
    EXPECT_STREQ(clip->GetStoredFileName(), "");

    const FbxStringList types = clip->GetTypeNames();
    ASSERT_EQ(types.GetCount(), 1);
    EXPECT_STREQ(types.GetStringAt(0), "Clip");
    // Clips are registered with a subtype as well, and the lookup needs both names; "Clip" is also
    // the single type name the object reports.
    EXPECT_EQ(manager->FindFbxFileClass("Video", "Clip"), FbxVideo::ClassId);
    EXPECT_EQ(clip->GetNameWithNameSpacePrefix(), "Video::clip");
}

TEST_F(Videos, NameSettersRefuseEmptyNamesAndStoreTheRest) {
    FbxVideo* clip = Clip("clip", "/media/a.png", "a.png");
    EXPECT_EQ(clip->GetFileName(), "/media/a.png");
    // The absolute name lives in the "Path" property, so both ways of reading it must agree. The
    // relative name has no property among those listed above.
    EXPECT_EQ(clip->Path.Get<FbxString>(), "/media/a.png");
    EXPECT_FALSE(clip->SetFileName(""));
    EXPECT_FALSE(clip->SetFileName(nullptr));
    EXPECT_FALSE(clip->SetRelativeFileName(""));
    EXPECT_EQ(clip->GetFileName(), "/media/a.png");
    EXPECT_STREQ(clip->GetRelativeFileName(), "a.png");

    clip->SetUseMipMap(true);
    clip->SetStoredFileNameFlag(false);
    // The stored name is separate from the file name: setting it leaves "/media/a.png" in place,
    // as the copy below shows.
    clip->SetStoredFileName("C:\\old\\a.png");
    EXPECT_TRUE(clip->GetUseMipMap());
    EXPECT_FALSE(clip->GetStoredFileNameFlag());
    EXPECT_STREQ(clip->GetStoredFileName(), "C:\\old\\a.png");

    FbxVideo* copy = Clip("copy");
    // Copy must also bring over what is not held in properties: the relative name, the mipmap
    // switch, the flag and the stored name.
    copy->Copy(*clip);
    EXPECT_EQ(copy->GetNameAsString(), "clip");
    EXPECT_EQ(copy->GetFileName(), "/media/a.png");
    EXPECT_STREQ(copy->GetRelativeFileName(), "a.png");
    EXPECT_TRUE(copy->GetUseMipMap());
    EXPECT_FALSE(copy->GetStoredFileNameFlag());
    EXPECT_STREQ(copy->GetStoredFileName(), "C:\\old\\a.png");
}

TEST_F(Videos, ConnectingAClipGivesTheTextureItsNamesAndMediaName) {
    FbxVideo* clip = Clip("clip", "/media/wood.png", "media/wood.png");
    FbxFileTexture* texture = Texture();
    // No setter is called on the texture; the connection alone fills in its names. The media name
    // is the clip's plain name, without the "Video::" prefix.
    ASSERT_TRUE(texture->ConnectSrcObject(clip));
    EXPECT_STREQ(texture->GetFileName(), "/media/wood.png");
    EXPECT_STREQ(texture->GetRelativeFileName(), "media/wood.png");
    EXPECT_STREQ(texture->GetMediaName(), "clip");
    EXPECT_EQ(clip->GetFileTexture(0), texture);
    // An index past the last connected texture gives null.
    EXPECT_EQ(clip->GetFileTexture(1), nullptr);

    // A clip without names leaves the texture's names but names its media.
    FbxFileTexture* named = Texture("named");
    named->SetFileName("/keep.png");
    named->SetRelativeFileName("keep.png");
    FbxVideo* empty = Clip("empty");
    // An empty name is not passed on, so connecting a clip that has none cannot wipe out what the
    // texture already holds.
    named->ConnectSrcObject(empty);
    EXPECT_STREQ(named->GetFileName(), "/keep.png");
    EXPECT_STREQ(named->GetRelativeFileName(), "keep.png");
    EXPECT_STREQ(named->GetMediaName(), "empty");
    // The texture's names did not reach back into the clip at connection.
    EXPECT_EQ(empty->GetFileName(), "");
}

TEST_F(Videos, OnlyAnObjectLevelConnectionToAFileTextureCarriesNames) {
    FbxVideo* clip = Clip("clip", "/media/wood.png", "wood.png");
    FbxObject* object = FbxObject::Create(manager, "object");
    FbxSurfacePhong* material = FbxSurfacePhong::Create(manager, "material");
    FbxFileTexture* viaProperty = Texture("viaProperty");
    // Three connections that must carry nothing: a plain object, a material's property, and a
    // property of a file texture, where the owner is right but the level is not.
    ASSERT_TRUE(object->ConnectSrcObject(clip));
    ASSERT_TRUE(material->DiffuseColor.ConnectSrcObject(clip));
    ASSERT_TRUE(viaProperty->Translation.ConnectSrcObject(clip));
    EXPECT_STREQ(viaProperty->GetFileName(), "");
    EXPECT_STREQ(viaProperty->GetMediaName(), "");
    EXPECT_EQ(clip->GetFileName(), "/media/wood.png");
    // The clip looks for textures at object level only, so the one connected through its
    // Translation property is not found.
    EXPECT_EQ(clip->GetFileTexture(0), nullptr);
}

TEST_F(Videos, ABindingTablesDescriptionTakesTheClipsNames) {
    struct Case {
        const char* what;
        bool table;            // the destination's owner is a binding table
        const char* property;  // the destination property
        bool named;            // the table takes the names
    };
    // A single destination triggers the transfer, "DescAbsoluteURL" on a binding table, but it
    // then fills both URLs. The last case shows that the property name is not enough without the
    // right owner.
    const Case cases[] = {
        {"its description URL", true, "DescAbsoluteURL", true},
        {"its relative URL", true, "DescRelativeURL", false},
        {"the table itself", true, nullptr, false},
        {"another object's property of that name", false, "DescAbsoluteURL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cast gives both branches of the conditional one pointer type.
        FbxObject* owner = c.table ? static_cast<FbxObject*>(FbxBindingTable::Create(manager, "table"))
                                   : FbxObject::Create(manager, "plain");
        // A plain object has no such property, so the test creates it to get a destination of the
        // same name.
        if (!c.table)
            FbxProperty::CreateInObject(owner, FbxKStringDT, "DescAbsoluteURL");
        // The root property stands for the object itself, which makes the null case an
        // object-level connection.
        FbxProperty destination = c.property ? owner->FindProperty(c.property) : owner->RootProperty();
        ASSERT_TRUE(destination.IsValid());
        destination.ConnectSrcObject(Clip("clip", "C:/media/shot.png", "media/shot.png"));
        EXPECT_EQ(owner->FindProperty("DescAbsoluteURL").Get<FbxString>(), c.named ? "C:/media/shot.png" : "");
        if (c.table) {
            EXPECT_EQ(owner->FindProperty("DescRelativeURL").Get<FbxString>(), c.named ? "media/shot.png" : "");
        }
    }
    // A light takes the clip's absolute name.
    FbxLight* light = FbxLight::Create(manager, "light");
    light->ConnectSrcObject(Clip("clip", "C:/media/gobo.png"));
    EXPECT_EQ(light->FileName.Get<FbxString>(), "C:/media/gobo.png");
}

TEST_F(Videos, RenamesPassBetweenClipAndTexture) {
    FbxVideo* clip = Clip("clip", "/a.png", "a.png");
    FbxFileTexture* first = Texture("first");
    FbxFileTexture* second = Texture("second");
    first->ConnectSrcObject(clip);
    second->ConnectSrcObject(clip);
    EXPECT_STREQ(second->GetFileName(), "/a.png");

    // A clip's new name reaches only its first texture.
    EXPECT_TRUE(clip->SetFileName("/b.png"));
    EXPECT_TRUE(clip->SetRelativeFileName("b.png"));
    EXPECT_STREQ(first->GetFileName(), "/b.png");
    EXPECT_STREQ(first->GetRelativeFileName(), "b.png");
    EXPECT_STREQ(second->GetFileName(), "/a.png");
    EXPECT_STREQ(second->GetRelativeFileName(), "a.png");

    // A texture's new name reaches its first clip, and from there the
    // clip's first texture.
    EXPECT_TRUE(second->SetFileName("/c.png"));
    EXPECT_TRUE(second->SetRelativeFileName("c.png"));
    EXPECT_EQ(clip->GetFileName(), "/c.png");
    EXPECT_STREQ(clip->GetRelativeFileName(), "c.png");
    EXPECT_STREQ(first->GetFileName(), "/c.png");
    EXPECT_STREQ(first->GetRelativeFileName(), "c.png");

    // The name the clip holds already changes nothing on the texture.
    first->SetFileName("/elsewhere.png"); // passes to the clip too
    ASSERT_EQ(clip->GetFileName(), "/elsewhere.png");
    first->SetFileName("/texture-only.png");
    // Writing the property directly skips the setter, so the texture is not told. The setter below
    // then finds the same name already in place, returns true and passes nothing on.
    clip->Path.Set<FbxString>("/clip-only.png"); // behind the texture's back
    EXPECT_TRUE(clip->SetFileName("/clip-only.png"));
    EXPECT_STREQ(first->GetFileName(), "/texture-only.png");
}

TEST_F(Videos, ALongChainOfClipsAndTexturesTakesARenameWithoutExhaustingTheStack) {
    // texture k's first clip is clip k+1, whose first texture is texture
    // k+1: a rename at the head walks the whole chain.
    const int length = 100000;
    std::vector<FbxFileTexture*> textures;
    // The null at index 0 lets clip k sit at index k, in line with the textures, which start at 0.
    std::vector<FbxVideo*> clips{nullptr};
    for (int k = 0; k <= length; ++k)
        textures.push_back(Texture("t"));
    for (int k = 1; k <= length; ++k)
        clips.push_back(Clip("c"));
    // Built from the tail so that each texture's first clip is the next one.
    for (int k = length; k >= 1; --k) {
        ASSERT_TRUE(textures[k]->ConnectSrcObject(clips[k]));
        ASSERT_TRUE(textures[k - 1]->ConnectSrcObject(clips[k]));
    }
    // Confirms the shape of the chain before the rename, so a later failure points to the passing
    // on of names and not to the setup.
    ASSERT_EQ(textures[1]->GetSrcObject<FbxVideo>(0), clips[2]);
    ASSERT_EQ(clips[1]->GetFileTexture(0), textures[1]);
    EXPECT_TRUE(textures[0]->SetFileName("/renamed.png"));
    // The far end proves that the walk ran to completion; the clip in the middle must have been
    // renamed on the way.
    EXPECT_EQ(clips[length]->GetFileName(), "/renamed.png");
    EXPECT_STREQ(textures[length]->GetFileName(), "/renamed.png");
    EXPECT_EQ(clips[length / 2]->GetFileName(), "/renamed.png");
}
