#pragma once
// What the 5.x and 6.x reader benchmarks share: the grid mesh they read, 500
// by 500 quads (251,001 control points, 1,000,000 polygon vertices), its
// lists as records of separate values or of one array value; a "Transform"
// channel of keys; writing a file; and one read of a file into a scene as
// the benchmarks time it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/support/bench_files.h"
#include "fbx/geometry/mesh.h"
#include "fbx/scene/scene.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/io_test_objects.h"

namespace legacybench {

constexpr int kSide = 500;
constexpr int kPoints = (kSide + 1) * (kSide + 1);
constexpr int kQuads = kSide * kSide;

// The control points, row after row at z = 0, three values each.
std::vector<double> GridVertices();

// The quads' corners; the last of each is stored as its complement.
std::vector<int32_t> GridPolygonVertexIndex();

// A list field: one array value, or every element a value of its own.
fbxtest::Record ListRecord(const char* name, const std::vector<double>& values, bool array);
fbxtest::Record ListRecord(const char* name, const std::vector<int32_t>& values, bool array);

// The grid's mesh, read as the first child of the root; null when it lacks
// a quad or a control point.
const fbx::FbxMesh* GridMesh(fbx::FbxScene* scene);

// A take's "Transform" channel: T, R and S, each with X, Y and Z of `keys`
// keys one frame apart on a sine wave that `seed` shifts.
fbxtest::Record TransformChannel(int seed, int keys);

// Writes the records as a binary or an ASCII file of the version into the
// temporary folder; its path.
std::string WriteLegacyFile(const std::string& name, const std::vector<fbxtest::Record>& top,
                            uint32_t version, bool ascii = false);

// One read of a file as the benchmarks time it: a new manager and importer
// stand-in, a reader of the kind over them, and a scene to read into.
template <typename Reader> struct LegacyRead {
    explicit LegacyRead(const std::string& path)
        : importer(model.NewImporter(path)), reader(*model.manager, importer, 0, importer->GetStatus()),
          scene(fbx::FbxScene::Create(model.manager, "My Scene")) {}

    fbx::test::IoTestModel model;
    fbx::test::TestImporter* importer;
    Reader reader;
    fbx::FbxScene* scene;
};

// Reads the grid file in every iteration, opened by `open(reader, path)`,
// and checks its mesh; counts the file's bytes and the polygon vertices.
template <typename Reader, typename Open>
void ReadGrid(benchmark::State& state, const std::string& path, Open open) {
    for (auto _ : state) {
        LegacyRead<Reader> read(path);
        if (!open(read.reader, path) || !read.reader.ReadDocument(read.scene)) {
            state.SkipWithError("the grid was not read");
            return;
        }
        const fbx::FbxMesh* mesh = GridMesh(read.scene);
        if (!mesh) {
            state.SkipWithError("the grid was read wrong");
            return;
        }
        benchmark::DoNotOptimize(mesh->GetPolygonVertices());
        read.reader.FileClose();
    }
    benchsupport::SetFileBytesProcessed(state, path);
    state.counters["polygon_vertices/s"] =
        benchmark::Counter(4.0 * kQuads, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace legacybench
