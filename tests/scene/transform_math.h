#pragma once
// Helpers of the transform tests: elementary rotations worked out from
// their definitions, and tolerant comparisons with readable failures.
#include <gtest/gtest.h>

#include <cmath>

#include "fbx/math/fbx_matrix.h"

namespace transformtest {

using fbx::FbxAMatrix;
using fbx::FbxVector4;

constexpr double kTolerance = 1e-9;

inline ::testing::AssertionResult Near(const FbxVector4& a, const FbxVector4& b,
                                       double tolerance = kTolerance, int components = 3) {
    for (int i = 0; i < components; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "(" << a[0] << ", " << a[1] << ", " << a[2] << ", " << a[3] << ") vs (" << b[0] << ", "
                   << b[1] << ", " << b[2] << ", " << b[3] << ")";
    return ::testing::AssertionSuccess();
}

// The 3x3 part and the translation row.
inline ::testing::AssertionResult Near(const FbxAMatrix& a, const FbxAMatrix& b,
                                       double tolerance = kTolerance) {
    for (int r = 0; r < 4; ++r)
        if (!Near(a[r], b[r], tolerance))
            return ::testing::AssertionFailure()
                   << "row " << r << ": " << Near(a[r], b[r], tolerance).message();
    return ::testing::AssertionSuccess();
}

inline FbxAMatrix Rows(const FbxVector4& r0, const FbxVector4& r1, const FbxVector4& r2,
                       const FbxVector4& t = FbxVector4(0, 0, 0, 1)) {
    FbxAMatrix m;
    m.SetRow(0, FbxVector4(r0[0], r0[1], r0[2], 0));
    m.SetRow(1, FbxVector4(r1[0], r1[1], r1[2], 0));
    m.SetRow(2, FbxVector4(r2[0], r2[1], r2[2], 0));
    m.SetRow(3, FbxVector4(t[0], t[1], t[2], 1));
    return m;
}

// The rotation about one axis (0 X, 1 Y, 2 Z) by degrees: a point p goes to
// p·M, the right-handed rotation of the axis.
inline FbxAMatrix AxisRotation(int axis, double degrees) {
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    switch (axis) {
    case 0:
        return Rows(FbxVector4(1, 0, 0), FbxVector4(0, c, s), FbxVector4(0, -s, c));
    case 1:
        return Rows(FbxVector4(c, 0, -s), FbxVector4(0, 1, 0), FbxVector4(s, 0, c));
    default:
        return Rows(FbxVector4(c, s, 0), FbxVector4(-s, c, 0), FbxVector4(0, 0, 1));
    }
}

inline FbxAMatrix Translation(const FbxVector4& t) {
    return Rows(FbxVector4(1, 0, 0), FbxVector4(0, 1, 0), FbxVector4(0, 0, 1), t);
}

inline FbxAMatrix Scaling(const FbxVector4& s) {
    return Rows(FbxVector4(s[0], 0, 0), FbxVector4(0, s[1], 0), FbxVector4(0, 0, s[2]));
}

// The global matrix of a child turned 90 degrees about Z under a parent
// scaled by (2, 1, 1), as each inherit type composes it: "RrSs" (0), "RSrs"
// (1) and "Rrs" (2).
inline FbxAMatrix TurnedUnderAWideParent(int inheritType) {
    switch (inheritType) {
    case 1:
        return Rows(FbxVector4(0, 1, 0), FbxVector4(-2, 0, 0), FbxVector4(0, 0, 1));
    case 2:
        return Rows(FbxVector4(0, 1, 0), FbxVector4(-1, 0, 0), FbxVector4(0, 0, 1));
    default:
        return Rows(FbxVector4(0, 2, 0), FbxVector4(-1, 0, 0), FbxVector4(0, 0, 1));
    }
}

inline bool AllFinite(const FbxAMatrix& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m[r][c]))
                return false;
    return true;
}

} // namespace transformtest
