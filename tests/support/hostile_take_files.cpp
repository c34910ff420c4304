/*
 * Builds the record trees of FBX take sections in the 5.x, 6.x and 7.x layouts and writes them out
 * as files. The helpers nest from the inside out: channels go into a take object, that into a
 * take, and the takes into one "Takes" section, which comes last in what each builder returns.
 * Builders leave out the header extension; WriteHostileFile puts it in front, with the identity
 * records behind it where a binary file is older than 7000. The version passed there has to suit
 * the layout the builder produced, since nothing here compares the two.
 */
#include "tests/support/hostile_take_files.h"

#include <utility>

namespace fbxtest::hostile {

namespace {

// One second in FBX time ticks, the unit of the key times.
constexpr int64_t kSecond = 46186158000LL;

// Sets childBlock so that the record has a block even without children, as the takes of
// LegacyTakes do; a plain Record leaves the flag at its default.
Record WithBlock(std::string name, std::vector<Value> values, std::vector<Record> children = {}) {
    Record r{std::move(name), std::move(values), std::move(children)};
    r.childBlock = true;
    return r;
}

Record Channel(const std::string& name, std::vector<Record> body) {
    return WithBlock("Channel", {Value::String(name)}, std::move(body));
}

// A channel whose curve has the default and two linear keys, at 0 and 1 s.
Record KeyedChannel(const std::string& name, double value) {
    // The keys are one flat list of time, value and interpolation letter. For the value 0 that is
    // 0, 0, L, 46186158000, 1, L: six values, which the KeyCount of 2 has to match.
    Record keys{"Key"};
    keys.Add(Value::I64(0)).Add(Value::F64(value)).Add(Value::Char('L'));
    keys.Add(Value::I64(kSecond)).Add(Value::F64(value + 1)).Add(Value::Char('L'));
    return Channel(name, {Record{"Default", {Value::F64(value)}}, Record{"KeyVer", {Value::I32(4005)}},
                          Record{"KeyCount", {Value::I32(2)}}, keys});
}

Record DefaultChannel(const std::string& name, double value) {
    return Channel(name, {Record{"Default", {Value::F64(value)}}});
}

Record Take(const std::string& name, std::vector<Record> content = {}) {
    return WithBlock("Take", {Value::String(name)}, std::move(content));
}

Record TakeObject(const std::string& type, const std::string& name, std::vector<Record> channels) {
    channels.insert(channels.begin(), Record{"Version", {Value::F64(1.1)}});
    return WithBlock(type, {Value::String(name)}, std::move(channels));
}

Record Takes(const std::string& current, std::vector<Record> takes) {
    takes.insert(takes.begin(), Record{"Current", {Value::String(current)}});
    return Record{"Takes", {}, std::move(takes)};
}

// "Definitions" and "Objects" of a 6.x file holding the models.
std::vector<Record> Fbx6Models(std::vector<Record> models) {
    // The count is taken from the models here, before the return statement moves them into
    // "Objects".
    Record definitions{"Definitions", {}, {{"Version", {Value::I32(100)}}}};
    definitions.Add(Record{
        "ObjectType", {Value::String("Model")}, {{"Count", {Value::I32(static_cast<int>(models.size()))}}}});
    return {definitions, Record{"Objects", {}, std::move(models)}};
}

Record Fbx6Model(const std::string& name, std::vector<Record> fields = {}) {
    fields.insert(fields.begin(), Record{"Version", {Value::I32(232)}});
    return WithBlock("Model", {Value::String("Model::" + name), Value::String("Null")}, std::move(fields));
}

Record Fbx5Model(const std::string& name) {
    return WithBlock("Model", {Value::String("Model::" + name)}, {{"Version", {Value::I32(232)}}});
}

std::string Indexed(const char* prefix, int i) { return prefix + std::to_string(i); }

} // namespace

std::vector<Record> QuaternionChannelTwice() {
    Record properties =
        WithBlock("Properties60", {},
                  {Record{"Property",
                          {Value::String("Spin"), Value::String("Lcl Quaternion"), Value::String("AU"),
                           Value::F64(0), Value::F64(0), Value::F64(0), Value::F64(1)}}});
    // Extra records go behind the four curves, so the two blocks differ only in what is passed
    // here. W starts at 1 and the others at 0, the identity rotation.
    auto spin = [](std::vector<Record> more) {
        std::vector<Record> body = {KeyedChannel("X", 0), KeyedChannel("Y", 0), KeyedChannel("Z", 0),
                                    KeyedChannel("W", 1)};
        for (Record& r : more)
            body.push_back(std::move(r));
        return Channel("Spin", std::move(body));
    };
    std::vector<Record> top = Fbx6Models({Fbx6Model("Cube", {properties})});
    top.push_back(
        Takes("Take 001",
              {Take("Take 001", {TakeObject("Model", "Model::Cube",
                                            {spin({}), spin({Record{"LayerType", {Value::I32(2)}}})})})}));
    return top;
}

std::vector<Record> Fbx5ChannelNames(int names) {
    std::vector<Record> channels;
    channels.reserve(static_cast<size_t>(names) + 1);
    for (int i = 0; i < names; ++i)
        channels.push_back(Record{"Channel", {Value::String(Indexed("c", i))}});
    channels.push_back(Channel("Transform", {Channel("T", {DefaultChannel("X", 7)})}));
    return {Fbx5Model("Cube"),
            Takes("Take 001", {Take("Take 001", {TakeObject("Model", "Model::Cube", std::move(channels))})})};
}

std::vector<Record> Fbx6LayerChannelNames(int names) {
    std::vector<Record> layer = {Record{"LayerID", {Value::I32(1)}}};
    // LayerID and the closing X come on top of the names, hence the two extra slots.
    layer.reserve(static_cast<size_t>(names) + 2);
    for (int i = 0; i < names; ++i)
        layer.push_back(Record{"Channel", {Value::String(Indexed("c", i))}});
    layer.push_back(DefaultChannel("X", 7));
    // The base channel's X is 1 and the layer's is 7, so a test can tell which of the two it got.
    Record translation = Channel("T", {DefaultChannel("X", 1), DefaultChannel("Y", 2), DefaultChannel("Z", 3),
                                       WithBlock("LayerChannel", {Value::String("T")}, std::move(layer))});
    std::vector<Record> top = Fbx6Models({Fbx6Model("Cube")});
    top.push_back(Takes("Take 001", {Take("Take 001", {TakeObject("Model", "Model::Cube",
                                                                  {Channel("Transform", {translation})})})}));
    return top;
}

std::vector<Record> LegacyTakes(uint32_t version, int takes) {
    std::vector<Record> list;
    list.reserve(static_cast<size_t>(takes));
    for (int i = 0; i < takes; ++i)
        list.push_back(Take(Indexed("Take", i)));
    // The 5.x model stands at the top level, while the 6.x one is wrapped in "Objects" after
    // "Definitions".
    std::vector<Record> top =
        version < 6000 ? std::vector<Record>{Fbx5Model("Cube")} : Fbx6Models({Fbx6Model("Cube")});
    // The last take is current: 3 takes give "Take2". There must be at least one, or the name
    // matches no take.
    top.push_back(Takes(Indexed("Take", takes - 1), std::move(list)));
    return top;
}

std::vector<Record> Fbx7Stacks(int stacks) {
    Record objects{"Objects"};
    std::vector<Record> takes;
    objects.children.reserve(static_cast<size_t>(stacks));
    takes.reserve(static_cast<size_t>(stacks));
    for (int i = 0; i < stacks; ++i) {
        // The stack and the take share this one name, which is all that ties them together here.
        const std::string name = Indexed("Take", i);
        objects.Add(WithBlock("AnimationStack", {Value::I64(1000 + i), Value::NameClass(name, "AnimStack"),
                                                 Value::String("")}));
        takes.push_back(Take(name));
    }
    return {objects, Takes(Indexed("Take", stacks - 1), std::move(takes))};
}

std::string WriteHostileFile(const std::string& stem, std::vector<Record> records, uint32_t version,
                             bool ascii) {
    // Counts over the whole process, so that files of the same stem get different paths, such as
    // "hostile/x_1_bin.fbx" and then "hostile/x_2_bin.fbx".
    static int counter = 0;
    records.insert(records.begin(), HeaderExtension(version));
    const std::string name =
        "hostile/" + stem + "_" + std::to_string(++counter) + (ascii ? "_ascii.fbx" : "_bin.fbx");
    if (ascii) {
        AsciiOptions options;
        options.version = version;
        return WriteTempFile(name, WriteAsciiFbx(records, options));
    }
    BinaryOptions options;
    options.version = version;
    if (version < 7000) {
        // Binary legacy sections are checked by their identity records.
        const std::vector<Record> identity = IdentityRecords();
        // The position is just behind the header extension inserted above, so the header stays
        // first.
        records.insert(records.begin() + 1, identity.begin(), identity.end());
    }
    const std::string path = TempDir() + name;
    WriteTempFile(name, std::vector<uint8_t>());
    // An empty path tells the caller that the write failed.
    if (!WriteBinaryFbxFile(path, records, options))
        return std::string();
    return path;
}

} // namespace fbxtest::hostile
