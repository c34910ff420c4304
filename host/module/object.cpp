#include "host/module/object.h"

#include "host/module/document.h"

#include <algorithm>
#include <new>
#include <utility>

namespace cvhost {

FaceList::FaceList(const FaceList& other) {
    for (const Face& face : other)
        push_back(face);
}

FaceList& FaceList::operator=(const FaceList& other) {
    if (this != &other) {
        FaceList copy(other);
        swap(copy);
    }
    return *this;
}

FaceList& FaceList::operator=(FaceList&& other) noexcept {
    if (this != &other) {
        clear();
        swap(other);
    }
    return *this;
}

void FaceList::push_back(Face&& face) {
    if (size_ < kBlock) {
        first_.push_back(std::move(face));
    } else {
        if ((size_ & (kBlock - 1)) == 0) {
            if (blocks_.size() == blocks_.capacity())
                blocks_.reserve(2 * blocks_.size() + 1);
            blocks_.push_back(static_cast<Face*>(::operator new(kBlock * sizeof(Face))));
        }
        new (&blocks_.back()[size_ & (kBlock - 1)]) Face(std::move(face));
    }
    ++size_;
}

void FaceList::clear() {
    for (std::size_t i = kBlock; i < size_; ++i)
        (*this)[i].~Face();
    for (Face* block : blocks_)
        ::operator delete(block);
    blocks_.clear();
    first_.clear();
    size_ = 0;
}

void FaceList::swap(FaceList& other) noexcept {
    first_.swap(other.first_);
    blocks_.swap(other.blocks_);
    std::swap(size_, other.size_);
}

int Object::AddVertex(const float* point) {
    const float copy[3] = {point[0], point[1], point[2]}; // the point may lie in `positions`
    positions.insert(positions.end(), copy, copy + 3);
    weights.push_back(1.0f);
    vertexIds.push_back(nextVertexId++);
    return VertexCount() - 1;
}

int Object::AddFace(int count, const int* vertices) {
    Face face;
    size_t n = static_cast<size_t>(count);
    face.points.assign(vertices, vertices + n);
    face.coords.assign(2 * n, 0.0f);
    face.colors.assign(n, 0xFFFFFFFFu);
    face.creases.assign(n, 0.0f);
    face.uniqueId = nextFaceId++;
    faces.push_back(std::move(face));
    return FaceCount() - 1;
}

int Object::VertexRefCount(int v) const {
    int count = 0;
    for (const Face& face : faces)
        count += static_cast<int>(std::count(face.points.begin(), face.points.end(), v));
    return count;
}

std::vector<int> Object::FacesUsing(int v) const {
    std::vector<int> result;
    for (int f = 0; f < FaceCount(); ++f) {
        const auto& points = faces[static_cast<size_t>(f)].points;
        if (std::find(points.begin(), points.end(), v) != points.end())
            result.push_back(f);
    }
    return result;
}

void Object::StructureChanged() {
    if (document != nullptr)
        document->ForgetSelection(this);
}

void Object::RemoveFaces(const std::vector<bool>& removed) {
    FaceList kept;
    for (size_t f = 0; f < faces.size(); ++f)
        if (!removed[f])
            kept.push_back(std::move(faces[f]));
    faces.swap(kept);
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
        for (int p : faces[f].points)
            if (HasVertex(p) && removed[static_cast<size_t>(p)])
                facesRemoved[f] = anyFaceRemoved = true;
    if (anyFaceRemoved)
        RemoveFaces(facesRemoved);
    for (Face& face : faces)
        for (int& p : face.points)
            if (HasVertex(p))
                p = newIndex[static_cast<size_t>(p)];
            else if (p >= count)
                p -= count - next; // keeps pointing past the end by the same amount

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
    const std::vector<int> points(faces[static_cast<size_t>(f)].points.begin(),
                                  faces[static_cast<size_t>(f)].points.end());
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
    Face& face = faces[static_cast<size_t>(f)];
    size_t n = face.points.size();
    std::reverse(face.points.begin(), face.points.end());
    std::reverse(face.colors.begin(), face.colors.end());
    std::vector<float> coords(face.coords.size());
    for (size_t k = 0; k < n; ++k) {
        coords[2 * k] = face.coords[2 * (n - 1 - k)];
        coords[2 * k + 1] = face.coords[2 * (n - 1 - k) + 1];
    }
    face.coords.assign(coords.begin(), coords.end());
    // Edge k joins corners k and k + 1; reversed, it joins the old corners
    // n - 1 - k and n - 2 - k, which is the old edge n - 2 - k.
    std::vector<float> creases(n);
    for (size_t k = 0; k < n; ++k)
        creases[k] = face.creases[(2 * n - 2 - k) % n];
    face.creases.assign(creases.begin(), creases.end());
    StructureChanged();
}

void Object::Compact() {
    std::vector<bool> unused(static_cast<size_t>(VertexCount()), true);
    for (const Face& face : faces)
        for (int p : face.points)
            if (HasVertex(p))
                unused[static_cast<size_t>(p)] = false;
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
    for (Face& face : faces)
        for (int& p : face.points)
            if (HasVertex(p))
                p = target[static_cast<size_t>(p)];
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
    for (const Face& face : source.faces) {
        Face copy = face;
        for (int& p : copy.points)
            p += offset;
        copy.uniqueId = nextFaceId++;
        faces.push_back(std::move(copy));
    }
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
