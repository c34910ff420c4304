#pragma once
// The faces of a host object. Per corner a face has a vertex index, a (u, v)
// pair ((0, 0) by default), a colour 0xAABBGGRR (0xFFFFFFFF by default) and
// the crease of the edge to the next corner (0 by default). A face's corners
// lie together in one block of corners; blocks grow in size as the faces do,
// and nothing is moved once written, so a large mesh's faces have their
// memory written once. Colours and creases take room only once one of them
// differs from its default.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace cvhost {

class FaceList {
public:
    struct Record {
        std::uint32_t block; // of the face's corners
        std::uint32_t offset;
        std::uint32_t count;
        int material; // index of a document material, -1 for none
        int uniqueId;
        bool visible;
    };
    static constexpr std::uint32_t kDefaultColor = 0xFFFFFFFFu;

    FaceList() = default;
    FaceList(const FaceList& other);
    FaceList(FaceList&& other) noexcept { swap(other); }
    FaceList& operator=(const FaceList& other);
    FaceList& operator=(FaceList&& other) noexcept;
    ~FaceList();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Appends a face of the given vertices; its index.
    std::size_t Add(std::size_t count, const int* vertices, int uniqueId);
    // Appends face f of `source` with its corner values, its vertex indices
    // moved by `pointOffset`.
    void AddCopy(const FaceList& source, std::size_t f, int pointOffset, int uniqueId);

    Record& At(std::size_t f) { return records_[f >> kRecordShift][f & (kRecordBlock - 1)]; }
    const Record& At(std::size_t f) const { return records_[f >> kRecordShift][f & (kRecordBlock - 1)]; }
    std::size_t CornerCount(std::size_t f) const { return At(f).count; }
    int* Points(std::size_t f) { return BlockOf(f).points + At(f).offset; }
    const int* Points(std::size_t f) const { return BlockOf(f).points + At(f).offset; }
    float* Coords(std::size_t f) { return BlockOf(f).coords + 2 * static_cast<std::size_t>(At(f).offset); }
    const float* Coords(std::size_t f) const {
        return BlockOf(f).coords + 2 * static_cast<std::size_t>(At(f).offset);
    }
    std::uint32_t Color(std::size_t f, std::size_t k) const {
        return hasColors_ ? BlockOf(f).colors[At(f).offset + k] : kDefaultColor;
    }
    void SetColor(std::size_t f, std::size_t k, std::uint32_t color);
    float Crease(std::size_t f, std::size_t k) const {
        return hasCreases_ ? BlockOf(f).creases[At(f).offset + k] : 0.0f;
    }
    void SetCrease(std::size_t f, std::size_t k, float crease);

    // Keeps the faces not flagged, in order.
    void Remove(const std::vector<bool>& removed);
    // Reverses the corner order of face f, with the corners' values.
    void Invert(std::size_t f);
    void clear();
    void swap(FaceList& other) noexcept;

private:
    static constexpr std::size_t kRecordShift = 14;
    static constexpr std::size_t kRecordBlock = std::size_t(1) << kRecordShift;

    struct Block {
        std::size_t capacity = 0; // corners
        std::size_t used = 0;
        int* points = nullptr;
        float* coords = nullptr;         // two per corner
        std::uint32_t* colors = nullptr; // while hasColors_
        float* creases = nullptr;        // while hasCreases_
    };
    const Block& BlockOf(std::size_t f) const { return blocks_[At(f).block]; }
    Block& BlockOf(std::size_t f) { return blocks_[At(f).block]; }
    // A block with room for `count` more corners at its end.
    Block& RoomFor(std::size_t count, std::uint32_t& index);
    void AddColors(Block& block);
    void AddCreases(Block& block);

    std::vector<std::unique_ptr<Record[]>> records_;
    std::size_t size_ = 0;
    std::vector<Block> blocks_;
    bool hasColors_ = false;
    bool hasCreases_ = false;
};

} // namespace cvhost
