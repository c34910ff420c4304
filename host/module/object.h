#pragma once
// A host object: vertices, faces with their corner attributes, modelling
// settings, the local transform and user data. Objects are owned by the
// Registry and belong to at most one document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/module/face_list.h"
#include "host/module/pod_array.h"
#include "host/module/transform.h"
#include "host/module/user_data.h"

namespace cvhost {

class Document;

// Faces keep the vertex indices they were given even when an index names no
// vertex; everything that reads a vertex through a face skips such indices.
struct Object {
    std::string name;
    int uniqueId = 0;
    int depth = 0; // in the document's object hierarchy
    Vector3 scale{1, 1, 1}, rotation{0, 0, 0}, translation{0, 0, 0};

    PodArray<float> positions; // x, y, z per vertex
    PodArray<float> weights;
    PodArray<int> vertexIds;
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
