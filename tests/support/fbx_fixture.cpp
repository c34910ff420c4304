/*
 * Builds FBX test files from trees of records and values, in binary or ASCII form, and stores them
 * in a temporary folder of the process. A value keeps its elements as little-endian bytes in
 * shared storage; the binary writer swaps or compresses them on output, while the text writer
 * turns them back into numbers. Binary headers state sizes before the content exists, so the
 * writer measures a record first and then emits it, and both passes must agree on the layout.
 * Overrides in a record or value change the stated numbers, not the bytes that follow, which lets
 * tests build inconsistent files.
 */
#include "tests/support/fbx_fixture.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unordered_map>

#include "platform/process_paths.h"
#include "tests/support/process_id.h"

namespace fbxtest {
namespace {

// BytesOf copies host memory as it lies and the writer swaps just for big-endian output, so a
// big-endian host would get both byte orders wrong.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "values are held in host order as little-endian");

// The two accepted 21-byte magics of the binary header.
constexpr uint8_t kMagic[21] = {0x4B, 0x61, 0x79, 0x64, 0x61, 0x72, 0x61, 0x20, 0x46, 0x42, 0x58,
                                0x20, 0x42, 0x69, 0x6E, 0x61, 0x72, 0x79, 0x20, 0x20, 0x00};
constexpr uint8_t kAlternateMagic[21] = {0x41, 0x75, 0x74, 0x6F, 0x64, 0x65, 0x73, 0x6B, 0x20, 0x46, 0x42,
                                         0x58, 0x20, 0x42, 0x69, 0x6E, 0x61, 0x72, 0x79, 0x20, 0x00};
constexpr uint8_t kHeaderByte21 = 0x1A;
constexpr uint8_t kFooterCode[16] = {0xF8, 0x5A, 0x8C, 0x6A, 0xDE, 0xF5, 0xD9, 0x7E,
                                     0xEC, 0xE9, 0x0C, 0xE3, 0x75, 0x8F, 0x29, 0x0B};
constexpr size_t kFooterZeros = 120;

// The storage is shared and constant: copies of a Value point at the same bytes, and the writer's
// compression cache relies on that address. An empty vector may hand in a null pointer, hence the
// test before the copy.
template <typename T> std::shared_ptr<const std::vector<uint8_t>> BytesOf(const T* p, size_t n) {
    auto bytes = std::make_shared<std::vector<uint8_t>>(n * sizeof(T));
    if (n)
        std::memcpy(bytes->data(), p, n * sizeof(T));
    return bytes;
}

template <typename T> Value MakeScalar(char code, T v) {
    Value out;
    out.kind = Value::Kind::Scalar;
    out.code = code;
    out.data = BytesOf(&v, 1);
    return out;
}

template <typename T> Value MakeArray(char code, const std::vector<T>& v, ArrayEncoding e) {
    Value out;
    out.kind = Value::Kind::Array;
    out.code = code;
    out.data = BytesOf(v.data(), v.size());
    out.encoding = e;
    return out;
}

// A default-made Value has no storage; it reads as empty here, so callers need no null test.
const std::vector<uint8_t>& Data(const Value& v) {
    static const std::vector<uint8_t> empty;
    return v.data ? *v.data : empty;
}

// Bytes per element. Codes without a case, the one-byte types among them, count as 1.
size_t CodeSize(char code) {
    switch (code) {
    case 'Y':
    case 'h':
        return 2;
    case 'I':
    case 'F':
    case 'i':
    case 'f':
        return 4;
    case 'L':
    case 'D':
    case 'l':
    case 'd':
        return 8;
    default:
        return 1;
    }
}

// Copies `n` bytes of elements of `size` bytes, reversing each element when `swap`.
void CopyElements(const uint8_t* src, size_t n, size_t size, bool swap, uint8_t* dst) {
    std::memcpy(dst, src, n);
    if (!swap || size == 1)
        return;
    // Steps through whole elements; bytes left over at the end stay in their order.
    for (size_t i = 0; i + size <= n; i += size)
        std::reverse(dst + i, dst + i + size);
}

// ---- binary ----------------------------------------------------------------

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Put(const uint8_t* p, size_t n) = 0;
};

// Holds a reference, so the vector must outlive the sink.
class VectorSink : public ByteSink {
public:
    explicit VectorSink(std::vector<uint8_t>& out) : out_(out) {}
    void Put(const uint8_t* p, size_t n) override { out_.insert(out_.end(), p, p + n); }

private:
    std::vector<uint8_t>& out_;
};

// A failed open or a short write is remembered rather than reported at once; Close gives the
// verdict for the whole file.
class FileSink : public ByteSink {
public:
    explicit FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
        // The writer emits many fields of a few bytes each; a full buffer of 1 MiB gathers them.
        if (file_)
            std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    }
    ~FileSink() override {
        if (file_)
            std::fclose(file_);
    }
    void Put(const uint8_t* p, size_t n) override {
        if (file_ && std::fwrite(p, 1, n, file_) != n)
            failed_ = true;
    }
    bool Close() {
        bool ok = file_ && !failed_;
        // Closing flushes the buffer, so a full disk may show up first here.
        if (file_ && std::fclose(file_) != 0)
            ok = false;
        // Keeps the destructor from closing the same handle again.
        file_ = nullptr;
        return ok;
    }

private:
    std::FILE* file_;
    bool failed_ = false;
};

// Writes one file per object: positions count from construction, and end offsets and footer
// padding depend on them. Options and sink are held by reference and must outlive the writer.
class BinaryWriter {
public:
    // A header width of 64 forces wide fields and 0 lets the version decide, from 7500 on; another
    // value, such as 32, gives narrow ones.
    BinaryWriter(const BinaryOptions& o, ByteSink& sink)
        : o_(o), sink_(sink), wide_(o.headerWidth == 64 || (o.headerWidth == 0 && o.version >= 7500)) {}

    void WriteFile(const std::vector<Record>& top) {
        Put(o_.alternateMagic ? kAlternateMagic : kMagic, sizeof kMagic);
        PutByte(kHeaderByte21);
        PutByte(o_.bigEndian ? 1 : 0);
        PutUint(o_.version, 4);
        // The header before this point takes 21 + 1 + 1 + 4 = 27 bytes, which the end offsets
        // include because they count from the start of the file.
        WriteSection(top, 0, o_.footerId, o_.footerVersion.value_or(o_.version));
        // Extension sections follow a footer, so without one they are left out as well.
        if (!o_.footer)
            return;
        for (const Section& s : o_.extensionSections)
            WriteSection(s.records, pos_, s.footerId, s.footerVersion);
    }

private:
    // Three numbers and the name's length byte: 3 * 8 + 1 = 25 or 3 * 4 + 1 = 13.
    uint64_t HeaderSize() const { return wide_ ? 25 : 13; }
    // The length is stored in one byte, so a longer name is cut to 255. Measuring and writing both
    // use this size and stay in step.
    static size_t NameSize(const Record& r) { return std::min<size_t>(r.name.size(), 255); }
    // An explicit childBlock wins over the children: true adds a terminator to a childless record,
    // false omits it even after children.
    static bool HasTerminator(const Record& r) { return r.childBlock.value_or(!r.children.empty()); }

    void WriteSection(const std::vector<Record>& records, uint64_t start, const std::vector<uint8_t>& id,
                      uint32_t footerVersion) {
        for (const Record& r : records)
            WriteRecord(r);
        // An empty header ends the top-level list, also when no footer follows.
        PutZeros(HeaderSize());
        if (!o_.footer)
            return;
        Put(id.data(), id.size());
        // Pads to a multiple of 16 and adds a full 16 when already there: position 50 gets 14
        // zeros, position 48 gets 16.
        PutZeros(16 - pos_ % 16);
        // The footer of section 0 points back 0; the others point at their own start.
        PutUint(start == 0 ? 0 : pos_ - start, 4);
        PutUint(footerVersion, 4);
        PutZeros(kFooterZeros);
        Put(kFooterCode, sizeof kFooterCode);
    }

    // ---- sizes: the true layout, whatever the record says about itself
    const std::vector<uint8_t>& Compressed(const Value& v) {
        // Keyed by the address of the storage, so the records must stay alive while the writer
        // works. The returned reference stays valid because the map keeps its entries in place
        // when it grows.
        auto it = compressed_.find(v.data.get());
        if (it != compressed_.end())
            return it->second;
        std::vector<uint8_t> elements(Data(v).size());
        // Elements are swapped before compression, since the byte order applies to the unpacked
        // data.
        CopyElements(Data(v).data(), Data(v).size(), v.ElementSize(), o_.bigEndian, elements.data());
        return compressed_.emplace(v.data.get(), ZlibCompress(elements, o_.zlibLevel)).first->second;
    }

    // Trailing bytes count as payload, so the stated byte length and the record's end offset cover
    // them.
    uint64_t PayloadSize(const Value& v) {
        return (v.encoding == ArrayEncoding::Zlib ? Compressed(v).size() : Data(v).size()) +
               v.trailing.size();
    }

    // Must match WriteValue byte for byte. The leading 1 is the type code, 4 a blob's length, 12
    // an array's count, encoding and byte length: an I32 takes 5 bytes, the string "abc" 8.
    uint64_t ValueSize(const Value& v) {
        switch (v.kind) {
        case Value::Kind::Blob:
            return 1 + 4 + Data(v).size();
        case Value::Kind::Array:
            return 1 + 12 + PayloadSize(v);
        default:
            return 1 + Data(v).size();
        }
    }

    uint64_t PropertyListSize(const Record& r) {
        uint64_t n = 0;
        for (const Value& v : r.values)
            n += ValueSize(v);
        return n;
    }

    // Measures the record with its whole subtree. With narrow headers, a record "A" holding one
    // I32 takes 13 + 1 + 5 = 19 bytes, and 32 with an empty child block. Each nesting level
    // measures its descendants again; the compression cache spares arrays a second pass through
    // zlib.
    uint64_t RecordSize(const Record& r) {
        uint64_t n = HeaderSize() + NameSize(r) + PropertyListSize(r);
        for (const Record& c : r.children)
            n += RecordSize(c);
        return n + (HasTerminator(r) ? HeaderSize() : 0);
    }

    // ---- output
    void WriteRecord(const Record& r) {
        const uint64_t width = wide_ ? 8 : 4;
        // The end offset is absolute. It must be the first thing written, while pos_ still stands
        // at the start of the record.
        PutUint(r.endOffset.value_or(pos_ + RecordSize(r)), width);
        PutUint(r.propertyCount.value_or(r.values.size()), width);
        PutUint(r.propertyListLength.value_or(PropertyListSize(r)), width);
        PutByte(static_cast<uint8_t>(NameSize(r)));
        Put(reinterpret_cast<const uint8_t*>(r.name.data()), NameSize(r));
        for (const Value& v : r.values)
            WriteValue(v);
        for (const Record& c : r.children)
            WriteRecord(c);
        if (HasTerminator(r))
            PutZeros(HeaderSize());
    }

    // An array's overrides replace the stated count, encoding and length, while the payload keeps
    // its true form. WithCount(5) on three integers states 5 and writes 3.
    void WriteValue(const Value& v) {
        PutByte(static_cast<uint8_t>(v.code));
        switch (v.kind) {
        case Value::Kind::Scalar:
            PutElements(Data(v), v.ElementSize());
            break;
        case Value::Kind::Blob:
            PutUint(Data(v).size(), 4);
            Put(Data(v).data(), Data(v).size());
            break;
        case Value::Kind::Array: {
            const bool zlib = v.encoding == ArrayEncoding::Zlib;
            PutUint(v.countOverride.value_or(static_cast<uint32_t>(v.ElementCount())), 4);
            PutUint(v.encodingOverride.value_or(zlib ? 1 : 0), 4);
            PutUint(v.byteLengthOverride.value_or(static_cast<uint32_t>(PayloadSize(v))), 4);
            if (zlib)
                Put(Compressed(v).data(), Compressed(v).size());
            else
                PutElements(Data(v), v.ElementSize());
            // Appended as given, neither swapped nor compressed.
            Put(v.trailing.data(), v.trailing.size());
            break;
        }
        case Value::Kind::Custom:
            // A custom payload follows its code directly, without a length and without swapping.
            Put(Data(v).data(), Data(v).size());
            break;
        }
    }

    // Swaps through a fixed buffer rather than a copy of the whole array. The chunk of 65536 bytes
    // is a multiple of 2, 4 and 8, so no element is split between two chunks.
    void PutElements(const std::vector<uint8_t>& bytes, size_t size) {
        if (!o_.bigEndian || size == 1) {
            Put(bytes.data(), bytes.size());
            return;
        }
        uint8_t chunk[1 << 16];
        for (size_t at = 0; at < bytes.size(); at += sizeof chunk) {
            const size_t n = std::min(sizeof chunk, bytes.size() - at);
            CopyElements(bytes.data() + at, n, size, true, chunk);
            Put(chunk, n);
        }
    }

    // Writes the low `width` bytes in the file's order; higher bits are dropped. 0x0102 in 4 bytes
    // is 02 01 00 00 as little-endian and 00 00 01 02 as big-endian.
    void PutUint(uint64_t v, uint64_t width) {
        uint8_t b[8];
        for (uint64_t i = 0; i < width; ++i) {
            const uint64_t shift = 8 * (o_.bigEndian ? width - 1 - i : i);
            b[i] = static_cast<uint8_t>(v >> shift);
        }
        Put(b, width);
    }

    void PutByte(uint8_t b) { Put(&b, 1); }

    void PutZeros(uint64_t n) {
        static const uint8_t zeros[256] = {};
        // Leaves at most 256 for the last call: 600 zeros go out as 256, 256 and 88.
        for (; n > sizeof zeros; n -= sizeof zeros)
            Put(zeros, sizeof zeros);
        Put(zeros, n);
    }

    // The one way to the sink. Bytes sent past it would leave pos_ behind and spoil later end
    // offsets and padding.
    void Put(const uint8_t* p, size_t n) {
        if (n == 0)
            return;
        sink_.Put(p, n);
        pos_ += n;
    }

    const BinaryOptions& o_;
    ByteSink& sink_;
    const bool wide_;
    uint64_t pos_ = 0;
    // By element storage: copies of one array share it and compress once.
    std::unordered_map<const std::vector<uint8_t>*, std::vector<uint8_t>> compressed_;
};

// ---- ASCII -------------------------------------------------------------------

template <typename T> void AppendNumber(std::string& out, T v) {
    char buf[64];
    // to_chars ignores the locale and gives floating-point values the shortest text that reads
    // back as the same value.
    auto result = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, result.ptr);
}

template <typename T> T Load(const uint8_t* p) {
    T v;
    // Copying the bytes out avoids reading them through a pointer of another type.
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One element of a scalar or an array, by type code.
void AppendElement(std::string& out, char code, const uint8_t* p) {
    switch (code) {
    case 'Y':
    case 'h':
        AppendNumber(out, Load<int16_t>(p));
        break;
    case 'I':
    case 'i':
        AppendNumber(out, Load<int32_t>(p));
        break;
    case 'L':
    case 'l':
        AppendNumber(out, Load<int64_t>(p));
        break;
    case 'F':
    case 'f':
        AppendNumber(out, Load<float>(p));
        break;
    case 'D':
    case 'd':
        AppendNumber(out, Load<double>(p));
        break;
    default:
        // One-byte values print as numbers from 0 to 255, so a true Bool reads 1.
        AppendNumber(out, static_cast<unsigned>(*p));
        break;
    }
}

// Packs three bytes into 24 bits and cuts these into four 6-bit digits, with '=' for digits that
// have no input. The single byte 0x4D gives 19 and 16, thus "TQ==".
std::string Base64(const std::vector<uint8_t>& in) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        const uint32_t n = (uint32_t(in[i]) << 16) | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0) |
                           (i + 2 < in.size() ? uint32_t(in[i + 2]) : 0);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < in.size() ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < in.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

// The text a binary string reads as: "name\0\x01class" is "class::name", and
// any other NUL ends the string.
std::string StringText(const std::vector<uint8_t>& bytes) {
    const std::string s(bytes.begin(), bytes.end());
    const size_t nul = s.find('\0');
    if (nul == std::string::npos)
        return s;
    // The parts swap places: the name before the NUL goes behind the class. The test of nul + 1
    // guards a string that ends with its NUL.
    if (nul + 1 < s.size() && s[nul + 1] == '\x01')
        return s.substr(nul + 2) + "::" + s.substr(0, nul);
    return s.substr(0, nul);
}

// A quote or a line break inside the text would end the string or the line early, so these become
// entities. Other characters pass unchanged, '&' included.
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"')
            out += "&quot;";
        else if (c == '\n')
            out += "&lf;";
        else if (c == '\r')
            out += "&cr;";
        else
            out += c;
    }
    return out + "\"";
}

std::string AsciiValue(const Value& v) {
    std::string out;
    switch (v.kind) {
    case Value::Kind::Scalar:
        // Text set on the value wins over its number: Char('Y') prints Y rather than 89.
        if (!v.asciiText.empty())
            return v.asciiText;
        AppendElement(out, v.code, Data(v).data());
        return out;
    case Value::Kind::Blob:
        // Raw data becomes Base64 text, since its bytes could not stand inside a quoted string.
        return v.code == 'R' ? Quote(Base64(Data(v))) : Quote(StringText(Data(v)));
    case Value::Kind::Array:
        out = "*";
        // Gives just the count, as in "*3"; WriteAsciiRecord puts the elements into the record's
        // block.
        AppendNumber(out, v.countOverride.value_or(static_cast<uint32_t>(v.ElementCount())));
        return out;
    case Value::Kind::Custom:
        // The payload is taken as finished text, without quotes or escapes.
        return std::string(Data(v).begin(), Data(v).end());
    }
    return out;
}

// Writes "name: values" and, where needed, a block in braces, one tab deeper per level. A null
// record has no text form and is skipped.
void WriteAsciiRecord(std::string& out, const Record& r, int depth) {
    if (r.IsNull())
        return;
    const std::string indent(depth, '\t');
    const Value* array = nullptr;
    out += indent + r.name + ":";
    for (size_t i = 0; i < r.values.size(); ++i) {
        out += i == 0 ? " " : ", ";
        out += AsciiValue(r.values[i]);
        // Remembers the first array; its elements fill the "a:" line of the block.
        if (!array && r.values[i].kind == Value::Kind::Array)
            array = &r.values[i];
    }
    // An array, a child or an explicit childBlock opens braces. Unlike in binary, childBlock false
    // does not remove them from a record with children.
    if (!array && r.children.empty() && !r.childBlock.value_or(false)) {
        out += "\n";
        return;
    }
    out += " {\n";
    if (array) {
        out += indent + "\ta: ";
        const size_t size = array->ElementSize();
        for (size_t i = 0; i < array->ElementCount(); ++i) {
            if (i)
                out += ',';
            // Steps over the stored elements, not the stated count, so an overridden count leaves
            // the list as it is.
            AppendElement(out, array->code, Data(*array).data() + i * size);
        }
        out += "\n";
    }
    for (const Record& c : r.children)
        WriteAsciiRecord(out, c, depth + 1);
    out += indent + "}\n";
}

// ---- temporary folder ----------------------------------------------------------

// Paths are UTF-8 text; std::filesystem takes them as such through u8path
// (on Windows the narrow functions would read them in the ANSI code page).
std::filesystem::path FsPath(const std::string& utf8) { return std::filesystem::u8path(utf8); }

class TempFolder {
public:
    TempFolder() : owner_(testsupport::CurrentProcessId()) {
        const std::string base = platform::GetTemporaryDirectory();
        if (base.empty())
            throw std::runtime_error("the system names no temporary folder");
        const std::string stem = base + "ondrel-fixtures-" + std::to_string(owner_) + "-";
        // The process id keeps running processes apart; the number skips
        // folders that an earlier process of the same id left behind.
        for (unsigned n = 0; n < 10000; ++n) {
            std::error_code ec;
            // A folder that already exists gives false without an error, and the next number is
            // tried; a real error ends the search, as further numbers would hardly help.
            if (std::filesystem::create_directory(FsPath(stem + std::to_string(n)), ec)) {
                path_ = stem + std::to_string(n) + "/";
                return;
            }
            if (ec)
                break;
        }
        throw std::runtime_error("cannot create a temporary folder under " + base);
    }
    ~TempFolder() {
        // A forked child that exits normally must not remove its parent's files.
        if (testsupport::CurrentProcessId() == owner_) {
            std::error_code ec;
            // The overload with an error code reports a failed removal there instead of throwing
            // from the destructor.
            std::filesystem::remove_all(FsPath(path_), ec);
        }
    }
    const std::string& Path() const { return path_; }

private:
    unsigned long owner_;
    std::string path_;
};

std::string WriteTempBytes(const std::string& name, const char* p, size_t n) {
    const std::string path = TempDir() + name;
    std::error_code ec;
    // The name may contain subfolders, which are made here. A failure shows up when the file
    // cannot be opened.
    std::filesystem::create_directories(FsPath(path).parent_path(), ec);
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(p, static_cast<std::streamsize>(n));
    // Closing before the test flushes the buffer, so a late write failure is caught as well.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

} // namespace

// ---- Value ---------------------------------------------------------------------

Value Value::Bool(bool v) { return MakeScalar<uint8_t>('C', v ? 1 : 0); }
// Binary output stores the character's byte; ASCII output shows the character itself.
Value Value::Char(char v) {
    Value out = MakeScalar('C', v);
    out.asciiText = std::string(1, v);
    return out;
}
Value Value::Byte(uint8_t v) { return MakeScalar('Z', v); }
Value Value::I16(int16_t v) { return MakeScalar('Y', v); }
Value Value::I32(int32_t v) { return MakeScalar('I', v); }
Value Value::I64(int64_t v) { return MakeScalar('L', v); }
Value Value::F32(float v) { return MakeScalar('F', v); }
Value Value::F64(double v) { return MakeScalar('D', v); }

Value Value::String(std::string v) {
    Value out;
    out.kind = Kind::Blob;
    out.code = 'S';
    out.data = BytesOf(v.data(), v.size());
    return out;
}

Value Value::NameClass(const std::string& name, const std::string& cls) {
    // The explicit length 2 is needed because the separator begins with a NUL, where a plain C
    // string would end. NameClass("Cube", "Model") reads as "Model::Cube" in ASCII.
    return String(name + std::string("\0\x01", 2) + cls);
}

Value Value::Raw(std::vector<uint8_t> v) {
    Value out;
    out.kind = Kind::Blob;
    out.code = 'R';
    out.data = std::make_shared<const std::vector<uint8_t>>(std::move(v));
    return out;
}

Value Value::ArrayBool(std::vector<uint8_t> v, ArrayEncoding e) { return MakeArray('b', v, e); }
Value Value::ArrayByte(std::vector<uint8_t> v, ArrayEncoding e) { return MakeArray('c', v, e); }
Value Value::ArrayI16(std::vector<int16_t> v, ArrayEncoding e) { return MakeArray('h', v, e); }
Value Value::ArrayI32(std::vector<int32_t> v, ArrayEncoding e) { return MakeArray('i', v, e); }
Value Value::ArrayI64(std::vector<int64_t> v, ArrayEncoding e) { return MakeArray('l', v, e); }
Value Value::ArrayF32(std::vector<float> v, ArrayEncoding e) { return MakeArray('f', v, e); }
Value Value::ArrayF64(std::vector<double> v, ArrayEncoding e) { return MakeArray('d', v, e); }

// Carries any type code with any bytes, for values that the other makers cannot express.
Value Value::Custom(char code, std::vector<uint8_t> payload) {
    Value out;
    out.kind = Kind::Custom;
    out.code = code;
    out.data = std::make_shared<const std::vector<uint8_t>>(std::move(payload));
    return out;
}

// Returns a changed copy that shares its elements with the original, which keeps its own stated
// count.
Value Value::WithCount(uint32_t count) const {
    Value out = *this;
    out.countOverride = count;
    return out;
}

Value Value::WithEncodingValue(uint32_t encoding) const {
    Value out = *this;
    out.encodingOverride = encoding;
    return out;
}

Value Value::WithByteLength(uint32_t byteLength) const {
    Value out = *this;
    out.byteLengthOverride = byteLength;
    return out;
}

Value Value::WithTrailingBytes(std::vector<uint8_t> bytes) const {
    Value out = *this;
    out.trailing = std::move(bytes);
    return out;
}

// Blobs and custom values count in bytes whatever their code, which also keeps the division in
// ElementCount away from zero.
size_t Value::ElementSize() const { return kind == Kind::Scalar || kind == Kind::Array ? CodeSize(code) : 1; }

size_t Value::ElementCount() const { return data ? data->size() / ElementSize() : 0; }

// ---- Record --------------------------------------------------------------------

Record Record::Null() {
    Record r;
    // A stated end offset of 0 on an otherwise empty record makes the binary header all zeros, the
    // same bytes as a terminator.
    r.endOffset = 0;
    return r;
}

bool Record::IsNull() const {
    // An unset end offset does not equal 0, so a merely empty record is not null.
    return endOffset == uint64_t{0} && name.empty() && values.empty() && children.empty();
}

// ---- writers -------------------------------------------------------------------

std::vector<uint8_t> WriteBinaryFbx(const std::vector<Record>& top, const BinaryOptions& options) {
    std::vector<uint8_t> out;
    VectorSink sink(out);
    // The writer fills `out` through the sink's reference.
    BinaryWriter(options, sink).WriteFile(top);
    return out;
}

bool WriteBinaryFbxFile(const std::string& path, const std::vector<Record>& top,
                        const BinaryOptions& options) {
    FileSink sink(path);
    BinaryWriter(options, sink).WriteFile(top);
    // False when opening, writing or the final flush failed; a partial file may remain.
    return sink.Close();
}

std::string WriteAsciiFbx(const std::vector<Record>& top, const AsciiOptions& options) {
    std::string out = options.firstLine;
    if (out.empty()) {
        const uint32_t v = options.version;
        // Splits the version into thousands, hundreds and the rest: 7400 gives 7.4.0 and 7750
        // gives 7.7.50.
        out = "; FBX " + std::to_string(v / 1000) + "." + std::to_string(v % 1000 / 100) + "." +
              std::to_string(v % 100) + " project file";
    }
    out += "\n";
    for (const Record& r : top)
        WriteAsciiRecord(out, r, 0);
    return out;
}

Record HeaderExtension(uint32_t version) {
    return Record{"FBXHeaderExtension",
                  {},
                  {{"FBXHeaderVersion", {Value::I32(1003)}},
                   {"FBXVersion", {Value::I32(static_cast<int32_t>(version))}}}};
}

// Fixed values, so repeated runs produce the same bytes. The id climbs from 0x28 in steps of 7 to
// 0x91 and stays within a byte.
std::vector<Record> IdentityRecords() {
    std::vector<uint8_t> id(16);
    for (size_t i = 0; i < id.size(); ++i)
        id[i] = static_cast<uint8_t>(0x28 + 7 * i);
    return {{"FileId", {Value::Raw(id)}}, {"CreationTime", {Value::String("1970-01-01 10:00:00:000")}}};
}

std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& bytes, int level) {
    // compressBound gives the worst case; compress2 then lowers `size` to the bytes used, and the
    // buffer is cut to that.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), level) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

std::string TempDir() {
    // Created on the first call and removed when the process exits normally, so returned paths
    // hold for the whole run.
    static const TempFolder folder;
    return folder.Path();
}

std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    return WriteTempBytes(name, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string WriteTempFile(const std::string& name, const std::string& text) {
    return WriteTempBytes(name, text.data(), text.size());
}

const char* Name(Encoding encoding) { return encoding == Encoding::Binary ? "binary" : "ascii"; }

std::string WriteTempFbx(const std::string& name, const std::vector<Record>& top, uint32_t version,
                         Encoding encoding, std::vector<Section> extensionSections) {
    // The ASCII form has no sections, so extensionSections is ignored here.
    if (encoding == Encoding::Ascii) {
        AsciiOptions options;
        options.version = version;
        return WriteTempFile(name, WriteAsciiFbx(top, options));
    }
    BinaryOptions options;
    options.version = version;
    options.extensionSections = std::move(extensionSections);
    return WriteTempFile(name, WriteBinaryFbx(top, options));
}

// The header extension is put first and binaryOnly directly after it; ASCII files go without those
// records. The counter keeps names apart within the process: stem "cube" gives "cube_1_bin.fbx" on
// the first call.
std::string WriteNumberedFbx(const std::string& stem, std::vector<Record> top, Encoding encoding,
                             uint32_t version, const std::vector<Record>& binaryOnly,
                             std::vector<Section> extensionSections) {
    static int counter = 0;
    top.insert(top.begin(), HeaderExtension(version));
    if (encoding == Encoding::Binary)
        top.insert(top.begin() + 1, binaryOnly.begin(), binaryOnly.end());
    const std::string name =
        stem + "_" + std::to_string(++counter) + (encoding == Encoding::Binary ? "_bin.fbx" : "_ascii.fbx");
    return WriteTempFbx(name, top, version, encoding, std::move(extensionSections));
}

Record Properties70(std::vector<Record> entries) {
    Record block{"Properties70", {}, std::move(entries)};
    // Keeps the block even without entries: a terminator in binary, empty braces in ASCII.
    block.childBlock = true;
    return block;
}

std::vector<Value> Doubles(const std::vector<double>& values) {
    std::vector<Value> out;
    for (double v : values)
        out.push_back(Value::F64(v));
    return out;
}

std::vector<Value> Ints(const std::vector<int32_t>& values) {
    std::vector<Value> out;
    for (int32_t v : values)
        out.push_back(Value::I32(v));
    return out;
}

} // namespace fbxtest
