// The import road: working objects made and destroyed per import, the
// scene brought to the host's axes and millimetres before any host object
// is made, failures answered FALSE with the document untouched, and the
// importer's diagnostic lines through the cvhost program.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cvapi/cv_api.h"
#include "fbx/core/class_id.h"
#include "fbx/core/manager.h"
#include "fbx/core/surface_material.h"
#include "fbx/core/system_unit.h"
#include "fbx/geometry/layer.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/surface_materials.h"
#include "fbx/import/io_settings.h"
#include "fbx/scene/axis_system.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "host/module/cvhost_document_api.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"
#include "tests/support/child_process.h"
#include "tests/support/fbx_fixture.h"
#include "tests/support/host_document.h"

using namespace fbx;
using ondrel::OndrelPlugin;

namespace {

using Point = std::array<float, 3>;

// A host document for one test; the host bound first.
struct HostDocument {
    HostDocument() {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // binding is recorded and the test goes on.
        EXPECT_TRUE(ondrel::BindHostFunctions(CVHOST_MODULE_PATH));
    }
    HostDocument(const HostDocument&) = delete;
    HostDocument& operator=(const HostDocument&) = delete;

    int Objects() const { return CVDoc_GetObjectCount(doc); }
    int Materials() const { return CVDoc_GetMaterialCount(doc); }
    CVObjHandle Object(int i) const { return CVDoc_GetObject(doc, i); }
    Point Vertex(int object, int v) const {
        Point p{};
        CVObj_GetVertex(Object(object), v, p.data());
        return p;
    }
    Point Values(int object, int id) const {
        Point p{};
        CVObj_GetFloatArray(Object(object), id, p.data());
        return p;
    }
    // The whole document as text, which lets two documents be compared in one step.
    std::string Json() const { return cvhost_DocumentJson(doc); }

    testsupport::HostDocument doc;
};

// The mesh gets a single polygon through the points in their given order. A list of one point
// gives a polygon with one corner, enough for tests that follow a single position.
FbxNode* AddMeshNode(FbxScene& scene, FbxNode* parent, const char* name, const std::vector<Point>& points) {
    FbxManager* manager = scene.GetFbxManager();
    FbxNode* node = FbxNode::Create(manager, name);
    parent->AddChild(node);
    FbxMesh* mesh = FbxMesh::Create(manager, name);
    std::vector<FbxVector4> controlPoints;
    for (const Point& p : points)
        controlPoints.emplace_back(p[0], p[1], p[2], 1.0);
    mesh->SetControlPoints(std::move(controlPoints));
    mesh->BeginPolygon();
    for (int i = 0; i < static_cast<int>(points.size()); ++i)
        mesh->AddPolygon(i);
    mesh->EndPolygon();
    node->SetNodeAttribute(mesh);
    return node;
}

void SetTranslation(FbxNode* node, double x, double y, double z) {
    node->LclTranslation.Set(FbxDouble3(x, y, z));
}

void ExpectNear(const Point& actual, const Point& expected, const std::string& what) {
    // The tolerance is a thousandth of the expected value but at least 0.001: 11000 may be off by
    // 11, while 0 may be off by 0.001. A purely relative limit would demand exact equality at 0.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-3f * std::max(1.0f, std::fabs(expected[i])))
            << what << " component " << i;
}

// Whether any manager is alive: the last one to go empties the class registry.
bool AManagerLives() { return FbxObject::ClassId.IsValid(); }

TEST(ImportDriver, EachImportMakesItsOwnWorkingObjectsAndDestroysThem) {
    HostDocument host;
    // Checked beforehand, since a manager left alive by something else would make the same check
    // after the import fail without saying anything about the import.
    ASSERT_FALSE(AManagerLives());
    int loads = 0;
    // The lambda takes the place of the file loader. RunImport hands it the manager and the empty
    // scene and converts whatever it leaves there.
    const CVBOOL result = OndrelPlugin::RunImport(
        "scene.fbx", host.doc, [&](const char* name, FbxManager& manager, FbxScene& scene) {
            ++loads;
            EXPECT_STREQ(name, "scene.fbx");
            EXPECT_EQ(scene.GetFbxManager(), &manager);
            EXPECT_STREQ(scene.GetName(), "My Scene");
            const FbxIOSettings* settings = manager.GetIOSettings();
            // The lambda returns bool, which rules out the ASSERT macros, so the test runs on
            // after a null here and the next line has to guard against it.
            EXPECT_NE(settings, nullptr);
            EXPECT_STREQ(settings ? settings->GetName() : "", "IOSRoot");
            EXPECT_EQ(scene.GetRootNode()->GetChildCount(), 0);
            AddMeshNode(scene, scene.GetRootNode(), "tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
            return true;
        });
    EXPECT_EQ(result, CV_TRUE);
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(AManagerLives());
    // The root node becomes an object too, ahead of its child. Both are read after the manager is
    // gone, so the host's data cannot depend on the scene.
    ASSERT_EQ(host.Objects(), 2);
    EXPECT_STREQ(CVObj_GetName(host.Object(0)), "RootNode");
    EXPECT_STREQ(CVObj_GetName(host.Object(1)), "tri");
}

// The second import sees nothing of the first: its document is the one a
// lone import of the same scene gives.
TEST(ImportDriver, TwoImportsInARowAreIndependent) {
    // Leaves behind a node, a material and a unit other than the default, three things the second
    // loader looks for before it builds its own scene.
    auto first = [](const char*, FbxManager& manager, FbxScene& scene) {
        FbxNode* node = AddMeshNode(scene, scene.GetRootNode(), "first", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        node->AddMaterial(FbxSurfacePhong::Create(&manager, "red"));
        scene.GetGlobalSettings()->SetSystemUnit(FbxSystemUnit::Meter);
        return true;
    };
    auto second = [](const char*, FbxManager& manager, FbxScene& scene) {
        EXPECT_EQ(scene.GetRootNode()->GetChildCount(), 0);
        EXPECT_EQ(scene.GetMaterialCount(), 0);
        // Centimetres are what a new scene starts with, so metres here would mean that the
        // settings outlived the first import.
        EXPECT_EQ(scene.GetGlobalSettings()->GetSystemUnit(), FbxSystemUnit::Centimeter);
        FbxNode* node = AddMeshNode(scene, scene.GetRootNode(), "second", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
        SetTranslation(node, 1, 0, 0);
        node->AddMaterial(FbxSurfaceLambert::Create(&manager, "blue"));
        return true;
    };
    // A separate document for each import, because objects of an earlier one would otherwise be
    // counted with the later.
    HostDocument one, two, alone;
    EXPECT_EQ(OndrelPlugin::RunImport("a.fbx", one.doc, first), CV_TRUE);
    EXPECT_EQ(OndrelPlugin::RunImport("b.fbx", two.doc, second), CV_TRUE);
    EXPECT_EQ(OndrelPlugin::RunImport("b.fbx", alone.doc, second), CV_TRUE);
    EXPECT_EQ(one.Objects(), 2);
    EXPECT_EQ(two.Objects(), 2);
    EXPECT_EQ(two.Materials(), 1);
    // Covers names, positions and materials together, where the counts above would miss a
    // difference in content.
    EXPECT_EQ(two.Json(), alone.Json());
}

TEST(ImportDriver, TheSceneIsBroughtToMillimetresUnlessItIsInCentimetres) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double unit; // centimetres per scene unit
        float scale; // of every host position
    };
    // A usable factor gives ten times itself, as a centimetre has ten millimetres: 2.54 becomes
    // 25.4 and 0.1 becomes 1. Exactly 1 is the exception: the scene is left alone, so its
    // positions stay in centimetres and are not multiplied by 10. Kilometres give 1e6 and still
    // count as inside the range; a factor of 1e6 would give 1e7 and is refused, as is 1e-8, which
    // would give 1e-7.
    const Case cases[] = {
        {"centimetres stay unscaled", 1.0, 1.0f},
        {"metres", 100.0, 1000.0f},
        {"millimetres", 0.1, 1.0f},
        {"inches", 2.54, 25.4f},
        {"kilometres", 100000.0, 1e6f},
        // A factor that is no length at all is taken as centimetres.
        {"not a number", nan, 1.0f},
        {"infinite", inf, 1.0f},
        {"zero", 0.0, 1.0f},
        {"negative", -100.0, 1.0f},
        // So is a finite factor whose ratio to millimetres lies outside
        // 1e-6..1e6: scaling by it would leave no usable number.
        {"a micrometre", 1e-4, 1e-3f},
        {"far too large", 1e300, 1.0f},
        {"past a million millimetres", 1e6, 1.0f},
        {"far too small", 1e-300, 1.0f},
        {"below a millionth of a millimetre", 1e-8, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostDocument host;
        const CVBOOL result =
            OndrelPlugin::RunImport("units.fbx", host.doc, [&](const char*, FbxManager&, FbxScene& scene) {
                scene.GetGlobalSettings()->SetSystemUnit(FbxSystemUnit(c.unit));
                // The point (1, 2, 3) moved by 10 along x lies at (11, 2, 3) before scaling.
                FbxNode* top = AddMeshNode(scene, scene.GetRootNode(), "top", {{1, 2, 3}});
                SetTranslation(top, 10, 0, 0);
                // The child shows whether the scale is applied once or again at each level. Its
                // point (0, 0, 1) goes through both translations to (10, 1, 1), which in metres
                // must become (10000, 1000, 1000).
                FbxNode* below = AddMeshNode(scene, top, "below", {{0, 0, 1}});
                SetTranslation(below, 0, 1, 0);
                return true;
            });
        EXPECT_EQ(result, CV_TRUE);
        // The root is object 0, so the top node is 1 and the node below it is 2.
        ASSERT_EQ(host.Objects(), 3);
        const float k = c.scale;
        ExpectNear(host.Vertex(1, 0), {11 * k, 2 * k, 3 * k}, "top vertex");
        ExpectNear(host.Vertex(2, 0), {10 * k, 1 * k, 1 * k}, "vertex below");
        // The object's own translation has to scale along with the vertices; in metres it becomes
        // 10000.
        ExpectNear(host.Values(1, CV_OBJ_TRANSLATION), {10 * k, 0, 0}, "top translation");
    }
}

TEST(ImportDriver, TheSceneIsBroughtToYUpBeforeAnyHostObjectIsMade) {
    struct Case {
        const char* what;
        FbxAxisSystem axes;
        Point vertex; // of (0, 0, 1) on a node at (1, 2, 3)
    };
    // Unconverted, the point lies at (1, 2, 3) + (0, 0, 1) = (1, 2, 4). Turning Z up into Y up
    // takes (x, y, z) to (x, z, -y), which gives (1, 4, -2).
    const Case cases[] = {
        {"Y up, front +Z, right-handed stays", FbxAxisSystem::YUpRightHanded, {1, 2, 4}},
        {"Z up, front -Y, right-handed", FbxAxisSystem(3, -2, 0), {1, 4, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostDocument host;
        const CVBOOL result =
            OndrelPlugin::RunImport("axes.fbx", host.doc, [&](const char*, FbxManager&, FbxScene& scene) {
                // This only declares the axes and leaves the coordinates as they are; turning them
                // is left to RunImport after the load.
                scene.GetGlobalSettings()->SetAxisSystem(c.axes);
                SetTranslation(AddMeshNode(scene, scene.GetRootNode(), "top", {{0, 0, 1}}), 1, 2, 3);
                return true;
            });
        EXPECT_EQ(result, CV_TRUE);
        ASSERT_EQ(host.Objects(), 2);
        ExpectNear(host.Vertex(1, 0), c.vertex, "vertex");
    }
}

TEST(ImportDriver, AFailedLoadLeavesTheDocumentAsItWasAndPrintsNothing) {
    // Runs in a child process so that its standard output can be captured and compared.
    testsupport::ChildResult child = testsupport::RunInChild([] {
        HostDocument host;
        const CVBOOL result = OndrelPlugin::RunImport(
            "broken.fbx", host.doc, [](const char*, FbxManager& manager, FbxScene& scene) {
                // The loader fails after it has put a node and a material into the scene, so the
                // test shows that a half-loaded scene is not converted.
                AddMeshNode(scene, scene.GetRootNode(), "half", {{0, 0, 0}});
                scene.GetRootNode()->AddMaterial(FbxSurfacePhong::Create(&manager, "m"));
                return false;
            });
        // Each check has its own bit, so the exit status tells which ones failed: 6 means that
        // both objects and materials were left in the document.
        return (result == CV_FALSE ? 0 : 1) | (host.Objects() == 0 ? 0 : 2) |
               (host.Materials() == 0 ? 0 : 4) | (AManagerLives() ? 8 : 0);
    });
    EXPECT_EQ(child.exitStatus, 0) << child.err;
    EXPECT_EQ(child.out, "");
}

// Memory that runs out on the road reaches the host as FALSE, never as an
// exception; the manager goes all the same, and the next import works.
TEST(ImportDriver, AnExceptionOnTheRoadEndsTheImportWithFalse) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as lambdas without captures convert to it.
        void (*raise)();
    };
    const Case cases[] = {
        {"allocation failure", [] { throw std::bad_alloc(); }},
        {"any other exception", [] { throw std::runtime_error("no"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostDocument host;
        // Starts as TRUE so that an exception escaping before the assignment also fails the check
        // for FALSE.
        CVBOOL result = CV_TRUE;
        EXPECT_NO_THROW(
            result = OndrelPlugin::RunImport("x.fbx", host.doc, [&](const char*, FbxManager&, FbxScene&) {
                c.raise();
                // Not reached when raise() throws, but it gives the lambda the bool result a
                // loader must have.
                return true;
            }));
        EXPECT_EQ(result, CV_FALSE);
        EXPECT_EQ(host.Objects(), 0);
        EXPECT_FALSE(AManagerLives());
    }
    HostDocument host;
    // A loader that adds nothing still succeeds, and the root node alone makes the one object
    // expected below.
    EXPECT_EQ(
        OndrelPlugin::RunImport("y.fbx", host.doc, [](const char*, FbxManager&, FbxScene&) { return true; }),
        CV_TRUE);
    EXPECT_EQ(host.Objects(), 1);
}

// ---- The importer's diagnostic lines, through the cvhost program ----

using testsupport::Lines;

// What the plug-in printed during the import: between the plug-in's file
// types and the result line.
std::vector<std::string> PluginLines(const std::string& out, const std::string& file, bool& imported) {
    const std::vector<std::string> lines = Lines(out);
    // Looks for the first line that begins with the prefix; rfind with position 0 tests only the
    // start of the line.
    auto first = std::find_if(lines.begin(), lines.end(),
                              [](const std::string& l) { return l.rfind("file type 0: ", 0) == 0; });
    auto result = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind("import " + file + ": ", 0) == 0;
    });
    // Both marks must be there and in this order, or the range built below would be invalid. The
    // text returned instead matches no expected list and shows up in the failure message, while
    // imported keeps the caller's value.
    if (first == lines.end() || result == lines.end() || result < first)
        return {"(no plug-in output found)"};
    // Compared as a whole line, so any ending other than TRUE counts as not imported.
    imported = *result == "import " + file + ": TRUE";
    // Leaves out both marks: the range starts after the file type line and ends before the result
    // line.
    return std::vector<std::string>(first + 1, result);
}

// The version goes into the header extension record and into the options of the binary writer, so
// the two places agree. 8000 is reported as 8.0.0.
std::string WriteVersionFile(const std::string& name, uint32_t version) {
    std::vector<fbxtest::Record> top = {fbxtest::HeaderExtension(version)};
    for (fbxtest::Record& r : fbxtest::IdentityRecords())
        top.push_back(std::move(r));
    fbxtest::BinaryOptions options;
    options.version = version;
    return fbxtest::WriteTempFile(name, fbxtest::WriteBinaryFbx(top, options));
}

TEST(ImportDriverDiagnostics, AFileTheImporterCannotOpenGivesItsStatusOnStandardOutput) {
    const std::string missing = fbxtest::TempDir() + "driver_no_such_file.fbx";
    const std::string text = fbxtest::WriteTempFile("driver_text.fbx", std::string("not an fbx file\n"));
    std::vector<uint8_t> cut = fbxtest::WriteBinaryFbx({fbxtest::HeaderExtension(7400)});
    // Twenty bytes end inside the binary header, which is 27 bytes long, so no version can be read
    // from it.
    cut.resize(20);
    const std::string truncated = fbxtest::WriteTempFile("driver_cut.fbx", cut);
    const std::string tooNew = WriteVersionFile("driver_8000.fbx", 8000);

    // The three kinds of unreadable file share this text. The empty string at the end stands for
    // the blank line printed after the error.
    const std::vector<std::string> unexpected = {"Call to FbxImporter::Initialize() failed.",
                                                 "Error returned: Unexpected file type", ""};
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> lines;
    };
    // The version case prints more: after the error and its blank line come the supported version
    // and the file's own, then another blank line. The path is part of the output, so the expected
    // text is built from it.
    const Case cases[] = {
        {"missing file", missing, unexpected},
        {"text file", text, unexpected},
        {"cut binary header", truncated, unexpected},
        {"version 8000",
         tooNew,
         {"Call to FbxImporter::Initialize() failed.",
          "Error returned: FBX file version 8.0.0 is not supported in this product", "",
          "FBX file format version for this ZIV UZU is 7.4.0",
          "FBX file format version for file '" + tooNew + "' is 8.0.0", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ChildResult r = testsupport::RunProgram({CVHOST_EXE_PATH, "import", c.file});
        EXPECT_EQ(r.exitStatus, 1) << r.err;
        // Starts as true so that output without a result line, which leaves it untouched, fails
        // the check below.
        bool imported = true;
        EXPECT_EQ(PluginLines(r.out, c.file, imported), c.lines) << r.out;
        EXPECT_FALSE(imported);
        // The line break in front ties the count to the start of a line, so "10 objects" would not
        // match.
        EXPECT_NE(r.out.find("\n0 objects"), std::string::npos) << r.out;
    }
}

} // namespace
