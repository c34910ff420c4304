// The order of a 5.x read and what it links: the old layout's hierarchy by
// child names and its targets, the later layout's definitions order and
// connections, viewer cameras, global settings, and a damaged file.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "fbx/core/fbx_color.h"
#include "fbx/core/surface_material.h"
#include "fbx/fileio/io_settings.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/geometry/mesh.h"
#include "fbx/geometry/node_attribute.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/camera_switcher.h"
#include "fbx/scene/global_settings.h"
#include "tests/fbx5/fbx5_test_files.h"
#include "tests/support/locale_watching_scene.h"

using namespace fbx;
using namespace fbx::test5;

namespace {

// The tree below the root as "name(children...)".
std::string Tree(const FbxNode* node) {
    // A leaf is its bare name; brackets appear when there are children. A node A with the leaves B
    // and C reads "A(B C)". The recursion ends because no node is its own ancestor, a rule that
    // tests below check on the read scene.
    std::string text = node->GetName();
    if (node->GetChildCount() == 0)
        return text;
    text += "(";
    for (int i = 0; i < node->GetChildCount(); ++i)
        text += (i ? " " : "") + Tree(node->GetChild(i));
    return text + ")";
}

// The root's own name is part of the text, so each expected string starts with "RootNode".
std::string SceneTree(const FbxScene& scene) { return Tree(scene.GetRootNode()); }

// The names go in as given, so callers write the "Model::" prefix themselves and can pass an empty
// name.
Record Children(const std::vector<std::string>& names) { return Record{"Children", Strings(names)}; }

} // namespace

TEST(Fbx5Read, OldLayoutModelsHangFromTheChildNamesOfOthers) {
    // Table order is name order: A, B, C, D, E. A lists B, an empty name and
    // E; B lists C and A, which would make A its own ancestor; C is named
    // twice and ends below the node listed last; D is named nowhere.
    const std::vector<Record> top = {
        OldModel("C"),
        OldModel("A", {Children({"Model::B", "", "Model::E", "Model::C"})}),
        OldModel("B", {Children({"Model::C", "Model::A"})}),
        OldModel("D"),
        OldModel("E"),
    };
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        ASSERT_TRUE(run.Read(WriteFile("children", top, encoding))) << Name(encoding);
        // A comes first and takes B, E and C, passing over the empty name. B then takes C away
        // from A, and its claim on A is refused. A and D are left without a parent and go below
        // the root. The blocks stand in the file in another order, C first, which must not matter.
        EXPECT_EQ(SceneTree(*run.scene), "RootNode(A(B(C) E) D)") << Name(encoding);
    }
}

TEST(Fbx5Read, OldLayoutTargetsAndLinksAreFoundByName) {
    // The camera's block comes before the blocks of the models it names, so the names have to be
    // resolved once those models exist.
    const std::vector<Record> top = {
        OldModel("Camera", {{"LookAtModel", {S("Model::Target")}}, {"UpVectorModel", {S("Model::Up")}}}),
        OldModel("Light", {{"LookAtModel", {S("Model::Nobody")}}}),
        OldModel("Target"),
        OldModel("Up"),
    };
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        ASSERT_TRUE(run.Read(WriteFile("targets", top, encoding))) << Name(encoding);
        EXPECT_EQ(run.Node("Camera")->GetTarget(), run.Node("Target")) << Name(encoding);
        EXPECT_EQ(run.Node("Camera")->GetTargetUp(), run.Node("Up")) << Name(encoding);
        // A name that no model has leaves the target null and does not fail the read.
        EXPECT_EQ(run.Node("Light")->GetTarget(), nullptr) << Name(encoding);
    }
}

TEST(Fbx5Read, LaterLayoutObjectsComeInTheOrderOfTheDefinitions) {
    // The file order is model, material, texture. The rows below expect other orders, which shows
    // that the definitions decide and not the place in the file.
    const std::vector<Record> objects = {
        Object("Model", "Cube", "Mesh", {{"Version", {I(232)}}}), Object("Material", "Red", "", {}),
        Object("Texture", "Bricks", "", {{"TextureName", {S("Texture::Bricks")}}})};
    // The definitions list object types and may repeat them. An empty string among the members is
    // the nameless mesh that is created along with the model.
    struct Case {
        std::vector<std::string> definitions;
        std::vector<std::string> members; // the scene's members but root and settings, in order
    };
    // A type listed again adds nothing the second time. With no definitions no object is read,
    // although the same three stand in the file.
    const Case cases[] = {
        {{"Material", "Model"}, {"Red", "Cube", ""}}, // the mesh of the model follows it
        {{"Model", "Texture", "Material"}, {"Cube", "", "Bricks", "Red"}},
        {{"Material", "Model", "Material", "Texture", "Model"},
         {"Red", "Cube", "", "Bricks"}}, // read once each
        {{}, {}},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            SceneRead run;
            ASSERT_TRUE(run.Read(WriteFile("definitions", LaterLayout(c.definitions, objects), encoding)));
            std::vector<std::string> members;
            for (int i = 0; i < run.scene->GetSrcObjectCount(); ++i) {
                const FbxObject* member = run.scene->GetSrcObject(i);
                // Other kinds of scene members, such as the global settings, are skipped, so the
                // lists in the table hold just nodes, attributes, materials and textures.
                if (member != run.scene->GetRootNode() &&
                    (FbxCast<FbxNode>(member) || FbxCast<FbxNodeAttribute>(member) ||
                     FbxCast<FbxSurfaceMaterial>(member) || FbxCast<FbxTexture>(member)))
                    members.push_back(member->GetName());
            }
            // The number of definitions (2, 3, 5 or 0) differs from row to row, so it is enough to
            // tell which one failed.
            EXPECT_EQ(members, c.members) << Name(encoding) << " " << c.definitions.size();
        }
}

TEST(Fbx5Read, ConnectionsBuildTheLaterLayoutTreeAndKeepItATree) {
    const std::vector<Record> objects = {
        Object("Model", "A", "", {{"Version", {I(232)}}}), Object("Model", "B", "", {{"Version", {I(232)}}}),
        Object("Model", "C", "", {{"Version", {I(232)}}}), Object("Material", "Red", "", {}),
        Object("Texture", "Bricks", "", {{"TextureName", {S("Texture::Bricks")}}})};
    // Valid and refused connections are mixed in one list: a refused one must neither fail the
    // read nor stop those after it. "OO" links object to object, and "OP" links an object to the
    // property named last.
    const std::vector<Record> connects = {
        Connect({"OO", "Model::A", "Model::Scene"}),
        Connect({"OO", "Model::B", "Model::A"}),
        Connect({"OO", "Model::B", "Model::A"}),      // twice: once
        Connect({"OO", "Model::A", "Model::B"}),      // a ring: refused
        Connect({"OO", "Model::Scene", "Model::C"}),  // the root gets no parent
        Connect({"OO", "Model::C", "Model::Nobody"}), // no such object
        Connect({"OD", "Model::C", "Model::A"}),      // no such kind
        Connect({"OO", "Material::Red", "Model::B"}),
        Connect({"OP", "Texture::Bricks", "Material::Red", "DiffuseColor"}),
        Connect({"OP", "Texture::Bricks", "Material::Red", "NoSuchProperty"}),
    };
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        ASSERT_TRUE(run.Read(WriteFile(
            "connections", LaterLayout({"Model", "Material", "Texture"}, objects, {Connections(connects)}),
            encoding)))
            << Name(encoding);
        // B appears once in spite of its two connections, and C is missing because none of the
        // connections that name it is accepted.
        EXPECT_EQ(SceneTree(*run.scene), "RootNode(A(B))") << Name(encoding);
        // Looked up by its full name among the objects of the scene, not through the tree. C can
        // be found that way too, although it hangs nowhere.
        FbxNode* b = FbxCast<FbxNode>(run.Find("Model::B"));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetMaterialCount(), 1) << Name(encoding);
        EXPECT_EQ(FbxCast<FbxNode>(run.Find("Model::C"))->GetParent(), nullptr) << Name(encoding);
        // Had the connection from the scene to C been accepted, the root would be a child here.
        EXPECT_EQ(FbxCast<FbxNode>(run.Find("Model::C"))->GetChildCount(), 0) << Name(encoding);
        EXPECT_EQ(run.scene->GetRootNode()->GetParent(), nullptr) << Name(encoding);
        const FbxObject* red = run.Find("Material::Red");
        ASSERT_NE(red, nullptr);
        const FbxProperty diffuse = red->FindProperty("DiffuseColor", true);
        // The texture was connected to the material twice, but the second time to a property it
        // does not have. That one must be dropped, not moved to this property, so the count stays
        // 1.
        ASSERT_EQ(diffuse.GetSrcObjectCount(), 1) << Name(encoding);
        EXPECT_STREQ(diffuse.GetSrcObject(0)->GetName(), "Bricks") << Name(encoding);
    }
}

TEST(Fbx5Read, ViewerCamerasAndSpareSwitchersLeaveTheScene) {
    // Both cameras are made by this one function, so the name is all that sets the viewer camera
    // apart from the one that stays.
    auto camera = [](const std::string& name) {
        return Object("Model", name, "Camera", {{"Version", {I(232)}}, {"Type", {S("Camera")}}});
    };
    auto switcher = [](const std::string& name) {
        return Object("Model", name, "CameraSwitcher",
                      {{"Version", {I(232)}}, {"Type", {S("CameraSwitcher")}}});
    };
    const std::vector<Record> objects = {camera("Producer Top"), camera("Shot"), switcher("S1"),
                                         switcher("S2"), switcher("S3")};
    // All five are connected to the root. Those missing after the read have therefore been
    // removed, and not just left unconnected.
    const std::vector<Record> connects = {
        Connect({"OO", "Model::Producer Top", "Model::Scene"}),
        Connect({"OO", "Model::Shot", "Model::Scene"}), Connect({"OO", "Model::S1", "Model::Scene"}),
        Connect({"OO", "Model::S2", "Model::Scene"}), Connect({"OO", "Model::S3", "Model::Scene"})};
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        ASSERT_TRUE(run.Read(
            WriteFile("viewers", LaterLayout({"Model"}, objects, {Connections(connects)}), encoding)))
            << Name(encoding);
        EXPECT_EQ(run.Find("Model::Producer Top"), nullptr) << Name(encoding);
        EXPECT_EQ(run.Find("Model::S1"), nullptr) << Name(encoding);
        EXPECT_EQ(run.Find("Model::S2"), nullptr) << Name(encoding);
        // Of several switchers the last one in the file stays.
        ASSERT_NE(run.Find("Model::S3"), nullptr) << Name(encoding);
        // The scene's camera settings must refer to the switcher of the node that stayed, not to
        // one that left the scene with S1 or S2.
        EXPECT_EQ(run.scene->GlobalCameraSettings().GetCameraSwitcher(),
                  FbxCast<FbxNode>(run.Find("Model::S3"))->GetCameraSwitcher())
            << Name(encoding);
        EXPECT_EQ(SceneTree(*run.scene), "RootNode(Shot S3)") << Name(encoding);
    }
}

TEST(Fbx5Read, GlobalSettingsComeFromTheirSectionsOfEachLayout) {
    // The frame rate is a string here. "ReferenceTimeIndex" picks the current marker by its
    // position, so 0 is the one named "Start".
    const Record settings = Block("Settings", {},
                                  {{"FrameRate", {S("24")}},
                                   {"TimeFormat", {I(2)}},
                                   Block("TimeMarker", {S("Marker::Start")}, {{"Loop", {I(1)}}}),
                                   Block("TimeMarker", {S("Marker::End")}, {}),
                                   {"ReferenceTimeIndex", {I(0)}}});
    // The file has four components, the property it is compared with has three; the check below
    // uses the second, 0.5.
    const Record ambient =
        Block("AmbientRenderSettings", {}, {{"AmbientLightColor", Doubles({0.25, 0.5, 0.75, 1})}});
    // Written with the "Model::" prefix, which the checks below expect to be gone.
    const Record renderer = Block("RendererSetting", {}, {{"DefaultCamera", {S("Model::Producer Front")}}});
    struct Case {
        const char* what;
        std::vector<Record> top;
        bool globalSettings;
        bool read;
        bool defaultCamera; // the scene's global settings take the default camera
    };
    // The old layout has its sections at the top of the file, the later one inside "Version5". The
    // same sections at the top of a later-layout file are ignored, and with the option off they
    // are ignored in the old layout too.
    const Case cases[] = {
        {"old layout", {OldModel("Cube"), ambient, renderer, settings}, true, true, false},
        {"later layout", LaterLayout({"Model"}, {}, {Block("Version5", {}, {ambient, settings, renderer})}),
         true, true, true},
        {"later layout without Version5", LaterLayout({"Model"}, {}, {ambient, settings, renderer}), true,
         false, false},
        {"option off", {OldModel("Cube"), ambient, renderer, settings}, false, false, false},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            SceneRead run;
            // Must be set before the read, which is when the option takes effect.
            run.model.settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|Global_Settings",
                                            c.globalSettings);
            ASSERT_TRUE(run.Read(WriteFile("settings", c.top, encoding))) << c.what;
            const FbxGlobalSettings* gs = run.scene->GetGlobalSettings();
            ASSERT_NE(gs, nullptr);
            const FbxDouble3 color = gs->AmbientColor.Get<FbxDouble3>();
            // Compares two truth values. Where nothing is read, this relies on a new scene's time
            // mode not being that of 24 frames per second; the color check relies on its default
            // in the same way.
            EXPECT_EQ(gs->GetTimeMode() == FbxTime::ConvertFrameRateToTimeMode("24"), c.read) << c.what;
            EXPECT_EQ(color[1] == 0.5, c.read) << c.what;
            EXPECT_EQ(gs->GetTimeMarkerCount(), c.read ? 2 : 0) << c.what;
            // Without a read there are no markers, so the current marker and the camera name are
            // checked just for the rows that read the sections.
            if (c.read) {
                EXPECT_EQ(gs->GetCurrentTimeMarker(), 0) << c.what;
                EXPECT_STREQ(run.scene->GlobalCameraSettings().GetDefaultCamera(), "Producer Front")
                    << c.what;
            }
            // Checked for each row. In the old layout the camera settings take the name, as
            // checked above, but the global settings do not.
            EXPECT_EQ(std::string(gs->GetDefaultCamera()) == "Producer Front", c.defaultCamera) << c.what;
        }
}

TEST(Fbx5Read, ALegacyFrameRateOfNoneTakesTheTimeMode) {
    // "0.0" names no rate: the legacy time mode decides, the current one
    // when the block has none.
    for (const bool withMode : {true, false}) {
        // The rate is always there and always "0.0"; the two runs differ in whether a "TimeMode"
        // stands beside it.
        std::vector<Record> fields = {{"FrameRate", {S("0.0")}}};
        if (withMode)
            fields.push_back({"TimeMode", {I(6)}});
        SceneRead run;
        ASSERT_TRUE(run.Read(
            WriteFile("frame_rate", {OldModel("Cube"), Block("Settings", {}, fields)}, Encoding::Ascii)));
        // The scene that was read no longer shows what its mode was before, so a new scene of the
        // same manager supplies the starting value.
        FbxScene* fresh = FbxScene::Create(run.model.manager, "fresh");
        const int before = static_cast<int>(fresh->GetGlobalSettings()->GetTimeMode());
        // Without a "TimeMode" the number of the current mode goes through the legacy conversion
        // as well, so the result need not be the mode the scene started with.
        EXPECT_EQ(run.scene->GetGlobalSettings()->GetTimeMode(),
                  FbxTime::ConvertLegacyTimeMode(withMode ? 6 : before))
            << withMode;
    }
}

TEST(Fbx5Read, ADamagedBlockFailsTheReadAfterWhatCouldBeRead) {
    // The second model's block claims to end past the file.
    std::vector<Record> top = {OldModel("Good"), OldModel("Bad", {{"Culling", {S("CullingOff")}}})};
    // Overrides the end of the first record inside "Bad". 1u << 30 is 1073741824 bytes, far beyond
    // this small file. Such end offsets belong to the binary encoding, so the test does not loop
    // over the encodings.
    top[1].children[0].endOffset = 1u << 30;
    SceneRead run;
    EXPECT_FALSE(run.Read(WriteFile("damaged", top, Encoding::Binary)));
    EXPECT_EQ(run.Status().GetCode(), FbxStatus::eInvalidFile);
    // The read reports failure, yet the model read before the damage stays in the scene.
    EXPECT_NE(run.Node("Good"), nullptr);
}

TEST(Fbx5Read, NumbersAreReadWithoutChangingTheLocale) {
    // Made before the current locale is noted below, so that the comparisons are against the
    // locale the read starts in.
    testsupport::HostNumericLocale host;
    // Copied into a string, because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // The fractions matter: under a decimal-comma locale a plain C conversion would stop at the
    // dot and read 1.5 as 1. In the vertex index the last corner of a polygon is stored as its
    // complement, so -3 is vertex 2 and closes the triangle.
    const std::vector<Record> top = {
        OldModel("Cube", {{"Vertices", Doubles({1.5, -0.25, 2.75, 0, 0, 0, 0, 1, 0})},
                          {"PolygonVertexIndex", Ints({0, 1, -3})}}),
        Takes("Walk", {Block("Take", {S("Walk")},
                             {Block("Model", {S("Model::Cube")},
                                    {{"Version", {D(1.1)}},
                                     TransformChannels({0.5, -1.25, 0}, {0, 0, 0}, {1, 1, 1})})})})};
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        // The scene has to be replaced before the read, so that the watching scene is the one that
        // gets filled and can note the locale during the work.
        run.scene->Destroy();
        test::LocaleWatchingScene* scene =
            test::LocaleWatchingScene::CreateWatched(run.model.manager, "My Scene");
        ASSERT_NE(scene, nullptr);
        run.scene = scene;
        ASSERT_TRUE(run.Read(WriteFile("locale", top, encoding))) << run.Status().GetErrorString();
        // With an empty list the loop below would pass without having compared anything.
        ASSERT_FALSE(scene->locales.empty()) << Name(encoding);
        for (const std::string& during : scene->locales)
            EXPECT_EQ(during, before) << "the locale while reading, " << Name(encoding);
        EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), before) << Name(encoding);
        // Under a decimal-point locale the values would be right even if the reader depended on
        // the locale, so they would prove nothing. The locale checks above have already run.
        if (!host.DecimalComma())
            continue; // no decimal-comma locale here: the numbers' half is left out
        FbxNode* cube = run.Node("Cube");
        ASSERT_NE(cube, nullptr) << Name(encoding);
        ASSERT_NE(cube->GetMesh(), nullptr) << Name(encoding);
        const FbxVector4 point = cube->GetMesh()->GetControlPointAt(0);
        EXPECT_EQ(point[0], 1.5) << Name(encoding);
        EXPECT_EQ(point[1], -0.25) << Name(encoding);
        EXPECT_EQ(point[2], 2.75) << Name(encoding);
        // The model block has no transform of its own; these values come from the channels of the
        // take, so the numbers there are covered as well as the vertices.
        const FbxDouble3 translation = cube->LclTranslation.Get<FbxDouble3>();
        EXPECT_EQ(translation[0], 0.5) << Name(encoding);
        EXPECT_EQ(translation[1], -1.25) << Name(encoding);
    }
}
