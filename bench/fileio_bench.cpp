// Opening and walking large FBX files: a generated binary file with big
// zlib-compressed arrays (about 100 MB, written to a temporary folder when
// the program starts) and the two files of the shared benchmark folder, each
// against plain zlib inflation of the same arrays; and the ASCII tokeniser
// and the section walk on crafted inputs of growing size, which must scale
// linearly. The shared folder is ../shared/bench beside the source tree, or
// the folder ONDREL_BENCH_DATA_DIR names.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/bench_files.h"
#include "bench/support/zlib_reference.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/file_walk.h"
#include "tests/support/fbx_fixture.h"

namespace {

// Four geometries of 2,500,000 doubles and 3,500,000 ints decode to 4 * (20,000,000 + 14,000,000)
// = 136,000,000 bytes, so array_MB reads 136 when all of them are inflated.
constexpr int kGeometries = 4;
constexpr size_t kVertexDoubles = 2500 * 1000;
constexpr size_t kIndexInts = 3500 * 1000;
// Used both for the payloads kept in memory and for the writer's options. The two must stay equal,
// or the plain inflation would no longer be measured on streams like those in the file.
constexpr int kZlibLevel = 1;

struct LargeFile {
    std::string path;
    std::vector<std::vector<uint8_t>> payloads; // the compressed arrays, as in the file
    // Runs parallel to payloads: for geometry g, entry 2 * g is the vertex array and entry 2 * g +
    // 1 the index array, each size in decoded bytes.
    std::vector<size_t> rawSizes;
    // The sum of the compressed payloads alone; record headers and the other records are not
    // counted, so it is a little below the size on disk.
    uint64_t fileSize = 0;
};

// Mesh-like data: smooth coordinates with noise in the low bits, and
// indices that mostly step forward.
std::vector<double> Vertices(int seed) {
    std::vector<double> v(kVertexDoubles);
    // The + 1 keeps geometry 0 from starting at state 0. The sequence depends on the seed alone,
    // so every run of the program compresses the same data.
    uint32_t state = 0x9E3779B9u * static_cast<uint32_t>(seed + 1);
    for (size_t i = 0; i < v.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // The shift leaves the top 12 bits, 0 to 4095, so the noise added to the sine wave of
        // amplitude 100 stays between 0 and 0.4095. It keeps the array from compressing too well.
        v[i] = std::sin(static_cast<double>(i) * 0.001) * 100.0 + static_cast<double>(state >> 20) * 1e-4;
    }
    return v;
}

std::vector<int32_t> Indices(int seed) {
    std::vector<int32_t> v(kIndexInts);
    uint32_t state = 0x85EBCA6Bu * static_cast<uint32_t>(seed + 1);
    for (size_t i = 0; i < v.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // The base goes up by one every two entries and the noise adds 0 to 255. The largest value
        // possible is 1,749,999 + 255, far inside an int32_t.
        const int32_t index = static_cast<int32_t>(i / 2 + (state >> 24));
        // Every fourth index is complemented, which is how FBX marks the last vertex of a polygon,
        // here a quad. With i = 3 and a noise of 10 the index is 1 + 10 = 11 and is stored as -12.
        v[i] = (i % 4 == 3) ? ~index : index;
    }
    return v;
}

// Copies the elements as they lie in memory, in the host's byte order, so T must be trivially
// copyable.
template <typename T> std::vector<uint8_t> BytesOf(const std::vector<T>& v) {
    std::vector<uint8_t> bytes(v.size() * sizeof(T));
    std::memcpy(bytes.data(), v.data(), bytes.size());
    return bytes;
}

// The arrays are generated, compressed and written on the first call and kept for the life of the
// process. Both callers ask before their timing loop, so this cost stays out of the results.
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
        // Has to agree with the version given to HeaderExtension above, so that the file's layout
        // and its header records tell the same version.
        options.version = 7500;
        options.zlibLevel = kZlibLevel;
        f.path = fbxtest::TempDir() + "large_7500_binary.fbx";
        // A failed write only empties the path. The payloads stay usable, so BM_InflateArraysOnly
        // still runs, while BM_OpenAndWalkLargeFile gets the empty path and reports the error if
        // its walk fails.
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
        // Each walk reads the same file, so the last iteration's count stands for every one when
        // it is multiplied by the iterations below.
        bytes = summary.arrayBytes;
        benchmark::DoNotOptimize(summary);
    }
    state.counters["array_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["compressed_MB"] = static_cast<double>(file.fileSize) / 1e6;
    // The rate is in decoded bytes, as in BM_InflateArraysOnly, so the difference between the two
    // is what opening and parsing cost on top of zlib.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_OpenAndWalkLargeFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_InflateArraysOnly(benchmark::State& state) {
    const LargeFile& file = TheFile();
    std::vector<std::vector<uint8_t>> outputs;
    // The buffers are allocated once, at the exact decoded sizes, so the loop times inflation and
    // no allocation of outputs.
    for (size_t size : file.rawSizes)
        outputs.emplace_back(size);
    uint64_t bytes = 0;
    for (auto _ : state) {
        // Starts over in each iteration, because the total after the loop is multiplied by the
        // iteration count.
        bytes = 0;
        for (size_t i = 0; i < file.payloads.size(); ++i) {
            // uncompress takes the buffer's capacity in this variable and overwrites it with the
            // bytes written, so it is set anew for each array.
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

// ---- the shared benchmark files ---------------------------------------------

// The ASCII file comes packed: it is unpacked once into the temporary folder.
const std::string& UnpackedAsciiFile() {
    static const std::string path = benchsupport::UnpackIntoTemp(
        benchsupport::SharedBenchFile("monkey_500k_7500_ascii.fbx.gz"), "monkey_500k_7500_ascii.fbx");
    return path;
}

// Runs `read(path, arrayBytes)` in every iteration until it fails (having
// said why); the file's size and the array bytes read as counters.
template <typename Read> void OverFile(benchmark::State& state, const std::string& path, Read read) {
    if (path.empty()) {
        state.SkipWithError("benchmark file not found");
        return;
    }
    const uint64_t size = benchsupport::FileBytes(path);
    uint64_t arrays = 0;
    for (auto _ : state)
        if (!read(path, arrays))
            return;
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
    state.counters["array_MB"] = static_cast<double>(arrays) / 1e6;
    // The rate is in bytes of the file, not in decoded bytes as for the generated file, so it
    // compares only with benchmarks that read the same shared file.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void WalkFile(benchmark::State& state, const std::string& path) {
    OverFile(state, path, [&state](const std::string& file, uint64_t& arrays) {
        fbx::FbxStatus status;
        fbx::FbxIOWalkSummary summary;
        if (!fbx::FbxIOWalkFile(file.c_str(), status, summary)) {
            state.SkipWithError(status.GetErrorString());
            return false;
        }
        arrays = summary.arrayBytes;
        return true;
    });
}

void BM_WalkSharedAsciiFile(benchmark::State& state) { WalkFile(state, UnpackedAsciiFile()); }
BENCHMARK(BM_WalkSharedAsciiFile)->Unit(benchmark::kMillisecond)->MinTime(5.0);

const std::string kSharedBinary = "blender_monkey_500k_7400_binary.fbx";

void BM_WalkSharedBinaryFile(benchmark::State& state) {
    WalkFile(state, benchsupport::SharedBenchFile(kSharedBinary));
}
BENCHMARK(BM_WalkSharedBinaryFile)->Unit(benchmark::kMillisecond)->MinTime(5.0);

// How the readers take a file: the arrays whole, through the typed array
// getters (ints for index arrays, doubles for the rest), without entering
// their ASCII element blocks; other records value by value; child blocks
// entered. Answers the array bytes read.
uint64_t ReadLikeReaders(fbx::FbxIO& io) {
    uint64_t bytes = 0;
    std::vector<std::string> names;
    // The block's names are copied before the loop below enters child blocks through the same io.
    // Records are then read grouped by name, not in the order of the file.
    for (int i = 0, n = io.FieldGetNameCount(); i < n; ++i)
        names.emplace_back(io.FieldGetName(i));
    for (const std::string& name : names) {
        // Chosen by name and not by the stored type: PolygonVertexIndex is read as ints, Vertices
        // as doubles. The match is case-sensitive.
        const bool indices = name.find("Index") != std::string::npos;
        for (int k = 0, n = io.FieldGetCount(name.c_str()); k < n; ++k) {
            // A record that does not begin is passed over and needs no FieldReadEnd.
            if (!io.FieldReadBeginIndex(name.c_str(), k))
                continue;
            const char type = io.FieldReadGetType();
            int count = 0;
            if (type == 'a' || type == 'd' || type == 'i') {
                if (indices) {
                    benchmark::DoNotOptimize(io.FieldReadArrayI(count));
                    // Counts the size of the elements handed out, 4 bytes for an int and 8 for a
                    // double below, whatever width the file stores: 1000 values of a double array
                    // add 8000.
                    bytes += static_cast<uint64_t>(count) * 4;
                } else {
                    benchmark::DoNotOptimize(io.FieldReadArrayD(count));
                    bytes += static_cast<uint64_t>(count) * 8;
                }
            } else {
                // The count is taken once, before the first value is consumed. The values come
                // before the child block, so they are read first.
                for (int remain = io.FieldReadGetRemain(); remain > 0; --remain)
                    benchmark::DoNotOptimize(io.FieldReadS());
                // FieldReadBlockEnd belongs only to a block that did begin; a record without
                // children goes straight on to FieldReadEnd.
                if (io.FieldReadBlockBegin()) {
                    bytes += ReadLikeReaders(io);
                    io.FieldReadBlockEnd();
                }
            }
            // Closes the record for both branches, so that the next index starts from the parent
            // block again.
            io.FieldReadEnd();
        }
    }
    return bytes;
}

void ReadFile(benchmark::State& state, const std::string& path) {
    OverFile(state, path, [&state](const std::string& file, uint64_t& arrays) {
        // Declared before io, which reports through it, so that it is destroyed after io. Both are
        // new in each iteration, which puts the opening of the file inside the time.
        fbx::FbxStatus status;
        fbx::FbxIO io(status);
        io.SetFbx7Support(true);
        if (!io.ProjectOpen(file.c_str(), nullptr, false, true)) {
            state.SkipWithError(status.GetErrorString());
            return false;
        }
        arrays = ReadLikeReaders(io);
        return true;
    });
}

void BM_ReadSharedAsciiFileLikeReaders(benchmark::State& state) { ReadFile(state, UnpackedAsciiFile()); }
BENCHMARK(BM_ReadSharedAsciiFileLikeReaders)->Unit(benchmark::kMillisecond)->MinTime(5.0);

void BM_ReadSharedBinaryFileLikeReaders(benchmark::State& state) {
    ReadFile(state, benchsupport::SharedBenchFile(kSharedBinary));
}
BENCHMARK(BM_ReadSharedBinaryFileLikeReaders)->Unit(benchmark::kMillisecond)->MinTime(5.0);

void BM_InflateSharedBinaryArraysOnly(benchmark::State& state) {
    benchsupport::ZlibReference reference(benchsupport::SharedBenchFile(kSharedBinary));
    // A missing file and one too short to be of use both end here, before the loop.
    if (reference.FileBytes() < 27) {
        state.SkipWithError("benchmark file not found");
        return;
    }
    uint64_t bytes = 0;
    for (auto _ : state)
        if (!reference.InflateAll(bytes)) {
            state.SkipWithError("inflate failed");
            return;
        }
    state.counters["arrays"] = static_cast<double>(reference.ArrayCount());
    state.counters["array_MB"] = static_cast<double>(bytes) / 1e6;
    // Counts the file's bytes as OverFile does, so this rate can be set beside the walk and the
    // read of the same binary file.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reference.FileBytes()));
}
BENCHMARK(BM_InflateSharedBinaryArraysOnly)->Unit(benchmark::kMillisecond)->MinTime(5.0);

// ---- the named getters ---------------------------------------------------------

// How readers take an object's scalars: each by its name, in a block of
// some forty records with names of every length.
void BM_ReadScalarsByName(benchmark::State& state) {
    std::vector<std::string> names;
    std::string text = "; FBX 7.4.0 project file\nObject: {\n";
    for (int i = 0; i < 40; ++i) {
        // The number at the end makes each name unique, and the run of 0 to 11 x's varies the
        // length from 9 characters (Property0) to 21. Many names thus share a long prefix.
        names.push_back(std::string("Property") + std::string(static_cast<size_t>(i % 12), 'x') +
                        std::to_string(i));
        text += "\t" + names.back() + ": " + std::to_string(i * 7) + ", 0.5\n";
    }
    text += "}\n";
    const std::string path = fbxtest::WriteTempFile("scalars_by_name.fbx", text);
    fbx::FbxStatus status;
    fbx::FbxIO io(status);
    io.SetFbx7Support(true);
    // The file is opened and the Object block entered once, and io stays inside that block for all
    // iterations, so only the lookups by name are timed. The steps depend on each other in this
    // order.
    if (!io.ProjectOpen(path.c_str(), nullptr, false, true) || !io.FieldReadBegin("Object") ||
        !io.FieldReadBlockBegin()) {
        state.SkipWithError("the file does not open");
        return;
    }
    int64_t sum = 0;
    for (auto _ : state)
        for (const std::string& name : names)
            sum += io.FieldReadIByName(name.c_str(), 0);
    benchmark::DoNotOptimize(sum);
    // Forty items per iteration, so the rate is that of a single getter call.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_ReadScalarsByName);

// ---- crafted inputs that must scale linearly -----------------------------------

void OpenAndRead(benchmark::State& state, const std::string& path, const char* name) {
    for (auto _ : state) {
        fbx::FbxStatus status;
        fbx::FbxIO io(status);
        io.SetFbx7Support(true);
        if (!io.ProjectOpen(path.c_str(), nullptr, false, true)) {
            state.SkipWithError(status.GetErrorString());
            return;
        }
        benchmark::DoNotOptimize(io.FieldGetCount(name));
    }
    // Complexity() at the registrations fits the times against this n; it is the count of words or
    // escapes, not the size of the file.
    state.SetComplexityN(state.range(0));
}

// One line of n blank-separated words.
void BM_AsciiLineOfWords(benchmark::State& state) {
    std::string text = "; FBX 7.4.0 project file\nWords:";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += " w";
    OpenAndRead(state,
                fbxtest::WriteTempFile("words_" + std::to_string(state.range(0)) + ".fbx", text + "\n"),
                "Words");
}
// Runs n = 4096, 16384, 65536 and 262144. Complexity() without an argument picks the curve that
// fits best, so growth worse than linear shows in the report but fails nothing.
BENCHMARK(BM_AsciiLineOfWords)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity();

// One quoted value of n escapes.
void BM_AsciiEscapes(benchmark::State& state) {
    // The value stays open here; the closing quote is added when the file is written. Each escape
    // takes six bytes, so n = 4096 gives 24,576 bytes between the quotes.
    std::string text = "; FBX 7.4.0 project file\nQ: \"";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "&quot;";
    OpenAndRead(state,
                fbxtest::WriteTempFile("escapes_" + std::to_string(state.range(0)) + ".fbx", text + "\"\n"),
                "Q");
}
BENCHMARK(BM_AsciiEscapes)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity();

// n chained extension sections.
void BM_SectionWalk(benchmark::State& state) {
    fbxtest::BinaryOptions options;
    options.extensionSections.resize(static_cast<size_t>(state.range(0)));
    for (fbxtest::Section& section : options.extensionSections)
        section.footerId.clear();
    // The document holds the single record A at every size, so only the chain of sections grows
    // with n.
    const std::string path = fbxtest::WriteTempFile("sections_" + std::to_string(state.range(0)) + ".fbx",
                                                    fbxtest::WriteBinaryFbx({{"A"}}, options));
    for (auto _ : state) {
        fbx::FbxStatus status;
        fbx::FbxIO io(status);
        io.SetFbx7Support(true);
        if (!io.ProjectOpen(path.c_str())) {
            state.SkipWithError(status.GetErrorString());
            return;
        }
        // Asks for the sections instead of a field, which is why this benchmark has a loop of its
        // own and does not go through OpenAndRead.
        benchmark::DoNotOptimize(io.ProjectGetExtensionSectionCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SectionWalk)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity();

} // namespace
