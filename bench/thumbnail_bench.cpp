// Thumbnails of a custom size read from generated 7.x files: n "Thumbnail"
// objects whose class template gives each an image as large as the whole
// file, with no data of its own. The counters give the file's size, the
// bytes of all thumbnail images ("images_MB") and the peak memory of the
// import ("peak_MB", first run of each size only); the images of one file
// together must stay within what the file may decode (32 MiB + 16 x its size).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/fbx7_read.h"
#include "fbx/core/status.h"
#include "fbx/readers/fbx7/fbx7_reader.h"
#include "fbx/scene/scene.h"
#include "fbx/scene/thumbnail.h"
#include "platform/process_memory.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/io_test_objects.h"

namespace {

using fbxtest::Record;
using fbxtest::Value;

constexpr double kMegabyte = 1024.0 * 1024.0;

Record IntProperty(const char* name, int32_t value) {
    return {"P",
            {Value::String(name), Value::String("int"), Value::String("Integer"), Value::String(""),
             Value::I32(value)}};
}

std::vector<Record> CustomThumbnailRecords(int n, int32_t height) {
    Record properties{
        "Properties70", {}, {IntProperty("CustomWidth", 1), IntProperty("CustomHeight", height)}};
    Record definitions{"Definitions",
                       {},
                       {{"Version", {Value::I32(100)}},
                        {"ObjectType",
                         {Value::String("Thumbnail")},
                         {{"Count", {Value::I32(n)}},
                          {"PropertyTemplate", {Value::String("FbxThumbnail")}, {properties}}}}}};
    Record objects{"Objects"};
    for (int i = 1; i <= n; ++i)
        objects.children.push_back(
            {"Thumbnail",
             {Value::I64(i), Value::NameClass("thumb" + std::to_string(i), "Thumbnail"), Value::String("")},
             {{"Version", {Value::I32(100)}}, {"Format", {Value::I32(1)}}, {"Size", {Value::I32(-1)}}}});
    return {fbxtest::HeaderExtension(7400), definitions, objects};
}

// The file, with each custom image (4 bytes a pixel, one pixel wide) as
// large as the file itself; its size in `bytes`.
std::string WriteCustomThumbnailFile(int n, uint64_t& bytes) {
    // Integers are of fixed width in a binary file: the height does not
    // change the size.
    bytes = fbxtest::WriteBinaryFbx(CustomThumbnailRecords(n, 1)).size();
    const std::string path = fbxtest::TempDir() + "thumbnail_bench_" + std::to_string(n) + ".fbx";
    if (!fbxtest::WriteBinaryFbxFile(path, CustomThumbnailRecords(n, static_cast<int32_t>(bytes / 4))))
        return std::string();
    return path;
}

uint64_t ImageBytes(const fbx::FbxScene& scene) {
    uint64_t bytes = 0;
    for (int i = 0; i < scene.GetSrcObjectCount<fbx::FbxThumbnail>(); ++i)
        bytes += static_cast<uint64_t>(scene.GetSrcObject<fbx::FbxThumbnail>(i)->GetSizeInBytes());
    return bytes;
}

void BM_ThumbnailsOfCustomSize(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    uint64_t fileBytes = 0;
    const std::string path = WriteCustomThumbnailFile(n, fileBytes);
    if (path.empty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        benchsupport::Fbx7Read read;
        platform::ResetPeakResidentBytes();
        state.ResumeTiming();
        const bool ok = read.reader->FileOpenWithFlags(path.c_str(), 3) &&
                        read.reader->GetReadOptions(true) && read.reader->ReadDocument(read.scene);
        state.PauseTiming();
        if (first) {
            state.counters["peak_MB"] = platform::PeakResidentBytes() / kMegabyte;
            first = false;
        }
        state.counters["images_MB"] = ImageBytes(*read.scene) / kMegabyte;
        read.reader.reset();
        read.model.reset();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the read failed");
            break;
        }
    }
    state.counters["file_KB"] = fileBytes / 1024.0;
    std::remove(path.c_str());
}
BENCHMARK(BM_ThumbnailsOfCustomSize)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
