#pragma once
// The grid mesh the 5.x and 6.x reader benchmarks read: 500 by 500 quads
// (251,001 control points, 1,000,000 polygon vertices), its lists as
// records of separate values or of one array value, and the size of the
// file read.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/fbx_fixture.h"

namespace legacybench {

constexpr int kSide = 500;
constexpr int kPoints = (kSide + 1) * (kSide + 1);
constexpr int kQuads = kSide * kSide;

// The control points, row after row at z = 0, three values each.
inline std::vector<double> GridVertices() {
    std::vector<double> vertices;
    vertices.reserve(3 * kPoints);
    for (int y = 0; y <= kSide; ++y)
        for (int x = 0; x <= kSide; ++x)
            vertices.insert(vertices.end(), {static_cast<double>(x), static_cast<double>(y), 0.0});
    return vertices;
}

// The quads' corners; the last of each is stored as its complement.
inline std::vector<int32_t> GridPolygonVertexIndex() {
    std::vector<int32_t> indices;
    indices.reserve(4 * kQuads);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int a = y * (kSide + 1) + x;
            indices.insert(indices.end(), {a, a + 1, a + kSide + 2, ~(a + kSide + 1)});
        }
    return indices;
}

// A list field: one array value, or every element a value of its own.
inline fbxtest::Record ListRecord(const char* name, const std::vector<double>& values, bool array) {
    fbxtest::Record r{name};
    if (array) {
        r.values.push_back(fbxtest::Value::ArrayF64(values));
        return r;
    }
    r.values.reserve(values.size());
    for (double v : values)
        r.values.push_back(fbxtest::Value::F64(v));
    return r;
}

inline fbxtest::Record ListRecord(const char* name, const std::vector<int32_t>& values, bool array) {
    fbxtest::Record r{name};
    if (array) {
        r.values.push_back(fbxtest::Value::ArrayI32(values));
        return r;
    }
    r.values.reserve(values.size());
    for (int32_t v : values)
        r.values.push_back(fbxtest::Value::I32(v));
    return r;
}

// Counts the bytes of the file as processed in every iteration.
inline void SetFileBytesProcessed(benchmark::State& state, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    long size = 0;
    if (file) {
        std::fseek(file, 0, SEEK_END);
        size = std::ftell(file);
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

} // namespace legacybench
