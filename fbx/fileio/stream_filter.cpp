/*
 * Passes file operations down a chain of links until the last one, which carries them out on its
 * file object. Most calls go from link to link through virtual methods, while the state queries
 * jump straight to the last link with Last. A link gets its file by opening a stream, opening a
 * named file or attaching an existing object, and each of these first drops the file held before.
 * Without a file, reads, writes and queries answer zero, null or false instead of failing hard.
 */
#include "fbx/fileio/stream_filter.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fbx/fileio/buffered_file.h"
#include "fbx/fileio/file_base.h"

namespace fbx {

namespace {

// Printf can put out at most 16383 characters per call, as the terminating null takes the last
// byte.
constexpr size_t kPrintfBufferSize = 16384;

} // namespace

FbxIOStreamFilter::FbxIOStreamFilter(int kind, FbxIOStreamFilter* inner, int mode, bool ownsInner)
    : kind_(kind), inner_(inner), mode_(mode), ownsInner_(ownsInner) {}

// An inner link is deleted only when this link was told to own it; otherwise whoever created it
// must delete it.
FbxIOStreamFilter::~FbxIOStreamFilter() {
    if (ownsInner_)
        delete inner_;
    ReleaseFile();
}

// Deletes the file only if it is owned, then restores the defaults: owned and not named. Callers
// therefore set ownsFile_ or namedFile_ after this call, never before it.
void FbxIOStreamFilter::ReleaseFile() {
    if (ownsFile_)
        delete file_;
    file_ = nullptr;
    ownsFile_ = true;
    namedFile_ = false;
}

bool FbxIOStreamFilter::OpenStream(FbxStream* stream, void* streamData, const char* modeText) {
    if (inner_ != nullptr)
        return inner_->OpenStream(stream, streamData, modeText);
    // The old file goes before the new one is tried, so a failed open does not bring it back; the
    // link is left with a file object that is not open and mode eClosed.
    ReleaseFile();
    file_ = new FbxFileBase;
    bool opened = file_->OpenStream(stream, streamData);
    // A mode text without an 'r', or none at all, gives eStreamNoRead even though the stream
    // itself has opened.
    mode_ = !opened ? eClosed : (modeText != nullptr && std::strchr(modeText, 'r') ? eRead : eStreamNoRead);
    return opened;
}

bool FbxIOStreamFilter::Open(const char* fileName, int mode, bool binary, uint32_t cacheSizeKB) {
    if (inner_ != nullptr)
        return inner_->Open(fileName, mode, binary, cacheSizeKB);
    ReleaseFile();
    if (cacheSizeKB != 0) {
        FbxBufferedFile* buffered = new FbxBufferedFile;
        // Widened before multiplying, since 4194304 KB times 1024 is 2^32 and would wrap to 0 in
        // 32 bits.
        buffered->SetBufferSize(static_cast<uint64_t>(cacheSizeKB) * 1024);
        file_ = buffered;
    } else {
        file_ = new FbxFileBase;
    }
    bool opened = file_->Open(fileName, mode, binary);
    mode_ = !opened ? eClosed : (mode == FbxFileBase::eReadOnly ? eRead : eWrite);
    // Set only for a file opened here by name; ReadsNamedFile relies on it to allow raw reading of
    // lines.
    namedFile_ = opened;
    return opened;
}

// The attached object must outlive its use here, as the link keeps the bare pointer and will not
// delete it. With an inner link the file travels to the end of the chain, and the resulting mode
// is copied back up. A null file leaves the last link in mode eClosed.
bool FbxIOStreamFilter::AttachFile(FbxFileBase* file) {
    if (inner_ != nullptr) {
        inner_->AttachFile(file);
        mode_ = inner_->mode_;
        return true;
    }
    ReleaseFile();
    file_ = file;
    ownsFile_ = false;
    const int fileMode = file != nullptr ? file->GetFileMode() : FbxFileBase::eNone;
    if (fileMode == FbxFileBase::eReadOnly)
        mode_ = eRead;
    else if (fileMode >= FbxFileBase::eCreateWriteOnly && fileMode <= FbxFileBase::eCreateAppend)
        mode_ = eWrite;
    else
        mode_ = eClosed;
    return true;
}

// The file object is closed but kept; the next open or attach, or the destructor, releases it.
// With neither an inner link nor a file there is nothing to close, and the answer is true.
bool FbxIOStreamFilter::Close() {
    bool closed = true;
    if (inner_ != nullptr)
        closed = inner_->Close();
    else if (file_ != nullptr)
        closed = file_->Close();
    mode_ = eClosed;
    return closed;
}

void FbxIOStreamFilter::Seek(int64_t offset, int origin) {
    if (inner_ != nullptr)
        inner_->Seek(offset, origin);
    else if (file_ != nullptr)
        file_->Seek(offset, origin);
}

int64_t FbxIOStreamFilter::Tell() {
    if (inner_ != nullptr)
        return inner_->Tell();
    return file_ != nullptr ? file_->Tell() : 0;
}

size_t FbxIOStreamFilter::Read(void* buffer, size_t size) {
    if (inner_ != nullptr)
        return inner_->Read(buffer, size);
    return file_ != nullptr ? file_->Read(buffer, size) : 0;
}

char* FbxIOStreamFilter::ReadString(char* buffer, size_t capacity, bool stopAtBlank) {
    if (inner_ != nullptr)
        return inner_->ReadString(buffer, capacity, stopAtBlank);
    return file_ != nullptr ? file_->ReadString(buffer, capacity, stopAtBlank) : nullptr;
}

bool FbxIOStreamFilter::ReadWholeLine(std::string& line) {
    if (inner_ != nullptr)
        return inner_->ReadWholeLine(line);
    // Cleared here so that a link without a file does not hand back the caller's old text.
    line.clear();
    return file_ != nullptr && file_->ReadWholeLine(line);
}

size_t FbxIOStreamFilter::Write(const void* data, size_t size) {
    if (inner_ != nullptr)
        return inner_->Write(data, size);
    return file_ != nullptr ? file_->Write(data, size) : 0;
}

bool FbxIOStreamFilter::Printf(const char* format, ...) {
    if (!IsOpen() || format == nullptr)
        return false;
    char text[kPrintfBufferSize];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0)
        return false;
    // vsnprintf answers the full length even when the text was cut, so the count is limited to
    // what the buffer holds: a length of 20000 gives 16383.
    size_t n = static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) : sizeof text - 1;
    return Write(text, n) == n;
}

bool FbxIOStreamFilter::Truncate(int64_t size) {
    if (inner_ != nullptr)
        return inner_->Truncate(size);
    return file_ != nullptr && file_->Truncate(size);
}

bool FbxIOStreamFilter::EndOfFile() {
    if (inner_ != nullptr)
        return inner_->EndOfFile();
    return file_ != nullptr && file_->EndOfFile();
}

int64_t FbxIOStreamFilter::GetSize() {
    if (inner_ != nullptr)
        return inner_->GetSize();
    return file_ != nullptr ? file_->GetSize() : 0;
}

void FbxIOStreamFilter::GetMemory(void*& data, size_t& size) {
    if (file_ != nullptr)
        file_->GetMemory(data, size);
}

// Follows the inner links to the end; a link without an inner one answers itself. The chain must
// not loop.
const FbxIOStreamFilter* FbxIOStreamFilter::Last() const {
    const FbxIOStreamFilter* link = this;
    while (link->inner_ != nullptr)
        link = link->inner_;
    return link;
}

// Streams and attached files answer false even while open, because namedFile_ stays false for
// them.
bool FbxIOStreamFilter::ReadsNamedFile() const {
    const FbxIOStreamFilter* last = Last();
    return last->namedFile_ && last->file_ != nullptr && last->file_->IsOpen();
}

bool FbxIOStreamFilter::IsOpen() const {
    const FbxIOStreamFilter* last = Last();
    return last->file_ != nullptr && last->file_->IsOpen();
}

int FbxIOStreamFilter::GetError() const {
    const FbxIOStreamFilter* last = Last();
    return last->file_ != nullptr ? last->file_->GetError() : 0;
}

void FbxIOStreamFilter::ClearError() {
    // The const covers the link and its pointer, not the file object behind it, so the error can
    // still be cleared.
    const FbxIOStreamFilter* last = Last();
    if (last->file_ != nullptr)
        last->file_->ClearError();
}

} // namespace fbx
