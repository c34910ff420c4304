#pragma once
// One link of the stream chain through which the field parser reads a file.
// A link forwards every call to its inner link, or, being the last link, to
// its file object. A plain file has a chain of one link.
#include <cstdint>
#include <string>

namespace fbx {

class FbxFileBase;
class FbxStream;

class FbxIOStreamFilter {
public:
    enum EMode { eClosed = 0, eRead = 1, eStreamNoRead = 2, eWrite = 3 };

    explicit FbxIOStreamFilter(int kind = 0, FbxIOStreamFilter* inner = nullptr, int mode = eClosed,
                               bool ownsInner = true);
    virtual ~FbxIOStreamFilter();
    FbxIOStreamFilter(const FbxIOStreamFilter&) = delete;
    FbxIOStreamFilter& operator=(const FbxIOStreamFilter&) = delete;

    [[nodiscard]] virtual bool OpenStream(FbxStream* stream, void* streamData, const char* modeText);
    // cacheSizeKB 0 gives an unbuffered file object, otherwise a buffer of that many KB.
    [[nodiscard]] virtual bool Open(const char* fileName, int mode, bool binary, uint32_t cacheSizeKB);
    [[nodiscard]] virtual bool Close();
    virtual void Seek(int64_t offset, int origin);
    virtual int64_t Tell();
    virtual size_t Read(void* buffer, size_t size);
    virtual char* ReadString(char* buffer, size_t capacity, bool stopAtBlank);
    // One whole line with its line break; false at the end of the file.
    [[nodiscard]] virtual bool ReadWholeLine(std::string& line);
    virtual size_t Write(const void* data, size_t size);
    [[nodiscard]] virtual bool Printf(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    [[nodiscard]] virtual bool Truncate(int64_t size);
    virtual bool EndOfFile();
    virtual int64_t GetSize();
    virtual void GetMemory(void*& data, size_t& size);

    // Keeps an open file object without owning it; always true.
    bool AttachFile(FbxFileBase* file);

    bool IsOpen() const;
    int GetError() const;
    void ClearError();
    int GetMode() const { return mode_; }
    // The file object of the last link; null when there is none.
    FbxFileBase* GetFile() const { return Last()->file_; }
    // Whether the last link opened a named file itself: its lines are then
    // exactly its bytes, cut at '\n', '\r' or "\r\n", and may be read raw.
    bool ReadsNamedFile() const;
    int GetKind() const { return kind_; }

private:
    const FbxIOStreamFilter* Last() const;
    void ReleaseFile();

    int kind_;
    FbxIOStreamFilter* inner_;
    int mode_;
    FbxFileBase* file_ = nullptr;
    bool ownsInner_;
    bool ownsFile_ = true;
    bool namedFile_ = false;
};

} // namespace fbx
