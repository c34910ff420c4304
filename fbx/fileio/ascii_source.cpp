#include "fbx/fileio/ascii_source.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fbx/fileio/read_placement.h"
#include "fbx/fileio/stream_filter.h"

namespace fbx {

namespace {

// Chunks start small, so that a scan that needs only a file's first lines
// reads little, and double up to the largest while the scan goes on.
constexpr size_t kFirstChunk = 16384;
constexpr size_t kLargestChunk = 1u << 20;
// A buffer that grew larger for a long line is not kept for the next source;
// one that holds a window of a large array (Ensure) is, so that the arrays of
// a file share one instead of each taking fresh memory.
constexpr size_t kLargestKeptBuffer = size_t(8) << 20;

// The first '\n' or '\r' in [from, end), or end.
const char* FindLineBreak(const char* from, const char* end) {
    const char* p = from;
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n'), carriage = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, feed), _mm_cmpeq_epi8(chunk, carriage)));
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; p < end; ++p)
        if (*p == '\n' || *p == '\r')
            return p;
    return end;
}

// The first quote, brace or semicolon in [from, end), or end.
const char* FindSpecial(const char* from, const char* end) {
    const char* p = from;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}'),
                  semicolon = _mm_set1_epi8(';');
    for (; end - p >= 16; p += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, open)),
                         _mm_or_si128(_mm_cmpeq_epi8(chunk, close), _mm_cmpeq_epi8(chunk, semicolon)));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; p < end; ++p)
        if (*p == '"' || *p == '{' || *p == '}' || *p == ';')
            return p;
    return end;
}

// Just after the last '\n' or '\r' in [from, end), or from.
const char* AfterLastLineBreak(const char* from, const char* end) {
    for (const char* p = end; p > from; --p)
        if (p[-1] == '\n' || p[-1] == '\r')
            return p;
    return from;
}

} // namespace

FbxIOAsciiSource::FbxIOAsciiSource(FbxIOStreamFilter& stream, FbxIOAsciiChunk* spare)
    : stream_(stream), spare_(spare), raw_(stream.ReadsNamedFile()) {
    if (raw_ && spare_ != nullptr && spare_->bytes) {
        buffer_ = std::move(spare_->bytes);
        capacity_ = spare_->capacity;
        spare_->capacity = 0;
        begin_ = buffer_.get();
        cursor_ = end_ = begin_;
        std::memset(begin_, 0, kPadding);
    }
}

FbxIOAsciiSource::~FbxIOAsciiSource() {
    if (spare_ != nullptr && buffer_ && capacity_ > spare_->capacity && capacity_ <= kLargestKeptBuffer) {
        spare_->bytes = std::move(buffer_);
        spare_->capacity = capacity_;
    }
}

void FbxIOAsciiSource::Start(uint64_t position) {
    if (!raw_) {
        stream_.Seek(static_cast<int64_t>(position), 0);
        return;
    }
    // Only bytes read since the last seek tell where the stream stands.
    if (end_ > begin_ && position >= bufferStart_ &&
        position <= bufferStart_ + static_cast<uint64_t>(end_ - begin_)) {
        cursor_ = begin_ + (position - bufferStart_);
        return;
    }
    Restart(position);
}

void FbxIOAsciiSource::Restart(uint64_t position) {
    // The stream always stands right after the bytes read.
    stream_.Seek(static_cast<int64_t>(position), 0);
    bufferStart_ = position;
    begin_ = buffer_ ? buffer_.get() + FbxIOReadOffset(buffer_.get(), position) : nullptr;
    cursor_ = end_ = begin_;
    if (buffer_)
        std::memset(begin_, 0, kPadding);
    fileEnded_ = false;
}

void FbxIOAsciiSource::Compact(size_t capacity) {
    const size_t keep = static_cast<size_t>(end_ - cursor_);
    const uint64_t position = bufferStart_ + static_cast<uint64_t>(cursor_ - begin_);
    if (capacity_ < capacity) {
        std::unique_ptr<char[]> grown(new char[capacity + kFbxIOReadPlacement + kPadding]);
        char* at = grown.get() + FbxIOReadOffset(grown.get(), position);
        if (keep > 0)
            std::memcpy(at, cursor_, keep);
        buffer_ = std::move(grown);
        capacity_ = capacity;
        begin_ = at;
    } else {
        char* at = buffer_.get() + FbxIOReadOffset(buffer_.get(), position);
        if (keep > 0 && at != cursor_)
            std::memmove(at, cursor_, keep);
        begin_ = at;
    }
    bufferStart_ = position;
    cursor_ = begin_;
    end_ = begin_ + keep;
}

bool FbxIOAsciiSource::ReadChunk() {
    const size_t keep = static_cast<size_t>(end_ - cursor_);
    if (chunk_ == 0)
        chunk_ = kFirstChunk;
    else if (chunk_ < kLargestChunk)
        chunk_ *= 2;
    const size_t most = std::numeric_limits<size_t>::max() - kPadding - kFbxIOReadPlacement;
    if (keep > most - chunk_) // a span beyond any memory
        return false;
    const size_t wanted = keep + chunk_;
    // A long line grows the buffer by doubling, so it is copied a bounded number of times per byte.
    Compact(capacity_ >= wanted ? capacity_ : capacity_ > most / 2 ? most : std::max(wanted, 2 * capacity_));
    char* tail = begin_ + keep;
    const size_t got = stream_.Read(tail, chunk_);
    end_ = tail + got;
    std::memset(tail + got, 0, kPadding);
    if (got == 0)
        fileEnded_ = true;
    return got > 0;
}

bool FbxIOAsciiSource::Refill() {
    if (!raw_ || fileEnded_)
        return false;
    return ReadChunk();
}

bool FbxIOAsciiSource::Ensure(size_t bytes) {
    const size_t keep = static_cast<size_t>(end_ - cursor_);
    if (keep >= bytes)
        return true;
    if (!raw_ || fileEnded_ || bytes > std::numeric_limits<size_t>::max() - kPadding - kFbxIOReadPlacement)
        return false;
    Compact(std::max(capacity_, bytes));
    char* tail = begin_ + keep;
    const size_t got = stream_.Read(tail, capacity_ - keep);
    end_ = tail + got;
    std::memset(tail + got, 0, kPadding);
    if (got == 0)
        fileEnded_ = true;
    return static_cast<size_t>(end_ - cursor_) >= bytes;
}

uint64_t FbxIOAsciiSource::SkipPlainLines() {
    if (!raw_)
        return 0;
    uint64_t skipped = 0;
    for (;;) {
        const char* special = FindSpecial(cursor_, end_);
        // A '\r' last in the span may begin a "\r\n" whose '\n' is not read yet.
        const char* limit = special == end_ && end_ > cursor_ && end_[-1] == '\r' ? end_ - 1 : special;
        const char* lineStart = AfterLastLineBreak(cursor_, limit);
        const bool passed = lineStart != cursor_;
        skipped += static_cast<uint64_t>(lineStart - cursor_);
        cursor_ = lineStart;
        // A line longer than what is read is left to NextLine, which reads it once.
        if (special != end_ || !passed || !Refill())
            return skipped;
    }
}

bool FbxIOAsciiSource::NextLine(const char*& line, size_t& size) {
    if (!raw_) {
        if (!stream_.ReadWholeLine(line_))
            return false;
        line = line_.data();
        size = line_.size();
        return true;
    }
    size_t scanned = 0; // bytes after the cursor known to hold no line break
    for (;;) {
        const char* lineEnd = FindLineBreak(cursor_ + scanned, end_);
        if (lineEnd != end_) {
            if (*lineEnd == '\r') {
                if (lineEnd + 1 == end_ && !fileEnded_) {
                    // Whether a line feed follows is in the next chunk.
                    scanned = static_cast<size_t>(lineEnd - cursor_);
                    (void)Refill(); // at the file's end no line feed follows
                    lineEnd = cursor_ + scanned;
                }
                if (lineEnd + 1 < end_ && lineEnd[1] == '\n')
                    ++lineEnd;
            }
            line = cursor_;
            size = static_cast<size_t>(lineEnd + 1 - cursor_);
            cursor_ = lineEnd + 1;
            return true;
        }
        scanned = static_cast<size_t>(end_ - cursor_);
        if (!Refill()) {
            if (cursor_ == end_)
                return false;
            line = cursor_;
            size = static_cast<size_t>(end_ - cursor_);
            cursor_ = end_;
            return true;
        }
    }
}

} // namespace fbx
