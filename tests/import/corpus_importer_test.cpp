// Every file of the corpus through the importer as the import driver uses
// it: Initialize, the file version, and Import when the file opened. Real
// files report the version their names carry; no file, broken ones included,
// ends without a status when it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fbx/core/file_utils.h"
#include "fbx/core/manager.h"
#include "fbx/core/status.h"
#include "fbx/geometry/geometry.h"
#include "fbx/import/importer.h"
#include "fbx/import/io_settings.h"
#include "fbx/scene/constraint.h"
#include "fbx/scene/document.h"
#include "fbx/scene/scene.h"
#include "tests/support/corpus_files.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/status_text.h"

using namespace fbx;
using fbxtest::FbxFilesIn;
using fbxtest::VersionInName;

namespace {

// Runs each corpus file through a manager of its own and compares the result with what the file
// name or a table says. ImportFile and ReadShapesAndConstraints build manager, settings and
// importer, read one file, copy plain values out and destroy the manager before they return, so a
// test never holds a pointer into it. The tests join a folder under ONDREL_CORPUS_DIR with file
// names and skip themselves when FbxFilesIn lists nothing there.
struct Outcome {
    bool initialized = false;
    bool imported = false;
    // Status between Initialize and Import. A failure of Import shows in imported and failure, not
    // here.
    int code = 0;
    int major = 0, minor = 0, revision = 0;
    std::string failure; // the status of a failed step, as a test message shows it
};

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
    // Asked whether or not Initialize succeeded: RealFilesReportTheirVersion also compares the
    // version of files whose expected code is eInvalidFileVersion.
    importer->GetFileVersion(o.major, o.minor, o.revision);
    // Saved before Import runs, so a later status cannot replace the result of opening.
    o.code = importer->GetStatus().GetCode();
    if (o.initialized)
        o.imported = importer->Import(document);
    // Covers both steps, since imported is still false when Initialize failed and Import was
    // skipped. The text has to be taken while the importer, which holds the status, still exists.
    if (!o.imported)
        o.failure = fbxtest::StatusText(importer->GetStatus());
    importer->Destroy();
    // Settings and document are not destroyed one by one; they go with the manager they were
    // created in.
    manager->Destroy();
    return o;
}

// What a scene read from a file holds of its blend shapes and constraints.
struct ShapesAndConstraints {
    bool imported = false;
    int shapes = 0;      // target shapes over every geometry
    int constraints = 0; // constraints, characters included
};

ShapesAndConstraints ReadShapesAndConstraints(const std::string& path) {
    FbxManager* manager = FbxManager::Create();
    manager->SetIOSettings(FbxIOSettings::Create(manager, "IOSRoot"));
    FbxScene* scene = FbxScene::Create(manager, "My Scene");
    FbxImporter* importer = FbxImporter::Create(manager, "");
    importer->SetEmbeddingExtractionFolder((fbxtest::TempDir() + "corpus_media").c_str());
    ShapesAndConstraints found;
    // The && keeps Import from running on a file that did not open, so imported is true only when
    // both steps succeeded.
    found.imported = importer->Initialize(path.c_str(), -1, manager->GetIOSettings()) && importer->Import(scene);
    importer->Destroy();
    // The counts are taken after a failed import too, from whatever the scene then holds. The
    // scene outlives the importer but not the manager, so counting must come before
    // manager->Destroy.
    for (int i = 0; i < scene->GetSrcObjectCount<FbxGeometry>(); ++i)
        found.shapes += scene->GetSrcObject<FbxGeometry>(i)->GetShapeCount();
    found.constraints = scene->GetSrcObjectCount<FbxConstraint>();
    manager->Destroy();
    return found;
}

} // namespace

TEST(CorpusImporter, BlendShapesAndConstraintsReachTheScene) {
    const std::string folder = std::string(ONDREL_CORPUS_DIR) + "/real";
    if (FbxFilesIn(folder).empty())
        GTEST_SKIP() << "no corpus at " << folder;
    struct Case {
        const char* file;
        int shapes;
        int constraints;
    };
    const Case cases[] = {
        {"appa_blend_inbetween_7500_ascii.fbx", 5, 0},
        {"appa_blend_inbetween_7500_binary.fbx", 5, 0},
        {"appa_blend_shape_cube_6100_ascii.fbx", 2, 0},
        {"appa_blend_shape_cube_6100_binary.fbx", 2, 0},
        {"appa_blend_shape_cube_7100_ascii.fbx", 2, 0},
        {"blender_293_barbarian_7400_binary.fbx", 3, 0},
        {"synthetic_blend_shape_order_7500_ascii.fbx", 1, 0},
        {"synthetic_face_group_id_6100_ascii.fbx", 4, 0},
        {"zbrush_d20_6100_binary.fbx", 4, 0},
        {"zbrush_d20_7500_ascii.fbx", 2, 0},
        {"appa_character_6100_binary.fbx", 0, 1},
        {"appa_character_7500_ascii.fbx", 0, 1},
        {"appa_constraint_zoo_7500_ascii.fbx", 0, 7},
        {"appa_constraint_zoo_7500_binary.fbx", 0, 7},
        {"appa_human_ik_6100_ascii.fbx", 0, 1},
        {"appa_human_ik_7400_binary.fbx", 0, 1},
    };
    for (const Case& c : cases) {
        const ShapesAndConstraints found = ReadShapesAndConstraints(folder + "/" + c.file);
        // Non-fatal checks that carry the file name, so one bad row does not hide the rows after
        // it.
        EXPECT_TRUE(found.imported) << c.file;
        EXPECT_EQ(found.shapes, c.shapes) << c.file;
        EXPECT_EQ(found.constraints, c.constraints) << c.file;
    }
}

TEST(CorpusImporter, RealFilesReportTheirVersion) {
    const std::string folder = std::string(ONDREL_CORPUS_DIR) + "/real";
    const std::vector<std::string> files = FbxFilesIn(folder);
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << folder;
    int checked = 0;
    for (const std::string& name : files) {
        const Outcome o = ImportFile(folder + "/" + name);
        // Stands before the name filter below, so names without a version and those with _fail
        // must also give a nonzero code when they do not open.
        if (!o.initialized) {
            EXPECT_NE(o.code, 0) << name;
        }
        const int version = VersionInName(name);
        if (version == 0 || name.find("_fail") != std::string::npos)
            continue;
        // Integer division: 7400 / 1000 is 7.
        const int major = version / 1000;
        // Brings the three parts into the form used in names: 7, 4, 0 gives 7000 + 400 + 0 = 7400.
        const int reported = o.major * 1000 + o.minor * 100 + o.revision;
        // Below major 5 the expected report is 5000 whatever the name says, so a name with 3000
        // expects 5000.
        EXPECT_EQ(reported, major < 5 ? 5000 : version) << name;
        // Up to major 6 only opening is required. Major 7 must also import with code 0, and higher
        // majors must be refused with eInvalidFileVersion.
        if (major <= 6) {
            EXPECT_TRUE(o.initialized) << name << ": " << o.failure;
        } else if (major == 7) {
            EXPECT_TRUE(o.initialized) << name << ": " << o.failure;
            EXPECT_EQ(o.code, 0) << name;
            EXPECT_TRUE(o.imported) << name << ": " << o.failure;
        } else {
            EXPECT_EQ(o.code, FbxStatus::eInvalidFileVersion) << name;
        }
        ++checked;
    }
    // Keeps the test from passing when the filter let through too few names; at least 301 must
    // have been compared.
    EXPECT_GT(checked, 300);
}

TEST(CorpusImporter, BrokenFilesFailWithAStatus) {
    const std::string folder = std::string(ONDREL_CORPUS_DIR) + "/broken";
    const std::vector<std::string> files = FbxFilesIn(folder);
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << folder;
    for (const std::string& name : files) {
        const Outcome o = ImportFile(folder + "/" + name);
        // A broken file may still open; the test only asks that a refusal leaves a nonzero code.
        if (!o.initialized) {
            EXPECT_NE(o.code, 0) << name;
        }
    }
}
