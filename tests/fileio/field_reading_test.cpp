/*
 * Writes small files, opens each at its main section and reads the records back through FbxIO,
 * mostly comparing the results with the values written. A record is chosen by name with
 * FieldReadBegin or FieldReadBeginIndex, its values are then taken one after another, and
 * FieldReadEnd lets go of it. The reader keeps its place among the records and within the current
 * one, so many expectations depend on the calls before them. The tests also fix what comes back
 * when a record, a value or the whole file is absent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fileio/fileio_helpers.h"

using fbxtest::Record;
using fbxtest::Value;
using fileiotest::OpenMain;

namespace {

// "Other" stands between the "Take" records, so reading by name has to skip it, and the differing
// strings and numbers show which record was read.
std::vector<Record> Takes() {
    return {{"Take", {Value::String("one"), Value::I32(1)}},
            {"Other", {Value::F64(2.5)}},
            {"Take", {Value::String("two"), Value::I32(2)}},
            {"Take", {Value::String("three"), Value::I32(3)}}};
}

} // namespace

TEST(FieldReading, RecordsOfANameAreReadInFileOrder) {
    for (bool binary : {true, false}) {
        auto p = OpenMain(binary ? fileiotest::WriteBinary(Takes()) : fileiotest::WriteAscii(Takes()));
        fbx::FbxIO& io = p->io;
        const char* expected[] = {"one", "two", "three"};
        for (const char* name : expected) {
            // Counts the records of the name in the whole list, however many have been read
            // already.
            EXPECT_EQ(io.FieldGetCount("Take"), 3);
            ASSERT_TRUE(io.FieldReadBegin("Take"));
            EXPECT_EQ(io.FieldReadGetCount(), 2);
            EXPECT_STREQ(io.FieldReadC(), name);
            // Only the string has been taken; ending the record with its number unread must not
            // disturb the next one.
            EXPECT_EQ(io.FieldReadGetRemain(), 1);
            io.FieldReadEnd();
        }
        EXPECT_FALSE(io.FieldReadBegin("Take"));
        // Indexes start at zero, so 3 is one past the last "Take" and 1 is the second.
        EXPECT_FALSE(io.FieldReadBeginIndex("Take", 3));
        ASSERT_TRUE(io.FieldReadBeginIndex("Take", 1));
        EXPECT_STREQ(io.FieldReadC(), "two");

        // A missing name keeps the current field; defaults come back.
        EXPECT_EQ(io.FieldReadIByName("Version", 100), 100);
        // The 2 comes from the second "Take", whose string was read above: the failed look-up
        // moved neither the record nor the place in it.
        EXPECT_EQ(io.FieldReadI(), 2);
        EXPECT_EQ(io.FieldReadI(), 0); // past the last value
        EXPECT_STREQ(io.FieldReadS(), "");

        // Puts the search back at the start, so "Take" gives "one" again although its three
        // records have been read.
        io.FieldReadResetPosition();
        EXPECT_EQ(io.FieldReadDByName("Other", 0.0), 2.5);
        EXPECT_STREQ(io.FieldReadCByName("Take", "none"), "one");
        EXPECT_STREQ(io.FieldReadCByName("Missing", "none"), "none");
        EXPECT_TRUE(io.FieldReadBoolByName("Missing", true));
    }
}

TEST(FieldReading, NoFieldAnswersNoneValues) {
    auto p = OpenMain(fileiotest::WriteBinary({}));
    fbx::FbxIO& io = p->io;
    ASSERT_EQ(io.ProjectGetCurrentSection(), 0);
    EXPECT_EQ(io.FieldReadGetType(), 'S');
    EXPECT_EQ(io.FieldReadGetCount(), 0);
    // Starts at -1 so that the zero expected below proves the call sets it.
    int count = -1;
    EXPECT_NE(io.FieldReadArrayD(count), nullptr);
    EXPECT_EQ(count, 0);

    double out[3] = {7, 8, 9};
    // With no defaults given, a missing record leaves the caller's values as they were; the call
    // after this one passes defaults, and they replace 7, 8 and 9.
    io.FieldReadDnByName("Missing", out, nullptr, 3);
    EXPECT_EQ(out[0], 7);
    const double defaults[3] = {1, 2, 3};
    io.FieldRead3DByName("Missing", out, defaults);
    EXPECT_EQ(out[2], 3);

    fbx::FbxStatus status;
    // Never opened, so there is no section behind it; the reads and look-ups still have to answer
    // with zero or false.
    fbx::FbxIO closed(status);
    EXPECT_FALSE(closed.FieldReadBegin("A"));
    EXPECT_EQ(closed.FieldReadD(), 0.0);
    EXPECT_EQ(closed.FieldReadT().Get(), 0);
    EXPECT_EQ(closed.FieldGetCount("A"), 0);
    EXPECT_FALSE(closed.FieldReadBlockBegin());
    closed.FieldReadBlockEnd();
}

// Each read takes exactly one value from the line, so the order of the calls must match the order
// of the texts; one read added or removed shifts those after it.
TEST(FieldReading, NumbersFromAsciiTexts) {
    auto p = OpenMain(fileiotest::WriteText("; FBX 7.4.0 project file\n"
                                            "N: -1, 4294967295, -9000000000, 300, 1.5e3, 1e-320, x, 'T'\n"));
    fbx::FbxIO& io = p->io;
    ASSERT_TRUE(io.FieldReadBegin("N"));
    EXPECT_EQ(io.FieldReadI(), -1);
    // The largest 32-bit unsigned value, which a signed int could not hold.
    EXPECT_EQ(io.FieldReadUI(), 4294967295u);
    EXPECT_EQ(io.FieldReadLL(), -9000000000LL);
    // Only the low byte is kept: 300 becomes 44.
    EXPECT_EQ(io.FieldReadUB(), 300 & 0xFF);
    EXPECT_EQ(io.FieldReadF(), 1500.0f);
    EXPECT_EQ(io.FieldReadD(), 0.0); // tiny values flush to zero
    EXPECT_EQ(io.FieldReadI(), 0);   // no digits
    // The quotes belong to the text as this call sees it, so the first character is the quote and
    // not T.
    EXPECT_EQ(io.FieldReadCH(), '\'');
}

TEST(FieldReading, TimesAreTicksOrSeconds) {
    // Ticks in one second, the unit in which FbxTime counts.
    const int64_t second = 46186158000LL;
    struct Case {
        const char* what;
        std::string path;
        int64_t ticks;
    };
    // In an ASCII file of this old version a time is written in seconds: 1.5 becomes 69279237000
    // ticks, while version 7400 writes the ticks themselves.
    fbxtest::AsciiOptions old;
    old.version = 2000;
    const Case cases[] = {
        {"ASCII 7400: ticks", fileiotest::WriteAscii({{"T", {Value::I64(second)}}}), second},
        {"ASCII 2000: seconds", fileiotest::WriteAscii({{"T", {Value::F64(1.5)}}}, old), second * 3 / 2},
        {"binary 'L': ticks", fileiotest::WriteBinary({{"T", {Value::I64(5)}}}), 5},
        {"binary 'D': seconds", fileiotest::WriteBinary({{"T", {Value::F64(2.0)}}}), 2 * second},
    };
    for (const Case& c : cases) {
        auto p = OpenMain(c.path);
        EXPECT_EQ(p->io.FieldReadTByName("T").Get(), c.ticks) << c.what;
    }
    // A span is two times in one record, the start first and then the stop.
    auto span = OpenMain(fileiotest::WriteBinary({{"S", {Value::I64(1), Value::I64(9)}}}));
    const fbx::FbxTimeSpan read = span->io.FieldReadTSByName("S");
    EXPECT_EQ(read.GetStart().Get(), 1);
    EXPECT_EQ(read.GetStop().Get(), 9);
}

TEST(FieldReading, BlocksAreEnteredAndLeft) {
    const std::vector<Record> top = {{"Outer", {}, {{"Inner", {Value::I32(1)}}, {"Inner", {Value::I32(2)}}}},
                                     {"Outer", {}, {{"Inner", {Value::I32(3)}}}}};
    for (bool binary : {true, false}) {
        auto p = OpenMain(binary ? fileiotest::WriteBinary(top) : fileiotest::WriteAscii(top));
        fbx::FbxIO& io = p->io;
        std::vector<int> seen;
        // The inner loop runs until the block has no "Inner" left, which must not use up those of
        // the next "Outer": the first block gives 1 and 2, the second 3.
        while (io.FieldReadBegin("Outer")) {
            ASSERT_TRUE(io.FieldReadBlockBegin());
            while (io.FieldReadBegin("Inner")) {
                seen.push_back(io.FieldReadI());
                io.FieldReadEnd();
            }
            // The block is left before its record is ended, in the reverse order of entering, so
            // that the search for "Outer" goes on at the outer level.
            io.FieldReadBlockEnd();
            io.FieldReadEnd();
        }
        EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
        io.FieldReadBlockEnd(); // at the top level: nothing to leave
        // Still 2, which shows that the extra call left the reader at the top level.
        EXPECT_EQ(io.FieldGetCount("Outer"), 2);
    }
}
