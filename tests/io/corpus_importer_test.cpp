// Every file of the corpus through the importer as the import driver uses
// it: Initialize, the file version, and Import when the file opened. Real
// files report the version their names carry; no file, broken ones included,
// ends without a status when it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/fileio/file_utils.h"
#include "fbx/fileio/importer.h"
#include "fbx/fileio/io_settings.h"
#include "fbx/fileio/status.h"
#include "fbx/scene/document.h"
#include "tests/support/corpus_files.h"
#include "tests/support/fbx_fixture.h"

using namespace fbx;
using fbxtest::FbxFilesIn;
using fbxtest::VersionInName;

namespace {

// What one file gave. The code is the one left by Initialize, so a failing Import shows only in
// imported.
struct Outcome {
    bool initialized = false;
    bool imported = false;
    int code = 0;
    int major = 0, minor = 0, revision = 0;
};

// Runs one file under a manager of its own, so that no status, setting or object of one corpus
// file can reach the next.
Outcome ImportFile(const std::string& path) {
    FbxManager* manager = FbxManager::Create();
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    manager->SetIOSettings(settings);
    FbxDocument* document = FbxDocument::Create(manager, "My Scene");
    FbxImporter* importer = FbxImporter::Create(manager, "");
    // Embedded media go to a folder of the test, never beside the corpus file.
    importer->SetEmbeddingExtractionFolder((fbxtest::TempDir() + "corpus_media").c_str());
    Outcome o;
    o.initialized = importer->Initialize(path.c_str(), -1, manager->GetIOSettings());
    importer->GetFileVersion(o.major, o.minor, o.revision);
    // Read before Import, which could replace it; the tests use this code to judge the opening
    // alone.
    o.code = importer->GetStatus().GetCode();
    if (o.initialized)
        o.imported = importer->Import(document);
    importer->Destroy();
    manager->Destroy();
    return o;
}

} // namespace

TEST(CorpusImporter, RealFilesReportTheirVersion) {
    const std::string folder = std::string(ONDREL_CORPUS_DIR) + "/real";
    const std::vector<std::string> files = FbxFilesIn(folder);
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << folder;
    int checked = 0;
    for (const std::string& name : files) {
        const Outcome o = ImportFile(folder + "/" + name);
        // This check comes ahead of the filter below, so files without a version in their name and
        // those marked _fail must pass it too.
        if (!o.initialized) {
            EXPECT_NE(o.code, 0) << name;
        }
        const int version = VersionInName(name);
        if (version == 0 || name.find("_fail") != std::string::npos)
            continue;
        const int major = version / 1000;
        // Puts the three parts back into the form used in names: 7, 4 and 0 give 7400.
        const int reported = o.major * 1000 + o.minor * 100 + o.revision;
        // Files older than 5 are expected to report 5.0.0 whatever their name says, so a name with
        // 3000 goes with 5000; all others must match exactly.
        EXPECT_EQ(reported, major < 5 ? 5000 : version) << name;
        // Up to major 6 only the opening is required; for 7 the code must also be 0 and the import
        // succeed, and anything newer must be turned down for its version.
        if (major <= 6) {
            EXPECT_TRUE(o.initialized) << name;
        } else if (major == 7) {
            EXPECT_TRUE(o.initialized) << name;
            EXPECT_EQ(o.code, 0) << name;
            EXPECT_TRUE(o.imported) << name;
        } else {
            EXPECT_EQ(o.code, FbxStatus::eInvalidFileVersion) << name;
        }
        ++checked;
    }
    // Guards against a pass in which nearly all names were filtered out above and hardly any
    // version was compared.
    EXPECT_GT(checked, 300);
}

TEST(CorpusImporter, BrokenFilesFailWithAStatus) {
    const std::string folder = std::string(ONDREL_CORPUS_DIR) + "/broken";
    const std::vector<std::string> files = FbxFilesIn(folder);
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << folder;
    // A broken file may still open; the rule is only that a refused one leaves a code other than
    // 0.
    for (const std::string& name : files) {
        const Outcome o = ImportFile(folder + "/" + name);
        if (!o.initialized) {
            EXPECT_NE(o.code, 0) << name;
        }
    }
}
