#pragma once
// The length of one scene unit in centimetres, with a multiplier that the
// unit conversion applies to the scaling of the nodes below the root.
// Units are equal when both numbers agree within 1e-6.
#include "fbx/core/fbx_types.h"

namespace fbx {

class FbxNode;
class FbxScene;

// What a unit conversion scales besides the nodes below the root; the
// import turns every option on.
struct FbxUnitConversionOptions {
    bool ScaleNonInheritingNodes = true; // descendants that do not take their parent's scaling
    bool ScaleLimits = true;             // translation and scaling limits of every node
    bool ScaleClusters = true;           // skin-cluster matrices
    bool ScaleLightIntensity = true;     // animated intensity by the light's decay
    bool ScaleLightShape = true;         // a light's distance-like extra properties
    bool ScaleCameraPlanes = true;       // near and far planes
};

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

    // ---- Conversion of a whole scene to this unit (unit_conversion.cpp) ----
    // Scales the nodes below the root and their animation, recomputes their
    // pivots and offsets so that each local transform is the old one
    // scaled, then, as the options say, the rest; the poses; and records
    // the old and the new unit in the global settings. Vertices are not
    // touched. Refused, changing nothing, for a null scene or a unit whose
    // scale factor is not a positive number.
    void ConvertScene(FbxScene* scene,
                      const FbxUnitConversionOptions& options = FbxUnitConversionOptions()) const;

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
