// CVMatrix_FloatValue splits a row-major matrix (row vectors, translation in
// the fourth row) into scaling, rotation (degrees, X then Y then Z) and
// translation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "cvapi/cv_api.h"

namespace {

using Vec3 = std::array<float, 3>;
using Mat = std::array<double, 16>;

constexpr double kPi = 3.14159265358979323846;

Mat Identity() { return Mat{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// With row vectors, p * (a * b) applies a first and b second. The result starts at zero because
// the loop adds into it.
Mat Product(const Mat& a, const Mat& b) {
    Mat out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                out[r * 4 + c] += a[r * 4 + k] * b[k * 4 + c];
    return out;
}

// Rotation about one axis for row vectors: p' = p * R.
Mat AxisRotation(int axis, double degrees) {
    double c = std::cos(degrees * kPi / 180.0), s = std::sin(degrees * kPi / 180.0);
    // The other two axes are taken cyclically, so a positive turn carries u towards v: for X they
    // are y and z, for Y z and x, for Z x and y. A fixed ascending order would reverse the turn
    // about Y.
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    Mat m = Identity();
    m[u * 4 + u] = c;
    m[u * 4 + v] = s;
    m[v * 4 + u] = -s;
    m[v * 4 + v] = c;
    return m;
}

// S * Rx * Ry * Rz * T, built from the elementary matrices.
std::array<float, 16> Compose(const Vec3& s, const Vec3& r, const Vec3& t) {
    // Everything is multiplied in double and rounded to float once at the end, so the expected
    // matrix adds little error of its own to the tolerances below.
    Mat scale = Identity(), move = Identity();
    for (int i = 0; i < 3; ++i) {
        scale[i * 4 + i] = s[i];
        move[12 + i] = t[i];
    }
    Mat m = Product(
        Product(Product(Product(scale, AxisRotation(0, r[0])), AxisRotation(1, r[1])), AxisRotation(2, r[2])),
        move);
    std::array<float, 16> out;
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<float>(m[i]);
    return out;
}

Vec3 Value(const std::array<float, 16>& m, int selector) {
    // NaN compares unequal and is near nothing, so an element that the call leaves unwritten fails
    // the checks that follow.
    Vec3 out{NAN, NAN, NAN};
    EXPECT_EQ(CVMatrix_FloatValue(m.data(), selector, out.data()), CV_TRUE);
    return out;
}

std::string Show(const Vec3& v) {
    return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ")";
}

TEST(MatrixFloatValue, RecoversScalingRotationAndTranslation) {
    struct Case {
        Vec3 scale, rotation, translation;
    };
    // Scales are positive and Y stays strictly between -90 and 90 degrees. Within these bounds the
    // factors are unique, so they can be compared one by one; cases outside them belong in the
    // rebuilding test further down.
    const Case cases[] = {
        {{1, 1, 1}, {0, 0, 0}, {0, 0, 0}},        {{1, 1, 1}, {0, 0, 0}, {10, -20, 30.5f}},
        {{2, 3, 4}, {0, 0, 0}, {0, 0, 0}},        {{1, 1, 1}, {90, 0, 0}, {0, 0, 0}},
        {{1, 1, 1}, {0, 45, 0}, {0, 0, 0}},       {{1, 1, 1}, {0, 0, -90}, {0, 0, 0}},
        {{1, 1, 1}, {10, 20, 30}, {1, 2, 3}},     {{0.5f, 2, 100}, {-30, 60, 120}, {-5, 0, 5}},
        {{1, 1, 1}, {170, -80, -170}, {0, 0, 0}}, {{1e-3f, 1e-3f, 1e-3f}, {45, 45, 45}, {1e6f, 0, 0}},
        {{3, 3, 3}, {0, 89.9f, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::array<float, 16> m = Compose(c.scale, c.rotation, c.translation);
        Vec3 s = Value(m, CV_MATRIX_SCALE), r = Value(m, CV_MATRIX_ROTATION),
             t = Value(m, CV_MATRIX_TRANSLATION);
        for (int i = 0; i < 3; ++i) {
            // The tolerance grows with the scale: 1e-3 for a scale of 100, but 1e-8 for 1e-3. The
            // test needs scales other than 0 for this.
            EXPECT_NEAR(s[i], c.scale[i], 1e-5 * std::fabs(c.scale[i])) << "scale " << Show(c.scale);
            // Close to Y = 90 degrees the sine hardly changes with the angle, so the rounding of
            // an element moves the angle much more; the 89.9 degree case needs this margin.
            EXPECT_NEAR(r[i], c.rotation[i], 2e-3) << "rotation " << Show(c.rotation) << " gave " << Show(r);
            // Exact equality holds because translation is multiplied last: the fourth row is still
            // 0, 0, 0, 1 before it and takes the given numbers unchanged.
            EXPECT_EQ(t[i], c.translation[i]) << "translation " << Show(c.translation);
        }
    }
}

TEST(MatrixFloatValue, AppliesXThenYThenZToRowVectors) {
    // Written out by hand: under p * M, a 90 degree turn about X takes y to z,
    // and one about Z takes x to y.
    struct Case {
        std::array<float, 9> rows;
        Vec3 rotation;
    };
    // Each row is the image of one axis. In the fourth case X takes z to -y and Z then takes -y to
    // x, so the third row is 1, 0, 0. These rows do not come from Compose, so a wrong convention
    // there could not hide here.
    const Case cases[] = {
        {{1, 0, 0, 0, 0, 1, 0, -1, 0}, {90, 0, 0}},
        {{0, 0, -1, 0, 1, 0, 1, 0, 0}, {0, 90, 0}},
        {{0, 1, 0, -1, 0, 0, 0, 0, 1}, {0, 0, 90}},
        {{0, 1, 0, 0, 0, 1, 1, 0, 0}, {90, 0, 90}},   // X first, then Z
        {{0, 0, 1, 1, 0, 0, 0, 1, 0}, {-90, -90, 0}}, // Y at -90 degrees: Z is taken as 0
    };
    for (const Case& c : cases) {
        std::array<float, 16> m{};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                m[r * 4 + k] = c.rows[static_cast<size_t>(r * 3 + k)];
        // The fourth row and column stay zero apart from this corner, which makes the matrix a
        // plain rotation without translation.
        m[15] = 1;
        Vec3 r = Value(m, CV_MATRIX_ROTATION);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(r[i], c.rotation[i], 1e-4) << Show(c.rotation) << " gave " << Show(r);
    }
}

TEST(MatrixFloatValue, GimbalLockAndMirroringStillRebuildTheMatrix) {
    // At Y = +-90 degrees, and for matrices that mirror, the values are not
    // the ones composed, but they compose to the same matrix, without NaN.
    struct Case {
        Vec3 scale, rotation;
    };
    // At Y = +-90 degrees, X and Z turn about the same line, so only their combination is fixed. A
    // scale of 0 leaves a row without a direction, where dividing by its length would give NaN.
    const Case cases[] = {
        {{1, 1, 1}, {30, 90, 0}}, {{1, 1, 1}, {10, 90, 20}},  {{2, 2, 2}, {-40, -90, 70}},
        {{1, 1, 1}, {0, -90, 0}}, {{-1, 1, 1}, {0, 0, 0}},    {{-2, 3, 4}, {10, 20, 30}},
        {{1, -1, -1}, {0, 0, 0}}, {{-1, -1, -1}, {45, 0, 0}}, {{0, 1, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::array<float, 16> m = Compose(c.scale, c.rotation, Vec3{1, 2, 3});
        Vec3 s = Value(m, CV_MATRIX_SCALE), r = Value(m, CV_MATRIX_ROTATION),
             t = Value(m, CV_MATRIX_TRANSLATION);
        for (int i = 0; i < 3; ++i) {
            ASSERT_FALSE(std::isnan(s[i]) || std::isnan(r[i])) << Show(c.scale) << Show(c.rotation);
            // Only magnitudes are compared, because signs can move into the rotation: scale (1,
            // -1, -1) is the same matrix as a half turn about X with scale 1.
            EXPECT_NEAR(std::fabs(s[i]), std::fabs(c.scale[i]), 1e-5) << Show(c.scale);
        }
        std::array<float, 16> rebuilt = Compose(s, r, t);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(rebuilt[static_cast<size_t>(i)], m[static_cast<size_t>(i)], 1e-5)
                << Show(c.scale) << Show(c.rotation) << " element " << i;
    }
}

TEST(MatrixFloatValue, RefusesUnknownSelectorsAndNullPointers) {
    std::array<float, 16> m = Compose({1, 1, 1}, {0, 0, 0}, {0, 0, 0});
    // The sevens show whether a refused call has written anything; the last check expects them
    // unchanged.
    Vec3 out{7, 7, 7};
    EXPECT_EQ(CVMatrix_FloatValue(m.data(), 0x104, out.data()), CV_FALSE);
    EXPECT_EQ(CVMatrix_FloatValue(nullptr, CV_MATRIX_SCALE, out.data()), CV_FALSE);
    EXPECT_EQ(CVMatrix_FloatValue(m.data(), CV_MATRIX_SCALE, nullptr), CV_FALSE);
    EXPECT_EQ(out, (Vec3{7, 7, 7}));
}

} // namespace
