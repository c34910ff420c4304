/*
 * Cuts a polygon into triangles by flattening it to 2D and clipping one corner at a time. Project
 * picks the plane and orientation, so the clipping loop can take a positive Cross to mean a convex
 * corner. The ring holds the original corner indices still left, and the output refers to those
 * rather than to the projected points.
 */
#include "host/module/triangulate.h"

#include <cmath>

namespace cvhost {

namespace {

struct Point2 {
    double x, y;
};

// Twice the signed area of the triangle, positive when a, b, c run counter-clockwise.
double Cross(const Point2& a, const Point2& b, const Point2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Needs a counter-clockwise triangle. Points on an edge count as inside, so a corner lying on the
// cut prevents the clip.
bool Inside(const Point2& p, const Point2& a, const Point2& b, const Point2& c) {
    return Cross(a, b, p) >= 0.0 && Cross(b, c, p) >= 0.0 && Cross(c, a, p) >= 0.0;
}

// The points projected onto the coordinate plane most facing the polygon's
// (Newell) normal, oriented so that the polygon runs counter-clockwise.
std::vector<Point2> Project(const float* points, int count) {
    // Summed over all edges, so no single corner decides the direction. The unit square (0,0),
    // (1,0), (1,1), (0,1) at z = 0 gives (0, 0, 2), so z is dropped and nothing is flipped.
    double normal[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < count; ++i) {
        const float* p = points + 3 * i;
        const float* q = points + 3 * ((i + 1) % count);
        normal[0] += (static_cast<double>(p[1]) - q[1]) * (static_cast<double>(p[2]) + q[2]);
        normal[1] += (static_cast<double>(p[2]) - q[2]) * (static_cast<double>(p[0]) + q[0]);
        normal[2] += (static_cast<double>(p[0]) - q[0]) * (static_cast<double>(p[1]) + q[1]);
    }
    int drop = 2;
    if (std::fabs(normal[0]) >= std::fabs(normal[1]) && std::fabs(normal[0]) >= std::fabs(normal[2]))
        drop = 0;
    else if (std::fabs(normal[1]) >= std::fabs(normal[2]))
        drop = 1;
    // Taking the two axes in cyclic order keeps the orientation: dropping y gives u = z and v = x.
    // A negative normal component then means clockwise, which negating v reverses.
    int u = (drop + 1) % 3, v = (drop + 2) % 3;
    double flip = normal[drop] < 0.0 ? -1.0 : 1.0;
    std::vector<Point2> projected(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        projected[static_cast<size_t>(i)] = Point2{points[3 * i + u], flip * points[3 * i + v]};
    return projected;
}

} // namespace

std::vector<int> TriangulatePolygon(const float* points, int count) {
    std::vector<int> triangles;
    if (points == nullptr || count < 3)
        return triangles;
    std::vector<Point2> p = Project(points, count);
    std::vector<int> ring(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        ring[static_cast<size_t>(i)] = i;

    while (ring.size() > 3) {
        size_t n = ring.size();
        // Stays 0 when no corner qualifies, so each pass removes one corner and the loop ends.
        size_t ear = 0;
        bool found = false;
        for (size_t i = 0; i < n && !found; ++i) {
            const Point2& a = p[static_cast<size_t>(ring[(i + n - 1) % n])];
            const Point2& b = p[static_cast<size_t>(ring[i])];
            const Point2& c = p[static_cast<size_t>(ring[(i + 1) % n])];
            if (Cross(a, b, c) <= 0.0)
                continue; // reflex or degenerate corner
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k) {
                if (k == i || k == (i + n - 1) % n || k == (i + 1) % n)
                    continue;
                empty = !Inside(p[static_cast<size_t>(ring[k])], a, b, c);
            }
            if (empty) {
                ear = i;
                found = true;
            }
        }
        // A degenerate polygon has no proper ear; clipping any corner still
        // yields count - 2 triangles.
        triangles.push_back(ring[(ear + n - 1) % n]);
        // The triangle is written as previous, ear, next, which keeps the winding. For a square,
        // corner 0 goes first and gives 3, 0, 1.
        triangles.push_back(ring[ear]);
        triangles.push_back(ring[(ear + 1) % n]);
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(ear));
    }
    // The last three corners form the final triangle, 1, 2, 3 for that square; a polygon of three
    // points comes straight here.
    triangles.insert(triangles.end(), ring.begin(), ring.end());
    return triangles;
}

} // namespace cvhost
