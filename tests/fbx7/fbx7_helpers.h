#pragma once
// Small 7.x files for the reader's tests, written in either encoding from a
// few lines of records, and a harness that opens and reads one the way the
// importer does: a settings tree, an importer stand-in, the reader and a scene.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx7/fbx7_reader.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/io_test_objects.h"

namespace fbx7test {

using fbxtest::Record;
using fbxtest::Value;

using fbxtest::Encoding;
using fbxtest::kEncodings;
using fbxtest::Name;

// The bytes of the file, as text; empty when it cannot be read.
inline std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The file: the header extension given (by default the plain one of the
// version), then the records.
inline std::string WriteFile(std::vector<Record> records, Encoding encoding, uint32_t version = 7400,
                             Record header = Record()) {
    static int counter = 0;
    std::vector<Record> top = {header.name.empty() ? fbxtest::HeaderExtension(version) : std::move(header)};
    for (Record& r : records)
        top.push_back(std::move(r));
    const std::string name = "fbx7_" + std::to_string(++counter) + "_" + Name(encoding) + ".fbx";
    return fbxtest::WriteTempFbx(name, top, version, encoding);
}

// "P": name, type name, data-type name, flag letters, then the values.
inline Record P(const char* name, const char* type, const char* dataType, const char* flags,
                std::vector<Value> values = {}) {
    Record p{"P", {Value::String(name), Value::String(type), Value::String(dataType), Value::String(flags)}};
    for (Value& v : values)
        p.values.push_back(std::move(v));
    return p;
}

using fbxtest::Properties70;

inline Record PropertyTemplate(const char* className, std::vector<Record> records) {
    return Record{"PropertyTemplate", {Value::String(className)}, {Properties70(std::move(records))}};
}

inline Record ObjectType(const char* name, int count, std::vector<Record> templates = {}) {
    Record type{"ObjectType", {Value::String(name)}, {{"Count", {Value::I32(count)}}}};
    for (Record& t : templates)
        type.children.push_back(std::move(t));
    return type;
}

inline Record Definitions(std::vector<Record> types) {
    Record block{"Definitions", {}, {{"Version", {Value::I32(100)}}}};
    for (Record& t : types)
        block.children.push_back(std::move(t));
    return block;
}

// An object record: id, "class::name" and sub-type, with its block.
inline Record Object(const char* type, int64_t id, const char* name, const char* subType,
                     std::vector<Record> children = {}) {
    Record object{
        type, {Value::I64(id), Value::NameClass(name, type), Value::String(subType)}, std::move(children)};
    object.childBlock = true;
    return object;
}

inline Record Objects(std::vector<Record> objects) { return Record{"Objects", {}, std::move(objects)}; }

// "C" records: "OO", source id, destination id; with property names for the others.
inline Record OO(int64_t source, int64_t destination) {
    return Record{"C", {Value::String("OO"), Value::I64(source), Value::I64(destination)}};
}
inline Record OP(int64_t source, int64_t destination, const char* property) {
    return Record{
        "C", {Value::String("OP"), Value::I64(source), Value::I64(destination), Value::String(property)}};
}
inline Record PO(int64_t source, const char* property, int64_t destination) {
    return Record{
        "C", {Value::String("PO"), Value::I64(source), Value::String(property), Value::I64(destination)}};
}
inline Record PP(int64_t source, const char* sourceProperty, int64_t destination,
                 const char* destinationProperty) {
    return Record{"C",
                  {Value::String("PP"), Value::I64(source), Value::String(sourceProperty),
                   Value::I64(destination), Value::String(destinationProperty)}};
}

inline Record Connections(std::vector<Record> records) {
    return Record{"Connections", {}, std::move(records)};
}

// A record with its values and, when given, a block of children.
inline Record R(const char* name, std::vector<Value> values = {}, std::vector<Record> children = {}) {
    Record record{name, std::move(values), std::move(children)};
    if (!record.children.empty())
        record.childBlock = true;
    return record;
}
inline Value Doubles(std::vector<double> values) { return Value::ArrayF64(std::move(values)); }
inline Value Ints(std::vector<int32_t> values) { return Value::ArrayI32(std::move(values)); }

// A settings tree, an importer stand-in on it, a 7.x reader for the importer
// and a scene to read into.
// A harness may share the manager of another, as the files of one test do.
struct Harness {
    explicit Harness(fbx::test::IoTestModel* shared = nullptr)
        : owned(shared ? nullptr : std::make_unique<fbx::test::IoTestModel>()),
          model(shared ? *shared : *owned) {
        importer = model.NewImporter();
        reader = std::make_unique<fbx::FbxFormat7Reader>(*model.manager, importer, 0, importer->GetStatus());
        scene = fbx::FbxScene::Create(model.manager, "My Scene");
    }
    ~Harness() {
        reader.reset();
        if (!owned) {
            scene->Destroy();
            importer->Destroy();
        }
    }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    bool Open(const std::string& path,
              int flags = fbx::FbxReader::eParseForGlobalSettings | fbx::FbxReader::eParseForStatistics) {
        return reader->FileOpenWithFlags(path.c_str(), flags);
    }
    // Open, header options and the read of the scene, as the importer runs them.
    bool Import(const std::string& path) {
        if (!Open(path))
            return false;
        reader->GetReadOptions(true);
        return reader->ReadDocument(scene);
    }

    fbx::FbxFormat7ReaderImpl& Impl() const { return reader->GetImpl(); }
    fbx::FbxStatus& Status() const { return importer->GetStatus(); }
    fbx::FbxIOSettings& Settings() const { return *model.settings; }
    fbx::FbxObject* Object(int64_t id) const { return Impl().ResolveId(id); }
    fbx::FbxNode* Node(int64_t id) const { return fbx::FbxCast<fbx::FbxNode>(Object(id)); }

    std::unique_ptr<fbx::test::IoTestModel> owned;
    fbx::test::IoTestModel& model;
    fbx::test::TestImporter* importer = nullptr;
    std::unique_ptr<fbx::FbxFormat7Reader> reader;
    fbx::FbxScene* scene = nullptr;
};

// The records written in the encoding and read as the importer reads them,
// into a harness of its own; the read's result is `ok`.
struct ReadRecords {
    ReadRecords(std::vector<Record> records, Encoding encoding, uint32_t version = 7400)
        : harness(std::make_unique<Harness>()) {
        const std::string path = WriteFile(std::move(records), encoding, version);
        ok = harness->Import(path);
    }
    Harness* operator->() const { return harness.get(); }
    std::unique_ptr<Harness> harness;
    bool ok = false;
};

} // namespace fbx7test
