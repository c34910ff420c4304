#include "host/module/object.h"

#include "host/module/document.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace cvhost {

std::size_t FaceList::Add(std::size_t count, const int* vertices, int uniqueId) {
    const std::uint32_t first = static_cast<std::uint32_t>(points_.size());
    points_.append(vertices, count);
    coords_.append(2 * count, 0.0f);
    if (!colors_.empty())
        colors_.append(count, kDefaultColor);
    if (!creases_.empty())
        creases_.append(count, 0.0f);
    records_.push_back({first, static_cast<std::uint32_t>(count), -1, uniqueId, true});
    return records_.size() - 1;
}

void FaceList::AddCopy(const FaceList& source, std::size_t f, int pointOffset, int uniqueId) {
    const Record& from = source.At(f);
    const std::size_t n = from.count;
    const std::size_t face = Add(n, source.Points(f), uniqueId);
    int* points = Points(face);
    for (std::size_t k = 0; k < n; ++k)
        points[k] += pointOffset;
    std::copy_n(source.Coords(f), 2 * n, Coords(face));
    for (std::size_t k = 0; k < n && !source.colors_.empty(); ++k)
        SetColor(face, k, source.Color(f, k));
    for (std::size_t k = 0; k < n && !source.creases_.empty(); ++k)
        SetCrease(face, k, source.Crease(f, k));
    records_[face].material = from.material;
    records_[face].visible = from.visible;
}

void FaceList::SetColor(std::size_t f, std::size_t k, std::uint32_t color) {
    if (colors_.empty()) {
        if (color == kDefaultColor)
            return;
        colors_.resize(points_.size(), kDefaultColor);
    }
    colors_[records_[f].first + k] = color;
}

void FaceList::SetCrease(std::size_t f, std::size_t k, float crease) {
    if (creases_.empty()) {
        if (crease == 0.0f && !std::signbit(crease))
            return;
        creases_.resize(points_.size(), 0.0f);
    }
    creases_[records_[f].first + k] = crease;
}

void FaceList::Remove(const std::vector<bool>& removed) {
    std::size_t kept = 0, corner = 0;
    for (std::size_t f = 0; f < records_.size(); ++f) {
        if (removed[f])
            continue;
        Record record = records_[f];
        const std::size_t n = record.count;
        // Kept corners only ever move towards the front.
        std::memmove(points_.data() + corner, points_.data() + record.first, n * sizeof(int));
        std::memmove(coords_.data() + 2 * corner, coords_.data() + 2 * static_cast<std::size_t>(record.first),
                     2 * n * sizeof(float));
        if (!colors_.empty())
            std::memmove(colors_.data() + corner, colors_.data() + record.first, n * sizeof(std::uint32_t));
        if (!creases_.empty())
            std::memmove(creases_.data() + corner, creases_.data() + record.first, n * sizeof(float));
        record.first = static_cast<std::uint32_t>(corner);
        records_[kept++] = record;
        corner += n;
    }
    records_.resize(kept);
    points_.resize(corner);
    coords_.resize(2 * corner);
    if (!colors_.empty())
        colors_.resize(corner);
    if (!creases_.empty())
        creases_.resize(corner);
}

void FaceList::Invert(std::size_t f) {
    const std::size_t n = records_[f].count;
    if (n == 0)
        return;
    const std::size_t first = records_[f].first;
    std::reverse(points_.data() + first, points_.data() + first + n);
    float* coords = coords_.data() + 2 * first;
    for (std::size_t k = 0; k < n / 2; ++k) {
        std::swap(coords[2 * k], coords[2 * (n - 1 - k)]);
        std::swap(coords[2 * k + 1], coords[2 * (n - 1 - k) + 1]);
    }
    if (!colors_.empty())
        std::reverse(colors_.data() + first, colors_.data() + first + n);
    if (!creases_.empty()) {
        // Edge k joins corners k and k + 1; reversed, it joins the old corners
        // n - 1 - k and n - 2 - k, which is the old edge n - 2 - k.
        std::vector<float> creases(n);
        for (std::size_t k = 0; k < n; ++k)
            creases[k] = creases_[first + (2 * n - 2 - k) % n];
        std::copy(creases.begin(), creases.end(), creases_.data() + first);
    }
}

void FaceList::clear() {
    records_.clear();
    points_.clear();
    coords_.clear();
    colors_.clear();
    creases_.clear();
}

void FaceList::swap(FaceList& other) noexcept {
    records_.swap(other.records_);
    points_.swap(other.points_);
    coords_.swap(other.coords_);
    colors_.swap(other.colors_);
    creases_.swap(other.creases_);
}

int Object::AddVertex(const float* point) {
    const float copy[3] = {point[0], point[1], point[2]}; // the point may lie in `positions`
    positions.insert(positions.end(), copy, copy + 3);
    weights.push_back(1.0f);
    vertexIds.push_back(nextVertexId++);
    return VertexCount() - 1;
}

int Object::AddFace(int count, const int* vertices) {
    faces.Add(static_cast<std::size_t>(count), vertices, nextFaceId++);
    return FaceCount() - 1;
}

int Object::VertexRefCount(int v) const {
    int count = 0;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const int* points = faces.Points(f);
        count += static_cast<int>(std::count(points, points + faces.CornerCount(f), v));
    }
    return count;
}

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

void Object::RemoveFaces(const std::vector<bool>& removed) {
    faces.Remove(removed);
    faceUserData.RemoveElements(removed);
    StructureChanged();
}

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
    if (anyFaceRemoved)
        RemoveFaces(facesRemoved);
    for (size_t f = 0; f < faces.size(); ++f)
        for (size_t k = 0; k < faces.CornerCount(f); ++k) {
            int& p = faces.Points(f)[k];
            if (HasVertex(p))
                p = newIndex[static_cast<size_t>(p)];
            else if (p >= count)
                p -= count - next; // keeps pointing past the end by the same amount
        }

    std::vector<float> keptPositions;
    std::vector<float> keptWeights;
    std::vector<int> keptIds;
    for (int v = 0; v < count; ++v) {
        size_t i = static_cast<size_t>(v);
        if (removed[i])
            continue;
        keptPositions.insert(keptPositions.end(), positions.begin() + 3 * v, positions.begin() + 3 * v + 3);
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
    const int* facePoints = faces.Points(static_cast<size_t>(f));
    const std::vector<int> points(facePoints, facePoints + faces.CornerCount(static_cast<size_t>(f)));
    std::vector<bool> removed(faces.size(), false);
    removed[static_cast<size_t>(f)] = true;
    RemoveFaces(removed);
    if (!withUnusedVertices)
        return;
    std::vector<bool> unused(static_cast<size_t>(VertexCount()), false);
    bool any = false;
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
    if (std::find(unused.begin(), unused.end(), true) != unused.end())
        RemoveVertices(unused);
}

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
    if (&source == this) {
        Object copy = source;
        Merge(copy);
        return;
    }
    int offset = VertexCount();
    for (int v = 0; v < source.VertexCount(); ++v) {
        AddVertex(&source.positions[3 * static_cast<size_t>(v)]);
        weights.back() = source.weights[static_cast<size_t>(v)];
    }
    for (size_t f = 0; f < source.faces.size(); ++f)
        faces.AddCopy(source.faces, f, offset, nextFaceId++);
}

void Object::Freeze() {
    Matrix4 m = LocalMatrix();
    for (size_t i = 0; i + 2 < positions.size(); i += 3) {
        Vector3 p = TransformPoint(m, Vector3{positions[i], positions[i + 1], positions[i + 2]});
        std::copy(p.begin(), p.end(), positions.begin() + static_cast<std::ptrdiff_t>(i));
    }
    scale = Vector3{1, 1, 1};
    rotation = translation = Vector3{0, 0, 0};
}

} // namespace cvhost
