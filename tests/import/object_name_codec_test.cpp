/*
 * Checks the suffixes that keep object names unique and record changes of letter case, first on
 * single names, then on whole documents and scenes. The two static decoding steps are tried alone,
 * the number before the case, and then joined in both codecs. Encoding depends on the names a
 * codec has met since it was built or cleared, so the order of calls in the encoding test is part
 * of what it checks. Tests that need objects create them in a manager of their own and destroy it
 * at the end.
 */
#include "fbx/import/object_name_codec.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fbx/animation/anim_curve.h"
#include "fbx/core/manager.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/shape_deformers.h"
#include "fbx/geometry/skin.h"
#include "fbx/geometry/surface_materials.h"
#include "fbx/geometry/video.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/constraint.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/node.h"
#include "fbx/scene/null.h"
#include "fbx/scene/pose.h"
#include "fbx/scene/scene.h"

using namespace fbx;

namespace {

// An input and its expected result. No field says whether a change is expected, since the tests
// derive that by comparing the two.
struct Case {
    const char* in;
    const char* out;
};

std::string Decoded(FbxNameCodecBase& codec, const char* text, bool* changed = nullptr) {
    FbxName name(text);
    const bool result = codec.DecodeName(name);
    if (changed)
        *changed = result;
    // Returned as a std::string copy, which outlives the local FbxName.
    return name.GetCurrentName();
}

} // namespace

TEST(ObjectNameCodec, NumberSuffixesAreCut) {
    // A bracketed count may be empty but otherwise holds digits only, so "(1a)" stays. Just the
    // last count is cut, "x(3)(4)" giving "x(3)", and plain text behind it goes too. "()" on its
    // own stays, although "(5)" leaves an empty name.
    const Case cases[] = {
        {"Cube_ncl1_3", "Cube"},
        {"Cube(12)", "Cube"},
        {"Cube(1a)", "Cube(1a)"},
        {"Cube()", "Cube"},
        {"(5)", ""},
        {"()", "()"},
        {"a(1)b", "a"},
        {"x(3)(4)", "x(3)"},
        {"Cube_ncl1_", "Cube"},
        {"ab)c(", "ab)c("},
        {"Plain", "Plain"},
        {"", ""},
        {"a(", "a("},
        {"a)b)", "a)b)"},
    };
    for (const Case& c : cases) {
        FbxString name = c.in;
        // The std::string makes this a comparison of texts; two const char pointers would compare
        // addresses.
        EXPECT_EQ(FbxNameCodecBase::DecodeNumberSuffix(name), std::string(c.in) != c.out) << c.in;
        EXPECT_EQ(name, c.out) << c.in;
    }
    // A case suffix behind the number survives for the case step.
    FbxString name = "Cube_ncl1_2_ncl2_lu1";
    ASSERT_TRUE(FbxNameCodecBase::DecodeNumberSuffix(name));
    EXPECT_EQ(name, "Cube_ncl2_lu1");
}

TEST(ObjectNameCodec, CaseSuffixesRestoreTheLetterCase) {
    // The number is a bit mask over the characters, lowest bit first; "lu" raises and "ul" lowers.
    // In "cube_ncl2_lu5" the 5 sets bits 0 and 2, which raises "c" and "b" and gives "CuBe". A
    // mask that is missing or has no digits changes no letter, yet the suffix is still removed.
    const Case cases[] = {
        {"Cube_ncl2_ul1", "cube"},
        {"cube_ncl2_lu5", "CuBe"},
        {"ab_ncl2_ul2lu1", "Ab"},
        {"AB_ncl2_lu1ul3", "Ab"}, // lower first, then upper
        {"ab_ncl2_", "ab"},
        {"ab_ncl2_lu12", "ab"}, // bits past the name are ignored
        {"1b_ncl2_lu3", "1B"},  // only letters change
        {"ab_ncl2_lu99999999999999999999", "AB"},
        {"ab_ncl2_lux", "ab"},
        {"Plain", "Plain"},
    };
    for (const Case& c : cases) {
        FbxString name = c.in;
        EXPECT_EQ(FbxNameCodecBase::DecodeCaseSuffix(name), std::string(c.in) != c.out) << c.in;
        EXPECT_EQ(name, c.out) << c.in;
    }
}

TEST(ObjectNameCodec, BothCodecsDecodeNamesTheSameWay) {
    // In "Cube_ncl2_ul1(3)" the count stands last, so it has to go first: that leaves
    // "Cube_ncl2_ul1", which the case step turns into "cube".
    const Case cases[] = {
        {"Cube_ncl1_2_ncl2_lu1", "Cube"}, {"cube_ncl1_2_ncl2_lu1", "Cube"},
        {"cube(3)x_ncl2_lu1", "Cube"}, // the count drops what follows it, but the case suffix
        {"Cube_ncl2_ul1(3)", "cube"},     {"Cube", "Cube"},
    };
    FbxSceneNameCodec scene;
    FbxFormat5NameCodec format5;
    // The casts give both list elements one type; from two different pointer types the loop could
    // not deduce its list.
    for (FbxNameCodecBase* codec :
         {static_cast<FbxNameCodecBase*>(&scene), static_cast<FbxNameCodecBase*>(&format5)})
        for (const Case& c : cases) {
            bool changed = false;
            EXPECT_EQ(Decoded(*codec, c.in, &changed), c.out) << c.in;
            EXPECT_EQ(changed, std::string(c.in) != c.out) << c.in;
        }
}

TEST(ObjectNameCodec, DecodingADocumentRenamesItsMaterialsTexturesAndClipsOnly) {
    FbxManager* manager = FbxManager::Create();
    FbxObject* document = FbxObject::Create(manager, "document");
    FbxSurfacePhong* material = FbxSurfacePhong::Create(manager, "Red_ncl1_1");
    FbxFileTexture* texture = FbxFileTexture::Create(manager, "Wood(2)");
    FbxVideo* clip = FbxVideo::Create(manager, "CLIP_ncl2_ul14");
    FbxAnimCurve* curve = FbxAnimCurve::Create(manager, "Move_ncl1_1");
    FbxObject* plain = FbxObject::Create(manager, "Thing_ncl1_1");
    FbxSurfaceLambert* outside = FbxSurfaceLambert::Create(manager, "Blue_ncl1_1");
    // Only `outside` stays unconnected, so it must keep its name because the codec does not reach
    // it. `curve` and `plain` are connected and must keep theirs because of their kind.
    for (FbxObject* object : std::initializer_list<FbxObject*>{material, texture, clip, curve, plain})
        document->ConnectSrcObject(object);
    // Set so that the write-back has a namespace to clear.
    material->SetNameSpace("old");

    FbxSceneNameCodec codec;
    EXPECT_TRUE(codec.DecodeScene(document));
    EXPECT_EQ(material->GetNameAsString(), "Red");
    EXPECT_EQ(material->GetNameSpace(), ""); // written back from the record
    // The initial name still holds the encoded text after decoding.
    EXPECT_STREQ(material->GetInitialName(), "Red_ncl1_1");
    EXPECT_EQ(texture->GetNameAsString(), "Wood");
    EXPECT_EQ(clip->GetNameAsString(), "Clip");
    EXPECT_EQ(curve->GetNameAsString(), "Move_ncl1_1");
    EXPECT_EQ(plain->GetNameAsString(), "Thing_ncl1_1");
    EXPECT_EQ(outside->GetNameAsString(), "Blue_ncl1_1");

    EXPECT_FALSE(codec.DecodeScene(document)); // nothing left to change
    // A null document is accepted and reported as unchanged.
    EXPECT_FALSE(FbxFormat5NameCodec().DecodeScene(nullptr));
    manager->Destroy();
}

TEST(ObjectNameCodec, DecodingASceneRenamesItsNodesAttributesSettingsAndDeformers) {
    FbxManager* manager = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(manager, "scene");
    FbxNode* node = FbxNode::CreateInObject(scene, "Arm_ncl1_1");
    FbxPose* pose = FbxPose::CreateInObject(scene, "Bind(1)");
    // ul6 sets bits 1 and 2, so "AIM" becomes "Aim"; ul14 on the cluster sets bits 1 to 3, so
    // "BONE" becomes "Bone".
    FbxConstraintAim* constraint = FbxConstraintAim::CreateInObject(scene, "AIM_ncl2_ul6");
    FbxCamera* camera = FbxCamera::CreateInObject(scene, "Cam(2)");
    FbxSkin* skin = FbxSkin::CreateInObject(scene, "Skin_ncl1_3");
    FbxCluster* cluster = FbxCluster::CreateInObject(scene, "BONE_ncl2_ul14");
    scene->GetGlobalSettings()->SetName("GlobalSettings_ncl1_1");
    FbxSceneNameCodec codec;
    EXPECT_TRUE(codec.DecodeScene(scene));
    EXPECT_EQ(node->GetNameAsString(), "Arm");
    EXPECT_EQ(camera->GetNameAsString(), "Cam");
    EXPECT_EQ(skin->GetNameAsString(), "Skin");
    EXPECT_EQ(cluster->GetNameAsString(), "Bone");
    EXPECT_EQ(scene->GetGlobalSettings()->GetNameAsString(), "GlobalSettings");
    EXPECT_EQ(scene->GetRootNode()->GetNameAsString(), "RootNode");
    EXPECT_EQ(pose->GetNameAsString(), "Bind");
    EXPECT_EQ(constraint->GetNameAsString(), "Aim");
    manager->Destroy();
}

TEST(ObjectNameCodec, EncodingAScenePassesOverItsShapes) {
    FbxManager* manager = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(manager, "scene");
    FbxNull* first = FbxNull::CreateInObject(scene, "Smile");
    FbxNull* second = FbxNull::CreateInObject(scene, "Smile");
    // The third object of this name: if shapes were encoded like the nulls, it would come out as
    // "Smile_ncl1_2".
    FbxShape* shape = FbxShape::CreateInObject(scene, "Smile");
    FbxSceneNameCodec codec;
    EXPECT_TRUE(codec.EncodeScene(scene));
    EXPECT_EQ(first->GetNameAsString(), "Smile");
    EXPECT_EQ(second->GetNameAsString(), "Smile_ncl1_1");
    EXPECT_EQ(shape->GetNameAsString(), "Smile");
    manager->Destroy();
}

TEST(ObjectNameCodec, EncodingNumbersNamesSeenBeforeAndDecodingUndoesIt) {
    FbxSceneNameCodec codec;
    FbxName first("Cube");
    EXPECT_FALSE(codec.EncodeName(first));
    EXPECT_STREQ(first.GetCurrentName(), "Cube");
    FbxName second("Cube");
    EXPECT_TRUE(codec.EncodeName(second));
    EXPECT_STREQ(second.GetCurrentName(), "Cube_ncl1_1");
    FbxName third("cube"); // seen without regard to case
    EXPECT_TRUE(codec.EncodeName(third));
    EXPECT_STREQ(third.GetCurrentName(), "cube_ncl1_2");
    // Stays without a number although "Cube" has been met three times by now, so a name with a
    // namespace does not clash with the bare one.
    FbxName spaced("props:Cube");
    codec.EncodeName(spaced);
    EXPECT_STREQ(spaced.GetNameSpace(), "props");
    EXPECT_STREQ(spaced.GetCurrentName(), "props:Cube");

    FbxName scene("Scene");
    EXPECT_TRUE(codec.EncodeName(scene));
    // Numbered at first sight, unlike "Cube". Searching backwards from position 0 tests for a
    // prefix only, which leaves the number itself open.
    EXPECT_EQ(std::string(scene.GetCurrentName()).rfind("Scene_ncl1_", 0), 0u);
    FbxName format5Scene("SCENE");
    EXPECT_FALSE(FbxFormat5NameCodec().EncodeName(format5Scene));
    EXPECT_STREQ(format5Scene.GetCurrentName(), "SCENE");

    // Forgets the names met so far, so "Cube" passes unchanged again.
    codec.Clear();
    FbxName again("Cube");
    EXPECT_FALSE(codec.EncodeName(again));

    // Three materials of one name, encoded and decoded again.
    FbxManager* manager = FbxManager::Create();
    FbxObject* document = FbxObject::Create(manager, "document");
    // The last one is of another class but shares the count, hence "Red_ncl1_2" for it below.
    FbxSurfaceMaterial* materials[] = {FbxSurfacePhong::Create(manager, "Red"),
                                       FbxSurfacePhong::Create(manager, "Red"),
                                       FbxSurfaceLambert::Create(manager, "Red")};
    for (FbxSurfaceMaterial* m : materials)
        document->ConnectSrcObject(m);
    FbxFormat5NameCodec format5;
    EXPECT_TRUE(format5.EncodeScene(document));
    EXPECT_EQ(materials[2]->GetNameAsString(), "Red_ncl1_2");
    EXPECT_TRUE(format5.DecodeScene(document));
    for (FbxSurfaceMaterial* m : materials)
        EXPECT_EQ(m->GetNameAsString(), "Red");
    manager->Destroy();
}
