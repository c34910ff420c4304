/*
 * Finds a unit by its name and converts a length from one unit to another. The constructor
 * searches a fixed table once and keeps the unit it finds, so later conversions need no names.
 * Inches are reached through the same conversion as other units.
 */
#include "fbx/core/distance.h"

#include "fbx/core/number_text.h"

namespace fbx {

namespace {

// Unused name slots are null and skipped by the search.
struct UnitNames {
    const FbxSystemUnit* unit;
    const char* names[5];
};

const UnitNames kUnitNames[] = {
    {&FbxSystemUnit::Millimeter, {"mm", "millimeter", "millimetre", "millimeters", "millimetres"}},
    {&FbxSystemUnit::Centimeter, {"cm", "centimeter", "centimetre", "centimeters", "centimetres"}},
    {&FbxSystemUnit::Decimeter, {"dm", "decimeter", "decimetre", "decimeters", "decimetres"}},
    {&FbxSystemUnit::Meter, {"m", "meter", "metre", "meters", "metres"}},
    {&FbxSystemUnit::Kilometer, {"km", "kilometer", "kilometre", "kilometers", "kilometres"}},
    {&FbxSystemUnit::Inch, {"in", "inch", "\"", "inches", nullptr}},
    {&FbxSystemUnit::Foot, {"ft", "foot", "'", "feet", nullptr}},
    {&FbxSystemUnit::Yard, {"yd", "yard", "yards", nullptr, nullptr}},
    {&FbxSystemUnit::Mile, {"mi", "mile", "miles", nullptr, nullptr}},
};

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The loop stops at the end of the shorter name, so the last test holds only if both ended: "m"
// against "mm" compares a terminator with 'm' and fails.
bool EqualIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (LowerAscii(*a) != LowerAscii(*b))
            return false;
    return *a == *b;
}

// A null name gives centimetres, just as an unknown one does.
FbxSystemUnit UnitFromName(const char* name) {
    if (name)
        for (const UnitNames& entry : kUnitNames)
            for (const char* candidate : entry.names)
                if (candidate && EqualIgnoringCase(name, candidate))
                    return *entry.unit;
    return FbxSystemUnit::Centimeter;
}

} // namespace

FbxDistance::FbxDistance(float value, const char* unitName) : value_(value), unit_(UnitFromName(unitName)) {}

FbxString FbxDistance::GetUnitName() const { return unit_.GetScaleFactorAsString(true); }

float FbxDistance::InternalValue() const { return ConvertValue(FbxSystemUnit::Inch); }

// The product is formed in double and rounded once at the end.
float FbxDistance::ConvertValue(const FbxSystemUnit& unit) const {
    return RoundToFloat(static_cast<double>(value_) * unit_.GetConversionFactorTo(unit));
}

} // namespace fbx
