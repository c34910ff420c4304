// The animation curves of the real 7.x files: every "AnimationCurve" object
// of the "Objects" section is read through the field parser and must
// evaluate at its key times to the key values the file holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fbx/animation/kfcurve.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/status.h"
#include "tests/animation/curve_helpers.h"

namespace {

using namespace animtest;

struct Tally {
    int files = 0;
    int curves = 0;
    long keys = 0;
};

// The key times and values of the current curve block, read directly.
void ReadKeyArrays(fbx::FbxIO& io, std::vector<int64_t>& times, std::vector<float>& values) {
    io.FieldReadResetPosition();
    int count = 0;
    if (io.FieldReadBegin("KeyTime")) {
        const int64_t* data = io.FieldReadArrayLL(count);
        times.assign(data, data + count);
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("KeyValueFloat")) {
        const float* data = io.FieldReadArrayF(count);
        values.assign(data, data + count);
        io.FieldReadEnd();
    } else if (io.FieldReadBegin("KeyValueDouble")) {
        const double* data = io.FieldReadArrayD(count);
        for (int i = 0; i < count; ++i)
            values.push_back(static_cast<float>(data[i]));
        io.FieldReadEnd();
    }
}

void CheckCurve(fbx::FbxIO& io, const std::string& where, Tally& tally) {
    CurvePtr curve(KFCurve::Create());
    ASSERT_TRUE(curve->Retrieve(&io)) << where;
    std::vector<int64_t> times;
    std::vector<float> values;
    ReadKeyArrays(io, times, values);
    ASSERT_EQ(curve->KeyGetCount(), static_cast<int>(times.size())) << where;
    ASSERT_EQ(values.size(), times.size()) << where;
    ASSERT_TRUE(curve->IsValid()) << where;
    int hint = 0;
    for (size_t k = 0; k < times.size(); ++k) {
        ASSERT_EQ(curve->KeyGetTime(int(k)), FbxTime(times[k])) << where << " key " << k;
        const float value = curve->Evaluate(FbxTime(times[k]), &hint);
        if (std::isnan(values[k]))
            EXPECT_TRUE(std::isnan(value)) << where << " key " << k;
        else
            ASSERT_EQ(value, values[k]) << where << " key " << k;
        if (k + 1 < times.size() && std::isfinite(values[k]) && std::isfinite(values[k + 1])) {
            const FbxLongLong middle = times[k] + (times[k + 1] - times[k]) / 2;
            EXPECT_TRUE(std::isfinite(curve->Evaluate(FbxTime(middle), &hint))) << where << " after key " << k;
        }
    }
    ++tally.curves;
    tally.keys += static_cast<long>(times.size());
}

void WalkFile(const std::string& path, Tally& tally) {
    fbx::FbxStatus status;
    fbx::FbxIO io(status);
    io.SetFbx7Support(true);
    if (!io.ProjectOpen(path.c_str()) || !io.ProjectOpenMainSection())
        return;
    const int version = io.GetFileVersion();
    if (version < 7000 || version >= 8000)
        return;
    ++tally.files;
    if (!io.FieldReadBegin("Objects") || !io.FieldReadBlockBegin())
        return;
    int index = 0;
    while (io.FieldReadBegin("AnimationCurve")) {
        if (io.FieldReadBlockBegin()) {
            CheckCurve(io, path + " curve " + std::to_string(index), tally);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        ++index;
    }
    io.FieldReadBlockEnd();
}

TEST(CorpusCurves, SevenXCurvesEvaluateToTheirKeys) {
    const std::filesystem::path folder = std::filesystem::path(ONDREL_CORPUS_DIR) / "real";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no corpus at " << folder;
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".fbx")
            paths.push_back(entry.path().string());
    Tally tally;
    for (const std::string& path : paths) {
        WalkFile(path, tally);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    RecordProperty("files", tally.files);
    RecordProperty("curves", tally.curves);
    RecordProperty("keys", std::to_string(tally.keys));
    std::printf("7.x files: %d, curves: %d, keys: %ld\n", tally.files, tally.curves, tally.keys);
    EXPECT_GT(tally.curves, 100);
}

} // namespace
