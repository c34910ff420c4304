/*
 * Reads one named array record into mesh or layer element storage. Each reader goes through
 * ReadRecord, which first tries the matching direct decode from array_reads.h; when that declines,
 * the caller's read function fills a vector that is then stored. With a batch the direct path may
 * finish after the call returns, while the vector path has already set its target. Both paths
 * should leave the same result, so a change to sizing or to the handling of empty arrays belongs
 * in both.
 */
#include "fbx/readers/array_records.h"

#include <cstring>
#include <utility>

#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/geometry_base.h"
#include "fbx/geometry/mesh.h"
#include "fbx/math/fbx_vector2.h"
#include "fbx/math/fbx_vector4.h"
#include "fbx/readers/array_reads.h"

namespace fbx {

namespace {

// Begins the record and reads it with `whole` when that takes its value;
// otherwise `read` reads its values and `use` takes them. Ends the record.
template <class T, class Whole, class Use>
bool ReadRecord(FbxIO& io, const char* name, Whole whole, void (*read)(FbxIO&, std::vector<T>&), Use use) {
    // False means the record did not begin: the target is untouched and no FieldReadEnd is due. A
    // record that begins but holds no values still gives true.
    if (!io.FieldReadBegin(name))
        return false;
    // A declining whole() has read nothing, so read starts at the same cursor. When it accepts,
    // the decode may still be pending in the batch, and the target must outlive that.
    if (!whole()) {
        std::vector<T> values;
        read(io, values);
        use(values);
    }
    io.FieldReadEnd();
    return true;
}

// The values as the whole array, sized the way the whole-array reads size it.
template <class T>
bool ReadWholeArray(FbxIO& io, const char* name, FbxLayerElementArrayTemplate<T>& array,
                    FbxIOArrayBatch* batch,
                    bool (*into)(FbxIO&, FbxLayerElementArrayTemplate<T>&, FbxIOArrayBatch*),
                    void (*read)(FbxIO&, std::vector<T>&)) {
    // Capturing by reference works because ReadRecord runs both lambdas before it returns; work
    // left to a batch holds its own pointer to the array.
    return ReadRecord(
        io, name, [&] { return into(io, array, batch); }, read,
        [&](const std::vector<T>& values) {
            const int count = static_cast<int>(values.size());
            // Also done for a count of 0, so an empty record clears the array. The count is
            // checked afterwards because a resize that did not take effect would let the copy run
            // past the storage.
            array.Resize(count);
            if (count > 0 && array.GetCount() == count)
                std::memcpy(array.GetPointerAt(0, FbxLayerElementArrayTemplate<T>::kType), values.data(),
                            sizeof(T) * values.size());
        });
}

} // namespace

bool FbxReadControlPointsRecord(FbxIO& io, const char* name, FbxGeometryBase& geometry,
                                FbxIOArrayBatch* batch, FbxDoublesRead readDoubles) {
    return ReadRecord(
        io, name, [&] { return FbxReadControlPointsInto(io, geometry, batch); }, readDoubles,
        [&](const std::vector<double>& values) {
            std::vector<FbxVector4> points;
            points.reserve(values.size() / 3);
            // Seven values give two points, from indices 0 and 3, and the last value is dropped.
            // Adding 2 to i, rather than subtracting it from the unsigned size, keeps short
            // vectors from wrapping around. The 0.0 is explicit because the constructor's default
            // w is 1.
            for (size_t i = 0; i + 2 < values.size(); i += 3)
                points.emplace_back(values[i], values[i + 1], values[i + 2], 0.0);
            geometry.SetControlPoints(std::move(points));
        });
}

bool FbxReadPolygonsRecord(FbxIO& io, const char* name, FbxMesh& mesh, FbxIOArrayBatch* batch,
                           FbxIntsRead readInts) {
    return ReadRecord(
        io, name, [&] { return FbxReadPolygonsInto(io, mesh, batch); }, readInts,
        [&](const std::vector<int>& indices) {
            if (!indices.empty())
                mesh.AddPolygons(indices.data(), static_cast<int>(indices.size()));
        });
}

bool FbxReadEdgesRecord(FbxIO& io, const char* name, FbxMesh& mesh, FbxIOArrayBatch* batch,
                        FbxIntsRead readInts) {
    return ReadRecord(
        io, name, [&] { return FbxReadEdgesInto(io, mesh, batch); }, readInts,
        [&](const std::vector<int>& edges) {
            // Unlike control points, where an empty record replaces the old ones with none,
            // existing edges stay.
            if (edges.empty())
                return;
            mesh.SetMeshEdgeCount(static_cast<int>(edges.size()));
            for (size_t i = 0; i < edges.size(); ++i)
                mesh.SetMeshEdge(static_cast<int>(i), edges[i]);
        });
}

bool FbxReadIntsRecord(FbxIO& io, const char* name, FbxLayerElementArrayTemplate<int>& array,
                       FbxIOArrayBatch* batch, FbxIntsRead readInts) {
    return ReadWholeArray(io, name, array, batch, &FbxReadIntsInto, readInts);
}

bool FbxReadDoublesRecord(FbxIO& io, const char* name, FbxLayerElementArrayTemplate<double>& array,
                          FbxIOArrayBatch* batch, FbxDoublesRead readDoubles) {
    return ReadWholeArray(io, name, array, batch, &FbxReadDoublesInto, readDoubles);
}

template <class T>
bool FbxReadVectorsRecord(FbxIO& io, const char* name, FbxLayerElementArrayTemplate<T>& array, int width,
                          int first, FbxIOArrayBatch* batch, FbxDoublesRead readDoubles) {
    return ReadRecord(
        io, name, [&] { return FbxReadVectorsInto(io, array, width, first, batch); }, readDoubles,
        [&](const std::vector<double>& values) {
            // The width must be at least 1 and no more than the element's doubles. With width 3,
            // first 2 and seven values, vectors is 2, the array ends with 4 elements and the
            // seventh value is dropped.
            const int vectors = static_cast<int>(values.size() / static_cast<size_t>(width));
            // New elements are zero: only the first `width` doubles of each are written.
            array.Resize(first + vectors);
            if (vectors == 0 || array.GetCount() != first + vectors)
                return;
            // The offset is added while the pointer is still a T*, so it counts elements rather
            // than doubles.
            double* target = reinterpret_cast<double*>(
                static_cast<T*>(array.GetPointerAt(0, FbxLayerElementArrayTemplate<T>::kType)) + first);
            constexpr size_t kStride = sizeof(T) / sizeof(double);
            static_assert(sizeof(T) == kStride * sizeof(double), "elements are copied as doubles");
            if (static_cast<size_t>(width) == kStride) {
                std::memcpy(target, values.data(), sizeof(T) * static_cast<size_t>(vectors));
                return;
            }
            // With width 3 and a stride of 4, vector 1 reads values 3 to 5 and writes doubles 4 to
            // 6, leaving double 7 zero.
            for (size_t i = 0; i < static_cast<size_t>(vectors); ++i)
                for (size_t c = 0; c < static_cast<size_t>(width); ++c)
                    target[i * kStride + c] = values[i * static_cast<size_t>(width) + c];
        });
}

// The template body is visible only here, so another element type needs its own instantiation,
// both here and for FbxReadVectorsInto.
template bool FbxReadVectorsRecord<FbxVector2>(FbxIO&, const char*, FbxLayerElementArrayTemplate<FbxVector2>&,
                                               int, int, FbxIOArrayBatch*, FbxDoublesRead);
template bool FbxReadVectorsRecord<FbxVector4>(FbxIO&, const char*, FbxLayerElementArrayTemplate<FbxVector4>&,
                                               int, int, FbxIOArrayBatch*, FbxDoublesRead);
template bool FbxReadVectorsRecord<FbxColor>(FbxIO&, const char*, FbxLayerElementArrayTemplate<FbxColor>&,
                                             int, int, FbxIOArrayBatch*, FbxDoublesRead);

} // namespace fbx
