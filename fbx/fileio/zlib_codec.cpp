/*
 * Inflates zlib streams, either piecewise into a sink or whole into a block of known size.
 * FbxIOInflateWhole rejects empty arguments and picks a back end. The zlib one wraps the block in
 * a memory sink and runs Decompress, which writes straight into the sink's window when it has room
 * and through a chunk buffer otherwise. Both back ends accept a stream only when it uses up the
 * whole input and fills the whole output. Each call makes its own decompressor state, so calls
 * share none.
 */
#include "fbx/fileio/zlib_codec.h"

#include <cstring>
#include <limits>

#include <zlib.h>
#if defined(ONDREL_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#endif

#include "fbx/core/input_limits.h"

namespace fbx {

namespace {

constexpr size_t kChunkSize = 65536;

// The nothrow form answers null on failure, which zlib reports as an error code; an exception must
// not pass through its C code.
voidpf Allocate(voidpf, uInt items, uInt size) {
    return ::operator new(static_cast<size_t>(items) * size, std::nothrow);
}

void Free(voidpf, voidpf address) { ::operator delete(address); }

} // namespace

bool FbxIOZlibCanInflateTo(uint64_t inputLength, uint64_t outputLength) {
    // Tested first because the product below could overflow 64 bits. For an input that long no
    // limit can be computed, so any output length is allowed.
    if (inputLength >
        (std::numeric_limits<uint64_t>::max() - kFbxInflateExpansionSlack) / kFbxMaxInflateExpansion)
        return true;
    return outputLength <= inputLength * kFbxMaxInflateExpansion + kFbxInflateExpansionSlack;
}

// Takes what still fits: with capacity 10 and 8 bytes used, a write of 5 copies 2 and answers 2,
// which tells the codec that the sink is full.
size_t FbxIOMemorySink::Write(const void* data, size_t size) {
    size_t take = size < capacity_ - used_ ? size : capacity_ - used_;
    if (take > 0)
        std::memcpy(block_ + used_, data, take);
    used_ += take;
    return take;
}

uint8_t* FbxIOMemorySink::Window(size_t& room) {
    room = capacity_ - used_;
    return block_ + used_;
}

struct FbxIOZlibCodec::InflateState {
    z_stream stream;
    uint8_t chunk[kChunkSize];
};

FbxIOZlibCodec::FbxIOZlibCodec() = default;

// Decompress drops the state before it returns, so one is left here only if a sink threw in the
// middle of a run.
FbxIOZlibCodec::~FbxIOZlibCodec() {
    if (inflate_)
        inflateEnd(&inflate_->stream);
}

// A level outside 0 to 9 is ignored and the earlier one stays.
void FbxIOZlibCodec::SetCompressionLevel(int level) {
    if (level >= 0 && level <= 9)
        level_ = level;
}

int64_t FbxIOZlibCodec::Decompress(FbxIOByteSink& sink, const void* input, size_t length) {
    if (input == nullptr || length < 1)
        return 0;
    inflate_.reset(new (std::nothrow) InflateState);
    if (!inflate_)
        return 0;
    z_stream& z = inflate_->stream;
    // inflateInit reads the input and allocator fields, so the structure must be zeroed and the
    // allocators set beforehand.
    std::memset(&z, 0, sizeof z);
    z.zalloc = Allocate;
    z.zfree = Free;
    if (inflateInit(&z) != Z_OK) {
        inflate_.reset();
        return 0;
    }

    // zlib counts in 32 bits: the input is offered in pieces.
    const uint8_t* in = static_cast<const uint8_t*>(input);
    size_t offered = 0;
    // Offers the next piece, at most 1 GiB, once zlib has used up the last one. An input of 2.5
    // GiB goes in as three pieces.
    auto feed = [&] {
        if (z.avail_in == 0 && offered < length) {
            size_t piece = length - offered < 0x40000000u ? length - offered : 0x40000000u;
            z.next_in = const_cast<Bytef*>(in + offered);
            z.avail_in = static_cast<uInt>(piece);
            offered += piece;
        }
    };
    // Bytes offered but not yet used are taken off: 100 offered with 4 left over counts as 96, so
    // data after the stream's end is not included.
    auto consumed = [&] { return static_cast<int64_t>(offered - z.avail_in); };

    int result = Z_OK;
    for (;;) {
        feed();
        size_t room = 0;
        uint8_t* window = sink.Window(room);
        // Once the window is full the chunk takes over. A stream that ends exactly at the capacity
        // can then still have its checksum read, producing nothing, while one byte too many is
        // refused by Write.
        const bool direct = window != nullptr && room > 0;
        uint8_t* out = direct ? window : inflate_->chunk;
        const size_t space = direct ? (room < 0x40000000u ? room : 0x40000000u) : kChunkSize;
        z.next_out = out;
        z.avail_out = static_cast<uInt>(space);
        result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR)
            break;
        const size_t produced = space - z.avail_out;
        if (direct) {
            sink.Commit(produced);
        } else if (produced > 0 && sink.Write(out, produced) < produced) {
            // Any result other than Z_STREAM_END makes the final answer negative, so this code
            // marks the overflow.
            result = Z_BUF_ERROR;
            break;
        }
        if (result == Z_STREAM_END)
            break;
        // No progress possible: the input ran out before the stream ended.
        if (result == Z_BUF_ERROR && z.avail_in == 0 && offered == length)
            break;
        if (produced == 0 && z.avail_in == 0 && offered == length)
            break;
    }
    // Computed before the reset below frees the stream it reads from.
    const int64_t used = consumed();
    inflateEnd(&z);
    inflate_.reset();
    // The extra 1 keeps a failure negative even when no input was used: 0 gives -1, and 10 gives
    // -11.
    return result == Z_STREAM_END ? used : -used - 1;
}

namespace {

// Comparing the consumed count with the length rejects bytes after the stream's end, and comparing
// the used count with the size rejects a short output.
bool InflateWithZlib(const void* input, size_t length, void* out, size_t size) {
    FbxIOMemorySink sink(out, size);
    FbxIOZlibCodec codec;
    return codec.Decompress(sink, input, length) == static_cast<int64_t>(length) && sink.GetUsed() == size;
}

#if defined(ONDREL_HAVE_LIBDEFLATE)
bool InflateWithLibdeflate(const void* input, size_t length, void* out, size_t size) {
    // A decompressor is a small block, and one call may not share it with another thread.
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    if (decompressor == nullptr)
        return false;
    size_t consumed = 0, produced = 0;
    // With the produced count requested, libdeflate treats a short output as success, so the test
    // below has to compare both counts itself.
    const libdeflate_result result =
        libdeflate_zlib_decompress_ex(decompressor, input, length, out, size, &consumed, &produced);
    libdeflate_free_decompressor(decompressor);
    return result == LIBDEFLATE_SUCCESS && consumed == length && produced == size;
}
#endif

} // namespace

FbxIOInflater FbxIODefaultInflater() {
#if defined(ONDREL_HAVE_LIBDEFLATE)
    return FbxIOInflater::kLibdeflate;
#else
    return FbxIOInflater::kZlib;
#endif
}

bool FbxIOHasInflater(FbxIOInflater inflater) {
#if defined(ONDREL_HAVE_LIBDEFLATE)
    return inflater == FbxIOInflater::kZlib || inflater == FbxIOInflater::kLibdeflate;
#else
    return inflater == FbxIOInflater::kZlib;
#endif
}

// An output size of 0 is refused, even for a stream that would inflate to nothing. In a build
// without libdeflate the zlib back end serves either choice.
bool FbxIOInflateWhole(const void* input, size_t length, void* out, size_t size, FbxIOInflater inflater) {
    if (input == nullptr || length == 0 || out == nullptr || size == 0)
        return false;
#if defined(ONDREL_HAVE_LIBDEFLATE)
    if (inflater == FbxIOInflater::kLibdeflate)
        return InflateWithLibdeflate(input, length, out, size);
#else
    (void)inflater;
#endif
    return InflateWithZlib(input, length, out, size);
}

} // namespace fbx
