// Crafted files that once cost time or memory out of proportion to their
// size, or left the parser in a half-built state. The sizes are chosen so
// that a quadratic step would run for minutes where a linear one takes
// milliseconds; the results show that each file was read in full.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fbx/fileio/field_instance.h"
#include "tests/fileio/fileio_helpers.h"
#include "tests/support/bytes_stream.h"

using fbxtest::ArrayEncoding;
using fbxtest::BinaryOptions;
using fbxtest::Record;
using fbxtest::Value;
using fileiotest::OpenMain;
using fileiotest::Parser;
using fileiotest::TryOpenMain;

namespace {

const char kHeader[] = "; FBX 7.4.0 project file\n";

uint32_t LoadU32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

void StoreU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

using fileiotest::Texts;

} // namespace

// A child block that fails to load is left at once: the parser stays at the
// level of the record that holds it, so its siblings and the records after it
// still read, and entering it again fails again.
TEST(HostileFiles, AFailedBlockLeavesTheParserAtItsRecordsLevel) {
    const Record bad{"Bad",
                     {Value::I32(7), Value::Custom('S', {0xFF, 0xFF, 0x00, 0x00, 'a'}), Value::I32(9)}};
    for (uint32_t version : {7400u, 7500u}) {
        BinaryOptions options;
        options.version = version;
        auto p = OpenMain(fileiotest::WriteBinary(
            {{"Outer", {}, {{"Good", {Value::I32(1)}}, bad}}, {"After", {Value::I32(5)}}}, options));
        ASSERT_TRUE(p->io.FieldReadBegin("Outer"));
        EXPECT_FALSE(p->io.FieldReadBlockBegin());
        EXPECT_EQ(p->status.code, 7);
        // Nothing of the failed block is current.
        EXPECT_FALSE(p->io.FieldReadBegin("Bad")) << version;
        EXPECT_EQ(p->io.FieldReadIByName("Good", -1), -1) << version;
        // Leaving a block that was never entered does not leave the top level.
        p->io.FieldReadBlockEnd();
        p->io.FieldReadEnd();
        EXPECT_EQ(p->io.FieldReadIByName("After", -1), 5) << version;
        ASSERT_TRUE(p->io.FieldReadBeginIndex("Outer", 0));
        EXPECT_FALSE(p->io.FieldReadBlockBegin()) << version;
        ASSERT_TRUE(p->io.FieldReadBeginIndex("After", 0)) << version;
        EXPECT_EQ(p->io.FieldReadI(), 5) << version;
    }
}

// A property list that does not index leaves its instance with no values,
// also when it held values before: none of its getters reaches past the list.
TEST(HostileFiles, AListThatFailsToIndexHoldsNoValues) {
    const std::vector<uint8_t> good = {'I', 7, 0, 0, 0};
    struct Case {
        const char* what;
        uint32_t count;
        std::vector<uint8_t> list; // after one good 'I' property
    };
    const Case cases[] = {
        {"a string longer than the list", 3, {'S', 0xFF, 0xFF, 0, 0, 'a', 'I', 9, 0, 0, 0}},
        {"a string cut in its length", 2, {'S', 1, 0}},
        {"an unknown code", 3, {0x51, 'I', 9, 0, 0, 0}},
        {"more properties than the list holds", 3, {'I', 9, 0, 0, 0}},
        {"an array payload past the list", 2, {'i', 1, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 1, 2}},
        {"a count beyond two bytes a property", 0x7FFFFFFF, {'I', 9, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> list = good;
        list.insert(list.end(), c.list.begin(), c.list.end());
        fbx::FbxIOValueStore store;
        fbx::FbxIOFieldInstance instance;
        ASSERT_TRUE(instance.IndexBinaryProperties(1, 5, good.data(), false, false, store)) << c.what;
        ASSERT_EQ(instance.GetValueCount(), 1) << c.what;
        EXPECT_FALSE(instance.IndexBinaryProperties(c.count, static_cast<uint32_t>(list.size()), list.data(),
                                                    false, false, store))
            << c.what;
        EXPECT_EQ(instance.GetValueCount(), 0) << c.what;
        EXPECT_EQ(store.offsets.size(), 1u) << c.what << ": the failed list leaves no offsets";
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(instance.GetInt(i, false), 0u) << c.what << " value " << i;
            EXPECT_EQ(instance.GetValueType(i), 'S') << c.what << " value " << i;
            EXPECT_STREQ(instance.GetString(i, false), "") << c.what << " value " << i;
        }
    }
}

// Blanks between words once sent the colon look-ahead over the rest of the line each time.
TEST(HostileFiles, ALongLineOfWordsIsCutInOnePass) {
    const size_t words = 500000;
    std::string line;
    line.reserve(words * 2);
    for (size_t i = 0; i < words; ++i)
        line += i + 1 < words ? "w " : "z";
    for (const char* end : {"\n", ""}) {
        auto p = OpenMain(fileiotest::WriteText(kHeader + std::string("Words: ") + line + end));
        ASSERT_TRUE(p->io.FieldReadBegin("Words"));
        ASSERT_EQ(p->io.FieldReadGetCount(), static_cast<int>(words)) << "end '" << end << "'";
        EXPECT_STREQ(p->io.FieldReadS(), "w");
        const std::vector<std::string> texts = Texts(*p, "Words");
        EXPECT_EQ(texts.back(), "z");
    }
}

// The same in an array body converted straight from the file's bytes: the
// look for a ':' after each blank-ended value once ran to the line's end.
TEST(HostileFiles, ALongLineOfArrayValuesIsReadInOnePass) {
    // Lines of comma-ended values first, so that the bytes are read in
    // chunks large enough to hold the long line whole.
    const int filler = 1100000, values = 300000;
    std::string body;
    body.reserve((filler + values) * 2 + 64);
    for (int i = 0; i < filler; ++i)
        body += i % 1000 == 999 ? "1,\n" : "1,";
    for (int i = 0; i < values; ++i)
        body += i + 1 < values ? "1 " : "2";
    auto p = OpenMain(fileiotest::WriteText(kHeader + std::string("A: *") + std::to_string(filler + values) +
                                            " {\n a: " + body + "\n}\n"));
    ASSERT_TRUE(p->io.FieldReadBegin("A"));
    int count = 0;
    const int* ints = p->io.FieldReadArrayI(count);
    ASSERT_EQ(count, filler + values);
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[filler + values - 1], 2);
}

// Lines ended by a carriage return alone are cut in one pass over the
// chunks they are read in, and a line of many megabytes is read whole.
TEST(HostileFiles, CarriageReturnLinesAndHugeLinesAreReadInOnePass) {
    std::string body;
    const int lines = 400000;
    for (int i = 0; i < lines; ++i)
        body += "A: " + std::to_string(i) + "\r";
    auto p = OpenMain(fileiotest::WriteText(kHeader + body));
    EXPECT_EQ(p->io.FieldGetCount("A"), lines);

    const std::string huge(24 << 20, '7');
    auto q = OpenMain(fileiotest::WriteText(kHeader + std::string("B: ") + huge + "\nC: 1\n"));
    ASSERT_TRUE(q->io.FieldReadBegin("B"));
    EXPECT_EQ(std::strlen(q->io.FieldReadS()), huge.size());
    EXPECT_EQ(q->io.FieldReadIByName("C"), 1);
}

// Each escape once rebuilt the whole value.
TEST(HostileFiles, ManyEscapesAreReplacedInOnePass) {
    const size_t escapes = 1000000;
    std::string body = "Q: \"";
    for (size_t i = 0; i < escapes; ++i)
        body += i % 3 == 0 ? "&quot;" : i % 3 == 1 ? "&lf;" : "x&cr;";
    body += "\"\n";
    auto p = OpenMain(fileiotest::WriteText(kHeader + body));
    const std::vector<std::string> texts = Texts(*p, "Q");
    ASSERT_EQ(texts.size(), 1u);
    std::string expected;
    for (size_t i = 0; i < escapes; ++i)
        expected += i % 3 == 0 ? "\"" : i % 3 == 1 ? "\n" : "x\r";
    EXPECT_EQ(texts[0], expected);
}

// Sections found walking back from the end were each inserted at the front.
TEST(HostileFiles, ManySectionsAreFoundInOnePass) {
    const int sections = 100000;
    BinaryOptions options;
    options.extensionSections.resize(sections);
    for (int i = 0; i < sections; ++i) {
        options.extensionSections[static_cast<size_t>(i)].footerVersion =
            static_cast<uint32_t>(7000 + i % 500);
        options.extensionSections[static_cast<size_t>(i)].footerId.clear();
    }
    Parser p;
    ASSERT_TRUE(p.io.ProjectOpen(fileiotest::WriteBinary({{"A"}}, options).c_str()));
    ASSERT_EQ(p.io.ProjectGetExtensionSectionCount(), sections);
    for (int i : {0, 1, 777, sections - 1})
        EXPECT_EQ(p.io.ProjectGetSectionVersion(i + 1), 7000 + i % 500) << i;
}

// Sections lie after section 0 and hold their null record before their
// footer; footers that say otherwise end the walk.
TEST(HostileFiles, SectionsAreBoundedByWhatTheFileHolds) {
    BinaryOptions options;
    options.extensionSections = {fbxtest::Section{{{"Ext", {Value::I32(1)}}}, 7300}};
    std::vector<Record> top = fbxtest::IdentityRecords();
    top.push_back({"A"});
    const std::vector<uint8_t> good = fbxtest::WriteBinaryFbx(top, options);
    const size_t footer = good.size() - 144; // the extension's footer
    const uint32_t back = LoadU32(good, footer);
    struct Case {
        const char* what;
        uint32_t backOffset;
        int extensions;
    };
    const Case cases[] = {
        {"as written", back, 1},
        {"a start inside the file header", static_cast<uint32_t>(footer - 10), 0},
        {"no room for the null record", 5, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        StoreU32(bytes, footer, c.backOffset);
        Parser p;
        ASSERT_TRUE(p.io.ProjectOpen(fileiotest::WriteBytes(bytes).c_str())) << c.what;
        EXPECT_EQ(p.io.ProjectGetExtensionSectionCount(), c.extensions) << c.what;
        EXPECT_TRUE(p.io.ProjectOpenMainSection()) << c.what;
    }
}

// Arrays of zeros inflate a thousandfold; a record's arrays go when the
// reader ends it, and what a file can hold at once, and decode in all, is
// bounded by its size.
TEST(HostileFiles, DecodedArraysAreBoundedAndReleased) {
    const int records = 64;
    const std::vector<int32_t> zeros(1 << 20, 0);
    std::vector<Record> top;
    for (int i = 0; i < records; ++i)
        top.push_back({"Z", {Value::ArrayI32(zeros, ArrayEncoding::Zlib)}});
    const std::string path = fileiotest::WriteBinary(top);

    // Ended one by one, one array is alive at a time, and the arrays read
    // until what they decode in all reaches the bound; the status tells
    // which array was left out.
    {
        auto p = OpenMain(path);
        const uint64_t limit = p->io.GetDecodedBytesLimit();
        int read = 0;
        while (p->io.FieldReadBegin("Z")) {
            int count = 0;
            p->io.FieldReadArrayI(count);
            read += count == static_cast<int>(zeros.size());
            p->io.FieldReadEnd();
        }
        EXPECT_EQ(static_cast<uint64_t>(read), limit / (zeros.size() * 4));
        EXPECT_EQ(p->io.GetDecodedBytesPeak(), zeros.size() * 4);
        EXPECT_LE(p->io.GetDecodedBytesSpent(), limit);
        EXPECT_EQ(p->status.GetCode(), 1);
        EXPECT_NE(std::string(p->status.GetErrorString()).find("array \"Z\""), std::string::npos)
            << p->status.GetErrorString();
    }
    // Kept, they stop at the bound: the file is far smaller than its arrays.
    {
        auto p = OpenMain(path);
        const uint64_t limit = p->io.GetDecodedBytesLimit();
        EXPECT_LT(limit, uint64_t(records) * zeros.size() * 4);
        int read = 0;
        for (int i = 0; i < records; ++i) {
            ASSERT_TRUE(p->io.FieldReadBeginIndex("Z", i));
            int count = 0;
            p->io.FieldReadArrayI(count);
            read += count != 0;
        }
        EXPECT_EQ(static_cast<uint64_t>(read), limit / (zeros.size() * 4));
        EXPECT_LE(p->io.GetDecodedBytesPeak(), limit);
    }
}

// The kept block of an array that went counts against the limit with the
// arrays held and serves only an array of a size near its own; every use
// of it counts in what is spent.
TEST(HostileFiles, AKeptBlockCountsAgainstTheLimit) {
    const uint64_t mb = 1u << 20;
    fbx::FbxIODecodeBudget budget(10 * mb);
    uint8_t* block = nullptr;
    uint64_t capacity = 0;
    ASSERT_TRUE(budget.TakeBlock(4 * mb, block, capacity));
    ASSERT_EQ(block, nullptr); // nothing kept yet: the caller allocates
    block = new uint8_t[4 * mb];
    budget.Give(4 * mb);
    ASSERT_TRUE(budget.KeepBlock(block, 4 * mb));
    EXPECT_EQ(budget.GetKept(), 4 * mb);

    uint8_t* reused = nullptr;
    ASSERT_TRUE(budget.TakeBlock(3 * mb, reused, capacity));
    EXPECT_EQ(reused, block);
    EXPECT_EQ(capacity, 4 * mb);
    EXPECT_EQ(budget.GetHeld(), 4 * mb); // counted at its size, not the array's
    EXPECT_EQ(budget.GetKept(), 0u);
    budget.Give(4 * mb);
    ASSERT_TRUE(budget.KeepBlock(reused, 4 * mb));

    uint8_t* small = nullptr;
    ASSERT_TRUE(budget.TakeBlock(mb / 2, small, capacity));
    EXPECT_EQ(small, nullptr) << "a far smaller array takes a block of its own";
    EXPECT_EQ(budget.GetHeld() + budget.GetKept(), 4 * mb + mb / 2);

    EXPECT_EQ(budget.GetSpent(), 4 * mb + 3 * mb + mb / 2);

    // What is spent never passes the limit, kept block or not.
    EXPECT_FALSE(budget.Take(3 * mb));
    EXPECT_FALSE(budget.TakeBlock(3 * mb, reused, capacity));
    EXPECT_EQ(budget.GetKept(), 4 * mb) << "a refused array leaves the kept block";
    EXPECT_TRUE(budget.Take(2 * mb));
    EXPECT_LE(budget.GetSpent(), 10 * mb);
    uint8_t* another = new uint8_t[2 * mb];
    EXPECT_FALSE(budget.KeepBlock(another, 2 * mb)) << "smaller than the kept one";
    delete[] another;
}

// A zlib payload cannot expand beyond about 1032 times its size: a count
// beyond that is refused before anything is allocated for it.
TEST(HostileFiles, AnArrayCountBeyondItsPayloadIsRefusedUnallocated) {
    const std::vector<uint8_t> stream = fbxtest::ZlibCompress(std::vector<uint8_t>(16, 0));
    const Value lying = Value::ArrayI32({}).WithCount(2 << 20).WithEncodingValue(1).WithTrailingBytes(stream);
    auto p = OpenMain(fileiotest::WriteBinary({{"A", {lying}}}));
    ASSERT_TRUE(p->io.FieldReadBegin("A"));
    int count = -1;
    p->io.FieldReadArrayI(count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(p->io.GetDecodedBytesPeak(), 0u);
}

// A record costs a small fixed part and four bytes a value, with no
// allocation of its own.
TEST(HostileFiles, RecordsAreCompact) {
    EXPECT_LE(sizeof(fbx::FbxIOFieldInstance), 64u);
    std::string body;
    for (int i = 0; i < 200000; ++i)
        body += "a: " + std::to_string(i) + "\n";
    auto p = OpenMain(fileiotest::WriteText(kHeader + body));
    EXPECT_EQ(p->io.FieldGetCount("a"), 200000);
    ASSERT_TRUE(p->io.FieldReadBeginIndex("a", 123456));
    EXPECT_EQ(p->io.FieldReadI(), 123456);
}

// Versions are unsigned: a negative one is far beyond what is accepted.
TEST(HostileFiles, NegativeVersionsAreRefused) {
    const Record minusOne{"FBXHeaderExtension", {}, {{"FBXVersion", {Value::I32(-1)}}}};
    fbxtest::AsciiOptions negativeLine;
    negativeLine.firstLine = "; FBX -7.4.0 project file";
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"first line", fileiotest::WriteAscii({{"A"}}, negativeLine)},
        {"binary FBXVersion", fileiotest::WriteBinary({minusOne, {"A"}})},
        {"ASCII FBXVersion", fileiotest::WriteAscii({minusOne, {"A"}})},
    };
    for (const Case& c : cases) {
        Parser p;
        EXPECT_FALSE(p.io.ProjectOpen(c.path.c_str())) << c.what;
        EXPECT_EQ(p.status.code, 6) << c.what;
    }
}

// Text that does not start as an FBX file is refused on its first line,
// without reading the rest.
TEST(HostileFiles, PlainTextIsRefusedAtItsFirstLine) {
    std::string text;
    while (text.size() < (1 << 20))
        text += "plain words and no colon at all\n";
    fbxtest::BytesStream stream(text);
    Parser p;
    EXPECT_FALSE(p.io.ProjectOpenStream(&stream, nullptr));
    EXPECT_EQ(p.status.code, 1);
    EXPECT_EQ(p.status.message, "File is corrupted ");
    EXPECT_LT(stream.BytesRead(), 1024u);
}

// A raw array reaches the reader in place, aligned, without a copy of its own.
TEST(HostileFiles, RawArraysAreHandedOutInPlace) {
    const std::vector<double> values = {1.5, -2.5, 4.0};
    auto p = OpenMain(fileiotest::WriteBinary({{"R", {Value::Raw({1, 2, 3}), Value::ArrayF64(values)}}}));
    ASSERT_TRUE(p->io.FieldReadBegin("R"));
    size_t size = 0;
    const uint8_t* raw = static_cast<const uint8_t*>(p->io.FieldReadR(&size));
    ASSERT_EQ(size, 3u);
    int count = 0;
    const double* array = p->io.FieldReadArrayD(count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(array), raw + 3 + 13); // the bytes of the property list
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array) % alignof(double), 0u);
    EXPECT_EQ(std::vector<double>(array, array + 3), values);
}
