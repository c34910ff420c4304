// The whole import of the two shared benchmark files through cvhost, each
// import a child process of its own, so that its wall time, CPU time and
// peak memory are its own; every repetition also measures the figure the
// import is judged against:
// - the binary file (blender_monkey_500k_7400_binary.fbx): zlib inflating the
//   file's compressed arrays alone, single-threaded, into one reused buffer
//   ("ref_ms", and "ratio" = import wall time / ref_ms); its peak memory is
//   also given per decoded array byte ("peak_per_arrays");
// - the ASCII file (monkey_500k_7500_ascii.fbx.gz, unpacked into the
//   temporary folder): its size ("MB_per_s", "peak_per_file").
// "after" runs build/cvhost; "before" runs the cvhost that
// ONDREL_BENCH_BASELINE_CVHOST names (a build of an earlier commit), and is
// skipped without it. The shared folder is ../shared/bench beside the source
// tree, or the folder ONDREL_BENCH_DATA_DIR names. On a loaded machine run
// with --benchmark_enable_random_interleaving=true and read the medians.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_files.h"
#include "bench/support/zlib_reference.h"
#include "tests/support/child_process.h"
#include "tests/support/fbx_fixture.h"

namespace {

constexpr char kBinaryName[] = "blender_monkey_500k_7400_binary.fbx";
constexpr char kAsciiName[] = "monkey_500k_7500_ascii.fbx";
constexpr double kMegabyte = 1024.0 * 1024.0;

// The files are imported from copies of their own: media they carry land
// beside the copies.
const std::string& BinaryCopy() {
    static const std::string path = [] {
        const std::vector<uint8_t> bytes =
            benchsupport::ReadWholeFile(benchsupport::SharedBenchFile(kBinaryName));
        return bytes.empty() ? std::string()
                             : fbxtest::WriteTempFile(std::string("import_speed/") + kBinaryName, bytes);
    }();
    return path;
}

const std::string& AsciiCopy() {
    static const std::string path =
        benchsupport::UnpackIntoTemp(benchsupport::SharedBenchFile(std::string(kAsciiName) + ".gz"),
                                     std::string("import_speed/") + kAsciiName);
    return path;
}

// zlib inflating every array of the binary file once; its seconds, or a
// negative number when an array does not inflate.
class ZlibReferenceTime {
public:
    ZlibReferenceTime() : reference_(benchsupport::SharedBenchFile(kBinaryName)) {}
    bool Usable() const { return reference_.Usable(); }
    double DecodedMegabytes() const { return static_cast<double>(reference_.DecodedBytes()) / kMegabyte; }
    double Seconds() {
        uint64_t bytes = 0;
        const auto start = std::chrono::steady_clock::now();
        if (!reference_.InflateAll(bytes))
            return -1.0;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    benchsupport::ZlibReference reference_;
};

ZlibReferenceTime& Reference() {
    static ZlibReferenceTime reference;
    return reference;
}

std::string CvhostOf(bool before) {
    if (!before)
        return CVHOST_PATH;
    const char* baseline = std::getenv("ONDREL_BENCH_BASELINE_CVHOST");
    return baseline != nullptr ? baseline : "";
}

struct Figures {
    double wall = 0.0, cpu = 0.0, peakMegabytes = 0.0;
};

// One import through cvhost in a child process; false when it failed.
bool ImportOnce(const std::string& cvhost, const std::string& file, Figures& figures) {
    const auto start = std::chrono::steady_clock::now();
    const testsupport::ChildResult result = testsupport::RunProgram({cvhost, "import", file});
    figures.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.cpu = result.cpuSeconds;
    figures.peakMegabytes = static_cast<double>(result.peakResidentBytes) / kMegabyte;
    return result.exitStatus == 0;
}

void BM_ImportBinaryFile(benchmark::State& state) {
    const std::string cvhost = CvhostOf(state.range(0) == 0);
    const std::string& file = BinaryCopy();
    ZlibReferenceTime& reference = Reference();
    if (cvhost.empty() || file.empty() || !reference.Usable()) {
        state.SkipWithError(cvhost.empty() ? "no ONDREL_BENCH_BASELINE_CVHOST" : "no benchmark file");
        return;
    }
    double referenceSeconds = 0.0;
    Figures figures;
    for (auto _ : state) {
        referenceSeconds = reference.Seconds();
        if (referenceSeconds < 0.0 || !ImportOnce(cvhost, file, figures)) {
            state.SkipWithError("the import or the reference failed");
            return;
        }
        state.SetIterationTime(figures.wall);
    }
    state.counters["cpu_ms"] = figures.cpu * 1e3;
    state.counters["peak_MB"] = figures.peakMegabytes;
    state.counters["ref_ms"] = referenceSeconds * 1e3;
    state.counters["ratio"] = figures.wall / referenceSeconds;
    state.counters["arrays_MB"] = reference.DecodedMegabytes();
    state.counters["peak_per_arrays"] = figures.peakMegabytes / reference.DecodedMegabytes();
}

void BM_ImportAsciiFile(benchmark::State& state) {
    const std::string cvhost = CvhostOf(state.range(0) == 0);
    const std::string& file = AsciiCopy();
    if (cvhost.empty() || file.empty()) {
        state.SkipWithError(cvhost.empty() ? "no ONDREL_BENCH_BASELINE_CVHOST" : "no benchmark file");
        return;
    }
    const double fileMegabytes = static_cast<double>(benchsupport::FileBytes(file)) / 1e6;
    Figures figures;
    for (auto _ : state) {
        if (!ImportOnce(cvhost, file, figures)) {
            state.SkipWithError("the import failed");
            return;
        }
        state.SetIterationTime(figures.wall);
    }
    state.counters["cpu_ms"] = figures.cpu * 1e3;
    state.counters["peak_MB"] = figures.peakMegabytes;
    state.counters["file_MB"] = fileMegabytes;
    state.counters["MB_per_s"] = fileMegabytes / figures.wall;
    state.counters["peak_per_file"] = figures.peakMegabytes * kMegabyte / 1e6 / fileMegabytes;
}

// Argument 0: before (the baseline cvhost), 1: after (this build's).
void BeforeAndAfter(benchmark::internal::Benchmark* b) {
    b->ArgName("after")
        ->Arg(0)
        ->Arg(1)
        ->Iterations(1)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ImportBinaryFile)->Apply(BeforeAndAfter);
BENCHMARK(BM_ImportAsciiFile)->Apply(BeforeAndAfter);

} // namespace
