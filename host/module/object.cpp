/*
 * Edits an object's geometry while keeping its per-vertex arrays (three floats of position, one
 * weight, one id) and the per-element user data in step. Removal works on flags: RemoveFace,
 * Compact and OptimizeVertices mark what has to go, and RemoveVertices and RemoveFaces close the
 * gaps and renumber the face corners. Removing or inverting makes the owning document forget its
 * selection of this object, while adding, merging and freezing do not. Corners that name no vertex
 * are tolerated throughout.
 */
#include "host/module/object.h"

#include "host/module/document.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace cvhost {

int Object::AddVertex(const float* point) {
    const float x = point[0], y = point[1], z = point[2]; // the point may lie in `positions`
    positions.push_back(x);
    positions.push_back(y);
    positions.push_back(z);
    weights.push_back(1.0f);
    // Ids come from a counter that removals leave alone, so a vertex keeps its id while its index
    // shifts.
    vertexIds.push_back(nextVertexId++);
    return VertexCount() - 1;
}

int Object::AddFace(int count, const int* vertices) {
    faces.Add(static_cast<std::size_t>(count), vertices, nextFaceId++);
    return FaceCount() - 1;
}

// Counts corners, not faces: a face that names v at two corners adds 2.
int Object::VertexRefCount(int v) const {
    int count = 0;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const int* points = faces.Points(f);
        count += static_cast<int>(std::count(points, points + faces.CornerCount(f), v));
    }
    return count;
}

// Lists a face once however many of its corners name v, in ascending face order.
std::vector<int> Object::FacesUsing(int v) const {
    std::vector<int> result;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const int* points = faces.Points(f);
        if (std::find(points, points + faces.CornerCount(f), v) != points + faces.CornerCount(f))
            result.push_back(static_cast<int>(f));
    }
    return result;
}

void Object::StructureChanged() {
    if (document != nullptr)
        document->ForgetSelection(this);
}

// Needs one flag per face. The user data is stored by face index, so it must lose the same
// elements as the face list.
void Object::RemoveFaces(const std::vector<bool>& removed) {
    faces.Remove(removed);
    faceUserData.RemoveElements(removed);
    StructureChanged();
}

// Needs one flag per vertex. With four vertices and vertex 1 flagged, newIndex becomes 0, -1, 1, 2
// and next ends at 3.
void Object::RemoveVertices(const std::vector<bool>& removed) {
    int count = VertexCount();
    std::vector<int> newIndex(static_cast<size_t>(count), -1);
    int next = 0;
    for (int v = 0; v < count; ++v)
        if (!removed[static_cast<size_t>(v)])
            newIndex[static_cast<size_t>(v)] = next++;

    std::vector<bool> facesRemoved(faces.size(), false);
    bool anyFaceRemoved = false;
    for (size_t f = 0; f < faces.size(); ++f)
        for (size_t k = 0; k < faces.CornerCount(f); ++k) {
            const int p = faces.Points(f)[k];
            if (HasVertex(p) && removed[static_cast<size_t>(p)])
                facesRemoved[f] = anyFaceRemoved = true;
        }
    // Faces on a removed vertex must go before the renumbering below, which would otherwise write
    // -1 into their corners.
    if (anyFaceRemoved)
        RemoveFaces(facesRemoved);
    // HasVertex still tests against the old vertex count here, because positions is swapped only
    // afterwards. In the example above a corner of 5, one past the old end of 4, becomes 4, one
    // past the new end of 3.
    for (size_t f = 0; f < faces.size(); ++f)
        for (size_t k = 0; k < faces.CornerCount(f); ++k) {
            int& p = faces.Points(f)[k];
            if (HasVertex(p))
                p = newIndex[static_cast<size_t>(p)];
            else if (p >= count)
                p -= count - next; // keeps pointing past the end by the same amount
        }

    PodArray<float> keptPositions;
    PodArray<float> keptWeights;
    PodArray<int> keptIds;
    for (int v = 0; v < count; ++v) {
        size_t i = static_cast<size_t>(v);
        if (removed[i])
            continue;
        keptPositions.append(positions.data() + 3 * i, 3);
        keptWeights.push_back(weights[i]);
        keptIds.push_back(vertexIds[i]);
    }
    positions.swap(keptPositions);
    weights.swap(keptWeights);
    vertexIds.swap(keptIds);
    vertexUserData.RemoveElements(removed);
    StructureChanged();
}

void Object::RemoveFace(int f, bool withUnusedVertices) {
    if (!HasFace(f))
        return;
    // The corners are copied because removing the face changes the storage that facePoints points
    // into.
    const int* facePoints = faces.Points(static_cast<size_t>(f));
    const std::vector<int> points(facePoints, facePoints + faces.CornerCount(static_cast<size_t>(f)));
    std::vector<bool> removed(faces.size(), false);
    removed[static_cast<size_t>(f)] = true;
    RemoveFaces(removed);
    if (!withUnusedVertices)
        return;
    std::vector<bool> unused(static_cast<size_t>(VertexCount()), false);
    bool any = false;
    // The face is already gone, so a count of zero means that no other face needs the vertex.
    for (int p : points)
        if (HasVertex(p) && VertexRefCount(p) == 0)
            unused[static_cast<size_t>(p)] = any = true;
    if (any)
        RemoveVertices(unused);
}

void Object::InvertFace(int f) {
    if (!HasFace(f))
        return;
    faces.Invert(static_cast<size_t>(f));
    StructureChanged();
}

void Object::Compact() {
    std::vector<bool> unused(static_cast<size_t>(VertexCount()), true);
    for (size_t f = 0; f < faces.size(); ++f)
        for (size_t k = 0; k < faces.CornerCount(f); ++k)
            if (HasVertex(faces.Points(f)[k]))
                unused[static_cast<size_t>(faces.Points(f)[k])] = false;
    // With nothing to remove, the document's selection is left alone.
    if (std::find(unused.begin(), unused.end(), true) != unused.end())
        RemoveVertices(unused);
}

// Compares each vertex with the earlier ones that survived, so a target is never itself merged and
// no chains arise. With distance 1 and vertices at x = 0, 0.9 and 1.8, the second joins the first,
// but the third stays: it is 1.8 from the first, and the second is skipped. A distance equal to
// the limit still merges.
int Object::OptimizeVertices(float distance) {
    int count = VertexCount();
    double limit = static_cast<double>(distance) * distance;
    std::vector<int> target(static_cast<size_t>(count));
    std::vector<bool> merged(static_cast<size_t>(count), false);
    int mergedCount = 0;
    for (int v = 0; v < count; ++v) {
        target[static_cast<size_t>(v)] = v;
        for (int w = 0; w < v; ++w) {
            if (merged[static_cast<size_t>(w)])
                continue;
            double d2 = 0.0;
            for (int c = 0; c < 3; ++c) {
                double d = static_cast<double>(positions[3 * v + c]) - positions[3 * w + c];
                d2 += d * d;
            }
            if (d2 <= limit) {
                target[static_cast<size_t>(v)] = w;
                merged[static_cast<size_t>(v)] = true;
                ++mergedCount;
                break;
            }
        }
    }
    if (mergedCount == 0)
        return 0;
    // Corners move to the surviving vertices first; otherwise RemoveVertices would drop every face
    // that used a merged one.
    for (size_t f = 0; f < faces.size(); ++f)
        for (size_t k = 0; k < faces.CornerCount(f); ++k) {
            int& p = faces.Points(f)[k];
            if (HasVertex(p))
                p = target[static_cast<size_t>(p)];
        }
    RemoveVertices(merged);
    return mergedCount;
}

void Object::Merge(const Object& source) {
    // Appending an object to itself would lengthen the array the loop is walking, so the loop
    // would never end; a copy fixes the range.
    if (&source == this) {
        Object copy = source;
        Merge(copy);
        return;
    }
    // Taken before the append: it is the index the first vertex of the source gets here.
    int offset = VertexCount();
    for (int v = 0; v < source.VertexCount(); ++v) {
        AddVertex(&source.positions[3 * static_cast<size_t>(v)]);
        weights.back() = source.weights[static_cast<size_t>(v)];
    }
    for (size_t f = 0; f < source.faces.size(); ++f)
        faces.AddCopy(source.faces, f, offset, nextFaceId++);
}

void Object::Freeze() {
    // The matrix must be built before the fields below are reset; after the reset LocalMatrix
    // gives the identity, so the transformed points stay where they were.
    Matrix4 m = LocalMatrix();
    for (size_t i = 0; i + 2 < positions.size(); i += 3) {
        Vector3 p = TransformPoint(m, Vector3{positions[i], positions[i + 1], positions[i + 2]});
        std::copy(p.begin(), p.end(), positions.begin() + static_cast<std::ptrdiff_t>(i));
    }
    scale = Vector3{1, 1, 1};
    rotation = translation = Vector3{0, 0, 0};
}

} // namespace cvhost
