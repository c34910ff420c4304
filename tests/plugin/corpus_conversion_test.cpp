// The scene conversions of the import road on every real file of the
// corpus: after the axis conversion every node's global position and every
// mesh vertex in world space is the axis change applied to its place
// before, and after the conversion to millimetres it is the unit ratio
// times its place before, within single precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fbx/core/manager.h"
#include "fbx/core/system_unit.h"
#include "fbx/geometry/mesh.h"
#include "fbx/import/io_settings.h"
#include "fbx/math/fbx_matrix.h"
#include "fbx/scene/anim_evaluator.h"
#include "fbx/scene/axis_system.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "plugin/ondrel_plugin.h"
#include "tests/support/corpus_files.h"
#include "tests/support/fbx_fixture.h"

using namespace fbx;
using ondrel::OndrelPlugin;

namespace {

struct Place {
    std::string what; // node name, and the control point for a vertex
    double x, y, z;
};

FbxVector4 VectorOf(const FbxProperty& property) {
    const FbxDouble3 v = property.Get<FbxDouble3>();
    return FbxVector4(v[0], v[1], v[2], 0.0);
}

// p (w = 1) as a row vector times m.
Place Placed(const std::string& what, const FbxAMatrix& m, const FbxVector4& p) {
    double out[3];
    for (int c = 0; c < 3; ++c)
        out[c] = p[0] * m.Get(0, c) + p[1] * m.Get(1, c) + p[2] * m.Get(2, c) + m.Get(3, c);
    return {what, out[0], out[1], out[2]};
}

// Every node's global position and every control point placed as the
// import places it (global transform after the geometric one), in the
// order of the node walk. The evaluator starts afresh, as the import's
// first query after the conversions does.
std::vector<Place> WorldPlaces(FbxScene& scene) {
    FbxAnimEvaluator* evaluator = scene.GetAnimationEvaluator();
    evaluator->Reset();
    std::vector<Place> places;
    std::vector<FbxNode*> pending{scene.GetRootNode()};
    std::set<const FbxNode*> seen;
    while (!pending.empty()) {
        FbxNode* node = pending.back();
        pending.pop_back();
        if (!node || !seen.insert(node).second)
            continue;
        const FbxAMatrix global = evaluator->GetNodeGlobalTransform(node);
        places.push_back(Placed(node->GetName(), global, FbxVector4(0, 0, 0, 1)));
        if (const FbxMesh* mesh = node->GetMesh()) {
            FbxAMatrix geometric;
            geometric.SetTRS(VectorOf(node->GeometricTranslation), VectorOf(node->GeometricRotation),
                             VectorOf(node->GeometricScaling));
            const FbxAMatrix placed = global * geometric;
            for (int k = 0; k < mesh->GetControlPointsCount(); ++k)
                places.push_back(Placed(std::string(node->GetName()) + " point " + std::to_string(k), placed,
                                        mesh->GetControlPointAt(k)));
        }
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(node->GetChild(i));
    }
    evaluator->Reset();
    return places;
}

// The worst distance of `after` from the expected places, relative to the
// largest coordinate of the expected ones (at least 1); a place that
// turned non-finite counts as a miss. Describes the worst place in `worst`.
double WorstMiss(const std::vector<Place>& expected, const std::vector<Place>& after, std::string& worst) {
    if (expected.size() != after.size()) {
        worst = "the walk met " + std::to_string(after.size()) + " places, not " +
                std::to_string(expected.size());
        return HUGE_VAL;
    }
    const auto finite = [](const Place& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    double extent = 1.0;
    for (const Place& p : expected)
        if (finite(p))
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    double miss = 0.0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Place& e = expected[i];
        const Place& a = after[i];
        if (!finite(e))
            continue; // a file's own infinities and NaN say nothing of the conversion
        double d = std::max({std::fabs(a.x - e.x), std::fabs(a.y - e.y), std::fabs(a.z - e.z)}) / extent;
        if (!finite(a) || std::isnan(d))
            d = HUGE_VAL;
        if (d > miss) {
            miss = d;
            std::ostringstream text;
            text << e.what << ": (" << a.x << ", " << a.y << ", " << a.z << ") instead of (" << e.x << ", "
                 << e.y << ", " << e.z << ")";
            worst = text.str();
        }
    }
    return miss;
}

std::vector<Place> Transformed(const std::vector<Place>& places, const FbxMatrix& m) {
    std::vector<Place> out;
    out.reserve(places.size());
    for (const Place& p : places) {
        double v[3];
        for (int c = 0; c < 3; ++c)
            v[c] = p.x * m.Get(0, c) + p.y * m.Get(1, c) + p.z * m.Get(2, c) + m.Get(3, c);
        out.push_back({p.what, v[0], v[1], v[2]});
    }
    return out;
}

// Misses of single precision over a scene's extent stay well below this.
constexpr double kTolerance = 1e-5;

TEST(CorpusConversion, BothConversionsMoveEveryWorldPlaceByTheirChangeAlone) {
    const std::vector<std::string> names = fbxtest::FbxFilesIn(ONDREL_CORPUS_DIR "/real");
    ASSERT_FALSE(names.empty());
    int converted = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Imported from a copy: media lands beside the file.
        std::vector<uint8_t> bytes;
        if (FILE* in = std::fopen((ONDREL_CORPUS_DIR "/real/" + name).c_str(), "rb")) {
            char buffer[65536];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
                bytes.insert(bytes.end(), buffer, buffer + n);
            std::fclose(in);
        }
        const std::string copy = fbxtest::WriteTempFile("conversion/" + name, bytes);

        FbxManager* manager = FbxManager::Create();
        manager->SetIOSettings(FbxIOSettings::Create(manager, "IOSRoot"));
        FbxScene* scene = FbxScene::Create(manager, "My Scene");
        if (!OndrelPlugin::LoadFbxFile(copy.c_str(), *manager, *scene)) {
            manager->Destroy();
            continue;
        }
        std::string worst;
        const FbxAxisSystem axes = scene->GetGlobalSettings()->GetAxisSystem();
        const std::vector<Place> before = WorldPlaces(*scene);
        OndrelPlugin::ConvertToHostAxes(*scene);
        const std::vector<Place> turned = WorldPlaces(*scene);
        EXPECT_LE(WorstMiss(Transformed(before, FbxAxisSystem::YUpRightHanded.GetConversionMatrix(axes)), turned, worst), kTolerance)
            << "axes: " << worst;

        const double unit = scene->GetGlobalSettings()->GetSystemUnit().GetScaleFactor();
        OndrelPlugin::ConvertToMillimetres(*scene);
        const double ratio = unit / scene->GetGlobalSettings()->GetSystemUnit().GetScaleFactor();
        FbxMatrix scaling;
        for (int i = 0; i < 3; ++i)
            scaling.Set(i, i, ratio);
        EXPECT_LE(WorstMiss(Transformed(turned, scaling), WorldPlaces(*scene), worst), kTolerance)
            << "unit ratio " << ratio << ": " << worst;
        converted += axes != FbxAxisSystem::YUpRightHanded || ratio != 1.0;
        manager->Destroy();
    }
    EXPECT_GT(converted, 0);
}

} // namespace
