/*
 * Offers one set of open, seek, read, write and error calls over either a C FILE or a caller's
 * FbxStream. Open or OpenStream picks the backend, and streamMode_ steers the later calls to it.
 * While open_ is false, reads, writes and position calls do nothing and return zero, null or
 * false, and Close reports success. Printf, Truncate and EndOfFile work on a FILE only and answer
 * false for a stream. The stream is closed but not deleted here, so it must outlive its use up to
 * Close or the destructor.
 */
#include "fbx/fileio/file_base.h"

#include <cstdarg>

#include "fbx/core/file_utils.h"
#include "fbx/fileio/stream.h"
#include "platform/file_system.h"

namespace fbx {

namespace {

constexpr size_t kPrintfBufferSize = 16384;
constexpr size_t kStreamLinePiece = 6144;

// "r+" needs an existing file and keeps its contents, "w" and "w+" empty it, and "a" writes at its
// end. A mode outside these five gives null, which makes Open fail.
const char* ModeText(int mode) {
    switch (mode) {
    case FbxFileBase::eReadOnly:
        return "r";
    case FbxFileBase::eReadWrite:
        return "r+";
    case FbxFileBase::eCreateWriteOnly:
        return "w";
    case FbxFileBase::eCreateReadWrite:
        return "w+";
    case FbxFileBase::eCreateAppend:
        return "a";
    default:
        return nullptr;
    }
}

} // namespace

FbxFileBase::~FbxFileBase() {
    (void)FbxFileBase::Close(); // a destructor has no one to tell
}

bool FbxFileBase::OpenStream(FbxStream* stream, void* streamData) {
    if (stream == nullptr)
        return false;
    stream_ = stream;
    streamMode_ = true;
    // If the stream fails to open, open_ stays false and Close will not call the stream.
    open_ = stream->Open(streamData);
    return open_;
}

bool FbxFileBase::Open(const char* path, int mode, bool binary) {
    if (path == nullptr)
        return false;
    if (mode == eReadOnly && !FbxFileUtils::Exist(path))
        return false;
    const char* text = ModeText(mode);
    if (text == nullptr)
        return false;
    // For example, eReadWrite with binary set gives "r+b".
    std::string modeText = std::string(text) + (binary ? "b" : "t");
    file_ = FbxFileUtils::OpenFile(path, modeText.c_str());
    if (file_ != nullptr) {
        open_ = true;
        streamMode_ = false;
        mode_ = mode;
        path_ = path;
    }
    return open_;
}

bool FbxFileBase::Close() {
    if (!open_)
        return true;
    // Cleared before the close is attempted, so a failed close is reported once and not repeated
    // by the destructor; a FILE must not be used again after fclose, even a failed one.
    open_ = false;
    if (streamMode_) {
        streamMode_ = false;
        bool closed = stream_->Close();
        stream_ = nullptr;
        return closed;
    }
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    mode_ = eNone;
    path_.clear();
    return closed;
}

void FbxFileBase::Seek(int64_t offset, int origin) {
    if (!open_)
        return;
    if (streamMode_) {
        stream_->Seek(offset, origin);
        return;
    }
    // Origins 0, 1 and 2 are start, current position and end; other values leave the file where it
    // is. A stream receives the number unchanged.
    static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2)
        return;
    platform::SeekFile(file_, offset, kOrigins[origin]);
}

int64_t FbxFileBase::Tell() {
    if (!open_)
        return 0;
    if (streamMode_)
        return stream_->GetPosition();
    return platform::TellFile(file_);
}

size_t FbxFileBase::Read(void* buffer, size_t count) {
    if (!open_ || buffer == nullptr)
        return 0;
    if (streamMode_) {
        size_t total = 0;
        // The caller's stream counts in int.
        while (total < count) {
            // Pieces are at most 1 GiB, which fits an int: a request for 2.5 GiB goes out as 1, 1
            // and 0.5. A short or failed piece ends the loop, and the bytes already read still
            // count.
            int piece = count - total > 0x40000000 ? 0x40000000 : static_cast<int>(count - total);
            int got = stream_->Read(static_cast<char*>(buffer) + total, piece);
            if (got <= 0)
                break;
            total += static_cast<size_t>(got);
            if (got < piece)
                break;
        }
        return total;
    }
    return std::fread(buffer, 1, count, file_);
}

char* FbxFileBase::ReadString(char* buffer, size_t size, bool word) {
    if (!open_ || buffer == nullptr || size == 0)
        return nullptr;
    // The size is clamped because a plain cast to int could turn a large one negative.
    if (streamMode_)
        return stream_->ReadString(buffer, size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size), word);
    if (word) {
        // The field width leaves room for the terminating NUL.
        if (size < 2)
            return nullptr;
        char format[32];
        // A size of 16 gives "%15s": up to 15 characters and the NUL. The %s conversion skips
        // leading white space and stops at the next.
        std::snprintf(format, sizeof format, "%%%zus", size - 1);
        return std::fscanf(file_, format, buffer) == 1 ? buffer : nullptr;
    }
    return ReadLine(buffer, size);
}

// Relies on the caller for an open FILE. The line end stays in the buffer, and null means that
// nothing was read, at the end of the file or because size is 1.
char* FbxFileBase::ReadLine(char* buffer, size_t size) {
    if (size < 1)
        return nullptr;
    size_t length = 0;
    // The lock is held over the whole loop because the characters are read with the unlocked call;
    // leave the loop with break, not return, so that it is released.
    platform::LockFile(file_);
    while (length + 1 < size) {
        int c = platform::GetCharUnlocked(file_);
        if (c == EOF)
            break;
        buffer[length++] = static_cast<char>(c);
        if (c == '\n')
            break;
        // A lone CR ends a line as well, so one more character is read to see whether an LF
        // belongs to it. Any character not stored goes back to the file for the next read.
        if (c == '\r') {
            int next = platform::GetCharUnlocked(file_);
            if (next == '\n' && length + 1 < size)
                buffer[length++] = '\n';
            else if (next != EOF)
                ungetc(next, file_);
            break;
        }
    }
    platform::UnlockFile(file_);
    if (length == 0)
        return nullptr;
    buffer[length] = '\0';
    return buffer;
}

// Same line ends as ReadLine but without a length limit. A last line without a terminator still
// counts; false means the end was met before any character.
bool FbxFileBase::ReadWholeLineFromFile(std::string& line) {
    line.clear();
    bool any = false;
    platform::LockFile(file_);
    for (;;) {
        int c = platform::GetCharUnlocked(file_);
        if (c == EOF)
            break;
        any = true;
        line += static_cast<char>(c);
        if (c == '\n')
            break;
        if (c == '\r') {
            int next = platform::GetCharUnlocked(file_);
            if (next == '\n')
                line += '\n';
            else if (next != EOF)
                ungetc(next, file_);
            break;
        }
    }
    platform::UnlockFile(file_);
    return any;
}

bool FbxFileBase::ReadWholeLine(std::string& line) {
    line.clear();
    if (!open_)
        return false;
    if (!streamMode_)
        return ReadWholeLineFromFile(line);
    char piece[kStreamLinePiece];
    // A line longer than one piece arrives in several and is joined here until a piece ends in a
    // line end or the stream has no more.
    while (char* got = stream_->ReadString(piece, static_cast<int>(sizeof piece), false)) {
        line.append(got);
        if (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            break;
    }
    return !line.empty();
}

size_t FbxFileBase::Write(const void* data, size_t count) {
    if (!open_ || data == nullptr)
        return 0;
    if (streamMode_) {
        // A stream gets a single call of at most 2147483647 bytes, so a larger count comes back
        // short; compare the result with the count. A negative answer becomes 0.
        int piece = count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(count);
        int written = stream_->Write(data, piece);
        return written < 0 ? 0 : static_cast<size_t>(written);
    }
    return std::fwrite(data, 1, count, file_);
}

bool FbxFileBase::Printf(const char* format, ...) {
    if (!open_ || streamMode_ || format == nullptr)
        return false;
    char buffer[kPrintfBufferSize];
    va_list args;
    va_start(args, format);
    // The buffer holds 16383 characters and the NUL; longer output is cut there.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return std::fputs(buffer, file_) >= 0;
}

bool FbxFileBase::Truncate(int64_t size) {
    if (!open_ || streamMode_ || size < 0)
        return false;
    return platform::TruncateFile(file_, static_cast<uint64_t>(size));
}

bool FbxFileBase::EndOfFile() {
    if (!open_ || streamMode_)
        return false;
    // The flag is set by a read that ran into the end, not by merely standing there, so it is
    // still false right after the last byte was read.
    return std::feof(file_) != 0;
}

// Measures by seeking to the end, then returns to the old position, so the caller's place is kept.
int64_t FbxFileBase::GetSize() {
    if (!open_)
        return 0;
    int64_t here = Tell();
    Seek(0, 2);
    int64_t size = Tell();
    Seek(here, 0);
    return size;
}

void FbxFileBase::GetMemory(void*&, size_t&) {}

// Zero means no error, and is also the answer when nothing is open.
int FbxFileBase::GetError() const {
    if (!open_)
        return 0;
    return streamMode_ ? stream_->GetError() : std::ferror(file_);
}

void FbxFileBase::ClearError() {
    if (!open_)
        return;
    if (streamMode_)
        stream_->ClearError();
    else
        std::clearerr(file_);
}

} // namespace fbx
