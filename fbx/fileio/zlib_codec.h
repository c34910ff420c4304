#pragma once
// Inflation of the zlib streams (RFC 1950) of compressed arrays: whole
// streams into a block of known size through one interface, with two back
// ends behind it (libdeflate where the build has it, zlib everywhere), and
// zlib's streaming inflation into a byte sink.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace fbx {

// Receives decompressed bytes.
class FbxIOByteSink {
public:
    virtual ~FbxIOByteSink() = default;
    // Number of bytes taken; fewer than size means the sink is full.
    virtual size_t Write(const void* data, size_t size) = 0;
    // Room the codec may inflate into directly, saving a copy; none by default.
    virtual uint8_t* Window(size_t& room) {
        room = 0;
        return nullptr;
    }
    // Counts bytes the codec wrote into the window.
    virtual void Commit(size_t) {}
};

// Writes into a fixed block and takes no byte beyond its capacity.
class FbxIOMemorySink : public FbxIOByteSink {
public:
    FbxIOMemorySink(void* block, size_t capacity)
        : block_(static_cast<uint8_t*>(block)), capacity_(capacity) {}
    size_t Write(const void* data, size_t size) override;
    uint8_t* Window(size_t& room) override;
    void Commit(size_t size) override { used_ += size; }
    size_t GetUsed() const { return used_; }

private:
    uint8_t* block_;
    size_t capacity_;
    size_t used_ = 0;
};

class FbxIOZlibCodec {
public:
    FbxIOZlibCodec();
    ~FbxIOZlibCodec();
    FbxIOZlibCodec(const FbxIOZlibCodec&) = delete;
    FbxIOZlibCodec& operator=(const FbxIOZlibCodec&) = delete;

    // Inflates one zlib stream into the sink. Answers the number of input bytes
    // consumed when the stream ended properly, 0 for no input, and a negative
    // number when the stream is corrupt, truncated or overflows the sink.
    int64_t Decompress(FbxIOByteSink& sink, const void* input, size_t length);

    int GetCompressionLevel() const { return level_; }
    void SetCompressionLevel(int level); // 0 to 9, the writers' side

private:
    struct InflateState;
    std::unique_ptr<InflateState> inflate_;
    int level_ = 3;
};

// The most a zlib stream can expand: about 1032 output bytes per input byte.
bool FbxIOZlibCanInflateTo(uint64_t inputLength, uint64_t outputLength);

// The inflaters of whole streams. Both verify the stream's checksum and give
// the same bytes for every stream that both take.
enum class FbxIOInflater { kZlib, kLibdeflate };
// The faster one this build has.
FbxIOInflater FbxIODefaultInflater();
bool FbxIOHasInflater(FbxIOInflater inflater);

// Inflates the zlib stream of `length` bytes into `out`, which takes exactly
// `size` bytes: true when the stream is whole and sound (its checksum
// included), ends at the input's last byte and fills `out` exactly. On
// false, `out` holds no meaning. Safe to call from several threads at once.
[[nodiscard]] bool FbxIOInflateWhole(const void* input, size_t length, void* out, size_t size,
                                     FbxIOInflater inflater = FbxIODefaultInflater());

} // namespace fbx
