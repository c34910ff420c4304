#pragma once
// The error record of the file-access layer: one code and one message. The
// importer owns one; its readers and their field parsers all write into it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fbx {

// Where the file container last refused its input, kept beside the code and
// message, which it leaves as they are: which check failed, the byte offset
// in the file and the name of the record being read.
struct FbxFailedCheck {
    const char* check = nullptr; // a short fixed text; null while no check failed
    uint64_t offset = 0;
    std::string record; // empty at a section's top level, and before any record
};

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

    // The container notes each check that refuses its input here; only a
    // failure writes, and the last one stands until Clear. SetCode and
    // SetCodeMessage leave it alone. The record name is cut at
    // kFbxMaxFailedCheckRecordName bytes.
    void SetFailedCheck(const char* check, uint64_t offset, const char* record, std::size_t recordLength);
    const FbxFailedCheck& GetFailedCheck() const { return failedCheck_; }
    // "<check> at byte <offset> in record "<name>"" (without the record part
    // at a section's top level); empty while no check failed.
    std::string DescribeFailedCheck() const;

    int GetCode() const { return code; }
    const char* GetErrorString() const { return message.c_str(); }
    bool Error() const { return code != eSuccess; }

    int code = eSuccess; // read directly by callers
    std::string message;

private:
    FbxFailedCheck failedCheck_;
};

} // namespace fbx
