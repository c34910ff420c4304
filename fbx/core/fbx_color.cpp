/*
 * Routes the component and vector constructors and both vector assignments through Set, which
 * clamps each channel to 0..1. The index operator and the public fields give direct access to the
 * channels, so a value written that way is stored unclamped and shows up only in IsValid.
 */
#include "fbx/core/fbx_color.h"

#include <cmath>

namespace fbx {

namespace {

// NaN fails both comparisons and comes back unchanged, while 1.7 becomes 1.0 and -0.2 becomes 0.0.
inline double Clamp01(double value) {
    if (value < 0.0)
        return 0.0;
    if (value > 1.0)
        return 1.0;
    return value;
}

// An absolute tolerance; NaN is near nothing, not even itself.
inline bool Near(double a, double b) { return std::fabs(a - b) <= 1e-6; }

inline bool InUnitRange(double value) { return value >= 0.0 && value <= 1.0; }

} // namespace

FbxColor::FbxColor(double red, double green, double blue, double alpha) { Set(red, green, blue, alpha); }

FbxColor::FbxColor(const FbxDouble3& rgb, double alpha) { Set(rgb[0], rgb[1], rgb[2], alpha); }

FbxColor::FbxColor(const FbxDouble4& rgba) { Set(rgba[0], rgba[1], rgba[2], rgba[3]); }

void FbxColor::Set(double red, double green, double blue, double alpha) {
    mRed = Clamp01(red);
    mGreen = Clamp01(green);
    mBlue = Clamp01(blue);
    mAlpha = Clamp01(alpha);
}

bool FbxColor::IsValid() const {
    return InUnitRange(mRed) && InUnitRange(mGreen) && InUnitRange(mBlue) && InUnitRange(mAlpha);
}

FbxColor& FbxColor::operator=(const FbxDouble3& rgb) {
    // The alpha is passed on explicitly because Set would otherwise default it to 1.0.
    Set(rgb[0], rgb[1], rgb[2], mAlpha);
    return *this;
}

FbxColor& FbxColor::operator=(const FbxDouble4& rgba) {
    Set(rgba[0], rgba[1], rgba[2], rgba[3]);
    return *this;
}

double& FbxColor::operator[](int index) {
    switch (index) {
    case 0:
        return mRed;
    case 1:
        return mGreen;
    case 2:
        return mBlue;
    // Every index other than 0, 1 and 2, negative ones included, lands on alpha.
    default:
        return mAlpha;
    }
}

const double& FbxColor::operator[](int index) const { return const_cast<FbxColor&>(*this)[index]; }

bool FbxColor::operator==(const FbxColor& other) const {
    return Near(mRed, other.mRed) && Near(mGreen, other.mGreen) && Near(mBlue, other.mBlue) &&
           Near(mAlpha, other.mAlpha);
}

} // namespace fbx
