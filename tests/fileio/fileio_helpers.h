#pragma once
// Opening fixture files through the field parser, for the tests of this folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/status.h"
#include "platform/file_system.h"
#include "platform/process_paths.h"
#include "tests/support/fbx_fixture.h"

namespace fileiotest {

// A path written with '/' as this system writes cleaned paths: with its own
// separator ('\\' on Windows).
template <typename Text> Text SystemPath(Text path) {
    for (auto& c : path)
        if (c == '/')
            c = static_cast<typename Text::value_type>(platform::PathSeparator());
    return path;
}
inline std::string SystemPath(const char* path) { return SystemPath(std::string(path)); }

// Whether a leading '/' makes a path absolute on this system: on POSIX
// systems, not on Windows, where only drives and "\\server" names do.
inline bool SlashIsRoot() { return platform::SystemRootLength("/") == 1; }

// A field parser with its own status record.
struct Parser {
    fbx::FbxStatus status;
    fbx::FbxIO io{status};
    Parser() { io.SetFbx7Support(true); }
};

inline std::string UniqueName(const std::string& stem) {
    static int counter = 0;
    return stem + "_" + std::to_string(++counter) + ".fbx";
}

inline std::string WriteBinary(const std::vector<fbxtest::Record>& top,
                               const fbxtest::BinaryOptions& options = {}) {
    return fbxtest::WriteTempFile(UniqueName("binary"), fbxtest::WriteBinaryFbx(top, options));
}

inline std::string WriteAscii(const std::vector<fbxtest::Record>& top,
                              const fbxtest::AsciiOptions& options = {}) {
    return fbxtest::WriteTempFile(UniqueName("ascii"), fbxtest::WriteAsciiFbx(top, options));
}

inline std::string WriteText(const std::string& text) {
    return fbxtest::WriteTempFile(UniqueName("text"), text);
}

inline std::string WriteBytes(const std::vector<uint8_t>& bytes) {
    return fbxtest::WriteTempFile(UniqueName("bytes"), bytes);
}

// Opens the file and its main section; the parser keeps the status of a
// failure, and no section is open then.
inline std::unique_ptr<Parser> TryOpenMain(const std::string& path) {
    std::unique_ptr<Parser> parser(new Parser);
    if (parser->io.ProjectOpen(path.c_str()))
        parser->io.ProjectOpenMainSection();
    return parser;
}

// The same for files that must open: a failure fails the test.
inline std::unique_ptr<Parser> OpenMain(const std::string& path) {
    std::unique_ptr<Parser> parser = TryOpenMain(path);
    if (parser->io.ProjectGetCurrentSection() != 0)
        ADD_FAILURE() << path << " does not open: " << parser->status.GetErrorString();
    return parser;
}

inline std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace fileiotest
