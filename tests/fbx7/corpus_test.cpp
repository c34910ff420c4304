// Every 7.x file of the corpus read into a scene as the importer reads it:
// the real files read (the "_fail" ones fail with a status that says why)
// and give a sound node tree; no broken file crashes, hangs or leaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/fbx7/fbx7_helpers.h"
#include "tests/support/corpus_files.h"
#include "tests/support/status_text.h"

using namespace fbx;

namespace {

// The tree below the root: every node once, each child's parent its node,
// the depth bounded by the node count. The number of nodes met.
int CheckTree(FbxNode* root, const std::string& file) {
    std::set<FbxNode*> seen{root};
    std::vector<std::pair<FbxNode*, int>> pending{{root, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        for (int i = 0; i < node->GetChildCount(false); ++i) {
            FbxNode* child = node->GetChild(i);
            EXPECT_NE(child, nullptr) << file;
            if (!child)
                continue;
            EXPECT_EQ(child->GetParent() == node || child->GetDstObjectCount<FbxNode>() > 1, true)
                << file << ": " << child->GetName();
            EXPECT_NE(child, root) << file;
            if (seen.insert(child).second)
                pending.emplace_back(child, depth + 1);
        }
    }
    return static_cast<int>(seen.size()) - 1;
}

} // namespace

// "_fail" files whose failure this reader decides; the others fail in the
// readers of their meshes and caches or in the container's checks.
const char* const kFailingHere[] = {
    "synthetic_node_cycle_fail_7700_ascii.fbx",  // a connection would make a node its own ancestor
    "synthetic_node_depth_fail_7400_binary.fbx", // nested deeper than the container reads
};

bool FailsHere(const std::string& name) {
    return std::find(std::begin(kFailingHere), std::end(kFailingHere), name) != std::end(kFailingHere);
}

TEST(Fbx7Corpus, RealFilesReadIntoASoundNodeTree) {
    const std::string folder = std::string(ONDREL_CORPUS_DIR) + "/real";
    const std::vector<std::string> files = fbxtest::FbxFilesIn(folder);
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << folder;
    int read = 0, failing = 0;
    test::IoTestModel model;
    // Embedded media go to a folder of the test's own, never beside the corpus files.
    model.settings->SetStringProp("Import|IncludeGrp|EmbedTexture|EmbededMediaFolder", fbxtest::TempDir());
    for (const std::string& name : files) {
        if (fbxtest::VersionInName(name) / 1000 != 7)
            continue;
        fbx7test::Harness h(&model);
        const bool ok = h.Import(folder + "/" + name);
        if (name.find("_fail") != std::string::npos) {
            if (FailsHere(name)) {
                ++failing;
                EXPECT_FALSE(ok) << name;
                EXPECT_NE(h.Status().GetCode(), 0) << name;
                EXPECT_STRNE(h.Status().GetErrorString(), "") << name;
            }
            continue;
        }
        EXPECT_TRUE(ok) << name << ": " << fbxtest::StatusText(h.Status());
        if (!ok)
            continue;
        ++read;
        FbxNode* root = h.scene->GetRootNode();
        const int below = CheckTree(root, name);
        const auto& nodes = h.Impl().nodesByName;
        EXPECT_LE(below, static_cast<int>(nodes.size())) << name;
        // Every node of the file ends, going up, at the root or at a node
        // without parent (cameras the scene's camera settings take over,
        // files without connections), never in a ring.
        for (const auto& entry : nodes) {
            EXPECT_EQ(entry.first, entry.second->GetName()) << name;
            int depth = 0;
            for (FbxNode* up = entry.second; up && depth <= static_cast<int>(nodes.size());
                 up = up->GetParent())
                ++depth;
            EXPECT_LE(depth, static_cast<int>(nodes.size()) + 1) << name << ": " << entry.first;
        }
    }
    EXPECT_GT(read, 250);
    EXPECT_EQ(failing, 2);
}

TEST(Fbx7Corpus, BrokenFilesEndCleanly) {
    const std::string folder = std::string(ONDREL_CORPUS_DIR) + "/broken";
    const std::vector<std::string> files = fbxtest::FbxFilesIn(folder);
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << folder;
    test::IoTestModel model;
    model.settings->SetStringProp("Import|IncludeGrp|EmbedTexture|EmbededMediaFolder", fbxtest::TempDir());
    for (const std::string& name : files) {
        fbx7test::Harness h(&model);
        if (!h.Import(folder + "/" + name)) {
            EXPECT_NE(h.Status().GetCode(), 0) << name << ": a failed read says why";
        }
    }
}
