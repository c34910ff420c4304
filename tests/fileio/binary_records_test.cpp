/*
 * Writes small binary files with chosen layouts and checks what the field calls of `FbxIO` make of
 * them. The trees are built from `Record` and `Value`, and some header fields of a record can be
 * set to disagree with its content. A well-formed file must open its main section, reported as
 * section 0, and give its values in order. A contradictory or cut-off layout must report section
 * -1 together with a status. Other tests cover name lookup, conversion between value types, byte
 * order and nesting depth.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fileio/fileio_helpers.h"

using fbxtest::BinaryOptions;
using fbxtest::Record;
using fbxtest::Value;
using fileiotest::OpenMain;

namespace {

BinaryOptions Plain(uint32_t version = 7400, bool bigEndian = false) {
    BinaryOptions options;
    options.version = version;
    options.bigEndian = bigEndian;
    options.footer = false;
    return options;
}

} // namespace

TEST(BinaryRecords, RecordLayoutBy32And64BitHeaders) {
    struct Case {
        uint32_t version;
        int headerWidth;
        uint64_t end;
    };
    // 13 or 25 header bytes, the 7-byte name and 'I' with its 4 bytes.
    const Case cases[] = {{7400, 0, 52}, {7500, 0, 64}, {7700, 64, 64}, {6100, 32, 52}};
    // 27 bytes stand in front of the first record, so its end is 27 + 13 + 7 + 5 = 52 with the
    // 32-bit header and 27 + 25 + 7 + 5 = 64 with the 64-bit one. A headerWidth of 0 leaves the
    // choice to the version, while the last two cases name the width outright.
    for (const Case& c : cases) {
        BinaryOptions options = Plain(c.version);
        options.headerWidth = c.headerWidth;
        const std::vector<uint8_t> bytes = fbxtest::WriteBinaryFbx({{"Version", {Value::I32(232)}}}, options);
        uint64_t end = 0;
        std::memcpy(&end, bytes.data() + 27, c.end == 52 ? 4 : 8);
        ASSERT_EQ(end, c.end) << c.version;

        auto p = OpenMain(fileiotest::WriteBytes(bytes));
        ASSERT_EQ(p->io.ProjectGetCurrentSection(), 0) << p->status.GetErrorString();
        EXPECT_EQ(p->io.FieldReadIByName("Version", 0), 232) << c.version;
        ASSERT_TRUE(p->io.FieldReadBeginIndex("Version", 0));
        EXPECT_FALSE(p->io.FieldReadBlockBegin()); // no children
    }
}

TEST(BinaryRecords, EmptyBlockAndNamelessRecords) {
    auto empty = OpenMain(fileiotest::WriteBinary({}, Plain()));
    ASSERT_EQ(empty->io.ProjectGetCurrentSection(), 0);
    EXPECT_EQ(empty->io.FieldGetNameCount(), 0);

    auto nameless = OpenMain(fileiotest::WriteBinary({{"", {Value::I32(4)}}}, Plain()));
    EXPECT_EQ(nameless->io.FieldReadIByName("", 0), 4);
}

TEST(BinaryRecords, NamesDifferingInCaseShareOneField) {
    auto p = OpenMain(fileiotest::WriteBinary(
        {{"Model", {Value::I32(1)}}, {"model", {Value::I32(2)}}, {"Model", {Value::I32(3)}}, {"Alpha"}},
        Plain()));
    EXPECT_EQ(p->io.FieldGetNameCount(), 2);
    EXPECT_STREQ(p->io.FieldGetName(0), "Alpha"); // sorted order
    EXPECT_EQ(p->io.FieldGetCount("MODEL"), 3);
    // Each call by name moves on to the next record of the field, in file order whatever its
    // spelling, so the loop sees 1, 2 and 3. The call after the loop finds none left and returns
    // its default, -1.
    for (int expected = 1; expected <= 3; ++expected)
        EXPECT_EQ(p->io.FieldReadIByName("mOdEl", 0), expected);
    EXPECT_EQ(p->io.FieldReadIByName("Model", -1), -1);
}

TEST(BinaryRecords, ChildrenAndSkippedPropertyLists) {
    // The bytes of the value 77 are written although the count will say zero, so the reader has to
    // step over them by the length of the list to find Inner.
    Record skipped{"Skipped", {Value::I32(77)}, {{"Inner", {Value::String("in")}}}};
    skipped.propertyCount = 0; // the list is passed over, the children follow it
    Record noNull{"NoNull", {}, {{"Inner", {Value::I32(5)}}}};
    noNull.childBlock = false; // children fill the record without a null record
    auto p = OpenMain(fileiotest::WriteBinary({skipped, noNull}, Plain(7500)));
    ASSERT_EQ(p->io.ProjectGetCurrentSection(), 0) << p->status.GetErrorString();

    ASSERT_TRUE(p->io.FieldReadBegin("Skipped"));
    EXPECT_EQ(p->io.FieldReadGetCount(), 0);
    ASSERT_TRUE(p->io.FieldReadBlockBegin());
    EXPECT_STREQ(p->io.FieldReadCByName("Inner"), "in");
    p->io.FieldReadBlockEnd();
    p->io.FieldReadEnd();

    ASSERT_TRUE(p->io.FieldReadBegin("NoNull"));
    ASSERT_TRUE(p->io.FieldReadBlockBegin());
    EXPECT_EQ(p->io.FieldReadIByName("Inner"), 5);
    p->io.FieldReadBlockEnd();
}

TEST(BinaryRecords, PropertiesAfterAnArrayAndStringForms) {
    // The explicit length keeps all five bytes, where a plain literal would stop at the NUL. Read
    // back as a C string the value ends there too, giving "ab".
    const std::string withNul("ab\0xy", 5);
    auto p = OpenMain(fileiotest::WriteBinary(
        {{"Mixed",
          {Value::ArrayF64({1, 2, 3}), Value::I32(9), Value::NameClass("Sphere", "Geometry"),
           Value::String(withNul), Value::String("")}}},
        Plain()));
    ASSERT_TRUE(p->io.FieldReadBegin("Mixed"));
    int count = 0;
    const double* values = p->io.FieldReadArrayD(count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(values[2], 3.0);
    EXPECT_EQ(p->io.FieldReadI(), 9);
    EXPECT_STREQ(p->io.FieldReadS(), "Geometry::Sphere");
    EXPECT_STREQ(p->io.FieldReadS(), "ab");
    EXPECT_STREQ(p->io.FieldReadS(), "");
    EXPECT_STREQ(p->io.FieldReadS(), ""); // past the last value
    EXPECT_EQ(p->io.FieldReadI(), 0);
}

TEST(BinaryRecords, ScalarsTakeTheWidthOfTheirOwnCode) {
    auto p = OpenMain(
        fileiotest::WriteBinary({{"S",
                                  {Value::I32(-1), Value::I64(5), Value::F64(1e-300), Value::F64(1e-30),
                                   Value::F32(std::ldexp(1.0f, -126)), Value::F32(std::ldexp(1.0f, -125)),
                                   Value::Char('T'), Value::I16(-2), Value::F64(2.5)}}},
                                Plain()));
    ASSERT_TRUE(p->io.FieldReadBegin("S"));
    EXPECT_EQ(p->io.FieldReadLL(), -1); // sign-extended from 4 bytes, not 8 read past them
    EXPECT_EQ(p->io.FieldReadI(), 5);
    EXPECT_EQ(p->io.FieldReadF(), 0.0f);
    EXPECT_EQ(p->io.FieldReadF(), static_cast<float>(1e-30));
    // 2^-126 is the smallest normal float, yet it reads as 0; twice that, 2^-125, comes through
    // unchanged. The cut-off thus includes 2^-126 itself.
    EXPECT_EQ(p->io.FieldReadF(), 0.0f);
    EXPECT_EQ(p->io.FieldReadF(), std::ldexp(1.0f, -125));
    EXPECT_EQ(p->io.FieldReadLL(), 'T'); // one byte at the end of the list
    EXPECT_EQ(p->io.FieldReadI(), -2);
    uint64_t bits;
    const double d = 2.5;
    std::memcpy(&bits, &d, 8);
    // A double read as unsigned is not converted to 2: the result is the low 32 bits of its bit
    // pattern. For 2.5 the pattern is 0x4004000000000000, so the expected value is 0.
    EXPECT_EQ(p->io.FieldReadUI(), static_cast<uint32_t>(bits));
}

TEST(BinaryRecords, BigEndianFilesReadTheSame) {
    const std::vector<Record> top = {
        {"Values",
         {Value::I16(-300), Value::I32(123456), Value::I64(-9876543210LL), Value::F32(1.5f),
          Value::F64(-2.25), Value::String("text"), Value::Raw({1, 2, 3})},
         {{"Child",
           {Value::ArrayF32({1.5f, 2.5f}), Value::ArrayI32({7, 8, 9}, fbxtest::ArrayEncoding::Zlib),
            Value::ArrayByte({1, 2}), Value::ArrayI64({-1, 1 << 20}, fbxtest::ArrayEncoding::Zlib)}}}}};
    for (uint32_t version : {7400u, 7500u}) {
        auto p = OpenMain(fileiotest::WriteBinary(top, Plain(version, true)));
        ASSERT_EQ(p->io.ProjectGetCurrentSection(), 0) << p->status.GetErrorString();
        ASSERT_TRUE(p->io.FieldReadBegin("Values"));
        EXPECT_EQ(p->io.FieldReadSI(), -300);
        EXPECT_EQ(p->io.FieldReadI(), 123456);
        EXPECT_EQ(p->io.FieldReadLL(), -9876543210LL);
        EXPECT_EQ(p->io.FieldReadF(), 1.5f);
        EXPECT_EQ(p->io.FieldReadD(), -2.25);
        EXPECT_STREQ(p->io.FieldReadS(), "text");
        size_t size = 0;
        const uint8_t* raw = static_cast<const uint8_t*>(p->io.FieldReadR(&size));
        ASSERT_EQ(size, 3u);
        EXPECT_EQ(raw[2], 3);
        ASSERT_TRUE(p->io.FieldReadBlockBegin());
        ASSERT_TRUE(p->io.FieldReadBegin("Child"));
        int count = 0;
        const float* floats = p->io.FieldReadArrayF(count);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(floats[1], 2.5f);
        const int* ints = p->io.FieldReadArrayI(count); // zlib: the encoding field is swapped too
        ASSERT_EQ(count, 3);
        EXPECT_EQ(ints[2], 9);
        const uint8_t* bytes = p->io.FieldReadArrayOfByte(count);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(bytes[1], 2);
        const int64_t* longs = p->io.FieldReadArrayLL(count);
        ASSERT_EQ(count, 2);
        // -1 has the same bytes in either order, so it is the second element that shows whether
        // the elements were swapped.
        EXPECT_EQ(longs[0], -1);
        EXPECT_EQ(longs[1], 1 << 20);
    }
}

TEST(BinaryRecords, HostileLayoutsFailCleanly) {
    struct Case {
        const char* what;
        Record record;
    };
    auto lie = [](Record r, auto&& change) {
        change(r);
        return r;
    };
    const Record base{"Rec", {Value::I32(1), Value::String("abc")}, {{"Kid", {Value::I32(2)}}}};
    // With the first record at byte 27, an end of 10 points back into the file header, and 30
    // falls inside the record header, which runs to byte 40 or, in version 7500, to byte 52. A
    // count of 3 is one more than the two values of `base`. The custom string claims 0xFFFF bytes
    // and holds one; the custom array claims 255 bytes of data and holds none.
    const Case cases[] = {
        {"end offset pointing back", lie(base, [](Record& r) { r.endOffset = 10; })},
        {"end offset past the file", lie(base, [](Record& r) { r.endOffset = 1u << 30; })},
        {"end offset inside its own header", lie(base, [](Record& r) { r.endOffset = 30; })},
        {"list longer than the record", lie(base, [](Record& r) { r.propertyListLength = 4000; })},
        {"count larger than the list holds", lie(base, [](Record& r) { r.propertyCount = 0xFFFFFFF; })},
        {"count one too many", lie(base, [](Record& r) { r.propertyCount = 3; })},
        {"unknown type code", Record{"Rec", {Value::Custom('Q', {1, 2, 3, 4})}}},
        {"string length past the list", Record{"Rec", {Value::Custom('S', {0xFF, 0xFF, 0, 0, 'a'})}}},
        {"array length past the list",
         Record{"Rec", {Value::Custom('d', {1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0})}}},
    };
    for (uint32_t version : {7400u, 7500u}) {
        for (const Case& c : cases) {
            auto p = fileiotest::TryOpenMain(
                fileiotest::WriteBinary({c.record, {"After", {Value::I32(3)}}}, Plain(version)));
            EXPECT_EQ(p->io.ProjectGetCurrentSection(), -1) << c.what;
            EXPECT_EQ(p->status.code, 7) << c.what;
            EXPECT_NE(p->status.message.find("File is corrupted"), std::string::npos) << c.what;
        }
    }
}

TEST(BinaryRecords, TruncatedFilesFailCleanly) {
    const std::vector<uint8_t> whole = fbxtest::WriteBinaryFbx(
        {{"Rec", {Value::ArrayF64({1, 2, 3, 4}), Value::String("text")}, {{"Kid", {Value::I32(2)}}}}},
        Plain(7500));
    // The first cut leaves just the 27 bytes in front of the first record, and the loop ends
    // before the full size, so each file lacks at least one byte.
    for (size_t cut = 27; cut < whole.size(); cut += 7) {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + cut);
        auto p = fileiotest::TryOpenMain(fileiotest::WriteBytes(bytes));
        EXPECT_EQ(p->io.ProjectGetCurrentSection(), -1) << cut << " of " << whole.size();
        EXPECT_NE(p->status.code, 0) << cut;
    }
}

TEST(BinaryRecords, NestingDepthIsBounded) {
    // Builds from the inside out: `nested(20)` is one Leaf holding 20, wrapped in 20 Level blocks.
    auto nested = [](int depth) {
        Record leaf{"Leaf", {Value::I32(depth)}};
        for (int i = 0; i < depth; ++i)
            leaf = Record{"Level", {}, {leaf}};
        return leaf;
    };
    auto descend = [](fileiotest::Parser& p) {
        int levels = 0;
        // Counts a level only once its block is entered, and leaves the parser in the innermost
        // block reached, where Leaf is then looked up.
        while (p.io.FieldReadBegin("Level") && p.io.FieldReadBlockBegin())
            ++levels;
        return levels;
    };
    auto shallow = OpenMain(fileiotest::WriteBinary({nested(20)}, Plain()));
    EXPECT_EQ(descend(*shallow), 20);
    EXPECT_EQ(shallow->io.FieldReadIByName("Leaf"), 20);

    auto deep = OpenMain(fileiotest::WriteBinary({nested(400)}, Plain()));
    // The exact limit is not fixed here: 20 levels must pass, 400 must not, and running into the
    // limit must set status 7.
    EXPECT_LT(descend(*deep), 400);
    EXPECT_EQ(deep->status.code, 7);
}

TEST(BinaryRecords, ManyDistinctNamesKeepSortedIndices) {
    std::vector<Record> top;
    // Written from the highest number down, so file order cannot pass for sorted order. Sorting
    // goes by text, which puts N10 before N2.
    for (int i = 4999; i >= 0; --i)
        top.push_back({"N" + std::to_string(i), {Value::I32(i)}});
    auto p = OpenMain(fileiotest::WriteBinary(top, Plain()));
    ASSERT_EQ(p->io.FieldGetNameCount(), 5000);
    // The std::string copies make this a comparison of text; two char pointers would compare
    // addresses.
    for (int i = 1; i < 5000; ++i)
        ASSERT_LT(std::string(p->io.FieldGetName(i - 1)), std::string(p->io.FieldGetName(i)));
    EXPECT_EQ(p->io.FieldReadIByName("n1234", -1), 1234);
    EXPECT_EQ(p->io.FieldReadIByName("N4999", -1), 4999);
}
