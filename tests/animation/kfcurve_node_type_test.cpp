// The legacy channel value types: the registry filled at load time, lookup
// by name, and the families' values as text.
#include "fbx/animation/kfcurve_node_type.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using fbx::KFCurveNodeType;
using fbx::KFCurveNodeTypeRegistry;
using fbx::KFCurveNodeTypes;

// The count of 47 holds while nothing else has registered a type in this process. The registry is
// shared by the tests here, so this one relies on running before the last test, as gtest's default
// definition order ensures.
TEST(ChannelTypes, TheRegistryHoldsTheBuiltInTypesInByteOrder) {
    // (The last test of this file registers more.)
    ASSERT_EQ(KFCurveNodeTypeRegistry::GetCount(), 47);
    EXPECT_STREQ(KFCurveNodeTypeRegistry::GetAt(0)->GetName(), "Action");
    EXPECT_STREQ(KFCurveNodeTypeRegistry::GetAt(46)->GetName(), "Weight");
    // Equal neighbours pass too, because the registry can hold two entries with one name, as the
    // last test shows.
    for (int i = 1; i < KFCurveNodeTypeRegistry::GetCount(); ++i)
        EXPECT_LE(std::strcmp(KFCurveNodeTypeRegistry::GetAt(i - 1)->GetName(),
                              KFCurveNodeTypeRegistry::GetAt(i)->GetName()),
                  0);
    // An index on either side of the valid range 0 to GetCount() - 1 gives null.
    EXPECT_EQ(KFCurveNodeTypeRegistry::GetAt(-1), nullptr);
    EXPECT_EQ(KFCurveNodeTypeRegistry::GetAt(KFCurveNodeTypeRegistry::GetCount()), nullptr);

    // Every handle is found under its name; names compare by exact bytes.
    const std::vector<const KFCurveNodeType*> handles = {
        KFCurveNodeTypes::Number,      KFCurveNodeTypes::Time,          KFCurveNodeTypes::ConeAngle,
        KFCurveNodeTypes::CameraIndex, KFCurveNodeTypes::TranslationUV, KFCurveNodeTypes::LclRotation,
        KFCurveNodeTypes::LookAt,      KFCurveNodeTypes::LclQuaternion, KFCurveNodeTypes::IKReachRotation,
        KFCurveNodeTypes::Weight};
    // The pointers are compared, so lookup has to return the handle's own object and not another
    // one with the same name.
    for (const KFCurveNodeType* type : handles)
        EXPECT_EQ(KFCurveNodeTypeRegistry::Find(type->GetName()), type) << type->GetName();
    // A lookup name need not match the handle's identifier: "Trigger" leads to the handle Action.
    EXPECT_EQ(KFCurveNodeTypeRegistry::Find("Trigger"), KFCurveNodeTypes::Action);
    EXPECT_EQ(KFCurveNodeTypeRegistry::Find("lcl rotation"), nullptr);
    EXPECT_EQ(KFCurveNodeTypeRegistry::Find("Unknown"), nullptr);
    // A null name is accepted and gives the same result as an unknown one.
    EXPECT_EQ(KFCurveNodeTypeRegistry::Find(nullptr), nullptr);
}

TEST(ChannelTypes, FamiliesGiveSizesComponentsAndComponentTypes) {
    struct Case {
        const KFCurveNodeType* type;
        uint32_t size, count;
        const KFCurveNodeType* component;
    };
    // Sizes are in bytes, eight for each double: 3 components take 24, 4 take 32 and 16 take 128.
    // Time also takes 8 bytes but reports no components. Types with several components name their
    // family's base type as component type, so LclTranslation gives Vector and not Number.
    const Case cases[] = {
        {KFCurveNodeTypes::Number, 8, 1, KFCurveNodeTypes::Number},
        {KFCurveNodeTypes::Visibility, 8, 1, KFCurveNodeTypes::Number},
        {KFCurveNodeTypes::Time, 8, 0, KFCurveNodeTypes::Time},
        {KFCurveNodeTypes::LclTranslation, 24, 3, KFCurveNodeTypes::Vector},
        {KFCurveNodeTypes::HSB, 24, 3, KFCurveNodeTypes::Vector},
        {KFCurveNodeTypes::ColorAndAlpha, 32, 4, KFCurveNodeTypes::Vector4},
        {KFCurveNodeTypes::Vector4, 32, 4, KFCurveNodeTypes::Vector4},
        {KFCurveNodeTypes::MatrixRotation, 128, 16, KFCurveNodeTypes::Matrix},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type->GetName());
        EXPECT_EQ(c.type->GetSize(), c.size);
        EXPECT_EQ(c.type->GetComponentCount(), c.count);
        EXPECT_EQ(c.type->GetComponentType(), c.component);
    }
    EXPECT_EQ(KFCurveNodeTypes::Time->GetScalarType(), KFCurveNodeTypes::Time);
    // The scalar type goes down to the single number, unlike the component type, which stays
    // within the family.
    EXPECT_EQ(KFCurveNodeTypes::Color->GetScalarType(), KFCurveNodeTypes::Number);
    // Being discrete does not follow from the family: Visibility has the size, count and component
    // type of Number, yet it is discrete and Number is not.
    for (const KFCurveNodeType* type :
         {KFCurveNodeTypes::Bool, KFCurveNodeTypes::Action, KFCurveNodeTypes::Integer, KFCurveNodeTypes::Enum,
          KFCurveNodeTypes::CameraIndex, KFCurveNodeTypes::Visibility})
        EXPECT_TRUE(type->IsDiscrete()) << type->GetName();
    EXPECT_FALSE(KFCurveNodeTypes::Number->IsDiscrete());
    EXPECT_FALSE(KFCurveNodeTypes::Float->IsDiscrete());
}

TEST(ChannelTypes, ComponentNames) {
    struct Case {
        const KFCurveNodeType* type;
        std::vector<const char*> names; // then "?" past them
    };
    const Case cases[] = {
        {KFCurveNodeTypes::Vector, {"x", "y", "z"}},
        {KFCurveNodeTypes::Color, {"r", "g", "b"}},
        {KFCurveNodeTypes::TranslationUV, {"U", "V"}},
        {KFCurveNodeTypes::ScalingUV, {"U", "V"}},
        {KFCurveNodeTypes::HSB, {"H", "S", "B"}},
        {KFCurveNodeTypes::Quaternion, {"x", "y", "z", "w"}},
        {KFCurveNodeTypes::ColorAndAlpha, {"r", "g", "b", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type->GetName());
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_STREQ(c.type->GetComponentName(static_cast<int>(i)), c.names[i]);
        // The number of names is itself the first index past them.
        EXPECT_STREQ(c.type->GetComponentName(static_cast<int>(c.names.size())), "?");
    }
    // An absent name comes in two forms, the text "?" for Time and a null pointer for Number and
    // Matrix, so callers have to check for null before printing.
    EXPECT_STREQ(KFCurveNodeTypes::Time->GetComponentName(0), "?");
    EXPECT_EQ(KFCurveNodeTypes::Number->GetComponentName(0), nullptr);
    EXPECT_EQ(KFCurveNodeTypes::Matrix->GetComponentName(0), nullptr);
}

TEST(ChannelTypes, ValuesAsText) {
    char text[64];
    double number = 2.5;
    ASSERT_TRUE(KFCurveNodeTypes::Number->FormatValue(text, sizeof text, &number));
    EXPECT_STREQ(text, "2.50");
    // The capacity includes the terminator, so 3 leaves room for two characters of "2.50". Cut
    // text still counts as success.
    ASSERT_TRUE(KFCurveNodeTypes::Number->FormatValue(text, 3, &number));
    EXPECT_STREQ(text, "2.");

    const double vector[3] = {1.0, -2.25, 3.125};
    ASSERT_TRUE(KFCurveNodeTypes::Vector->FormatValue(text, sizeof text, vector));
    // 3.125 is exact in binary and lies halfway between two results; it is rounded to the even
    // digit, giving 3.12.
    EXPECT_STREQ(text, "{1.00,-2.25,3.12}");
    const double four[4] = {1, 2, 3, 4};
    ASSERT_TRUE(KFCurveNodeTypes::ColorAndAlpha->FormatValue(text, sizeof text, four));
    EXPECT_STREQ(text, "{1.00,2.00,3.00,4.00}");
    // With no capacity there is no room even for the terminator, and this is refused.
    EXPECT_FALSE(KFCurveNodeTypes::Number->FormatValue(text, 0, &number));

    double parsed[4] = {9, 9, 9, 9};
    EXPECT_TRUE(KFCurveNodeTypes::Vector->ParseValue("{1,2,3}", parsed));
    EXPECT_EQ(parsed[0], 1.0);
    EXPECT_EQ(parsed[1], 2.0);
    EXPECT_EQ(parsed[2], 3.0);
    // In turn: a component too few, no opening brace, no closing brace, wrong separators, a
    // missing first number and no text at all.
    const char* refused[] = {"{1,2}", "1,2,3}", "{1,2,3", "{1;2;3}", "{,2,3}", ""};
    for (const char* bad : refused)
        EXPECT_FALSE(KFCurveNodeTypes::Vector->ParseValue(bad, parsed)) << bad;
    EXPECT_TRUE(KFCurveNodeTypes::Quaternion->ParseValue("{0.5,-1,2e1,4}", parsed));
    EXPECT_EQ(parsed[2], 20.0);

    double read = 7.0;
    EXPECT_TRUE(KFCurveNodeTypes::Number->ParseValue("12.75", &read));
    EXPECT_EQ(read, 12.75);
    // Plain numbers are parsed leniently: text without a number succeeds and overwrites the
    // earlier 12.75 with 0, where the vector family refuses malformed text.
    EXPECT_TRUE(KFCurveNodeTypes::Number->ParseValue("words", &read));
    EXPECT_EQ(read, 0.0);

    // Nonzero start values, so a reset that wrote nothing would leave a sum of 6.
    double reset[3] = {1, 2, 3};
    EXPECT_TRUE(KFCurveNodeTypes::Color->ResetValue(reset));
    EXPECT_EQ(reset[0] + reset[1] + reset[2], 0.0);
}

TEST(ChannelTypes, MatrixTextHoldsAllSixteenValuesWithinTheCapacity) {
    double matrix[16];
    // Halves are exact in binary and fit in two decimals, so the values read back below can be
    // compared exactly.
    for (int i = 0; i < 16; ++i)
        matrix[i] = i + 0.5;
    // The full text has 87 characters: 70 for the numbers, 15 commas and 2 braces. A 64-byte
    // buffer as in the other tests would cut it.
    char text[256];
    ASSERT_TRUE(KFCurveNodeTypes::Matrix->FormatValue(text, sizeof text, matrix));
    EXPECT_STREQ(text,
                 "{0.50,1.50,2.50,3.50,4.50,5.50,6.50,7.50,8.50,9.50,10.50,11.50,12.50,13.50,14.50,15.50}");
    double back[16] = {};
    ASSERT_TRUE(KFCurveNodeTypes::Matrix->ParseValue(text, back));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(back[i], matrix[i]);

    // A small capacity cuts the text and never writes past it.
    char small[12];
    std::memset(small, 'x', sizeof small);
    // Capacity 8 gives seven characters and the terminator in small[7], so small[8] has to keep
    // its filler.
    ASSERT_TRUE(KFCurveNodeTypes::Matrix->FormatValue(small, 8, matrix));
    EXPECT_STREQ(small, "{0.50,1");
    EXPECT_EQ(small[8], 'x');
}

TEST(ChannelTypes, TimeValuesAndComparison) {
    int64_t ticks = 46186158000LL; // one second
    char text[64];
    ASSERT_TRUE(KFCurveNodeTypes::Time->FormatValue(text, sizeof text, &ticks));
    int64_t back = 0;
    ASSERT_TRUE(KFCurveNodeTypes::Time->ParseValue(text, &back));
    // The text form itself is not fixed here, just that it brings back the same tick count.
    EXPECT_EQ(back, ticks) << text;
    EXPECT_TRUE(KFCurveNodeTypes::Time->IsEqual(&ticks, &back, 0.0));
    back += 1;
    // Time is compared exactly: one tick of difference counts even with a huge tolerance.
    EXPECT_FALSE(KFCurveNodeTypes::Time->IsEqual(&ticks, &back, 1e9));

    const double a[3] = {1.0, 2.0, 3.0};
    const double b[3] = {1.05, 1.95, 3.0};
    // The components differ by at most 0.05, which lies within 0.1 but not within 0.01.
    EXPECT_TRUE(KFCurveNodeTypes::Vector->IsEqual(a, b, 0.1));
    EXPECT_FALSE(KFCurveNodeTypes::Vector->IsEqual(a, b, 0.01));
}

TEST(ChannelTypes, RegistrationsGrowTheTableAndKeepTheFirstOfAName) {
    // The registry hands back these same addresses later, so the objects are static and outlive
    // the test.
    static const KFCurveNodeType extra[] = {
        {"Zz Extra 0", KFCurveNodeType::eNumber}, {"Zz Extra 1", KFCurveNodeType::eVector},
        {"Zz Extra 2", KFCurveNodeType::eNumber}, {"Zz Extra 3", KFCurveNodeType::eNumber},
        {"Zz Extra 4", KFCurveNodeType::eNumber}, {"Zz Extra 5", KFCurveNodeType::eNumber},
    };
    // Shares its name with extra[1] but has another family and address, which shows which of the
    // two a lookup returns.
    static const KFCurveNodeType second("Zz Extra 1", KFCurveNodeType::eColor);
    const int before = KFCurveNodeTypeRegistry::GetCount();
    for (const KFCurveNodeType& type : extra)
        EXPECT_EQ(KFCurveNodeTypeRegistry::Add(&type), nullptr);
    // For a name already taken, Add returns the earlier holder, and null for a new name. The entry
    // is still stored, so the count below rises by 7: six extras and this one.
    EXPECT_EQ(KFCurveNodeTypeRegistry::Add(&second), &extra[1]);
    // Beyond fifty entries the table still takes every registration.
    EXPECT_EQ(KFCurveNodeTypeRegistry::GetCount(), before + 7);
    EXPECT_GT(KFCurveNodeTypeRegistry::GetCount(), 50);
    EXPECT_EQ(KFCurveNodeTypeRegistry::Find("Zz Extra 1"), &extra[1]);
    EXPECT_EQ(KFCurveNodeTypeRegistry::Find("Zz Extra 5"), &extra[5]);
    EXPECT_EQ(KFCurveNodeTypeRegistry::Find("Weight"), KFCurveNodeTypes::Weight);
}

} // namespace
