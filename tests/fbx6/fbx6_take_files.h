#pragma once
// Takes of small 6.x files: "Channel" blocks with curve bodies, object
// blocks and "Take" blocks, and a reader that stops between the header
// read and the document read, so that a test can change the take infos.
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/scene/scene.h"
#include "tests/fbx6/fbx6_test_files.h"

namespace fbx::test6 {

constexpr FbxLongLong kSecond = 46186158000LL;

inline FbxTime Seconds(double seconds) { return FbxTime(std::llround(seconds * kSecond)); }

struct TakeKey {
    double seconds;
    double value;
};

inline Record ChannelRecord(const std::string& name, std::vector<Record> body) {
    Record channel{"Channel", {Value::String(name)}, std::move(body)};
    channel.childBlock = true;
    return channel;
}

// A channel holding a curve: its default value and linear keys, then more fields.
inline Record CurveChannel(const std::string& name, double defaultValue,
                           const std::vector<TakeKey>& keys = {}, std::vector<Record> more = {}) {
    std::vector<Record> body = {Record{"Default", {Value::F64(defaultValue)}},
                                Record{"KeyVer", {Value::I32(4005)}}};
    if (!keys.empty()) {
        body.push_back(Record{"KeyCount", {Value::I32(static_cast<int32_t>(keys.size()))}});
        Record list{"Key"};
        for (const TakeKey& key : keys)
            list.Add(Value::I64(Seconds(key.seconds).Get())).Add(Value::F64(key.value)).Add(Value::Char('L'));
        body.push_back(list);
    }
    for (Record& field : more)
        body.push_back(std::move(field));
    return ChannelRecord(name, std::move(body));
}

// "X", "Y", "Z" with their defaults and keys under a channel of that name.
inline Record VectorChannel(const std::string& name, const double (&defaults)[3],
                            const std::vector<TakeKey> (&keys)[3], std::vector<Record> more = {}) {
    static const char* const kNames[] = {"X", "Y", "Z"};
    std::vector<Record> body;
    for (int i = 0; i < 3; ++i)
        body.push_back(CurveChannel(kNames[i], defaults[i], keys[i]));
    for (Record& field : more)
        body.push_back(std::move(field));
    return ChannelRecord(name, std::move(body));
}

// A take's block for one object: "Model: "Model::Cube" { Version, channels }".
inline Record TakeObject(const std::string& type, const std::string& fullName, std::vector<Record> channels) {
    std::vector<Record> body = {Record{"Version", {Value::F64(1.1)}}};
    for (Record& channel : channels)
        body.push_back(std::move(channel));
    Record object{type, {Value::String(fullName)}, std::move(body)};
    object.childBlock = true;
    return object;
}

inline Record TakeRecord(const std::string& name, std::vector<Record> content) {
    Record take{"Take", {Value::String(name)}, std::move(content)};
    take.childBlock = true;
    return take;
}

inline Record TakesRecord(const std::string& current, std::vector<Record> takes) {
    std::vector<Record> body = {Record{"Current", {Value::String(current)}}};
    for (Record& take : takes)
        body.push_back(std::move(take));
    return Record{"Takes", {}, std::move(body)};
}

inline Record Model(const std::string& name, const std::string& subType = "Null",
                    std::vector<Record> fields = {}) {
    return ObjectRecord("Model", name, subType, std::move(fields));
}

// A reader that has opened a file as the importer does; the test may change
// its take infos before the document is read into a new scene.
struct TakeRead : ReaderFixture {
    bool Open(const std::string& path) {
        scene = FbxScene::Create(model.manager, "My Scene");
        reader = NewReader();
        if (!reader->FileOpenWithFlags(path.c_str(), FbxReader::eParseForStatistics))
            return false;
        // Embedded media go to a folder of the test, never beside the file
        // read (corpus files lie in a shared folder).
        reader->SetEmbeddingExtractionFolder((fbxtest::TempDir() + "fbx6_media").c_str());
        reader->GetReadOptions(true);
        return true;
    }
    FbxTakeInfo* TakeInfo(size_t index) const {
        const FbxTakeInfoArray* takes = reader->GetTakeInfo();
        return takes && index < takes->size() ? (*takes)[index].get() : nullptr;
    }
    bool ReadDocument() {
        const bool ok = reader->ReadDocument(scene);
        reader->FileClose();
        return ok;
    }
    bool Read(const std::string& path) { return Open(path) && ReadDocument(); }

    FbxObject* Find(const std::string& fullName) const {
        const auto& map = reader->GetObjectMap();
        const auto it = map.find(fullName);
        return it == map.end() ? nullptr : it->second;
    }
    FbxAnimStack* Stack(const char* name) const { return scene->FindSrcObject<FbxAnimStack>(name); }
    int StackCount() const { return scene->GetSrcObjectCount<FbxAnimStack>(); }
    // The curve node of the object's property on the stack's layer.
    FbxAnimCurveNode* CurveNode(FbxObject* object, const char* property, const char* stack = "Take 001",
                                int layer = 0) const {
        FbxAnimStack* s = Stack(stack);
        FbxAnimLayer* l = s ? s->GetSrcObject<FbxAnimLayer>(layer) : nullptr;
        if (!object || !l)
            return nullptr;
        FbxProperty p = object->FindProperty(property);
        return p.IsValid() ? p.GetCurveNode(l, false) : nullptr;
    }

    FbxScene* scene = nullptr;
    std::unique_ptr<FbxFormat6Reader> reader;
};

// The keys of a curve as (seconds, value) pairs.
inline std::vector<std::pair<double, float>> KeysOf(const FbxAnimCurve* curve) {
    std::vector<std::pair<double, float>> keys;
    if (curve)
        for (int i = 0; i < curve->KeyGetCount(); ++i)
            keys.emplace_back(static_cast<double>(curve->KeyGetTime(i).Get()) / kSecond,
                              curve->KeyGetValue(i));
    return keys;
}

} // namespace fbx::test6
