/*
 * Walks the shapes once, telling whole ones from reduced ones by their control point count, and
 * checks the moved point and normal in each. The whole ones are counted, and their total size is
 * then held against the decode limit for the file size. A failed ASSERT returns at once, so the
 * totals go unchecked after it.
 */
#include "tests/support/shape_allowance.h"

#include <gtest/gtest.h>

#include "fbx/fileio/field_instance.h"
#include "fbx/geometry/layer.h"

namespace fbxtest {

void ExpectShapesWithinTheAllowance(const std::vector<const fbx::FbxShape*>& shapes, int points,
                                    uint64_t fileBytes) {
    int whole = 0;
    for (int s = 0; s < static_cast<int>(shapes.size()); ++s) {
        const fbx::FbxShape* shape = shapes[static_cast<size_t>(s)];
        ASSERT_NE(shape, nullptr) << s;
        const fbx::FbxLayerElementNormal* normals = shape->GetLayer(0)->GetNormals();
        ASSERT_NE(normals, nullptr) << s;
        if (shape->GetControlPointsCount() == points) {
            ++whole;
            EXPECT_EQ(shape->GetControlPointAt(s)[0], 1.0);
            ASSERT_EQ(normals->GetDirectArray().GetCount(), points);
            EXPECT_EQ(normals->GetDirectArray().GetAt(s)[1], 1.0);
            continue;
        }
        // Past the allowance a shape holds what it changes.
        ASSERT_EQ(shape->GetControlPointsCount(), 1) << s;
        ASSERT_EQ(shape->GetControlPointIndicesCount(), 1);
        EXPECT_EQ(shape->GetControlPointIndices()[0], s);
        EXPECT_EQ(shape->GetControlPointAt(0)[0], 1.0);
        ASSERT_EQ(normals->GetDirectArray().GetCount(), 1);
        EXPECT_EQ(normals->GetDirectArray().GetAt(0)[1], 1.0);
    }
    EXPECT_GT(whole, 2) << "whole shapes within the allowance";
    const uint64_t limit = fbx::FbxIODecodeBudget::LimitForFileSize(fileBytes);
    // Each whole shape has two arrays, points and normals: 3 shapes of 1000 points count as 6000
    // vectors. Starting from uint64_t keeps the product out of int range limits.
    EXPECT_LE(uint64_t(whole) * 2 * points * sizeof(fbx::FbxVector4), limit);
}

} // namespace fbxtest
