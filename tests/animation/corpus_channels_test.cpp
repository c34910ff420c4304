// The legacy take channels of the corpus. Every object block of every take
// of the 5.x and 6.x files is read into curve node trees, which must hold
// the channels, default values and keys that the file lists; the trees
// evaluate to finite values, rotation nodes through quaternions too. The
// broken files read to the end without a fault.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fbx/animation/kfcurve_node.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "tests/animation/corpus_walk.h"
#include "tests/animation/legacy_node_helpers.h"

namespace {

using namespace animtest;

// Reads each object block of the legacy takes twice through one parser, first into KFCurveNode
// trees and then by hand into a map keyed by joined channel names, and compares the two. ReadFile
// lets through only versions below 7000, and ReadTakes walks down to the object blocks. Evaluation
// comes after the comparison, as it changes the rotation modes of the trees. For the broken files
// the comparison is left out, but the trees are evaluated all the same. One Tally runs through all
// files of a test.
struct Tally {
    int files = 0;
    int trees = 0;
    int channels = 0;
    long keys = 0;
};

// What the file lists for one channel, by path of channel names.
struct Listed {
    // Tells a listed default of 0 from a channel that lists none.
    bool hasDefault = false;
    double defaultValue = 0.0;
    // Stays -1 when the channel lists no count, which skips the comparison; 0 is a real count.
    int keyCount = -1;
    bool hasFirstKey = false;
    FbxTime firstTime;
    double firstValue = 0.0;
};

// Expects the parser inside the block whose channels are wanted. A channel X within a channel T is
// entered as "/T/X", the same path that CheckTree builds from the node names.
void ListChannels(fbx::FbxIO& io, const std::string& prefix, int depth,
                  std::map<std::string, Listed>& listed) {
    // Bounds the recursion, since the nesting depth comes from the file.
    if (depth > 64)
        return;
    while (io.FieldReadBegin("Channel")) {
        const std::string path = prefix + "/" + io.FieldReadC();
        // Kept to notice a block that was entered although FieldReadBlockBegin reports failure.
        // The current instance has then changed, and the block must be closed to keep begin and
        // end calls paired.
        const fbx::FbxIOFieldInstance* field = io.FieldReadGetInstance();
        if (io.FieldReadBlockBegin()) {
            Listed entry;
            entry.hasDefault = io.FieldGetCount("Default") > 0;
            entry.defaultValue = io.FieldReadDByName("Default", 0.0);
            entry.keyCount = io.FieldReadIByName("KeyCount", -1);
            // Only the first time and value are taken; the rest of the list is left unread. The
            // field is closed again before the nested channels are read through the same parser.
            if (entry.keyCount > 0 && io.FieldReadBegin("Key")) {
                entry.hasFirstKey = true;
                entry.firstTime = io.FieldReadT();
                entry.firstValue = io.FieldReadD();
                io.FieldReadEnd();
            }
            // If two channels share a path, the later one replaces the earlier.
            listed[path] = entry;
            ListChannels(io, path, depth + 1, listed);
            io.FieldReadBlockEnd();
        } else if (io.FieldReadGetInstance() != field) {
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
}

void CheckTree(const KFCurveNode& node, const std::string& path, const std::map<std::string, Listed>& listed,
               Tally& tally) {
    const auto found = listed.find(path);
    ASSERT_NE(found, listed.end()) << path;
    const Listed& entry = found->second;
    ++tally.channels;
    const KFCurve* curve = node.GetCurve();
    // Only for a leaf does a curve have to go with a listed default; a node with children is not
    // held to that.
    if (node.GetChildCount() == 0) {
        EXPECT_EQ(curve != nullptr, entry.hasDefault) << path;
    }
    if (curve && entry.hasDefault) {
        // The file's value is read as a double and the curve gives a float, so the same narrowing
        // on both sides allows an exact comparison.
        EXPECT_EQ(curve->GetValue(), static_cast<float>(entry.defaultValue)) << path;
        if (entry.keyCount >= 0) {
            EXPECT_EQ(curve->KeyGetCount(), entry.keyCount) << path;
        }
        if (entry.hasFirstKey && curve->KeyGetCount() > 0) {
            EXPECT_EQ(curve->KeyGetTime(0), entry.firstTime) << path;
            EXPECT_EQ(curve->KeyGetValue(0), static_cast<float>(entry.firstValue)) << path;
        }
        tally.keys += curve->KeyGetCount();
    }
    for (int i = 0; i < node.GetChildCount(); ++i)
        CheckTree(*node.GetChild(i), path + "/" + node.GetChild(i)->GetName(), listed, tally);
}

bool AllFinite(const std::vector<double>& values) {
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// A file may itself hold NaN or infinite values, and finite results can be asked for only when
// every default and key of the tree is finite.
bool CurvesFinite(const KFCurveNode& node) {
    if (const KFCurve* curve = node.GetCurve()) {
        if (!std::isfinite(curve->GetValue()))
            return false;
        for (int k = 0; k < curve->KeyGetCount(); ++k)
            if (!std::isfinite(curve->KeyGetValue(k)))
                return false;
    }
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (!CurvesFinite(*node.GetChild(i)))
            return false;
    return true;
}

void SetRotationModes(KFCurveNode& node, uint16_t mode) {
    if (node.GetLayerType() == KFCurveNode::eLayerRotation)
        node.SetQuaternionInterpolation(mode);
    for (int i = 0; i < node.GetChildCount(); ++i)
        SetRotationModes(*node.GetChild(i), mode);
}

void EvaluateTree(KFCurveNode& tree, bool valuesKnown) {
    // Starts as an inverted interval, from the largest time down to the smallest. A tree that
    // reports no interval is sampled at 0 instead.
    FbxTime start(FbxTime::kInfinite), stop(FbxTime::kMinusInfinite);
    if (!tree.GetAnimationInterval(start, stop))
        start = stop = FbxTime(0);
    const bool finite = valuesKnown && CurvesFinite(tree);
    for (uint16_t mode : {0, 2, 1, 3}) {
        SetRotationModes(tree, mode);
        for (int step = 0; step <= 4; ++step) {
            // Divides before multiplying, so that far apart times do not overflow. From 0 to 400
            // the steps give 0, 100, 200, 300 and 400.
            const FbxTime at(start.Get() / 4 * (4 - step) + stop.Get() / 4 * step);
            // One slot more than the count, so the buffer is not empty even for a tree without
            // values.
            std::vector<double> values(static_cast<size_t>(tree.GetValueCount()) + 1);
            double* end = tree.Evaluate(values.data(), at, nullptr, step % 2 == 0);
            // Evaluate returns the position after the last value written, which may be fewer than
            // the count but not more.
            ASSERT_LE(end - values.data(), tree.GetValueCount());
            values.resize(static_cast<size_t>(end - values.data()));
            if (finite) {
                EXPECT_TRUE(AllFinite(values)) << "mode " << mode << " at " << at.Get();
            }
        }
    }
}

// Every object block of every take: its channels read into trees, then
// listed again from the file to compare.
void ReadTakes(fbx::FbxIO& io, bool valuesKnown, Tally& tally) {
    if (!io.FieldReadBegin("Takes") || !io.FieldReadBlockBegin())
        return;
    while (io.FieldReadBegin("Take")) {
        if (io.FieldReadBlockBegin()) {
            // The names are collected before any field is entered. Several objects can share one
            // field name, hence the inner loop for each name.
            std::vector<std::string> names;
            for (int i = 0; i < io.FieldGetNameCount(); ++i)
                names.emplace_back(io.FieldGetName(i));
            for (const std::string& name : names) {
                while (io.FieldReadBegin(name.c_str())) {
                    const fbx::FbxIOFieldInstance* field = io.FieldReadGetInstance();
                    if (io.FieldReadBlockBegin()) {
                        std::vector<NodePtr> trees;
                        // Each call takes the next channel of the block, and null ends the loop.
                        // The trees own their nodes until the block is done.
                        while (KFCurveNode* tree = KFCurveNode::CreateAndRetrieve(&io))
                            trees.emplace_back(tree);
                        tally.trees += static_cast<int>(trees.size());
                        if (valuesKnown) {
                            // Building the trees has used up the channel fields. Without going
                            // back the listing would stay empty and each path looked up would be
                            // missing.
                            io.FieldReadResetPosition();
                            std::map<std::string, Listed> listed;
                            ListChannels(io, "", 0, listed);
                            for (const NodePtr& tree : trees)
                                CheckTree(*tree, std::string("/") + tree->GetName(), listed, tally);
                        }
                        for (const NodePtr& tree : trees)
                            EvaluateTree(*tree, valuesKnown);
                        io.FieldReadBlockEnd();
                    } else if (io.FieldReadGetInstance() != field) {
                        io.FieldReadBlockEnd();
                    }
                    io.FieldReadEnd();
                    // A fatal failure in a helper ends only that helper, so it is asked for here
                    // to stop the walk through the file.
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
}

void ReadFile(const std::string& path, bool valuesKnown, Tally& tally) {
    fbx::FbxStatus status;
    fbx::FbxIO io(status);
    // A file that does not open is passed over without failing and is not counted.
    if (!io.ProjectOpen(path.c_str()) || !io.ProjectOpenMainSection())
        return;
    if (io.GetFileVersion() >= 7000)
        return;
    ++tally.files;
    ReadTakes(io, valuesKnown, tally);
}

TEST(CorpusChannels, LegacyTakesReadIntoTheirChannelTrees) {
    const std::vector<std::string> paths = CorpusFiles("real");
    if (paths.empty())
        GTEST_SKIP() << "no corpus at " << ONDREL_CORPUS_DIR;
    Tally tally;
    ASSERT_NO_FATAL_FAILURE(ReadEach(paths, [&](const std::string& path) { ReadFile(path, true, tally); }));
    std::printf("legacy takes: %d files, %d trees, %d channels, %ld keys\n", tally.files, tally.trees,
                tally.channels, tally.keys);
    // The lower bounds keep the test from passing when hardly anything was read.
    EXPECT_GT(tally.files, 50);
    EXPECT_GT(tally.channels, 1000);
}

TEST(CorpusChannels, BrokenFilesReadToTheEnd) {
    const std::vector<std::string> paths = CorpusFiles("broken");
    if (paths.empty())
        GTEST_SKIP() << "no corpus at " << ONDREL_CORPUS_DIR;
    Tally tally;
    // No counts are demanded here, since a broken file may yield nothing; getting through all of
    // them is the test.
    ASSERT_NO_FATAL_FAILURE(ReadEach(paths, [&](const std::string& path) { ReadFile(path, false, tally); }));
    std::printf("broken legacy takes: %d files, %d trees\n", tally.files, tally.trees);
}

} // namespace
