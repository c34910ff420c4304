#include "fbx/readers/clone_budget.h"

#include <algorithm>

#include "fbx/geometry/cluster.h"
#include "fbx/geometry/geometry_base.h"
#include "fbx/geometry/mesh.h"

namespace fbx {

namespace {

// The bytes of the arrays a copy of the object holds.
uint64_t BulkBytesOf(const FbxObject& object) {
    uint64_t bytes = 0;
    if (const FbxCluster* cluster = FbxCast<FbxCluster>(&object))
        bytes += static_cast<uint64_t>(std::max(0, cluster->GetControlPointIndicesCount())) *
                 (sizeof(int) + sizeof(double));
    if (const FbxGeometryBase* geometry = FbxCast<FbxGeometryBase>(&object))
        bytes += geometry->MemoryUsage(); // control points and layer elements
    if (const FbxMesh* mesh = FbxCast<FbxMesh>(&object))
        bytes += static_cast<uint64_t>(std::max(0, mesh->GetPolygonVertexCount())) * sizeof(int);
    return bytes;
}

} // namespace

bool FbxCloneBudget::Take(const FbxObject& object, uint64_t limit) {
    const uint64_t bulk = BulkBytesOf(object);
    if (bulk > limit || used_ > limit - bulk)
        return false;
    used_ += bulk;
    return true;
}

} // namespace fbx
