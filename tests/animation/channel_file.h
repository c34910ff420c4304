#pragma once
// A fixture file holding the "Channel" blocks of one object of one take,
// written by the fixture writer, opened through the field parser and
// entered down to the object's block.
#include <string>
#include <utility>
#include <vector>

#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "tests/animation/curve_helpers.h"
#include "tests/support/fbx_fixture.h"

namespace animtest {

using fbxtest::Record;
using fbxtest::Value;

// A "Channel" field with its block.
inline Record Channel(const std::string& name, std::vector<Record> body = {}) {
    Record channel{"Channel", {Value::String(name)}, std::move(body)};
    channel.childBlock = true;
    return channel;
}

inline Record IntField(const char* name, int value) { return Record{name, {Value::I32(value)}}; }

// A curve body: its default value and linear keys (seconds, value).
inline std::vector<Record> Curve(double defaultValue,
                                 const std::vector<std::pair<double, double>>& keys = {}) {
    std::vector<Record> body = {Record{"Default", {Value::F64(defaultValue)}}, IntField("KeyVer", 4005)};
    if (!keys.empty()) {
        body.push_back(IntField("KeyCount", static_cast<int>(keys.size())));
        Record list{"Key"};
        for (const auto& key : keys)
            list.Add(Value::I64(Sec(key.first).Get())).Add(Value::F64(key.second)).Add(Value::Char('L'));
        body.push_back(list);
    }
    return body;
}

// A channel with a curve and further fields.
inline Record CurveChannel(const std::string& name, double defaultValue,
                           const std::vector<std::pair<double, double>>& keys = {},
                           std::vector<Record> more = {}) {
    std::vector<Record> body = Curve(defaultValue, keys);
    for (Record& field : more)
        body.push_back(std::move(field));
    return Channel(name, std::move(body));
}

class ChannelFile {
public:
    ChannelFile(const std::vector<Record>& channels, bool binary, uint32_t version = 6100) {
        static int counter = 0;
        const std::vector<Record> top = {
            fbxtest::HeaderExtension(version),
            Record{"Takes",
                   {},
                   {Record{"Take",
                           {Value::String("Take 001")},
                           {Record{"Model", {Value::String("Model::Cube")}, channels}}}}},
        };
        const std::string name = "channels_" + std::to_string(++counter) + (binary ? ".fbx" : "_ascii.fbx");
        const std::string path = fbxtest::WriteTempFbx(
            name, top, version, binary ? fbxtest::Encoding::Binary : fbxtest::Encoding::Ascii);
        entered_ = io_.ProjectOpen(path.c_str()) && io_.ProjectOpenMainSection() &&
                   io_.FieldReadBegin("Takes") && io_.FieldReadBlockBegin() && io_.FieldReadBegin("Take") &&
                   io_.FieldReadBlockBegin() && io_.FieldReadBegin("Model") && io_.FieldReadBlockBegin();
    }
    bool Entered() const { return entered_; }
    fbx::FbxIO* Parser() { return &io_; }
    const fbx::FbxStatus& Status() const { return status_; }

private:
    fbx::FbxStatus status_;
    fbx::FbxIO io_{status_};
    bool entered_ = false;
};

} // namespace animtest
