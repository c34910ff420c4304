// The animation curves of the corpus. In the real 7.x files every
// "AnimationCurve" object of the "Objects" section is read through the field
// parser and must evaluate at its key times to the key values the file
// holds; every curve body of every file (the legacy "Channel" blocks
// included, and the broken files) must read into a sound curve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fbx/animation/kfcurve.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "tests/animation/corpus_walk.h"
#include "tests/animation/curve_helpers.h"

namespace {

using namespace animtest;

// Checks the curves of the corpus in two ways. WalkFile takes versions from 7000 to below 8000,
// and CheckCurve compares each curve object with the raw key arrays of the same block.
// WalkEveryCurveBody takes any file that opens and searches its nested blocks; what looks like a
// curve body goes to CheckSoundCurve, which tests rules that need no key arrays to compare with.
// Both ways read a block more than once through one parser, so the position has to be reset
// between readings.
struct Tally {
    int files = 0;
    int curves = 0;
    long keys = 0;
};

// The key times and values of the current curve block, read directly.
void ReadKeyArrays(fbx::FbxIO& io, std::vector<int64_t>& times, std::vector<float>& values) {
    // Retrieve has already gone through these fields; going back lets them be found again.
    io.FieldReadResetPosition();
    int count = 0;
    if (io.FieldReadBegin("KeyTime")) {
        const int64_t* data = io.FieldReadArrayLL(count);
        // Copied out while the field is still open.
        times.assign(data, data + count);
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("KeyValueFloat")) {
        const float* data = io.FieldReadArrayF(count);
        values.assign(data, data + count);
        io.FieldReadEnd();
    } else if (io.FieldReadBegin("KeyValueDouble")) {
        const double* data = io.FieldReadArrayD(count);
        // The curve holds floats, so doubles are narrowed here to let the later comparison be
        // exact.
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
    // Both sizes are settled before the loop, which indexes the curve and the two arrays with the
    // same k.
    ASSERT_EQ(curve->KeyGetCount(), static_cast<int>(times.size())) << where;
    ASSERT_EQ(values.size(), times.size()) << where;
    ASSERT_TRUE(curve->IsValid()) << where;
    // Handed from one evaluation to the next. The times asked for only rise, from a key to the
    // middle of its segment and on to the next key.
    int hint = 0;
    for (size_t k = 0; k < times.size(); ++k) {
        ASSERT_EQ(curve->KeyGetTime(int(k)), FbxTime(times[k])) << where << " key " << k;
        const float value = curve->Evaluate(FbxTime(times[k]), &hint);
        // NaN is not equal to itself, so a NaN key needs its own test.
        if (std::isnan(values[k])) {
            EXPECT_TRUE(std::isnan(value)) << where << " key " << k;
        } else {
            ASSERT_EQ(value, values[k]) << where << " key " << k;
        }
        if (k + 1 < times.size() && std::isfinite(values[k]) && std::isfinite(values[k + 1])) {
            // Adds half the distance to the first time, which avoids summing two large times: keys
            // at 100 and 201 give 150.
            const FbxLongLong middle = times[k] + (times[k + 1] - times[k]) / 2;
            EXPECT_TRUE(std::isfinite(curve->Evaluate(FbxTime(middle), &hint)))
                << where << " after key " << k;
        }
    }
    ++tally.curves;
    tally.keys += static_cast<long>(times.size());
}

void WalkFile(const std::string& path, Tally& tally) {
    fbx::FbxStatus status;
    fbx::FbxIO io(status);
    // Set before the file is opened, as this walk is after 7.x files.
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
        // Counts fields without a block too, so the number in a failure message is the position
        // among the file's curve fields.
        ++index;
    }
    io.FieldReadBlockEnd();
}

// A block holding a curve body: a default value and a key format.
bool IsCurveBody(fbx::FbxIO& io) {
    // A default alone is not enough: a key version or key count must stand beside it, so other
    // blocks with a default are passed over.
    return io.FieldGetCount("Default") > 0 &&
           (io.FieldGetCount("KeyVer") > 0 || io.FieldGetCount("KeyCount") > 0);
}

// The invariants every curve read from any file keeps.
void CheckSoundCurve(fbx::FbxIO& io, bool valuesKnown, Tally& tally) {
    // Taken from the file before the curve is read, with -1 for no count. The position then goes
    // back so that the curve sees its whole block.
    const int listed = io.FieldReadIByName("KeyCount", -1);
    io.FieldReadResetPosition();
    CurvePtr curve(fbx::KFCurveCreateAndRetrieve(&io));
    ASSERT_TRUE(curve);
    ASSERT_TRUE(curve->IsValid());
    const int count = curve->KeyGetCount();
    // In a broken file the listed count need not match the keys, so it is compared only for the
    // real ones.
    if (valuesKnown && listed >= 0) {
        EXPECT_EQ(count, listed) << "legacy keys dropped";
    }
    int hint = 0;
    for (int k = 0; k < count; ++k) {
        if (k > 0) {
            // Strictly rising: two keys at the same time would leave a segment of no length.
            ASSERT_LT(curve->KeyGetTime(k - 1), curve->KeyGetTime(k));
        }
        const float value = curve->KeyGetValue(k);
        // Evaluated for broken files as well, where the result is not compared; the call only has
        // to return.
        const float evaluated = curve->Evaluate(curve->KeyGetTime(k), &hint);
        if (valuesKnown && std::isfinite(value)) {
            EXPECT_EQ(evaluated, value);
            if (k + 1 < count && std::isfinite(curve->KeyGetValue(k + 1))) {
                const FbxLongLong t0 = curve->KeyGetTime(k).Get(), t1 = curve->KeyGetTime(k + 1).Get();
                EXPECT_TRUE(std::isfinite(curve->Evaluate(FbxTime(t0 + (t1 - t0) / 2), &hint)));
            }
        }
    }
    if (count > 0) {
        // One second before the first key, one second after the last, and at infinite time. The
        // results are dropped, as the point is that evaluation outside the keys returns.
        curve->Evaluate(curve->KeyGetTime(0) - FbxTime(kSecond));
        curve->Evaluate(curve->KeyGetTime(count - 1) + FbxTime(kSecond));
        curve->Evaluate(FbxTime(FbxTime::kInfinite));
    }
    ++tally.curves;
    tally.keys += count;
}

void WalkBlock(fbx::FbxIO& io, int depth, bool valuesKnown, Tally& tally) {
    // Ends the descent at a fixed depth, however deeply the file nests its blocks.
    if (depth > 32)
        return;
    if (IsCurveBody(io)) {
        CheckSoundCurve(io, valuesKnown, tally);
        // The check has moved through the block, so the position goes back before the fields are
        // walked. A curve body is searched for nested blocks like any other.
        io.FieldReadResetPosition();
    }
    std::vector<std::string> names;
    for (int i = 0; i < io.FieldGetNameCount(); ++i)
        names.emplace_back(io.FieldGetName(i));
    for (const std::string& name : names) {
        while (io.FieldReadBegin(name.c_str())) {
            // A changed instance after a failed begin means that the block was entered after all
            // and has to be closed.
            const fbx::FbxIOFieldInstance* field = io.FieldReadGetInstance();
            if (io.FieldReadBlockBegin()) {
                WalkBlock(io, depth + 1, valuesKnown, tally);
                io.FieldReadBlockEnd();
            } else if (io.FieldReadGetInstance() != field) {
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
            // Stops at every level of the recursion once an ASSERT has failed further down.
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

void WalkEveryCurveBody(const std::string& path, bool valuesKnown, Tally& tally) {
    fbx::FbxStatus status;
    fbx::FbxIO io(status);
    io.SetFbx7Support(true);
    if (!io.ProjectOpen(path.c_str()) || !io.ProjectOpenMainSection())
        return;
    ++tally.files;
    WalkBlock(io, 0, valuesKnown, tally);
}

TEST(CorpusCurves, EveryCurveBodyReadsSoundly) {
    const std::vector<std::string> real = CorpusFiles("real");
    const std::vector<std::string> broken = CorpusFiles("broken");
    // Skips only when both sets are missing; with one of them present the other loop has nothing
    // to do.
    if (real.empty() && broken.empty())
        GTEST_SKIP() << "no corpus at " << ONDREL_CORPUS_DIR;
    // Counted apart, because the lower bound at the end applies to the real files alone.
    Tally realTally, brokenTally;
    ASSERT_NO_FATAL_FAILURE(
        ReadEach(real, [&](const std::string& path) { WalkEveryCurveBody(path, true, realTally); }));
    ASSERT_NO_FATAL_FAILURE(
        ReadEach(broken, [&](const std::string& path) { WalkEveryCurveBody(path, false, brokenTally); }));
    std::printf("curve bodies: real %d files, %d curves, %ld keys; broken %d files, %d curves, %ld keys\n",
                realTally.files, realTally.curves, realTally.keys, brokenTally.files, brokenTally.curves,
                brokenTally.keys);
    EXPECT_GT(realTally.curves, 1000);
}

TEST(CorpusCurves, SevenXCurvesEvaluateToTheirKeys) {
    const std::vector<std::string> paths = CorpusFiles("real");
    if (paths.empty())
        GTEST_SKIP() << "no corpus at " << ONDREL_CORPUS_DIR;
    Tally tally;
    ASSERT_NO_FATAL_FAILURE(ReadEach(paths, [&](const std::string& path) { WalkFile(path, tally); }));
    RecordProperty("files", tally.files);
    RecordProperty("curves", tally.curves);
    // The key total is a long, so it is recorded as text, unlike the two int counts.
    RecordProperty("keys", std::to_string(tally.keys));
    std::printf("7.x files: %d, curves: %d, keys: %ld\n", tally.files, tally.curves, tally.keys);
    EXPECT_GT(tally.curves, 100);
}

} // namespace
