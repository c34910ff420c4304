/*
 * Serves reads from a byte vector through a signed cursor, which Open rewinds, Seek moves without
 * clamping and the two readers advance. The readers compare the cursor with the buffer before
 * copying, so a position out of range yields no data and no error. The running byte count
 * continues across opens.
 */
#pragma once
// A whole file held in memory, read through the caller-stream interface:
// every open starts at its first byte, lines are cut after '\n', and the
// bytes handed out are counted. Writing is refused.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fbx/fileio/stream.h"

namespace fbxtest {

class BytesStream : public fbx::FbxStream {
public:
    // With `opens` false, Open still rewinds the cursor but reports failure.
    explicit BytesStream(std::vector<uint8_t> bytes, bool opens = true)
        : bytes_(std::move(bytes)), opens_(opens) {}
    explicit BytesStream(const std::string& bytes, bool opens = true)
        : BytesStream(std::vector<uint8_t>(bytes.begin(), bytes.end()), opens) {}

    bool Open(void*) override {
        at_ = 0;
        return opens_;
    }
    bool Close() override { return true; }
    void Seek(const int64_t& offset, const int& origin) override {
        // Any origin other than 0 and 1 counts from the end: offset -4 in 10 bytes gives position
        // 6.
        at_ = (origin == 0 ? 0 : origin == 1 ? at_ : static_cast<int64_t>(bytes_.size())) + offset;
    }
    int64_t GetPosition() const override { return at_; }
    int Read(void* buffer, int count) const override {
        const int64_t left = at_ >= 0 ? static_cast<int64_t>(bytes_.size()) - at_ : 0;
        // A short read at the end: 5 bytes asked at position 8 of 10 give 2; past the end gives 0.
        const int n = static_cast<int>(left < count ? (left > 0 ? left : 0) : count);
        if (n > 0)
            std::memcpy(buffer, bytes_.data() + at_, static_cast<size_t>(n));
        at_ += n;
        read_ += static_cast<uint64_t>(n);
        return n;
    }
    char* ReadString(char* buffer, int size, bool) override {
        int n = 0;
        // One place stays free for the NUL, so size 4 takes at most 3 characters.
        while (n + 1 < size && at_ >= 0 && at_ < static_cast<int64_t>(bytes_.size())) {
            const char c = static_cast<char>(bytes_[static_cast<size_t>(at_++)]);
            ++read_;
            buffer[n++] = c;
            if (c == '\n')
                break;
        }
        buffer[n] = '\0';
        return n > 0 ? buffer : nullptr;
    }
    int Write(const void*, int) override { return 0; }
    int GetReaderID() const override { return -1; }
    int GetError() const override { return 0; }
    void ClearError() override {}

    uint64_t BytesRead() const { return read_; }

private:
    std::vector<uint8_t> bytes_;
    bool opens_;
    // Mutable because the interface declares Read const.
    mutable int64_t at_ = 0;
    mutable uint64_t read_ = 0;
};

} // namespace fbxtest
