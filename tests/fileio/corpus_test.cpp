#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fbx/core/file_utils.h"
#include "fbx/core/status.h"
#include "fbx/fileio/file_walk.h"
#include "tests/fileio/fileio_helpers.h"
#include "tests/support/corpus_files.h"

using fbxtest::EncodingWordAt;
using fbxtest::FbxFilesIn;
using fbxtest::VersionInName;

// Every real file walks cleanly, except those that may be refused.
TEST(Corpus, RealFilesWalkCompletely) {
    const std::string folder = std::string(ONDREL_CORPUS_DIR) + "/real";
    const std::vector<std::string> files = FbxFilesIn(folder);
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << folder;
    size_t walked = 0;
    for (const std::string& name : files) {
        fbx::FbxStatus status;
        fbx::FbxIOWalkSummary summary;
        const bool ok = fbx::FbxIOWalkFile((folder + "/" + name).c_str(), status, summary);
        const bool mayFail = name.find("_fail") != std::string::npos || VersionInName(name) >= 8000;
        if (mayFail) {
            EXPECT_TRUE(ok || status.code != 0) << name << ": a failure must carry a status";
            continue;
        }
        EXPECT_TRUE(ok) << name << ": " << fbx::FbxIOWalkReport(ok, status, summary);
        if (!ok)
            continue;
        ++walked;
        EXPECT_GT(summary.records, 0u) << name;
        bool binary = false;
        EncodingWordAt(name, binary);
        EXPECT_EQ(summary.binary, binary) << name;
    }
    EXPECT_GT(walked, 400u);
}

// Broken files finish without a crash, a hang or a sanitizer report; a
// refusal always carries a status.
TEST(Corpus, BrokenFilesFinish) {
    const std::string folder = std::string(ONDREL_CORPUS_DIR) + "/broken";
    const std::vector<std::string> files = FbxFilesIn(folder);
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << folder;
    for (const std::string& name : files) {
        fbx::FbxStatus status;
        fbx::FbxIOWalkSummary summary;
        const bool ok = fbx::FbxIOWalkFile((folder + "/" + name).c_str(), status, summary);
        EXPECT_TRUE(ok || status.code != 0) << name;
    }
}

// Text files read the same whether opened by name (read in raw chunks, plain
// array bodies converted from the bytes) or through a file object of the
// caller's (read line by line through it).
TEST(Corpus, TextFilesReadAlikeEitherWay) {
    size_t compared = 0;
    for (const char* part : {"/real", "/broken"}) {
        const std::string folder = std::string(ONDREL_CORPUS_DIR) + part;
        for (const std::string& name : FbxFilesIn(folder)) {
            const std::string path = folder + "/" + name;
            fbx::FbxStatus status;
            fbx::FbxIO probe(status);
            probe.SetFbx7Support(true);
            if (!probe.ProjectOpen(path.c_str()) || probe.IsBinary())
                continue;
            probe.ProjectClose();
            const fileiotest::BothWays both = fileiotest::ReadBothWays(path);
            EXPECT_TRUE(both.byName == both.byFileObject) << name;
            ++compared;
        }
    }
    if (compared == 0)
        GTEST_SKIP() << "no corpus at " << ONDREL_CORPUS_DIR;
}

// The large file of the benchmark folder walks too.
TEST(Corpus, LargeBinaryFileWalks) {
    const std::string folder = ONDREL_BENCH_DATA_DIR;
    const std::vector<std::string> files = FbxFilesIn(folder);
    if (files.empty())
        GTEST_SKIP() << "no files at " << folder;
    for (const std::string& name : files) {
        fbx::FbxStatus status;
        fbx::FbxIOWalkSummary summary;
        const bool ok = fbx::FbxIOWalkFile((folder + "/" + name).c_str(), status, summary);
        EXPECT_TRUE(ok) << name << ": " << fbx::FbxIOWalkReport(ok, status, summary);
        EXPECT_GT(summary.arrayBytes, 0u);
    }
}
