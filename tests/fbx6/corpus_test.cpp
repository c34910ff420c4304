// Every 6.x file of the corpus read into a document, checked against what
// the file itself holds; every broken file read without a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/file_utils.h"
#include "fbx/fileio/status.h"
#include "fbx/geometry/mesh.h"
#include "fbx/readers/legacy/fbx6_internal.h"
#include "tests/fbx6/fbx6_test_files.h"

using namespace fbx;
using namespace fbx::test6;

namespace {

std::vector<std::string> FbxFilesIn(const std::string& folder) {
    std::vector<std::string> files;
    FbxFolder search;
    for (bool found = search.Open(folder.c_str()); found; found = search.Next()) {
        const std::string name = search.GetEntryName();
        if (!search.IsFolder() && name.size() > 4 && name.compare(name.size() - 4, 4, ".fbx") == 0)
            files.push_back(folder + "/" + name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

int MajorVersion(const std::string& path) {
    test::IoTestModel model;
    test::TestImporter* importer = model.NewImporter(path);
    FbxFormat6Reader probe(*model.manager, importer, 0, importer->GetStatus());
    int major = 0, minor = 0, revision = 0;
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
        Fbx6ReadDoubles(io, values);
        counts.points = static_cast<int>(values.size() / 3);
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("PolygonVertexIndex")) {
        std::vector<int> values;
        Fbx6ReadInts(io, values);
        for (int v : values)
            counts.polygons += v < 0 ? 1 : 0;
        if (!values.empty() && values.back() >= 0)
            ++counts.polygons;
        io.FieldReadEnd();
    }
    return counts;
}

// The mesh blocks of the file's "Objects", by full name ("Model::Cube",
// "Geometry::Cube").
std::map<std::string, MeshCounts> MeshesInFile(const std::string& path) {
    std::map<std::string, MeshCounts> meshes;
    FbxStatus status;
    FbxIO io(status);
    if (!io.ProjectOpen(path.c_str()) || !io.ProjectOpenMainSection())
        return meshes;
    if (io.FieldReadBegin("Objects") && io.FieldReadBlockBegin()) {
        for (const char* type : {"Model", "Geometry"}) {
            while (io.FieldReadBegin(type)) {
                const std::string fullName = io.FieldReadS();
                const std::string subType = io.FieldReadS();
                if ((subType == "Mesh" || (subType.empty() && std::string(type) == "Model")) &&
                    io.FieldReadBlockBegin()) {
                    if (io.FieldGetCount("Vertices") > 0)
                        meshes[fullName] = CountMesh(io);
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
        }
        io.FieldReadBlockEnd();
    }
    io.ProjectClose();
    return meshes;
}

bool ExpectedToFail(const std::string& path) { return path.find("_fail") != std::string::npos; }

} // namespace

TEST(Fbx6Corpus, EveryRealFileReadsWithItsMeshes) {
    int read = 0;
    for (const std::string& path : FbxFilesIn(std::string(ONDREL_CORPUS_DIR) + "/real")) {
        if (MajorVersion(path) != 6)
            continue;
        DocumentRead run;
        const bool ok = run.Read(path);
        if (ExpectedToFail(path)) {
            EXPECT_FALSE(ok) << path;
            EXPECT_NE(run.importer->GetStatus().GetCode(), 0) << path;
            continue;
        }
        ASSERT_TRUE(ok) << path << ": " << run.importer->GetStatus().GetErrorString();
        ++read;
        for (const auto& [fullName, counts] : MeshesInFile(path)) {
            FbxMesh* mesh = FbxCast<FbxMesh>(run.Find(fullName));
            if (!mesh)
                continue; // meshes inside models are checked with the node tree
            EXPECT_EQ(mesh->GetControlPointsCount(), counts.points) << path << " " << fullName;
            EXPECT_EQ(mesh->GetPolygonCount(), counts.polygons) << path << " " << fullName;
        }
    }
    EXPECT_GT(read, 100) << "the corpus holds well over a hundred 6.x files";
}

TEST(Fbx6Corpus, EveryBrokenFileFinishes) {
    for (const std::string& path : FbxFilesIn(std::string(ONDREL_CORPUS_DIR) + "/broken")) {
        DocumentRead run;
        run.Read(path); // any answer; no crash, hang or leak
    }
}
