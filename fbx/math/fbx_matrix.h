#pragma once
// 4x4 double matrices stored as four row vectors, the translation in the
// last row. Points are row vectors multiplied on the left (p·M), so A * B is
// the matrix B·A in this storage: applied to a point, B acts first, then A.
// Angles are Euler degrees.
//
// FbxAMatrix is affine: no operation reads its fourth column (elements
// (0..2, 3)); construction, product and inverse write (0, 0, 0, 1) there,
// assignment and the setters leave it. FbxMatrix uses all sixteen elements.
#include "fbx/math/fbx_quaternion.h"
#include "fbx/math/fbx_vector4.h"

namespace fbx {

class FbxAMatrix {
public:
    // The identity.
    constexpr FbxAMatrix()
        : mData{FbxVector4(1, 0, 0, 0), FbxVector4(0, 1, 0, 0), FbxVector4(0, 0, 1, 0),
                FbxVector4(0, 0, 0, 1)} {}
    FbxAMatrix(const FbxAMatrix& other)
        : mData{FbxVector4(other.mData[0][0], other.mData[0][1], other.mData[0][2], 0.0),
                FbxVector4(other.mData[1][0], other.mData[1][1], other.mData[1][2], 0.0),
                FbxVector4(other.mData[2][0], other.mData[2][1], other.mData[2][2], 0.0), other.mData[3]} {}
    FbxAMatrix& operator=(const FbxAMatrix& other);

    void SetIdentity();
    double Get(int row, int column) const { return mData[row][column]; }
    FbxVector4& operator[](int row) { return mData[row]; }
    const FbxVector4& operator[](int row) const { return mData[row]; }
    FbxVector4 GetRow(int row) const { return mData[row]; }
    void SetRow(int row, const FbxVector4& values) { mData[row] = values; }

    // Translation with w = 0; SetT writes x, y and z only.
    FbxVector4 GetT() const { return FbxVector4(mData[3][0], mData[3][1], mData[3][2], 0.0); }
    void SetT(const FbxVector4& t);
    // Row lengths, all three negated for a left-handed (mirrored) matrix; w = 0.
    FbxVector4 GetS() const;
    // Euler XYZ angles of the rotation, rows first divided by GetS; w = 0.
    FbxVector4 GetR() const;
    // Euler XYZ angles of a pure rotation; within 1e-6 of gimbal lock y is
    // exactly ±90 and z is 0.
    FbxVector4 GetRXYZ() const;
    // The 3x3 part from Euler XYZ angles: X applied first, then Y, then Z.
    void SetR(const FbxVector4& r);
    FbxQuaternion GetQ() const;
    // The 3x3 part from a quaternion (any length).
    void SetQ(const FbxQuaternion& q);
    FbxQuaternion RotationToQuaternion() const;

    // Order codes 0 to 11 (larger codes use the axes of code 0): the code's
    // axes i, j, k; bit 0 selects the repeated-axis form, bit 1 negates the
    // angles. SetROrdered resets the matrix to the identity first.
    void SetROrdered(const FbxVector4& angles, int order);
    FbxVector4 GetROrdered(int order) const;

    void SetTRS(const FbxVector4& t, const FbxVector4& r, const FbxVector4& s);
    void SetTOnly(const FbxVector4& t);
    void SetROnly(const FbxVector4& r);
    void SetSOnly(const FbxVector4& s);
    void SetQOnly(const FbxQuaternion& q);

    // The point through the 3x3 part plus the translation; w passes through.
    FbxVector4 MultT(const FbxVector4& p) const {
        const FbxVector4* m = mData;
        return FbxVector4(p[0] * m[0][0] + p[1] * m[1][0] + p[2] * m[2][0] + m[3][0],
                          p[0] * m[0][1] + p[1] * m[1][1] + p[2] * m[2][1] + m[3][1],
                          p[0] * m[0][2] + p[1] * m[1][2] + p[2] * m[2][2] + m[3][2], p[3]);
    }
    FbxAMatrix operator*(const FbxAMatrix& other) const;
    FbxAMatrix& operator*=(const FbxAMatrix& other);
    // The identity when the 3x3 determinant is within the double epsilon of 0.
    FbxAMatrix Inverse() const;
    // (row0 × row1) · row2 ≥ 0.
    bool IsRightHand() const;

    // 0 when all sixteen elements match: byte for byte under a zero
    // threshold, otherwise each within the threshold (a NaN never matches).
    int Compare(const FbxAMatrix& other, double threshold) const;
    bool operator==(const FbxAMatrix& other) const { return Compare(other, 1e-6) == 0; }
    bool operator!=(const FbxAMatrix& other) const { return Compare(other, 1e-6) != 0; }
    bool IsIdentity(double threshold = 1e-6) const;

    double* Buffer() { return mData[0].Buffer(); }
    const double* Buffer() const { return mData[0].Buffer(); }

private:
    FbxAMatrix(const FbxVector4& r0, const FbxVector4& r1, const FbxVector4& r2, const FbxVector4& r3)
        : mData{r0, r1, r2, r3} {}

    FbxVector4 mData[4];
};

class FbxMatrix {
public:
    // The identity.
    constexpr FbxMatrix()
        : mData{FbxVector4(1, 0, 0, 0), FbxVector4(0, 1, 0, 0), FbxVector4(0, 0, 1, 0),
                FbxVector4(0, 0, 0, 1)} {}
    FbxMatrix(const FbxMatrix& other) = default;
    // All sixteen elements, the fourth column included.
    FbxMatrix(const FbxAMatrix& other);
    FbxMatrix& operator=(const FbxMatrix& other) = default;

    void SetIdentity();
    double Get(int row, int column) const { return mData[row][column]; }
    void Set(int row, int column, double value) { mData[row][column] = value; }
    FbxVector4& operator[](int row) { return mData[row]; }
    const FbxVector4& operator[](int row) const { return mData[row]; }
    FbxVector4 GetRow(int row) const { return mData[row]; }
    void SetRow(int row, const FbxVector4& values) { mData[row] = values; }
    FbxVector4 GetColumn(int column) const {
        return FbxVector4(mData[0][column], mData[1][column], mData[2][column], mData[3][column]);
    }

    FbxMatrix operator*(const FbxMatrix& other) const;
    FbxMatrix Transpose() const;
    // The identity when the determinant is within the double epsilon of 0.
    FbxMatrix Inverse() const;

    int Compare(const FbxMatrix& other, double threshold) const;
    bool operator==(const FbxMatrix& other) const { return Compare(other, 1e-6) == 0; }
    bool operator!=(const FbxMatrix& other) const { return Compare(other, 1e-6) != 0; }

    double* Buffer() { return mData[0].Buffer(); }
    const double* Buffer() const { return mData[0].Buffer(); }

private:
    FbxMatrix(const FbxVector4& r0, const FbxVector4& r1, const FbxVector4& r2, const FbxVector4& r3)
        : mData{r0, r1, r2, r3} {}

    FbxVector4 mData[4];
};

// The axis indices (0 X, 1 Y, 2 Z) of an Euler order code, first axis first;
// codes outside 0..11 use the axes of code 0.
void GetEulerOrderAxes(int order, int& i, int& j, int& k);

static_assert(sizeof(FbxAMatrix) == 16 * sizeof(double) && sizeof(FbxMatrix) == 16 * sizeof(double),
              "matrices are sixteen packed doubles");

} // namespace fbx
