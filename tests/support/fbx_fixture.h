#pragma once
// Writes small FBX files, binary and ASCII, from an in-memory tree of records,
// so that a test states the records that matter in a few lines:
//
//   using namespace fbxtest;
//   std::vector<Record> top = {
//       HeaderExtension(7400),
//       {"Objects", {}, {{"Geometry", {Value::I64(1), Value::NameClass("Cube", "Geometry")},
//                         {{"Vertices", {Value::ArrayF64({0, 1, 2}, ArrayEncoding::Zlib)}}}}}},
//   };
//   std::string path = WriteTempFile("cube.fbx", WriteBinaryFbx(top));
//
// Besides well-formed files the writer can lie: a record may state its own end
// offset, property count and property-list length, an array its count,
// encoding and byte length, and a value may carry any type code and payload.
// The true layout is computed from the content, so lies never move a byte.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fbxtest {

enum class ArrayEncoding { Raw, Zlib };

// One property of a record. Scalars and array elements are held little-endian
// and swapped on writing a big-endian file; strings and raw bytes never are.
//
// ASCII forms: numbers in decimal (floating point in the shortest text that
// reads back exactly), Bool as 1 or 0, Char as the bare character, String in
// double quotes with '"', LF and CR escaped (a string "name\0\x01class" is
// written as "class::name", the text its binary form reads as), Raw as quoted
// base64, an array as "*N" opening a block that holds "a: " and the elements,
// Custom as its payload bytes verbatim. An ASCII record takes one array at most.
struct Value {
    // Type codes 'C', 'Z', 'Y', 'I', 'F', 'D', 'L', 'S', 'R' and the array codes.
    static Value Bool(bool v);                // 'C', payload byte 1 or 0
    static Value Char(char v);                // 'C'
    static Value Byte(uint8_t v);             // 'Z'
    static Value I16(int16_t v);              // 'Y'
    static Value I32(int32_t v);              // 'I'
    static Value I64(int64_t v);              // 'L'
    static Value F32(float v);                // 'F'
    static Value F64(double v);               // 'D'
    static Value String(std::string v);       // 'S'; may hold NUL bytes
    static Value Raw(std::vector<uint8_t> v); // 'R'
    // 'S' holding name, NUL, 0x01, class: the binary form of "class::name".
    static Value NameClass(const std::string& name, const std::string& cls);

    static Value ArrayBool(std::vector<uint8_t> v, ArrayEncoding e = ArrayEncoding::Raw); // 'b'
    static Value ArrayByte(std::vector<uint8_t> v, ArrayEncoding e = ArrayEncoding::Raw); // 'c'
    static Value ArrayI16(std::vector<int16_t> v, ArrayEncoding e = ArrayEncoding::Raw);  // 'h'
    static Value ArrayI32(std::vector<int32_t> v, ArrayEncoding e = ArrayEncoding::Raw);  // 'i'
    static Value ArrayI64(std::vector<int64_t> v, ArrayEncoding e = ArrayEncoding::Raw);  // 'l'
    static Value ArrayF32(std::vector<float> v, ArrayEncoding e = ArrayEncoding::Raw);    // 'f'
    static Value ArrayF64(std::vector<double> v, ArrayEncoding e = ArrayEncoding::Raw);   // 'd'

    // Any code byte followed by exactly these payload bytes, in binary and ASCII alike.
    static Value Custom(char code, std::vector<uint8_t> payload);

    // Array lies, each written in the file's byte order in place of the true
    // field. The count also replaces N in the ASCII "*N". In a big-endian file
    // the true encoding field of a zlib array is 00 00 00 01; a reader that
    // looks at its first stored byte only needs WithEncodingValue(0x01000000).
    Value WithCount(uint32_t count) const;
    Value WithEncodingValue(uint32_t encoding) const;
    Value WithByteLength(uint32_t byteLength) const;
    // Bytes appended to an array's payload (raw or compressed) and counted in its byte length.
    Value WithTrailingBytes(std::vector<uint8_t> bytes) const;

    enum class Kind : uint8_t { Scalar, Blob, Array, Custom };
    Kind kind = Kind::Custom;
    char code = 0;
    // Scalar: its bytes; Blob: the string or raw bytes; Array: the elements;
    // Custom: the payload. Shared, so copies of a large array cost nothing.
    std::shared_ptr<const std::vector<uint8_t>> data;
    ArrayEncoding encoding = ArrayEncoding::Raw;
    std::optional<uint32_t> countOverride, encodingOverride, byteLengthOverride;
    std::vector<uint8_t> trailing;
    std::string asciiText; // Char: the character to write bare in ASCII

    size_t ElementSize() const; // scalar or array element size; 1 for blobs and custom values
    size_t ElementCount() const;
};

// One record: a name, its properties and its children. Building nested records:
//   Record{"Takes", {}, {{"Current", {Value::String("")}}}}
struct Record {
    std::string name;
    std::vector<Value> values;
    std::vector<Record> children;

    // Binary layout lies; the ASCII writer ignores them. Names are cut at 255 bytes.
    std::optional<uint64_t> endOffset; // absolute
    std::optional<uint64_t> propertyCount;
    std::optional<uint64_t> propertyListLength;
    // Whether the children are followed by a null record. Unset: a child
    // block (children, then a null record) exactly when there are children.
    // True on a record without children writes an empty block (a lone null
    // record; in ASCII "{" and "}"), as the usual writers do for records
    // without properties. False writes the children without the null record.
    std::optional<bool> childBlock;

    Record() = default;
    Record(std::string n, std::vector<Value> v = {}, std::vector<Record> c = {})
        : name(std::move(n)), values(std::move(v)), children(std::move(c)) {}

    // A null record in the middle of a list, e.g. right after the header
    // extension as older files have it: an all-zero record header. ASCII skips it.
    static Record Null();
    bool IsNull() const;

    Record& Add(Value v) {
        values.push_back(std::move(v));
        return *this;
    }
    Record& Add(Record child) {
        children.push_back(std::move(child));
        return *this;
    }
};

// An extension section written after section 0 of a binary file.
struct Section {
    std::vector<Record> records;
    uint32_t footerVersion = 0; // 0: not given
    std::vector<uint8_t> footerId = std::vector<uint8_t>(16, 0xE5);
};

struct BinaryOptions {
    uint32_t version = 7400;
    bool bigEndian = false;      // byte-order flag 1, every multi-byte number reversed
    int headerWidth = 0;         // record header fields: 0 = by version (64-bit from 7500), 32 or 64
    bool alternateMagic = false; // the second accepted magic instead of the usual one
    // After the top level's null record: the footer identifier, 1 to 16 zero
    // bytes up to a 16-byte boundary and the 144-byte section footer. Bytes
    // after the records count against a last section that has no "FileId" and
    // "CreationTime" (see IdentityRecords).
    bool footer = true;
    std::vector<uint8_t> footerId = std::vector<uint8_t>(16, 0xE5); // written as given; empty for none
    std::optional<uint32_t> footerVersion;                          // unset: the version above
    std::vector<Section> extensionSections;                         // written only with a footer
    int zlibLevel = -1; // zlib compression level of Zlib arrays; -1 is zlib's default
};

// The 27-byte header, the top-level records in order and the null record that
// ends them, then the footer as the options say.
std::vector<uint8_t> WriteBinaryFbx(const std::vector<Record>& top, const BinaryOptions& options = {});

// The same bytes, streamed to a file (for large benchmark files); false when
// the file cannot be written. Arrays shared between records compress once.
bool WriteBinaryFbxFile(const std::string& path, const std::vector<Record>& top,
                        const BinaryOptions& options = {});

struct AsciiOptions {
    uint32_t version = 7400;
    std::string firstLine; // empty: "; FBX major.minor.revision project file" for the version
};

// The first-line comment, then the records, indented by tabs.
std::string WriteAsciiFbx(const std::vector<Record>& top, const AsciiOptions& options = {});

// "FBXHeaderExtension" with "FBXHeaderVersion" 1003 and "FBXVersion".
Record HeaderExtension(uint32_t version);

// "FileId" (16 raw bytes) and "CreationTime" (a text of the form
// "1970-01-01 10:00:00:000"): the pair that the section identity check reads.
std::vector<Record> IdentityRecords();

// One zlib stream (RFC 1950) of the bytes, for hand-made array payloads.
std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& bytes, int level = -1);

// The per-process temporary folder (inside the system's temporary folder,
// created on first use, removed when the process ends), with a trailing '/'.
std::string TempDir();

// Writes the bytes to TempDir() + name, creating subfolders the name holds,
// and returns the path. Throws std::runtime_error when the file cannot be written.
std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes);
std::string WriteTempFile(const std::string& name, const std::string& text);

// The two encodings the reader tests write their files in.
enum class Encoding { Binary, Ascii };
constexpr Encoding kEncodings[] = {Encoding::Binary, Encoding::Ascii};
const char* Name(Encoding encoding); // "binary" or "ascii"

// The records as a file of the version in the encoding, written to
// TempDir() + name as WriteTempFile writes; a binary one with the extension
// sections given.
std::string WriteTempFbx(const std::string& name, const std::vector<Record>& top, uint32_t version,
                         Encoding encoding, std::vector<Section> extensionSections = {});

// The records after a header extension of the version, in a new file of the
// temporary folder: "<stem>_<n>_bin.fbx" or "<stem>_<n>_ascii.fbx", n
// counting the files written so far. A binary file also gets `binaryOnly`
// right after the header extension, and the extension sections.
std::string WriteNumberedFbx(const std::string& stem, std::vector<Record> top, Encoding encoding,
                             uint32_t version, const std::vector<Record>& binaryOnly = {},
                             std::vector<Section> extensionSections = {});

// A "Properties70" block of the property records given, empty ones too.
Record Properties70(std::vector<Record> entries);

// A list as the older writers store one: every element a value of its own.
std::vector<Value> Doubles(const std::vector<double>& values);
std::vector<Value> Ints(const std::vector<int32_t>& values);

} // namespace fbxtest
