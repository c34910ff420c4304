/*
 * Generates the input of the legacy reader benchmarks and checks what was read. The vertex and
 * index lists describe one grid and must agree on its row-by-row numbering; ListRecord turns them
 * into file fields. WriteLegacyFile stores the assembled records, and GridMesh later compares the
 * counts in the scene with the same constants.
 */
#include "bench/support/legacy_files.h"

#include <cmath>

#include "fbx/scene/node.h"

namespace legacybench {

using fbxtest::Record;
using fbxtest::Value;

// The point at column x and row y gets index y * (kSide + 1) + x, which GridPolygonVertexIndex
// relies on.
std::vector<double> GridVertices() {
    std::vector<double> vertices;
    vertices.reserve(3 * kPoints);
    for (int y = 0; y <= kSide; ++y)
        for (int x = 0; x <= kSide; ++x)
            vertices.insert(vertices.end(), {static_cast<double>(x), static_cast<double>(y), 0.0});
    return vertices;
}

std::vector<int32_t> GridPolygonVertexIndex() {
    std::vector<int32_t> indices;
    indices.reserve(4 * kQuads);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The index of the quad's first corner. For x = 2, y = 1 it is 503, giving corners
            // 503, 504, 1005 and ~1004, stored as -1005. The negative value marks the end of the
            // polygon.
            const int a = y * (kSide + 1) + x;
            indices.insert(indices.end(), {a, a + 1, a + kSide + 2, ~(a + kSide + 1)});
        }
    return indices;
}

Record ListRecord(const char* name, const std::vector<double>& values, bool array) {
    Record r{name};
    if (array) {
        r.values.push_back(Value::ArrayF64(values));
        return r;
    }
    // Without the array form each element becomes a separate value of the record, so a reader has
    // to go through them one by one.
    r.values.reserve(values.size());
    for (double v : values)
        r.values.push_back(Value::F64(v));
    return r;
}

Record ListRecord(const char* name, const std::vector<int32_t>& values, bool array) {
    Record r{name};
    if (array) {
        r.values.push_back(Value::ArrayI32(values));
        return r;
    }
    r.values.reserve(values.size());
    for (int32_t v : values)
        r.values.push_back(Value::I32(v));
    return r;
}

const fbx::FbxMesh* GridMesh(fbx::FbxScene* scene) {
    const fbx::FbxNode* grid = scene->GetRootNode()->GetChild(0);
    const fbx::FbxMesh* mesh = grid ? grid->GetMesh() : nullptr;
    // Compares only the counts; positions and indices are not checked.
    if (!mesh || mesh->GetPolygonCount() != kQuads || mesh->GetControlPointsCount() != kPoints)
        return nullptr;
    return mesh;
}

Record TransformChannel(int seed, int keys) {
    constexpr int64_t kFrame = 1539538600LL;
    // Builds one axis curve. The phase serves both as the default value and as the sine offset, so
    // with seed 2 the axes X, Y and Z use 2, 3 and 4 in each of the three groups.
    auto component = [keys](const char* name, int phase) {
        Record channel{"Channel", {Value::String(name)}};
        channel.Add(Record{"Default", {Value::F64(phase)}});
        channel.Add(Record{"KeyVer", {Value::I32(4005)}});
        channel.Add(Record{"KeyCount", {Value::I32(keys)}});
        Record list{"Key"};
        // Every key adds three values: time, value and the letter 'L'. The list thus holds 3 *
        // keys values while KeyCount states the keys. Times are 64-bit, since key 2 is already at
        // 3079077200.
        for (int k = 0; k < keys; ++k)
            list.Add(Value::I64(k * kFrame)).Add(Value::F64(std::sin(k * 0.1 + phase))).Add(Value::Char('L'));
        channel.Add(list);
        return channel;
    };
    Record transform{"Channel", {Value::String("Transform")}};
    const char* groups[3] = {"T", "R", "S"};
    for (int g = 0; g < 3; ++g) {
        Record group{"Channel", {Value::String(groups[g])}};
        group.Add(component("X", seed)).Add(component("Y", seed + 1)).Add(component("Z", seed + 2));
        // Numbers the groups from one: T gets 1, R gets 2 and S gets 3.
        group.Add(Record{"LayerType", {Value::I32(g + 1)}});
        transform.Add(group);
    }
    return transform;
}

std::string WriteLegacyFile(const std::string& name, const std::vector<Record>& top, uint32_t version,
                            bool ascii) {
    if (ascii) {
        fbxtest::AsciiOptions options;
        options.version = version;
        return fbxtest::WriteTempFile(name, fbxtest::WriteAsciiFbx(top, options));
    }
    fbxtest::BinaryOptions options;
    options.version = version;
    const std::string path = fbxtest::TempDir() + name;
    fbxtest::WriteBinaryFbxFile(path, top, options);
    return path;
}

} // namespace legacybench
