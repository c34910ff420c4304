/*
 * Stores faces as fixed-size records that point into larger blocks of corner data. Add reserves
 * corners at the end of the last block and fills in defaults; copying, assignment and removal all
 * go through AddCopy, which repacks the faces into new blocks. The colour and crease arrays exist
 * either for every block or for none, as told by two flags, so RoomFor has to create them for each
 * new block once a flag is set. The list owns its malloc'ed arrays and frees them in clear.
 */
#include "host/module/face_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

#include "platform/large_blocks.h"

namespace cvhost {

namespace {

// Corner blocks start small, for the many small objects, and double up to
// this size, for large meshes.
constexpr std::size_t kFirstBlock = 1024;
// Counted in corners: capacities run 1024, 2048 and so on up to 1048576. A single face with more
// corners than that gets a block of its own size.
constexpr std::size_t kLargestBlock = std::size_t(1) << 20;

// The memory is not initialised, so callers must fill a corner's values before they are read. The
// division keeps the byte count from overflowing.
template <class T> T* Allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T))
        throw std::bad_alloc();
    void* block = std::malloc(count * sizeof(T));
    if (block == nullptr)
        throw std::bad_alloc();
    platform::AdviseLargeWrite(block, count * sizeof(T));
    return static_cast<T*>(block);
}

} // namespace

FaceList::FaceList(const FaceList& other) {
    for (std::size_t f = 0; f < other.size(); ++f)
        AddCopy(other, f, 0, other.At(f).uniqueId);
}

FaceList& FaceList::operator=(const FaceList& other) {
    if (this != &other) {
        // The copy is finished before anything is swapped, so a failed allocation leaves this list
        // as it was.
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

FaceList::~FaceList() { clear(); }

FaceList::Block& FaceList::RoomFor(std::size_t count, std::uint32_t& index) {
    // A face must lie within one block, so a tail that is too short stays unused: with 1022 of
    // 1024 corners taken, a face of 4 starts a block of 2048.
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < count) {
        const std::size_t next =
            blocks_.empty() ? kFirstBlock : std::min(2 * blocks_.back().capacity, kLargestBlock);
        Block block;
        block.capacity = std::max(next, count);
        // Makes room for the entry first, so that push_back cannot fail once the arrays are
        // allocated and lose them.
        blocks_.reserve(blocks_.size() + 1);
        block.points = Allocate<int>(block.capacity);
        block.coords = Allocate<float>(2 * block.capacity);
        blocks_.push_back(block);
        if (hasColors_)
            AddColors(blocks_.back());
        if (hasCreases_)
            AddCreases(blocks_.back());
    }
    index = static_cast<std::uint32_t>(blocks_.size() - 1);
    return blocks_.back();
}

void FaceList::AddColors(Block& block) {
    block.colors = Allocate<std::uint32_t>(block.capacity);
    // Fills in the corners already in use; Add sets the default for later ones as it takes them.
    std::fill_n(block.colors, block.used, kDefaultColor);
}

void FaceList::AddCreases(Block& block) {
    block.creases = Allocate<float>(block.capacity);
    std::fill_n(block.creases, block.used, 0.0f);
}

std::size_t FaceList::Add(std::size_t count, const int* vertices, int uniqueId) {
    // The second test matters after a failed Add: its record block may already exist although the
    // size never moved, and is then reused.
    if ((size_ & (kRecordBlock - 1)) == 0 && (size_ >> kRecordShift) == records_.size())
        records_.emplace_back(new Record[kRecordBlock]);
    std::uint32_t index = 0;
    Block& block = RoomFor(count, index);
    const std::size_t offset = block.used;
    std::copy_n(vertices, count, block.points + offset);
    std::fill_n(block.coords + 2 * offset, 2 * count, 0.0f);
    if (hasColors_)
        std::fill_n(block.colors + offset, count, kDefaultColor);
    if (hasCreases_)
        std::fill_n(block.creases + offset, count, 0.0f);
    block.used += count;
    At(size_) = {index, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(count), -1, uniqueId,
                 true};
    return size_++;
}

// The source may be this same list: new blocks move neither existing corner arrays nor records, so
// the pointers and the reference stay valid. With an offset of 8, vertices 0, 1, 2 become 8, 9,
// 10.
void FaceList::AddCopy(const FaceList& source, std::size_t f, int pointOffset, int uniqueId) {
    const Record& from = source.At(f);
    const std::size_t n = from.count;
    const std::size_t face = Add(n, source.Points(f), uniqueId);
    int* points = Points(face);
    for (std::size_t k = 0; k < n; ++k)
        points[k] += pointOffset;
    std::copy_n(source.Coords(f), 2 * n, Coords(face));
    for (std::size_t k = 0; k < n && source.hasColors_; ++k)
        SetColor(face, k, source.Color(f, k));
    for (std::size_t k = 0; k < n && source.hasCreases_; ++k)
        SetCrease(face, k, source.Crease(f, k));
    At(face).material = from.material;
    At(face).visible = from.visible;
}

void FaceList::SetColor(std::size_t f, std::size_t k, std::uint32_t color) {
    if (!hasColors_) {
        // Without colour arrays the default is what Color returns anyway. Once they exist it has
        // to be stored, to replace an earlier colour.
        if (color == kDefaultColor)
            return;
        for (Block& block : blocks_)
            AddColors(block);
        hasColors_ = true;
    }
    BlockOf(f).colors[At(f).offset + k] = color;
}

void FaceList::SetCrease(std::size_t f, std::size_t k, float crease) {
    if (!hasCreases_) {
        // Negative zero equals 0.0f in a comparison, but is stored so that its sign is kept.
        if (crease == 0.0f && !std::signbit(crease))
            return;
        for (Block& block : blocks_)
            AddCreases(block);
        hasCreases_ = true;
    }
    BlockOf(f).creases[At(f).offset + k] = crease;
}

// Needs a flag for every face. Later faces move down to fill the gaps, so indices change while
// unique ids stay.
void FaceList::Remove(const std::vector<bool>& removed) {
    FaceList kept;
    for (std::size_t f = 0; f < size_; ++f)
        if (!removed[f])
            kept.AddCopy(*this, f, 0, At(f).uniqueId);
    swap(kept);
}

void FaceList::Invert(std::size_t f) {
    const std::size_t n = At(f).count;
    if (n == 0)
        return;
    Block& block = BlockOf(f);
    const std::size_t first = At(f).offset;
    std::reverse(block.points + first, block.points + first + n);
    float* coords = block.coords + 2 * first;
    for (std::size_t k = 0; k < n / 2; ++k) {
        std::swap(coords[2 * k], coords[2 * (n - 1 - k)]);
        std::swap(coords[2 * k + 1], coords[2 * (n - 1 - k) + 1]);
    }
    if (hasColors_)
        std::reverse(block.colors + first, block.colors + first + n);
    if (hasCreases_) {
        // Edge k joins corners k and k + 1; reversed, it joins the old corners
        // n - 1 - k and n - 2 - k, which is the old edge n - 2 - k.
        std::vector<float> creases(n);
        // With four corners, creases a, b, c, d become c, b, a, d; the closing edge keeps its
        // place. Adding n before the remainder keeps the unsigned index from going below zero.
        for (std::size_t k = 0; k < n; ++k)
            creases[k] = block.creases[first + (2 * n - 2 - k) % n];
        std::copy(creases.begin(), creases.end(), block.creases + first);
    }
}

void FaceList::clear() {
    for (Block& block : blocks_) {
        // A Block has no destructor, so its arrays are released here; free accepts the null
        // pointers of unused colours and creases.
        std::free(block.points);
        std::free(block.coords);
        std::free(block.colors);
        std::free(block.creases);
    }
    blocks_.clear();
    records_.clear();
    size_ = 0;
    hasColors_ = hasCreases_ = false;
}

void FaceList::swap(FaceList& other) noexcept {
    records_.swap(other.records_);
    std::swap(size_, other.size_);
    blocks_.swap(other.blocks_);
    std::swap(hasColors_, other.hasColors_);
    std::swap(hasCreases_, other.hasCreases_);
}

} // namespace cvhost
