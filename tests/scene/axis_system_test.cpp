/*
 * Checks how an axis system is built from signed one-based numbers and how it becomes a conversion
 * matrix. The constructor's result is read back as zero-based axes with separate signs, which
 * AxisVector turns into direction vectors and Apply sends through a matrix. Beside a few cases
 * worked by hand, the rules for handedness and conversion are run over the list from AllSystems,
 * conversion over each ordered pair. The last test writes a field directly, past the constructor.
 */
#include "fbx/scene/axis_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace fbx {
namespace {

// Multiplies p as a row vector, so row k of m is where axis k goes and row 3 is added in
// proportion to p[3]. With the indices swapped, a rotation would be applied as its inverse and the
// conversions checked backwards.
FbxVector4 Apply(const FbxMatrix& m, const FbxVector4& p) {
    FbxVector4 result(0, 0, 0, 0);
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
            result[c] += p[k] * m.Get(k, c);
    return result;
}

// Takes a zero-based axis and a sign of 1 or -1: (1, -1) gives (0, -1, 0, 1). The w of 1 lets a
// stray translation in a matrix reach Apply's result.
FbxVector4 AxisVector(int axis, int sign) {
    FbxVector4 v(0, 0, 0, 1);
    v[axis] = sign;
    return v;
}

// 6 signed ups × 4 signed fronts × 2 handednesses give 48 systems. The front number stops at 2
// because it picks between the two axes that up leaves over.
std::vector<FbxAxisSystem> AllSystems() {
    std::vector<FbxAxisSystem> systems;
    for (int up : {1, -1, 2, -2, 3, -3})
        for (int front : {1, -1, 2, -2})
            for (int handedness : {0, 1})
                systems.emplace_back(up, front, handedness);
    return systems;
}

TEST(FbxAxisSystem, ConstructsFromUpFrontAndHandedness) {
    struct Case {
        int up, front, handedness;
        int upAxis, upSign, frontAxis, frontSign, coordAxis, coordSign;
    };
    // For {3, -2, 0} up is axis 2, leaving 0 and 1; front 2 picks the second, axis 1, and its
    // minus becomes frontSign -1. Axis 0 is left as the coordinate axis, with sign 1 because X × Z
    // = -Y, the front. In {1, 2, 0} Y × X = -Z while the front is +Z, so coordSign is -1.
    const Case cases[] = {
        {2, 2, 0, 1, 1, 2, 1, 0, 1},   {3, -2, 0, 2, 1, 1, -1, 0, 1}, {2, 2, 1, 1, 1, 2, 1, 0, -1},
        {3, 1, 0, 2, 1, 0, 1, 1, 1},   {-2, 1, 0, 1, -1, 0, 1, 2, 1}, {1, 2, 0, 0, 1, 2, 1, 1, -1},
        {1, -1, 1, 0, 1, 1, -1, 2, 1},
    };
    for (const Case& c : cases) {
        const FbxAxisSystem s(c.up, c.front, c.handedness);
        EXPECT_EQ(s.UpAxis, c.upAxis) << c.up << " " << c.front << " " << c.handedness;
        EXPECT_EQ(s.UpAxisSign, c.upSign) << c.up << " " << c.front << " " << c.handedness;
        EXPECT_EQ(s.FrontAxis, c.frontAxis) << c.up << " " << c.front << " " << c.handedness;
        EXPECT_EQ(s.FrontAxisSign, c.frontSign) << c.up << " " << c.front << " " << c.handedness;
        EXPECT_EQ(s.CoordAxis, c.coordAxis) << c.up << " " << c.front << " " << c.handedness;
        EXPECT_EQ(s.CoordAxisSign, c.coordSign) << c.up << " " << c.front << " " << c.handedness;
    }
    EXPECT_TRUE(FbxAxisSystem() == FbxAxisSystem::YUpRightHanded);
    EXPECT_TRUE(FbxAxisSystem(FbxAxisSystem::eYAxis, FbxAxisSystem::eParityOdd,
                              FbxAxisSystem::eRightHanded) == FbxAxisSystem::YUpRightHanded);
    FbxAxisSystem flipped = FbxAxisSystem::YUpRightHanded;
    // Handedness shows only in this sign, so flipping it by hand must equal building with
    // handedness 1.
    flipped.CoordAxisSign = -1;
    EXPECT_TRUE(flipped != FbxAxisSystem::YUpRightHanded);
    EXPECT_TRUE(flipped == FbxAxisSystem(2, 2, 1));
}

// Handedness 0 always gives coordinate × up = front; 1 the opposite.
TEST(FbxAxisSystem, HandednessOfEverySystem) {
    for (const FbxAxisSystem& s : AllSystems()) {
        const FbxVector4 coord = AxisVector(s.CoordAxis, s.CoordAxisSign);
        const FbxVector4 up = AxisVector(s.UpAxis, s.UpAxisSign);
        const FbxVector4 front = AxisVector(s.FrontAxis, s.FrontAxisSign);
        // 0 + 1 + 2 = 3. The sum alone would also accept 1, 1, 1, which the inequalities rule out.
        EXPECT_EQ(s.UpAxis + s.FrontAxis + s.CoordAxis, 3);
        EXPECT_TRUE(s.UpAxis != s.FrontAxis && s.FrontAxis != s.CoordAxis);
        const double handed = coord.CrossProduct(up).DotProduct(front);
        EXPECT_TRUE(handed == 1.0 || handed == -1.0);
    }
    for (int up : {1, -1, 2, -2, 3, -3})
        for (int front : {1, -1, 2, -2}) {
            const FbxAxisSystem right(up, front, 0), left(up, front, 1);
            EXPECT_EQ(AxisVector(right.CoordAxis, right.CoordAxisSign)
                          .CrossProduct(AxisVector(right.UpAxis, right.UpAxisSign))
                          .DotProduct(AxisVector(right.FrontAxis, right.FrontAxisSign)),
                      1.0)
                << up << " " << front;
            EXPECT_EQ(left.CoordAxisSign, -right.CoordAxisSign);
        }
}

TEST(FbxAxisSystem, ConversionMatrices) {
    const FbxAxisSystem zUp(3, -2, 0);
    const FbxMatrix toYUp = FbxAxisSystem::YUpRightHanded.GetConversionMatrix(zUp);
    // In zUp the point lies 1 along the coordinate axis X, 3 along up Z and -2 along front -Y;
    // laid out on X, Y and Z that is (1, 3, -2).
    const FbxVector4 converted = Apply(toYUp, FbxVector4(1, 2, 3, 1));
    EXPECT_EQ(converted.Compare(FbxVector4(1, 3, -2), 1e-15), 0);
    EXPECT_EQ(converted[3], 1.0);

    for (const FbxAxisSystem& source : AllSystems()) {
        EXPECT_TRUE(source.GetConversionMatrix(source) == FbxMatrix());
        for (const FbxAxisSystem& target : AllSystems()) {
            const FbxMatrix m = target.GetConversionMatrix(source);
            // Each named direction of the source becomes the same direction of the target.
            EXPECT_EQ(Apply(m, AxisVector(source.UpAxis, source.UpAxisSign))
                          .Compare(AxisVector(target.UpAxis, target.UpAxisSign), 1e-15),
                      0);
            EXPECT_EQ(Apply(m, AxisVector(source.FrontAxis, source.FrontAxisSign))
                          .Compare(AxisVector(target.FrontAxis, target.FrontAxisSign), 1e-15),
                      0);
            // Three independent directions fix the linear part, even where handedness differs and
            // the matrix has to mirror.
            EXPECT_EQ(Apply(m, AxisVector(source.CoordAxis, source.CoordAxisSign))
                          .Compare(AxisVector(target.CoordAxis, target.CoordAxisSign), 1e-15),
                      0);
            // There and back again is the identity.
            EXPECT_EQ((m * source.GetConversionMatrix(target)).Compare(FbxMatrix(), 1e-15), 0);
        }
    }
}

TEST(FbxAxisSystem, AxisMatrixAndHandEditedFields) {
    const FbxAMatrix m = FbxAxisSystem(3, -2, 0).GetAxisMatrix();
    // The rows are the coordinate, up and front directions in that order, here X, Z and -Y.
    EXPECT_EQ(m.GetRow(0).Compare(FbxVector4(1, 0, 0, 0), 0.0), 0);
    EXPECT_EQ(m.GetRow(1).Compare(FbxVector4(0, 0, 1, 0), 0.0), 0);
    EXPECT_EQ(m.GetRow(2).Compare(FbxVector4(0, -1, 0, 0), 0.0), 0);
    EXPECT_EQ(m.Get(3, 3), 1.0);
    // Fields written by hand out of range never index outside the matrix.
    FbxAxisSystem broken;
    broken.UpAxis = 7;
    // The up row stays zero, where the default system would have 1 here.
    EXPECT_EQ(broken.GetAxisMatrix().Get(1, 1), 0.0);
    const FbxMatrix conversion = FbxAxisSystem::YUpRightHanded.GetConversionMatrix(broken);
    EXPECT_EQ(conversion.Compare(FbxMatrix(), 0.0), 0); // the singular inverse is the identity
}

} // namespace
} // namespace fbx
