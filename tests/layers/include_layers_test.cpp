// Checks every #include of the code against the layers of the source tree:
// a folder includes only its own headers and those of the folders below it.
// The table below is the layer order, lowest first; the README describes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
    std::string folder;
    // Folders whose headers this one includes, and through them what they use.
    std::vector<std::string> uses;
    // Folders whose headers only this folder's .cpp files may include besides:
    // the object graph's classes refer to one another in their definitions.
    std::vector<std::string> sourcesAlsoUse;
};

const std::vector<Layer>& Layers() {
    static const std::vector<Layer> layers = {
        {"platform", {}, {}},
        {"fbx/core", {"platform"}, {}},
        {"fbx/math", {"fbx/core"}, {}},
        {"fbx/fileio", {"fbx/core"}, {}},
        {"fbx/scene", {"fbx/math", "fbx/fileio"}, {"fbx/geometry", "fbx/animation"}},
        {"fbx/geometry", {"fbx/scene"}, {"fbx/animation"}},
        {"fbx/animation", {"fbx/scene"}, {"fbx/geometry"}},
        {"fbx/import", {"fbx/geometry", "fbx/animation"}, {}},
        {"fbx/readers", {"fbx/import"}, {}},
        {"fbx/readers/legacy_shared", {"fbx/readers"}, {}},
        {"fbx/readers/fbx5", {"fbx/readers/legacy_shared"}, {}},
        {"fbx/readers/fbx6", {"fbx/readers/legacy_shared"}, {}},
        {"fbx/readers/fbx7", {"fbx/readers"}, {}},
        {"fbx/assembly", {"fbx/readers/fbx5", "fbx/readers/fbx6", "fbx/readers/fbx7"}, {}},
        {"cvapi", {}, {}},
        {"plugin", {"cvapi", "fbx/assembly"}, {}},
        {"host", {"cvapi", "platform"}, {}},
        {"tools", {"fbx/assembly"}, {}},
    };
    return layers;
}

// The layer a path of the tree belongs to (its longest folder); empty when none.
std::string LayerOf(const std::string& path) {
    std::string best;
    for (const Layer& layer : Layers()) {
        const std::string& folder = layer.folder;
        const bool inside = path.compare(0, folder.size(), folder) == 0 &&
                            (path.size() == folder.size() || path[folder.size()] == '/');
        if (inside && folder.size() > best.size())
            best = folder;
    }
    return best;
}

const Layer* FindLayer(const std::string& folder) {
    for (const Layer& layer : Layers())
        if (layer.folder == folder)
            return &layer;
    return nullptr;
}

// The folders whose headers a file of `folder` may include.
std::set<std::string> Visible(const std::string& folder, bool source) {
    std::set<std::string> seen{folder};
    std::vector<std::string> pending{folder};
    while (!pending.empty()) {
        const Layer* layer = FindLayer(pending.back());
        pending.pop_back();
        for (const std::string& used : layer->uses)
            if (seen.insert(used).second)
                pending.push_back(used);
    }
    if (source)
        for (const std::string& extra : FindLayer(folder)->sourcesAlsoUse)
            seen.insert(extra);
    return seen;
}

struct Include {
    std::string file; // relative to the source folder
    int line;
    std::string target;
};

// The name of a line's `#include "..."`; empty for any other line.
std::string QuotedInclude(const std::string& line) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return std::string();
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return std::string();
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || line[at] != '"')
        return std::string();
    const size_t end = line.find('"', at + 1);
    return end == std::string::npos ? std::string() : line.substr(at + 1, end - at - 1);
}

std::vector<Include> QuotedIncludes(const fs::path& root) {
    std::vector<Include> includes;
    for (const Layer& layer : Layers()) {
        const fs::path folder = root / layer.folder;
        if (!fs::is_directory(folder))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            const std::string file = entry.path().lexically_relative(root).generic_string();
            if (LayerOf(file) != layer.folder)
                continue; // a deeper layer's folder walks it
            std::ifstream in(entry.path());
            std::string text;
            for (int line = 1; std::getline(in, text); ++line) {
                const std::string target = QuotedInclude(text);
                if (!target.empty())
                    includes.push_back({file, line, target});
            }
        }
    }
    return includes;
}

// Why `include` breaks the layers; empty when it keeps them.
std::string Violation(const fs::path& root, const Include& include) {
    const std::string from = LayerOf(include.file);
    std::string to = LayerOf(include.target);
    if (to.empty()) {
        // A name without a layer's folder is a header beside the file.
        const fs::path beside = (root / include.file).parent_path() / include.target;
        if (include.target.find('/') == std::string::npos && fs::exists(beside))
            return std::string();
        return "names no folder of the layers";
    }
    const bool source = fs::path(include.file).extension() == ".cpp";
    if (Visible(from, source).count(to) == 0)
        return from + " may not include " + to;
    return std::string();
}

TEST(IncludeLayers, EveryIncludeKeepsTheLayerOrder) {
    const fs::path root(ONDREL_SOURCE_DIR);
    const std::vector<Include> includes = QuotedIncludes(root);
    ASSERT_FALSE(includes.empty()) << "no source found under " << root.string();
    for (const Include& include : includes) {
        const std::string why = Violation(root, include);
        if (!why.empty())
            ADD_FAILURE() << include.file << ":" << include.line << ": #include \"" << include.target << "\": "
                          << why;
    }
}

TEST(IncludeLayers, TableNamesEachFolderOnceAndOnlyLowerOnes) {
    // Each folder may use only folders listed before it, so the table is an
    // order and no two layers can include each other.
    std::map<std::string, size_t> position;
    for (size_t i = 0; i < Layers().size(); ++i)
        EXPECT_TRUE(position.emplace(Layers()[i].folder, i).second) << Layers()[i].folder << " listed twice";
    for (size_t i = 0; i < Layers().size(); ++i)
        for (const std::string& used : Layers()[i].uses) {
            auto it = position.find(used);
            ASSERT_NE(it, position.end()) << Layers()[i].folder << " uses unknown " << used;
            EXPECT_LT(it->second, i) << Layers()[i].folder << " uses " << used << ", listed after it";
        }
}

TEST(IncludeLayers, FindsAnUpwardInclude) {
    // The check itself: a core header that includes a scene header, a scene
    // header that includes a geometry header, and the reverse edges.
    struct Case {
        const char* file;
        const char* target;
        bool allowed;
    };
    const Case cases[] = {
        {"fbx/core/manager.h", "fbx/scene/scene.h", false},
        {"fbx/scene/node.h", "fbx/geometry/mesh.h", false},
        {"fbx/scene/node.cpp", "fbx/geometry/mesh.h", true},
        {"fbx/geometry/mesh.h", "fbx/animation/anim_curve.h", false},
        {"fbx/geometry/mesh.h", "fbx/scene/node.h", true},
        {"fbx/fileio/fbx_io.h", "fbx/math/fbx_matrix.h", false},
        {"fbx/import/importer.cpp", "fbx/readers/fbx5/fbx5_reader.h", false},
        {"fbx/readers/fbx5/fbx5_read.cpp", "fbx/readers/legacy_shared/material_converter.h", true},
        {"fbx/readers/fbx6/fbx6_reader.h", "fbx/readers/format_reader.h", true},
        {"fbx/readers/fbx5/fbx5_meshes.cpp", "fbx/readers/fbx6/fbx6_layer_elements.h", false},
        {"fbx/readers/fbx6/fbx6_read.cpp", "fbx/readers/fbx5/fbx5_reader.h", false},
        {"fbx/readers/legacy_shared/legacy_header.cpp", "fbx/readers/fbx6/fbx6_reader.h", false},
        {"fbx/readers/fbx7/fbx7_reader.cpp", "fbx/readers/fbx6/fbx6_reader.h", false},
        {"fbx/readers/fbx7/fbx7_reader.cpp", "fbx/readers/legacy_shared/legacy_header.h", false},
        {"fbx/readers/format_reader.cpp", "fbx/readers/fbx7/fbx7_reader_impl.h", false},
        {"fbx/assembly/manager.cpp", "fbx/readers/fbx7/fbx7_reader.h", true},
        {"host/module/object.cpp", "plugin/ondrel_plugin.h", false},
        {"host/module/object.cpp", "fbx/core/manager.h", false},
        {"plugin/exports.cpp", "cvapi/cv_api.h", true},
        {"fbx/core/fbx_object.h", "tests/support/fbx_fixture.h", false},
    };
    const fs::path root(ONDREL_SOURCE_DIR);
    for (const Case& c : cases)
        EXPECT_EQ(Violation(root, {c.file, 1, c.target}).empty(), c.allowed) << c.file << " -> " << c.target;
}

} // namespace
