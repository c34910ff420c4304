#pragma once
// A host object: vertices, faces with their corner attributes, modelling
// settings, the local transform and user data. Objects are owned by the
// Registry and belong to at most one document.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "host/module/transform.h"
#include "host/module/user_data.h"

namespace cvhost {

class Document;

// Values per corner of a face, kept inside the face up to `Inline` of them,
// so that triangles and quads need no allocation of their own.
template <class T, std::size_t Inline> class CornerArray {
public:
    CornerArray() = default;
    CornerArray(const CornerArray& other) { assign(other.begin(), other.end()); }
    CornerArray(CornerArray&& other) noexcept { Take(other); }
    CornerArray& operator=(const CornerArray& other) {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    CornerArray& operator=(CornerArray&& other) noexcept {
        if (this != &other) {
            delete[] heap_;
            Take(other);
        }
        return *this;
    }
    ~CornerArray() { delete[] heap_; }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return heap_ != nullptr ? heap_ : inline_; }
    const T* data() const { return heap_ != nullptr ? heap_ : inline_; }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }

    void assign(std::size_t n, const T& value) {
        Resize(n);
        std::fill_n(data(), n, value);
    }
    template <class It, class = std::enable_if_t<!std::is_integral_v<It>>> void assign(It first, It last) {
        const std::size_t n = static_cast<std::size_t>(std::distance(first, last));
        Resize(n);
        std::copy(first, last, data());
    }

private:
    // Room for exactly n values; the earlier values are not kept.
    void Resize(std::size_t n) {
        if (n != size_ && (n > Inline || heap_ != nullptr)) {
            T* heap = n > Inline ? new T[n] : nullptr;
            delete[] heap_;
            heap_ = heap;
        }
        size_ = static_cast<std::uint32_t>(n);
    }
    void Take(CornerArray& other) {
        heap_ = other.heap_;
        size_ = other.size_;
        if (heap_ == nullptr)
            std::copy_n(other.inline_, size_, inline_);
        other.heap_ = nullptr;
        other.size_ = 0;
    }

    T* heap_ = nullptr; // the values when there are more than Inline
    std::uint32_t size_ = 0;
    T inline_[Inline];
};

// A face: vertex indices in the order given, and per corner a (u, v) pair and
// a colour 0xAABBGGRR; per edge (corner k to k + 1) a crease value.
struct Face {
    CornerArray<int, 4> points;
    CornerArray<float, 8> coords;         // two per corner, (0, 0) by default
    CornerArray<std::uint32_t, 4> colors; // 0xFFFFFFFF by default
    CornerArray<float, 4> creases;
    int material = -1; // index of a document material, -1 for none
    bool visible = true;
    int uniqueId = 0;
};

// The faces of an object. The first ones lie in one growing array; past
// that they go into blocks of fixed size, so a large mesh's faces are never
// moved again as it grows and its memory is written once.
class FaceList {
public:
    FaceList() = default;
    FaceList(const FaceList& other);
    FaceList(FaceList&& other) noexcept { swap(other); }
    FaceList& operator=(const FaceList& other);
    FaceList& operator=(FaceList&& other) noexcept;
    ~FaceList() { clear(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Face& operator[](std::size_t i) {
        return i < kBlock ? first_[i] : blocks_[(i >> kBlockShift) - 1][i & (kBlock - 1)];
    }
    const Face& operator[](std::size_t i) const { return const_cast<FaceList&>(*this)[i]; }
    void push_back(Face&& face);
    void push_back(const Face& face) { push_back(Face(face)); }
    void clear();
    void swap(FaceList& other) noexcept;

    template <class List, class Value> class Iterator {
    public:
        Iterator(List* list, std::size_t i) : list_(list), i_(i) {}
        Value& operator*() const { return (*list_)[i_]; }
        Value* operator->() const { return &(*list_)[i_]; }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return i_ == other.i_; }
        bool operator!=(const Iterator& other) const { return i_ != other.i_; }

    private:
        List* list_;
        std::size_t i_;
    };
    using iterator = Iterator<FaceList, Face>;
    using const_iterator = Iterator<const FaceList, const Face>;
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

private:
    static constexpr std::size_t kBlockShift = 12;
    static constexpr std::size_t kBlock = std::size_t(1) << kBlockShift;

    std::vector<Face> first_;   // faces 0 to kBlock - 1
    std::vector<Face*> blocks_; // room for kBlock faces each, made up to size_
    std::size_t size_ = 0;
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
