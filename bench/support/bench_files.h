#pragma once
// The files benchmarks read: the shared benchmark folder, whole files and
// their sizes, packed files unpacked once, and the bytes a run went through.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace benchsupport {

// The folder ONDREL_BENCH_DATA_DIR names, else ../shared/bench beside the
// source tree.
std::string SharedBenchFolder();

// A file of that folder by its name.
std::string SharedBenchFile(const std::string& name);

// The bytes of a file; none when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::string& path);

// The size of a file; 0 when it cannot be read.
uint64_t FileBytes(const std::string& path);

// Unpacks a gzip file into the temporary folder under `name` (which may name
// a folder in it); the unpacked file's path, empty when the packed file is
// missing or the unpacked one cannot be written.
std::string UnpackIntoTemp(const std::string& packed, const std::string& name);

// Counts the bytes of the file as processed in every iteration.
void SetFileBytesProcessed(benchmark::State& state, const std::string& path);

} // namespace benchsupport
