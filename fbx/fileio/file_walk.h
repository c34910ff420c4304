#pragma once
// Walks a whole FBX file through the field parser: every section, every
// block recursively, every value and every array. A file that walks cleanly
// is one the container reads completely.
#include <cstdint>
#include <string>

namespace fbx {

class FbxStatus;

struct FbxIOWalkSummary {
    int version = 0;
    bool binary = false;
    uint64_t records = 0;
    uint64_t arrays = 0;
    uint64_t arrayBytes = 0; // of the decoded elements
};

// False with the status set when the file does not open, a section or block
// cannot be read, or an array that declares elements does not decode.
bool FbxIOWalkFile(const char* fileName, FbxStatus& status, FbxIOWalkSummary& summary);

// "ok <version> <encoding> records=<n> arrays=<n> array_bytes=<n>" or
// "fail <code> <text>", followed by " [<failed check>]" when the container
// noted one (FbxStatus::DescribeFailedCheck).
std::string FbxIOWalkReport(bool ok, const FbxStatus& status, const FbxIOWalkSummary& summary);

} // namespace fbx
