// Every file of the corpus through the reader choice: the real files get the
// reader of their generation, and no file, broken ones included, crashes it.
// A chosen reader then opens its file with the prescans the importer asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fbx/core/file_utils.h"
#include "fbx/core/status.h"
#include "fbx/import/io_plugin_registry.h"
#include "fbx/import/progress.h"
#include "fbx/readers/fbx5/fbx5_reader.h"
#include "fbx/readers/fbx6/fbx6_reader.h"
#include "fbx/readers/fbx7/fbx7_reader.h"
#include "tests/support/corpus_files.h"
#include "tests/support/io_test_objects.h"

using namespace fbx;
using fbxtest::FbxFilesIn;
using fbxtest::VersionInName;

namespace {

// The defaults stand for "no reader": without one, reopened stays false and readerMajor stays -1.
struct Result {
    int generation = 0; // 5, 6 or 7 for a reader, else 0
    int major = -1;     // the version the probes read when no reader was chosen
    int code = 0;
    bool reopened = false;
    int readerMajor = -1;
};

// The choice is made with automatic detection off an importer that knows just the path. Its status
// and probed version are copied before the reader opens the file, so they describe the choice and
// not the open.
Result ChooseAndOpen(test::IoTestModel& model, const std::string& path) {
    test::TestImporter* importer = model.NewImporter(path);
    std::unique_ptr<FbxReader> reader(
        model.manager->GetIOPluginRegistry()->CreateReader(*model.manager, *importer, 0));
    Result r;
    if (dynamic_cast<FbxFormat5Reader*>(reader.get()))
        r.generation = 5;
    else if (dynamic_cast<FbxFormat6Reader*>(reader.get()))
        r.generation = 6;
    else if (dynamic_cast<FbxFormat7Reader*>(reader.get()))
        r.generation = 7;
    int minor = 0, revision = 0;
    if (!importer->GetProbedFileVersion(r.major, minor, revision))
        r.major = -1;
    r.code = importer->GetStatus().GetCode();
    if (reader) {
        // Both prescans run in one open. The result is recorded and not asserted, since broken
        // files may fail here.
        r.reopened = reader->FileOpenWithFlags(path.c_str(), FbxReader::eParseForGlobalSettings |
                                                                 FbxReader::eParseForStatistics);
        FbxIOReaderObjectTypeCounts counts;
        // The counts are not checked; asking for them and for the version, even after a failed
        // open, is part of the test that nothing crashes.
        reader->GetStatistics(&counts);
        reader->GetVersion(r.readerMajor, minor, revision);
        if (reader->IsFileOpen())
            reader->FileClose();
    }
    // The reader was created with a reference to the importer, so it goes first.
    reader.reset();
    importer->Destroy();
    return r;
}

} // namespace

TEST(CorpusReaderChoice, RealFilesGetTheReaderOfTheirGeneration) {
    const std::string folder = std::string(ONDREL_CORPUS_DIR) + "/real";
    const std::vector<std::string> files = FbxFilesIn(folder);
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << folder;
    test::IoTestModel model;
    int legacy = 0, seven = 0;
    for (const std::string& name : files) {
        const Result r = ChooseAndOpen(model, folder + "/" + name);
        // A version number in a name holds the major in its thousands, so 7400 gives 7.
        const int major = VersionInName(name) / 1000;
        // This holds for the "_fail" files too: whatever opened, the reader must fit the version
        // it reports, with one reader for all majors below 6.
        if (r.generation != 0 && r.reopened) {
            EXPECT_EQ(r.readerMajor < 6 ? 5 : r.readerMajor, r.generation) << name;
        }
        if (name.find("_fail") != std::string::npos)
            continue; // files a careful reader may refuse, or whose name tells another version
        if (major >= 1 && major <= 6) {
            EXPECT_EQ(r.generation, major < 6 ? 5 : 6) << name;
            EXPECT_TRUE(r.reopened) << name;
            // The reader reports the major as stored, so a file of version 3000 gives 3 here while
            // its generation is 5.
            EXPECT_EQ(r.readerMajor, major) << name;
            ++legacy;
        } else if (major == 7) {
            EXPECT_EQ(r.generation, 7) << name;
            EXPECT_TRUE(r.reopened) << name;
            EXPECT_EQ(r.readerMajor, 7) << name;
            ++seven;
        } else if (major >= 8) {
            EXPECT_EQ(r.generation, 0) << name;
            EXPECT_EQ(r.code, FbxStatus::eInvalidFileVersion) << name;
        }
    }
    // The minimum counts keep the test from passing when the names hold no version and the loop
    // checks nothing.
    EXPECT_GT(legacy, 100);
    EXPECT_GT(seven, 200);
}

TEST(CorpusReaderChoice, BrokenFilesEndCleanly) {
    const std::string folder = std::string(ONDREL_CORPUS_DIR) + "/broken";
    const std::vector<std::string> files = FbxFilesIn(folder);
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << folder;
    test::IoTestModel model;
    for (const std::string& name : files) {
        const Result r = ChooseAndOpen(model, folder + "/" + name);
        // A broken file may still get a reader, and even open; what is asked is that a refusal
        // leaves a status code.
        if (r.generation == 0) {
            EXPECT_NE(r.code, 0) << name << ": a file without reader carries a status";
        }
    }
}
