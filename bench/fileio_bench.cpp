// Opening and walking a large binary FBX file with big zlib-compressed
// arrays, against plain zlib inflation of the same arrays. The file (about
// 100 MB) is written to a temporary folder when the program starts.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fbx/fileio/file_walk.h"
#include "fbx/fileio/status.h"
#include "tests/support/fbx_fixture.h"

namespace {

constexpr int kGeometries = 4;
constexpr size_t kVertexDoubles = 2500 * 1000;
constexpr size_t kIndexInts = 3500 * 1000;
constexpr int kZlibLevel = 1;

struct LargeFile {
    std::string path;
    std::vector<std::vector<uint8_t>> payloads; // the compressed arrays, as in the file
    std::vector<size_t> rawSizes;
    uint64_t fileSize = 0;
};

// Mesh-like data: smooth coordinates with noise in the low bits, and
// indices that mostly step forward.
std::vector<double> Vertices(int seed) {
    std::vector<double> v(kVertexDoubles);
    uint32_t state = 0x9E3779B9u * static_cast<uint32_t>(seed + 1);
    for (size_t i = 0; i < v.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        v[i] = std::sin(static_cast<double>(i) * 0.001) * 100.0 + static_cast<double>(state >> 20) * 1e-4;
    }
    return v;
}

std::vector<int32_t> Indices(int seed) {
    std::vector<int32_t> v(kIndexInts);
    uint32_t state = 0x85EBCA6Bu * static_cast<uint32_t>(seed + 1);
    for (size_t i = 0; i < v.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const int32_t index = static_cast<int32_t>(i / 2 + (state >> 24));
        v[i] = (i % 4 == 3) ? ~index : index;
    }
    return v;
}

template <typename T> std::vector<uint8_t> BytesOf(const std::vector<T>& v) {
    std::vector<uint8_t> bytes(v.size() * sizeof(T));
    std::memcpy(bytes.data(), v.data(), bytes.size());
    return bytes;
}

const LargeFile& TheFile() {
    static const LargeFile file = [] {
        using fbxtest::Record;
        using fbxtest::Value;
        LargeFile f;
        Record objects{"Objects"};
        for (int g = 0; g < kGeometries; ++g) {
            const std::vector<double> vertices = Vertices(g);
            const std::vector<int32_t> indices = Indices(g);
            f.payloads.push_back(fbxtest::ZlibCompress(BytesOf(vertices), kZlibLevel));
            f.rawSizes.push_back(vertices.size() * sizeof(double));
            f.payloads.push_back(fbxtest::ZlibCompress(BytesOf(indices), kZlibLevel));
            f.rawSizes.push_back(indices.size() * sizeof(int32_t));
            objects.Add(
                Record{"Geometry",
                       {Value::I64(1000 + g), Value::NameClass("Mesh" + std::to_string(g), "Geometry"),
                        Value::String("Mesh")},
                       {{"Vertices", {Value::ArrayF64(vertices, fbxtest::ArrayEncoding::Zlib)}},
                        {"PolygonVertexIndex", {Value::ArrayI32(indices, fbxtest::ArrayEncoding::Zlib)}}}});
        }
        std::vector<Record> top = {fbxtest::HeaderExtension(7500)};
        for (Record& r : fbxtest::IdentityRecords())
            top.push_back(r);
        top.push_back(objects);
        fbxtest::BinaryOptions options;
        options.version = 7500;
        options.zlibLevel = kZlibLevel;
        f.path = fbxtest::TempDir() + "large_7500_binary.fbx";
        if (!fbxtest::WriteBinaryFbxFile(f.path, top, options))
            f.path.clear();
        for (const std::vector<uint8_t>& p : f.payloads)
            f.fileSize += p.size();
        return f;
    }();
    return file;
}

void BM_OpenAndWalkLargeFile(benchmark::State& state) {
    const LargeFile& file = TheFile();
    uint64_t bytes = 0;
    for (auto _ : state) {
        fbx::FbxStatus status;
        fbx::FbxIOWalkSummary summary;
        if (!fbx::FbxIOWalkFile(file.path.c_str(), status, summary)) {
            state.SkipWithError(status.GetErrorString());
            return;
        }
        bytes = summary.arrayBytes;
        benchmark::DoNotOptimize(summary);
    }
    state.counters["array_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["compressed_MB"] = static_cast<double>(file.fileSize) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_OpenAndWalkLargeFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_InflateArraysOnly(benchmark::State& state) {
    const LargeFile& file = TheFile();
    std::vector<std::vector<uint8_t>> outputs;
    for (size_t size : file.rawSizes)
        outputs.emplace_back(size);
    uint64_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (size_t i = 0; i < file.payloads.size(); ++i) {
            uLongf size = static_cast<uLongf>(outputs[i].size());
            if (uncompress(outputs[i].data(), &size, file.payloads[i].data(),
                           static_cast<uLong>(file.payloads[i].size())) != Z_OK) {
                state.SkipWithError("inflate failed");
                return;
            }
            bytes += size;
        }
        benchmark::DoNotOptimize(outputs.data());
    }
    state.counters["array_MB"] = static_cast<double>(bytes) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_InflateArraysOnly)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
