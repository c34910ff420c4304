/*
 * Reads a file from end to end and keeps nothing but counts and the first failure. FbxIOWalkFile
 * opens the file and hands each section in turn to one Walker, which shares the parser, the status
 * and the summary across them. In a block, a record's values are consumed first and its nested
 * block is entered afterwards, recursively. The parser's cursor is the state that ties these steps
 * together, so each begin call, value read and end call has to keep its place. FbxIOWalkReport
 * turns the outcome into one line of text.
 */
#include "fbx/fileio/file_walk.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/field_instance.h"

namespace fbx {

namespace {

class Walker {
public:
    Walker(FbxIO& io, FbxStatus& status, FbxIOWalkSummary& summary, bool byteSwap)
        : io_(io), status_(status), summary_(summary), byteSwap_(byteSwap) {}

    bool WalkBlock() {
        // Names first: entering a child block must not disturb the iteration.
        std::vector<std::string> names;
        for (int i = 0, n = io_.FieldGetNameCount(); i < n; ++i)
            names.emplace_back(io_.FieldGetName(i));
        for (const std::string& name : names) {
            const int instances = io_.FieldGetCount(name.c_str());
            for (int k = 0; k < instances; ++k) {
                // An instance that cannot be entered is passed over and not counted, and the walk
                // goes on with the next one.
                if (!io_.FieldReadBeginIndex(name.c_str(), k))
                    continue;
                ++summary_.records;
                if (!WalkValues(name))
                    return false;
                // Only failures of this walk count, not what an earlier step left.
                status_.Clear();
                // A false answer has two meanings: the record has no nested block, or the block
                // could not be read. The status, cleared just before, tells them apart, and an
                // error there ends the walk.
                if (io_.FieldReadBlockBegin()) {
                    const bool ok = WalkBlock();
                    // The block is closed before the result is looked at, so a failed inner walk
                    // also leaves it.
                    io_.FieldReadBlockEnd();
                    if (!ok)
                        return false;
                } else if (status_.Error()) {
                    return false;
                }
                io_.FieldReadEnd();
            }
        }
        return true;
    }

private:
    // The number of values is taken once at the start, so each pass must consume exactly one
    // value, whatever its type; otherwise later passes would look at the wrong one.
    bool WalkValues(const std::string& name) {
        // Every read below moves the cursor on by one value.
        for (int remain = io_.FieldReadGetRemain(); remain > 0; --remain) {
            const char type = io_.FieldReadGetType();
            if (IsArray(type)) {
                const FbxIOFieldInstance* instance = io_.FieldReadGetInstance();
                // Asked for before the read, because reading moves the cursor past this array.
                const int64_t declared =
                    instance->GetArrayDeclaredCount(static_cast<int>(instance->cursor), byteSwap_);
                int count = 0;
                // Cleared so that an error found after the read belongs to this array and not to
                // an earlier value.
                status_.Clear();
                size_t elementSize = ReadArray(type, count);
                ++summary_.arrays;
                // The count is widened before the multiplication, so the product is formed in 64
                // bits. Three elements of type 'i' add 3 * 4 = 12 bytes.
                summary_.arrayBytes += static_cast<uint64_t>(count) * elementSize;
                // An array that declares no elements also reads back a count of 0 and passes. Only
                // a positive declared count with nothing decoded is a failure, and a more specific
                // error already in the status is kept.
                if (count == 0 && declared > 0) {
                    // An array past the file's decode allowance says so itself.
                    if (!status_.Error())
                        status_.SetCodeMessage(FbxStatus::eInvalidFile, "File is corrupted %s (array of %s)",
                                               io_.GetFullPath(), name.c_str());
                    return false;
                }
                continue;
            }
            ReadScalar(type);
        }
        return true;
    }

    // Lower case codes are arrays and upper case ones are single values. 'a' has no case of its
    // own in ReadArray and takes the default there, as doubles.
    static bool IsArray(char type) {
        switch (type) {
        case 'a':
        case 'b':
        case 'c':
        case 'd':
        case 'f':
        case 'i':
        case 'l':
            return true;
        default:
            return false;
        }
    }

    // Answers the size of one decoded element and leaves the number of elements in count. The
    // returned data is dropped, since the summary needs sizes alone.
    size_t ReadArray(char type, int& count) {
        switch (type) {
        case 'b':
            io_.FieldReadArrayOfBool(count);
            return 1;
        case 'c':
            io_.FieldReadArrayOfByte(count);
            return 1;
        case 'f':
            io_.FieldReadArrayF(count);
            return 4;
        case 'i':
            io_.FieldReadArrayI(count);
            return 4;
        case 'l':
            io_.FieldReadArrayLL(count);
            return 8;
        default:
            io_.FieldReadArrayD(count);
            return 8; // 'd', and ASCII arrays read as doubles
        }
    }

    // The values are discarded; the reads are made to move the cursor on and to exercise the
    // parser.
    void ReadScalar(char type) {
        switch (type) {
        case 'C':
            io_.FieldReadCH();
            break;
        case 'Z':
            io_.FieldReadUB();
            break;
        case 'Y':
            io_.FieldReadSI();
            break;
        case 'I':
            io_.FieldReadI();
            break;
        case 'F':
            io_.FieldReadF();
            break;
        case 'D':
            io_.FieldReadD();
            break;
        case 'L':
            io_.FieldReadLL();
            break;
        case 'R': {
            size_t size = 0;
            io_.FieldReadR(&size);
            break;
        }
        default:
            io_.FieldReadS();
            break; // 'S', every ASCII text, and what no typed read takes
        }
    }

    FbxIO& io_;
    FbxStatus& status_;
    FbxIOWalkSummary& summary_;
    bool byteSwap_;
};

} // namespace

bool FbxIOWalkFile(const char* fileName, FbxStatus& status, FbxIOWalkSummary& summary) {
    summary = FbxIOWalkSummary();
    status.Clear();
    FbxIO io(status);
    io.SetFbx7Support(true);
    if (!io.ProjectOpen(fileName)) {
        // The version is stored on failure too, so the caller can see what the parser had found by
        // then.
        summary.version = io.GetFileVersion();
        return false;
    }
    summary.version = io.GetFileVersion();
    summary.binary = io.IsBinary();
    Walker walker(io, status, summary, io.IsByteSwapped());
    // Section 0 comes on top of the extension sections: with two extensions the loop opens 0, 1
    // and 2.
    const int sections = 1 + io.ProjectGetExtensionSectionCount();
    for (int section = 0; section < sections; ++section) {
        if (!io.ProjectOpenSection(section))
            return false;
        const bool ok = walker.WalkBlock();
        // Closed before the result is tested, so a section whose walk failed is closed as well.
        io.ProjectCloseSection();
        if (!ok)
            return false;
    }
    io.ProjectClose();
    return true;
}

std::string FbxIOWalkReport(bool ok, const FbxStatus& status, const FbxIOWalkSummary& summary) {
    char line[512];
    if (ok) {
        std::snprintf(line, sizeof line,
                      "ok %d %s records=%" PRIu64 " arrays=%" PRIu64 " array_bytes=%" PRIu64, summary.version,
                      summary.binary ? "binary" : "ascii", summary.records, summary.arrays,
                      summary.arrayBytes);
        return line;
    }
    // snprintf cuts a long error text to the 511 characters that fit. The failed check is appended
    // as a string afterwards, so that limit does not shorten it.
    std::snprintf(line, sizeof line, "fail %d %s", status.GetCode(), status.GetErrorString());
    const std::string check = status.DescribeFailedCheck();
    return check.empty() ? std::string(line) : std::string(line) + " [" + check + "]";
}

} // namespace fbx
