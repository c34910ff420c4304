#pragma once
// Small 6.x files for the reader's tests, written in either encoding, and a
// reader driven the way the importer drives it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fbx/fileio/fbx_io.h"
#include "fbx/readers/fbx6/fbx6_reader.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/io_test_objects.h"

namespace fbx::test6 {

using fbxtest::Record;
using fbxtest::Value;

using fbxtest::Encoding;
using fbxtest::kEncodings;
using fbxtest::Name;

// The records after a 6.1 header, written to a new temporary file.
inline std::string WriteFile(const std::string& stem, std::vector<Record> top, Encoding encoding,
                             uint32_t version = 6100) {
    return fbxtest::WriteNumberedFbx("fbx6/" + stem, std::move(top), encoding, version);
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

using fbxtest::Properties70;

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

#include "fbx/scene/document.h"

namespace fbx::test6 {

// A reader that has read a file into a new document of the test manager.
struct DocumentRead : ReaderFixture {
    // Opens the file as the importer does and reads it; answers the read.
    bool Read(const std::string& path, FbxDocument* into = nullptr) {
        document = into ? into : FbxDocument::Create(model.manager, "document");
        reader = NewReader();
        if (!reader->FileOpenWithFlags(path.c_str(), FbxReader::eParseForStatistics))
            return false;
        // Embedded media go to a folder of the test, never beside the file
        // read (corpus files lie in a shared folder).
        reader->SetEmbeddingExtractionFolder(MediaFolder().c_str());
        reader->GetReadOptions(true);
        const bool ok = reader->ReadDocument(document);
        reader->FileClose();
        return ok;
    }
    static std::string MediaFolder() { return fbxtest::TempDir() + "fbx6_media"; }
    FbxObject* Find(const std::string& fullName) const {
        const auto& map = reader->GetObjectMap();
        const auto it = map.find(fullName);
        return it == map.end() ? nullptr : it->second;
    }
    FbxDocument* document = nullptr;
    std::unique_ptr<FbxFormat6Reader> reader;
};

// "Objects" holding the records, after "Definitions" listing the types.
inline std::vector<Record> WithObjects(const std::vector<std::string>& types, std::vector<Record> objects,
                                       std::vector<Record> more = {}) {
    std::vector<Record> top = {Definitions(types), Record{"Objects", {}, std::move(objects)}};
    for (Record& r : more)
        top.push_back(std::move(r));
    return top;
}

// An object record "Type: "Type::name", "subType" { ... }".
inline Record ObjectRecord(const std::string& type, const std::string& name, const std::string& subType,
                           std::vector<Record> children = {}) {
    Record r{type, {Value::String(type + "::" + name), Value::String(subType)}, std::move(children)};
    r.childBlock = true;
    return r;
}

inline Record Connect(std::vector<std::string> values) {
    Record r{"Connect"};
    for (const std::string& v : values)
        r.values.push_back(Value::String(v));
    return r;
}

inline Record Connections(std::vector<Record> connects) {
    return Record{"Connections", {}, std::move(connects)};
}

// For the tests that read a file's records themselves: runs `read()` inside
// the block of the open file's top-level record `name`, when it has one.
template <typename Read> void InSection(FbxIO& io, const char* name, Read read) {
    if (io.FieldReadBegin(name)) {
        if (io.FieldReadBlockBegin()) {
            read();
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
}

// Runs `each(kind, source, destination)` for every "Connect" record of the
// "Connections" section, the record's further values still to read.
template <typename Each> void ForEachConnect(FbxIO& io, Each each) {
    InSection(io, "Connections", [&] {
        while (io.FieldReadBegin("Connect")) {
            const std::string kind = io.FieldReadS();
            const std::string source = io.FieldReadS();
            const std::string destination = io.FieldReadS();
            each(kind, source, destination);
            io.FieldReadEnd();
        }
    });
}

} // namespace fbx::test6
