// Every 6.x file of the corpus read into a document, checked against what
// the file itself holds; every broken file read without a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fbx/core/file_utils.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/geometry/mesh.h"
#include "fbx/import/object_name_codec.h"
#include "fbx/readers/legacy_shared/legacy_field_values.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "tests/fbx6/fbx6_test_files.h"
#include "tests/support/corpus_files.h"
#include "tests/support/status_text.h"

using namespace fbx;
using namespace fbx::test6;

namespace {

// Reads the corpus files into scenes and checks the nodes and meshes against numbers taken
// straight from the records. MajorVersion picks out the 6.x files; ModelsInFile then walks the
// same file with FbxIO, objects first and connections second, and returns what it says of its
// models and geometries. The first test looks up each of them in the scene by full name and
// compares name, parent, depth, translation and mesh size. The second test reads the broken files
// and asks only that the read comes to an end.
int MajorVersion(const std::string& path) {
    test::IoTestModel model;
    test::TestImporter* importer = model.NewImporter(path);
    FbxFormat6Reader probe(*model.manager, importer, 0, importer->GetStatus());
    int major = 0, minor = 0, revision = 0;
    // A file that cannot be opened, or that gives no version, answers 0, and the test passes over
    // it as not being 6.x.
    if (!probe.FileOpenWithFlags(path.c_str(), 0) || !probe.GetVersion(major, minor, revision))
        return 0;
    probe.FileClose();
    return major;
}

// What a mesh block of the file holds, counted straight from its records.
struct MeshCounts {
    int points = 0;
    int polygons = 0;
};

MeshCounts CountMesh(FbxIO& io) {
    MeshCounts counts;
    if (io.FieldReadBegin("Vertices")) {
        std::vector<double> values;
        LegacyReadDoubles(io, values);
        // Three numbers make a point, so 24 values give 8 points; an incomplete triple at the end
        // is dropped by the division.
        counts.points = static_cast<int>(values.size() / 3);
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("PolygonVertexIndex")) {
        std::vector<int> values;
        LegacyReadInts(io, values);
        // A negative index closes a polygon: 0, 1, 2, -4 is one polygon with four corners.
        for (int v : values)
            counts.polygons += v < 0 ? 1 : 0;
        // A list that stops without a negative index still has an open polygon, which counts too:
        // 0, 1, 2, -4, 4, 5, 6 gives 2.
        if (!values.empty() && values.back() >= 0)
            ++counts.polygons;
        io.FieldReadEnd();
    }
    return counts;
}

// What the file says of one model, read straight from its records.
struct ModelInFile {
    bool mesh = false;
    MeshCounts counts;
    // Kept apart from the values because a model that lists no translation is not compared, rather
    // than being expected at zero.
    bool hasTranslation = false;
    double translation[3] = {0, 0, 0};
    std::string parent; // full name of the model it is connected to, "Model::Scene" or empty
};

void ReadTranslation(FbxIO& io, ModelInFile& model) {
    // The choice is remembered because the two blocks place the values differently: a
    // "Properties70" entry has one more string in front of them. If neither block exists there is
    // nothing to leave, so the return is balanced.
    const bool seventy = io.FieldReadBegin("Properties70");
    if (!seventy && !io.FieldReadBegin("Properties60"))
        return;
    if (io.FieldReadBlockBegin()) {
        while (io.FieldReadBegin("Property")) {
            if (std::string(io.FieldReadS()) == "Lcl Translation") {
                // After the name come two strings, or three in "Properties70". Reading moves
                // through the record, so they have to be consumed before the numbers can be read.
                io.FieldReadS();
                io.FieldReadS();
                if (seventy)
                    io.FieldReadS();
                io.FieldRead3D(model.translation);
                model.hasTranslation = true;
            }
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

// The "Model" objects of the file by full name, with their meshes, their
// translation and the parent their "OO" connection names; also the mesh
// blocks of "Geometry" objects.
std::map<std::string, ModelInFile> ModelsInFile(const std::string& path,
                                                std::map<std::string, MeshCounts>& geometries) {
    // Stays empty if the file cannot be opened.
    std::map<std::string, ModelInFile> models;
    FbxStatus status;
    FbxIO io(status);
    if (!io.ProjectOpen(path.c_str()) || !io.ProjectOpenMainSection())
        return models;
    InSection(io, "Objects", [&] {
        while (io.FieldReadBegin("Model")) {
            const std::string fullName = io.FieldReadS();
            const std::string subType = io.FieldReadS();
            // The first record of a name wins. The lookup comes before entering the block, so a
            // repeated name leaves no block open.
            if (!models.count(fullName) && io.FieldReadBlockBegin()) {
                ModelInFile& model = models[fullName];
                // An empty subtype can be a mesh as well, but either way the block must hold
                // vertices; a "Mesh" model without them is treated as a plain node.
                model.mesh = (subType == "Mesh" || subType.empty()) && io.FieldGetCount("Vertices") > 0;
                if (model.mesh)
                    model.counts = CountMesh(io);
                ReadTranslation(io, model);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        // Geometries go to a map of their own, because the test finds them by their own names and
        // not through a node.
        while (io.FieldReadBegin("Geometry")) {
            const std::string fullName = io.FieldReadS();
            const std::string subType = io.FieldReadS();
            if (subType == "Mesh" && io.FieldReadBlockBegin()) {
                geometries[fullName] = CountMesh(io);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
    });
    ForEachConnect(
        io, [&](const std::string& type, const std::string& source, const std::string& destination) {
            const bool toModel = destination.rfind("Model::", 0) == 0;
            auto it = models.find(source);
            // The first connection to a model decides the parent and later ones are ignored,
            // matching a tree in which a node keeps its first parent. Sources that are not models
            // of the file are skipped, which is why the objects have to be read before this.
            if ((type == "OO" || type == "OD") && toModel && it != models.end() && it->second.parent.empty())
                it->second.parent = destination;
        });
    io.ProjectClose();
    return models;
}

// The name the file gives, without the clash suffixes writers add.
std::string Decoded(const std::string& fullName) {
    // The prefix goes first: node names do not carry "Model::", while the keys taken from the file
    // do.
    FbxString name = FbxObject::StripPrefix(fullName);
    FbxNameCodecBase::DecodeNumberSuffix(name);
    FbxNameCodecBase::DecodeCaseSuffix(name);
    return name;
}

// The number of ancestors: 0 for a node without a parent, 1 for a child of the root.
int Depth(const FbxNode* node) {
    int depth = 0;
    for (const FbxNode* p = node->GetParent(); p; p = p->GetParent())
        ++depth;
    return depth;
}

bool ExpectedToFail(const std::string& path) { return path.find("_fail") != std::string::npos; }

} // namespace

TEST(Fbx6Corpus, EveryRealFileReadsWithItsNodesAndMeshes) {
    int read = 0;
    for (const std::string& path : fbxtest::FbxPathsIn(std::string(ONDREL_CORPUS_DIR) + "/real")) {
        if (MajorVersion(path) != 6)
            continue;
        DocumentRead run;
        FbxScene* scene = FbxScene::Create(run.model.manager, "My Scene");
        const bool ok = run.Read(path, scene);
        // A file marked as failing must both refuse the read and leave an error code in the
        // status. It then skips the comparison and does not count as read.
        if (ExpectedToFail(path)) {
            EXPECT_FALSE(ok) << path;
            EXPECT_NE(run.importer->GetStatus().GetCode(), 0) << path;
            continue;
        }
        ASSERT_TRUE(ok) << path << ": " << fbxtest::StatusText(run.importer->GetStatus());
        ++read;
        std::map<std::string, MeshCounts> geometries;
        const std::map<std::string, ModelInFile> models = ModelsInFile(path, geometries);
        for (const auto& [fullName, expected] : models) {
            FbxNode* node = FbxCast<FbxNode>(run.Find(fullName));
            if (!node) {
                // Only the viewer cameras leave the scene.
                EXPECT_EQ(fullName.rfind("Model::Producer ", 0), 0u) << path << " " << fullName;
                continue;
            }
            EXPECT_EQ(node->GetName(), Decoded(fullName)) << path;
            // A model that the file connects to no other model must stay without a parent; it is
            // not put under the root.
            if (expected.parent.empty()) {
                EXPECT_EQ(node->GetParent(), nullptr) << path << " " << fullName;
            } else {
                ASSERT_NE(node->GetParent(), nullptr) << path << " " << fullName;
                EXPECT_EQ(node->GetParent(), run.Find(expected.parent)) << path << " " << fullName;
                int depth = 0;
                // Climbs by the names in the file. For root > A > B it counts B and A and stops at
                // "Model::Scene", giving 2, the same as Depth for B. The limit of 1000 ends the
                // climb if the file's connections form a ring.
                for (std::string p = fullName; p != "Model::Scene" && models.count(p) && depth < 1000;
                     p = models.at(p).parent)
                    ++depth;
                EXPECT_EQ(Depth(node), depth) << path << " " << fullName;
            }
            if (expected.hasTranslation) {
                const FbxDouble3 t = node->LclTranslation.Get<FbxDouble3>();
                // Compared exactly, without a tolerance: the reader has to hand on the number as
                // the file stores it.
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(t[i], expected.translation[i]) << path << " " << fullName;
            }
            if (expected.mesh) {
                const FbxMesh* mesh = node->GetMesh();
                // Stops the whole test, since the counts below would dereference a null mesh.
                ASSERT_NE(mesh, nullptr) << path << " " << fullName;
                EXPECT_EQ(mesh->GetControlPointsCount(), expected.counts.points) << path << " " << fullName;
                EXPECT_EQ(mesh->GetPolygonCount(), expected.counts.polygons) << path << " " << fullName;
            }
        }
        for (const auto& [fullName, counts] : geometries) {
            const FbxMesh* mesh = FbxCast<FbxMesh>(run.Find(fullName));
            ASSERT_NE(mesh, nullptr) << path << " " << fullName;
            EXPECT_EQ(mesh->GetControlPointsCount(), counts.points) << path << " " << fullName;
            EXPECT_EQ(mesh->GetPolygonCount(), counts.polygons) << path << " " << fullName;
        }
        EXPECT_EQ(scene->GetRootNode()->GetParent(), nullptr) << path;
    }
    EXPECT_GT(read, 100) << "the corpus holds well over a hundred 6.x files";
}

TEST(Fbx6Corpus, EveryBrokenFileFinishes) {
    for (const std::string& path : fbxtest::FbxPathsIn(std::string(ONDREL_CORPUS_DIR) + "/broken")) {
        DocumentRead run;
        // Each file gets its own DocumentRead and scene, so nothing a broken file leaves behind
        // reaches the next one.
        run.Read(path, FbxScene::Create(run.model.manager, "My Scene")); // any answer; no crash, hang or leak
    }
}
