// The cvhost program end to end: usage and loading errors, and imports
// through the real plug-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/json_reader.h"
#include "tests/support/child_process.h"

namespace {

using cvhost_test::JsonReader;
using cvhost_test::JsonValue;
using testsupport::ChildResult;
using testsupport::RunProgram;

// Besides being the input that cannot be opened, this exact string is compared with the result
// line "import <path>: FALSE", so the program has to print the path as it was given.
const std::string kMissingFile = std::string(ONDREL_SOURCE_DIR) + "/tests/host/no-such-file.fbx";

// Takes the arguments by value because the program's own path is inserted in front; the cases can
// then list just what follows the program name.
ChildResult RunHost(std::vector<std::string> args) {
    args.insert(args.begin(), CVHOST_EXE_PATH);
    return RunProgram(args);
}

using testsupport::Lines;

// Status 2 is kept apart from status 1, which a failed import gives. Standard output must stay
// empty, so a caller reading it gets no partial result.
TEST(CvhostProgram, UsageAndLoadingErrorsExitWithTwoAndOneLine) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    // The loading cases name a missing file on purpose: with working modules that import would end
    // with 1, so a 2 shows that the run stopped at loading. Passing the host module as plug-in and
    // the plug-in as host module covers files that exist but have the wrong role.
    const Case cases[] = {
        {"no arguments", {}},
        {"unknown command", {"export", "a.fbx"}},
        {"no file", {"import"}},
        {"no file, only options", {"import", "--json"}},
        {"two files", {"import", "a.fbx", "b.fbx"}},
        {"unknown option", {"import", "a.fbx", "--xml"}},
        {"option without its path", {"import", "a.fbx", "--plugin"}},
        {"plug-in that does not exist", {"import", kMissingFile, "--plugin", "/no/such/libplugin.so"}},
        {"plug-in that is no plug-in", {"import", kMissingFile, "--plugin", CVHOST_MODULE_PATH}},
        {"host module that does not exist", {"import", kMissingFile, "--host", "/no/such/libhost.so"}},
        {"host module that is no host module", {"import", kMissingFile, "--host", ONDREL_PLUGIN_PATH}},
        {"host lacking its first function",
         {"import", kMissingFile, "--plugin", ONDREL_PLUGIN_PATH, "--host", CVHOST_MODULE_NO_FIRST_PATH}},
        {"host lacking its last function",
         {"import", kMissingFile, "--json", "--host", CVHOST_MODULE_NO_LAST_PATH}},
    };
    for (const Case& c : cases) {
        ChildResult r = RunHost(c.args);
        EXPECT_EQ(r.exitStatus, 2) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        // Has to be an ASSERT, since back() below is undefined on an empty string.
        ASSERT_EQ(Lines(r.err).size(), 1u) << c.what << ": " << r.err;
        // rfind with position 0 can match just at the start, which makes it a prefix test.
        EXPECT_EQ(r.err.rfind("cvhost: ", 0), 0u) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.back(), '\n') << c.what;
    }
}

TEST(CvhostProgram, FailedImportExitsWithOneAndPrintsThePlugin) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"modules beside cvhost", {"import", kMissingFile}},
        {"modules named",
         {"import", "--plugin", ONDREL_PLUGIN_PATH, kMissingFile, "--host", CVHOST_MODULE_PATH}},
    };
    for (const Case& c : cases) {
        ChildResult r = RunHost(c.args);
        EXPECT_EQ(r.exitStatus, 1) << c.what << ": " << r.err;
        std::vector<std::string> lines = Lines(r.out);
        // Guards the fixed indices 0 to 3 below.
        ASSERT_GE(lines.size(), 4u) << r.out;
        EXPECT_EQ(lines[0].rfind("plug-in: Ondrel", 0), 0u) << r.out;
        EXPECT_EQ(lines[1], "type: 1");
        EXPECT_EQ(lines[2], "product id: 0x56A31D20, plug-in id: 0x273AF2AB");
        EXPECT_EQ(lines[3], "file type 0: FBX (*.fbx), extension fbx");
        // Searched for instead of indexed, because the plug-in's own output comes before this line
        // and its length is not fixed here.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "import " + kMissingFile + ": FALSE"), lines.end())
            << r.out;
        EXPECT_NE(std::find(lines.begin(), lines.end(), "0 objects"), lines.end()) << r.out;
    }
}

// Runs the same import in both modes and uses the plain output as the reference for what must
// appear on standard error.
TEST(CvhostProgram, JsonModeKeepsStandardOutputForTheDocument) {
    ChildResult plain = RunHost({"import", kMissingFile});
    ChildResult json = RunHost({"import", kMissingFile, "--json"});
    EXPECT_EQ(json.exitStatus, 1) << json.err;

    JsonValue doc;
    ASSERT_TRUE(JsonReader::Parse(json.out, doc)) << json.out;
    ASSERT_EQ(doc.kind, JsonValue::Object);
    EXPECT_EQ(doc.Keys(), (std::vector<std::string>{"objects", "materials"}));
    EXPECT_EQ(doc["objects"].items.size(), 0u);

    // What the plug-in prints during the import stands between the file types
    // and the result line in plain mode; with --json it goes to standard error.
    std::vector<std::string> lines = Lines(plain.out);
    // The result line starts with none of these four prefixes, so the search stops there at the
    // latest. That keeps first at or before last, and the range built from them valid even if the
    // plug-in printed nothing.
    auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("file type", 0) != 0 && l.rfind("plug-in:", 0) != 0 && l.rfind("type:", 0) != 0 &&
               l.rfind("product id:", 0) != 0;
    });
    auto last = std::find(lines.begin(), lines.end(), "import " + kMissingFile + ": FALSE");
    ASSERT_NE(last, lines.end()) << plain.out;
    std::vector<std::string> pluginLines(first, last);
    EXPECT_EQ(Lines(json.err), pluginLines);
}

} // namespace
