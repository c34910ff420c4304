#pragma once
// The error record of the file-access layer: one code and one message. The
// importer owns one; its readers and their field parsers all write into it.
#include <string>

namespace fbx {

class FbxStatus {
public:
    enum EStatusCode {
        eSuccess = 0,
        eFailure = 1,
        eInsufficientMemory = 2,
        eInvalidParameter = 3,
        eIndexOutOfRange = 4,
        ePasswordError = 5,
        eInvalidFileVersion = 6,
        eInvalidFile = 7,
    };

    FbxStatus() = default;

    void Clear();
    // Stores the code with its default text; codes outside 1..7 clear the record.
    void SetCode(int code);
    // Stores the code and a printf-style message (at most 4096 characters);
    // an absent or empty format behaves as SetCode.
    void SetCodeMessage(int code, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    void CopyFrom(const FbxStatus& other) { *this = other; }

    int GetCode() const { return code; }
    const char* GetErrorString() const { return message.c_str(); }
    bool Error() const { return code != eSuccess; }

    int code = eSuccess; // read directly by callers
    std::string message;
};

} // namespace fbx
