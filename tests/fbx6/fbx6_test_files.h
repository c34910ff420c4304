#pragma once
// Small 6.x files for the reader's tests, written in either encoding, and a
// reader driven the way the importer drives it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fbx/fileio/fbx_io.h"
#include "fbx/readers/legacy/fbx6_reader.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/io_test_objects.h"

namespace fbx::test6 {

using fbxtest::Record;
using fbxtest::Value;

enum class Encoding { Binary, Ascii };
constexpr Encoding kEncodings[] = {Encoding::Binary, Encoding::Ascii};

inline const char* Name(Encoding encoding) { return encoding == Encoding::Binary ? "binary" : "ascii"; }

// The records after a 6.1 header, written to a new temporary file.
inline std::string WriteFile(const std::string& stem, std::vector<Record> top, Encoding encoding,
                             uint32_t version = 6100) {
    static int counter = 0;
    top.insert(top.begin(), fbxtest::HeaderExtension(version));
    const std::string name = "fbx6/" + stem + "_" + std::to_string(++counter) +
                             (encoding == Encoding::Binary ? "_bin.fbx" : "_ascii.fbx");
    if (encoding == Encoding::Ascii) {
        fbxtest::AsciiOptions options;
        options.version = version;
        return fbxtest::WriteTempFile(name, fbxtest::WriteAsciiFbx(top, options));
    }
    fbxtest::BinaryOptions options;
    options.version = version;
    return fbxtest::WriteTempFile(name, fbxtest::WriteBinaryFbx(top, options));
}

// One "Property" entry: the name, the type, for "Properties70" the data
// type, the flag letters, then the values.
inline Record Property(const std::string& name, const std::string& type, const std::string& flags,
                       std::vector<Value> values = {}) {
    Record entry{"Property", {Value::String(name), Value::String(type), Value::String(flags)}};
    for (Value& v : values)
        entry.values.push_back(std::move(v));
    return entry;
}

inline Record Property70(const std::string& name, const std::string& type, const std::string& dataType,
                         const std::string& flags, std::vector<Value> values = {}) {
    Record entry{"Property",
                 {Value::String(name), Value::String(type), Value::String(dataType), Value::String(flags)}};
    for (Value& v : values)
        entry.values.push_back(std::move(v));
    return entry;
}

inline Record Properties60(std::vector<Record> entries) {
    Record block{"Properties60", {}, std::move(entries)};
    block.childBlock = true;
    return block;
}

inline Record Properties70(std::vector<Record> entries) {
    Record block{"Properties70", {}, std::move(entries)};
    block.childBlock = true;
    return block;
}

inline Record Definitions(const std::vector<std::string>& types) {
    Record block{"Definitions", {}, {{"Version", {Value::I32(100)}}}};
    for (const std::string& t : types)
        block.children.push_back(Record{"ObjectType", {Value::String(t)}, {{"Count", {Value::I32(1)}}}});
    return block;
}

// A reader of the test model's manager, as the importer makes it.
struct ReaderFixture {
    std::unique_ptr<FbxFormat6Reader> NewReader() {
        importer = model.NewImporter();
        return std::make_unique<FbxFormat6Reader>(*model.manager, importer, 0, importer->GetStatus());
    }
    fbx::test::IoTestModel model;
    fbx::test::TestImporter* importer = nullptr;
};

} // namespace fbx::test6
