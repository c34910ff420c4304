// Pins the layout that the fixture writer produces, byte by byte where it matters.
#include "tests/support/fbx_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace fbxtest {
namespace {

using Bytes = std::vector<uint8_t>;

// "34 00 00 00 'Version'" style: hex pairs and quoted text, blanks ignored.
Bytes B(const char* spec) {
    // Turns a readable spec into bytes: "1A 'B'" gives 1A 42. Blanks inside quotes are kept as
    // text, and a quote left open runs to the end of the spec.
    Bytes out;
    for (const char* p = spec; *p;) {
        if (*p == ' ') {
            ++p;
        } else if (*p == '\'') {
            for (++p; *p && *p != '\''; ++p)
                out.push_back(static_cast<uint8_t>(*p));
            if (*p)
                ++p;
        } else {
            // Takes two characters at a time, so blanks may stand between pairs but not inside
            // one. std::stoi throws on text that is not hex.
            out.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
            p += 2;
        }
    }
    return out;
}

Bytes Zeros(size_t n) { return Bytes(n, 0); }

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& b : parts)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Cuts the range short at the end of the data instead of failing, so a test can ask for 1000 bytes
// to get everything that is left. A start past the end gives an empty result, which then shows up
// as a mismatch.
Bytes Slice(const Bytes& b, size_t at, size_t n) {
    if (at > b.size())
        return {};
    return Bytes(b.begin() + at, b.begin() + std::min(b.size(), at + n));
}

// Reads four bytes in either order: 00 00 00 34 is 0x34 when bigEndian is set. The at() calls
// throw if the file is too short.
uint32_t U32(const Bytes& b, size_t at, bool bigEndian) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(b.at(at + i)) << (8 * (bigEndian ? 3 - i : i));
    return v;
}

// A file that cannot be opened reads as empty; MatchesRealFiles relies on this to notice a missing
// corpus.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A headerWidth of 0 leaves the record header width to the version: 32-bit fields for 7400, 64-bit
// for 7500. The footer is off by default, so most tests compare just the header and the records.
BinaryOptions Options(uint32_t version, bool bigEndian, int headerWidth = 0, bool footer = false) {
    BinaryOptions o;
    o.version = version;
    o.bigEndian = bigEndian;
    o.headerWidth = headerWidth;
    o.footer = footer;
    return o;
}

// The first 21 bytes of the file header. Each case adds six more, the byte 1A, the byte order flag
// and the four-byte version, to make 27.
const Bytes kMagic = B("4B 61 79 64 61 72 61 20 46 42 58 20 42 69 6E 61 72 79 20 20 00");

TEST(FbxFixture, FileHeader) {
    struct Case {
        BinaryOptions options;
        Bytes header;
        // The length of the whole file: the header and one null record. A null record is three
        // fields and a name length byte, so 13 bytes with 32-bit fields and 25 with 64-bit ones.
        size_t size;
    };
    BinaryOptions alternate = Options(7100, false);
    alternate.alternateMagic = true;
    // The version follows the file's byte order: 7400 is 0x1CE8, so E8 1C 00 00 in little-endian
    // and 00 00 1C E8 in big-endian. The two cases with a forced width show that it changes the
    // null record but not the header.
    const Case cases[] = {
        {Options(7400, false), Cat({kMagic, B("1A 00 E8 1C 00 00")}), 27 + 13},
        {Options(7400, true), Cat({kMagic, B("1A 01 00 00 1C E8")}), 27 + 13},
        {Options(7500, false), Cat({kMagic, B("1A 00 4C 1D 00 00")}), 27 + 25},
        {Options(7500, false, 32), Cat({kMagic, B("1A 00 4C 1D 00 00")}), 27 + 13},
        {Options(6100, false, 64), Cat({kMagic, B("1A 00 D4 17 00 00")}), 27 + 25},
        {alternate, B("41 75 74 6F 64 65 73 6B 20 46 42 58 20 42 69 6E 61 72 79 20 00 1A 00 BC 1B 00 00"),
         27 + 13},
    };
    for (const Case& c : cases) {
        const Bytes file = WriteBinaryFbx({}, c.options);
        EXPECT_EQ(Slice(file, 0, 27), c.header) << c.options.version;
        // An empty file is the header and the null record that ends the top level.
        EXPECT_EQ(file, Cat({c.header, Zeros(c.size - 27)})) << c.options.version;
    }
}

TEST(FbxFixture, RecordLayout) {
    // Has no children but asks for a child block, which is then written as a lone null record.
    Record leafWithBlock{"Refs"};
    leafWithBlock.childBlock = true;
    struct Case {
        const char* what;
        std::vector<Record> top;
        BinaryOptions options;
        Bytes afterHeader;
    };
    // End offsets count from the start of the file. Here that is 27 for the file header, 13 for
    // the record header, 7 for the name and 5 for the property, 52 or 0x34. The 64-bit record
    // header takes 25 bytes, which gives 64 or 0x40.
    const std::vector<Record> version = {{"Version", {Value::I32(232)}}};
    // B ends at 27 + 14 + 14 + 2 = 57, or 0x39. The null record that closes A's children counts
    // towards A, which ends at 70, or 0x46.
    const std::vector<Record> nested = {{"A", {}, {{"B", {Value::Byte(7)}}}}};
    const Case cases[] = {
        {"32-bit", version, Options(7400, false),
         B("34000000 01000000 05000000 07 'Version' 'I' E8000000  00000000 00000000 00000000 00")},
        {"64-bit", version, Options(7500, false),
         Cat({B("40000000 00000000 01000000 00000000 05000000 00000000 07 'Version' 'I' E8000000"),
              Zeros(25)})},
        {"32-bit big-endian", version, Options(7400, true),
         Cat({B("00000034 00000001 00000005 07 'Version' 'I' 000000E8"), Zeros(13)})},
        {"64-bit big-endian", version, Options(7500, true),
         Cat({B("00000000 00000040 00000000 00000001 00000000 00000005 07 'Version' 'I' 000000E8"),
              Zeros(25)})},
        // Children end with a null record; a record without children has none.
        {"children", nested, Options(7400, false),
         Cat({B("46000000 00000000 00000000 01 'A'  39000000 01000000 02000000 01 'B' 'Z' 07"), Zeros(13),
              Zeros(13)})},
        {"empty block",
         {leafWithBlock},
         Options(7400, false),
         Cat({B("39000000 00000000 00000000 04 'Refs'"), Zeros(13), Zeros(13)})},
        {"null record",
         {Record::Null(), {"X"}},
         Options(7400, false),
         Cat({Zeros(13), B("36000000 00000000 00000000 01 'X'"), Zeros(13)})},
    };
    // Compares everything after the file header, so surplus bytes at the end fail too.
    for (const Case& c : cases)
        EXPECT_EQ(Slice(WriteBinaryFbx(c.top, c.options), 27, 1000), c.afterHeader) << c.what;
}

TEST(FbxFixture, LiesReplaceFieldsWithoutMovingBytes) {
    // True values would be count 2, encoding 0 and byte length 8 in the array, and end offset 62,
    // one property and list length 21 in the record. Each is overridden with a different number,
    // while the two elements are still written in full.
    Record r{"N", {Value::ArrayI32({1, 2}).WithCount(9).WithEncodingValue(2).WithByteLength(3)}};
    r.endOffset = 5;
    r.propertyCount = 4;
    r.propertyListLength = 6;
    const Bytes file = WriteBinaryFbx({r}, Options(7400, false));
    EXPECT_EQ(Slice(file, 27, 1000), Cat({B("05000000 04000000 06000000 01 'N' 'i' 09000000 02000000 03000000"
                                            "01000000 02000000"),
                                          Zeros(13)}));
}

// Reads the array property that starts at `at` and returns its elements as stored.
Bytes ArrayElements(const Bytes& file, size_t at, bool bigEndian, char code, uint32_t count) {
    // An array property is its type code, then count, encoding and byte length of four bytes each,
    // then the payload at offset 13. These checks are EXPECT because the ASSERT macros need a
    // function that returns void.
    EXPECT_EQ(file.at(at), code);
    EXPECT_EQ(U32(file, at + 1, bigEndian), count);
    const uint32_t encoding = U32(file, at + 5, bigEndian);
    const uint32_t length = U32(file, at + 9, bigEndian);
    const Bytes payload = Slice(file, at + 13, length);
    if (encoding == 0)
        return payload;
    EXPECT_EQ(encoding, 1u);
    // Leaves room for elements of up to 8 bytes and a little more. uncompress replaces size with
    // the real length, and the buffer is cut to it afterwards.
    uLongf size = count * 8 + 16;
    Bytes out(size);
    EXPECT_EQ(uncompress(out.data(), &size, payload.data(), static_cast<uLong>(payload.size())), Z_OK);
    out.resize(size);
    return out;
}

TEST(FbxFixture, ZlibArrayInflatesToItsValues) {
    std::vector<int32_t> values(1000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int32_t>(i * i) - 5000;
    // Copied in the host's byte order, so the comparison with the little-endian file counts on a
    // little-endian machine.
    Bytes expected(values.size() * 4);
    std::memcpy(expected.data(), values.data(), expected.size());

    const Bytes file =
        WriteBinaryFbx({{"V", {Value::ArrayI32(values, ArrayEncoding::Zlib)}}}, Options(7400, false));
    // The property starts at 41: file header 27, record header 13 and the one-letter name.
    const size_t at = 27 + 13 + 1;
    EXPECT_EQ(ArrayElements(file, at, false, 'i', 1000), expected);
    // The byte length covers the compressed stream and the record ends right after it.
    EXPECT_LT(U32(file, at + 9, false), 4000u);
    // The first field after the file header is the end offset of the record. It has to equal the
    // end of the payload, 13 bytes of array header and the compressed length past the property's
    // start.
    EXPECT_EQ(U32(file, 27, false), at + 13 + U32(file, at + 9, false));
}

TEST(FbxFixture, BigEndianSwapsNumbersNotBytes) {
    const std::vector<Record> top = {
        {"N",
         {Value::I16(0x0102), Value::F64(1.0), Value::String("ab"), Value::ArrayByte({1, 2}),
          Value::ArrayI32({1, 2}, ArrayEncoding::Zlib)}}};
    const Bytes file = WriteBinaryFbx(top, Options(7400, true));
    const size_t at = 27 + 13 + 1;
    // The lengths are those of the four properties before the zlib array: 1 + 2, 1 + 8, 1 + 4 + 2
    // and 1 + 12 + 2 bytes. The string and the byte array keep their order; only their lengths and
    // counts are swapped.
    EXPECT_EQ(Slice(file, at, 3 + 9 + 7 + 15), B("'Y' 0102  'D' 3FF0000000000000  'S' 00000002 'ab'"
                                                 "'c' 00000002 00000000 00000002 0102"));
    // Inside the zlib stream the elements are big-endian too.
    const size_t zlibAt = at + 3 + 9 + 7 + 15;
    EXPECT_EQ(U32(file, zlibAt + 5, true), 1u);
    EXPECT_EQ(ArrayElements(file, zlibAt, true, 'i', 2), B("00000001 00000002"));
}

// What WalkFooters learns of a section: the file offset where it starts and the version in its
// footer.
struct Footer {
    uint32_t start, version;
};

// Walks the section footers back from the end of the file, as a reader finds them.
std::vector<Footer> WalkFooters(const Bytes& file, bool bigEndian) {
    // The 16 bytes that end a footer; the walk stops where they are missing.
    const Bytes code = B("F8 5A 8C 6A DE F5 D9 7E EC E9 0C E3 75 8F 29 0B");
    std::vector<Footer> found;
    for (size_t end = file.size(); end >= 144;) {
        // A footer is 144 bytes: the distance back to the start of its section, the version, 120
        // zeros and the code. It ends on a 16-byte boundary, so end is rounded down first.
        const size_t f = (end & ~size_t{15}) - 144;
        if (Slice(file, f + 128, 16) != code || Slice(file, f + 8, 120) != Zeros(120))
            break;
        const uint32_t back = U32(file, f, bigEndian);
        // The walk runs from the last section to the first, so inserting at the front leaves the
        // list in file order. A distance of 0 marks section 0, which starts at offset 0.
        found.insert(found.begin(), {back == 0 ? 0 : uint32_t(f - back), U32(file, f + 4, bigEndian)});
        // Section 0 has nothing before it, and a distance larger than f would lead to before the
        // start of the file. Otherwise end shrinks with each step, so the loop finishes.
        if (back == 0 || back > f)
            break;
        end = f - back;
    }
    return found;
}

TEST(FbxFixture, SectionFooters) {
    struct Case {
        BinaryOptions options;
        // Where the null record of the top level ends, which is where the identifier has to start.
        size_t topEnd;
    };
    BinaryOptions sections = Options(7400, false, 0, true);
    // One section with a record and footer version 0, and one with no records and version 7300.
    sections.extensionSections = {{{{"Take", {Value::I32(1)}}}, 0}, {{}, 7300}};
    // Drops the identifier, so the padding starts right after the null record, and gives the
    // footer a version that differs from the file's.
    BinaryOptions noId = Options(7500, true, 0, true);
    noId.footerId.clear();
    noId.footerVersion = 7100;
    const Case cases[] = {
        {Options(7400, false, 0, true), 27 + 13},
        {Options(7500, true, 0, true), 27 + 25},
        {noId, 27 + 25},
        {sections, 27 + 13},
    };
    for (const Case& c : cases) {
        const BinaryOptions& o = c.options;
        const Bytes file = WriteBinaryFbx({}, o);
        SCOPED_TRACE(o.version);
        ASSERT_EQ(file.size() % 16, 0u);
        // The identifier follows the top level's null record; zeros pad to the footer.
        EXPECT_EQ(Slice(file, c.topEnd, o.footerId.size()), o.footerId);
        // The padding is 1 to 16 bytes, never none: an end that is already aligned gets a full 16.
        // Here 40 + 16 = 56 takes 8, and 52 takes 12 with or without the 16-byte identifier.
        const size_t pad = 16 - (c.topEnd + o.footerId.size()) % 16;
        EXPECT_EQ(Slice(file, c.topEnd + o.footerId.size(), pad), Zeros(pad));
        // The first field of the footer of section 0 is its distance back, which is 0.
        EXPECT_EQ(U32(file, c.topEnd + o.footerId.size() + pad, o.bigEndian), 0u);

        const std::vector<Footer> footers = WalkFooters(file, o.bigEndian);
        // ASSERT, because the lines below index footers by section.
        ASSERT_EQ(footers.size(), 1 + o.extensionSections.size());
        EXPECT_EQ(footers[0].start, 0u);
        // The first footer repeats the file's version unless footerVersion is set, as in noId.
        EXPECT_EQ(footers[0].version, o.footerVersion.value_or(o.version));
        // An extension section's version is written as given, so the 0 of the first one stays 0
        // and does not fall back to the file's version.
        for (size_t i = 0; i < o.extensionSections.size(); ++i)
            EXPECT_EQ(footers[i + 1].version, o.extensionSections[i].footerVersion);
    }
    // The first extension section starts right after the footer of section 0.
    const Bytes file = WriteBinaryFbx({}, sections);
    const std::vector<Footer> footers = WalkFooters(file, false);
    ASSERT_EQ(footers.size(), 3u);
    // Header and null record 40, identifier 16, 8 bytes of padding, footer 144.
    EXPECT_EQ(footers[1].start, 208u);
    // Skips the 13-byte record header to reach the name of the section's first record.
    EXPECT_EQ(Slice(file, footers[1].start + 13, 4), B("'Take'"));
}

TEST(FbxFixture, AsciiText) {
    Record empty{"References"};
    empty.childBlock = true;
    // Covers the text rules together: a name and class are joined class first, quotes and line
    // breaks become entities, raw bytes become base64, and WithCount changes the number after the
    // star but not the elements. A record with neither children nor a child block ends at its
    // colon.
    const std::vector<Record> top = {
        {"Model",
         {Value::I64(-5), Value::NameClass("Cube", "Model"), Value::String("say \"hi\"\n")},
         {{"Vertices", {Value::ArrayF64({0.5, -1, 1e-30, 0.1})}},
          {"Edges", {Value::ArrayI32({1, 2}).WithCount(3)}},
          {"Shading", {Value::Char('T'), Value::Bool(true), Value::F32(0.1f), Value::Raw({'F', 'B', 'X'})}},
          {"Lcl Translation", {}}}},
        empty,
    };
    EXPECT_EQ(WriteAsciiFbx(top), "; FBX 7.4.0 project file\n"
                                  "Model: -5, \"Model::Cube\", \"say &quot;hi&quot;&lf;\" {\n"
                                  "\tVertices: *4 {\n"
                                  "\t\ta: 0.5,-1,1e-30,0.1\n"
                                  "\t}\n"
                                  "\tEdges: *3 {\n"
                                  "\t\ta: 1,2\n"
                                  "\t}\n"
                                  "\tShading: T, 1, 0.1, \"RkJY\"\n"
                                  "\tLcl Translation:\n"
                                  "}\n"
                                  "References: {\n"
                                  "}\n");

    struct Case {
        AsciiOptions options;
        const char* firstLine;
    };
    AsciiOptions custom;
    custom.firstLine = "; FBX 7.4 project file";
    // The version digits make up the default line, 6100 giving 6.1.0. A custom line replaces it
    // whole and still gets its line break.
    const Case cases[] = {
        {AsciiOptions{6100, ""}, "; FBX 6.1.0 project file\n"},
        {AsciiOptions{7500, ""}, "; FBX 7.5.0 project file\n"},
        {custom, "; FBX 7.4 project file\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteAsciiFbx({}, c.options), c.firstLine);
}

TEST(FbxFixture, StreamedFileEqualsMemoryAndTempFilesLand) {
    // 300000 doubles are 2.4 MB for each raw array. The values repeat every 977 elements, so the
    // zlib arrays shrink well.
    std::vector<double> big(300000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<double>(i % 977) * 0.25;
    // One value used in all four Geometry records, next to a raw array of the same numbers.
    const Value shared = Value::ArrayF64(big, ArrayEncoding::Zlib);
    std::vector<Record> top = {HeaderExtension(7500)};
    for (int i = 0; i < 4; ++i)
        top.push_back(
            {"Geometry", {Value::I64(i)}, {{"Vertices", {shared}}, {"Raw", {Value::ArrayF64(big)}}}});
    for (bool bigEndian : {false, true}) {
        BinaryOptions o = Options(7500, bigEndian, 0, true);
        // The fastest zlib level, which keeps the test short. Both writers get the same options,
        // as another level could change the bytes.
        o.zlibLevel = 1;
        const std::string path = TempDir() + (bigEndian ? "be.fbx" : "le.fbx");
        ASSERT_TRUE(WriteBinaryFbxFile(path, top, o));
        EXPECT_EQ(ReadFile(path), WriteBinaryFbx(top, o));
    }

    // The name includes a folder, so this also checks that the file lands inside it.
    const std::string text =
        WriteTempFile("scene.fbd/Project.txt", std::string("; FBX 7.4.0 project file\n"));
    EXPECT_EQ(text, TempDir() + "scene.fbd/Project.txt");
    EXPECT_EQ(ReadFile(text), B("'; FBX 7.4.0 project file' 0A"));
    // The byte form has to keep the leading zero, which would end a C string.
    EXPECT_EQ(ReadFile(WriteTempFile("a.fbx", B("00 01 02"))), B("00 01 02"));
}

// The header and the first records of a real file of each layout match what
// the writer produces for the same records.
TEST(FbxFixture, MatchesRealFiles) {
    struct Case {
        const char* file;
        uint32_t version;
        bool bigEndian;
    };
    const Case cases[] = {
        {"blender_279_edge_vertex_7400_binary.fbx", 7400, false},
        {"appa_cube_big_endian_7400_binary.fbx", 7400, true},
        {"appa_nurbs_curve_multiplicity_7500_binary.fbx", 7500, false},
        {"appa_cube_big_endian_7500_binary.fbx", 7500, true},
    };
    for (const Case& c : cases) {
        const Bytes real = ReadFile(std::string(ONDREL_CORPUS_DIR) + "/real/" + c.file);
        // The first file that cannot be read skips the test, so later cases do not run.
        if (real.empty())
            GTEST_SKIP() << "corpus not found";
        const Bytes ours = WriteBinaryFbx({HeaderExtension(c.version)}, Options(c.version, c.bigEndian));
        // The size of a record header: three fields of 8 or 4 bytes and the name length byte.
        const size_t header = c.version >= 7500 ? 25 : 13;
        // The header extension's own end offset differs; its name and first two children do not.
        const size_t children = 27 + header + 18;
        // Two child records: their headers, names of 16 and 10 bytes, and one five-byte property
        // each, 62 bytes in all for 7400. Their end offsets count from the start of the file and
        // still match, since the children start at the same place in both files.
        const size_t length = 2 * header + 16 + 10 + 2 * 5;
        EXPECT_EQ(Slice(ours, 0, 27), Slice(real, 0, 27)) << c.file;
        // Starts at the last byte of the record header, the name length, and so skips the end
        // offset in front of it.
        EXPECT_EQ(Slice(ours, 27 + header - 1, 19), Slice(real, 27 + header - 1, 19)) << c.file;
        EXPECT_EQ(Slice(ours, children, length), Slice(real, children, length)) << c.file;
    }
}

} // namespace
} // namespace fbxtest
