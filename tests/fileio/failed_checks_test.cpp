// Where the container refuses a file it notes, beside the status code and
// message, which check failed, at which byte of the file and in which record:
// each case below breaks one check and looks at the note it leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fbx/core/input_limits.h"
#include "fbx/fileio/array_batch.h"
#include "fbx/fileio/file_walk.h"
#include "tests/fileio/fileio_helpers.h"
#include "tests/support/status_text.h"

using fbxtest::ArrayEncoding;
using fbxtest::BinaryOptions;
using fbxtest::Record;
using fbxtest::Value;
using fileiotest::Parser;

namespace {

// Positions in binary files of version 7400: the header takes 27 bytes, a
// record header 13 bytes before the name and its properties.
constexpr uint64_t kFirstRecord = 27;
// Each expected offset adds the record's name length to this itself, one byte a letter, because
// the header size leaves the name out.
constexpr uint64_t kRecordHeader = 13;

// An array rather than a pointer, so that sizeof counts its characters. The sum sizeof
// kAsciiHeader - 1 drops the closing null and gives 25, the offset of the first byte after this
// line.
const char kAsciiHeader[] = "; FBX 7.4.0 project file\n";

// A record nested `depth` levels deep, each level a record "N".
Record Nested(int depth) {
    // Nested(1) is a lone "N" and Nested(3) is an "N" in an "N" in an "N". No level has
    // properties, so in a binary file each takes 13 + 1 = 14 bytes before the next one starts.
    Record record("N");
    if (depth > 1)
        record.children.push_back(Nested(depth - 1));
    return record;
}

// The steps a case takes through the parser; each answers whether all went well.
bool OpenMain(Parser& p, const std::string& path) {
    // The main section is opened only once the file itself has opened. The result does not tell
    // which of the two calls refused; the note does.
    return p.io.ProjectOpen(path.c_str()) && p.io.ProjectOpenMainSection();
}

// For records broken inside "Outer": the step has to go on into the block, because the broken
// record is one of its children.
bool EnterOuter(Parser& p, const std::string& path) {
    return OpenMain(p, path) && p.io.FieldReadBegin("Outer") && p.io.FieldReadBlockBegin();
}

// False means that the file, the record or the array was refused, so the cases tell these apart by
// the note alone.
bool ReadArrayOfA(Parser& p, const std::string& path) {
    if (!OpenMain(p, path) || !p.io.FieldReadBegin("A"))
        return false;
    // The element type is 'd' in binary files and 'a' in ASCII ones. Reading a value as a string
    // serves here only to move past it, and the check of the remaining values ends the loop in a
    // record without an array.
    while (p.io.FieldReadGetRemain() > 0 && p.io.FieldReadGetType() != 'd' && p.io.FieldReadGetType() != 'a')
        p.io.FieldReadS();
    // Starts at zero, so a read that leaves the count alone also counts as refused.
    int count = 0;
    p.io.FieldReadArrayD(count);
    return count > 0;
}

// Goes down one "N" at a time without leaving any. It answers true only when a level has no
// further "N" inside, and false as soon as a block will not open, which is what the case with too
// many levels expects.
bool EnterEveryLevel(Parser& p, const std::string& path) {
    if (!OpenMain(p, path))
        return false;
    while (p.io.FieldReadBegin("N"))
        if (!p.io.FieldReadBlockBegin())
            return false;
    return true;
}

// A large compressed array goes to the file's threads: its note is made when
// the batch finishes.
bool ReadArrayOfAInBatch(Parser& p, const std::string& path) {
    if (!OpenMain(p, path) || !p.io.FieldReadBegin("A"))
        return false;
    // Stops at 'd' alone, unlike ReadArrayOfA, because the cases using this step write binary
    // files.
    while (p.io.FieldReadGetRemain() > 0 && p.io.FieldReadGetType() != 'd')
        p.io.FieldReadS(); // the values before the array
    // Both variables are declared before the batch and so outlive it: the callbacks hold
    // references to them, and the array may be filled as late as Finish().
    std::vector<double> storage;
    // Stays at -1 if the second callback is never called, which makes the step answer false.
    int written = -1;
    fbx::FbxIOArrayBatch batch(p.io);
    const bool read = p.io.FieldReadArrayInto<double>(
        [&storage](int n) {
            storage.resize(static_cast<size_t>(n));
            return storage.data();
        },
        [&written](int n) { written = n; }, &batch);
    // Has to come before the result is looked at. The read call can answer true for an array that
    // is only queued, and its failure shows after this.
    batch.Finish();
    return read && written > 0;
}

// Writes the records to a file and returns its path. The version is a parameter for the case that
// needs one too new to be read.
std::string Binary(const std::vector<Record>& top, uint32_t version = 7400) {
    BinaryOptions options;
    options.version = version;
    return fileiotest::WriteBinary(top, options);
}

// The opposite of Noise: zeros shrink to almost nothing, so a large array makes a small file.
std::vector<double> Zeros(size_t n) { return std::vector<double>(n, 0.0); }

// Values that do not compress: a megabyte of them stays a megabyte in the file.
std::vector<double> Noise(size_t n) {
    std::vector<double> values(n);
    // A fixed start gives the same bytes in every run. It must not be zero, because the shifts and
    // XORs below would then yield nothing but zeros.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (double& v : values) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The shift leaves 53 bits, as many as a double holds exactly, so no value is rounded.
        v = static_cast<double>(state >> 11);
    }
    return values;
}

} // namespace

// The expected offsets are summed from the sizes of what stands before the failing spot, so
// changing a record's name or the values ahead of an array moves them. For arrays in binary files
// the note points at the property's type code, not at its payload.
TEST(FailedChecks, EachRefusedCheckNotesWhereItFailed) {
    // The array of "A" after one 32-bit value: its type code stands here.
    const uint64_t arrayAfterValue = kFirstRecord + kRecordHeader + 1 + 5;
    // "Outer" has five letters and no properties in these cases, so its first child starts at 27 +
    // 13 + 5 = 45.
    const uint64_t outerChildren = kFirstRecord + kRecordHeader + 5;
    // The array of "A" alone: its payload stays in the file until it is read.
    const uint64_t loneArray = kFirstRecord + kRecordHeader + 1;
    // 150000 doubles are 1.2 million bytes, and noise keeps them about that large after
    // compression. The one byte added after the stream is what makes the array fail. Two cases
    // share this record, one reading it directly and one through a batch.
    const Record lonePayload{"A",
                             {Value::ArrayF64(Noise(150000), ArrayEncoding::Zlib).WithTrailingBytes({7})}};
    struct Case {
        const char* what;
        std::string path;
        // Takes the parser as far as the broken check; what comes before it has to succeed, or
        // another note would be left.
        std::function<bool(Parser&, const std::string&)> step;
        const char* check;
        // Zero where the note has no position to give, as for a file that does not open or an
        // ASCII array without a block.
        uint64_t offset;
        // Empty where the failure belongs to no named record, such as a bad end offset at the top
        // level.
        const char* record;
    };
    // The files are all written while this list is built, before the first case runs. Some offsets
    // worked out: the file identifier takes 6 bytes of name and 21 of property (code, 32-bit
    // length, 16 bytes), then a 13-byte empty record ends the list, giving 27 + 13 + 6 + 21 + 13 =
    // 80. In the ASCII cases 7 and 13 are the lengths of "A: *3 {" and "A: *1000000 {", so those
    // notes point just after the brace.
    const std::vector<Case> cases = {
        {"a file that is not there", fbxtest::TempDir() + "no_such_file.fbx", OpenMain, "file does not open",
         0, ""},
        {"text that is no FBX file", fileiotest::WriteText("hello\n"), OpenMain,
         "no FBX header, nor a header extension stating the version", 0, ""},
        {"a version too new", Binary({{"A", {Value::I32(1)}}}, 8000), OpenMain,
         "file version beyond what is read", 0, ""},
        {"a top-level end offset past the file",
         [] {
             Record bad("Bad", {Value::I32(1)});
             // One MiB, far beyond the end of a file that holds a single small record.
             bad.endOffset = 1u << 20;
             return Binary({bad});
         }(),
         OpenMain, "record end offset outside its block", kFirstRecord, ""},
        {"an end offset past its parent's block",
         [] {
             Record inner("Inner", {Value::I32(1)});
             inner.endOffset = 1u << 20;
             return Binary({{"Outer", {}, {inner}}});
         }(),
         EnterOuter, "record end offset outside its block", outerChildren, "Outer"},
        {"a string past its property list",
         Binary({{"Outer", {}, {{"Bad", {Value::Custom('S', {0xFF, 0xFF, 0x00, 0x00, 'a'})}}}}}), EnterOuter,
         "property past its list, or of an unknown type", outerChildren + kRecordHeader + 3, "Bad"},
        {"an unknown property code at the top level", Binary({{"Bad", {Value::Custom(0x51, {1, 2, 3, 4})}}}),
         OpenMain, "property past its list, or of an unknown type", kFirstRecord + kRecordHeader + 3, "Bad"},
        {"a file identifier without a creation time",
         Binary({{"FileId", {Value::Raw(std::vector<uint8_t>(16, 0x2A))}}}), OpenMain,
         "section without a sound identity or footer", kFirstRecord + kRecordHeader + 6 + 21 + kRecordHeader,
         ""},
        {"blocks nested beyond the limit", Binary({Nested(fbx::kFbxMaxFieldListDepth + 4)}), EnterEveryLevel,
         "blocks nested deeper than the limit",
         kFirstRecord + 14 * static_cast<uint64_t>(fbx::kFbxMaxFieldListDepth), "N"},
        {"an array of an unknown encoding",
         Binary({{"A", {Value::I32(1), Value::ArrayF64({1, 2}).WithEncodingValue(2)}}}), ReadArrayOfA,
         "array of an unknown encoding", arrayAfterValue, "A"},
        {"an array of a record with children",
         Binary({{"A", {Value::I32(1), Value::ArrayF64({1, 2}).WithEncodingValue(2)}, {{"Child"}}}}),
         ReadArrayOfA, "array of an unknown encoding", arrayAfterValue, "A"},
        {"a raw array shorter than its count",
         Binary({{"A", {Value::I32(1), Value::ArrayF64({1, 2}).WithByteLength(15)}}}), ReadArrayOfA,
         "raw array size differs from its count", arrayAfterValue, "A"},
        {"an array count beyond an int",
         Binary({{"A", {Value::I32(1), Value::ArrayF64({1, 2}).WithCount(0x80000000u)}}}), ReadArrayOfA,
         "array count beyond what an int holds", arrayAfterValue, "A"},
        {"a compressed array too short for its count",
         Binary({{"A", {Value::I32(1), Value::ArrayF64({1, 2}, ArrayEncoding::Zlib).WithCount(1000000)}}}),
         ReadArrayOfA, "compressed array too short for its count", arrayAfterValue, "A"},
        {"a compressed array with bytes after its stream",
         Binary({{"A",
                  {Value::I32(1), Value::ArrayF64({1, 2}, ArrayEncoding::Zlib).WithTrailingBytes({7, 7})}}}),
         ReadArrayOfA, "compressed array does not inflate to its count", arrayAfterValue, "A"},
        {"a large compressed array that does not inflate, in a batch",
         Binary(
             {{"A",
               {Value::I32(1), Value::ArrayF64(Zeros(200000), ArrayEncoding::Zlib).WithTrailingBytes({7})}}}),
         ReadArrayOfAInBatch, "compressed array does not inflate to its count", arrayAfterValue, "A"},
        {"a lone array of a megabyte that does not inflate", Binary({lonePayload}), ReadArrayOfA,
         "compressed array does not inflate to its count", loneArray, "A"},
        {"a lone array of a megabyte that does not inflate, in a batch", Binary({lonePayload}),
         ReadArrayOfAInBatch, "compressed array does not inflate to its count", loneArray, "A"},
        {"an array beyond the decode allowance",
         [] {
             // 40 MiB from a stream that the fastest level leaves long enough
             // to pass the ratio check, in a file far too small for them.
             BinaryOptions options;
             // A stronger level could shrink the zeros so far that the ratio check refuses the
             // array before the allowance is reached.
             options.zlibLevel = 1;
             return fileiotest::WriteBinary(
                 {{"A", {Value::I32(1), Value::ArrayF64(Zeros(size_t(5) << 20), ArrayEncoding::Zlib)}}},
                 options);
         }(),
         ReadArrayOfA, "decoded arrays beyond the file's allowance", arrayAfterValue, "A"},
        {"an ASCII array of fewer values than its count",
         fileiotest::WriteText(std::string(kAsciiHeader) + "A: *3 {\n\ta: 1,2\n}\n"), ReadArrayOfA,
         "array elements differ from its count", sizeof kAsciiHeader - 1 + 7, "A"},
        {"an ASCII array count beyond the file",
         fileiotest::WriteText(std::string(kAsciiHeader) + "A: *1000000 {\n\ta: 1\n}\n"), ReadArrayOfA,
         "array count beyond the bytes after it", sizeof kAsciiHeader - 1 + 13, "A"},
        {"an ASCII array without elements", fileiotest::WriteText(std::string(kAsciiHeader) + "A: *3\n"),
         ReadArrayOfA, "array without a block of elements", 0, "A"},
    };
    for (const Case& c : cases) {
        // A new parser for each case, so that a note left by an earlier one cannot pass for this
        // one's.
        Parser p;
        EXPECT_FALSE(c.step(p, c.path)) << c.what;
        const fbx::FbxFailedCheck& failed = p.status.GetFailedCheck();
        // Without a note there is nothing to compare, so the test stops here, with the status text
        // to show what happened instead.
        ASSERT_NE(failed.check, nullptr) << c.what << ": " << fbxtest::StatusText(p.status);
        EXPECT_STREQ(failed.check, c.check) << c.what;
        EXPECT_EQ(failed.offset, c.offset) << c.what;
        EXPECT_EQ(failed.record, c.record) << c.what;
    }
}

// A file the container reads whole leaves no note, however much it reads.
TEST(FailedChecks, ASoundFileLeavesNone) {
    // The compressed array sits inside a block, so the walk has to enter "Outer" and inflate in
    // the binary file to get through it.
    const std::vector<Record> top = {
        fbxtest::HeaderExtension(7400),
        {"Outer", {Value::I32(1)}, {{"A", {Value::ArrayF64({1, 2}, ArrayEncoding::Zlib)}}}}};
    for (const std::string& path : {Binary(top), fileiotest::WriteAscii(top)}) {
        fbx::FbxStatus status;
        fbx::FbxIOWalkSummary summary;
        ASSERT_TRUE(fbx::FbxIOWalkFile(path.c_str(), status, summary)) << fbxtest::StatusText(status);
        EXPECT_EQ(status.GetFailedCheck().check, nullptr) << path;
        // The note in a report starts with '[', so a report without one carries no note.
        EXPECT_EQ(fbx::FbxIOWalkReport(true, status, summary).find('['), std::string::npos);
    }
}

// A failed walk's report, as fbxwalk prints it, ends with the note.
TEST(FailedChecks, AFailedWalkReportsWhere) {
    const std::string path = Binary(
        {{"Outer", {}, {{"A", {Value::ArrayF64({1, 2}, ArrayEncoding::Zlib).WithTrailingBytes({7})}}}}});
    fbx::FbxStatus status;
    fbx::FbxIOWalkSummary summary;
    ASSERT_FALSE(fbx::FbxIOWalkFile(path.c_str(), status, summary));
    const std::string report = fbx::FbxIOWalkReport(false, status, summary);
    // The array's type code stands after the header of "Outer" and its name, then the header of
    // "A" and its name: 27 + 13 + 5 + 13 + 1 = 59.
    const std::string expected = "[compressed array does not inflate to its count at byte " +
                                 std::to_string(kFirstRecord + kRecordHeader + 5 + kRecordHeader + 1) +
                                 " in record \"A\"]";
    EXPECT_EQ(report.compare(0, 7, "fail 7 "), 0) << report;
    // A report shorter than the expected ending would make the unsigned subtraction below wrap
    // round and substr throw, so the test stops first.
    ASSERT_GE(report.size(), expected.size()) << report;
    EXPECT_EQ(report.substr(report.size() - expected.size()), expected);
}
