/*
 * Pins down unit conversion, tolerant equality, naming and the order of the predefined units. A
 * unit pairs a scale factor, in centimeters, with a multiplier; conversion is checked through
 * scales, while equality and names take the multiplier into account too.
 */
#include "fbx/core/system_unit.h"

#include <gtest/gtest.h>

namespace fbx {
namespace {

TEST(SystemUnit, ConversionFactor) {
    struct Case {
        FbxSystemUnit from, to;
        double factor;
    };
    // The factor is the source scale over the target scale: meter to millimeter is 100 / 0.1 =
    // 1000. A scale too near zero is replaced by 2.220446049250313e-16 before dividing, negative
    // for 0.0 and positive for 1e-20, so the last rows stay finite.
    const Case cases[] = {
        {FbxSystemUnit::Meter, FbxSystemUnit::Millimeter, 1000.0},
        {FbxSystemUnit::Millimeter, FbxSystemUnit::Meter, 0.001},
        {FbxSystemUnit::Inch, FbxSystemUnit::Centimeter, 2.54},
        {FbxSystemUnit::Centimeter, FbxSystemUnit::Millimeter, 10.0},
        {FbxSystemUnit(0.0), FbxSystemUnit::Meter, -2.220446049250313e-16 / 100.0},
        {FbxSystemUnit(1e-20), FbxSystemUnit::Centimeter, 2.220446049250313e-16},
        {FbxSystemUnit::Meter, FbxSystemUnit(0.0), 100.0 / -2.220446049250313e-16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from.GetConversionFactorTo(c.to), c.factor)
            << c.from.GetScaleFactor() << " -> " << c.to.GetScaleFactor();
}

TEST(SystemUnit, EqualWithinOneMillionth) {
    struct Case {
        FbxSystemUnit a, b;
        bool equal;
    };
    // A gap of 5e-7 counts as equal and 2e-6 does not. The third row has equal scales, so its
    // inequality comes from the multiplier.
    const Case cases[] = {
        {FbxSystemUnit(1.0), FbxSystemUnit(1.0 + 5e-7), true},
        {FbxSystemUnit(1.0), FbxSystemUnit(1.0 + 2e-6), false},
        {FbxSystemUnit(1.0, 1.0), FbxSystemUnit(1.0, 1.0 + 2e-6), false},
        {FbxSystemUnit(), FbxSystemUnit::Centimeter, true},
        {FbxSystemUnit::Millimeter, FbxSystemUnit(0.1, 1.0), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(SystemUnit, Names) {
    struct Case {
        FbxSystemUnit unit;
        const char* shortName;
        const char* longName;
        const char* plural;
    };
    // Names follow from the values, not from which constant was used: 2.54 with multiplier 1 is an
    // inch, but the same scale with multiplier 2 is a custom unit, as is an unlisted scale such as
    // 3.0.
    const Case cases[] = {
        {FbxSystemUnit::Millimeter, "mm", "millimeter", "Millimeters"},
        {FbxSystemUnit::Centimeter, "cm", "centimeter", "Centimeters"},
        {FbxSystemUnit::Decimeter, "dm", "decimeter", "Decimeters"},
        {FbxSystemUnit::Meter, "m", "meter", "Meters"},
        {FbxSystemUnit::Kilometer, "km", "kilometer", "Kilometers"},
        {FbxSystemUnit(2.54, 1.0), "in", "inch", "Inches"},
        {FbxSystemUnit::Foot, "ft", "foot", "Feet"},
        {FbxSystemUnit(91.44, 1.0), "yd", "yard", "Yards"},
        {FbxSystemUnit::Mile, "mi", "mile", "Miles"},
        {FbxSystemUnit(2.54, 2.0), "custom unit", "custom unit", "Custom unit"},
        {FbxSystemUnit(3.0), "custom unit", "custom unit", "Custom unit"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.unit.GetScaleFactorAsString(true), c.shortName);
        EXPECT_EQ(c.unit.GetScaleFactorAsString(false), c.longName);
        EXPECT_EQ(c.unit.GetScaleFactorAsStringPlural(), c.plural);
    }
}

TEST(SystemUnit, PredefinedUnitsInTheirOrder) {
    // Metric units come first, then inch, foot, yard and mile. Code that indexes the table depends
    // on this order, and the loop bound has to match the list.
    const double scales[] = {0.1, 1.0, 10.0, 100.0, 100000.0, 2.54, 30.48, 91.44, 160934.4};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(FbxSystemUnit::PredefinedUnits[i].GetScaleFactor(), scales[i]);
        EXPECT_EQ(FbxSystemUnit::PredefinedUnits[i].GetMultiplier(), 1.0);
    }
}

} // namespace
} // namespace fbx
