/*
 * Checks the file texture's properties and fields, its setters, equality, copying and reset. A
 * texture keeps its mapping type and planar normal as fields and also as one combined code in the
 * property "CurrentMappingType"; several tests follow how a write on either side reaches the other
 * and when the two may differ. Other state, such as cropping, alpha source and the UV transform,
 * is read through getters alone. The fixture supplies a new manager for each test, and Make
 * creates textures from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/layered_texture.h"
#include "tests/geometry/geometry_helpers.h"

using namespace fbx;

namespace {

struct Textures : ::testing::Test {
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }
    // Names need not be unique: the equality test creates many textures called "same".
    FbxFileTexture* Make(const char* name = "tex") { return FbxFileTexture::Create(manager, name); }
    FbxManager* manager = nullptr;
};

using geometrytest::EnumItems;

// Holds the state expected both of a new texture and of one after Reset. It reads fields only, so
// it says nothing about the properties.
void ExpectFreshFields(const FbxTexture& t) {
    EXPECT_EQ(t.GetMappingType(), FbxTexture::eUV);
    EXPECT_EQ(t.GetPlanarMappingNormal(), FbxTexture::ePlanarNormalX);
    EXPECT_EQ(t.GetAlphaSource(), FbxTexture::eNone);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.GetCropping(i), 0);
    EXPECT_EQ(t.GetUVScaling()[0], 1.0);
    EXPECT_EQ(t.GetUVScaling()[1], 1.0);
    EXPECT_EQ(t.GetUVTranslation()[0], 0.0);
    EXPECT_EQ(t.GetUVTranslation()[1], 0.0);
}

} // namespace

TEST_F(Textures, NewFileTextureHasItsPropertiesInOrderWithDefaultsFlagsAndItems) {
    FbxFileTexture* t = Make();
    ASSERT_NE(t, nullptr);
    ExpectFreshFields(*t);
    EXPECT_STREQ(t->GetFileName(), "");
    EXPECT_STREQ(t->GetRelativeFileName(), "");
    EXPECT_STREQ(t->GetMediaName(), "");

    // Defaults are not part of the row; they are checked one by one through the handles further
    // down.
    struct Row {
        const char* name;
        const FbxDataType* type;
        bool animatable;
    };
    // A property name can differ from its handle: "Texture alpha", with a space, is reached in
    // code as Alpha.
    const Row rows[] = {
        {"TextureTypeUse", &FbxEnumDT, false},
        {"Texture alpha", &FbxNumberDT, true},
        {"CurrentMappingType", &FbxEnumDT, false},
        {"WrapModeU", &FbxEnumDT, false},
        {"WrapModeV", &FbxEnumDT, false},
        {"UVSwap", &FbxBoolDT, false},
        {"PremultiplyAlpha", &FbxBoolDT, false},
        {"Translation", &FbxVectorDT, true},
        {"Rotation", &FbxVectorDT, true},
        {"Scaling", &FbxVectorDT, true},
        {"TextureRotationPivot", &FbxVectorDT, false},
        {"TextureScalingPivot", &FbxVectorDT, false},
        {"CurrentTextureBlendMode", &FbxEnumDT, false},
        {"UVSet", &FbxKStringDT, false},
        {"UseMaterial", &FbxBoolDT, false},
        {"UseMipMap", &FbxBoolDT, false},
    };
    // The handle and the rows advance in step, so a property out of place fails at its own row.
    // After the last row the handle must be invalid, which rules out extra properties.
    FbxProperty p = t->GetFirstProperty();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(p.IsValid());
        EXPECT_EQ(p.GetName(), row.name);
        EXPECT_EQ(p.GetPropertyDataType(), *row.type);
        EXPECT_EQ(p.GetFlags(),
                  FbxPropertyFlags::eClassDefined | (row.animatable ? FbxPropertyFlags::eAnimatable : 0u));
        p = t->GetNextProperty(p);
    }
    EXPECT_FALSE(p.IsValid());

    EXPECT_EQ(t->TextureTypeUse.Get<FbxInt>(), 0);
    EXPECT_EQ(t->Alpha.Get<FbxDouble>(), 1.0);
    EXPECT_EQ(t->CurrentMappingType.Get<FbxInt>(), 0);
    EXPECT_EQ(t->WrapModeU.Get<FbxInt>(), 0);
    EXPECT_FALSE(t->UVSwap.Get<FbxBool>());
    EXPECT_TRUE(t->PremultiplyAlpha.Get<FbxBool>());
    EXPECT_EQ(t->Scaling.Get<FbxDouble3>(), FbxDouble3(1, 1, 1));
    EXPECT_EQ(t->Translation.Get<FbxDouble3>(), FbxDouble3(0, 0, 0));
    // The default 1 selects the second item, "Additive", not the first.
    EXPECT_EQ(t->CurrentTextureBlendMode.Get<FbxInt>(), 1);
    EXPECT_EQ(t->UVSet.Get<FbxString>(), "default");
    EXPECT_FALSE(t->UseMaterial.Get<FbxBool>());
    EXPECT_FALSE(t->UseMipMap.Get<FbxBool>());

    // The file texture's second pass over "TextureTypeUse" adds no items.
    EXPECT_EQ(EnumItems(t->TextureTypeUse),
              (std::vector<std::string>{"Color", "Spherical Reflection Map", "Sphere Map", "Shadow Map",
                                        "Light Map", "Bump Map (NormalMap)"}));
    EXPECT_EQ(EnumItems(t->CurrentMappingType),
              (std::vector<std::string>{"None", "UV", "Z", "X", "Y", "Spherical", "Cylindrical",
                                        "Environment", "Projection", "Box", "Face"}));
    EXPECT_EQ(EnumItems(t->WrapModeV), (std::vector<std::string>{"Repeat", "Clamp"}));
    EXPECT_EQ(EnumItems(t->CurrentTextureBlendMode),
              (std::vector<std::string>{"Translucent", "Additive", "Modulate", "Modulate2"}));

    // A second texture reads the same from the class template.
    FbxFileTexture* second = Make("second");
    // The item count is checked again because creating another texture must not append the six
    // uses a second time, which would give 12.
    ExpectFreshFields(*second);
    EXPECT_EQ(second->UVSet.Get<FbxString>(), "default");
    EXPECT_EQ(EnumItems(second->TextureTypeUse).size(), 6u);
}

TEST_F(Textures, ClassesAreRegisteredWithTheirFileTypes) {
    EXPECT_EQ(manager->FindFbxFileClass("Texture", ""), FbxFileTexture::ClassId);
    EXPECT_EQ(manager->FindFbxFileClass("LayeredTexture", ""), FbxLayeredTexture::ClassId);
    EXPECT_EQ(FbxFileTexture::ClassId.GetParent(), FbxTexture::ClassId);
    EXPECT_EQ(FbxLayeredTexture::ClassId.GetParent(), FbxTexture::ClassId);
    // The common base has an empty file type; its two derived classes each bring their own.
    EXPECT_STREQ(FbxTexture::ClassId.GetFbxFileTypeName(false), "");
    EXPECT_EQ(Make("wood")->GetNameWithNameSpacePrefix(), "Texture::wood");
    EXPECT_EQ(FbxFileTexture::Create(nullptr, "none"), nullptr);
}

TEST_F(Textures, FileNamesRefuseEmptyNamesAndKeepTheOldOne) {
    FbxFileTexture* t = Make();
    EXPECT_TRUE(t->SetFileName("C:/maps/wood.png"));
    EXPECT_TRUE(t->SetRelativeFileName("maps/wood.png"));
    // A refused name is reported by false, and the name set before must survive it, as the reads
    // below confirm.
    EXPECT_FALSE(t->SetFileName(""));
    EXPECT_FALSE(t->SetFileName(nullptr));
    EXPECT_FALSE(t->SetRelativeFileName(""));
    EXPECT_STREQ(t->GetFileName(), "C:/maps/wood.png");
    EXPECT_STREQ(t->GetRelativeFileName(), "maps/wood.png");
    t->SetMediaName("Video::wood");
    EXPECT_STREQ(t->GetMediaName(), "Video::wood");
    // The material use has no separate storage to check here: it shows up as the boolean property
    // "UseMaterial", true for the model material.
    t->SetMaterialUse(FbxFileTexture::eModelMaterial);
    EXPECT_TRUE(t->UseMaterial.Get<FbxBool>());
    t->SetMaterialUse(FbxFileTexture::eDefaultMaterial);
    EXPECT_FALSE(t->UseMaterial.Get<FbxBool>());
}

TEST_F(Textures, SettersStoreFieldsAndProperties) {
    FbxFileTexture* t = Make();
    t->SetCropping(1, 2, 3, 4);
    // The getter's index does not follow the argument order: the second and third arguments change
    // places, so (1, 2, 3, 4) reads back as 1, 3, 2, 4. An index outside 0 to 3 gives 0.
    EXPECT_EQ(t->GetCropping(0), 1);
    EXPECT_EQ(t->GetCropping(1), 3);
    EXPECT_EQ(t->GetCropping(2), 2);
    EXPECT_EQ(t->GetCropping(3), 4);
    EXPECT_EQ(t->GetCropping(4), 0);
    EXPECT_EQ(t->GetCropping(-1), 0);

    t->SetAlphaSource(7); // stored unchanged
    EXPECT_EQ(t->GetAlphaSource(), 7);
    t->SetUVTranslation(0.25, 0.5);
    t->SetUVScaling(2.0, 3.0);
    EXPECT_EQ(t->GetUVTranslation()[0], 0.25);
    EXPECT_EQ(t->GetUVTranslation()[1], 0.5);
    EXPECT_EQ(t->GetUVScaling()[0], 2.0);
    EXPECT_EQ(t->GetUVScaling()[1], 3.0);
    // Different modes for U and V make an exchange of the two visible.
    t->SetWrapMode(FbxTexture::eClamp, FbxTexture::eRepeat);
    EXPECT_EQ(t->WrapModeU.Get<FbxInt>(), 1);
    EXPECT_EQ(t->WrapModeV.Get<FbxInt>(), 0);
    t->SetBlendMode(FbxTexture::eModulate2);
    EXPECT_EQ(t->CurrentTextureBlendMode.Get<FbxInt>(), 3);
    t->SetDefaultAlpha(0.5);
    EXPECT_EQ(t->Alpha.Get<FbxDouble>(), 0.5);
    t->SetSwapUV(true);
    EXPECT_TRUE(t->UVSwap.Get<FbxBool>());

    // The uses go into "TextureTypeUse" in its own item order.
    const int stored[][2] = {{0, 0}, {1, 3}, {2, 4}, {3, 1}, {4, 2}, {5, 5}, {6, 0}, {-1, 0}};
    for (const auto& c : stored) {
        t->SetTextureUse(c[0]);
        EXPECT_EQ(t->TextureTypeUse.Get<FbxInt>(), c[1]) << "use " << c[0];
    }
}

// Follows a full round trip: the setter combines mapping and normal into one code and writes it to
// the property, and the property's notice then turns that code back into the fields. The final
// mapping therefore shows whether both translations agree.
TEST_F(Textures, MappingTypeSetterWritesTheUnifiedCodeAndStaysConsistent) {
    struct Case {
        int mapping, normal;
        int unified;      // "CurrentMappingType" after the call
        int finalMapping; // after the property's own notice
    };
    // Planar mapping (1) has one code per normal: normals 0, 1 and 2 give 2, 3 and 1. Mapping 7
    // becomes code 6 and returns as 7. Unknown mappings such as 9 and -3 become code 10, which the
    // notice reads back as 0, so the odd number does not stay in the field.
    const Case cases[] = {
        {1, 0, 2, 1}, {1, 1, 3, 1}, {1, 2, 1, 1}, {2, 0, 4, 2},  {3, 0, 5, 3},  {4, 0, 8, 4},
        {5, 0, 9, 5}, {6, 0, 0, 6}, {7, 0, 6, 7}, {0, 0, 10, 0}, {9, 0, 10, 0}, {-3, 0, 10, 0},
    };
    for (const Case& c : cases) {
        FbxFileTexture* t = Make();
        // The normal goes in first because the code of a planar mapping depends on it. A new
        // texture is not planar, so this call alone does not touch the property.
        t->SetPlanarMappingNormal(c.normal);
        t->SetMappingType(c.mapping);
        SCOPED_TRACE(c.mapping);
        EXPECT_EQ(t->CurrentMappingType.Get<FbxInt>(), c.unified);
        EXPECT_EQ(t->GetMappingType(), c.finalMapping);
        EXPECT_EQ(t->GetPlanarMappingNormal(), c.normal);
    }

    // A planar mapping along no axis leaves the property alone.
    FbxFileTexture* t = Make();
    t->SetMappingType(FbxTexture::eBox);
    // Normal 5 has no code. The property therefore keeps 8 from the box mapping while the field
    // already says planar, and the two disagree until a valid normal arrives.
    t->SetPlanarMappingNormal(5);
    t->SetMappingType(FbxTexture::ePlanar);
    EXPECT_EQ(t->CurrentMappingType.Get<FbxInt>(), 8);
    EXPECT_EQ(t->GetMappingType(), FbxTexture::ePlanar);
    // With a planar mapping, a new normal rewrites the property.
    t->SetPlanarMappingNormal(FbxTexture::ePlanarNormalY);
    // 3 is the code of a planar mapping with normal Y, the same as in the second case of the table
    // above.
    EXPECT_EQ(t->CurrentMappingType.Get<FbxInt>(), 3);
    t->SetMappingType(FbxTexture::eSpherical);
    t->SetPlanarMappingNormal(FbxTexture::ePlanarNormalZ); // not planar: property untouched
    EXPECT_EQ(t->CurrentMappingType.Get<FbxInt>(), 4);
}

// The opposite direction: a write to the property alone must update the fields through its notice.
TEST_F(Textures, MappingTypePropertySetsTheMappingFields) {
    struct Case {
        int unified;
        int mapping, normal; // normal -1: left as it was
    };
    // Only codes 1, 2 and 3 carry a normal, giving 2, 0 and 1 with a planar mapping. Codes 7 and
    // 10 and those out of range, -1 and 42, all end as mapping 0.
    const Case cases[] = {
        {0, 6, -1}, {1, 1, 2},  {2, 1, 0},  {3, 1, 1},   {4, 2, -1},  {5, 3, -1},  {6, 7, -1},
        {7, 0, -1}, {8, 4, -1}, {9, 5, -1}, {10, 0, -1}, {-1, 0, -1}, {42, 0, -1},
    };
    for (const Case& c : cases) {
        FbxFileTexture* t = Make();
        // Starting from box and Y, neither of them the default, shows that a code without a normal
        // keeps the old one instead of resetting it.
        t->SetMappingType(FbxTexture::eBox);
        t->SetPlanarMappingNormal(FbxTexture::ePlanarNormalY);
        t->CurrentMappingType.Set<FbxInt>(c.unified);
        SCOPED_TRACE(c.unified);
        EXPECT_EQ(t->GetMappingType(), c.mapping);
        EXPECT_EQ(t->GetPlanarMappingNormal(), c.normal < 0 ? int(FbxTexture::ePlanarNormalY) : c.normal);
    }
}

TEST_F(Textures, EqualityComparesPlacementAndNameStems) {
    FbxFileTexture* a = Make("Wood1");
    FbxFileTexture* b = Make("Wood 02");
    // Digits and spaces at the end of a name do not count: "Wood1" and "Wood 02" both reduce to
    // "Wood".
    EXPECT_TRUE(*a == *b);
    EXPECT_TRUE(*Make("12 ") == *Make("")); // only digits and spaces: an empty stem

    b->Translation.Set(FbxDouble3(0, 0, 5)); // the third component takes no part
    b->Scaling.Set(FbxDouble3(1, 1, 9));
    EXPECT_TRUE(*a == *b);

    struct Change {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*apply)(FbxFileTexture&);
    };
    // Each change must break equality by itself. The third component of the rotation counts,
    // unlike that of translation and scaling.
    const Change changes[] = {
        {"name", [](FbxFileTexture& t) { t.SetName("Stone1"); }},
        {"cropping", [](FbxFileTexture& t) { t.SetCropping(0, 0, 0, 1); }},
        {"rotation z", [](FbxFileTexture& t) { t.Rotation.Set(FbxDouble3(0, 0, 1)); }},
        {"translation v", [](FbxFileTexture& t) { t.Translation.Set(FbxDouble3(0, 1, 0)); }},
        {"alpha", [](FbxFileTexture& t) { t.SetDefaultAlpha(0.5); }},
        {"alpha source", [](FbxFileTexture& t) { t.SetAlphaSource(FbxTexture::eBlack); }},
        {"mapping", [](FbxFileTexture& t) { t.SetMappingType(FbxTexture::eBox); }},
        {"normal", [](FbxFileTexture& t) { t.SetPlanarMappingNormal(FbxTexture::ePlanarNormalZ); }},
        {"use", [](FbxFileTexture& t) { t.SetTextureUse(FbxTexture::eLightMap); }},
        {"swap", [](FbxFileTexture& t) { t.SetSwapUV(true); }},
        {"premultiply", [](FbxFileTexture& t) { t.PremultiplyAlpha.Set<FbxBool>(false); }},
        {"uv scaling", [](FbxFileTexture& t) { t.SetUVScaling(1, 2); }},
        {"uv translation", [](FbxFileTexture& t) { t.SetUVTranslation(0.5, 0); }},
        {"file name", [](FbxFileTexture& t) { t.SetFileName("x.png"); }},
        {"media name", [](FbxFileTexture& t) { t.SetMediaName("clip"); }},
        {"material use", [](FbxFileTexture& t) { t.SetMaterialUse(FbxFileTexture::eModelMaterial); }},
    };
    for (const Change& change : changes) {
        // A new pair for every change keeps the changes from adding up, so a failure points to the
        // one named.
        FbxFileTexture* left = Make("same");
        FbxFileTexture* right = Make("same");
        change.apply(*right);
        EXPECT_FALSE(*left == *right) << change.what;
    }
    // What is not compared: the relative name, the wrap and blend modes.
    FbxFileTexture* left = Make("same");
    FbxFileTexture* right = Make("same");
    right->SetRelativeFileName("other.png");
    right->SetWrapMode(FbxTexture::eClamp, FbxTexture::eClamp);
    right->SetBlendMode(FbxTexture::eTranslucent);
    EXPECT_TRUE(*left == *right);

    // A NaN in the UV transform is never equal, not even to itself.
    left->SetUVScaling(std::numeric_limits<double>::quiet_NaN(), 1.0);
    // This also shows that comparing a texture with itself takes no shortcut by address; its
    // values are really compared.
    EXPECT_FALSE(*left == *left);
}

TEST_F(Textures, CopyTakesNamesValuesAndMappingButNotCropping) {
    FbxFileTexture* source = Make("source");
    // The source gets a cropping other than zero so that the zeros found on the copy prove it was
    // left out.
    source->SetCropping(1, 2, 3, 4);
    source->SetMappingType(FbxTexture::eCylindrical);
    // The mapping is cylindrical by now, so the normal changes its field but not the property,
    // which stays at 5 and is copied that way.
    source->SetPlanarMappingNormal(FbxTexture::ePlanarNormalZ);
    source->SetAlphaSource(FbxTexture::eRGBIntensity);
    source->SetUVScaling(2, 2);
    source->SetUVTranslation(0.5, 0.25);
    source->SetDefaultAlpha(0.25);
    source->SetFileName("/maps/a.png");
    source->SetRelativeFileName("a.png");
    source->SetMediaName("clip");

    FbxFileTexture* copy = Make("copy");
    copy->Copy(*source);
    EXPECT_EQ(copy->GetNameAsString(), "source");
    EXPECT_EQ(copy->GetMappingType(), FbxTexture::eCylindrical);
    EXPECT_EQ(copy->GetPlanarMappingNormal(), FbxTexture::ePlanarNormalZ);
    EXPECT_EQ(copy->GetAlphaSource(), FbxTexture::eRGBIntensity);
    EXPECT_EQ(copy->GetUVScaling()[0], 2.0);
    EXPECT_EQ(copy->GetUVTranslation()[1], 0.25);
    EXPECT_EQ(copy->Alpha.Get<FbxDouble>(), 0.25);
    EXPECT_EQ(copy->CurrentMappingType.Get<FbxInt>(), 5);
    EXPECT_STREQ(copy->GetFileName(), "/maps/a.png");
    EXPECT_STREQ(copy->GetRelativeFileName(), "a.png");
    EXPECT_STREQ(copy->GetMediaName(), "clip");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(copy->GetCropping(i), 0);
    EXPECT_FALSE(*copy == *source); // the cropping differs

    // Copies only between objects of one class, never onto itself.
    FbxLayeredTexture* layered = FbxLayeredTexture::Create(manager, "layered");
    // The layered texture shares the base class, yet not even the base's mapping field may be
    // taken over from it.
    layered->SetMappingType(FbxTexture::eBox);
    FbxFileTexture* untouched = Make("untouched");
    untouched->Copy(*layered);
    EXPECT_EQ(untouched->GetNameAsString(), "untouched");
    EXPECT_EQ(untouched->GetMappingType(), FbxTexture::eUV);
    source->Copy(*source);
    // Index 1 returns the third argument of SetCropping, hence 3.
    EXPECT_EQ(source->GetCropping(1), 3);
}

// The file name and the mapping property survive, while the cropping, alpha source and UV
// transform are reset along with the mapping.
TEST_F(Textures, ResetRestoresTheMappingFieldsOnly) {
    FbxFileTexture* t = Make();
    t->SetCropping(1, 2, 3, 4);
    t->SetMappingType(FbxTexture::eFace);
    t->SetPlanarMappingNormal(FbxTexture::ePlanarNormalZ);
    t->SetAlphaSource(FbxTexture::eBlack);
    t->SetUVScaling(3, 3);
    t->SetUVTranslation(1, 1);
    t->SetFileName("kept.png");
    t->Reset();
    ExpectFreshFields(*t);
    EXPECT_STREQ(t->GetFileName(), "kept.png");
    // Reset does not write the property: it still holds 9, the code for face, although the field
    // is back to UV. Code that calls Reset cannot take the two as equal.
    EXPECT_EQ(t->CurrentMappingType.Get<FbxInt>(), 9);
}
