// The fast conversions of ASCII array values against the full ones that the
// value getters use: equal results, bit for bit, for hand-picked edge cases,
// many generated numbers and every number of the corpus's ASCII files; and
// large arrays whose values convert on the file's threads against the same
// arrays read one value at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fbx/core/number_text.h"
#include "fbx/fileio/ascii_array.h"
#include "fbx/fileio/field_instance.h"
#include "tests/fileio/fileio_helpers.h"
#include "tests/support/corpus_files.h"

namespace {

// The conversions the value getters apply to one text.
double FullDouble(const char* text) { return fbx::FbxIOFlushTinyDouble(fbx::FbxIOParseFloatingText(text)); }
float FullFloat(const char* text) {
    return fbx::FbxIOFlushTinyFloat(fbx::RoundToFloat(fbx::FbxIOParseFloatingText(text)));
}

template <typename T> uint64_t Bits(T value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

// Every fast conversion of the text equals the full one, NaN payloads and
// signs of zero included.
void ExpectSameConversions(const std::string& text) {
    const char* t = text.c_str();
    ASSERT_EQ(Bits(fbx::FbxIOConvertAsciiValue<double>(t)), Bits(FullDouble(t))) << '"' << text << '"';
    ASSERT_EQ(Bits(fbx::FbxIOConvertAsciiValue<float>(t)), Bits(FullFloat(t))) << '"' << text << '"';
    ASSERT_EQ(fbx::FbxIOConvertAsciiValue<int32_t>(t), static_cast<int32_t>(fbx::ParseUInt32(t)))
        << '"' << text << '"';
    ASSERT_EQ(fbx::FbxIOConvertAsciiValue<int64_t>(t), fbx::ParseInt64(t)) << '"' << text << '"';
}

} // namespace

TEST(AsciiNumbers, EdgeCasesConvertAsTheFullConversionDoes) {
    const char* const texts[] = {
        "0",
        "-0",
        "+0",
        "0.0",
        "-0.0",
        ".5",
        "-.5",
        "5.",
        "-5.",
        ".",
        "-",
        "+",
        "",
        "e5",
        "1e",
        "1e+",
        "1e-",
        "1e5",
        "1E5",
        "1e+05",
        "1e-05",
        "-1.5e-3",
        "2.5E+10",
        "1e22",
        "1e23",
        "1e-22",
        "1e-23",
        "9e-324",
        "4.9406564584124654e-324",
        "2.2250738585072014e-308",
        "2.2250738585072011e-308",
        "1.17549435e-38",
        "1.1754942e-38",
        "1.4e-45",
        "3.4028235e38",
        "3.4028236e38",
        "1.7976931348623157e308",
        "1e309",
        "-1e309",
        "123456789012345678",
        "1234567890123456789",
        "12345678901234567890",
        "9007199254740993",
        "9007199254740992.5",
        "0.1",
        "0.2",
        "0.3",
        "0.12345678901234567890123",
        "-0.964396",
        "0.474712",
        "00000000000000000001",
        "1.0000000000000000000001",
        "1e00005",
        "1e0005",
        "1e-0022",
        "0x10",
        "inf",
        "-inf",
        "INF",
        "nan",
        "-nan",
        "NaN",
        "1.5abc",
        "1,5",
        "2147483647",
        "2147483648",
        "-2147483648",
        "-2147483649",
        "4294967295",
        "4294967296",
        "999999999",
        "1000000000",
        "-999999999",
        "007",
        "1.0e",
    };
    for (const char* text : texts)
        ExpectSameConversions(text);
}

TEST(AsciiNumbers, GeneratedNumbersConvertAsTheFullConversionDoes) {
    std::mt19937_64 random(20240531);
    auto digits = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += static_cast<char>('0' + random() % 10);
        return text;
    };
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        if (random() % 3 == 0)
            text += random() % 2 ? "-" : "+";
        text += digits(static_cast<int>(random() % 12));
        if (random() % 4 != 0)
            text += "." + digits(static_cast<int>(random() % 20));
        if (random() % 3 == 0) {
            text += random() % 2 ? "e" : "E";
            if (random() % 2)
                text += random() % 2 ? "-" : "+";
            text += digits(static_cast<int>(random() % 4));
        }
        ExpectSameConversions(text);
    }
}

// Every token of the corpus's ASCII files that may be a number.
TEST(AsciiNumbers, CorpusNumbersConvertAsTheFullConversionDoes) {
    const std::vector<std::string> paths = fbxtest::FbxPathsIn(std::string(ONDREL_CORPUS_DIR) + "/real");
    size_t numbers = 0;
    for (const std::string& path : paths) {
        if (path.find("_ascii") == std::string::npos)
            continue;
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            const bool starts = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
            size_t j = i;
            while (j < text.size() && std::strchr(",: \t\r\n{}\"", text[j]) == nullptr && text[j] != '\0')
                ++j;
            if (starts && j > i && j - i < 64) {
                ExpectSameConversions(text.substr(i, j - i));
                ++numbers;
            }
            i = j + 1;
        }
    }
    if (paths.empty())
        GTEST_SKIP() << "no corpus at " << ONDREL_CORPUS_DIR;
    EXPECT_GT(numbers, 100000u);
}

// A large array in the forms writers use (values with line breaks or blanks
// between them, exponents, long mantissas) converts on the threads to the
// values of a one-by-one conversion; a body that leaves the strict form part
// way (blanks in place of commas, an empty value) still reads as the
// one-by-one reading reads it.
TEST(AsciiNumbers, LargeArraysConvertOnThreadsToTheSameValues) {
    std::mt19937_64 random(7);
    struct Case {
        const char* what;
        const char* separator;
        int every;           // a line break after this many values
        const char* oddOnce; // put once, in the middle, in place of a separator
        bool readable;
    };
    const Case cases[] = {
        {"commas", ",", 0, nullptr, true},
        {"line breaks", ",", 17, nullptr, true},
        {"blanks after commas", ", ", 0, nullptr, true},
        {"blanks before commas", " ,", 0, nullptr, true},
        {"a blank for a comma once", ",", 0, " ", true},
        {"an empty value once", ",", 0, ",,", true},
        {"a name in the body", ",", 0, ", b: ", false},
    };
    constexpr int kValues = 600000;
    std::vector<std::string> texts(kValues);
    for (int i = 0; i < kValues; ++i) {
        switch (i % 5) {
        case 0:
            texts[i] = std::to_string(static_cast<int>(random() % 2000000) - 1000000);
            break;
        case 1:
            texts[i] = fbx::FormatGeneral(static_cast<double>(random() % 1000000) * 1e-9);
            break;
        case 2:
            texts[i] = "-0." + std::to_string(random() % 1000000000000000000ull) + "123";
            break;
        default: {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(random() % 2000000) / 1e6 - 1.0);
            texts[i] = buffer;
        }
        }
    }
    for (const Case& c : cases) {
        std::string body = "\ta: ";
        for (int i = 0; i < kValues; ++i) {
            if (i > 0)
                body += c.oddOnce != nullptr && i == kValues / 2 ? c.oddOnce : c.separator;
            if (c.every > 0 && i > 0 && i % c.every == 0)
                body += "\n";
            body += texts[i];
        }
        const std::string file =
            "; FBX 7.4.0 project file\nA: *" + std::to_string(kValues) + " {\n" + body + "\n}\n";
        auto p = fileiotest::OpenMain(fileiotest::WriteText(file));
        ASSERT_TRUE(p->io.FieldReadBegin("A")) << c.what;
        int count = 0;
        const double* values = p->io.FieldReadArrayD(count);
        if (!c.readable) {
            EXPECT_EQ(count, 0) << c.what;
            continue;
        }
        ASSERT_EQ(count, kValues) << c.what;
        for (int i = 0; i < kValues; ++i)
            ASSERT_EQ(Bits(values[i]), Bits(FullDouble(texts[i].c_str()))) << c.what << " value " << i;
    }
}
