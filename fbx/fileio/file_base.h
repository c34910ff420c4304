#pragma once
// A file object over a C runtime stream or over a caller's FbxStream. Every
// operation on an object that is not open answers a fixed value and does nothing.
#include <cstdint>
#include <cstdio>
#include <string>

namespace fbx {

class FbxStream;

class FbxFileBase {
public:
    enum EMode {
        eNone = 0,
        eReadOnly = 1,
        eReadWrite = 2,
        eCreateWriteOnly = 3,
        eCreateReadWrite = 4,
        eCreateAppend = 5
    };

    FbxFileBase() = default;
    virtual ~FbxFileBase();
    FbxFileBase(const FbxFileBase&) = delete;
    FbxFileBase& operator=(const FbxFileBase&) = delete;

    [[nodiscard]] virtual bool OpenStream(FbxStream* stream, void* streamData);
    [[nodiscard]] virtual bool Open(const char* path, int mode, bool binary);
    [[nodiscard]] virtual bool Close();
    // origin: 0 from the start, 1 from the current position, 2 from the end.
    virtual void Seek(int64_t offset, int origin);
    virtual int64_t Tell();
    virtual size_t Read(void* buffer, size_t count);
    // One line (line break kept) of at most size - 1 bytes, or with `word` one
    // blank-delimited word; null at the end of the file.
    virtual char* ReadString(char* buffer, size_t size, bool word);
    // One whole line of any length with its line break; false at the end of the file.
    [[nodiscard]] virtual bool ReadWholeLine(std::string& line);
    virtual size_t Write(const void* data, size_t count);
    [[nodiscard]] virtual bool Printf(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    [[nodiscard]] virtual bool Truncate(int64_t size);
    virtual bool EndOfFile();
    virtual int64_t GetSize();
    // Only memory files hand back a block.
    virtual void GetMemory(void*& data, size_t& size);

    bool IsOpen() const { return open_; }
    std::string GetFilePathName() const { return open_ ? path_ : std::string(); }
    int GetFileMode() const { return mode_; }
    int GetError() const;
    void ClearError();

protected:
    char* ReadLine(char* buffer, size_t size);
    [[nodiscard]] bool ReadWholeLineFromFile(std::string& line);

    FILE* file_ = nullptr;
    FbxStream* stream_ = nullptr; // not owned
    bool open_ = false;
    bool streamMode_ = false;
    int mode_ = eNone;
    std::string path_;
};

} // namespace fbx
