#pragma once
// A caller's own stream, through which a file can be read instead of a named
// file. The caller implements it; the field parser never owns it.
#include <cstdint>

namespace fbx {

class FbxStream {
public:
    virtual ~FbxStream() = default;

    [[nodiscard]] virtual bool Open(void* streamData) = 0;
    [[nodiscard]] virtual bool Close() = 0;
    // origin: 0 from the start, 1 from the current position, 2 from the end.
    virtual void Seek(const int64_t& offset, const int& origin) = 0;
    virtual int64_t GetPosition() const = 0;
    virtual int Read(void* buffer, int count) const = 0;
    // One line with its line break, or one blank-delimited word; null at the end.
    virtual char* ReadString(char* buffer, int size, bool stopAtFirstWhiteSpace) = 0;
    virtual int Write(const void* data, int size) = 0;
    virtual int GetReaderID() const = 0;
    virtual int GetError() const = 0;
    virtual void ClearError() = 0;
};

} // namespace fbx
