#pragma once
// A colour of four doubles, red, green, blue and alpha, each kept within 0..1
// by every constructor and setter; the default colour is opaque white.
#include "fbx/core/fbx_types.h"

namespace fbx {

class FbxColor {
public:
    FbxColor() = default;
    FbxColor(double red, double green, double blue, double alpha = 1.0);
    explicit FbxColor(const FbxDouble3& rgb, double alpha = 1.0);
    explicit FbxColor(const FbxDouble4& rgba);

    void Set(double red, double green, double blue, double alpha = 1.0);
    // Every component within 0..1 (false when a component is NaN).
    bool IsValid() const;

    // The colour's own alpha stays.
    FbxColor& operator=(const FbxDouble3& rgb);
    FbxColor& operator=(const FbxDouble4& rgba);

    double& operator[](int index);
    const double& operator[](int index) const;

    // Equal when every component differs by at most 1e-6.
    bool operator==(const FbxColor& other) const;
    bool operator!=(const FbxColor& other) const { return !(*this == other); }

    double mRed = 1.0;
    double mGreen = 1.0;
    double mBlue = 1.0;
    double mAlpha = 1.0;
};

} // namespace fbx
