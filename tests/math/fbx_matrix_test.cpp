/*
 * Checks the arithmetic of FbxVector4, the affine FbxAMatrix, the general FbxMatrix and
 * FbxQuaternion against hand-worked numbers and against each other. Many cases build a matrix from
 * angles and scales through Rotation or Trs, take it apart or combine it again, and compare by
 * Near within a tolerance; Compare with threshold 0 serves where the bytes must match. Two
 * conventions run through the cases: a product applies its right operand first, and an affine
 * matrix keeps its translation in row 3. The tests share no state, so their order does not matter.
 */
#include "fbx/math/fbx_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fbx/math/fbx_vector2.h"

namespace fbx {
namespace {

constexpr double kTolerance = 1e-9;

::testing::AssertionResult Near(const FbxVector4& a, const FbxVector4& b, double tolerance = kTolerance) {
    // All four components count, w included. The condition is a negated <= because comparisons
    // with NaN are false: a NaN component therefore fails, and so do two equal infinities, whose
    // difference is NaN. Turning it into a plain > would let both pass.
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "(" << a[0] << ", " << a[1] << ", " << a[2] << ", " << a[3] << ") vs (" << b[0] << ", "
                   << b[1] << ", " << b[2] << ", " << b[3] << ")";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Near(const FbxAMatrix& a, const FbxAMatrix& b, double tolerance = kTolerance) {
    for (int r = 0; r < 4; ++r) {
        ::testing::AssertionResult row = Near(a[r], b[r], tolerance);
        // The row's own failure text is kept and the row number added to it, so the message shows
        // both vectors and where they sit.
        if (!row)
            return row << " in row " << r;
    }
    return ::testing::AssertionSuccess();
}

FbxAMatrix Rotation(const FbxVector4& r) {
    FbxAMatrix m;
    m.SetR(r);
    return m;
}

FbxAMatrix Trs(const FbxVector4& t, const FbxVector4& r, const FbxVector4& s) {
    FbxAMatrix m;
    m.SetTRS(t, r, s);
    return m;
}

// A point as a row vector through a general matrix: p·M.
FbxVector4 RowTimes(const FbxVector4& p, const FbxMatrix& m) {
    // The loop adds into result, so w has to start at 0 like the rest. Each result[c] ends as the
    // dot product of p with column c.
    FbxVector4 result(0, 0, 0, 0);
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
            result[c] += p[k] * m.Get(k, c);
    return result;
}

TEST(FbxVector4, Operations) {
    const FbxVector4 a(1, 2, 3, 4), b(-2, 0.5, 4, 8);
    EXPECT_TRUE(Near(a + b, FbxVector4(-1, 2.5, 7, 12)));
    EXPECT_TRUE(Near(a - b, FbxVector4(3, 1.5, -1, -4)));
    EXPECT_TRUE(Near(-a, FbxVector4(-1, -2, -3, -4)));
    EXPECT_TRUE(Near(a * 2.0, FbxVector4(2, 4, 6, 8)));
    EXPECT_TRUE(Near(a / 2.0, FbxVector4(0.5, 1, 1.5, 2)));
    // Counting w would add 4 * 8 = 32 and give 43 instead of 11.
    EXPECT_EQ(a.DotProduct(b), -2 + 1 + 12.0); // w ignored
    // The parts are 2*4 - 3*0.5 = 6.5, 3*(-2) - 1*4 = -10 and 1*0.5 - 2*(-2) = 4.5. The w of the
    // result is 1 whatever the operands hold, here 4 and 8.
    EXPECT_TRUE(Near(a.CrossProduct(b), FbxVector4(6.5, -10, 4.5, 1)));
    EXPECT_EQ(a.SquareLength(), 14.0);
    EXPECT_EQ(FbxVector4(3, 4, 0, 9).Length(), 5.0);
    // The difference is (3, 4, 0), of length 5; the 7 between the two w values does not enter.
    EXPECT_EQ(FbxVector4(1, 1, 1, 0).Distance(FbxVector4(4, 5, 1, 7)), 5.0);
    EXPECT_TRUE(Near(FbxVector4(), FbxVector4(0, 0, 0, 0)));
    // Three components are completed with w = 1, while the default vector above has w = 0.
    // Assignment from FbxDouble3 below does the same and overwrites the old w of 9.
    EXPECT_TRUE(Near(FbxVector4(FbxDouble3(1, 2, 3)), FbxVector4(1, 2, 3, 1)));
    EXPECT_TRUE(Near(FbxVector4(FbxDouble4(1, 2, 3, 7)), FbxVector4(1, 2, 3, 7)));
    FbxVector4 assigned(9, 9, 9, 9);
    assigned = FbxDouble3(1, 2, 3);
    EXPECT_TRUE(Near(assigned, FbxVector4(1, 2, 3, 1)));
    // Dividing by zero gives IEEE infinities and NaN, no trap.
    const FbxVector4 divided = FbxVector4(1, -1, 0, 0) / 0.0;
    EXPECT_EQ(divided[0], std::numeric_limits<double>::infinity());
    EXPECT_EQ(divided[1], -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(divided[2]));

    FbxVector4 n(3, 0, 4, 7);
    // Only x, y and z are divided by the length 5; w keeps its 7. A vector of length 0 is left as
    // it was, so no NaN arises from 0 / 0.
    n.Normalize();
    EXPECT_TRUE(Near(n, FbxVector4(0.6, 0, 0.8, 7)));
    FbxVector4 zero(0, 0, 0, 5);
    zero.Normalize();
    EXPECT_TRUE(Near(zero, FbxVector4(0, 0, 0, 5)));
}

TEST(FbxVector4, EqualityAndCompare) {
    struct Case {
        FbxVector4 a, b;
        bool equal; // operator== (1e-6, w ignored)
        // Compare returns 0 for a match, the reverse of operator==, which gives true.
        int exact;  // Compare with threshold 0
        int loose;  // Compare with threshold 0.1
    };
    const double nan = std::nan("");
    // Threshold 0 compares bytes and a positive threshold compares numbers, which explains the two
    // odd rows. -0.0 differs from 0.0 in its bytes but not in value, giving 1 and 0; a NaN has the
    // same bytes as itself but is within no distance of anything, giving 0 and 1. The first row
    // shows that w is left out in both modes.
    const Case cases[] = {
        {FbxVector4(1, 2, 3, 4), FbxVector4(1, 2, 3, 99), true, 0, 0},
        {FbxVector4(1, 2, 3), FbxVector4(1, 2 + 5e-7, 3), true, 1, 0},
        {FbxVector4(1, 2, 3), FbxVector4(1, 2 + 2e-6, 3), false, 1, 0},
        {FbxVector4(0.0, 0, 0), FbxVector4(-0.0, 0, 0), true, 1, 0}, // byte for byte: -0 differs
        {FbxVector4(1, 2, 3), FbxVector4(1.2, 2, 3), false, 1, 1},
        {FbxVector4(nan, 0, 0), FbxVector4(nan, 0, 0), false, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        EXPECT_EQ(c.a.Compare(c.b, 0.0), c.exact);
        EXPECT_EQ(c.a.Compare(c.b, 0.1), c.loose);
    }
    EXPECT_FALSE(FbxVector2(1, 2) != FbxVector2(1, 2));
    // Unlike FbxVector4, the two-component vector has no tolerance in its operator: a difference
    // of 1e-15 is enough.
    EXPECT_TRUE(FbxVector2(1, 2) != FbxVector2(1, 2 + 1e-15));
    EXPECT_TRUE(FbxVector2(nan, 2) != FbxVector2(nan, 2));
    EXPECT_FALSE(FbxVector2() != FbxVector2(0, 0));
}

TEST(FbxAMatrix, ProductAppliesTheRightOperandFirst) {
    FbxAMatrix translate;
    translate.SetT(FbxVector4(10, 0, 0));
    const FbxAMatrix rotate = Rotation(FbxVector4(0, 0, 90));
    // The rotation takes (1, 0, 0) to (0, 1, 0) and the translation then adds 10 in x. In the
    // swapped product below the point first moves to (11, 0, 0) and is then turned to (0, 11, 0).
    EXPECT_TRUE(Near((translate * rotate).MultT(FbxVector4(1, 0, 0, 1)), FbxVector4(10, 1, 0, 1)));
    EXPECT_TRUE(Near((rotate * translate).MultT(FbxVector4(1, 0, 0, 1)), FbxVector4(0, 11, 0, 1)));

    const FbxAMatrix a = Trs(FbxVector4(1, -2, 3), FbxVector4(10, 20, 30), FbxVector4(1, 2, 3));
    const FbxAMatrix b = Trs(FbxVector4(-4, 5, 0.5), FbxVector4(-35, 80, 5), FbxVector4(0.5, 0.5, -2));
    const FbxVector4 points[] = {FbxVector4(0, 0, 0, 1), FbxVector4(1, 2, 3, 1), FbxVector4(-7, 0.25, 9, 0)};
    for (const FbxVector4& p : points)
        EXPECT_TRUE(Near((a * b).MultT(p), a.MultT(b.MultT(p)), 1e-12));
    FbxAMatrix c = a;
    // The compound form puts b on the right, so it must give the same bytes as a * b and not as b
    // * a.
    c *= b;
    EXPECT_EQ(c.Compare(a * b, 0.0), 0);
    // The general product agrees with the affine one on affine matrices.
    EXPECT_EQ((FbxMatrix(a) * FbxMatrix(b)).Compare(FbxMatrix(a * b), 1e-15), 0);
}

TEST(FbxAMatrix, InverseUndoesAndSingularGivesIdentity) {
    // The determinants are 6, -0.01 and 1: a plain case, a mirrored and nearly flat one, and one
    // whose axis scales lie a factor of a million apart.
    const FbxAMatrix cases[] = {
        Trs(FbxVector4(1, -2, 3), FbxVector4(10, 20, 30), FbxVector4(1, 2, 3)),
        Trs(FbxVector4(100, 0, -5), FbxVector4(-170, 45, 90), FbxVector4(-1, 1, 0.01)),
        Trs(FbxVector4(0, 0, 0), FbxVector4(0, 0, 0), FbxVector4(1e-3, 1e3, 1)),
    };
    for (const FbxAMatrix& m : cases) {
        EXPECT_TRUE(Near(m * m.Inverse(), FbxAMatrix(), 1e-9));
        EXPECT_TRUE(Near(m.Inverse() * m, FbxAMatrix(), 1e-9));
    }
    // Both inverses come back as the exact identity, and the translation (5, 6, 7) leaves no trace
    // in them. The second matrix is invertible on paper, but its determinant of 1e-18 is small
    // enough to count as zero.
    const FbxAMatrix singular[] = {
        Trs(FbxVector4(5, 6, 7), FbxVector4(10, 20, 30), FbxVector4(0, 1, 1)),
        Trs(FbxVector4(5, 6, 7), FbxVector4(0, 0, 0), FbxVector4(1e-6, 1e-6, 1e-6)), // determinant 1e-18
    };
    for (const FbxAMatrix& m : singular)
        EXPECT_EQ(m.Inverse().Compare(FbxAMatrix(), 0.0), 0);
    // A NaN determinant is not singular: NaN divides through, no trap.
    FbxAMatrix withNan;
    withNan[0][0] = std::nan("");
    EXPECT_TRUE(std::isnan(withNan.Inverse().Get(0, 0)));
}

TEST(FbxAMatrix, FourthColumnIsNotPartOfTheValue) {
    // An identity whose first three rows carry 5, 6 and 7 in the fourth column, because SetRow
    // writes all four components.
    FbxAMatrix dirty;
    dirty.SetRow(0, FbxVector4(1, 0, 0, 5));
    dirty.SetRow(1, FbxVector4(0, 1, 0, 6));
    dirty.SetRow(2, FbxVector4(0, 0, 1, 7));
    const FbxAMatrix copied(dirty);
    EXPECT_EQ(copied.Get(0, 3), 0.0);
    EXPECT_EQ(copied.Get(2, 3), 0.0);
    // This line is copy construction and not assignment, so target already starts with zeros in
    // its fourth column.
    FbxAMatrix target = dirty;
    target = FbxAMatrix(); // assignment leaves the target's fourth column
    EXPECT_EQ(target.Get(0, 3), 0.0);
    // Here the target has a 9 of its own in the fourth column, and it survives both the assignment
    // and SetIdentity. Code that reads that column has to expect such leftovers.
    FbxAMatrix kept;
    kept.SetRow(1, FbxVector4(0, 1, 0, 9));
    kept = copied;
    EXPECT_EQ(kept.Get(1, 3), 9.0);
    kept.SetIdentity();
    EXPECT_EQ(kept.Get(1, 3), 9.0);
    // Product and inverse ignore it and write (0, 0, 0, 1).
    const FbxAMatrix product = dirty * dirty;
    EXPECT_TRUE(Near(product.GetRow(0), FbxVector4(1, 0, 0, 0)));
    EXPECT_TRUE(Near(dirty.Inverse().GetRow(2), FbxVector4(0, 0, 1, 0)));
    EXPECT_EQ(product.Get(3, 3), 1.0);
    // The general matrix takes all sixteen.
    EXPECT_EQ(FbxMatrix(dirty).Get(0, 3), 5.0);
    EXPECT_TRUE(Near(FbxMatrix(dirty).GetColumn(3), FbxVector4(5, 6, 7, 1)));
}

// Euler XYZ: x applied first, then y, then z; within the 0.999999 band the
// angles come back, beyond it y is exactly ±90 and z 0.
TEST(FbxAMatrix, EulerXyzRoundTrip) {
    // The last triple lies just inside the band: sin 89.9° is about 0.9999985. All the y angles
    // are within ±90, without which GetR would have to return another triple for the same
    // rotation.
    const FbxVector4 angles[] = {FbxVector4(10, 20, 30), FbxVector4(-170, 45, 120), FbxVector4(0, -89, 0),
                                 FbxVector4(179, 0.001, -179), FbxVector4(45, 89.9, 45)};
    for (const FbxVector4& r : angles) {
        const FbxAMatrix m = Rotation(r);
        EXPECT_TRUE(Near(m.GetR(), FbxVector4(r[0], r[1], r[2], 0), 1e-7));
        // The x rotation stands rightmost because the right operand acts first.
        const FbxAMatrix expected = Rotation(FbxVector4(0, 0, r[2])) * Rotation(FbxVector4(0, r[1], 0)) *
                                    Rotation(FbxVector4(r[0], 0, 0));
        EXPECT_TRUE(Near(m, expected, 1e-12));
    }
    struct Gimbal {
        FbxVector4 r;
        double y;
    };
    const Gimbal gimbal[] = {{FbxVector4(10, 90, 30), 90},
                             {FbxVector4(10, -90, 30), -90},
                             {FbxVector4(0, 89.95, 0), 90}, // sin 89.95° = 0.99999962
                             {FbxVector4(25, -89.97, 40), -90}};
    for (const Gimbal& g : gimbal) {
        const FbxAMatrix m = Rotation(g.r);
        const FbxVector4 back = m.GetR();
        EXPECT_EQ(back[1], g.y);
        EXPECT_EQ(back[2], 0.0);
        // Exactly at ±90 the combined angle in x rebuilds the rotation.
        if (std::fabs(g.r[1]) == 90.0) {
            // At y = 90 the x and z rotations share one axis, and only x - z counts: 10 - 30 =
            // -20. At y = -90 it is the sum, 10 + 30 = 40. The rows at 89.95 and -89.97 are left
            // out because snapping y to ±90 moves the matrix by far more than 1e-12.
            EXPECT_TRUE(Near(Rotation(back), m, 1e-12));
        }
    }
}

TEST(FbxAMatrix, ScaleSignAndDegenerateRows) {
    // The scale signs multiply to a negative determinant, -24. Row lengths cannot tell which axis
    // was mirrored, so GetS negates all three of them: (-2, 3, 4) goes in and (-2, -3, -4) comes
    // out.
    const FbxAMatrix mirrored = Trs(FbxVector4(0, 0, 0), FbxVector4(10, 20, 30), FbxVector4(-2, 3, 4));
    EXPECT_FALSE(mirrored.IsRightHand());
    EXPECT_TRUE(Near(mirrored.GetS(), FbxVector4(-2, -3, -4, 0)));
    // GetR then divides by the negative lengths: the rotation of (2, -3, -4).
    EXPECT_TRUE(
        Near(Rotation(mirrored.GetR()) * Trs(FbxVector4(0, 0, 0), FbxVector4(0, 0, 0), mirrored.GetS()),
             mirrored, 1e-9));
    const FbxAMatrix plain = Trs(FbxVector4(1, 2, 3), FbxVector4(10, 20, 30), FbxVector4(2, 3, 4));
    EXPECT_TRUE(plain.IsRightHand());
    EXPECT_TRUE(Near(plain.GetS(), FbxVector4(2, 3, 4, 0)));
    EXPECT_TRUE(Near(plain.GetT(), FbxVector4(1, 2, 3, 0)));

    // A zero row has no direction: its angles are 0, never NaN.
    FbxAMatrix flat;
    flat.SetRow(0, FbxVector4(0, 0, 0, 0));
    EXPECT_TRUE(Near(flat.GetR(), FbxVector4(0, 0, 0, 0)));
    // A zero scale on one axis keeps the rotation of the other two rows.
    const FbxAMatrix squashed = Trs(FbxVector4(0, 0, 0), FbxVector4(30, 0, 0), FbxVector4(0, 1, 1));
    EXPECT_TRUE(Near(squashed.GetR(), FbxVector4(30, 0, 0, 0), 1e-9));
    FbxAMatrix zero;
    for (int row = 0; row < 3; ++row)
        zero.SetRow(row, FbxVector4(0, 0, 0, 0));
    EXPECT_TRUE(Near(zero.GetR(), FbxVector4(0, 0, 0, 0)));
    // With no direction in any row, the quaternion falls back to no rotation, which has its 1 in
    // the last component.
    const FbxQuaternion q = zero.GetQ();
    EXPECT_TRUE(Near(FbxVector4(q[0], q[1], q[2], q[3]), FbxVector4(0, 0, 0, 1)));
    // A zero quaternion normalises to no rotation.
    FbxQuaternion none(0, 0, 0, 0);
    none.Normalize();
    EXPECT_TRUE(Near(FbxVector4(none[0], none[1], none[2], none[3]), FbxVector4(0, 0, 0, 1)));
}

TEST(FbxAMatrix, PartialSettersKeepTheOtherParts) {
    const FbxVector4 t(1, 2, 3), r(10, 20, 30), s(2, 3, 4);
    // The matrix is built anew before each setter, so a failure points to that setter alone. Each
    // result is compared with a matrix made from the full set of parts, which also catches a
    // setter that disturbs the parts it should keep.
    FbxAMatrix m = Trs(t, r, s);
    m.SetTOnly(FbxVector4(-5, 6, 7));
    EXPECT_TRUE(Near(m, Trs(FbxVector4(-5, 6, 7), r, s), 1e-9));
    m = Trs(t, r, s);
    m.SetROnly(FbxVector4(-40, 5, 60));
    EXPECT_TRUE(Near(m, Trs(t, FbxVector4(-40, 5, 60), s), 1e-9));
    m = Trs(t, r, s);
    m.SetSOnly(FbxVector4(1, 1, 0.5));
    EXPECT_TRUE(Near(m, Trs(t, r, FbxVector4(1, 1, 0.5)), 1e-9));
    m = Trs(t, r, s);
    // The quaternion holds the same angles as the SetROnly case, so both must reach the same
    // matrix.
    m.SetQOnly(Rotation(FbxVector4(-40, 5, 60)).GetQ());
    EXPECT_TRUE(Near(m, Trs(t, FbxVector4(-40, 5, 60), s), 1e-9));
}

TEST(FbxAMatrix, Quaternions) {
    // The half turn (0, 180, 0) has w = cos 90° = 0, so a conversion that relied on dividing by w
    // would break there.
    const FbxVector4 angles[] = {FbxVector4(10, 20, 30), FbxVector4(-170, 45, 120), FbxVector4(179, -1, 178),
                                 FbxVector4(0, 180, 0),  FbxVector4(90, 0, 0),      FbxVector4(0, 0, 0)};
    for (const FbxVector4& r : angles) {
        const FbxAMatrix rotation = Rotation(r);
        const FbxQuaternion q = rotation.RotationToQuaternion();
        const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        EXPECT_NEAR(length, 1.0, 1e-12);
        FbxAMatrix back;
        back.SetQ(q);
        // The matrices are compared and not the quaternions, since q and -q stand for the same
        // rotation.
        EXPECT_TRUE(Near(back, rotation, 1e-12));
        // Scale never reaches GetQ.
        FbxAMatrix scaled;
        scaled.SetQ(Trs(FbxVector4(4, 5, 6), r, FbxVector4(3, 0.5, 2)).GetQ());
        EXPECT_TRUE(Near(scaled, rotation, 1e-9));
    }
    // SetQ takes quaternions of any length; the zero quaternion gives the identity.
    FbxAMatrix unnormalised;
    // Scaled to length 1 this is (0, 0, 0.7071, 0.7071). The sine and cosine of the half angle are
    // equal, so the half angle is 45° and the rotation 90° about z.
    unnormalised.SetQ(FbxQuaternion(0, 0, 2, 2));
    EXPECT_TRUE(Near(unnormalised, Rotation(FbxVector4(0, 0, 90)), 1e-12));
    FbxAMatrix fromZero;
    fromZero.SetQ(FbxQuaternion(0, 0, 0, 0));
    EXPECT_TRUE(Near(fromZero, FbxAMatrix()));

    const FbxQuaternion i(1, 0, 0, 0), j(0, 1, 0, 0);
    const FbxQuaternion k = i * j;
    EXPECT_TRUE(Near(FbxVector4(k[0], k[1], k[2], k[3]), FbxVector4(0, 0, 1, 0)));
    // Quaternion products depend on the order: i * j is k, while j * i is -k.
    const FbxQuaternion minusK = j * i;
    EXPECT_EQ(minusK[2], -1.0);
    FbxQuaternion c(1, 2, 3, 4);
    c.Conjugate();
    EXPECT_TRUE(Near(FbxVector4(c[0], c[1], c[2], c[3]), FbxVector4(-1, -2, -3, 4)));
    c.Normalize();
    // The length is the root of 1 + 4 + 9 + 16 = 30, w included, and the conjugate has the same
    // length.
    EXPECT_NEAR(c[3], 4 / std::sqrt(30.0), 1e-15);
    EXPECT_EQ(FbxQuaternion()[3], 1.0);
}

TEST(FbxAMatrix, OrderedEulerAnglesInEveryCode) {
    const FbxVector4 angles[] = {FbxVector4(10, 20, 30), FbxVector4(-100, 50, -120), FbxVector4(170, -80, 5)};
    // All codes from 0 to 13 must survive the round trip. Only the even ones below 12 are also
    // checked against a product of three single rotations.
    for (int code = 0; code < 14; ++code) {
        int i, j, k;
        GetEulerOrderAxes(code, i, j, k);
        for (const FbxVector4& v : angles) {
            FbxAMatrix m;
            // Translation, rotation and scaling are filled in first so that the reset by
            // SetROrdered can be seen.
            m.SetTRS(FbxVector4(9, 9, 9), FbxVector4(1, 2, 3), FbxVector4(2, 2, 2));
            m.SetROrdered(v, code);
            EXPECT_TRUE(Near(m.GetT(), FbxVector4(0, 0, 0, 0))) << code; // reset to the identity first
            const FbxVector4 back = m.GetROrdered(code);
            FbxAMatrix rebuilt;
            rebuilt.SetROrdered(back, code);
            EXPECT_TRUE(Near(rebuilt, m, 1e-12)) << "code " << code;
            if (code % 2 == 0 && code < 12) {
                // The product of the rotations about i by a, j by b, then k by h.
                FbxVector4 ra(0, 0, 0), rb(0, 0, 0), rh(0, 0, 0);
                // The angles are stored by turn and not by axis: v[0] belongs to the first axis i,
                // whichever that is. Each one must therefore be moved to its axis before Rotation
                // can use it.
                ra[i] = v[0];
                rb[j] = v[1];
                rh[k] = v[2];
                EXPECT_TRUE(Near(m, Rotation(rh) * Rotation(rb) * Rotation(ra), 1e-12)) << "code " << code;
                EXPECT_TRUE(back[1] >= -90.0 && back[1] <= 90.0) << "code " << code;
            }
        }
    }
    // Code 0 matches SetR.
    FbxAMatrix ordered;
    ordered.SetROrdered(FbxVector4(10, 20, 30), 0);
    EXPECT_TRUE(Near(ordered, Rotation(FbxVector4(10, 20, 30)), 1e-15));
    // Gimbal lock of the ordered form: the third angle is 0.
    FbxAMatrix locked;
    // The second angle of 90 brings the first and third axes into line. The third angle is then
    // read as 0 and the first carries the whole turn, so the rebuilt matrix still matches.
    locked.SetROrdered(FbxVector4(30, 90, 40), 4);
    EXPECT_EQ(locked.GetROrdered(4)[2], 0.0);
    FbxAMatrix relocked;
    relocked.SetROrdered(locked.GetROrdered(4), 4);
    EXPECT_TRUE(Near(relocked, locked, 1e-12));
}

TEST(FbxAMatrix, CompareAndIdentity) {
    FbxAMatrix a;
    FbxAMatrix b;
    // 5e-7 is within the 1e-6 of operator== but not byte-equal; the 2e-6 set below is outside it,
    // yet within a threshold of 1e-5.
    b[2][1] = 5e-7;
    EXPECT_TRUE(a == b);
    EXPECT_NE(a.Compare(b, 0.0), 0);
    b[2][1] = 2e-6;
    EXPECT_TRUE(a != b);
    EXPECT_EQ(a.Compare(b, 1e-5), 0);
    EXPECT_TRUE(a.IsIdentity());
    EXPECT_FALSE(b.IsIdentity());
    EXPECT_TRUE(b.IsIdentity(1e-5));
    FbxAMatrix negativeZero;
    negativeZero[3][0] = -0.0;
    EXPECT_NE(negativeZero.Compare(a, 0.0), 0);
    EXPECT_TRUE(negativeZero == a);
    FbxAMatrix withNan;
    withNan[1][1] = std::nan("");
    EXPECT_TRUE(withNan != a);
    EXPECT_FALSE(withNan.IsIdentity());
}

TEST(FbxMatrix, GeneralOperations) {
    FbxMatrix m;
    double value = 1;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Set(r, c, value += (r * 7 + c * 3) % 5 + 0.5);
    m.Set(3, 3, -2);
    const FbxMatrix inverse = m.Inverse();
    EXPECT_EQ((m * inverse).Compare(FbxMatrix(), 1e-9), 0);
    EXPECT_EQ((inverse * m).Compare(FbxMatrix(), 1e-9), 0);
    const FbxVector4 p(1, -2, 3, 1);
    EXPECT_TRUE(Near(RowTimes(p, m * inverse), p, 1e-9));
    // A * B applies B first to a row vector.
    FbxMatrix n = m.Transpose();
    // Written out for row vectors, p·(m * n) equals (p·n)·m, so the stored product has the rows of
    // n times the columns of m.
    EXPECT_TRUE(Near(RowTimes(p, m * n), RowTimes(RowTimes(p, n), m), 1e-9));
    EXPECT_EQ(n.Get(1, 2), m.Get(2, 1));
    EXPECT_TRUE(Near(m.GetColumn(2), n.GetRow(2)));

    FbxMatrix singular;
    // Two equal rows make the determinant 0, and the general inverse answers with the exact
    // identity as the affine one does.
    singular.SetRow(2, singular.GetRow(1));
    EXPECT_EQ(singular.Inverse().Compare(FbxMatrix(), 0.0), 0);

    FbxAMatrix affine;
    affine.SetT(FbxVector4(1, 2, 3));
    FbxMatrix general(affine);
    EXPECT_TRUE(general == affine); // the affine argument is converted
    // The fourth column is part of a general matrix's value, so this one element is enough to make
    // the two differ.
    general.Set(0, 3, 1.0);
    EXPECT_TRUE(general != affine);
    EXPECT_EQ(FbxMatrix().Compare(FbxMatrix(FbxAMatrix()), 0.0), 0);
}

} // namespace
} // namespace fbx
