// ASCII array bodies converted straight from a named file's bytes read as
// the block loader reads them: the same values through every array getter
// as a file object of the caller's gives (read the old way, through its
// lines), and the same as the body's own record read value by value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fileio/fileio_helpers.h"

using fileiotest::OpenMain;
using fileiotest::ReadBothWays;

namespace {

// The line break at the end matters, as the first record is appended right behind it.
const char kHeader[] = "; FBX 7.4.0 project file\n";

// The body's only record read value by value with the getter that matches
// each array getter; empty when the body holds no single record of
// `declared` values, as the array getters then give.
std::string ValueByValue(fileiotest::Parser& p, int declared) {
    // Starts again from the first A, so it does not depend on where earlier reads left the cursor.
    // The text returned on failure cannot equal a list of arrays, so the comparison fails visibly.
    if (!p.io.FieldReadBeginIndex("A", 0) || !p.io.FieldReadBlockBegin())
        return "no block";
    std::vector<double> d;
    std::vector<float> f;
    std::vector<int> i;
    std::vector<unsigned int> u;
    std::vector<int64_t> l;
    std::vector<bool> b;
    std::vector<uint8_t> c;
    // If one of these conditions fails, the vectors stay empty and the result lists seven arrays
    // of no values, just as refused arrays are listed.
    const char* name = p.io.FieldGetNameCount() == 1 ? p.io.FieldGetName(0) : nullptr;
    if (name != nullptr && p.io.FieldGetCount(name) == 1 && p.io.FieldReadBegin(name) &&
        p.io.FieldReadGetCount() == declared) {
        // Seven getters read the same value k, and each one consumes it. Before the next getter
        // the record is begun again and k values are skipped: for k = 2, two FieldReadS calls pass
        // values 0 and 1. The cost grows with the square of the count, so this suits short bodies.
        for (int k = 0; k < declared; ++k) {
            d.push_back(p.io.FieldReadD());
            // Each getter moves the cursor on: step back for the next (the
            // record is there, it was just begun).
            (void)p.io.FieldReadBegin(name);
            for (int s = 0; s < k; ++s)
                p.io.FieldReadS();
            f.push_back(p.io.FieldReadF());
            (void)p.io.FieldReadBegin(name);
            for (int s = 0; s < k; ++s)
                p.io.FieldReadS();
            i.push_back(p.io.FieldReadI());
            (void)p.io.FieldReadBegin(name);
            for (int s = 0; s < k; ++s)
                p.io.FieldReadS();
            u.push_back(p.io.FieldReadUI());
            (void)p.io.FieldReadBegin(name);
            for (int s = 0; s < k; ++s)
                p.io.FieldReadS();
            l.push_back(p.io.FieldReadLL());
            (void)p.io.FieldReadBegin(name);
            for (int s = 0; s < k; ++s)
                p.io.FieldReadS();
            b.push_back(p.io.FieldReadBool());
            (void)p.io.FieldReadBegin(name);
            for (int s = 0; s < k; ++s)
                p.io.FieldReadS();
            c.push_back(p.io.FieldReadUB());
            (void)p.io.FieldReadBegin(name);
            // This skip goes one value further than the others, with <= in place of <, and leaves
            // the cursor on value k + 1 for the FieldReadD that opens the next round.
            for (int s = 0; s <= k; ++s)
                p.io.FieldReadS();
        }
    }
    p.io.FieldReadBlockEnd();
    // std::vector<bool> packs its flags and has no data() pointer, so they are copied into bytes,
    // true becoming 1.
    std::vector<uint8_t> flags(b.begin(), b.end());
    using fileiotest::ArrayText;
    // The seven vectors grow together, so the length of one serves for the rest.
    const int n = static_cast<int>(d.size());
    // The labels and their order must stay the same as in the text from ReadArrayEveryWay, because
    // the two are compared as whole strings.
    return " d" + ArrayText(d.data(), n) + " f" + ArrayText(f.data(), n) + " i" + ArrayText(i.data(), n) +
           " u" + ArrayText(u.data(), n) + " l" + ArrayText(l.data(), n) + " b" + ArrayText(flags.data(), n) +
           " c" + ArrayText(c.data(), n);
}

std::string EveryArrayGetter(fileiotest::Parser& p) { return fileiotest::ReadArrayEveryWay(p.io, "A", 0, 0); }

} // namespace

TEST(AsciiArray, BodiesReadAsTheirRecords) {
    struct Case {
        const char* what;
        int declared;
        std::string body; // after "A: *N {"
        bool converts;
    };
    // `converts` says whether the array getters should give values at all. Empty tokens are
    // dropped, so ",1,,2,\n,3," holds three values, and a line break separates values as a comma
    // does. In "1 : 2,3" the 1 becomes the name, which leaves two values where three are declared.
    const Case cases[] = {
        {"one line", 3, "\n\ta: 1,2,3\n}\n", true},
        {"several lines, blanks after breaks", 4, "\n\t\ta: 1,2,\n\t\t3,\n\n 4\n\t}\n", true},
        {"carriage returns", 3, "\r\n\ta: 1,2\r\n3\r}\r\n", true},
        {"on the header's line", 2, "a: 5,6}\n", true},
        {"values before any name", 3, "\n 7,8,9\n}\n", true},
        {"empty tokens and stray colons", 3, "\n a:: ,1,,2,\n,3,\n}\n", true},
        {"blank after a value", 3, "\n a: 1 ,2\t,3  \n}\n", true},
        {"blank-separated values", 3, "\n a: 1 2 3\n}\n", true},
        {"a name with blanks", 2, "\n a b: 1,2\n}\n", true},
        {"a second name after blanks", 2, "\n a: 1 b: 2\n}\n", false},
        {"a name, blanks, a colon", 2, "\n a : 1,2\n}\n", true},
        {"a number as a name before blanks and a colon", 3, "\n 1 : 2,3\n}\n", false},
        {"a second record", 2, "\n a: 1\n b: 2\n}\n", false},
        {"values, then a name", 2, "\n 1\n a: 2\n}\n", false},
        {"fewer values", 3, "\n a: 1,2\n}\n", false},
        {"more values", 1, "\n a: 1,2\n}\n", false},
        {"signs and points", 8, "\n a: +5,-0,.25,5.,-.5,+.5,-7,007\n}\n", true},
        {"exponents and long mantissas", 5,
         "\n a: 1e3,1E-3,0.12345678901234567890,123456789012345678901234567890,9007199254740993\n}\n", true},
        {"out of range and special", 7, "\n a: 1e400,-1e400,1e-400,inf,-INF,nan,infinity\n}\n", true},
        {"integers at the limits", 6,
         "\n a: 2147483647,2147483648,-2147483649,4294967296,99999999999999999999,-1\n}\n", true},
        {"words and partial numbers", 6, "\n a: x,-,1.5x,1..2,1e,0x10\n}\n", true},
        {"a token longer than the scan takes", 2,
         "\n a: " + std::string(100, '1') + ".5," + std::string(70, '9') + "\n}\n", true},
        {"a comment", 3, "\n a: 1,2, ; words\n 3\n}\n", true},
        {"a quoted value", 3, "\n a: 1,\"2\",3\n}\n", true},
        {"an escape in quotes", 2, "\n a: 1,\"2&quot;\"\n}\n", true},
        {"an escape's ';' outside quotes starts a comment", 2, "\n a: 1&quot;,2\n}\n", false},
        {"a nested block", 2, "\n a: 1,2 {\n b: 3\n }\n}\n", true},
        {"a byte above 127", 2, "\n a: 1,\xC3\xA9\n}\n", false},
        {"no closing brace", 2, "\n a: 1,2\n", true},
    };
    for (const Case& c : cases) {
        // The closing brace comes from the body and is not added here, which is what allows a case
        // without one.
        const std::string path =
            fileiotest::WriteText(kHeader + std::string("A: *") + std::to_string(c.declared) + " {" + c.body);
        const fileiotest::BothWays both = ReadBothWays(path);
        EXPECT_TRUE(both.byName == both.byFileObject) << c.what;

        auto p = OpenMain(path);
        ASSERT_TRUE(p->io.FieldReadBegin("A")) << c.what;
        const std::string arrays = EveryArrayGetter(*p);
        EXPECT_EQ(arrays, ValueByValue(*p, c.declared)) << c.what;
        // " d0:" stands in the text when the double getter gave no values. Without this check, two
        // readings that both wrongly refused a body would agree and pass.
        EXPECT_EQ(arrays.find(" d0:") == std::string::npos, c.converts) << c.what;
    }
}

// Bodies long enough to be read in several chunks, with values cut by the
// chunks' borders and separators of every kind.
TEST(AsciiArray, LongBodiesReadAsTheirRecords) {
    std::string body = "\n\t\ta: ";
    const char* const forms[] = {"0.474712", "-0.747562", "12345", "-7", "1.25e-3", "+4", ".5", "-0"};
    const int count = 60000;
    for (int i = 0; i < count; ++i) {
        // The form follows from the index modulo 8, which fixes the values expected below: index 4
        // is 1.25e-3, and the last index, 59999, leaves 7 and is "-0".
        body += forms[i % 8];
        // Breaks of different lengths at intervals of 97 and 89 keep the separators from lining up
        // with the eight forms. Where both intervals meet, as at i = 0, the longer break wins.
        if (i + 1 < count)
            body += i % 97 == 0 ? ",\r\n\t\t" : i % 89 == 0 ? ",\n" : ",";
    }
    body += "\n\t}\n";
    // The short record B behind the long body shows that reading goes on at the right place after
    // it.
    const std::string path = fileiotest::WriteText(kHeader + std::string("A: *") + std::to_string(count) +
                                                   " {" + body + "B: *3 {\n a: 1,2,3\n}\n");
    const fileiotest::BothWays both = ReadBothWays(path);
    EXPECT_TRUE(both.byName == both.byFileObject);

    auto p = OpenMain(path);
    ASSERT_TRUE(p->io.FieldReadBegin("A"));
    int n = 0;
    const double* values = p->io.FieldReadArrayD(n);
    ASSERT_EQ(n, count);
    EXPECT_EQ(values[0], 0.474712);
    EXPECT_EQ(values[count - 1], -0.0);
    // -0.0 compares equal to 0.0, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(values[count - 1]));
    EXPECT_EQ(values[4], 1.25e-3);
    const int* ints = p->io.FieldReadArrayI(n);
    // The array counts as one value of its record. A second getter finds nothing left until
    // FieldReadBegin starts the record again.
    ASSERT_EQ(n, 0) << "the cursor passed the array";
    ASSERT_TRUE(p->io.FieldReadBegin("A"));
    ints = p->io.FieldReadArrayI(n);
    ASSERT_EQ(n, count);
    EXPECT_EQ(ints[2], 12345);
    EXPECT_EQ(ints[3], -7);
    p->io.FieldReadEnd();
    ASSERT_TRUE(p->io.FieldReadBegin("B"));
    values = p->io.FieldReadArrayD(n);
    EXPECT_EQ(std::vector<double>(values, values + n), (std::vector<double>{1, 2, 3}));
}

// Bodies over a megabyte each: every array and block after the first takes
// over the buffers that the one before left, and must read its own values.
TEST(AsciiArray, LargeArraysAndBlocksReadRightOneAfterAnother) {
    // Each value has seven digits and a separator, so 200000 of them make a body of 1600000 bytes.
    const int count = 200000;
    std::string text = kHeader;
    for (int k = 0; k < 3; ++k) {
        text += "A: *" + std::to_string(count) + " {\n\ta: ";
        // The step of 3 with k from 0 to 2 makes the values of the three arrays differ from each
        // other at every index, so leftovers in a reused buffer cannot pass for the right values.
        for (int i = 0; i < count; ++i)
            text += std::to_string(1000000 + i * 3 + k) + (i + 1 < count ? "," : "\n");
        text += "}\n";
    }
    auto p = OpenMain(fileiotest::WriteText(text));
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(p->io.FieldReadBeginIndex("A", k));
        int n = 0;
        const double* values = p->io.FieldReadArrayD(n);
        ASSERT_EQ(n, count);
        // Mismatches are counted and checked once, so a broken array gives one failure and not up
        // to 200000.
        int wrong = 0;
        for (int i = 0; i < count; ++i)
            wrong += values[i] != 1000000 + i * 3 + k;
        EXPECT_EQ(wrong, 0) << "array " << k;

        // The same body is now read as a block, after it was converted as an array, and its values
        // are compared as text.
        ASSERT_TRUE(p->io.FieldReadBlockBegin());
        ASSERT_TRUE(p->io.FieldReadBegin("a"));
        ASSERT_EQ(p->io.FieldReadGetCount(), count);
        wrong = 0;
        for (int i = 0; i < count; ++i)
            wrong += std::to_string(1000000 + i * 3 + k) != p->io.FieldReadS();
        EXPECT_EQ(wrong, 0) << "block " << k;
        // The block is closed before the record that holds it, the reverse of the order in which
        // they were begun.
        p->io.FieldReadBlockEnd();
        p->io.FieldReadEnd();
    }
    EXPECT_LE(p->io.GetDecodedBytesPeak(), p->io.GetDecodedBytesLimit());
}

// Bodies long enough for the threads, holding a brace that the brace count
// passes over (in a comment, in quotes) or none: the values read by name
// are those a file object of the caller's gives.
TEST(AsciiArray, LargeBodiesWithBracesTheCountPassesOverReadAlike) {
    struct Case {
        const char* what;
        const char* middle; // between the two halves of the values
    };
    // Each piece also does the work of the comma between the halves. The comment ends in a line
    // break, without which it would swallow the values after it. The quoted pieces add one value
    // of their own.
    const Case cases[] = {
        {"plain", ","},
        {"a comment holding braces", ", ; } {\n"},
        {"a quoted brace", ",\"}\","},
        {"a quoted brace pair", ",\"{}\","},
    };
    const int half = 150000;
    auto token = [](int i) { return std::to_string(i % 1000) + "." + std::to_string(i % 7); };
    // Converts the very text that was written, so the expected value carries the same rounding and
    // can be compared exactly: token(149999) is "999.3".
    auto value = [&](int i) { return std::strtod(token(i).c_str(), nullptr); };
    for (const Case& c : cases) {
        std::string values;
        for (int i = 0; i < 2 * half; ++i)
            values += (i == half ? std::string(c.middle) : std::string(i == 0 ? "" : ",")) + token(i);
        const bool quoted = std::strchr(c.middle, '"') != nullptr;
        // The quoted brace is a value too, so these bodies declare 300001 values and the others
        // 300000.
        const int declared = 2 * half + (quoted ? 1 : 0);
        const std::string path = fileiotest::WriteText(kHeader + std::string("A: *") + std::to_string(declared) +
                                                       " {\n\ta: " + values + "\n}\nB: *2 {\n a: 1,2\n}\n");
        const fileiotest::BothWays both = ReadBothWays(path);
        EXPECT_TRUE(both.byName == both.byFileObject) << c.what;

        auto p = OpenMain(path);
        ASSERT_TRUE(p->io.FieldReadBegin("A")) << c.what;
        int n = 0;
        const double* read = p->io.FieldReadArrayD(n);
        ASSERT_EQ(n, declared) << c.what;
        const int last = 2 * half - 1;
        EXPECT_EQ(read[0], 0.0) << c.what;
        EXPECT_EQ(read[half - 1], value(half - 1)) << c.what;
        // The quoted value moves the second half up by one, so the last token is found from the
        // declared count: index 300000 with it and 299999 without.
        EXPECT_EQ(read[declared - 1], value(last)) << c.what;
        // Had a brace in the comment or the quotes been counted, A would end at the wrong place
        // and B would not be found or read correctly.
        ASSERT_TRUE(p->io.FieldReadBegin("B")) << c.what;
        const int* after = p->io.FieldReadArrayI(n);
        ASSERT_EQ(n, 2) << c.what;
        EXPECT_EQ(after[1], 2) << c.what;
    }
}
