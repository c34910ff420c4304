#pragma once
// Records of 6.x mesh blocks for the tests: value lists, layer-element
// blocks and the "Layer" blocks that bind them, and a mesh read from a
// "Geometry" object holding them.
#include <string>
#include <utility>
#include <vector>

#include "fbx/geometry/mesh.h"
#include "tests/fbx6/fbx6_test_files.h"

namespace fbx::test6 {

using fbxtest::Doubles;
using fbxtest::Ints;

inline Record Field(const std::string& name, std::vector<Value> values) {
    return Record{name, std::move(values)};
}

// A layer-element block: "Version", "Name", the mapping and reference
// names (each left out when empty), then the kind's own fields.
inline Record ElementBlock(const std::string& block, int version, const std::string& name,
                           const std::string& mapping, const std::string& reference,
                           std::vector<Record> fields = {}, int number = 0) {
    Record r{block, {Value::I32(number)}};
    if (version >= 0)
        r.children.push_back(Field("Version", {Value::I32(version)}));
    if (!name.empty())
        r.children.push_back(Field("Name", {Value::String(name)}));
    if (!mapping.empty())
        r.children.push_back(Field("MappingInformationType", {Value::String(mapping)}));
    if (!reference.empty())
        r.children.push_back(Field("ReferenceInformationType", {Value::String(reference)}));
    for (Record& f : fields)
        r.children.push_back(std::move(f));
    r.childBlock = true;
    return r;
}

inline Record LayerElementRef(const std::string& type, int typedIndex) {
    return Record{"LayerElement",
                  {},
                  {Field("Type", {Value::String(type)}), Field("TypedIndex", {Value::I32(typedIndex)})}};
}

inline Record LayerBlock(int index, std::vector<Record> elements) {
    Record layer{"Layer", {Value::I32(index)}, {Field("Version", {Value::I32(100)})}};
    for (Record& e : elements)
        layer.children.push_back(std::move(e));
    return layer;
}

// A quad and a triangle over five points: polygons 0 (0 1 2 3) and 1 (1 4 2).
inline std::vector<Record> TwoPolygons() {
    return {Field("Vertices", Doubles({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0})),
            Field("PolygonVertexIndex", Ints({0, 1, 2, -4, 1, 4, -3}))};
}

// A document read holding one "Geometry" "Mesh" object with the fields.
struct MeshRead : DocumentRead {
    FbxMesh* ReadMesh(std::vector<Record> fields, Encoding encoding, const std::string& stem = "mesh") {
        const std::string path = WriteFile(
            stem, WithObjects({"Geometry"}, {ObjectRecord("Geometry", "Mesh", "Mesh", std::move(fields))}),
            encoding);
        if (!Read(path))
            return nullptr;
        return FbxCast<FbxMesh>(Find("Geometry::Mesh"));
    }
};

} // namespace fbx::test6
