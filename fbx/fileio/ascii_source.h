#pragma once
// The bytes of an ASCII file from a position on, read in large chunks and
// handed out as whole lines, cut as the file objects cut them (a line ends
// after '\n', after '\r', or after "\r\n"), or as raw spans for scanners.
// A file that the stream did not open by name (a caller's stream or file
// object) is read line by line through ReadWholeLine, and gives no raw spans.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace fbx {

class FbxIOStreamFilter;

// A chunk buffer that the sources of one file hand on to each other.
struct FbxIOAsciiChunk {
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0; // bytes before the padding
};

class FbxIOAsciiSource {
public:
    // Bytes after the end of the raw span that are always readable; they are NUL.
    static constexpr size_t kPadding = 64;

    // With `spare`, the source starts with its buffer and leaves its own there.
    explicit FbxIOAsciiSource(FbxIOStreamFilter& stream, FbxIOAsciiChunk* spare = nullptr);
    ~FbxIOAsciiSource();
    FbxIOAsciiSource(const FbxIOAsciiSource&) = delete;
    FbxIOAsciiSource& operator=(const FbxIOAsciiSource&) = delete;

    bool HasRawBytes() const { return raw_; }
    // Goes to a file position; bytes already read are kept when it lies among them.
    void Start(uint64_t position);

    // The next line with its line break; false at the end of the file. The
    // bytes stay valid until the next call.
    [[nodiscard]] bool NextLine(const char*& line, size_t& size);

    // Raw spans: the bytes read and not yet taken are [Cursor(), End()).
    const char* Cursor() const { return cursor_; }
    const char* End() const { return end_; }
    void SetCursor(const char* cursor) { cursor_ = cursor; }
    // The file position of a byte among those read.
    uint64_t PositionOf(const char* byte) const { return bufferStart_ + static_cast<uint64_t>(byte - begin_); }
    // Reads more after End(), keeping the bytes from Cursor() on (the span
    // may move); false when the file has no more.
    [[nodiscard]] bool Refill();
    // Reads until at least `bytes` lie from Cursor() on, or the file ends, in
    // one read (the span may move); false when fewer lie there.
    [[nodiscard]] bool Ensure(size_t bytes);
    // Passes over the whole lines from the cursor on that hold no quote, brace
    // or semicolon (the lines that change nothing inside a nested block),
    // stopping at the start of the first line that holds one or at the
    // file's last line; the number of bytes passed over.
    uint64_t SkipPlainLines();

private:
    [[nodiscard]] bool ReadChunk();
    // Moves the bytes from the cursor on to the front of a buffer of at
    // least `capacity` bytes, at the offset where the next read lands best.
    void Compact(size_t capacity);
    // The buffer empty, the stream at `position`.
    void Restart(uint64_t position);

    FbxIOStreamFilter& stream_;
    FbxIOAsciiChunk* spare_;
    bool raw_;
    std::unique_ptr<char[]> buffer_;
    size_t capacity_ = 0;      // bytes the buffer holds from begin_ on, before its padding
    size_t chunk_ = 0;         // the next read's size; grows while a scan goes on
    char* begin_ = nullptr;    // the first byte read, a little way into the buffer
    uint64_t bufferStart_ = 0; // file position of begin_[0]
    const char* cursor_ = nullptr;
    const char* end_ = nullptr;
    bool fileEnded_ = false;
    std::string line_; // line mode: the line last read
};

} // namespace fbx
