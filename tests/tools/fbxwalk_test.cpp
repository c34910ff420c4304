// The fbxwalk program end to end: one line per file, and its exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/fbx_fixture.h"

namespace {

using testsupport::ChildResult;
using testsupport::Lines;

// Takes the arguments by value, so the program path can go in front of this copy without touching
// the caller's list.
ChildResult RunWalk(std::vector<std::string> args) {
    args.insert(args.begin(), FBXWALK_EXE_PATH);
    return testsupport::RunProgram(args);
}

// A small file with one compressed array.
std::vector<fbxtest::Record> SmallFile() {
    using namespace fbxtest;
    return {
        HeaderExtension(7400),
        {"Objects",
         {},
         {{"Geometry",
           {Value::I64(1), Value::NameClass("Cube", "Geometry"), Value::String("Mesh")},
           {{"Vertices", {Value::ArrayF64({0, 1, 2, 3, 4, 5}, ArrayEncoding::Zlib)}}}}}},
    };
}

} // namespace

TEST(Fbxwalk, WithoutFilesPrintsItsUsage) {
    // With no arguments the program sees argc == 1 and returns 2 before its loop, which keeps a
    // usage error distinct from status 1 for a failed file.
    const ChildResult r = RunWalk({});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "usage: fbxwalk FILE...\n");
}

TEST(Fbxwalk, PrintsALinePerFileAndFailsWhenOneFails) {
    const std::string binary =
        fbxtest::WriteTempFbx("walk_good_binary.fbx", SmallFile(), 7400, fbxtest::Encoding::Binary);
    const std::string ascii =
        fbxtest::WriteTempFbx("walk_good_ascii.fbx", SmallFile(), 7400, fbxtest::Encoding::Ascii);
    // The binary file cut inside its records.
    std::vector<uint8_t> cut = fbxtest::WriteBinaryFbx(SmallFile());
    // Over 100 bytes, so the half kept below is at least 50 bytes and not an empty file.
    ASSERT_GT(cut.size(), 100u);
    cut.resize(cut.size() / 2);
    const std::string truncated = fbxtest::WriteTempFile("walk_truncated.fbx", cut);
    const std::string missing = fbxtest::TempDir() + "walk_missing.fbx";

    const ChildResult good = RunWalk({binary, ascii});
    EXPECT_EQ(good.exitStatus, 0) << good.out << good.err;
    std::vector<std::string> lines = Lines(good.out);
    ASSERT_EQ(lines.size(), 2u) << good.out;
    // rfind with position 0 can match only at the start, so a result of 0 means the line begins
    // with this text. The record count after it is left open.
    EXPECT_EQ(lines[0].rfind(binary + " ok 7400 binary records=", 0), 0u) << lines[0];
    // Six doubles of 8 bytes give 48, the size of the array once decompressed, not its zlib size
    // in the file.
    EXPECT_NE(lines[0].find(" arrays=1 array_bytes=48"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind(ascii + " ok 7400 ascii records=", 0), 0u) << lines[1];

    // The good file sits between two failing ones: its line shows the loop goes on after a
    // failure, and status 1 shows a later success doesn't clear it.
    const ChildResult mixed = RunWalk({truncated, binary, missing});
    EXPECT_EQ(mixed.exitStatus, 1);
    lines = Lines(mixed.out);
    ASSERT_EQ(lines.size(), 3u) << mixed.out;
    EXPECT_EQ(lines[0].rfind(truncated + " fail ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" at byte "), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind(binary + " ok ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind(missing + " fail ", 0), 0u) << lines[2];
}
