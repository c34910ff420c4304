#pragma once
// A mesh's polygons as lists of control-point indices, for comparing with
// what a test wrote.
#include <vector>

#include "fbx/geometry/mesh.h"

namespace fbxtest {

inline std::vector<std::vector<int>> Polygons(const fbx::FbxMesh& mesh) {
    std::vector<std::vector<int>> polygons;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p) {
        polygons.emplace_back();
        for (int v = 0; v < mesh.GetPolygonSize(p); ++v)
            polygons.back().push_back(mesh.GetPolygonVertex(p, v));
    }
    return polygons;
}

} // namespace fbxtest
