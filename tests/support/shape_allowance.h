#pragma once
// The shapes of a large mesh read from a small file, as every reader must
// keep them: shape s moves control point s by (1, 0, 0) and its normal by
// (0, 1, 0) over a mesh of zeros. Within the file's decode allowance a shape
// is whole (a copy of every point and normal); past it a shape holds only
// the point it changes, as 7.x files keep shapes.
#include <cstdint>
#include <vector>

#include "fbx/geometry/shape_deformers.h"

namespace fbxtest {

// Checks each shape, in the order of the points they move, against a mesh
// of `points` control points in a file of `fileBytes`: some whole, and no
// more whole ones than the file's allowance holds.
void ExpectShapesWithinTheAllowance(const std::vector<const fbx::FbxShape*>& shapes, int points,
                                    uint64_t fileBytes);

} // namespace fbxtest
