/*
 * Keeps one block of memory between callers and a C stream, used for reading or for writing
 * depending on the mode given to Open. fill_ counts the bytes held, cursor_ is the place among
 * them and filePosition_ ties the block to the file, so Tell needs no call to the stream. When
 * reading, Refill loads the block and Read and ReadWholeLine consume it; when writing, Write and
 * Printf fill it and FlushWrites empties it. Code that moves the stream for good must first drop
 * or flush the block and then bring filePosition_ up to date, as Seek and ReadString do.
 */
#include "fbx/fileio/buffered_file.h"

#include <cstdarg>
#include <cstring>

#include "fbx/core/file_utils.h"
#include "platform/file_system.h"

namespace fbx {

namespace {

constexpr uint64_t kDefaultBufferSize = 8192;
constexpr uint64_t kLargestSmallBuffer = 32768;
constexpr uint64_t kLargeBufferSize = 32u << 20;
constexpr size_t kPrintfBufferSize = 16384;

} // namespace

// Pending writes must go out here, while the buffer still exists: once this destructor ends, a
// base class can no longer reach this Close.
FbxBufferedFile::~FbxBufferedFile() {
    (void)FbxBufferedFile::Close(); // a destructor has no one to tell
}

bool FbxBufferedFile::Open(const char* path, int mode, bool binary) {
    (void)binary; // always binary: the buffer counts bytes
    // A second Open on an open object fails and leaves the current file as it was.
    if (path == nullptr || open_)
        return false;
    const char* modeText = nullptr;
    switch (mode) {
    case eReadOnly:
        if (!FbxFileUtils::Exist(path))
            return false;
        modeText = "rb";
        break;
    case eReadWrite:
        modeText = "rb";
        break;
    case eCreateWriteOnly:
    case eCreateReadWrite:
        modeText = "wb";
        break;
    default:
        return false;
    }
    file_ = FbxFileUtils::OpenFile(path, modeText);
    if (file_ == nullptr)
        return false;
    open_ = true;
    streamMode_ = false;
    mode_ = mode;
    path_ = path;

    // The adjusted size is stored back, so GetBufferSize reports it after Open: 32768 stays as it
    // is, 32769 becomes 33554432.
    if (bufferSize_ == 0)
        bufferSize_ = kDefaultBufferSize;
    else if (bufferSize_ > kLargestSmallBuffer)
        bufferSize_ = kLargeBufferSize;
    buffer_.reset(new uint8_t[bufferSize_]());
    cursor_ = fill_ = filePosition_ = 0;
    valid_ = Writing();
    return true;
}

bool FbxBufferedFile::Close() {
    if (!open_)
        return true;
    // The flush needs both the buffer and the open stream, so it comes before either is given up.
    if (Writing())
        FlushWrites();
    buffer_.reset();
    cursor_ = fill_ = filePosition_ = 0;
    valid_ = false;
    return FbxFileBase::Close();
}

void FbxBufferedFile::DropBuffer() {
    valid_ = false;
    fill_ = cursor_ = 0;
}

bool FbxBufferedFile::FlushWrites() {
    if (fill_ == 0)
        return true;
    // Writes up to fill_, not cursor_, so that bytes after a cursor moved back by Seek are not
    // lost.
    bool ok = std::fwrite(buffer_.get(), 1, fill_, file_) == fill_;
    filePosition_ += fill_;
    cursor_ = fill_ = 0;
    return ok;
}

void FbxBufferedFile::Seek(int64_t offset, int origin) {
    if (!open_)
        return;
    if (Writing()) {
        // The target is worked out before any flush, because FlushWrites changes the position that
        // Tell reports.
        int64_t target = origin == 1 ? Tell() + offset : offset;
        // The end of the held bytes counts as inside, since writing may go on there: with
        // filePosition_ 8192 and fill_ 100, targets 8192 to 8292 just move the cursor.
        if (origin != 2 && target >= static_cast<int64_t>(filePosition_) &&
            target <= static_cast<int64_t>(filePosition_ + fill_)) {
            cursor_ = static_cast<uint64_t>(target) - filePosition_;
            return;
        }
        // The held bytes belong at the old position, so they go out before the stream moves; for
        // origin 2 this also makes them part of the file whose end is sought.
        FlushWrites();
        FbxFileBase::Seek(origin == 2 ? offset : target, origin == 2 ? 2 : 0);
        filePosition_ = static_cast<uint64_t>(FbxFileBase::Tell());
        return;
    }
    if (origin == 2) {
        DropBuffer();
        FbxFileBase::Seek(offset, 2);
        filePosition_ = static_cast<uint64_t>(FbxFileBase::Tell());
        return;
    }
    int64_t target = origin == 1 ? Tell() + offset : offset;
    if (target < 0)
        return;
    const uint64_t t = static_cast<uint64_t>(target);
    // The held bytes span filePosition_ - fill_ up to but not including filePosition_. With both
    // at 8192, target 100 sets cursor_ to 100, while target 8192 needs the stream.
    if (valid_ && filePosition_ - fill_ <= t && t < filePosition_) {
        cursor_ = t - (filePosition_ - fill_);
        return;
    }
    DropBuffer();
    FbxFileBase::Seek(target, 0);
    filePosition_ = t;
}

int64_t FbxBufferedFile::Tell() {
    if (!open_)
        return 0;
    if (Writing())
        return static_cast<int64_t>(filePosition_ + cursor_);
    // The stream is ahead of the caller by the unread bytes: filePosition_ 8192, fill_ 8192 and
    // cursor_ 100 give 100. Without a valid buffer the two positions are the same.
    return static_cast<int64_t>(valid_ ? filePosition_ - fill_ + cursor_ : filePosition_);
}

// Overwrites the buffer, so callers use up its bytes first. At the end of the file nothing is read
// and the buffer becomes invalid.
bool FbxBufferedFile::Refill() {
    size_t got = std::fread(buffer_.get(), 1, bufferSize_, file_);
    filePosition_ += got;
    fill_ = got;
    cursor_ = 0;
    valid_ = got > 0;
    return valid_;
}

size_t FbxBufferedFile::Read(void* destination, size_t count) {
    if (!open_ || destination == nullptr || Writing())
        return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t copied = 0;
    for (;;) {
        if (valid_ && cursor_ < fill_) {
            uint64_t left = fill_ - cursor_;
            uint64_t take = count - copied < left ? count - copied : left;
            std::memcpy(out + copied, buffer_.get() + cursor_, take);
            cursor_ += take;
            copied += take;
            if (copied == count)
                return copied;
            valid_ = false;
        }
        // Tested after the buffer is used up, because the fill that met the end of the file may
        // have left bytes to hand out.
        if (std::feof(file_))
            return copied;
        const size_t rest = count - copied;
        // With an 8192-byte buffer and 100 bytes left in it, a Read of 5000 copies 100 and refills
        // for the other 4900; a Read of 10000 copies 100 and reads 9900 straight into the
        // destination.
        if (rest < bufferSize_) {
            if (!Refill())
                return copied;
            continue;
        }
        DropBuffer();
        size_t got = std::fread(out + copied, 1, rest, file_);
        filePosition_ += got;
        return copied + got;
    }
}

char* FbxBufferedFile::ReadString(char* buffer, size_t size, bool word) {
    if (!open_ || Writing())
        return nullptr;
    // The base class reads from the stream, which is already past the buffered bytes, so the
    // stream is first taken back to the caller's position.
    if (valid_) {
        const uint64_t logical = filePosition_ - fill_ + cursor_;
        DropBuffer();
        FbxFileBase::Seek(static_cast<int64_t>(logical), 0);
    }
    char* result = FbxFileBase::ReadString(buffer, size, word);
    filePosition_ = static_cast<uint64_t>(FbxFileBase::Tell());
    return result;
}

bool FbxBufferedFile::ReadWholeLine(std::string& line) {
    line.clear();
    if (!open_ || Writing())
        return false;
    // Served from the read buffer: the line break is looked for in whole
    // buffer fills instead of character by character.
    for (;;) {
        if (!valid_ || cursor_ >= fill_) {
            // A last line without a break is still returned as true; false means that nothing was
            // left.
            if (std::feof(file_) || !Refill())
                return !line.empty();
        }
        const char* start = reinterpret_cast<const char*>(buffer_.get() + cursor_);
        const size_t left = static_cast<size_t>(fill_ - cursor_);
        if (!line.empty() && line.back() == '\r') {
            // A carriage return ended the line; a line feed right after it belongs to it.
            if (*start == '\n') {
                line += '\n';
                ++cursor_;
            }
            return true;
        }
        // The first line break: a line feed, or a carriage return before it.
        const char* feed = static_cast<const char*>(std::memchr(start, '\n', left));
        const size_t span = feed != nullptr ? static_cast<size_t>(feed - start) : left;
        const char* carriage = static_cast<const char*>(std::memchr(start, '\r', span));
        const size_t i = carriage != nullptr ? static_cast<size_t>(carriage - start) : span;
        if (i == left) {
            line.append(start, left);
            cursor_ = fill_;
            continue;
        }
        line.append(start, i + 1);
        cursor_ += i + 1;
        // After a carriage return the loop goes round once more, because a line feed belonging to
        // it may be in the next fill. "ab\r\ncd" gives "ab\r\n", and "ab\rcd" gives "ab\r" with
        // the cursor on 'c'.
        if (start[i] == '\n')
            return true;
    }
}

size_t FbxBufferedFile::Write(const void* data, size_t count) {
    if (!open_ || data == nullptr || !Writing())
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    size_t written = 0;
    while (written < count) {
        const uint64_t room = bufferSize_ - cursor_;
        const size_t rest = count - written;
        if (cursor_ == 0 && rest >= bufferSize_) {
            FlushWrites();
            size_t put = std::fwrite(in + written, 1, rest, file_);
            filePosition_ += put;
            return written + put;
        }
        const size_t take = rest < room ? rest : static_cast<size_t>(room);
        std::memcpy(buffer_.get() + cursor_, in + written, take);
        cursor_ += take;
        // fill_ grows but never shrinks here: with 100 bytes held, going back to 40 and writing 10
        // leaves cursor_ at 50 and fill_ at 100.
        if (cursor_ > fill_)
            fill_ = cursor_;
        written += take;
        if (cursor_ == bufferSize_ && !FlushWrites())
            return written;
    }
    return written;
}

bool FbxBufferedFile::Printf(const char* format, ...) {
    if (!open_ || format == nullptr)
        return false;
    char text[kPrintfBufferSize];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0)
        return false;
    // vsnprintf returns the length the whole text needs, so 20000 is cut to the 16383 characters
    // that fit before the terminating zero.
    size_t n = static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) : sizeof text - 1;
    return Write(text, n) == n;
}

bool FbxBufferedFile::Truncate(int64_t) { return false; }

bool FbxBufferedFile::EndOfFile() {
    if (!open_)
        return false;
    // The stream may have met its end while the buffer still holds unread bytes, so those are
    // checked first.
    if (valid_ && cursor_ < fill_)
        return false;
    return std::feof(file_) != 0;
}

int64_t FbxBufferedFile::GetSize() {
    // Known from the file itself, without disturbing the buffered position.
    if (!open_)
        return 0;
    const int64_t here = platform::TellFile(file_);
    platform::SeekFile(file_, 0, SEEK_END);
    const int64_t size = platform::TellFile(file_);
    // Putting the stream back keeps filePosition_ true.
    platform::SeekFile(file_, here, SEEK_SET);
    return size;
}

void FbxBufferedFile::GetMemory(void*&, size_t&) {}

} // namespace fbx
