/*
 * Exercises the data type registry from lookup by name to teardown. The fixture fills the registry
 * before each test and empties it afterwards, so a type that one test adds cannot shift the counts
 * of the next. The global handles such as FbxLclTranslationDT and the texture channel slots share
 * the registry's life: they are valid once it is filled and invalid when it is cleared.
 */
#include "fbx/core/data_type.h"

#include <gtest/gtest.h>

#include <string>

using namespace fbx;

namespace {

struct Registry : ::testing::Test {
    // Runs once per test while TearDown leaves the symbol pool alone, so CreatePool has to bear
    // repeated calls.
    void SetUp() override {
        FbxSymbol::CreatePool();
        FbxDataTypeRegistry::RegisterBuiltIns();
    }
    void TearDown() override { FbxDataTypeRegistry::Clear(); }
};

} // namespace

TEST_F(Registry, NamesOldAndNew) {
    struct Case {
        const char* asked;
        const char* found;
        EFbxType type;
    };
    // Two kinds of match show here. "lcl TRANSLATION" finds "Lcl Translation" whatever its case,
    // but the older spelling "double" leads to "Number" only in exactly that case, so "Double"
    // finds nothing; "Vector3D" and "Vector3d" differ the same way.
    const Case cases[] = {
        {"Lcl Translation", "Lcl Translation", eFbxDouble3},
        {"lcl TRANSLATION", "Lcl Translation", eFbxDouble3},
        {"LCL translation", "Lcl Translation", eFbxDouble3},
        {"bool", "Bool", eFbxBool},
        {"BOOL", "Bool", eFbxBool},
        {"int", "Integer", eFbxInt},
        {"double", "Number", eFbxDouble},
        {"Double", nullptr, eFbxUndefined},
        {"ColorRGB", "Color", eFbxDouble3},
        {"ColorRGBA", "ColorAndAlpha", eFbxDouble4},
        {"KTime", "Time", eFbxTime},
        {"KTimeCode", "TimeCode", eFbxDouble3},
        {"enum", "Enum", eFbxEnum},
        {"Vector2D", "Vector2", eFbxDouble2},
        {"Vector3D", "Vector", eFbxDouble3},
        {"Vector3d", nullptr, eFbxUndefined},
        {"Vector4D", "Vector4", eFbxDouble4},
        {"float", "Float", eFbxFloat},
        {"matrix4x4", "Matrix", eFbxDouble4x4},
        {"event", "event", eFbxUndefined},
        {"Compound", "Compound", eFbxUndefined},
        {"KString", "KString", eFbxString},
        {"stringlist", "stringlist", eFbxEnum},
        {"Alias", "Alias", eFbxEnum},
        {"NoSuchType", nullptr, eFbxUndefined},
        {"", nullptr, eFbxUndefined},
    };
    for (const Case& c : cases) {
        const FbxDataType t = FbxDataTypeRegistry::FromName(c.asked);
        // Validity is tested apart from the type because "event" and "Compound" are found yet have
        // eFbxUndefined, the same type an unknown name reports.
        EXPECT_EQ(t.IsValid(), c.found != nullptr) << c.asked;
        if (c.found) {
            EXPECT_STREQ(t.GetName(), c.found) << c.asked;
        }
        EXPECT_EQ(t.GetType(), c.type) << c.asked;
    }
    EXPECT_EQ(FbxDataTypeRegistry::GetCount(), 112);
    EXPECT_EQ(FbxDataTypeRegistry::GetAt(0), FbxByteDT);
    EXPECT_EQ(FbxDataTypeRegistry::GetAt(111), FbxAliasDT);
    // Indexes run from 0 to 111, and the first one past the end yields an invalid handle.
    EXPECT_FALSE(FbxDataTypeRegistry::GetAt(112).IsValid());
}

TEST_F(Registry, CreateRegistersOnlyNewNames) {
    struct Case {
        const char* name;
        EFbxType type;
        bool registers;
    };
    const Case cases[] = {
        {"ColorRGB", eFbxDouble3, false}, // an older name
        {"lcl translation", eFbxDouble3, false},
        {"My Custom Factor", eFbxDouble, true},
    };
    for (const Case& c : cases) {
        // Taken anew for each row, so a row that registers a type does not disturb the next check.
        const int before = FbxDataTypeRegistry::GetCount();
        const FbxDataType made = FbxDataTypeRegistry::Create(c.name, c.type);
        EXPECT_TRUE(made.IsValid()) << c.name;
        EXPECT_EQ(made.GetType(), c.type);
        EXPECT_EQ(FbxDataTypeRegistry::GetCount(), before + (c.registers ? 1 : 0)) << c.name;
    }
    EXPECT_EQ(FbxDataTypeRegistry::FromName("MY CUSTOM FACTOR").GetType(), eFbxDouble);
    EXPECT_FALSE(FbxDataTypeRegistry::Create(nullptr, eFbxDouble).IsValid());
}

TEST_F(Registry, BuiltInHandlesAndChannelSlotsFollowTheRegistry) {
    EXPECT_TRUE(FbxLclTranslationDT.IsValid());
    EXPECT_EQ(FbxDataTypeRegistry::FromName("Lcl Translation"), FbxLclTranslationDT);
    EXPECT_STREQ(FbxTextureChannelNames[0], "DiffuseColor");
    EXPECT_STREQ(FbxTextureChannelNames[16], "VectorDisplacementColor");
    EXPECT_EQ(FbxTextureChannelDataTypes[0], FbxDiffuseDT);
    EXPECT_EQ(FbxTextureChannelDataTypes[8], FbxShininessDT);
    for (const FbxDataType& slot : FbxTextureChannelDataTypes)
        EXPECT_TRUE(slot.IsValid());
    // Several registered types have eFbxDouble3, Color and Lcl Translation among them; the enum
    // maps to just one, FbxVectorDT.
    EXPECT_EQ(FbxGetDataTypeFromEnum(eFbxDouble3), FbxVectorDT);
    EXPECT_EQ(FbxGetDataTypeFromEnum(eFbxEnum), FbxEnumDT);
    EXPECT_FALSE(FbxGetDataTypeFromEnum(eFbxUndefined).IsValid());

    FbxDataTypeRegistry::Clear();
    EXPECT_FALSE(FbxLclTranslationDT.IsValid());
    EXPECT_FALSE(FbxBoolDT.IsValid());
    for (const FbxDataType& slot : FbxTextureChannelDataTypes)
        EXPECT_FALSE(slot.IsValid());
    EXPECT_EQ(FbxDataTypeRegistry::GetCount(), 0);
    EXPECT_FALSE(FbxDataTypeRegistry::FromName("Bool").IsValid());

    FbxDataTypeRegistry::RegisterBuiltIns(); // a later manager fills it again
    EXPECT_EQ(FbxDataTypeRegistry::FromName("bool"), FbxBoolDT);
    // Refilling starts from nothing: 112 again, not 224.
    EXPECT_EQ(FbxDataTypeRegistry::GetCount(), 112);
}

TEST_F(Registry, DerivedDataTypes) {
    // A derived type takes its value type from the parent, here eFbxDouble3 from Color, and a
    // parent that is an invalid handle gives an invalid result.
    FbxDataType derived = FbxDataType::CreateDerived("MyColor", FbxColorDT);
    EXPECT_EQ(derived.GetType(), eFbxDouble3);
    EXPECT_STREQ(derived.GetName(), "MyColor");
    derived.Destroy();
    EXPECT_FALSE(derived.IsValid());
    EXPECT_FALSE(FbxDataType::CreateDerived("Nothing", FbxDataType()).IsValid());
}
