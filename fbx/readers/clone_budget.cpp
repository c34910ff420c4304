/*
 * Adds up the bytes of the arrays an object holds and charges them to the reader's decode
 * allowance before a copy is made, setting a failure status when the charge is refused.
 */
#include "fbx/readers/clone_budget.h"

#include <algorithm>
#include <string>

#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/cluster.h"
#include "fbx/geometry/geometry_base.h"
#include "fbx/geometry/mesh.h"

namespace fbx {

uint64_t FbxCopiedArrayBytes(const FbxObject& object) {
    uint64_t bytes = 0;
    // An index and a weight per entry: with a 4-byte int, 1000 entries cost 12000 bytes. Negative
    // counts become 0 before the cast, which would turn them into huge numbers.
    if (const FbxCluster* cluster = FbxCast<FbxCluster>(&object))
        bytes += static_cast<uint64_t>(std::max(0, cluster->GetControlPointIndicesCount())) *
                 (sizeof(int) + sizeof(double));
    if (const FbxGeometryBase* geometry = FbxCast<FbxGeometryBase>(&object))
        bytes += geometry->MemoryUsage(); // control points and layer elements
    // Adds to the geometry sum above, since a mesh passes both casts.
    if (const FbxMesh* mesh = FbxCast<FbxMesh>(&object))
        bytes += (static_cast<uint64_t>(std::max(0, mesh->GetPolygonVertexCount())) +
                  static_cast<uint64_t>(std::max(0, mesh->GetMeshEdgeCount()))) *
                 sizeof(int);
    return bytes;
}

bool FbxTakeCopyAllowance(FbxIO& io, FbxStatus& status, const FbxObject& object, const char* name) {
    const std::string what = std::string("a copy of a referenced object for \"") + (name ? name : "") + "\"";
    if (io.SpendDecodedBytes(FbxCopiedArrayBytes(object), what.c_str()))
        return true;
    status.SetCodeMessage(FbxStatus::eFailure, "Too many copies of a referenced object for \"%s\"", name);
    return false;
}

} // namespace fbx
