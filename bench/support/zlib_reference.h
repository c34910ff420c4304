#pragma once
// The figure an array read is judged against: zlib inflating every
// compressed array of a binary file once, single-threaded, into one reused
// buffer. The arrays are found by walking the file's records (32-bit record
// headers, as the shared binary benchmark file has them).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace benchsupport {

class ZlibReference {
public:
    explicit ZlibReference(const std::string& path);

    uint64_t FileBytes() const { return file_.size(); }
    // Whether the file has compressed arrays to inflate.
    bool Usable() const { return !arrays_.empty(); }
    size_t ArrayCount() const { return arrays_.size(); }
    uint64_t DecodedBytes() const { return decodedBytes_; }

    // Inflates every array once; the bytes inflated, false when an array
    // does not inflate.
    bool InflateAll(uint64_t& bytes);

private:
    struct Array {
        const uint8_t* data;
        size_t size;
        size_t decoded;
    };
    void CollectArrays(size_t at, size_t end);

    std::vector<uint8_t> file_;
    std::vector<Array> arrays_;
    std::vector<uint8_t> out_;
    uint64_t decodedBytes_ = 0;
};

} // namespace benchsupport
