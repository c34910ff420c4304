/*
 * Builds whole FBX scenes of a chosen shape and size, such as long node chains, many materials or
 * one mesh under many models, and writes them as binary files. Each builder fills an "Objects" and
 * a "Connections" record side by side and returns them with the file version, 7400 or 6100. The
 * two versions use separate helpers: 7.x objects are tied together by numeric ids, 6.x ones by
 * names such as "Model::n0". Write adds the header extension, so builders must not include one.
 */
#include "tests/support/scene_shape_files.h"

#include <utility>

namespace fbxtest::shapes {

namespace {

// Ids of the 7.x objects. 0 is the scene root, which has no record of its own; nodes count up from
// 1000 and materials from 1000000, so the ranges stay apart for up to 999000 nodes.
constexpr int64_t kRoot = 0;
constexpr int64_t kMesh = 10;
constexpr int64_t kModel = 20;
constexpr int64_t kFirstNode = 1000;
constexpr int64_t kFirstMaterial = 1000000;
constexpr int64_t kPose = 30;

// A 7.x property: name, type, data type and an empty flags string come first, and the values
// follow from the fifth place on.
Record P(const char* name, const char* type, const char* dataType, std::vector<Value> values) {
    Record p{"P", {Value::String(name), Value::String(type), Value::String(dataType), Value::String("")}};
    for (Value& v : values)
        p.values.push_back(std::move(v));
    return p;
}

Record Object(const char* type, int64_t id, const std::string& name, const char* subType,
              std::vector<Record> children = {}) {
    Record object{
        type, {Value::I64(id), Value::NameClass(name, type), Value::String(subType)}, std::move(children)};
    // Keeps the block even when there are no children.
    object.childBlock = true;
    return object;
}

// An object-to-object connection with the child first and the parent second: OO(kMesh, kModel)
// puts the mesh under the model.
Record OO(int64_t source, int64_t destination) {
    return Record{"C", {Value::String("OO"), Value::I64(source), Value::I64(destination)}};
}

Record Translation(double x) {
    return P("Lcl Translation", "Lcl Translation", "", {Value::F64(x), Value::F64(0), Value::F64(0)});
}

// Nine numbers make three points. The last corner of a polygon is stored as -index - 1, so -3
// stands for point 2 and closes the triangle.
Record Triangle() {
    return Object("Geometry", kMesh, "mesh", "Mesh",
                  {{"Vertices", {Value::ArrayF64({0, 0, 0, 1, 0, 0, 0, 1, 0})}},
                   {"PolygonVertexIndex", {Value::ArrayI32({0, 1, -3})}}});
}

Record Model(int64_t id, const std::string& name, const char* subType, std::vector<Record> properties) {
    std::vector<Record> children = {{"Version", {Value::I32(232)}}};
    // Without properties the model gets no Properties70 record at all, rather than an empty one.
    if (!properties.empty())
        children.push_back(Properties70(std::move(properties)));
    return Object("Model", id, name, subType, std::move(children));
}

std::string NodeName(int i) { return "n" + std::to_string(i); }

// Axes are numbered 0 for X, 1 for Y and 2 for Z. The coord axis is fixed at +X, so the up and
// front axes have to be 1 and 2, in either order.
Record GlobalSettings(int upAxis, int frontAxis, int frontSign, double unit) {
    return Record{"GlobalSettings",
                  {},
                  {{"Version", {Value::I32(1000)}},
                   Properties70({P("UpAxis", "int", "Integer", {Value::I32(upAxis)}),
                                 P("UpAxisSign", "int", "Integer", {Value::I32(1)}),
                                 P("FrontAxis", "int", "Integer", {Value::I32(frontAxis)}),
                                 P("FrontAxisSign", "int", "Integer", {Value::I32(frontSign)}),
                                 P("CoordAxis", "int", "Integer", {Value::I32(0)}),
                                 P("CoordAxisSign", "int", "Integer", {Value::I32(1)}),
                                 P("UnitScaleFactor", "double", "Number", {Value::F64(unit)})})}};
}

Record Connections(std::vector<Record> connections) {
    return Record{"Connections", {}, std::move(connections)};
}

// 6.x records.
Record Property6(const char* name, std::vector<Value> values) {
    // The name also serves as the property's type, which suits only properties where the two are
    // the same, such as "Lcl Translation".
    Record p{"Property", {Value::String(name), Value::String(name), Value::String("A+")}};
    for (Value& v : values)
        p.values.push_back(std::move(v));
    return p;
}

// A model with the transform properties that writers give every model, so
// that each model holds about as many bytes as a written one: a file of
// bare models would pass the memory its size allows.
Record Model6(const std::string& name, const char* subType) {
    auto three = [](double v) { return std::vector<Value>{Value::F64(v), Value::F64(v), Value::F64(v)}; };
    Record model{"Model",
                 {Value::String("Model::" + name), Value::String(subType)},
                 {{"Version", {Value::I32(232)}},
                  {"Properties60",
                   {},
                   {Property6("Lcl Translation", three(0)), Property6("Lcl Rotation", three(0)),
                    Property6("Lcl Scaling", three(1)), Property6("Visibility", {Value::F64(1)})}}}};
    // Index 1 is Properties60, behind Version; a record put between them would move the flag to
    // the wrong child.
    model.children[1].childBlock = true;
    model.childBlock = true;
    return model;
}

Record Definitions6(int models) {
    return Record{"Definitions",
                  {},
                  {{"Version", {Value::I32(100)}},
                   {"ObjectType", {Value::String("Model")}, {{"Count", {Value::I32(models)}}}}}};
}

// Both ends are full names with their class prefix, so they must match the name in the object's
// own record exactly.
Record Connect6(const std::string& source, const std::string& destination) {
    return Record{"Connect", {Value::String("OO"), Value::String(source), Value::String(destination)}};
}

} // namespace

File MaterialLayers(int layers, int materials) {
    Record mesh = Triangle();
    // Every layer maps the whole mesh to material index 0, however many materials are connected.
    for (int i = 0; i < layers; ++i)
        mesh.children.push_back(Record{"LayerElementMaterial",
                                       {Value::I32(i)},
                                       {{"Version", {Value::I32(101)}},
                                        {"Name", {Value::String("")}},
                                        {"MappingInformationType", {Value::String("AllSame")}},
                                        {"ReferenceInformationType", {Value::String("IndexToDirect")}},
                                        {"Materials", {Value::ArrayI32({0})}}}});
    // Layer i refers to material element i through TypedIndex, so both loops must run over the
    // same numbers.
    for (int i = 0; i < layers; ++i)
        mesh.children.push_back(
            Record{"Layer",
                   {Value::I32(i)},
                   {{"Version", {Value::I32(100)}},
                    {"LayerElement",
                     {},
                     {{"Type", {Value::String("LayerElementMaterial")}}, {"TypedIndex", {Value::I32(i)}}}}}});
    Record objects{"Objects", {}, {std::move(mesh), Model(kModel, "model", "Mesh", {})}};
    Record connections = Connections({OO(kModel, kRoot), OO(kMesh, kModel)});
    // Each material hangs on the one model, and the order of these connections gives its index
    // there.
    for (int i = 0; i < materials; ++i) {
        objects.children.push_back(Object("Material", kFirstMaterial + i, "m" + std::to_string(i), "",
                                          {{"ShadingModel", {Value::String("lambert")}}}));
        connections.children.push_back(OO(kFirstMaterial + i, kModel));
    }
    return {{std::move(objects), std::move(connections)}, 7400};
}

File BindPose(int entries, bool zUpMetres) {
    Record objects{"Objects"};
    Record connections = Connections({});
    // NbPoseNodes states the number of PoseNode records that the loop below adds, so the two must
    // stay equal.
    Record pose = Object("Pose", kPose, "BindPose", "BindPose",
                         {{"Type", {Value::String("BindPose")}},
                          {"Version", {Value::I32(100)}},
                          {"NbPoseNodes", {Value::I32(entries)}}});
    for (int i = 0; i < entries; ++i) {
        objects.children.push_back(Model(kFirstNode + i, NodeName(i), "Null", {}));
        connections.children.push_back(OO(kFirstNode + i, kRoot));
        // The translation is in the last row, so entry 3 lies at x = 3. The model itself has no
        // translation, which makes its pose differ from its own transform for every entry but the
        // first.
        std::vector<double> matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, double(i), 0, 0, 1};
        pose.children.push_back(
            Record{"PoseNode",
                   {},
                   {{"Node", {Value::I64(kFirstNode + i)}},
                    {"Matrix", {Value::ArrayF64(std::move(matrix), ArrayEncoding::Zlib)}}}});
    }
    objects.children.push_back(std::move(pose));
    // The first case is Z up, front along -Y and a unit of 100 cm, that is metres; the second is Y
    // up, front along +Z and centimetres.
    Record settings = zUpMetres ? GlobalSettings(2, 1, -1, 100.0) : GlobalSettings(1, 2, 1, 1.0);
    return {{std::move(settings), std::move(objects), std::move(connections)}, 7400};
}

File NodeChain(int depth, int inheritType) {
    Record objects{"Objects"};
    Record connections = Connections({});
    for (int i = 0; i < depth; ++i) {
        objects.children.push_back(
            Model(kFirstNode + i, NodeName(i), "Null",
                  {Translation(1.0), P("InheritType", "enum", "", {Value::I32(inheritType)})}));
        // Node 0 hangs on the root and each later one on the node before it: a depth of 3 gives
        // root, n0, n1, n2. With a step of 1 in x per node, n2 ends up at x = 3.
        connections.children.push_back(OO(kFirstNode + i, i == 0 ? kRoot : kFirstNode + i - 1));
    }
    return {{std::move(objects), std::move(connections)}, 7400};
}

File ViewerCameras(int count) {
    static const char* const kNames[] = {"Producer Perspective", "Producer Top",  "Producer Bottom",
                                         "Producer Front",       "Producer Back", "Producer Right",
                                         "Producer Left"};
    Record objects{"Objects"};
    // The seven names repeat, so a count of 9 has "Producer Perspective" and "Producer Top" twice.
    // The cameras get no connection; only "keep" is tied to the scene.
    for (int i = 0; i < count; ++i)
        objects.children.push_back(Model6(kNames[i % 7], "Camera"));
    objects.children.push_back(Model6("keep", "Mesh"));
    // The count includes the "keep" mesh besides the cameras.
    return {{Definitions6(count + 1), std::move(objects),
             Record{"Connections", {}, {Connect6("Model::keep", "Model::Scene")}}},
            6100};
}

File RootChildren(int count, bool twice, int firstConnected) {
    Record objects{"Objects"};
    Record connections{"Connections"};
    for (int i = 0; i < count; ++i)
        objects.children.push_back(Model6(NodeName(i), "Null"));
    for (int c = 0; c < count; ++c) {
        // Connections start at firstConnected and wrap around, while the objects stay in number
        // order: 4 children starting at 2 are connected as 2, 3, 0, 1. A count of 0 never reaches
        // the modulo.
        const int i = (firstConnected + c) % count;
        // With twice set, the same connection is written two times in a row.
        for (int k = 0; k < (twice ? 2 : 1); ++k)
            connections.children.push_back(Connect6("Model::" + NodeName(i), "Model::Scene"));
    }
    return {{Definitions6(count), std::move(objects), std::move(connections)}, 6100};
}

File SharedMesh(int instances) {
    Record objects{"Objects", {}, {Triangle()}};
    Record connections = Connections({});
    // The geometry is stored once and connected to every model, so 3 instances give one mesh, 3
    // models and 6 connections.
    for (int i = 0; i < instances; ++i) {
        objects.children.push_back(Model(kFirstNode + i, NodeName(i), "Mesh", {}));
        connections.children.push_back(OO(kFirstNode + i, kRoot));
        connections.children.push_back(OO(kMesh, kFirstNode + i));
    }
    return {{std::move(objects), std::move(connections)}, 7400};
}

File ModelMaterials6(int materials) {
    Record model = Model6("model", "Mesh");
    // Replaces all children from Model6, its transform properties included, because a 6.x model
    // holds its mesh directly. The block flag of the model itself stays set.
    model.children = {
        {"Vertices", {Value::ArrayF64({0, 0, 0, 1, 0, 0, 0, 1, 0})}},
        {"PolygonVertexIndex", {Value::ArrayI32({0, 1, -3})}},
        {"LayerElementMaterial",
         {Value::I32(0)},
         {{"Version", {Value::I32(101)}},
          {"Name", {Value::String("")}},
          {"MappingInformationType", {Value::String("AllSame")}},
          {"ReferenceInformationType", {Value::String("IndexToDirect")}},
          {"Materials", {Value::ArrayI32({0})}}}},
        {"Layer",
         {Value::I32(0)},
         {{"Version", {Value::I32(100)}},
          {"LayerElement",
           {},
           {{"Type", {Value::String("LayerElementMaterial")}}, {"TypedIndex", {Value::I32(0)}}}}}}};
    Record objects{"Objects", {}, {std::move(model)}};
    Record connections{"Connections", {}, {Connect6("Model::model", "Model::Scene")}};
    for (int i = 0; i < materials; ++i) {
        // The same string names the object and the connection's source; that is what ties them.
        const std::string name = "Material::m" + std::to_string(i);
        Record material{"Material", {Value::String(name), Value::String("Lambert")}};
        material.childBlock = true;
        objects.children.push_back(std::move(material));
        connections.children.push_back(Connect6(name, "Model::model"));
    }
    // One model is declared first, then the materials in an ObjectType of their own.
    Record definitions = Definitions6(1);
    definitions.children.push_back(
        {"ObjectType", {Value::String("Material")}, {{"Count", {Value::I32(materials)}}}});
    return {{std::move(definitions), std::move(objects), std::move(connections)}, 6100};
}

File ClipLights6(int count) {
    Record objects{"Objects"};
    Record connections{"Connections"};
    for (int i = 0; i < count; ++i) {
        const std::string index = std::to_string(i);
        objects.children.push_back(Record{"Texture",
                                          {Value::String("Texture::t" + index), Value::String("")},
                                          {{"FileName", {Value::String("/maps/c" + index + ".png")}},
                                           {"Media", {Value::String("Video::c" + index)}}}});
        Record light = Model6("l" + index, "Light");
        // The light names its clip from the other end: with a count of 3, lights 0, 1 and 2 name
        // c2, c1 and c0, while texture i holds c0, c1 and c2 in order. Only the light, not the
        // texture, is connected to the scene.
        light.children = {{"Version", {Value::I32(232)}},
                          {"Properties60",
                           {},
                           {{"Property",
                             {Value::String("FileName"), Value::String("KString"), Value::String(""),
                              Value::String("c" + std::to_string(count - 1 - i))}}}}};
        objects.children.push_back(std::move(light));
        connections.children.push_back(Connect6("Model::l" + index, "Model::Scene"));
    }
    // The lights are "Model" records, so their number goes in as the model count.
    Record definitions = Definitions6(count);
    definitions.children.push_back(
        {"ObjectType", {Value::String("Texture")}, {{"Count", {Value::I32(count)}}}});
    return {{std::move(definitions), std::move(objects), std::move(connections)}, 6100};
}

std::string Write(const std::string& name, const File& file) {
    std::vector<Record> top = {HeaderExtension(file.version)};
    top.insert(top.end(), file.top.begin(), file.top.end());
    BinaryOptions options;
    // The writer must get the same version as the header extension above, since it decides the
    // binary layout.
    options.version = file.version;
    const std::string path = TempDir() + name;
    // An empty path stands for a failed write.
    if (!WriteBinaryFbxFile(path, top, options))
        return "";
    return path;
}

} // namespace fbxtest::shapes
