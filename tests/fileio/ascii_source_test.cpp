// A file opened by name is read in raw chunks, its plain array bodies are
// converted straight from those bytes and its large plain blocks are taken
// whole; a file object of the caller's is read line by line through it, as
// every file once was. Both must read the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fileio/fileio_helpers.h"

using fileiotest::ReadBothWays;

namespace {

const char kHeader[] = "; FBX 7.4.0 project file\n";

// A small generator of ASCII files with every feature the loader treats
// apart: line breaks of all three kinds, leading blanks, blank and comment
// lines, quotes holding braces and escapes, nested blocks of all sizes,
// blank-separated values, names with blanks, and array bodies plain or not,
// with the right count or not.
class TextMaker {
public:
    explicit TextMaker(uint32_t seed) : state_(seed * 2654435761u + 1) {}

    std::string File(int records) {
        std::string text = kHeader;
        for (int i = 0; i < records; ++i)
            Record(text, 0);
        return text;
    }

private:
    uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    uint32_t Below(uint32_t n) { return Next() % n; }

    std::string Break() {
        switch (Below(8)) {
        case 0:
            return "\r\n";
        case 1:
            return "\r";
        default:
            return "\n";
        }
    }
    std::string Indent(int depth) {
        std::string blanks(static_cast<size_t>(depth), '\t');
        if (Below(5) == 0)
            blanks += "  ";
        return blanks;
    }
    std::string Number() {
        static const char* const kForms[] = {"0.474712", "-0.747562", "12",         "-7",     "1.5e-3", "+4",
                                             ".25",      "-0",        "1e400",      "inf",    "nan",    "3.",
                                             "x1",       "007",       "2147483648", "-9e-400"};
        return kForms[Below(sizeof kForms / sizeof kForms[0])];
    }
    std::string Value() {
        switch (Below(6)) {
        case 0:
            return "\"q{" + std::to_string(Below(100)) + "};&quot;\"";
        case 1:
            return "word";
        default:
            return Number();
        }
    }

    void Array(std::string& text, int depth, bool big) {
        const int count = big ? 9000 + static_cast<int>(Below(2000)) : 1 + static_cast<int>(Below(12));
        const bool plain = Below(4) != 0;
        int declared = count;
        if (Below(6) == 0)
            declared += Below(2) == 0 ? 1 : -1;
        text += "*" + std::to_string(declared) + " {" + Break() + Indent(depth + 1) + "a: ";
        for (int i = 0; i < count; ++i) {
            text += Number();
            if (i + 1 == count)
                break;
            text += ',';
            if (Below(16) == 0)
                text += Break() + (Below(2) == 0 ? Indent(depth + 1) : "");
            else if (!plain && Below(8) == 0)
                text += " ";
        }
        if (!plain)
            text += Below(2) == 0 ? " ; a comment" : ", \"5\"";
        text += Break() + Indent(depth) + "}" + Break();
    }

    void Record(std::string& text, int depth) {
        text += Indent(depth);
        if (Below(12) == 0)
            text += "; comment {" + Break() + Indent(depth);
        if (Below(10) == 0)
            text += Break();
        text += Below(9) == 0 ? "Lcl Name" : "R" + std::to_string(Below(6));
        text += ": ";
        const uint32_t kind = depth < 4 ? Below(10) : 9;
        if (kind < 2) {
            Array(text, depth, Below(8) == 0);
            return;
        }
        const int values = static_cast<int>(Below(4));
        for (int i = 0; i < values; ++i) {
            text += Value();
            if (i + 1 < values)
                text += Below(5) == 0 ? " " : ", ";
        }
        if (kind < 5) {
            text += " {" + Break();
            const int children = static_cast<int>(Below(depth == 0 ? 40 : 8));
            for (int i = 0; i < children; ++i)
                Record(text, depth + 1);
            text += Indent(depth) + "}" + Break();
            return;
        }
        text += Break();
    }

    uint32_t state_;
};

// The first line where two readings differ, for the failure message.
std::string FirstDifference(const fileiotest::BothWays& both) {
    const std::string& a = both.byName;
    const std::string& b = both.byFileObject;
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const size_t line = a.rfind('\n', i == 0 ? 0 : i - 1);
    const size_t from = line == std::string::npos ? 0 : line + 1;
    return "by name: " + a.substr(from, 120) + "\nby file object: " + b.substr(from, 120);
}

} // namespace

TEST(AsciiSource, GeneratedFilesReadAlikeEitherWay) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        const std::string path = fileiotest::WriteText(TextMaker(seed).File(24));
        const fileiotest::BothWays both = ReadBothWays(path);
        ASSERT_FALSE(both.byName.empty()) << "seed " << seed;
        EXPECT_TRUE(both.byName == both.byFileObject) << "seed " << seed << "\n" << FirstDifference(both);
    }
}

// Line breaks that fall on the border of a chunk; chunks start 16 KB long
// from where a block's text starts. Inside a nested block the lines that
// hold no quote, brace or semicolon are passed over whole, up to the line
// of the first one.
TEST(AsciiSource, LineBreaksOnChunkBordersReadAlike) {
    const size_t firstChunkEnd = 16384;
    for (const bool nested : {false, true}) {
        for (const char* lineBreak : {"\r\n", "\r", "\n"}) {
            for (size_t shift = 0; shift < 4; ++shift) {
                const std::string open = nested ? "Outer: {" + std::string(lineBreak) : "";
                std::string body = open;
                while (body.size() + 40 < firstChunkEnd - shift)
                    body += "V: 1,2,3" + std::string(lineBreak);
                body += "Pad: " + std::string(firstChunkEnd - shift - body.size() - 5, 'x');
                body += lineBreak;
                body += "; a comment ended by the break {\rAfter: 7\r\nQuoted: \"}\"\nLast: 8";
                if (nested)
                    body += std::string(lineBreak) + "}" + lineBreak + "Next: 9";
                const fileiotest::BothWays both = ReadBothWays(fileiotest::WriteText(kHeader + body));
                const std::string what =
                    std::string(nested ? "nested, " : "") + "shift " + std::to_string(shift);
                EXPECT_NE(both.byName.find("[After] <7>"), std::string::npos) << what;
                EXPECT_EQ(both.byName.find("[Next] <9>") != std::string::npos, nested) << what;
                EXPECT_TRUE(both.byName == both.byFileObject) << what << "\n" << FirstDifference(both);
            }
        }
    }
}

TEST(AsciiSource, LongLinesAndOddBytesReadAlike) {
    const std::string nul(1, '\0');
    const std::string cases[] = {
        "Long: " + std::string(100000, '7') + "," + std::string(70000, '8') + "\n",
        "Nul: 1" + nul + "2, 3\nNext: 4\n",
        "High: \"\xC3\xA9\", \xC3\xA9x\n",
        "A: *3 {\n a: 1,2" + nul + ",3\n}\n",
        "A: *2 {\n a: 1,2\n",
        "A: *70000 {\n a: " + std::string(140000, ',') + "\n}\n",
        "Outer: {\n Long: " + std::string(200000, '7') + "\n In: 1\n}\nAfter: 2\n",
        "Outer: {\n Long: " + std::string(200000, '7') + "\r",
    };
    for (const std::string& body : cases) {
        const fileiotest::BothWays both = ReadBothWays(fileiotest::WriteText(kHeader + body));
        EXPECT_TRUE(both.byName == both.byFileObject) << FirstDifference(both);
    }
}
