#pragma once
// The length of one scene unit in centimetres, with a multiplier that the
// unit conversion applies to the scaling of the nodes below the root.
// Units are equal when both numbers agree within 1e-6.
#include "fbx/core/fbx_types.h"

namespace fbx {

class FbxSystemUnit {
public:
    constexpr FbxSystemUnit() = default;
    constexpr explicit FbxSystemUnit(double scaleFactor, double multiplier = 1.0)
        : scaleFactor_(scaleFactor), multiplier_(multiplier) {}

    double GetScaleFactor() const { return scaleFactor_; }
    double GetMultiplier() const { return multiplier_; }

    bool operator==(const FbxSystemUnit& other) const;
    bool operator!=(const FbxSystemUnit& other) const { return !(*this == other); }

    // This scale factor over the other's; a factor of magnitude up to the
    // double epsilon first becomes +epsilon when positive, -epsilon otherwise.
    double GetConversionFactorTo(const FbxSystemUnit& target) const;

    // The short ("cm") or long ("centimeter") name of the matching predefined
    // unit, "custom unit" when none matches.
    FbxString GetScaleFactorAsString(bool abbreviated = true) const;
    // "Centimeters" and the like, "Custom unit" when none matches.
    FbxString GetScaleFactorAsStringPlural() const;

    static const FbxSystemUnit Millimeter;
    static const FbxSystemUnit Centimeter;
    static const FbxSystemUnit Decimeter;
    static const FbxSystemUnit Meter;
    static const FbxSystemUnit Kilometer;
    static const FbxSystemUnit Inch;
    static const FbxSystemUnit Foot;
    static const FbxSystemUnit Mile;
    static const FbxSystemUnit Yard;
    // Millimetre, centimetre, decimetre, metre, kilometre, inch, foot, yard, mile.
    static const FbxSystemUnit PredefinedUnits[9];

private:
    double scaleFactor_ = 1.0;
    double multiplier_ = 1.0;
};

} // namespace fbx
