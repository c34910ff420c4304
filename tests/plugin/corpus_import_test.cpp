// Real and broken files of the corpus along the whole import road into the
// stand-in host. A file that loads gives one host object per node, in
// pre-order, each mesh with all its control points and one face per polygon
// with corners, all of them control points; a file that does not load
// leaves the document empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cvapi/cv_api.h"
#include "fbx/core/file_utils.h"
#include "fbx/core/manager.h"
#include "fbx/geometry/mesh.h"
#include "fbx/import/io_settings.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "host/module/cvhost_document_api.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"
#include "tests/support/corpus_files.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/host_document.h"

using namespace fbx;
using ondrel::OndrelPlugin;

namespace {

std::vector<std::string> FbxPathsIn(const std::string& folder) {
    std::vector<std::string> paths;
    for (const std::string& name : fbxtest::FbxFilesIn(folder))
        paths.push_back(folder + "/" + name);
    return paths;
}

// What the host should hold for one node.
struct Expected {
    std::string name;
    int vertices = 0, faces = 0;
    bool operator==(const Expected& o) const {
        return name == o.name && vertices == o.vertices && faces == o.faces;
    }
};

std::ostream& operator<<(std::ostream& out, const Expected& e) {
    return out << '"' << e.name << "\" " << e.vertices << " vertices, " << e.faces << " faces";
}

int UsablePolygons(const FbxMesh& mesh) {
    int usable = 0;
    for (int i = 0; i < mesh.GetPolygonCount(); ++i) {
        const int n = mesh.GetPolygonSize(i);
        bool ok = n >= 1;
        for (int v = 0; ok && v < n; ++v) {
            const int point = mesh.GetPolygonVertex(i, v);
            ok = point >= 0 && point < mesh.GetControlPointsCount();
        }
        usable += ok ? 1 : 0;
    }
    return usable;
}

// The scene's nodes in pre-order, read after loading; a node below two
// parents (files may hold such a graph) counts where it is met first.
std::vector<Expected> NodesOf(FbxScene& scene) {
    std::vector<Expected> nodes;
    std::vector<FbxNode*> pending{scene.GetRootNode()};
    std::set<const FbxNode*> seen;
    while (!pending.empty()) {
        FbxNode* node = pending.back();
        pending.pop_back();
        if (!seen.insert(node).second)
            continue;
        Expected e{node->GetName()};
        if (const FbxMesh* mesh = node->GetMesh()) {
            e.vertices = mesh->GetControlPointsCount();
            e.faces = UsablePolygons(*mesh);
        }
        nodes.push_back(e);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(node->GetChild(i));
    }
    return nodes;
}

std::vector<Expected> HostObjects(CVDocHandle doc) {
    std::vector<Expected> objects;
    for (int i = 0; i < CVDoc_GetObjectCount(doc); ++i) {
        CVObjHandle object = CVDoc_GetObject(doc, i);
        objects.push_back({CVObj_GetName(object), CVObj_GetVertexCount(object), CVObj_GetFaceCount(object)});
    }
    return objects;
}

// Embedded media go to a folder of the test, never beside the shared corpus.
void KeepMediaOutOfTheCorpus(FbxManager& manager) {
    if (FbxIOSettings* settings = manager.GetIOSettings())
        settings->SetStringProp("Import|IncludeGrp|EmbedTexture|EmbededMediaFolder",
                                (fbxtest::TempDir() + "corpus_media").c_str());
}

struct Outcome {
    bool loaded = false;
    CVBOOL result = CV_FALSE;
    std::vector<Expected> expected, got;
    int materials = 0;
};

Outcome Import(const std::string& path) {
    Outcome o;
    testsupport::HostDocument doc;
    o.result = OndrelPlugin::RunImport(path.c_str(), doc,
                                       [&](const char* name, FbxManager& manager, FbxScene& scene) {
                                           KeepMediaOutOfTheCorpus(manager);
                                           o.loaded = OndrelPlugin::LoadFbxFile(name, manager, scene);
                                           if (o.loaded)
                                               o.expected = NodesOf(scene);
                                           return o.loaded;
                                       });
    o.got = HostObjects(doc);
    o.materials = CVDoc_GetMaterialCount(doc);
    // Files made to hold infinities and NaNs among their coordinates hand
    // them to the host as they stand; nothing else in them may be broken.
    if (path.find("inf_nan") != std::string::npos) {
        doc.ExpectBroken();
        for (const std::string& fault : testsupport::DocumentFaults(doc, SIZE_MAX))
            EXPECT_NE(fault.find(": position not finite"), std::string::npos) << fault;
    }
    return o;
}

TEST(CorpusImport, EveryRealFileThatLoadsReachesTheHostWholeAndOthersLeaveNothing) {
    ASSERT_TRUE(ondrel::BindHostFunctions(CVHOST_MODULE_PATH));
    const std::vector<std::string> files = FbxPathsIn(ONDREL_CORPUS_DIR "/real");
    ASSERT_FALSE(files.empty());
    int loaded = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Outcome o = Import(file);
        EXPECT_EQ(o.result, o.loaded ? CV_TRUE : CV_FALSE);
        if (o.loaded) {
            ++loaded;
            EXPECT_EQ(o.got, o.expected);
        } else {
            EXPECT_TRUE(o.got.empty());
            EXPECT_EQ(o.materials, 0);
        }
    }
    // The files of the generations that have a reader load.
    EXPECT_GT(loaded, 0);
}

TEST(CorpusImport, NoBrokenFileBreaksTheImport) {
    ASSERT_TRUE(ondrel::BindHostFunctions(CVHOST_MODULE_PATH));
    const std::vector<std::string> files = FbxPathsIn(ONDREL_CORPUS_DIR "/broken");
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Outcome o = Import(file);
        EXPECT_EQ(o.result, o.loaded ? CV_TRUE : CV_FALSE);
        if (o.loaded)
            EXPECT_EQ(o.got, o.expected);
        else
            EXPECT_TRUE(o.got.empty());
    }
}

} // namespace
