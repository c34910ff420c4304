/*
 * Builds, decomposes, multiplies and inverts the affine and the general matrix. Decomposition runs
 * in a chain: GetS measures the rows and picks their sign, GetR divides the rows by it, and
 * GetRXYZ reads the angles. SetTRS is the way back, and the setters ending in Only save the other
 * parts before they rebuild the matrix, which drops any shear. The ordered Euler functions work
 * apart from that chain and take a rotation without scale. Both inverses answer the identity for a
 * near-singular matrix, so a caller that must tell the cases apart has to check beforehand.
 */
#include "fbx/math/fbx_matrix.h"

#include <cmath>
#include <cstring>

#include "fbx/math/ieee_divide.h"

namespace fbx {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kEpsilon = 2.220446049250313e-16;
// Compared with the sine of the Y angle, so the gimbal case begins about 0.08 degrees from ±90.
constexpr double kGimbalLimit = 0.999999;
constexpr double kOrderedEulerLimit = 3.552713678800501e-15; // 16 epsilon

// Axis indices (i, j, k) of the order codes, two codes per row.
constexpr int kOrderAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

// Dividing by 2 drops the repeated-axis bit: codes 4 and 5 both give row 2, the axes Y, Z, X.
// Codes 2, 3, 6, 7, 10 and 11, which have bit 1 set, are those whose axes form an odd permutation.
const int* AxesOf(int order) { return kOrderAxes[(order >= 0 && order <= 11 ? order : 0) / 2]; }

// Under a zero threshold 0.0 and -0.0 differ, while NaNs with equal bits match. Otherwise the
// negated test makes a NaN difference count as a mismatch, and so do two equal infinities, whose
// difference is NaN.
template <typename Matrix> int CompareElements(const Matrix& a, const Matrix& b, double threshold) {
    for (int r = 0; r < 4; ++r) {
        if (threshold == 0.0) {
            if (std::memcmp(a[r].Buffer(), b[r].Buffer(), 4 * sizeof(double)) != 0)
                return 1;
            continue;
        }
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(a[r][c] - b[r][c]) <= threshold))
                return 1;
    }
    return 0;
}

} // namespace

void GetEulerOrderAxes(int order, int& i, int& j, int& k) {
    const int* axes = AxesOf(order);
    i = axes[0];
    j = axes[1];
    k = axes[2];
}

FbxAMatrix& FbxAMatrix::operator=(const FbxAMatrix& other) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            mData[r][c] = other.mData[r][c];
    mData[3] = other.mData[3];
    return *this;
}

void FbxAMatrix::SetIdentity() {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            mData[r][c] = r == c ? 1.0 : 0.0;
    mData[3].Set(0.0, 0.0, 0.0, 1.0);
}

void FbxAMatrix::SetT(const FbxVector4& t) {
    mData[3][0] = t[0];
    mData[3][1] = t[1];
    mData[3][2] = t[2];
}

// Row lengths cannot tell which axis was mirrored, so the sign goes to all three. An unrotated
// scale of (-2, 3, 4) comes back as (-2, -3, -4), and GetR then reports a half turn about X;
// together they rebuild the same matrix.
FbxVector4 FbxAMatrix::GetS() const {
    FbxVector4 s(mData[0].Length(), mData[1].Length(), mData[2].Length(), 0.0);
    if (!IsRightHand()) {
        s[0] = -s[0];
        s[1] = -s[1];
        s[2] = -s[2];
    }
    return s;
}

FbxVector4 FbxAMatrix::GetR() const {
    const FbxVector4 s = GetS();
    FbxAMatrix rotation;
    // A zero-length row (a zero scale) has no direction: it stays zero, so
    // its angles come out as 0 instead of NaN.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            rotation.mData[r][c] = s[r] == 0.0 ? 0.0 : mData[r][c] / s[r];
    return rotation.GetRXYZ();
}

FbxVector4 FbxAMatrix::GetRXYZ() const {
    const FbxVector4* m = mData;
    // At ±90 degrees X and Z turn about the same axis, so only their sum or difference can be
    // recovered, and it is returned as X. Angles (30, -90, 10) come back as (40, -90, 0), and (30,
    // 90, 10) as (20, 90, 0). These branches also keep asin from getting a value that rounding
    // pushed past 1.
    if (m[0][2] >= kGimbalLimit)
        return FbxVector4(std::atan2(-m[2][1], -m[2][0]) * kRadiansToDegrees, -90.0, 0.0, 0.0);
    if (m[0][2] <= -kGimbalLimit)
        return FbxVector4(std::atan2(m[1][0], m[1][1]) * kRadiansToDegrees, 90.0, 0.0, 0.0);
    return FbxVector4(std::atan2(m[1][2], m[2][2]) * kRadiansToDegrees,
                      -std::asin(m[0][2]) * kRadiansToDegrees,
                      std::atan2(m[0][1], m[0][0]) * kRadiansToDegrees, 0.0);
}

void FbxAMatrix::SetR(const FbxVector4& r) {
    const double x = r[0] * kDegreesToRadians;
    const double y = r[1] * kDegreesToRadians;
    const double z = r[2] * kDegreesToRadians;
    const double cx = std::cos(x), sx = std::sin(x);
    const double cy = std::cos(y), sy = std::sin(y);
    const double cz = std::cos(z), sz = std::sin(z);
    FbxVector4* m = mData;
    // Each row is the image of one axis. With Z at 90 degrees, row 0 becomes (0, 1, 0), so the
    // point (1, 0, 0) moves to (0, 1, 0). The translation row is not touched.
    m[0][0] = cz * cy;
    m[0][1] = sz * cy;
    m[0][2] = -sy;
    m[1][0] = sy * sx * cz - sz * cx;
    m[1][1] = sy * sx * sz + cz * cx;
    m[1][2] = cy * sx;
    m[2][0] = sy * cx * cz + sz * sx;
    m[2][1] = sy * cx * sz - cz * sx;
    m[2][2] = cy * cx;
}

FbxQuaternion FbxAMatrix::GetQ() const {
    // Through a clean rotation, so that scale and shear never reach the quaternion.
    FbxAMatrix rotation;
    rotation.SetR(GetR());
    return rotation.RotationToQuaternion();
}

void FbxAMatrix::SetQ(const FbxQuaternion& q) {
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    const double norm = x * x + y * y + z * z + w * w;
    // Dividing by the squared length makes normalizing unnecessary: (0, 0, 1, 1) has norm 2 and s
    // 1, and gives the 90 degree turn about Z. A zero quaternion gives s 0 and an identity 3x3
    // part.
    const double s = norm == 0.0 ? 0.0 : 2.0 / norm;
    const double xs = s * x, ys = s * y, zs = s * z;
    const double wx = w * xs, wy = w * ys, wz = w * zs;
    const double xx = x * xs, xy = x * ys, xz = x * zs;
    const double yy = y * ys, yz = y * zs, zz = z * zs;
    FbxVector4* m = mData;
    m[0][0] = 1.0 - yy - zz;
    m[0][1] = xy + wz;
    m[0][2] = xz - wy;
    m[1][0] = xy - wz;
    m[1][1] = 1.0 - xx - zz;
    m[1][2] = yz + wx;
    m[2][0] = xz + wy;
    m[2][1] = yz - wx;
    m[2][2] = 1.0 - xx - yy;
}

FbxQuaternion FbxAMatrix::RotationToQuaternion() const {
    const FbxVector4* m = mData;
    FbxQuaternion q;
    const double trace = m[0][0] + m[1][1] + m[2][2];
    // For a rotation, s is twice w here. A 90 degree turn about Z has trace 1, so s is about 1.414
    // and both z and w come out as about 0.707.
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0);
        const double f = 0.5 / s;
        q.Set((m[1][2] - m[2][1]) * f, (m[2][0] - m[0][2]) * f, (m[0][1] - m[1][0]) * f, s / 2.0);
        return q;
    }
    // With a trace of 0 or less w may be near 0 and unfit as a divisor, so the largest diagonal
    // element picks the largest of x, y and z instead. A half turn about X has the diagonal (1,
    // -1, -1), so s is 2 and the result (1, 0, 0, 0).
    int i = 0;
    if (m[1][1] > m[0][0])
        i = 1;
    if (m[2][2] > m[i][i])
        i = 2;
    // j and k follow i cyclically, which keeps the sign of the difference used for w right for
    // each i.
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    const double s = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0);
    const double f = IeeeDivide(0.5, s);
    q[i] = s / 2.0;
    q[3] = (m[j][k] - m[k][j]) * f;
    q[j] = (m[i][j] + m[j][i]) * f;
    q[k] = (m[i][k] + m[k][i]) * f;
    return q;
}

void FbxAMatrix::SetROrdered(const FbxVector4& angles, int order) {
    const int* axes = AxesOf(order);
    const int i = axes[0], j = axes[1], k = axes[2];
    // The angles come in order of application, not as X, Y, Z: under code 2 the second is the turn
    // about Z. In the repeated form the third turns about axis i again. Code 0 gives the same 3x3
    // part as SetR.
    double a = angles[0], b = angles[1], h = angles[2];
    if (order & 2) {
        a = -a;
        b = -b;
        h = -h;
    }
    a *= kDegreesToRadians;
    b *= kDegreesToRadians;
    h *= kDegreesToRadians;
    const double ci = std::cos(a), si = std::sin(a);
    const double cj = std::cos(b), sj = std::sin(b);
    const double ch = std::cos(h), sh = std::sin(h);
    const double cc = ch * ci, cs = ch * si, sc = sh * ci, ss = sh * si;
    // All nine elements of the 3x3 part are written below, so this matters for the last row: an
    // earlier translation is lost.
    SetIdentity();
    FbxVector4* m = mData;
    if (order & 1) {
        m[i][i] = cj;
        m[j][i] = sj * si;
        m[k][i] = sj * ci;
        m[i][j] = sh * sj;
        m[j][j] = cc - ss * cj;
        m[k][j] = -sc * cj - cs;
        m[i][k] = -ch * sj;
        m[j][k] = cs * cj + sc;
        m[k][k] = cc * cj - ss;
    } else {
        m[i][i] = ch * cj;
        m[j][i] = cs * sj - sc;
        m[k][i] = cc * sj + ss;
        m[i][j] = sh * cj;
        m[j][j] = ss * sj + cc;
        m[k][j] = sc * sj - cs;
        m[i][k] = -sj;
        m[j][k] = cj * si;
        m[k][k] = cj * ci;
    }
}

// Inverts SetROrdered up to equivalent angles. Unlike GetR it does not divide by the scale, so it
// expects a pure rotation.
FbxVector4 FbxAMatrix::GetROrdered(int order) const {
    const int* axes = AxesOf(order);
    const int i = axes[0], j = axes[1], k = axes[2];
    const FbxVector4* m = mData;
    double a = 0.0, b = 0.0, h = 0.0;
    if (order & 1) {
        // This is the size of the middle angle's sine, so b comes out between 0 and 180 before any
        // negation. Under code 1, (20, -30, 40) returns as (-160, 30, -140), the same rotation.
        const double sy = std::sqrt(m[k][i] * m[k][i] + m[j][i] * m[j][i]);
        if (sy > kOrderedEulerLimit) {
            a = std::atan2(m[j][i], m[k][i]);
            b = std::atan2(sy, m[i][i]);
            h = std::atan2(m[i][j], -m[i][k]);
        } else {
            // The first and last turns now share an axis, so a takes both and h stays 0: under
            // code 1, (20, 0, 30) returns as (50, 0, 0).
            a = std::atan2(-m[k][j], m[j][j]);
            b = std::atan2(sy, m[i][i]);
        }
    } else {
        // The size of the middle angle's cosine. Its limit is far narrower than that of GetRXYZ:
        // at 89.95 degrees GetRXYZ already snaps to 90, while this still separates the angles.
        const double cy = std::sqrt(m[i][i] * m[i][i] + m[i][j] * m[i][j]);
        if (cy > kOrderedEulerLimit) {
            a = std::atan2(m[j][k], m[k][k]);
            b = std::atan2(-m[i][k], cy);
            h = std::atan2(m[i][j], m[i][i]);
        } else {
            a = std::atan2(-m[k][j], m[j][j]);
            b = std::atan2(-m[i][k], cy);
        }
    }
    if (order & 2) {
        a = -a;
        b = -b;
        h = -h;
    }
    return FbxVector4(a * kRadiansToDegrees, b * kRadiansToDegrees, h * kRadiansToDegrees, 0.0);
}

void FbxAMatrix::SetTRS(const FbxVector4& t, const FbxVector4& r, const FbxVector4& s) {
    SetR(r);
    // Scaling the rows after SetR means a point is scaled first, then rotated, then moved. With
    // scale (2, 1, 1), a 90 degree Z turn and translation (5, 0, 0), the point (1, 0, 0) ends at
    // (5, 2, 0).
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            mData[row][c] *= s[row];
    mData[3].Set(t[0], t[1], t[2], 1.0);
}

void FbxAMatrix::SetTOnly(const FbxVector4& t) {
    // Both parts must be read before SetTRS, which overwrites the rows they are computed from.
    const FbxVector4 r = GetR();
    const FbxVector4 s = GetS();
    SetTRS(t, r, s);
}

void FbxAMatrix::SetROnly(const FbxVector4& r) {
    const FbxVector4 t = GetT();
    const FbxVector4 s = GetS();
    SetTRS(t, r, s);
}

void FbxAMatrix::SetSOnly(const FbxVector4& s) {
    const FbxVector4 t = GetT();
    const FbxVector4 r = GetR();
    SetTRS(t, r, s);
}

void FbxAMatrix::SetQOnly(const FbxQuaternion& q) {
    const FbxVector4 t = GetT();
    // The scale has to be taken before SetQ replaces the rows. A mirrored matrix stays mirrored,
    // since its negated scale is applied to the new rotation.
    const FbxVector4 s = GetS();
    SetQ(q);
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            mData[row][c] *= s[row];
    mData[3].Set(t[0], t[1], t[2], 1.0);
}

FbxAMatrix FbxAMatrix::operator*(const FbxAMatrix& other) const {
    const FbxVector4* a = mData;
    const FbxVector4* b = other.mData;
    auto row = [&](int r) {
        return FbxVector4(b[r][0] * a[0][0] + b[r][1] * a[1][0] + b[r][2] * a[2][0],
                          b[r][0] * a[0][1] + b[r][1] * a[1][1] + b[r][2] * a[2][1],
                          b[r][0] * a[0][2] + b[r][1] * a[1][2] + b[r][2] * a[2][2], 0.0);
    };
    // The other matrix's translation goes through this matrix's 3x3 part before this translation
    // is added. With a 90 degree Z turn and translation (5, 0, 0) here and (1, 0, 0) there, the
    // result is (5, 1, 0).
    const FbxVector4 t(b[3][0] * a[0][0] + b[3][1] * a[1][0] + b[3][2] * a[2][0] + a[3][0],
                       b[3][0] * a[0][1] + b[3][1] * a[1][1] + b[3][2] * a[2][1] + a[3][1],
                       b[3][0] * a[0][2] + b[3][1] * a[1][2] + b[3][2] * a[2][2] + a[3][2], 1.0);
    return FbxAMatrix(row(0), row(1), row(2), t);
}

// The product is complete in a temporary before the assignment, so multiplying a matrix by itself
// works.
FbxAMatrix& FbxAMatrix::operator*=(const FbxAMatrix& other) {
    *this = *this * other;
    return *this;
}

FbxAMatrix FbxAMatrix::Inverse() const {
    const FbxVector4* m = mData;
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    // The limit is absolute and the determinant grows with the cube of a uniform scale: 1e-5 gives
    // 1e-15 and is inverted, 1e-6 gives 1e-18 and yields the identity.
    if (det >= -kEpsilon && det <= kEpsilon)
        return FbxAMatrix();
    const double c10 = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    const double c11 = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    const double c12 = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    const double c20 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    const double c21 = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    const double c22 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    // The adjugate is the transposed cofactor matrix. A NaN determinant
    // fails the singular test and divides through as NaN.
    FbxAMatrix inverse;
    FbxVector4* inv = inverse.mData;
    inv[0].Set(c00 / det, c10 / det, c20 / det, 0.0);
    inv[1].Set(c01 / det, c11 / det, c21 / det, 0.0);
    inv[2].Set(c02 / det, c12 / det, c22 / det, 0.0);
    const FbxVector4& t = m[3];
    // Needs the finished inverse rows, because the translation is undone in the inverted space. A
    // uniform scale of 2 with translation (4, 0, 0) gets the inverse translation (-2, 0, 0).
    for (int c = 0; c < 3; ++c)
        inv[3][c] = -(t[0] * inv[0][c] + t[1] * inv[1][c] + t[2] * inv[2][c]);
    return inverse;
}

bool FbxAMatrix::IsRightHand() const { return mData[0].CrossProduct(mData[1]).DotProduct(mData[2]) >= 0.0; }

int FbxAMatrix::Compare(const FbxAMatrix& other, double threshold) const {
    return CompareElements(*this, other, threshold);
}

bool FbxAMatrix::IsIdentity(double threshold) const { return Compare(FbxAMatrix(), threshold) == 0; }

FbxMatrix::FbxMatrix(const FbxAMatrix& other) {
    for (int r = 0; r < 4; ++r)
        mData[r] = other[r];
}

void FbxMatrix::SetIdentity() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            mData[r][c] = r == c ? 1.0 : 0.0;
}

FbxMatrix FbxMatrix::operator*(const FbxMatrix& other) const {
    const FbxVector4* a = mData;
    const FbxVector4* b = other.mData;
    // Unlike the affine product this includes the fourth column, so perspective terms carry
    // through.
    auto row = [&](int r) {
        FbxVector4 result;
        for (int col = 0; col < 4; ++col)
            result[col] =
                b[r][0] * a[0][col] + b[r][1] * a[1][col] + b[r][2] * a[2][col] + b[r][3] * a[3][col];
        return result;
    };
    return FbxMatrix(row(0), row(1), row(2), row(3));
}

FbxMatrix FbxMatrix::Transpose() const {
    FbxMatrix t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.mData[r][c] = mData[c][r];
    return t;
}

FbxMatrix FbxMatrix::Inverse() const {
    const FbxVector4* m = mData;
    // 2x2 determinants of the upper two rows (s) and the lower two rows (c).
    const double s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    const double s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    const double s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    const double s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    const double s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    const double s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    const double c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    const double c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    const double c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    const double c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    const double c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    const double c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    // Each upper determinant is paired with the lower one over the two remaining columns, such as
    // s0 over columns 0 and 1 with c5 over 2 and 3. The same twelve values serve the cofactors
    // below.
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    FbxMatrix inverse;
    // Here the determinant has degree four: a diagonal of four 1e-4 entries gives 1e-16 and so
    // returns the identity. A NaN determinant fails both comparisons and spreads into the result.
    if (det >= -kEpsilon && det <= kEpsilon)
        return inverse;
    FbxVector4* inv = inverse.mData;
    inv[0].Set((m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3) / det,
               (-m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3) / det,
               (m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3) / det,
               (-m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3) / det);
    inv[1].Set((-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1) / det,
               (m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1) / det,
               (-m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1) / det,
               (m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1) / det);
    inv[2].Set((m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0) / det,
               (-m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0) / det,
               (m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0) / det,
               (-m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0) / det);
    inv[3].Set((-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0) / det,
               (m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0) / det,
               (-m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0) / det,
               (m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0) / det);
    return inverse;
}

int FbxMatrix::Compare(const FbxMatrix& other, double threshold) const {
    return CompareElements(*this, other, threshold);
}

} // namespace fbx
