/*
 * Checks how FbxRotationOrder turns angles into a matrix with V2M, reads them back with M2V and
 * picks the triple nearest a reference with V2VRef. Since several triples describe one rotation,
 * round trips go from angles to matrix to angles to matrix, and the two matrices are compared.
 * Even codes 0 to 10 are the Euler orders, and the spherical order is treated separately because
 * it follows other rules for both the angles and the target matrix.
 */
#include "fbx/math/rotation_order.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fbx {
namespace {

::testing::AssertionResult Near(const FbxVector4& a, const FbxVector4& b, double tolerance) {
    // Only x, y and z are compared, as w is no angle. The negated <= makes a NaN fail.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << "(" << a[0] << ", " << a[1] << ", " << a[2] << ") vs ("
                                                 << b[0] << ", " << b[1] << ", " << b[2] << ")";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Near(const FbxAMatrix& a, const FbxAMatrix& b, double tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(a.Get(r, c) - b.Get(r, c)) <= tolerance))
                return ::testing::AssertionFailure()
                       << "element (" << r << ", " << c << "): " << a.Get(r, c) << " vs " << b.Get(r, c);
    return ::testing::AssertionSuccess();
}

FbxAMatrix AxisRotation(int axis, double degrees) {
    FbxVector4 r(0, 0, 0);
    r[axis] = degrees;
    FbxAMatrix m;
    m.SetR(r);
    return m;
}

// Every Euler order rotates about its first axis, then its second, then its
// third, and M2V gives angles that rebuild the matrix.
TEST(FbxRotationOrder, EulerOrdersRoundTrip) {
    struct Order {
        int code;
        int first, second, third;
    };
    // For each code the axes are listed in the order they are applied, with 0 for x, 1 for y and 2
    // for z. Code 2 turns about x, then z, then y.
    const Order orders[] = {{0, 0, 1, 2}, {2, 0, 2, 1}, {4, 1, 2, 0},
                            {6, 1, 0, 2}, {8, 2, 0, 1}, {10, 2, 1, 0}};
    const FbxVector4 angles[] = {FbxVector4(10, 20, 30), FbxVector4(100, 50, -120), FbxVector4(-170, -60, 80),
                                 FbxVector4(0, 0, 0), FbxVector4(45, -30, 170)};
    for (const Order& o : orders) {
        const FbxRotationOrder order(o.code);
        for (const FbxVector4& r : angles) {
            FbxAMatrix m;
            order.V2M(m, r);
            // The last rotation stands leftmost because the right operand of a product acts first.
            // The angles are stored by axis, so r is indexed with the axis itself: for code 4 the
            // first turn is r[1] about y.
            const FbxAMatrix expected = AxisRotation(o.third, r[o.third]) *
                                        AxisRotation(o.second, r[o.second]) *
                                        AxisRotation(o.first, r[o.first]);
            EXPECT_TRUE(Near(m, expected, 1e-12)) << "code " << o.code;
            FbxVector4 back;
            order.M2V(back, m);
            FbxAMatrix rebuilt;
            order.V2M(rebuilt, back);
            EXPECT_TRUE(Near(rebuilt, m, 1e-12)) << "code " << o.code;
            EXPECT_TRUE(back[o.second] >= -90.0 && back[o.second] <= 90.0) << "code " << o.code;
        }
    }
    // The angle about the second axis comes back within [-90, 90].
    FbxRotationOrder xzy(2);
    FbxAMatrix m;
    // The second axis here is z, and its -120 is outside [-90, 90]. The equivalent triple adds 180
    // to x and y and takes z from 180: (280, 230, 300), which is (-80, -130, -60) after a full
    // turn is removed from each.
    xzy.V2M(m, FbxVector4(100, 50, -120));
    FbxVector4 back;
    xzy.M2V(back, m);
    EXPECT_TRUE(Near(back, FbxVector4(-80, -130, -60), 1e-9));
}

TEST(FbxRotationOrder, TargetMatrixKeepsOrResets) {
    FbxAMatrix start;
    start.SetTRS(FbxVector4(1, 2, 3), FbxVector4(0, 0, 0), FbxVector4(2, 2, 2));
    FbxAMatrix m = start;
    FbxRotationOrder(0).V2M(m, FbxVector4(0, 0, 90));
    EXPECT_EQ(m.GetT()[0], 1.0); // code 0 writes the 3x3 part only
    // Row 0 is the image of the x axis, which a quarter turn about z sends to y. The value is 1
    // and not 2, so the old scaling was overwritten along with the rotation.
    EXPECT_NEAR(m.Get(0, 1), 1.0, 1e-15);
    m = start;
    FbxRotationOrder(4).V2M(m, FbxVector4(0, 0, 90));
    EXPECT_EQ(m.GetT()[0], 0.0); // other Euler codes start from the identity
    m = start;
    FbxRotationOrder(FbxRotationOrder::kSphericXYZ).V2M(m, FbxVector4(0, 0, 90));
    EXPECT_EQ(m.GetT()[0], 1.0); // the spherical order keeps translation and scaling
    EXPECT_NEAR(m.GetS()[0], 2.0, 1e-12);
}

TEST(FbxRotationOrder, SphericalOrder) {
    const FbxRotationOrder spheric(FbxRotationOrder::kSphericXYZ);
    FbxAMatrix m;
    spheric.V2M(m, FbxVector4(0, 0, 0));
    EXPECT_TRUE(Near(m, FbxAMatrix(), 1e-15));
    // A single angle is a plain rotation about its axis.
    for (int axis = 0; axis < 3; ++axis) {
        FbxVector4 r(0, 0, 0);
        r[axis] = 40;
        // m is reused between calls, which works because its scaling stays 1 and its translation
        // 0; the spherical order would carry other values along.
        spheric.V2M(m, r);
        EXPECT_TRUE(Near(m, AxisRotation(axis, 40), 1e-12)) << axis;
    }
    const FbxVector4 angles[] = {FbxVector4(10, 20, 30), FbxVector4(-60, 15, 40), FbxVector4(5, -35, -20)};
    for (const FbxVector4& r : angles) {
        spheric.V2M(m, r);
        FbxVector4 back;
        spheric.M2V(back, m);
        FbxAMatrix rebuilt;
        spheric.V2M(rebuilt, back);
        EXPECT_TRUE(Near(rebuilt, m, 1e-9));
    }
    FbxAMatrix flipped;
    flipped.SetR(FbxVector4(0, 180, 0));
    FbxVector4 back;
    spheric.M2V(back, flipped);
    // For this half turn M2V returns one fixed triple, not the (0, 180, 0) that went in, hence the
    // tolerance of 0.
    EXPECT_TRUE(Near(back, FbxVector4(180, 180, 180), 0.0));
}

TEST(FbxRotationOrder, NearestEquivalentAngles) {
    struct Case {
        int code;
        // Whole turns are added per angle: against 370, an x of 10 becomes 370. At gimbal lock the
        // offsets to the reference, 5 in x and 15 in z, are shared. With y at 90 the difference x
        // - z must hold, so both move by 10; with y at -90 the sum must hold, so x moves by -5 and
        // z by 5.
        FbxVector4 v, ref, result;
        // The return value of V2VRef: true when the flipped triple was chosen.
        bool flipped;
    };
    // In the row with reference (-175, 165, 205) the flipped triple is (190, 160, 210), and x then
    // drops a full turn to -170, only 5 from each reference angle. Code 12 returns its input
    // without adding turns, even where 370 would match exactly.
    const Case cases[] = {
        {0, FbxVector4(10, 20, 30), FbxVector4(370, 20, 30), FbxVector4(370, 20, 30), false},
        {4, FbxVector4(10, 20, 30), FbxVector4(370, 20, 30), FbxVector4(370, 20, 30), false},
        {0, FbxVector4(10, 20, 30), FbxVector4(-710, 20, 750), FbxVector4(-710, 20, 750), false},
        // The flipped triple (x + 180, 180 - y, z + 180) wins when nearer.
        {0, FbxVector4(10, 20, 30), FbxVector4(190, 160, 210), FbxVector4(190, 160, 210), true},
        {0, FbxVector4(10, 20, 30), FbxVector4(-175, 165, 205), FbxVector4(-170, 160, 210), true},
        // For XZY the middle axis is z.
        {2, FbxVector4(10, 30, 20), FbxVector4(190, 210, 160), FbxVector4(190, 210, 160), true},
        // At gimbal lock x and z move together toward the reference.
        {0, FbxVector4(10, 90, 20), FbxVector4(15, 90, 35), FbxVector4(20, 90, 30), false},
        {0, FbxVector4(10, -90, 20), FbxVector4(15, -90, 35), FbxVector4(5, -90, 25), false},
        {0, FbxVector4(10, 450, 20), FbxVector4(15, 450, 35), FbxVector4(20, 450, 30), false},
        {12, FbxVector4(10, 20, 30), FbxVector4(370, 20, 30), FbxVector4(10, 20, 30), false},
    };
    for (const Case& c : cases) {
        FbxVector4 result;
        EXPECT_EQ(FbxRotationOrder(c.code).V2VRef(result, c.v, c.ref), c.flipped) << "code " << c.code;
        EXPECT_TRUE(Near(result, c.result, 1e-9)) << "code " << c.code;
    }
}

TEST(FbxRotationOrder, ACodeOutsideTheTableReadsAsXYZ) {
    const FbxVector4 r(30, 45, 60);
    FbxAMatrix xyz, other;
    FbxRotationOrder(0).V2M(xyz, r);
    for (const int code : {13, 14, 18, -1, -2, 2147483647}) {
        FbxRotationOrder order(code);
        EXPECT_EQ(order.GetOrder(), 0) << code;
        // Order 8 is set first so that the 0 read afterwards must come from SetOrder(code) and not
        // from the constructor.
        order.SetOrder(8);
        order.SetOrder(code);
        EXPECT_EQ(order.GetOrder(), 0) << code;
        order.V2M(other, r);
        EXPECT_TRUE(other == xyz) << code;
    }
    struct Case {
        int value, order;
    };
    // ValidNodeOrder accepts a narrower range than the class itself: 6 passes unchanged and 7
    // already becomes 0, while order 8 is in use above.
    const Case cases[] = {{0, 0}, {3, 3}, {6, 6}, {7, 0}, {9, 0}, {-1, 0}, {2147483647, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FbxRotationOrder::ValidNodeOrder(c.value), c.order) << c.value;
}

} // namespace
} // namespace fbx
