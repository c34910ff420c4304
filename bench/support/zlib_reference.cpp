/*
 * Measures plain zlib on the compressed arrays of a binary file, as a baseline without any reader
 * around it. The constructor loads the file and walks its records once to collect the arrays;
 * InflateAll then decompresses them one after another into a single shared buffer.
 */
#include "bench/support/zlib_reference.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>

#include "bench/support/bench_files.h"

namespace benchsupport {

namespace {

constexpr size_t kHeaderBytes = 27;

} // namespace

// The collected arrays point into file_, so its contents must stay in place afterwards. The output
// buffer is sized for the largest array and reused for all.
ZlibReference::ZlibReference(const std::string& path) : file_(ReadWholeFile(path)) {
    if (file_.size() > kHeaderBytes)
        CollectArrays(kHeaderBytes, file_.size());
    size_t largest = 0;
    for (const Array& a : arrays_) {
        largest = a.decoded > largest ? a.decoded : largest;
        decodedBytes_ += a.decoded;
    }
    out_.resize(largest);
}

bool ZlibReference::InflateAll(uint64_t& bytes) {
    bytes = 0;
    for (const Array& a : arrays_) {
        // Goes in as the expected size and comes back as the number of bytes actually produced.
        uLongf size = static_cast<uLongf>(a.decoded);
        if (uncompress(out_.data(), &size, a.data, static_cast<uLong>(a.size)) != Z_OK)
            return false;
        bytes += size;
    }
    benchmark::DoNotOptimize(out_.data());
    return true;
}

void ZlibReference::CollectArrays(size_t at, size_t end) {
    const std::vector<uint8_t>& f = file_;
    auto u32 = [&f](size_t p) {
        uint32_t v;
        std::memcpy(&v, f.data() + p, 4);
        return v;
    };
    // A record starts with 13 bytes: end offset, value count, value list length and a one-byte
    // name length. With a 3-byte name at offset 27, the values start at 43.
    while (at + 13 <= end) {
        const size_t recordEnd = u32(at);
        // A zero end offset closes a list of records. An end not beyond the start would keep the
        // loop from advancing.
        if (recordEnd == 0 || recordEnd > end || recordEnd <= at)
            return;
        const uint32_t count = u32(at + 4);
        const size_t listStart = at + 13 + f[at + 12];
        const size_t listEnd = listStart + u32(at + 8);
        size_t p = listStart;
        for (uint32_t i = 0; i < count && p < listEnd; ++i) {
            const char code = static_cast<char>(f[p]);
            const char* sizes = "bcdfil";
            const size_t elementSizes[] = {1, 1, 8, 4, 4, 8};
            // The position in the letter string selects the element size, so 'd' at 2 gives 8
            // bytes. strchr also matches the terminating zero, hence the extra test.
            if (const char* hit = std::strchr(sizes, code); hit != nullptr && code != '\0') {
                const uint32_t elements = u32(p + 1), encoding = u32(p + 5), length = u32(p + 9);
                if (encoding == 1)
                    arrays_.push_back({f.data() + p + 13, length, elements * elementSizes[hit - sizes]});
                p += 13 + length;
            } else if (code == 'S' || code == 'R') {
                p += 5 + u32(p + 1);
            } else {
                // Steps include the type byte: 'Y' takes 1 + 2 bytes, 'I' takes 1 + 4, and codes
                // not named here are taken as 1 + 8.
                p += code == 'C' || code == 'Z' ? 2 : code == 'Y' ? 3 : code == 'I' || code == 'F' ? 5 : 9;
            }
        }
        // Bytes between the value list and the record's end hold nested records, which are walked
        // the same way.
        if (listEnd < recordEnd)
            CollectArrays(listEnd, recordEnd);
        at = recordEnd;
    }
}

} // namespace benchsupport
