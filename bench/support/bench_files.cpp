/*
 * Locates benchmark input and reads, measures or unpacks it. The folder comes from the environment
 * or, failing that, from the path this source was compiled under. Failures are reported as an
 * empty result or a zero size rather than by exceptions, so callers have to check for those.
 */
#include "bench/support/bench_files.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/support/fbx_fixture.h"

namespace benchsupport {

std::string SharedBenchFolder() {
    if (const char* folder = std::getenv("ONDREL_BENCH_DATA_DIR"))
        return folder;
    // This file is bench/support/bench_files.cpp of the source tree.
    std::string source = __FILE__;
    // Each pass drops one path component: the file name, then "support", then "bench". A relative
    // "bench/support/bench_files.cpp" has no slash left on the third pass and ends as ".".
    for (int up = 0; up < 3; ++up) {
        const size_t slash = source.find_last_of("/\\");
        source = slash == std::string::npos ? "." : source.substr(0, slash);
    }
    return source + "/../shared/bench";
}

std::string SharedBenchFile(const std::string& name) { return SharedBenchFolder() + "/" + name; }

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint64_t FileBytes(const std::string& path) {
    // Opening at the end makes tellg give the size without reading the contents.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

std::string UnpackIntoTemp(const std::string& packed, const std::string& name) {
    gzFile in = gzopen(packed.c_str(), "rb");
    if (in == nullptr)
        return std::string();
    // Writing an empty file first yields the full path, which is then reopened to receive the
    // unpacked data.
    const std::string out = fbxtest::WriteTempFile(name, "");
    std::ofstream file(out, std::ios::binary);
    std::vector<char> chunk(1 << 20);
    for (int got; (got = gzread(in, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0;)
        file.write(chunk.data(), got);
    gzclose(in);
    return file ? out : std::string();
}

void SetFileBytesProcessed(benchmark::State& state, const std::string& path) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(FileBytes(path)));
}

} // namespace benchsupport
