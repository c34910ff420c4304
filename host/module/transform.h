#pragma once
// Row-major 4x4 float matrices for row vectors (p' = p * M), translation in
// the fourth row, and their split into scaling, rotation and translation.
// Rotations are Euler angles in degrees applied X, then Y, then Z:
// M = S * Rx * Ry * Rz * T.
#include <array>

namespace cvhost {

using Matrix4 = std::array<float, 16>;
using Vector3 = std::array<float, 3>;

Matrix4 IdentityMatrix();
Matrix4 ComposeTransform(const Vector3& scale, const Vector3& rotation, const Vector3& translation);

// Scaling: the lengths of the first three rows, all three negated when the
// rows form a left-handed basis (a mirroring matrix), so that the rest is a
// rotation.
Vector3 MatrixScale(const float* m);
// Rotation of the scale-normalised rows, X in [-180, 180], Y in [-90, 90],
// Z in [-180, 180]. At Y = +-90 degrees only X and Z together are
// determined; Z is then 0. Zero rows give zero angles, never NaN.
Vector3 MatrixRotation(const float* m);
Vector3 MatrixTranslation(const float* m);

// a * b: applies a first, then b.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b);
// False (and the identity) when m has no inverse.
bool Invert(const Matrix4& m, Matrix4& inverse);
Vector3 TransformPoint(const Matrix4& m, const Vector3& p);

} // namespace cvhost
