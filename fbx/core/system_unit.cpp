/*
 * Defines the predefined length units and compares, converts and names units. Comparison and
 * naming both rest on Near and look at the scale factor as well as the multiplier, while
 * conversion divides the scale factors alone. Naming walks kUnitNames, whose entries point at the
 * static units.
 */
#include "fbx/core/system_unit.h"

#include <cmath>

namespace fbx {

// Constant-initialised (constexpr constructor, constant arguments), so other
// static initialisers may use them.
const FbxSystemUnit FbxSystemUnit::Millimeter(0.1);
const FbxSystemUnit FbxSystemUnit::Centimeter(1.0);
const FbxSystemUnit FbxSystemUnit::Decimeter(10.0);
const FbxSystemUnit FbxSystemUnit::Meter(100.0);
const FbxSystemUnit FbxSystemUnit::Kilometer(100000.0);
const FbxSystemUnit FbxSystemUnit::Inch(2.54);
const FbxSystemUnit FbxSystemUnit::Foot(30.48);
const FbxSystemUnit FbxSystemUnit::Mile(160934.4);
const FbxSystemUnit FbxSystemUnit::Yard(91.44);
// Yard comes before mile here, unlike in the definitions above, so an index has to follow this
// array's own order.
const FbxSystemUnit FbxSystemUnit::PredefinedUnits[9] = {
    FbxSystemUnit(0.1),   FbxSystemUnit(1.0),      FbxSystemUnit(10.0),
    FbxSystemUnit(100.0), FbxSystemUnit(100000.0), FbxSystemUnit(2.54),
    FbxSystemUnit(30.48), FbxSystemUnit(91.44),    FbxSystemUnit(160934.4)};

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kUnitTolerance = 1e-6;

inline bool Near(double a, double b) { return std::fabs(a - b) <= kUnitTolerance; }

// Keeps the divisor in GetConversionFactorTo away from zero. Zero is not above 0.0, so it becomes
// -kEpsilon; a NaN fails the comparison and passes through.
double Clamped(double scaleFactor) {
    if (std::fabs(scaleFactor) <= kEpsilon)
        return scaleFactor > 0.0 ? kEpsilon : -kEpsilon;
    return scaleFactor;
}

struct UnitName {
    const FbxSystemUnit* unit;
    const char* shortName;
    const char* longName;
    const char* pluralName;
};

// The order in which names are looked up (decimetre last).
const UnitName kUnitNames[] = {
    {&FbxSystemUnit::Millimeter, "mm", "millimeter", "Millimeters"},
    {&FbxSystemUnit::Centimeter, "cm", "centimeter", "Centimeters"},
    {&FbxSystemUnit::Meter, "m", "meter", "Meters"},
    {&FbxSystemUnit::Kilometer, "km", "kilometer", "Kilometers"},
    {&FbxSystemUnit::Inch, "in", "inch", "Inches"},
    {&FbxSystemUnit::Foot, "ft", "foot", "Feet"},
    {&FbxSystemUnit::Yard, "yd", "yard", "Yards"},
    {&FbxSystemUnit::Mile, "mi", "mile", "Miles"},
    {&FbxSystemUnit::Decimeter, "dm", "decimeter", "Decimeters"},
};

const UnitName* FindName(const FbxSystemUnit& unit) {
    // Both numbers must match: a factor of 2.54 with a multiplier of 2.0 finds nothing, because
    // the named units have the multiplier 1.0.
    for (const UnitName& name : kUnitNames)
        if (Near(unit.GetScaleFactor(), name.unit->GetScaleFactor()) &&
            Near(unit.GetMultiplier(), name.unit->GetMultiplier()))
            return &name;
    return nullptr;
}

} // namespace

bool FbxSystemUnit::operator==(const FbxSystemUnit& other) const {
    return Near(scaleFactor_, other.scaleFactor_) && Near(multiplier_, other.multiplier_);
}

double FbxSystemUnit::GetConversionFactorTo(const FbxSystemUnit& target) const {
    // From metre to inch this is 100.0 / 2.54, about 39.37. The multipliers take no part.
    return Clamped(scaleFactor_) / Clamped(target.scaleFactor_);
}

FbxString FbxSystemUnit::GetScaleFactorAsString(bool abbreviated) const {
    const UnitName* name = FindName(*this);
    if (!name)
        return "custom unit";
    return abbreviated ? name->shortName : name->longName;
}

FbxString FbxSystemUnit::GetScaleFactorAsStringPlural() const {
    const UnitName* name = FindName(*this);
    return name ? name->pluralName : "Custom unit";
}

} // namespace fbx
