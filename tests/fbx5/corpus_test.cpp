// Every 5.x file of the corpus read into a scene and checked against its
// own records: a node per model below the parent whose child names list
// it, the control points and polygons of each mesh, the nested materials
// on their nodes, and the translations the take channels default to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/core/file_utils.h"
#include "fbx/geometry/mesh.h"
#include "fbx/readers/legacy_shared/legacy_field_values.h"
#include "tests/fbx5/fbx5_test_files.h"
#include "tests/support/corpus_files.h"
#include "tests/support/status_text.h"

using namespace fbx;
using namespace fbx::test5;

namespace {

// The expectation for one model, filled by ModelsInFile straight from the records. Fields that are
// missing leave zeros, so hasTranslation is what tells a take that states (0, 0, 0) from no take
// entry.
struct ModelInFile {
    std::vector<std::string> children;
    bool mesh = false;
    int points = 0, polygons = 0, materials = 0;
    bool hasTranslation = false;
    double translation[3] = {0, 0, 0};
};

// The models of an old-layout file as its records state them, and the
// translation defaults of its first take.
std::map<std::string, ModelInFile> ModelsInFile(const std::string& path) {
    std::map<std::string, ModelInFile> models;
    FbxStatus status;
    FbxIO io(status);
    // A file that can't be opened gives an empty map, which the corpus test rejects before
    // comparing anything.
    if (!io.ProjectOpen(path.c_str()) || !io.ProjectOpenMainSection())
        return models;
    while (io.FieldReadBegin("Model")) {
        // Names are keyed without their prefix, to match the child lists and the node names. A
        // second record of the same name continues the same entry: its children and polygons add
        // up, its mesh flag is replaced.
        ModelInFile& model = models[FbxObject::StripPrefix(io.FieldReadS())];
        if (io.FieldReadBlockBegin()) {
            if (io.FieldReadBegin("Children")) {
                for (int remain = io.FieldReadGetRemain(); remain > 0; --remain)
                    model.children.push_back(FbxObject::StripPrefix(io.FieldReadS()));
                io.FieldReadEnd();
            }
            // A model counts as a mesh when it has no "Type" field, not when it has vertices.
            model.mesh = io.FieldGetCount("Type") == 0;
            std::vector<double> values;
            if (io.FieldReadBegin("Vertices")) {
                LegacyReadDoubles(io, values);
                // Three values make a point and the integer division drops a rest: 8 values give 2
                // points.
                model.points = static_cast<int>(values.size() / 3);
                io.FieldReadEnd();
            }
            std::vector<int> indices;
            if (io.FieldReadBegin("PolygonVertexIndex")) {
                LegacyReadInts(io, indices);
                // A negative index closes a polygon, and so does the last index whatever its sign:
                // 0, 1, 2, -4, 0, 1, 2 makes two polygons.
                for (size_t i = 0; i < indices.size(); ++i)
                    model.polygons += indices[i] < 0 || i + 1 == indices.size() ? 1 : 0;
                io.FieldReadEnd();
            }
            if (io.FieldGetCount("MaterialAssignation") > 0)
                model.materials = io.FieldGetCount("Material");
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("Takes") && io.FieldReadBlockBegin()) {
        if (io.FieldReadBegin("Take") && io.FieldReadBlockBegin()) {
            while (io.FieldReadBegin("Model")) {
                const std::string name = FbxObject::StripPrefix(io.FieldReadS());
                // Looked up with find, so that a take entry for an unknown model adds no model to
                // the map.
                auto found = models.find(name);
                // Transform / T / X, Y, Z / Default
                if (found != models.end() && io.FieldReadBlockBegin()) {
                    if (io.FieldReadBegin("Channel") && std::string(io.FieldReadS()) == "Transform" &&
                        io.FieldReadBlockBegin()) {
                        if (io.FieldReadBegin("Channel") && std::string(io.FieldReadS()) == "T" &&
                            io.FieldReadBlockBegin()) {
                            // The channels count by position, their names are not read: the first
                            // is X, the second Y, the third Z. The axis is tested first, so a
                            // fourth channel is never begun.
                            for (int axis = 0; axis < 3 && io.FieldReadBegin("Channel"); ++axis) {
                                if (io.FieldReadBlockBegin()) {
                                    found->second.translation[axis] = io.FieldReadDByName("Default", 0.0);
                                    io.FieldReadBlockEnd();
                                }
                                io.FieldReadEnd();
                            }
                            found->second.hasTranslation = true;
                            io.FieldReadBlockEnd();
                        }
                        io.FieldReadBlockEnd();
                    }
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
        }
    }
    io.ProjectClose();
    return models;
}

// The parent each model ends below: the last model, in name order, whose
// children name it.
std::map<std::string, std::string> ExpectedParents(const std::map<std::string, ModelInFile>& models) {
    // Each model starts below the root, so the test's parents.at() finds an entry for each model
    // name. Children without a model record and models listing themselves change nothing. If A and
    // B both list C, B comes later in the map and wins.
    std::map<std::string, std::string> parents;
    for (const auto& entry : models)
        parents[entry.first] = "RootNode";
    for (const auto& entry : models)
        for (const std::string& child : entry.second.children)
            if (models.count(child) && child != entry.first)
                parents[child] = entry.first;
    return parents;
}

} // namespace

TEST(Fbx5Corpus, EveryRealFileReadsWithItsModelsMeshesMaterialsAndTransforms) {
    const std::string folder = std::string(ONDREL_CORPUS_DIR) + "/real";
    int read = 0;
    for (const std::string& name : fbxtest::FbxFilesIn(folder)) {
        const int version = fbxtest::VersionInName(name);
        // A version of 0 from the name is skipped as well as 6000 and up.
        if (version == 0 || version >= 6000)
            continue;
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        SceneRead run;
        const bool ok = run.Read(path);
        if (!ok) {
            // A file a careful reader may refuse says why.
            EXPECT_NE(name.find("_fail"), std::string::npos) << fbxtest::StatusText(run.Status());
            EXPECT_TRUE(run.Status().Error());
            continue;
        }
        ++read;
        const std::map<std::string, ModelInFile> models = ModelsInFile(path);
        ASSERT_FALSE(models.empty());
        const std::map<std::string, std::string> parents = ExpectedParents(models);
        for (const auto& [modelName, expected] : models) {
            SCOPED_TRACE(modelName);
            const FbxNode* node = run.Node(modelName.c_str());
            ASSERT_NE(node, nullptr);
            ASSERT_NE(node->GetParent(), nullptr);
            EXPECT_EQ(node->GetParent()->GetName(), parents.at(modelName));
            const FbxMesh* mesh = node->GetMesh();
            // Compared both ways: a missing mesh fails, and so does a mesh on a node that should
            // have none.
            ASSERT_EQ(mesh != nullptr, expected.mesh);
            if (mesh) {
                EXPECT_EQ(mesh->GetControlPointsCount(), expected.points);
                EXPECT_EQ(mesh->GetPolygonCount(), expected.polygons);
            }
            // The records only bound the count: the node needs at least one material and at most
            // as many as there are "Material" records.
            if (expected.materials > 0) {
                EXPECT_GE(node->GetMaterialCount(), 1);
                EXPECT_LE(node->GetMaterialCount(), expected.materials);
            }
            if (expected.hasTranslation) {
                // The tolerance grows with the value: 0.0001 at 0, about 0.0101 at 100.
                const FbxDouble3 t = node->LclTranslation.Get<FbxDouble3>();
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_NEAR(t[axis], expected.translation[axis],
                                1e-4 * (1 + std::fabs(expected.translation[axis])));
            }
        }
    }
    // Without a minimum, a folder that is empty or has only skipped files would pass.
    EXPECT_GE(read, 5);
}

// Reading a broken file may succeed or fail; the test asks only that the read returns, and that a
// failed one leaves an error in the status.
TEST(Fbx5Corpus, BrokenFilesOfThisGenerationEndCleanly) {
    const std::string folder = std::string(ONDREL_CORPUS_DIR) + "/broken";
    for (const std::string& name : fbxtest::FbxFilesIn(folder)) {
        SCOPED_TRACE(name);
        SceneRead run;
        // The probe only finds the version, and files it can't open or that are 6 and up are
        // passed over. Read makes its own reader and importer, so the status checked below belongs
        // to the read, not the probe.
        auto probe = run.NewReader();
        int major = 0, minor = 0, revision = 0;
        if (!probe->FileOpen((folder + "/" + name).c_str()) || !probe->GetVersion(major, minor, revision) ||
            major >= 6)
            continue;
        probe->FileClose();
        if (!run.Read(folder + "/" + name)) {
            EXPECT_TRUE(run.Status().Error());
        }
    }
}
