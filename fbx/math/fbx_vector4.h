#pragma once
// Four doubles x, y, z, w: points, directions, Euler triples in degrees and
// matrix rows. Arithmetic takes all four components; the geometric
// operations (dot, cross, length, equality) only x, y and z.
#include <cmath>
#include <cstring>

#include "fbx/core/fbx_types.h"
#include "fbx/math/ieee_divide.h"

namespace fbx {

class FbxVector4 {
public:
    constexpr FbxVector4() = default;
    constexpr FbxVector4(double x, double y, double z, double w = 1.0) : mData{x, y, z, w} {}
    FbxVector4(const FbxDouble4& v) : mData{v[0], v[1], v[2], v[3]} {}
    FbxVector4(const FbxDouble3& v) : mData{v[0], v[1], v[2], 1.0} {}

    void Set(double x, double y, double z, double w = 1.0) {
        mData[0] = x;
        mData[1] = y;
        mData[2] = z;
        mData[3] = w;
    }
    FbxVector4& operator=(const FbxDouble3& v) {
        Set(v[0], v[1], v[2], 1.0);
        return *this;
    }

    double& operator[](int index) { return mData[index]; }
    const double& operator[](int index) const { return mData[index]; }
    double* Buffer() { return mData; }
    const double* Buffer() const { return mData; }

    FbxVector4& operator+=(const FbxVector4& v) {
        for (int i = 0; i < 4; ++i)
            mData[i] += v.mData[i];
        return *this;
    }
    FbxVector4& operator-=(const FbxVector4& v) {
        for (int i = 0; i < 4; ++i)
            mData[i] -= v.mData[i];
        return *this;
    }
    FbxVector4& operator*=(double s) {
        for (double& d : mData)
            d *= s;
        return *this;
    }
    FbxVector4& operator/=(double s) {
        for (double& d : mData)
            d = IeeeDivide(d, s);
        return *this;
    }
    FbxVector4 operator+(const FbxVector4& v) const { return FbxVector4(*this) += v; }
    FbxVector4 operator-(const FbxVector4& v) const { return FbxVector4(*this) -= v; }
    FbxVector4 operator-() const { return FbxVector4(-mData[0], -mData[1], -mData[2], -mData[3]); }
    FbxVector4 operator*(double s) const { return FbxVector4(*this) *= s; }
    FbxVector4 operator/(double s) const { return FbxVector4(*this) /= s; }

    double DotProduct(const FbxVector4& v) const {
        return mData[0] * v.mData[0] + mData[1] * v.mData[1] + mData[2] * v.mData[2];
    }
    // w of the result is 1.
    FbxVector4 CrossProduct(const FbxVector4& v) const {
        return FbxVector4(mData[1] * v.mData[2] - mData[2] * v.mData[1],
                          mData[2] * v.mData[0] - mData[0] * v.mData[2],
                          mData[0] * v.mData[1] - mData[1] * v.mData[0], 1.0);
    }
    double SquareLength() const { return mData[0] * mData[0] + mData[1] * mData[1] + mData[2] * mData[2]; }
    double Length() const { return std::sqrt(SquareLength()); }
    double Distance(const FbxVector4& v) const {
        return FbxVector4(mData[0] - v.mData[0], mData[1] - v.mData[1], mData[2] - v.mData[2], 0.0).Length();
    }
    // Divides x, y and z by the length; a zero vector stays zero. w is kept.
    void Normalize() {
        const double length = Length();
        if (length == 0.0) {
            mData[0] = mData[1] = mData[2] = 0.0;
            return;
        }
        mData[0] /= length;
        mData[1] /= length;
        mData[2] /= length;
    }

    // x, y and z each within 1e-6; w is ignored and a NaN never matches.
    bool operator==(const FbxVector4& v) const { return Compare(v, 1e-6) == 0; }
    bool operator!=(const FbxVector4& v) const { return !(*this == v); }
    // 0 when x, y and z match: byte for byte under a zero threshold,
    // otherwise each within the threshold; 1 when they do not.
    int Compare(const FbxVector4& v, double threshold) const {
        if (threshold == 0.0)
            return std::memcmp(mData, v.mData, 3 * sizeof(double)) != 0 ? 1 : 0;
        for (int i = 0; i < 3; ++i)
            if (!(std::fabs(mData[i] - v.mData[i]) <= threshold))
                return 1;
        return 0;
    }

    double mData[4] = {0.0, 0.0, 0.0, 0.0};
};

} // namespace fbx
