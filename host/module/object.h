#pragma once
// A host object: vertices, faces with their corner attributes, modelling
// settings, the local transform and user data. Objects are owned by the
// Registry and belong to at most one document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/module/pod_array.h"
#include "host/module/transform.h"
#include "host/module/user_data.h"

namespace cvhost {

class Document;

// The faces of an object, their corners in flat arrays: each face is a run
// of corners, the runs in face order. Per corner a face has a vertex index,
// a (u, v) pair ((0, 0) by default), a colour 0xAABBGGRR (0xFFFFFFFF by
// default) and the crease of the edge to the next corner (0 by default).
// Colours and creases take room only once one of them differs from its
// default, so a large mesh needs little beyond its indices and pairs.
class FaceList {
public:
    struct Record {
        std::uint32_t first; // corner
        std::uint32_t count;
        int material; // index of a document material, -1 for none
        int uniqueId;
        bool visible;
    };
    static constexpr std::uint32_t kDefaultColor = 0xFFFFFFFFu;

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    // Appends a face of the given vertices; its index.
    std::size_t Add(std::size_t count, const int* vertices, int uniqueId);
    // Appends face f of `source` with its corner values, its vertex indices
    // moved by `pointOffset`.
    void AddCopy(const FaceList& source, std::size_t f, int pointOffset, int uniqueId);

    Record& At(std::size_t f) { return records_[f]; }
    const Record& At(std::size_t f) const { return records_[f]; }
    std::size_t CornerCount(std::size_t f) const { return records_[f].count; }
    int* Points(std::size_t f) { return points_.data() + records_[f].first; }
    const int* Points(std::size_t f) const { return points_.data() + records_[f].first; }
    float* Coords(std::size_t f) { return coords_.data() + 2 * static_cast<std::size_t>(records_[f].first); }
    const float* Coords(std::size_t f) const {
        return coords_.data() + 2 * static_cast<std::size_t>(records_[f].first);
    }
    std::uint32_t Color(std::size_t f, std::size_t k) const {
        return colors_.empty() ? kDefaultColor : colors_[records_[f].first + k];
    }
    void SetColor(std::size_t f, std::size_t k, std::uint32_t color);
    float Crease(std::size_t f, std::size_t k) const {
        return creases_.empty() ? 0.0f : creases_[records_[f].first + k];
    }
    void SetCrease(std::size_t f, std::size_t k, float crease);

    // Keeps the faces not flagged, in order.
    void Remove(const std::vector<bool>& removed);
    // Reverses the corner order of face f, with the corners' values.
    void Invert(std::size_t f);
    void clear();
    void swap(FaceList& other) noexcept;

private:
    PodArray<Record> records_;
    PodArray<int> points_;
    PodArray<float> coords_;
    PodArray<std::uint32_t> colors_; // empty, or one per corner
    PodArray<float> creases_;        // empty, or one per corner
};

// Faces keep the vertex indices they were given even when an index names no
// vertex; everything that reads a vertex through a face skips such indices.
struct Object {
    std::string name;
    int uniqueId = 0;
    int depth = 0; // in the document's object hierarchy
    Vector3 scale{1, 1, 1}, rotation{0, 0, 0}, translation{0, 0, 0};

    std::vector<float> positions; // x, y, z per vertex
    std::vector<float> weights;
    std::vector<int> vertexIds;
    FaceList faces;
    int nextVertexId = 1, nextFaceId = 1;

    bool visible = true;
    int patchType = 0, patchSegment = 1, shading = 0;
    float smoothAngle = 0.0f;
    int mirrorType = 0, mirrorAxis = 0;
    float mirrorDistance = 0.0f;
    int latheType = 0, latheAxis = 0, latheSegment = 1;

    UserDataSlots userData, vertexUserData, faceUserData;
    Document* document = nullptr;

    int VertexCount() const { return static_cast<int>(positions.size() / 3); }
    int FaceCount() const { return static_cast<int>(faces.size()); }
    bool HasVertex(int v) const { return v >= 0 && v < VertexCount(); }
    bool HasFace(int f) const { return f >= 0 && f < FaceCount(); }

    int AddVertex(const float* point);
    int AddFace(int count, const int* vertices);
    int VertexRefCount(int v) const;
    std::vector<int> FacesUsing(int v) const;
    // Drops the flagged vertices and every face that uses one of them.
    void RemoveVertices(const std::vector<bool>& removed);
    void RemoveFace(int f, bool withUnusedVertices);
    void InvertFace(int f);
    // Removes the vertices that no face uses.
    void Compact();
    // Merges vertices closer than `distance` into the first of them; the count merged.
    int OptimizeVertices(float distance);
    // Appends another object's vertices and faces.
    void Merge(const Object& source);
    // Moves the local transform into the vertices and resets it.
    void Freeze();
    Matrix4 LocalMatrix() const { return ComposeTransform(scale, rotation, translation); }

private:
    void RemoveFaces(const std::vector<bool>& removed);
    void StructureChanged();
};

} // namespace cvhost
