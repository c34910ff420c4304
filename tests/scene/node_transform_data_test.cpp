/*
 * Tests the limits and the transform record of a node on their own, without a manager or a node.
 * Limits are filled through their setters and then applied to a value, which clamps the axes whose
 * bits are set. The record's vector and rotation setters store a value and keep a flag bit in step
 * with it, so the tests always look at both after a write. Rotation order and rotation limits are
 * reached through references into the record and changed there.
 */
#include "fbx/scene/node_transform_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include "tests/support/self_assign.h"

namespace fbx {
namespace {

TEST(FbxLimits, ClampsEnabledAxesInOrder) {
    struct Case {
        bool minX, minY, minZ, maxX, maxY, maxZ;
        // `min` and `max` are set on all three axes in every row, also where the flag is off, so a
        // bound on a disabled axis must have no effect.
        FbxDouble3 min, max, value, result;
    };
    const Case cases[] = {
        // A minimum above the maximum yields the maximum.
        {true, false, false, true, false, false, {5, 0, 0}, {3, 0, 0}, {-100, 7, 8}, {3, 7, 8}},
        {true, false, false, true, false, false, {5, 0, 0}, {3, 0, 0}, {100, 7, 8}, {3, 7, 8}},
        {true, true, true, false, false, false, {1, 2, 3}, {0, 0, 0}, {0, 5, -4}, {1, 5, 3}},
        {false, false, false, true, true, true, {0, 0, 0}, {1, 2, 3}, {0, 5, -4}, {0, 2, -4}},
        {false, true, false, false, false, true, {0, -1, 0}, {0, 0, 10}, {-9, -9, 11}, {-9, -1, 10}},
        {false, false, false, false, false, false, {1, 1, 1}, {2, 2, 2}, {-9, 9, 0}, {-9, 9, 0}},
    };
    // The minimum is applied before the maximum. In the first row -100 is raised to 5 and then cut
    // to 3; in the reverse order it would end at 5.
    for (const Case& c : cases) {
        FbxLimits limits;
        limits.SetMinActive(c.minX, c.minY, c.minZ);
        limits.SetMaxActive(c.maxX, c.maxY, c.maxZ);
        limits.SetMin(c.min);
        limits.SetMax(c.max);
        EXPECT_TRUE(limits.Apply(c.value) == c.result);
    }
}

TEST(FbxLimits, FlagsAreIndependent) {
    FbxLimits limits;
    EXPECT_FALSE(limits.GetActive());
    EXPECT_FALSE(limits.GetAnyMinMaxActive());
    limits.SetActive(true);
    // Setting a bound does not enable it. The value is stored, but the axis bit stays off until
    // SetMinActive or SetMaxActive is called.
    limits.SetMin(FbxDouble3(1, 1, 1));
    EXPECT_FALSE(limits.GetAnyMinMaxActive());
    // Only the active bit: nothing is clamped.
    EXPECT_TRUE(limits.Apply(FbxDouble3(-5, -5, -5)) == FbxDouble3(-5, -5, -5));
    limits.SetMaxActive(false, true, false);
    EXPECT_TRUE(limits.GetAnyMinMaxActive());
    // Left uninitialised, so the getters must write all three on each call.
    bool x, y, z;
    limits.GetMaxActive(x, y, z);
    EXPECT_TRUE(!x && y && !z);
    limits.GetMinActive(x, y, z);
    EXPECT_TRUE(!x && !y && !z);
    EXPECT_TRUE(limits.GetActive());
    // Switching the limits off keeps the axis bits, so switching them on again brings back the
    // same set.
    limits.SetActive(false);
    limits.GetMaxActive(x, y, z);
    EXPECT_TRUE(y);
    FbxLimits copy;
    copy = limits;
    // Assigning the object to itself must leave its bounds and bits as they were, which the next
    // two lines check.
    testsupport::SelfAssign(copy);
    EXPECT_TRUE(copy.GetMin() == FbxDouble3(1, 1, 1));
    EXPECT_TRUE(copy.GetAnyMinMaxActive());
}

TEST(FbxNodeTransformData, StartsEmpty) {
    const FbxNodeTransformData data;
    EXPECT_EQ(data.GetPivotFlags(), 0);
    EXPECT_EQ(data.GetRotationSpaceFlags(), 0);
    EXPECT_EQ(data.GetInheritType(), eInheritRrSs);
    EXPECT_FALSE(data.GetLimitOnlyFlag());
    EXPECT_EQ(data.GetRotationOrder().GetOrder(), 0);
    // A tolerance of 0.0 asks for an exact identity, which holds because no angles have been
    // converted yet.
    EXPECT_TRUE(data.GetPreRotation().IsIdentity(0.0));
    EXPECT_TRUE(data.GetPostRotation().IsIdentity(0.0));
    EXPECT_EQ(data.GetScalingPivot().Compare(FbxVector4(0, 0, 0, 0), 0.0), 0);
    EXPECT_EQ(data.GetRotationOffset()[3], 0.0);
    EXPECT_FALSE(data.GetRotationLimits().GetActive());
}

TEST(FbxNodeTransformData, PivotFlagsFollowTheVectors) {
    using Setter = void (FbxNodeTransformData::*)(const FbxVector4&);
    using Getter = const FbxVector4& (FbxNodeTransformData::*)() const;
    // Pairs the setter and getter of one vector with the flag bit that belongs to it.
    struct Field {
        Setter set;
        Getter get;
        std::uint8_t bit;
    };
    const Field fields[] = {
        {&FbxNodeTransformData::SetRotationOffset, &FbxNodeTransformData::GetRotationOffset,
         FbxNodeTransformData::kRotationOffset},
        {&FbxNodeTransformData::SetRotationPivot, &FbxNodeTransformData::GetRotationPivot,
         FbxNodeTransformData::kRotationPivot},
        {&FbxNodeTransformData::SetScalingOffset, &FbxNodeTransformData::GetScalingOffset,
         FbxNodeTransformData::kScalingOffset},
        {&FbxNodeTransformData::SetScalingPivot, &FbxNodeTransformData::GetScalingPivot,
         FbxNodeTransformData::kScalingPivot},
    };
    struct Value {
        FbxVector4 v;
        bool flag;
    };
    // The bit means that x, y or z is not zero. There is no tolerance, so 1e-300 sets it; w alone
    // does not, -0.0 counts as zero and NaN as not zero.
    const Value values[] = {
        {FbxVector4(0, 0, 1e-300, 0), true}, {FbxVector4(0, 0, 0, 5), false},
        {FbxVector4(-0.0, 0, 0, 0), false},  {FbxVector4(std::nan(""), 0, 0, 0), true},
        {FbxVector4(1, 2, 3, 4), true},
    };
    for (const Field& f : fields)
        for (const Value& value : values) {
            FbxNodeTransformData data;
            // Presets the upper four bits and leaves the vector bits clear, so the setter has
            // something to preserve and its own bit must change by itself.
            data.SetPivotFlags(0xF0);
            (data.*f.set)(value.v);
            EXPECT_EQ((data.GetPivotFlags() & f.bit) != 0, value.flag);
            EXPECT_EQ(data.GetPivotFlags() & ~f.bit & 0xFF, 0xF0); // the other bits stay
            // Compares bytes, because == would reject the NaN and could not tell -0.0 from 0.0.
            // The vector is stored as given even when its flag stays off.
            EXPECT_EQ(std::memcmp((data.*f.get)().Buffer(), value.v.Buffer(), 4 * sizeof(double)), 0);
        }
}

TEST(FbxNodeTransformData, RotationSpace) {
    FbxNodeTransformData data;
    data.SetPreRotation(FbxVector4(10, 20, 30));
    // Zero angles leave the post-rotation bit clear, so the flags equal the pre-rotation bit
    // alone.
    data.SetPostRotation(FbxVector4(0, 0, 0));
    EXPECT_EQ(data.GetRotationSpaceFlags(), FbxNodeTransformData::kPreRotation);
    FbxAMatrix expected;
    expected.SetR(FbxVector4(10, 20, 30));
    EXPECT_EQ(data.GetPreRotation().Compare(expected, 0.0), 0);
    EXPECT_TRUE(data.GetPostRotation().IsIdentity(1e-15)); // SetR of zero angles writes -0 at (0, 2)
    data.SetPostRotation(FbxVector4(0, -5, 0));
    // Writing zero angles over a rotation clears its bit again; the flag follows the latest value
    // and is not sticky.
    data.SetPreRotation(FbxVector4(0, 0, 0));
    EXPECT_EQ(data.GetRotationSpaceFlags(), FbxNodeTransformData::kPostRotation);
    EXPECT_TRUE(data.GetPreRotation().IsIdentity(1e-15));

    // The order object is changed in place through the returned reference, and the read below must
    // see the 10.
    data.GetRotationOrder().SetOrder(10);
    data.GetRotationLimits().SetActive(true);
    data.SetLimitOnlyFlag(true);
    data.SetInheritType(eInheritRrs);
    EXPECT_EQ(data.GetRotationOrder().GetOrder(), 10);
    EXPECT_TRUE(data.GetRotationLimits().GetActive());
    EXPECT_TRUE(data.GetLimitOnlyFlag());
    EXPECT_EQ(data.GetInheritType(), eInheritRrs);
}

} // namespace
} // namespace fbx
