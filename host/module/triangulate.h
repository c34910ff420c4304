#pragma once
// Splits a simple polygon in 3D (x, y, z per point, in order) into count - 2
// triangles by ear clipping in the polygon's best-fitting plane; the
// triangles keep the polygon's winding. Returns the corner indices, three per
// triangle; empty for fewer than three points.
#include <vector>

namespace cvhost {

std::vector<int> TriangulatePolygon(const float* points, int count);

} // namespace cvhost
