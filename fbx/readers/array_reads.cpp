#include "fbx/readers/array_reads.h"

#include <cstring>
#include <memory>
#include <vector>

#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/geometry_base.h"
#include "fbx/geometry/mesh.h"
#include "fbx/math/fbx_vector2.h"
#include "fbx/math/fbx_vector4.h"

namespace fbx {

namespace {

// Doubles of `width` per element, decoded at the start of a block of
// elements of `stride` doubles, spread over the elements: from the last
// element back, each element's values are read before it is written, and
// element i never reaches below the values of element i - 1 and before.
void Spread(double* block, size_t elements, int width, int stride) {
    for (size_t i = elements; i-- > 0;) {
        double values[4] = {0.0, 0.0, 0.0, 0.0};
        for (int c = 0; c < width; ++c)
            values[c] = block[i * static_cast<size_t>(width) + static_cast<size_t>(c)];
        std::memcpy(block + i * static_cast<size_t>(stride), values,
                    sizeof(double) * static_cast<size_t>(stride));
    }
}

// Where a decode goes: straight into the geometry when its room takes the
// whole array there, otherwise into a block of its own that is copied in
// when done (only for arrays of a few values, or storage that must keep its
// values until the decode succeeded).
template <class T> struct Landing {
    std::unique_ptr<T[]> own;
    T* Into(T* place, size_t room, size_t count) {
        if (place != nullptr && room >= count)
            return place;
        own.reset(new T[count > 0 ? count : 1]);
        return own.get();
    }
};

// Storage of a decode that the pool gives its pages beside the decodes.
void PrepareRoom(FbxIOArrayBatch* batch, void* place, size_t bytes) {
    if (batch != nullptr && place != nullptr)
        batch->PrepareForWrite(place, bytes);
}

// Storage of a read whose zeros go in on the calling thread right away:
// the pool gives its pages their memory first, on all threads at once.
FbxBlockPrepare PrepareNow(FbxIOArrayBatch* batch) {
    if (batch == nullptr)
        return nullptr;
    return [batch](void* block, size_t bytes) { batch->PrepareForWriteNow(block, bytes); };
}

} // namespace

bool FbxReadControlPointsInto(FbxIO& io, FbxGeometryBase& geometry, FbxIOArrayBatch* batch) {
    auto landing = std::make_shared<Landing<double>>();
    FbxGeometryBase* target = &geometry;
    const FbxIOArrayRoom<double> room = [landing, target, batch](int count) -> double* {
        const int points = count / 3;
        target->SetControlPointCount(points, PrepareNow(batch));
        if (target->GetControlPointsCount() != points)
            return nullptr;
        double* place = points > 0 ? target->GetControlPoints()->Buffer() : nullptr;
        return landing->Into(place, 4 * static_cast<size_t>(points), static_cast<size_t>(count));
    };
    // In place, the points are spread out on the thread that decoded them.
    const FbxIOArrayShape<double> shape = [landing](double* values, int count) {
        if (!landing->own)
            Spread(values, static_cast<size_t>(count / 3), 3, 4);
    };
    const FbxIOArrayDone done = [landing, target](int count) {
        const int points = count / 3;
        if (points == 0) {
            target->SetControlPointCount(0);
            return;
        }
        if (landing->own) {
            double* block = target->GetControlPoints()->Buffer();
            std::memcpy(block, landing->own.get(), sizeof(double) * 3 * static_cast<size_t>(points));
            Spread(block, static_cast<size_t>(points), 3, 4);
        }
    };
    return io.FieldReadArrayInto<double>(room, done, batch, shape);
}

bool FbxReadPolygonsInto(FbxIO& io, FbxMesh& mesh, FbxIOArrayBatch* batch) {
    FbxMesh* target = &mesh;
    const FbxIOArrayRoom<int32_t> room = [target, batch](int count) {
        return target->ReservePolygonVertices(count, PrepareNow(batch));
    };
    const FbxIOArrayDone done = [target](int count) { target->AddReservedPolygons(count); };
    return io.FieldReadArrayInto<int32_t>(room, done, batch);
}

bool FbxReadEdgesInto(FbxIO& io, FbxMesh& mesh, FbxIOArrayBatch* batch) {
    // Edges the mesh has already stay until the new ones are read whole.
    auto landing = std::make_shared<Landing<int>>();
    FbxMesh* target = &mesh;
    const bool inPlace = mesh.GetMeshEdgeCount() == 0;
    const FbxIOArrayRoom<int32_t> room = [landing, target, inPlace, batch](int count) -> int* {
        if (inPlace) {
            target->SetMeshEdgeCount(count, PrepareNow(batch));
            if (target->GetMeshEdgeCount() != count)
                return nullptr;
        }
        return landing->Into(inPlace ? target->GetMeshEdges() : nullptr, static_cast<size_t>(count),
                             static_cast<size_t>(count));
    };
    const FbxIOArrayDone done = [landing, target, inPlace](int count) {
        if (count == 0) {
            if (inPlace)
                target->SetMeshEdgeCount(0);
            return;
        }
        if (!inPlace) {
            target->SetMeshEdgeCount(count);
            if (target->GetMeshEdgeCount() == count)
                std::memcpy(target->GetMeshEdges(), landing->own.get(),
                            sizeof(int) * static_cast<size_t>(count));
        }
    };
    return io.FieldReadArrayInto<int32_t>(room, done, batch);
}

template <class T>
bool FbxReadVectorsInto(FbxIO& io, FbxLayerElementArrayTemplate<T>& array, int width, int first,
                        FbxIOArrayBatch* batch) {
    constexpr int kStride = static_cast<int>(sizeof(T) / sizeof(double));
    static_assert(sizeof(T) == kStride * sizeof(double), "elements are doubles");
    auto landing = std::make_shared<Landing<double>>();
    FbxLayerElementArrayTemplate<T>* target = &array;
    // The block of the elements from `first` on, and the room it has.
    auto tail = [target, first](size_t& room) -> double* {
        room = 0;
        const int count = target->GetCount();
        if (count <= first)
            return nullptr;
        room = static_cast<size_t>(target->GetCapacity() - first) * kStride;
        return reinterpret_cast<double*>(target->GetPointerAt(first, FbxLayerElementArrayTemplate<T>::kType));
    };
    const FbxIOArrayRoom<double> room = [landing, target, width, first, tail, batch](int count) -> double* {
        const int elements = count / width;
        target->Resize(first + elements);
        if (elements == 0 || target->GetCount() != first + elements)
            return nullptr;
        size_t space = 0;
        double* place = tail(space);
        double* into = landing->Into(place, space, static_cast<size_t>(count));
        if (into == place)
            PrepareRoom(batch, place, sizeof(T) * static_cast<size_t>(elements));
        return into;
    };
    // In place, the elements are spread out on the thread that decoded them;
    // values past the last whole element were decoded into the room beyond
    // the array, where everything must read as zero.
    const FbxIOArrayShape<double> shape = [landing, width](double* values, int count) {
        if (landing->own)
            return;
        const size_t elements = static_cast<size_t>(count / width);
        if (width < kStride)
            Spread(values, elements, width, kStride);
        const size_t used = elements * kStride;
        if (static_cast<size_t>(count) > used)
            std::memset(values + used, 0, sizeof(double) * (static_cast<size_t>(count) - used));
    };
    const FbxIOArrayDone done = [landing, target, width, first, tail](int count) {
        const int elements = count / width;
        if (elements == 0) {
            target->Resize(first);
            return;
        }
        if (landing->own) {
            size_t space = 0;
            double* block = tail(space);
            std::memcpy(block, landing->own.get(), sizeof(double) * static_cast<size_t>(width) * elements);
            if (width < kStride)
                Spread(block, static_cast<size_t>(elements), width, kStride);
        }
    };
    return io.FieldReadArrayInto<double>(room, done, batch, shape);
}

template bool FbxReadVectorsInto<FbxVector2>(FbxIO&, FbxLayerElementArrayTemplate<FbxVector2>&, int, int,
                                             FbxIOArrayBatch*);
template bool FbxReadVectorsInto<FbxVector4>(FbxIO&, FbxLayerElementArrayTemplate<FbxVector4>&, int, int,
                                             FbxIOArrayBatch*);
template bool FbxReadVectorsInto<FbxColor>(FbxIO&, FbxLayerElementArrayTemplate<FbxColor>&, int, int,
                                           FbxIOArrayBatch*);

namespace {

template <class T, class Io>
bool ReadWholeInto(Io& io, FbxLayerElementArrayTemplate<T>& array, FbxIOArrayBatch* batch) {
    FbxLayerElementArrayTemplate<T>* target = &array;
    const FbxIOArrayRoom<T> room = [target, batch](int count) -> T* {
        target->Resize(count);
        if (target->GetCount() != count)
            return nullptr;
        T* place = static_cast<T*>(target->GetPointerAt(0, FbxLayerElementArrayTemplate<T>::kType));
        PrepareRoom(batch, place, sizeof(T) * static_cast<size_t>(count));
        return place;
    };
    const FbxIOArrayDone done = [target](int count) {
        if (count == 0)
            target->Resize(0);
    };
    return io.template FieldReadArrayInto<T>(room, done, batch);
}

} // namespace

bool FbxReadIntsInto(FbxIO& io, FbxLayerElementArrayTemplate<int>& array, FbxIOArrayBatch* batch) {
    return ReadWholeInto<int>(io, array, batch);
}

bool FbxReadDoublesInto(FbxIO& io, FbxLayerElementArrayTemplate<double>& array, FbxIOArrayBatch* batch) {
    return ReadWholeInto<double>(io, array, batch);
}

} // namespace fbx
