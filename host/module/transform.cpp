/*
 * Composes matrices from scale, rotation and translation, and recovers those parts again.
 * MatrixScale and MatrixRotation both rely on SignedScale, so the sign taken into the scale is the
 * one divided out of the rotation, and the two results belong together. Intermediate values are
 * doubles and are rounded to float only when stored.
 */
#include "host/module/transform.h"

#include <cmath>
#include <utility>

namespace cvhost {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Degrees per radian: angles are divided by it on the way in and multiplied by it on the way out.
constexpr double kDegrees = 180.0 / kPi;

struct Basis {
    double row[3][3];
};

// Copies the upper left 3x3 part, stepping four floats per row; the translation row and the fourth
// column are left out.
Basis Rows(const float* m) {
    Basis b;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            b.row[r][c] = m[r * 4 + c];
    return b;
}

double Length(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double Determinant(const Basis& b) {
    const double(*m)[3] = b.row;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// A mirror on one axis comes back as a mirror on all three. Rows (-2,0,0), (0,3,0), (0,0,4) have
// determinant -24 and give scales -2, -3, -4; dividing by them leaves the diagonal 1, -1, -1, a
// half turn about X.
void SignedScale(const Basis& b, double scale[3]) {
    double sign = Determinant(b) < 0.0 ? -1.0 : 1.0;
    for (int r = 0; r < 3; ++r)
        scale[r] = sign * Length(b.row[r]);
}

} // namespace

Matrix4 IdentityMatrix() { return Matrix4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix4 ComposeTransform(const Vector3& scale, const Vector3& rotation, const Vector3& translation) {
    double ca = std::cos(rotation[0] / kDegrees), sa = std::sin(rotation[0] / kDegrees);
    double cb = std::cos(rotation[1] / kDegrees), sb = std::sin(rotation[1] / kDegrees);
    double cc = std::cos(rotation[2] / kDegrees), sc = std::sin(rotation[2] / kDegrees);
    // Rx * Ry * Rz for row vectors.
    const double r[3][3] = {
        {cb * cc, cb * sc, -sb},
        {sa * sb * cc - ca * sc, sa * sb * sc + ca * cc, sa * cb},
        {ca * sb * cc + sa * sc, ca * sb * sc - sa * cc, ca * cb},
    };
    // Starting from the identity leaves the fourth column at 0, 0, 0, 1. Each row is multiplied by
    // its own scale because scaling comes before rotation.
    Matrix4 m = IdentityMatrix();
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            m[row * 4 + c] = static_cast<float>(scale[row] * r[row][c]);
    for (int c = 0; c < 3; ++c)
        m[12 + c] = translation[c];
    return m;
}

Vector3 MatrixScale(const float* m) {
    double scale[3];
    SignedScale(Rows(m), scale);
    return Vector3{static_cast<float>(scale[0]), static_cast<float>(scale[1]), static_cast<float>(scale[2])};
}

Vector3 MatrixRotation(const float* m) {
    Basis b = Rows(m);
    double scale[3];
    SignedScale(b, scale);
    // A row of zero length stays zero instead of becoming NaN through 0 / 0.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            b.row[r][c] = scale[r] != 0.0 ? b.row[r][c] / scale[r] : 0.0;
    const double(*n)[3] = b.row;
    // With Rx * Ry * Rz: row 0 = (cy cz, cy sz, -sy), row 1 ends in sx cy, row 2 in cx cy.
    double cosY = std::sqrt(n[0][0] * n[0][0] + n[0][1] * n[0][1]);
    // With atan2, a sine that rounding has pushed slightly past 1 still gives a valid angle, where
    // asin would give NaN.
    double x, y = std::atan2(-n[0][2], cosY), z;
    if (cosY > 1e-6) {
        x = std::atan2(n[1][2], n[2][2]);
        z = std::atan2(n[0][1], n[0][0]);
    } else {
        // Gimbal lock (sy = +-1): row 1 is (sy sin(x - sy z), cos(x - sy z), 0), so
        // only x - sy z is known; take z = 0.
        double sinY = n[0][2] < 0.0 ? 1.0 : -1.0;
        // A matrix composed from angles 30, 90, 10 has sy = 1 and comes back as 20, 90, 0, which
        // is the same rotation.
        x = std::atan2(sinY * n[1][0], n[1][1]);
        z = 0.0;
    }
    return Vector3{static_cast<float>(x * kDegrees), static_cast<float>(y * kDegrees),
                   static_cast<float>(z * kDegrees)};
}

Vector3 MatrixTranslation(const float* m) { return Vector3{m[12], m[13], m[14]}; }

Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
    // The result is built apart from the inputs, so it may be assigned to either of them.
    Matrix4 out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(a[r * 4 + k]) * b[k * 4 + c];
            out[r * 4 + c] = static_cast<float>(sum);
        }
    return out;
}

bool Invert(const Matrix4& m, Matrix4& inverse) {
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double a[4][8];
    // The left half holds m and the right half the identity; the steps that turn the left into the
    // identity turn the right into the inverse. As m is read only here, inverse may be the same
    // matrix.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            a[r][c] = c < 4 ? m[r * 4 + c] : (c - 4 == r ? 1.0 : 0.0);
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // Written as a negated comparison so that a NaN pivot fails too.
        if (!(std::fabs(a[pivot][col]) > 1e-300)) {
            inverse = IdentityMatrix();
            return false;
        }
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        // Copied first, because the loop overwrites a[col][col] with 1 on its way through the row.
        double p = a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] /= p;
        // Clears the column above the pivot as well as below it, so no back substitution is
        // needed.
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0)
                continue;
            double f = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            inverse[r * 4 + c] = static_cast<float>(a[r][c + 4]);
    return true;
}

// The fourth column is not read and nothing is divided by w, so this suits affine matrices only.
Vector3 TransformPoint(const Matrix4& m, const Vector3& p) {
    Vector3 out;
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<float>(static_cast<double>(p[0]) * m[c] + static_cast<double>(p[1]) * m[4 + c] +
                                    static_cast<double>(p[2]) * m[8 + c] + m[12 + c]);
    return out;
}

} // namespace cvhost
