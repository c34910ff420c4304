#pragma once
// A file object with its own read buffer in front of the C runtime stream:
// small reads and seeks that land inside the buffered range never touch the
// file; reads of at least the buffer size go straight to it.
#include <memory>

#include "fbx/fileio/file_base.h"

namespace fbx {

class FbxBufferedFile : public FbxFileBase {
public:
    FbxBufferedFile() = default;
    ~FbxBufferedFile() override;

    // Buffer size in bytes for the next Open: 0 becomes 8192, sizes above 32768 become 32 MiB.
    void SetBufferSize(uint64_t size) { bufferSize_ = size; }
    uint64_t GetBufferSize() const { return bufferSize_; }

    [[nodiscard]] bool Open(const char* path, int mode, bool binary) override;
    [[nodiscard]] bool Close() override;
    void Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    size_t Read(void* buffer, size_t count) override;
    char* ReadString(char* buffer, size_t size, bool word) override;
    [[nodiscard]] bool ReadWholeLine(std::string& line) override;
    size_t Write(const void* data, size_t count) override;
    [[nodiscard]] bool Printf(const char* format, ...) override
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    [[nodiscard]] bool Truncate(int64_t size) override;
    bool EndOfFile() override;
    int64_t GetSize() override;
    void GetMemory(void*& data, size_t& size) override;

private:
    void DropBuffer();
    bool Refill();
    bool FlushWrites();
    bool Writing() const { return mode_ == eCreateWriteOnly || mode_ == eCreateReadWrite; }

    uint64_t bufferSize_ = 8192;
    std::unique_ptr<uint8_t[]> buffer_;
    bool valid_ = false;
    uint64_t cursor_ = 0;
    uint64_t fill_ = 0;
    uint64_t filePosition_ = 0; // reading: just after the buffered bytes; writing: at the buffer's start
};

} // namespace fbx
