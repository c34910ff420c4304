#pragma once
// Small 5.x files for the reader's tests, written in either encoding, and a
// reader driven the way the importer drives it into a scene.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/readers/fbx5/fbx5_reader.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/io_test_objects.h"

namespace fbx::test5 {

using fbxtest::Record;
using fbxtest::Value;

using fbxtest::Encoding;
using fbxtest::kEncodings;
using fbxtest::Name;

// The records after a header of the version, in a new temporary file. A
// binary file also gets the identity records its sections are checked by.
inline std::string WriteFile(const std::string& stem, std::vector<Record> top, Encoding encoding,
                             uint32_t version = 5800, std::vector<fbxtest::Section> extensions = {}) {
    return fbxtest::WriteNumberedFbx("fbx5/" + stem, std::move(top), encoding, version,
                                     fbxtest::IdentityRecords(), std::move(extensions));
}

inline Value S(const std::string& text) { return Value::String(text); }
inline Value I(int value) { return Value::I32(value); }
inline Value D(double value) { return Value::F64(value); }

using fbxtest::Doubles;
using fbxtest::Ints;

inline std::vector<Value> Strings(const std::vector<std::string>& values) {
    std::vector<Value> out;
    for (const std::string& v : values)
        out.push_back(Value::String(v));
    return out;
}

// A record with a block, even an empty one.
inline Record Block(const std::string& name, std::vector<Value> values, std::vector<Record> children) {
    Record r{name, std::move(values), std::move(children)};
    r.childBlock = true;
    return r;
}

// An old-layout model: "Model: "Model::name" { Version: 232 ... }".
inline Record OldModel(const std::string& name, std::vector<Record> fields = {}, int version = 232) {
    fields.insert(fields.begin(), Record{"Version", {I(version)}});
    return Block("Model", {S("Model::" + name)}, std::move(fields));
}

// A later-layout object: "Type: "Type::name", "subType" { ... }".
inline Record Object(const std::string& type, const std::string& name, const std::string& subType,
                     std::vector<Record> fields = {}) {
    return Block(type, {S(type + "::" + name), S(subType)}, std::move(fields));
}

inline Record Definitions(const std::vector<std::string>& types) {
    Record block{"Definitions", {}, {{"Version", {I(100)}}}};
    for (const std::string& t : types)
        block.children.push_back(Block("ObjectType", {S(t)}, {{"Count", {I(1)}}}));
    return block;
}

// "Definitions" listing the types, "Objects" holding the objects, then more.
inline std::vector<Record> LaterLayout(const std::vector<std::string>& types, std::vector<Record> objects,
                                       std::vector<Record> more = {}) {
    std::vector<Record> top = {Definitions(types), Block("Objects", {}, std::move(objects))};
    for (Record& r : more)
        top.push_back(std::move(r));
    return top;
}

inline Record Connect(const std::vector<std::string>& values) { return Record{"Connect", Strings(values)}; }

inline Record Connections(std::vector<Record> connects) {
    return Block("Connections", {}, std::move(connects));
}

// A channel with a default value; nested channels under it.
inline Record Channel(const std::string& name, std::vector<Record> children) {
    return Block("Channel", {S(name)}, std::move(children));
}
inline Record Leaf(const std::string& name, double value) { return Channel(name, {{"Default", {D(value)}}}); }
// A channel with a default value and linear keys (seconds, value).
inline Record KeyedLeaf(const std::string& name, double value,
                        const std::vector<std::pair<double, double>>& keys) {
    std::vector<Record> body = {{"Default", {D(value)}}, {"KeyVer", {I(4005)}}};
    body.push_back({"KeyCount", {I(static_cast<int>(keys.size()))}});
    Record list{"Key"};
    for (const auto& key : keys)
        list.Add(Value::I64(static_cast<int64_t>(key.first * 46186158000.0)))
            .Add(Value::F64(key.second))
            .Add(Value::Char('L'));
    body.push_back(list);
    return Channel(name, std::move(body));
}
// "Transform" with the T, R and S channels.
inline Record TransformChannels(const std::vector<double>& t, const std::vector<double>& r,
                                const std::vector<double>& s) {
    auto vector = [](const char* name, const std::vector<double>& v) {
        return Channel(name, {Leaf("X", v[0]), Leaf("Y", v[1]), Leaf("Z", v[2])});
    };
    return Channel("Transform", {vector("T", t), vector("R", r), vector("S", s)});
}

// "Takes" with its current take and its takes.
inline Record Takes(const std::string& current, std::vector<Record> takes) {
    takes.insert(takes.begin(), Record{"Current", {S(current)}});
    return Block("Takes", {}, std::move(takes));
}

// A reader of a test manager, reading a file into a scene as the importer does.
struct SceneRead {
    SceneRead() : scene(FbxScene::Create(model.manager, "My Scene")) {}

    std::unique_ptr<FbxFormat5Reader> NewReader() {
        importer = model.NewImporter();
        return std::make_unique<FbxFormat5Reader>(*model.manager, importer, 0, importer->GetStatus());
    }
    // Opens the file, reads the header options and the scene; answers the read.
    bool Read(const std::string& path) {
        reader = NewReader();
        if (!reader->FileOpen(path.c_str()))
            return false;
        // Embedded media go to a folder of the test, never beside the file
        // read (corpus files lie in a shared folder).
        reader->SetEmbeddingExtractionFolder(MediaFolder().c_str());
        reader->GetReadOptions(true);
        const bool ok = reader->ReadDocument(scene);
        reader->FileClose();
        return ok;
    }
    static std::string MediaFolder() { return fbxtest::TempDir() + "fbx5_media"; }
    FbxStatus& Status() { return importer->GetStatus(); }
    FbxObject* Find(const std::string& name) const {
        const auto& map = reader->GetObjectMap();
        const auto it = map.find(name);
        return it == map.end() ? nullptr : it->second;
    }
    FbxNode* Node(const char* name) const { return scene->GetRootNode()->FindChild(name, true); }

    test::IoTestModel model;
    test::TestImporter* importer = nullptr;
    FbxScene* scene;
    std::unique_ptr<FbxFormat5Reader> reader;
};

} // namespace fbx::test5
