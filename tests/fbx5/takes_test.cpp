// Takes of 5.x files become animation stacks with a layer "Layer0"; the
// channels of their models give the nodes' properties their defaults and
// the layer's curve nodes their curves.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fbx/animation/anim_curve.h"
#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_layer.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/core/take_info.h"
#include "fbx/import/io_settings.h"
#include "tests/fbx5/fbx5_test_files.h"
#include "tests/support/hostile_take_files.h"

using namespace fbx;
using namespace fbx::test5;

namespace {

// The version has to be the first record of the block, before the channels. The list comes by
// value, so inserting into it leaves the caller's list alone.
Record TakeModel(const std::string& name, std::vector<Record> channels) {
    channels.insert(channels.begin(), Record{"Version", {D(1.1)}});
    return Block("Model", {S(name)}, std::move(channels));
}

// The content may mix models with fields of the take itself, such as the FileName that sends the
// reader to a separate take file.
Record Take(const std::string& name, std::vector<Record> content) {
    return Block("Take", {S(name)}, std::move(content));
}

// The keys of the curve of the node's translation X on the stack's layer.
std::vector<std::pair<double, float>> TranslationKeys(FbxScene& scene, FbxNode* node, const char* stackName) {
    // Stays empty when the stack, layer, node, curve node or curve is missing. Tests compare the
    // list with the expected keys, so a break anywhere in that chain fails the comparison instead
    // of crashing.
    std::vector<std::pair<double, float>> keys;
    FbxAnimStack* stack = scene.FindSrcObject<FbxAnimStack>(stackName);
    FbxAnimLayer* layer = stack ? stack->GetSrcObject<FbxAnimLayer>(0) : nullptr;
    // The false asks for an existing curve node only. Creating one here would change the scene
    // that is being checked.
    FbxAnimCurveNode* curveNode = node && layer ? node->LclTranslation.GetCurveNode(layer, false) : nullptr;
    const FbxAnimCurve* curve = curveNode ? curveNode->GetCurve(0) : nullptr;
    for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
        keys.emplace_back(static_cast<double>(curve->KeyGetTime(i).Get()) / 46186158000.0,
                          curve->KeyGetValue(i));
    return keys;
}

using Keys = std::vector<std::pair<double, float>>;

// Two takes animating Cube, named in the takes as the layout names it.
std::vector<Record> TwoTakes(const std::string& modelName) {
    // The two takes share no value: Walk uses 1, 2 and 3, Run uses 5, 6, 7 and 9. A key or default
    // that ends up in the wrong take is therefore visible in the result.
    return {Takes(
        "Run",
        {Take("Walk",
              {TakeModel(modelName, {Channel("Transform", {Channel("T", {KeyedLeaf("X", 1, {{0, 1}, {1, 3}}),
                                                                         Leaf("Y", 2), Leaf("Z", 3)})})})}),
         Take("Run", {TakeModel(modelName,
                                {Channel("Transform", {Channel("T", {KeyedLeaf("X", 5, {{0, 5}, {2, 9}}),
                                                                     Leaf("Y", 6), Leaf("Z", 7)})})})})})};
}

// The model comes before the takes that animate it. The records are moved out of the function's
// own copy of the list.
std::vector<Record> OldLayoutCube(std::vector<Record> takes) {
    std::vector<Record> top = {OldModel("Cube")};
    for (Record& r : takes)
        top.push_back(std::move(r));
    return top;
}

// Here the model needs a connection to the scene to get its place in it, so the connections come
// first in the extra records and the takes follow.
std::vector<Record> LaterLayoutCube(std::vector<Record> takes) {
    std::vector<Record> more = {Connections({Connect({"OO", "Model::Cube", "Model::Scene"})})};
    for (Record& r : takes)
        more.push_back(std::move(r));
    return LaterLayout({"Model"}, {Object("Model", "Cube", "Mesh", {{"Version", {I(232)}}})},
                       std::move(more));
}

} // namespace

TEST(Fbx5Takes, EachTakeIsAStackWithALayerOfItsChannels) {
    struct Case {
        const char* what;
        std::vector<Record> top;
    };
    // The old layout names models by their names, the later by their full
    // names; a take names them "Model::Cube" in both.
    const Case cases[] = {{"old layout", OldLayoutCube(TwoTakes("Model::Cube"))},
                          {"later layout", LaterLayoutCube(TwoTakes("Model::Cube"))},
                          {"old layout, plain names", OldLayoutCube(TwoTakes("Cube"))}};
    // Each case is read in each encoding against the same expectations, so neither the layout nor
    // the way a take spells the model's name may change the result.
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + ", " + Name(encoding);
            SceneRead run;
            ASSERT_TRUE(run.Read(WriteFile("takes", c.top, encoding)))
                << what << ": " << run.Status().GetErrorString();
            ASSERT_EQ(run.scene->GetSrcObjectCount<FbxAnimStack>(), 2) << what;
            for (const char* name : {"Walk", "Run"}) {
                FbxAnimStack* stack = run.scene->FindSrcObject<FbxAnimStack>(name);
                ASSERT_NE(stack, nullptr) << what;
                // Exactly one layer is expected for each stack, so the index 0 used by the key
                // helper reaches all the curves of a take.
                ASSERT_EQ(stack->GetSrcObjectCount<FbxAnimLayer>(), 1) << what;
                EXPECT_STREQ(stack->GetSrcObject<FbxAnimLayer>(0)->GetName(), "Layer0") << what;
                EXPECT_NE(run.scene->GetTakeInfo(name), nullptr) << what;
            }
            FbxNode* cube = run.Node("Cube");
            ASSERT_NE(cube, nullptr) << what;
            // Both takes animate the same property, and each stack has to give back its own keys.
            // Walk's two keys have to survive the reading of Run.
            EXPECT_EQ(TranslationKeys(*run.scene, cube, "Walk"), (Keys{{0, 1.0f}, {1, 3.0f}})) << what;
            EXPECT_EQ(TranslationKeys(*run.scene, cube, "Run"), (Keys{{0, 5.0f}, {2, 9.0f}})) << what;
            // The takes' defaults are the properties' values; the last take read wins.
            const FbxDouble3 t = cube->LclTranslation.Get<FbxDouble3>();
            // Walk sets X to 1 and Z to 3, then Run sets them to 5 and 7. Z has no keys in either
            // take, so its 7 can come only from the channel's default.
            EXPECT_EQ(t[0], 5.0) << what;
            EXPECT_EQ(t[2], 7.0) << what;
            EXPECT_EQ(std::string(run.scene->ActiveAnimStackName.Get<FbxString>()), "Run") << what;
        }
}

// Drives the reader step by step instead of using Read, because a take can be deselected only
// after the options have been read and before the document is.
TEST(Fbx5Takes, OnlySelectedTakesAreReadAndOnlyWithAnimation) {
    for (const bool animation : {true, false}) {
        SceneRead run;
        run.model.settings->SetBoolProp("Import|IncludeGrp|Animation", animation);
        auto reader = run.NewReader();
        ASSERT_TRUE(reader->FileOpen(
            WriteFile("selected", OldLayoutCube(TwoTakes("Model::Cube")), Encoding::Ascii).c_str()));
        ASSERT_TRUE(reader->GetReadOptions(true));
        // Both takes are listed even with animation switched off. The setting decides what is read
        // later, not what the list offers.
        ASSERT_EQ(reader->GetTakeInfo()->size(), 2u);
        // The list follows the order of the file, so entry 0 is Walk.
        reader->GetTakeInfo()->at(0)->mSelect = false;
        ASSERT_TRUE(reader->ReadDocument(run.scene));
        EXPECT_EQ(run.scene->FindSrcObject<FbxAnimStack>("Walk"), nullptr) << animation;
        // Run was left selected, so it has to exist exactly when animation is on. Walk has to be
        // absent in both rounds.
        EXPECT_EQ(run.scene->FindSrcObject<FbxAnimStack>("Run") != nullptr, animation) << animation;
    }
}

TEST(Fbx5Takes, ATakeFileHoldsTheContentOfItsTake) {
    for (Encoding encoding : kEncodings) {
        // Static, so it keeps counting over the rounds of the loop: the first encoding uses
        // take5_1.tak, the next take5_2.tak, and no round can read the file of another.
        static int counter = 0;
        const std::string takeFile = "take5_" + std::to_string(++counter) + ".tak";
        fbxtest::AsciiOptions options;
        options.version = 5800;
        // The take file holds the model directly at its top level, with no Take block around it.
        // It is always text, whatever the encoding of the scene that refers to it.
        fbxtest::WriteTempFile(
            "fbx5/" + takeFile,
            fbxtest::WriteAsciiFbx(
                {fbxtest::HeaderExtension(5800),
                 TakeModel("Model::Cube",
                           {Channel("Transform", {Channel("T", {KeyedLeaf("X", 4, {{0, 4}})})})})},
                options));
        // The scene's own take also has a key, but with 8 for time and value where the take file
        // has 4. The expected {0, 4}-style result below shows which of the two sources was used.
        const std::vector<Record> takes = {Takes(
            "Walk",
            {Take("Walk",
                  {{"FileName", {S(takeFile)}},
                   TakeModel("Model::Cube",
                             {Channel("Transform", {Channel("T", {KeyedLeaf("X", 8, {{0, 8}})})})})})})};
        SceneRead run;
        ASSERT_TRUE(run.Read(WriteFile("take_file", OldLayoutCube(takes), encoding))) << Name(encoding);
        EXPECT_EQ(TranslationKeys(*run.scene, run.Node("Cube"), "Walk"), (Keys{{0, 4.0f}})) << Name(encoding);
    }
}

TEST(Fbx5Takes, ATakeThatCannotBeReadIsSkippedAndTheSceneKept) {
    // A file older than version 2000 keeps a take with a file name in that
    // file only; a missing take file leaves the take without content.
    const std::vector<Record> takes = {Takes(
        "Walk",
        {Take("Walk", {{"FileName", {S("missing.tak")}},
                       TakeModel("Model::Cube",
                                 {Channel("Transform", {Channel("T", {KeyedLeaf("X", 1, {{0, 1}})})})})}),
         Take("Run", {TakeModel("Model::Cube",
                                {Channel("Transform", {Channel("T", {KeyedLeaf("X", 2, {{0, 2}})})})})})})};
    std::vector<Record> top = OldLayoutCube(takes);
    // This model has nothing to do with the takes. Its material is there to show that reading went
    // on to the end after a take had failed.
    top.push_back(OldModel("Box", {Block("Material", {S("Material::Red")}, {{"Diffuse", Doubles({1, 0, 0})}}),
                                   {"Vertices", Doubles({0, 0, 0, 1, 0, 0, 0, 1, 0})},
                                   {"PolygonVertexIndex", Ints({0, 1, -3})},
                                   {"MaterialAssignation", {S("AllSame")}},
                                   {"Materials", Ints({0})}}));
    top.insert(top.begin(), fbxtest::HeaderExtension(5800));
    // The version of the binary file is what makes it older than 2000. The header record placed in
    // front still says 5800.
    fbxtest::BinaryOptions options;
    options.version = 1999;
    const std::string path =
        fbxtest::WriteTempFile("fbx5/old_take.fbx", fbxtest::WriteBinaryFbx(top, options));
    SceneRead run;
    // Read reports success because the scene is usable, while the status checked below still
    // carries the failure. A caller that looks only at the result would miss the skipped take.
    ASSERT_TRUE(run.Read(path)) << run.Status().GetErrorString();
    // The key that Walk has in the scene file must not be used in place of the missing file:
    // neither a stack nor a take info may be left behind.
    EXPECT_EQ(run.scene->FindSrcObject<FbxAnimStack>("Walk"), nullptr);
    EXPECT_EQ(run.scene->GetTakeInfo("Walk"), nullptr);
    EXPECT_EQ(TranslationKeys(*run.scene, run.Node("Cube"), "Run"), (Keys{{0, 2.0f}}));
    EXPECT_EQ(run.Status().GetCode(), FbxStatus::eFailure);
    // The message has to name the take, since the status is the only sign of which one was
    // skipped.
    EXPECT_NE(std::string(run.Status().GetErrorString()).find("Walk"), std::string::npos)
        << run.Status().GetErrorString();
    // The fix-ups after the takes ran: the box's material is one of its node's.
    FbxNode* box = run.Node("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetMaterialCount(), 1);
}

// A long run of unknown channels must neither end the search nor fail the read. The 7 expected for
// X stands in the last channel, behind all the others.
TEST(Fbx5Takes, AChannelAfterManyOthersReachesItsProperty) {
    // 3,000 channels of names no property has, then the translation.
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        ASSERT_TRUE(run.Read(WriteFile("many_channels", fbxtest::hostile::Fbx5ChannelNames(3000), encoding)))
            << Name(encoding) << ": " << run.Status().GetErrorString();
        FbxNode* cube = run.Node("Cube");
        ASSERT_NE(cube, nullptr) << Name(encoding);
        EXPECT_EQ(cube->LclTranslation.Get<FbxDouble3>()[0], 7.0) << Name(encoding);
    }
}

TEST(Fbx5Takes, ManyTakesEachBecomeAStackAndARepeatedNameReadsIntoTheFirst) {
    constexpr int kTakes = 300;
    for (Encoding encoding : kEncodings) {
        SceneRead run;
        ASSERT_TRUE(run.Read(WriteFile("many_takes", fbxtest::hostile::LegacyTakes(5800, kTakes), encoding)))
            << Name(encoding) << ": " << run.Status().GetErrorString();
        ASSERT_EQ(run.scene->GetSrcObjectCount<FbxAnimStack>(), kTakes) << Name(encoding);
        for (int i = 0; i < kTakes; ++i) {
            const std::string name = "Take" + std::to_string(i);
            // Stacks have to appear in the order of the takes in the file, so stack i is the one
            // named after i, from Take0 to Take299.
            EXPECT_EQ(run.scene->GetSrcObject<FbxAnimStack>(i)->GetNameAsString(), name);
            EXPECT_NE(run.scene->GetTakeInfo(name), nullptr) << name;
        }
        EXPECT_EQ(std::string(run.scene->ActiveAnimStackName.Get<FbxString>()), "Take299") << Name(encoding);
    }
    // A second take of a name makes a stack of its own, but its channels
    // go to the first stack of that name, over the first take's.
    const std::vector<Record> takes = {Takes(
        "Walk",
        {Take("Walk", {TakeModel("Model::Cube",
                                 {Channel("Transform", {Channel("T", {KeyedLeaf("X", 1, {{0, 1}})})})})}),
         Take("Walk", {TakeModel("Model::Cube",
                                 {Channel("Transform", {Channel("T", {KeyedLeaf("X", 2, {{1, 2}})})})})})})};
    // Both takes are called Walk and have one key each: (0, 1) in the first and (1, 2) in the
    // second.
    SceneRead run;
    ASSERT_TRUE(run.Read(WriteFile("repeated_take", OldLayoutCube(takes), Encoding::Ascii)));
    ASSERT_EQ(run.scene->GetSrcObjectCount<FbxAnimStack>(), 2);
    // The lookup by name gives the first stack. It has to hold only the second take's key: the new
    // curve replaces the old one, as adding to it would leave two keys.
    EXPECT_EQ(TranslationKeys(*run.scene, run.Node("Cube"), "Walk"), (Keys{{1, 2.0f}}));
    FbxAnimLayer* second = run.scene->GetSrcObject<FbxAnimStack>(1)->GetSrcObject<FbxAnimLayer>(0);
    ASSERT_NE(second, nullptr);
    // The second stack has its layer but no curve node for the translation, as its channels went
    // to the first.
    EXPECT_EQ(run.Node("Cube")->LclTranslation.GetCurveNode(second, false), nullptr);
}
