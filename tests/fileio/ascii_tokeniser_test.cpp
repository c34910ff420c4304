/*
 * Checks how ASCII text is cut into records, values and child blocks, going through the field
 * calls of `FbxIO` and not through the tokeniser itself. Each test writes a short text to a file,
 * opens its main section and asks for fields by name. Values come back in file order, as a read
 * moves on to the next one. A nested block is entered with FieldReadBegin and then
 * FieldReadBlockBegin, and lookups concern that block until FieldReadBlockEnd.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fileio/fileio_helpers.h"

using fileiotest::OpenMain;

namespace {

const char kHeader[] = "; FBX 7.4.0 project file\n";

std::unique_ptr<fileiotest::Parser> OpenText(const std::string& body) {
    return OpenMain(fileiotest::WriteText(kHeader + body));
}

using fileiotest::Texts;

using Texts_ = std::vector<std::string>;

} // namespace

TEST(AsciiTokeniser, NamesValuesAndTheirText) {
    struct Case {
        const char* what;
        std::string body;
        const char* name;
        Texts_ values;
    };
    // In `E: "",,3` the quoted empty text counts as a value and the nothing between two commas
    // does not, which leaves "" and "3". In the escapes case `&quot;` turns into a quote, `&lf;`
    // into a line feed and `&cr;` into a carriage return, while `&amp;` stays as its five
    // characters.
    const Case cases[] = {
        {"number", "Version: 232\nName: \"Cube\"\n", "Version", {"232"}},
        {"quoted", "Version: 232\nName: \"Cube\"\n", "Name", {"Cube"}},
        {"brace in quotes", "Text: \"a{b}c\", 2\n", "Text", {"a{b}c", "2"}},
        {"empty quoted kept, empty unquoted dropped", "E: \"\",,3\n", "E", {"", "3"}},
        {"escapes", "Q: \"say &quot;hi&quot;&lf;x&cr;&amp;\"\n", "Q", {"say \"hi\"\nx\r&amp;"}},
        {"blank inside a name", "Lcl Translation: 1,2,3\n", "Lcl Translation", {"1", "2", "3"}},
        {"values before any name", "7, 8\nA: 1\n", "", {"7", "8"}},
        {"comments and empty lines", "; comment\n\n   \nA: 1 ; trailing words\n;B: 2\n", "A", {"1"}},
        {"byte above 127 ends an unquoted value", "U: ab\xC3\xA9, 5\n", "U", {}},
        {"high bytes in quotes stay", "U: \"a\xCE\xB2\"\n", "U", {"a\xCE\xB2"}},
        {"text cannot forge a child marker", "F: 123@, x\n", "F", {"123@", "x"}},
        {"the end of the text ends the last value", "Last: 1, 2", "Last", {"1", "2"}},
        {"a long line is read whole",
         "Long: " + std::string(9000, '7') + "," + std::string(9000, '8') + "\n",
         "Long",
         {std::string(9000, '7'), std::string(9000, '8')}},
    };
    for (const Case& c : cases) {
        auto p = OpenText(c.body);
        ASSERT_EQ(p->io.ProjectGetCurrentSection(), 0) << c.what << ": " << p->status.GetErrorString();
        EXPECT_EQ(Texts(*p, c.name), c.values) << c.what;
    }
}

TEST(AsciiTokeniser, UnquotedHighByteStartsANewName) {
    // The cut value takes the separator before it: here the ':' of "U", so it names a record.
    auto p = OpenText("U: ab\xC3\xA9, 5\n");
    EXPECT_EQ(Texts(*p, "ab"), (Texts_{"5"}));
}

TEST(AsciiTokeniser, ChildBlocksAreCutOutAndEnteredByOffset) {
    const std::string body = "Model: 1, \"Cube\" {\n"
                             "\tVersion: 232\n"
                             "\tInner: {\n\t\tDeep: 1\n\t}\n"
                             "}\n"
                             "Empty: {}\n"
                             "After: 5\n";
    auto p = OpenText(body);
    ASSERT_EQ(p->io.ProjectGetCurrentSection(), 0);
    EXPECT_EQ(p->io.FieldGetNameCount(), 3); // Model, Empty, After: nested lines stay out
    // Version sits one level down, so the top level must not count it; the same holds for Deep
    // once Model is entered.
    EXPECT_EQ(p->io.FieldGetCount("Version"), 0);
    EXPECT_EQ(Texts(*p, "Model"), (Texts_{"1", "Cube"}));
    EXPECT_EQ(p->io.FieldReadIByName("After", 0), 5);

    ASSERT_TRUE(p->io.FieldReadBeginIndex("Model", 0));
    ASSERT_TRUE(p->io.FieldReadBlockBegin());
    EXPECT_EQ(p->io.FieldReadIByName("Version", 0), 232);
    EXPECT_EQ(p->io.FieldGetCount("Deep"), 0);
    ASSERT_TRUE(p->io.FieldReadBegin("Inner"));
    ASSERT_TRUE(p->io.FieldReadBlockBegin());
    EXPECT_EQ(p->io.FieldReadIByName("Deep", 0), 1);
    // Blocks are left from the inside out: this call goes back from Inner to Model, the next from
    // Model to the top level.
    p->io.FieldReadBlockEnd();
    p->io.FieldReadBlockEnd();
    p->io.FieldReadEnd();

    ASSERT_TRUE(p->io.FieldReadBegin("Empty"));
    ASSERT_TRUE(p->io.FieldReadBlockBegin());
    EXPECT_EQ(p->io.FieldGetNameCount(), 0);
    p->io.FieldReadBlockEnd();
}

TEST(AsciiTokeniser, TextBeforeAClosingBraceBelongsToTheBlock) {
    auto p = OpenText("Outer: {Inner: 4, 5}\nNext: 6\n");
    ASSERT_TRUE(p->io.FieldReadBegin("Outer"));
    ASSERT_TRUE(p->io.FieldReadBlockBegin());
    // No line break follows the 5, so the closing brace has to end the last value as well as the
    // block.
    EXPECT_EQ(Texts(*p, "Inner"), (Texts_{"4", "5"}));
    p->io.FieldReadBlockEnd();
    EXPECT_EQ(p->io.FieldReadIByName("Next", 0), 6);
}

TEST(AsciiTokeniser, FixtureFilesReadLikeBinaryOnes) {
    using fbxtest::Record;
    using fbxtest::Value;
    // The tree is made of the typed values that binary files are built from, so writer and reader
    // have to agree on numbers, class names and escapes.
    const std::vector<Record> top = {
        fbxtest::HeaderExtension(7400),
        {"Objects",
         {},
         {{"Geometry",
           {Value::I64(42), Value::NameClass("Cube", "Geometry"), Value::String("Mesh")},
           {{"Vertices", {Value::ArrayF64({0.5, -1, 2e10})}}, {"Name", {Value::String("a \"q\" b\nc")}}}}}}};
    auto p = OpenMain(fileiotest::WriteAscii(top));
    ASSERT_EQ(p->io.ProjectGetCurrentSection(), 0) << p->status.GetErrorString();
    EXPECT_FALSE(p->io.IsBinary());
    ASSERT_TRUE(p->io.FieldReadBegin("Objects"));
    ASSERT_TRUE(p->io.FieldReadBlockBegin());
    ASSERT_TRUE(p->io.FieldReadBegin("Geometry"));
    // Values are read in order: 42 first, then the name, which comes back as class, two colons and
    // name.
    EXPECT_EQ(p->io.FieldReadLL(), 42);
    EXPECT_STREQ(p->io.FieldReadS(), "Geometry::Cube");
    ASSERT_TRUE(p->io.FieldReadBlockBegin());
    EXPECT_STREQ(p->io.FieldReadCByName("Name"), "a \"q\" b\nc");
    ASSERT_TRUE(p->io.FieldReadBegin("Vertices"));
    int count = 0;
    const double* v = p->io.FieldReadArrayD(count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(v[0], 0.5);
    EXPECT_EQ(v[2], 2e10);
}
