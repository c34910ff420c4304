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

#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/fbx_fixture.h"

namespace {

constexpr char kBinaryName[] = "blender_monkey_500k_7400_binary.fbx";
constexpr char kAsciiName[] = "monkey_500k_7500_ascii.fbx";
constexpr double kMegabyte = 1024.0 * 1024.0;

std::string SharedBenchFolder() {
    if (const char* folder = std::getenv("ONDREL_BENCH_DATA_DIR"))
        return folder;
    std::string source = __FILE__;
    const size_t slash = source.find_last_of("/\\");
    source = slash == std::string::npos ? "." : source.substr(0, slash);
    return source + "/../../shared/bench";
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files are imported from copies of their own: media they carry land
// beside the copies.
const std::string& BinaryCopy() {
    static const std::string path = [] {
        const std::vector<uint8_t> bytes = ReadWholeFile(SharedBenchFolder() + "/" + kBinaryName);
        return bytes.empty() ? std::string()
                             : fbxtest::WriteTempFile(std::string("import_speed/") + kBinaryName, bytes);
    }();
    return path;
}

const std::string& AsciiCopy() {
    static const std::string path = [] {
        const std::string packed = SharedBenchFolder() + "/" + kAsciiName + ".gz";
        const std::string out = fbxtest::WriteTempFile(std::string("import_speed/") + kAsciiName, "");
        gzFile in = gzopen(packed.c_str(), "rb");
        if (in == nullptr)
            return std::string();
        std::ofstream file(out, std::ios::binary);
        std::vector<char> chunk(1 << 20);
        for (int got; (got = gzread(in, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0;)
            file.write(chunk.data(), got);
        gzclose(in);
        return file ? out : std::string();
    }();
    return path;
}

// The zlib arrays of the binary file (32-bit record headers), found by
// walking its records: payload and decoded size.
struct Payload {
    const uint8_t* data;
    size_t size;
    size_t decoded;
};

void CollectPayloads(const std::vector<uint8_t>& f, size_t at, size_t end, std::vector<Payload>& out) {
    auto u32 = [&f](size_t p) {
        uint32_t v;
        std::memcpy(&v, f.data() + p, 4);
        return v;
    };
    while (at + 13 <= end) {
        const size_t recordEnd = u32(at);
        if (recordEnd == 0 || recordEnd > end || recordEnd <= at)
            return;
        const uint32_t count = u32(at + 4);
        const size_t listStart = at + 13 + f[at + 12];
        const size_t listEnd = listStart + u32(at + 8);
        size_t p = listStart;
        for (uint32_t i = 0; i < count && p < listEnd; ++i) {
            const char code = static_cast<char>(f[p]);
            const char* sizes = "bcdfil";
            const size_t elementSizes[] = {1, 1, 8, 4, 4, 8};
            if (const char* hit = std::strchr(sizes, code); hit != nullptr && code != '\0') {
                const uint32_t elements = u32(p + 1), encoding = u32(p + 5), length = u32(p + 9);
                if (encoding == 1)
                    out.push_back({f.data() + p + 13, length, elements * elementSizes[hit - sizes]});
                p += 13 + length;
            } else if (code == 'S' || code == 'R') {
                p += 5 + u32(p + 1);
            } else {
                p += code == 'C' || code == 'Z' ? 2 : code == 'Y' ? 3 : code == 'I' || code == 'F' ? 5 : 9;
            }
        }
        if (listEnd < recordEnd)
            CollectPayloads(f, listEnd, recordEnd, out);
        at = recordEnd;
    }
}

// zlib inflating every array of the binary file once; its seconds, or a
// negative number when an array does not inflate.
class ZlibReference {
public:
    ZlibReference() : file_(ReadWholeFile(SharedBenchFolder() + "/" + kBinaryName)) {
        if (file_.size() > 27)
            CollectPayloads(file_, 27, file_.size(), payloads_);
        size_t largest = 0;
        for (const Payload& p : payloads_) {
            largest = p.decoded > largest ? p.decoded : largest;
            decodedBytes_ += p.decoded;
        }
        out_.resize(largest);
    }
    bool Usable() const { return !payloads_.empty(); }
    double DecodedMegabytes() const { return static_cast<double>(decodedBytes_) / kMegabyte; }
    double Seconds() {
        const auto start = std::chrono::steady_clock::now();
        for (const Payload& p : payloads_) {
            uLongf size = static_cast<uLongf>(p.decoded);
            if (uncompress(out_.data(), &size, p.data, static_cast<uLong>(p.size)) != Z_OK)
                return -1.0;
        }
        benchmark::DoNotOptimize(out_.data());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    std::vector<uint8_t> file_;
    std::vector<Payload> payloads_;
    std::vector<uint8_t> out_;
    uint64_t decodedBytes_ = 0;
};

ZlibReference& Reference() {
    static ZlibReference reference;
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
    ZlibReference& reference = Reference();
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
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const double fileMegabytes = static_cast<double>(in.tellg()) / 1e6;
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
BENCHMARK(BM_ImportBinaryFile)
    ->ArgName("after")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAsciiFile)
    ->ArgName("after")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
