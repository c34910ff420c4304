/*
 * Holds stream content in memory, so code that takes an FbxStream can write bytes and read them
 * back without a disk file. Writing extends the vector and leaves the read position alone, so
 * bytes written before the first read can be read straight away. Reading and seeking move that one
 * shared position, and a second pass over the content needs Rewind first.
 */
#pragma once
// A stream over a byte vector for the content-stream tests: writes append,
// reads take from the front, and a limit cuts the stream short.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fbx/fileio/stream.h"

namespace geotest {

class MemoryStream : public fbx::FbxStream {
public:
    bool Open(void*) override { return true; }
    bool Close() override { return true; }
    // Origin 0 counts from the start, 1 from the current position and other values from the end.
    // The target is clamped to the content: with 10 bytes, offset -20 from the end gives position
    // 0.
    void Seek(const int64_t& offset, const int& origin) override {
        const int64_t base = origin == 0   ? 0
                             : origin == 1 ? static_cast<int64_t>(position_)
                                           : static_cast<int64_t>(bytes.size());
        position_ = static_cast<std::size_t>(
            std::clamp<int64_t>(base + offset, 0, static_cast<int64_t>(bytes.size())));
    }
    int64_t GetPosition() const override { return static_cast<int64_t>(position_); }
    // Moves what is left before the nearer of the content's end and readLimit. With 10 bytes, a
    // limit of 6 and position 4, a request for 5 moves 2. A negative count moves nothing.
    int Read(void* buffer, int count) const override {
        const std::size_t end = std::min(bytes.size(), readLimit);
        const std::size_t available = position_ < end ? end - position_ : 0;
        const std::size_t moved =
            std::min<std::size_t>(available, static_cast<std::size_t>(std::max(count, 0)));
        std::memcpy(buffer, bytes.data() + position_, moved);
        position_ += moved;
        return static_cast<int>(moved);
    }
    char* ReadString(char*, int, bool) override { return nullptr; }
    int Write(const void* data, int size) override {
        if (size <= 0)
            return 0;
        const std::size_t at = bytes.size();
        bytes.resize(at + static_cast<std::size_t>(size));
        std::memcpy(bytes.data() + at, data, static_cast<std::size_t>(size));
        return size;
    }
    int GetReaderID() const override { return -1; }
    int GetError() const override { return 0; }
    void ClearError() override {}

    void Rewind() { position_ = 0; }

    std::vector<char> bytes;
    // The largest size_t value, so by default the content's own size decides where reading ends.
    std::size_t readLimit = static_cast<std::size_t>(-1);

private:
    // Mutable because Read is const in the base class and still has to advance the position.
    mutable std::size_t position_ = 0;
};

} // namespace geotest
