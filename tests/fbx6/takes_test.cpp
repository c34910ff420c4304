// Takes of 6.x files read into a scene: one stack per selected take with
// its layers, the curve nodes and curves of the channels, time warps,
// separate take files, take offsets, and the takes that are skipped.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>
#include <vector>

#include "fbx/animation/kfcurve_node.h"
#include "fbx/core/status.h"
#include "fbx/geometry/texture.h"
#include "fbx/import/io_settings.h"
#include "fbx/scene/camera.h"
#include "fbx/scene/node.h"
#include "tests/fbx6/fbx6_take_files.h"
#include "tests/support/hostile_take_files.h"
#include "tests/support/locale_watching_scene.h"

using namespace fbx;
using namespace fbx::test6;

namespace {

// Both switches live in model.settings and have to be set before the document read that is meant
// to see them.
constexpr char kAnimationOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Animation";
constexpr char kMergeOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Merge_Layer_and_Timewarp";

using Keys = std::vector<std::pair<double, float>>;

// TakeRead adds the scene and the lookups for stacks, curve nodes and take infos. Read does
// everything in one call; tests that must change a take info or the scene in between call Open
// first and ReadDocument afterwards.
struct Takes : ::testing::Test, TakeRead {
    // A file with the model "Cube" and the takes.
    std::string CubeFile(std::vector<Record> takes, Encoding encoding,
                         const std::string& current = "Take 001", uint32_t version = 6100) {
        // The model has to be in the Objects section, since the take's blocks find their target by
        // the name "Model::Cube". The name of the current take is stored apart from the takes
        // themselves and need not match a take that gets read.
        return WriteFile("takes",
                         WithObjects({"Model"}, {Model("Cube")}, {TakesRecord(current, std::move(takes))}),
                         encoding, version);
    }
    // The cube is looked up anew on every call, because each pass of a loop reads into another
    // scene and an old pointer would belong to the previous one.
    FbxNode* Cube() const { return FbxCast<FbxNode>(Find("Model::Cube")); }
};

Record Transform(std::vector<Record> channels) { return ChannelRecord("Transform", std::move(channels)); }

// The cube's translation: X and Z keyed, Y with a default only.
Record CubeTranslation() { return VectorChannel("T", {1, 5, 3}, {{{0, 1}, {1, 2}}, {}, {{0, 3}, {2, 4}}}); }

// The type letter 'R' is expected back as eRepetition, and the count as the curve's
// post-extrapolation count.
Record PostRepetition(int count) {
    Record r{"Post-Extrapolation", {}, {{"Type", {Value::Char('R')}}, {"Repetition", {Value::I32(count)}}}};
    r.childBlock = true;
    return r;
}

} // namespace

TEST_F(Takes, ASelectedTakeBecomesAStackWithItsChannelsAsCurves) {
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        // File times are whole ticks, so two seconds are written as 2 * kSecond. This span becomes
        // the local time span of the stack.
        const Record time{"LocalTime", {Value::I64(0), Value::I64(2 * kSecond)}};
        ASSERT_TRUE(Read(CubeFile(
            {TakeRecord(
                "Take 001",
                {time, TakeObject("Model", "Model::Cube",
                                  {Transform({CubeTranslation(),
                                              VectorChannel("R", {0, 0, 0}, {{}, {{0, 0}, {1, 90}}, {}}),
                                              VectorChannel("S", {1, 1, 1}, {{}, {}, {{1, 2}}})}),
                                   CurveChannel("Visibility", 1, {{0, 1}, {1, 0}}, {PostRepetition(2)})})})},
            encoding)))
            << importer->GetStatus().GetErrorString();

        // The takes are counted before one is looked up by name, so a stray extra stack cannot go
        // unnoticed.
        ASSERT_EQ(StackCount(), 1);
        FbxAnimStack* stack = Stack("Take 001");
        ASSERT_NE(stack, nullptr);
        // The take names no layer, yet its curve nodes need one to belong to: the base layer,
        // which is called "Layer0".
        ASSERT_EQ(stack->GetSrcObjectCount<FbxAnimLayer>(), 1);
        FbxAnimLayer* layer = stack->GetSrcObject<FbxAnimLayer>(0);
        EXPECT_STREQ(layer->GetName(), "Layer0");
        EXPECT_EQ(stack->GetLocalTimeSpan(), FbxTimeSpan(FbxTime(0), Seconds(2)));
        // CubeFile names "Take 001" as the current take, and that name reaches the scene as its
        // active stack.
        EXPECT_EQ(scene->ActiveAnimStackName.Get<FbxString>(), "Take 001");
        EXPECT_NE(scene->GetTakeInfo("Take 001"), nullptr);

        // The channel "T" inside Transform ends up on the cube's property "Lcl Translation", with
        // X, Y and Z as channels 0, 1 and 2.
        FbxAnimCurveNode* t = CurveNode(Cube(), "Lcl Translation");
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(layer->IsMember(t));
        ASSERT_EQ(t->GetChannelsCount(), 3);
        EXPECT_EQ(KeysOf(t->GetCurve(0)), (Keys{{0, 1.0f}, {1, 2.0f}}));
        // A component without keys has no curve and holds the file's default.
        EXPECT_EQ(t->GetCurve(1), nullptr);
        // The 5 is the second default in {1, 5, 3}. The fallback passed here is 0, so a value that
        // was not stored would show.
        EXPECT_EQ(t->GetChannelFloat(1, 0.0f), 5.0f);
        EXPECT_EQ(KeysOf(t->GetCurve(2)), (Keys{{0, 3.0f}, {2, 4.0f}}));
        // A channel that does have a curve keeps the file's default beside it.
        EXPECT_EQ(t->GetChannelFloat(2, 0.0f), 3.0f);

        FbxAnimCurveNode* r = CurveNode(Cube(), "Lcl Rotation");
        ASSERT_NE(r, nullptr);
        // Keys on one component do not create curves for its neighbours: the rotation has keys on
        // Y alone.
        EXPECT_EQ(r->GetCurve(0), nullptr);
        EXPECT_EQ(KeysOf(r->GetCurve(1)), (Keys{{0, 0.0f}, {1, 90.0f}}));
        FbxAnimCurveNode* s = CurveNode(Cube(), "Lcl Scaling");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(KeysOf(s->GetCurve(2)), (Keys{{1, 2.0f}}));
        // X has no keys, so 1 is its default from the file and not the fallback of 0.
        EXPECT_EQ(s->GetChannelFloat(0, 0.0f), 1.0f);

        FbxAnimCurveNode* visibility = CurveNode(Cube(), "Visibility");
        ASSERT_NE(visibility, nullptr);
        EXPECT_EQ(KeysOf(visibility->GetCurve(0)), (Keys{{0, 1.0f}, {1, 0.0f}}));
        EXPECT_EQ(visibility->GetCurve(0)->GetPostExtrapolation(), FbxAnimCurveBase::eRepetition);
        EXPECT_EQ(visibility->GetCurve(0)->GetPostExtrapolationCount(), 2u);
        // The legacy nodes that carried the curves are gone again.
        EXPECT_EQ(t->GetKFCurveNode(true), nullptr);
    }
}

TEST_F(Takes, NumbersAreReadWithoutChangingTheLocale) {
    testsupport::HostNumericLocale host;
    // The name is copied at once, because the storage setlocale points to may be overwritten by
    // the calls made during the read.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        // Open stops before the document read, which leaves room to exchange the scene.
        ASSERT_TRUE(Open(CubeFile(
            {TakeRecord("Take 001",
                        {TakeObject("Model", "Model::Cube",
                                    {Transform({VectorChannel("T", {1.5, -0.25, 3},
                                                              {{{0, 1.5}, {1, 2.75}}, {}, {}})})})})},
            encoding)));
        // ReadDocument reads into the fixture's scene. The one made by Open is destroyed and
        // replaced by a scene that notes the numeric locale while it is being filled.
        scene->Destroy();
        test::LocaleWatchingScene* watched =
            test::LocaleWatchingScene::CreateWatched(model.manager, "My Scene");
        ASSERT_NE(watched, nullptr);
        scene = watched;
        ASSERT_TRUE(ReadDocument()) << importer->GetStatus().GetErrorString();
        // With nothing noted, the loop below would pass without having checked anything.
        ASSERT_FALSE(watched->locales.empty());
        // A switch to another locale that is undone before the end would pass the comparison after
        // the read. It shows only in what was noted on the way.
        for (const std::string& during : watched->locales)
            EXPECT_EQ(during, before) << "the locale while reading";
        EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), before);
        if (!host.DecimalComma())
            continue; // no decimal-comma locale here: the numbers' half is left out
        FbxAnimCurveNode* t = CurveNode(Cube(), "Lcl Translation");
        ASSERT_NE(t, nullptr);
        // The numbers have fractions so that a parser stopping at the point is caught: 2.75 would
        // become 2.
        EXPECT_EQ(KeysOf(t->GetCurve(0)), (Keys{{0, 1.5f}, {1, 2.75f}}));
        // Y has no keys, so its default takes its own way through the reader and is checked
        // separately.
        EXPECT_EQ(t->GetChannelFloat(1, 0.0f), -0.25f);
    }
}

TEST_F(Takes, OnlySelectedTakesWithTakeInfoAreRead) {
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        auto take = [](const char* name) {
            return TakeRecord(
                name, {TakeObject("Model", "Model::Cube", {CurveChannel("Visibility", 1, {{0, 1}})})});
        };
        // Three takes with the same content, "B" being the current one. What differs afterwards is
        // due to the changes made to the take infos.
        ASSERT_TRUE(Open(CubeFile({take("A"), take("B"), take("C")}, encoding, "B")));
        // The infos at 1 and 2 are written through below, so they have to exist.
        ASSERT_NE(TakeInfo(2), nullptr);
        // "B" stays in the file and is passed over because its info is no longer selected.
        TakeInfo(1)->mSelect = false;
        // Takes are matched by name, not by position: "C" has no info left, and "Renamed" has no
        // take in the file. Neither becomes a stack.
        TakeInfo(2)->mName = "Renamed";
        ASSERT_TRUE(ReadDocument());
        EXPECT_EQ(StackCount(), 1);
        EXPECT_NE(Stack("A"), nullptr);
        EXPECT_EQ(Stack("B"), nullptr);
        EXPECT_EQ(Stack("C"), nullptr);
        EXPECT_EQ(Stack("Renamed"), nullptr);
        // The current take was not read: no stack is named active.
        EXPECT_EQ(scene->ActiveAnimStackName.Get<FbxString>(), "");
    }
}

TEST_F(Takes, NoStackWithoutTheAnimationOption) {
    const std::string path = CubeFile(
        {TakeRecord("Take 001", {TakeObject("Model", "Model::Cube", {CurveChannel("Visibility", 1)})})},
        Encoding::Binary);
    // The file does hold a take, so having no stack is the work of the option alone.
    model.settings->SetBoolProp(kAnimationOption, false);
    ASSERT_TRUE(Read(path));
    EXPECT_EQ(StackCount(), 0);
}

TEST_F(Takes, ObjectsAreReadKindByKindAndPropertiesMayBeTheAttributes) {
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        // The property is written in the model's own record, although it is the camera attribute
        // that will carry its curve.
        const Record fieldOfView =
            Properties60({Property("FieldOfView", "FieldOfView", "AN", {Value::F64(40)})});
        const std::string path = WriteFile(
            "kinds",
            WithObjects(
                {"Model", "Texture"},
                {Model("Cube"), Model("Cam", "Camera", {fieldOfView}),
                 ObjectRecord("Texture", "Tex", "TextureVideoClip")},
                {TakesRecord(
                    "Take 001",
                    {TakeRecord(
                        "Take 001",
                        {TakeObject("Texture", "Texture::Tex", {CurveChannel("Texture alpha", 1, {{0, 1}})}),
                         TakeObject("Model", "Model::Cube", {CurveChannel("Visibility", 1, {{0, 0}})}),
                         TakeObject("Model", "Model::Cam",
                                    {CurveChannel("FieldOfView", 40, {{0, 40}, {1, 60}}),
                                     CurveChannel("NoSuchProperty", 1, {{0, 1}})}),
                         TakeObject("Model", "Model::Absent",
                                    {CurveChannel("Visibility", 1, {{0, 1}})})})})}),
            encoding);
        ASSERT_TRUE(Read(path)) << importer->GetStatus().GetErrorString();
        FbxAnimLayer* layer = Stack("Take 001")->GetSrcObject<FbxAnimLayer>(0);
        // Five channels are in the take and three arrive: Visibility, FieldOfView and Texture
        // alpha. An unknown property and an absent model each drop their channel without failing
        // the read.
        ASSERT_EQ(layer->GetSrcObjectCount<FbxAnimCurveNode>(), 3);
        // The models' blocks come first, whatever their place in the take.
        EXPECT_EQ(layer->GetSrcObject<FbxAnimCurveNode>(0), CurveNode(Cube(), "Visibility"));
        // The texture's block stands first in the take but its curve node is the last in the
        // layer, after both models.
        EXPECT_EQ(layer->GetSrcObject<FbxAnimCurveNode>(2), CurveNode(Find("Texture::Tex"), "Texture alpha"));

        const FbxNode* cam = FbxCast<FbxNode>(Find("Model::Cam"));
        ASSERT_NE(cam, nullptr);
        ASSERT_NE(cam->GetCamera(), nullptr);
        // The curve node is looked for on the camera, not on the node: "FieldOfView" belongs to
        // the node's attribute.
        FbxAnimCurveNode* fov = CurveNode(cam->GetCamera(), "FieldOfView");
        ASSERT_NE(fov, nullptr);
        EXPECT_EQ(KeysOf(fov->GetCurve(0)), (Keys{{0, 40.0f}, {1, 60.0f}}));
    }
}

TEST_F(Takes, SwitcherChannelsGoNowhereWhileTheSceneHasNoSwitcher) {
    // The scene's switcher is settled after the takes: a model of that name
    // does not take the switcher's channels.
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        const std::string path = WriteFile(
            "switcher",
            WithObjects({"Model"}, {Model("Cube"), Model("Camera Switcher", "CameraSwitcher")},
                        {TakesRecord("Take 001",
                                     {TakeRecord("Take 001",
                                                 {TakeObject("Model", "Model::Camera Switcher",
                                                             {CurveChannel("Visibility", 1, {{0, 1}})}),
                                                  TakeObject("Model", "Model::Cube",
                                                             {CurveChannel("Visibility", 1, {{0, 0}})})})})}),
            encoding);
        ASSERT_TRUE(Read(path)) << importer->GetStatus().GetErrorString();
        FbxAnimLayer* layer = Stack("Take 001")->GetSrcObject<FbxAnimLayer>(0);
        // The one curve node is the cube's, so the switcher's block does not disturb the block
        // that follows it.
        EXPECT_EQ(layer->GetSrcObjectCount<FbxAnimCurveNode>(), 1);
        EXPECT_NE(CurveNode(Cube(), "Visibility"), nullptr);
        // The model is in the object map, which rules out a missing target as the reason why its
        // channel is dropped.
        FbxNode* switcher = FbxCast<FbxNode>(Find("Model::Camera Switcher"));
        ASSERT_NE(switcher, nullptr);
        EXPECT_EQ(CurveNode(switcher, "Visibility"), nullptr);
    }
}

TEST_F(Takes, ALayerChannelGoesToTheLayerOfItsIdByChannelName) {
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        // The layer has X and Z only: Z's keys belong to channel Z.
        Record layer =
            ChannelRecord("T", {Record{"LayerID", {Value::I32(1)}},
                                CurveChannel("X", 0, {{0, 10}, {1, 11}}, {{"LayerID", {Value::I32(1)}}}),
                                CurveChannel("Z", 0, {{0, 30}}, {{"LayerID", {Value::I32(1)}}})});
        // Building it with ChannelRecord and changing the name afterwards gives a layer record
        // with the same inner layout as an ordinary channel.
        layer.name = "LayerChannel";
        Record translation = CubeTranslation();
        // The layer record sits inside the "T" channel, behind the base layer's X, Y and Z, and
        // shares their target property.
        translation.children.push_back(std::move(layer));
        ASSERT_TRUE(
            Read(CubeFile({TakeRecord("Take 001", {TakeObject("Model", "Model::Cube",
                                                              {Transform({std::move(translation)})})})},
                          encoding)))
            << importer->GetStatus().GetErrorString();
        FbxAnimStack* stack = Stack("Take 001");
        ASSERT_EQ(stack->GetSrcObjectCount<FbxAnimLayer>(), 2);
        EXPECT_STREQ(stack->GetSrcObject<FbxAnimLayer>(1)->GetName(), "Layer1");
        FbxAnimCurveNode* base = CurveNode(Cube(), "Lcl Translation");
        ASSERT_NE(base, nullptr);
        // The base keys are compared again, since keys of the layer written to the wrong curve
        // would change them.
        EXPECT_EQ(KeysOf(base->GetCurve(0)), (Keys{{0, 1.0f}, {1, 2.0f}}));
        // The last argument is the layer's index in the stack, which here equals the LayerID in
        // the file.
        FbxAnimCurveNode* upper = CurveNode(Cube(), "Lcl Translation", "Take 001", 1);
        ASSERT_NE(upper, nullptr);
        EXPECT_EQ(KeysOf(upper->GetCurve(0)), (Keys{{0, 10.0f}, {1, 11.0f}}));
        // Z is the second component in the layer record. Filling by position would put its keys
        // here, in Y.
        EXPECT_EQ(upper->GetCurve(1), nullptr);
        EXPECT_EQ(KeysOf(upper->GetCurve(2)), (Keys{{0, 30.0f}}));
    }
}

TEST_F(Takes, TimeWarpsBecomeCurvesOfTheTakeRecord) {
    // Each warp runs from 0 to 1 and ends at a time of its own, so the last key tells which warp a
    // curve came from.
    auto warp = [](int id, const char* name, double end) {
        Record r{"TW", {Value::I32(id)}, {CurveChannel(name, 0, {{0, 0}, {end, 1}})}};
        r.childBlock = true;
        return r;
    };
    // A channel names its warp by this child record; the id has to match that of a "TW" block in
    // the same take.
    auto warpId = [](int id) { return Record{"TimeWarpID", {Value::I32(id)}}; };
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        // Of two warps of one id the later one counts.
        const Record timeWarps{
            "TimeWarps",
            {},
            {{"Version", {Value::I32(100)}}, warp(9, "Nine", 3), warp(7, "Old", 4), warp(7, "Warp", 2)}};
        ASSERT_TRUE(Read(CubeFile(
            {TakeRecord(
                "Take 001",
                {timeWarps,
                 TakeObject("Model", "Model::Cube",
                            {CurveChannel("Visibility", 1, {{0, 1}}, {warpId(7)}),
                             Transform({VectorChannel("T", {0, 0, 0}, {{{0, 1}}, {}, {}}, {warpId(99)}),
                                        VectorChannel("S", {1, 1, 1}, {{{0, 2}}, {}, {}}, {warpId(9)})})})})},
            encoding)))
            << importer->GetStatus().GetErrorString();

        // The count shows that AddTakeRecord hands back the record filled by the read. It holds
        // one entry for each of the three warps, the replaced one of id 7 included, and Find(7)
        // gives the later.
        FbxSceneTakeRecord* record = scene->AddTakeRecord("Take 001");
        ASSERT_EQ(record->GetCount(), 3);
        FbxAnimCurve* warpCurve = static_cast<FbxAnimCurve*>(record->Find(7));
        ASSERT_NE(warpCurve, nullptr);
        EXPECT_STREQ(warpCurve->GetName(), "Warp");
        // The curve keeps its keys after the take's warp nodes went.
        EXPECT_EQ(KeysOf(warpCurve), (Keys{{0, 0.0f}, {2, 1.0f}}));
        FbxAnimCurveNode* visibility = CurveNode(Cube(), "Visibility");
        ASSERT_NE(visibility, nullptr);
        EXPECT_TRUE(visibility->IsConnectedSrcObject(warpCurve));
        // The curve with the channel's keys is not counted among the node's direct sources, so the
        // one found here is the warp.
        EXPECT_EQ(visibility->GetSrcObjectCount<FbxAnimCurve>(), 1);
        FbxAnimCurveNode* s = CurveNode(Cube(), "Lcl Scaling");
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->IsConnectedSrcObject(static_cast<FbxAnimCurve*>(record->Find(9))));
        // An id the take does not know connects nothing.
        FbxAnimCurveNode* t = CurveNode(Cube(), "Lcl Translation");
        ASSERT_NE(t, nullptr);
        // The translation has keys and still counts zero, which is how a node without a warp
        // looks.
        EXPECT_EQ(t->GetSrcObjectCount<FbxAnimCurve>(), 0);
        EXPECT_EQ(KeysOf(t->GetCurve(0)), (Keys{{0, 1.0f}}));
    }
}

TEST_F(Takes, ATakeFileHoldsTheTakeContent) {
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        // The counter is static, so each pass writes a take file under a new name and cannot pick
        // up the one from the pass before.
        static int counter = 0;
        const std::string takeFile = "take_" + std::to_string(++counter) + ".tak";
        // A take file has the take's content directly at its top level, with no Takes or Take
        // record around it.
        const std::vector<Record> content = {
            fbxtest::HeaderExtension(6100),
            TakeObject("Model", "Model::Cube", {CurveChannel("Visibility", 1, {{0, 0.25}})})};
        // The take file is ASCII in both passes, so a binary main file is read together with a
        // text take file.
        fbxtest::AsciiOptions options;
        options.version = 6100;
        fbxtest::WriteTempFile("fbx6/" + takeFile, fbxtest::WriteAsciiFbx(content, options));
        // The key values tell the sources apart. For "Take 001" the file holds 0.25 and the block
        // 0.75, so 0.25 proves that the file wins. The other two takes can give 0.5 and 1 only
        // from their blocks.
        ASSERT_TRUE(Read(CubeFile(
            {TakeRecord("Take 001",
                        {{"FileName", {Value::String(takeFile)}},
                         TakeObject("Model", "Model::Cube", {CurveChannel("Visibility", 1, {{0, 0.75}})})}),
             // Without its file, a take of a later file is read from its block.
             TakeRecord("Take 002",
                        {{"FileName", {Value::String("missing.tak")}},
                         TakeObject("Model", "Model::Cube", {CurveChannel("Visibility", 1, {{0, 0.5}})})}),
             // A file outside the folder of the main file is never opened.
             TakeRecord("Take 003",
                        {{"FileName", {Value::String("../" + takeFile)}},
                         TakeObject("Model", "Model::Cube", {CurveChannel("Visibility", 1, {{0, 1}})})})},
            encoding)))
            << importer->GetStatus().GetErrorString();
        EXPECT_EQ(KeysOf(CurveNode(Cube(), "Visibility", "Take 001")->GetCurve(0)), (Keys{{0, 0.25f}}));
        EXPECT_EQ(KeysOf(CurveNode(Cube(), "Visibility", "Take 002")->GetCurve(0)), (Keys{{0, 0.5f}}));
        EXPECT_EQ(KeysOf(CurveNode(Cube(), "Visibility", "Take 003")->GetCurve(0)), (Keys{{0, 1.0f}}));
        // Falling back to the block is not reported as an error, neither for the missing file nor
        // for the one outside the folder.
        EXPECT_FALSE(importer->GetStatus().Error()) << importer->GetStatus().GetErrorString();
    }
}

TEST_F(Takes, ATakeThatCannotBeReadIsSkippedAndTheReadSucceeds) {
    // A file whose header predates version 2000 keeps takes with a file name
    // in that file only.
    fbxtest::BinaryOptions options;
    // This is the version in the binary file header. The header extension added below still says
    // 6100, so the two differ and the former decides how the takes are stored.
    options.version = 1999;
    std::vector<Record> top = WithObjects(
        {"Model"}, {Model("Cube")},
        {TakesRecord(
            "Take 001",
            {TakeRecord("Take 001", {{"FileName", {Value::String("missing.tak")}},
                                     TakeObject("Model", "Model::Cube", {CurveChannel("Visibility", 1)})}),
             TakeRecord("Take 002",
                        {TakeObject("Model", "Model::Cube", {CurveChannel("Visibility", 1, {{0, 1}})})})})});
    // The file is put together without WriteFile, so the header extension has to be placed in
    // front by hand.
    top.insert(top.begin(), fbxtest::HeaderExtension(6100));
    const std::string path =
        fbxtest::WriteTempFile("fbx6/old_take.fbx", fbxtest::WriteBinaryFbx(top, options));
    ASSERT_TRUE(Read(path)) << importer->GetStatus().GetErrorString();
    EXPECT_EQ(Stack("Take 001"), nullptr);
    // The skipped take leaves no info behind, so the scene does not list a take that has no stack.
    EXPECT_EQ(scene->GetTakeInfo("Take 001"), nullptr);
    // Counting over the whole scene would also find a layer left behind by the skipped take. The
    // one expected belongs to "Take 002".
    EXPECT_EQ(scene->GetSrcObjectCount<FbxAnimLayer>(), 1);
    EXPECT_EQ(KeysOf(CurveNode(Cube(), "Visibility", "Take 002")->GetCurve(0)), (Keys{{0, 1.0f}}));
    EXPECT_EQ(importer->GetStatus().GetCode(), FbxStatus::eFailure);
    // The message must name the take concerned; the rest of its wording is left open.
    EXPECT_NE(std::string(importer->GetStatus().GetErrorString()).find("Take 001"), std::string::npos)
        << importer->GetStatus().GetErrorString();
    // The scene read before the takes is all there.
    EXPECT_NE(Cube(), nullptr);
}

TEST_F(Takes, AnImportOffsetMovesTheKeysAndTheTakesSpan) {
    struct Case {
        const char* what;
        uint32_t kind;
        double offset;
        double shift;
    };
    // The earliest key of the take lies at 0.5 s.
    const Case cases[] = {
        {"the offset is the shift", FbxTakeInfo::eRelative, 1.0, 1.0},
        {"the take starts at the offset", FbxTakeInfo::eAbsolute, 3.0, 2.5},
        {"the take starts where it starts", FbxTakeInfo::eAbsolute, 0.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Record time{"LocalTime", {Value::I64(0), Value::I64(2 * kSecond)}};
        // The offsets belong to the take info, which exists after Open, and they have to be set
        // before ReadDocument applies them.
        ASSERT_TRUE(Open(
            CubeFile({TakeRecord("Take 001",
                                 {time, TakeObject("Model", "Model::Cube",
                                                   {Transform({VectorChannel(
                                                        "T", {1, 5, 3}, {{{0.5, 1}, {1, 2}}, {}, {{1, 3}}})}),
                                                    CurveChannel("Visibility", 1, {{1, 1}, {1.5, 0}})})})},
                     Encoding::Binary)));
        // For eAbsolute the shift is the offset less the earliest key: 3.0 - 0.5 = 2.5, and 0.5 -
        // 0.5 = 0. The span starts at 0, so measuring from there would give 3.0 and 0.5 instead.
        TakeInfo(0)->mImportOffsetType = c.kind;
        TakeInfo(0)->mImportOffset = Seconds(c.offset);
        ASSERT_TRUE(ReadDocument());
        FbxAnimCurveNode* t = CurveNode(Cube(), "Lcl Translation");
        ASSERT_NE(t, nullptr);
        // In the second case the keys at 0.5 and 1 move to 3 and 3.5. The times are multiples of a
        // half, which a double holds exactly, so they can be compared for equality.
        EXPECT_EQ(KeysOf(t->GetCurve(0)), (Keys{{0.5 + c.shift, 1.0f}, {1 + c.shift, 2.0f}}));
        EXPECT_EQ(KeysOf(t->GetCurve(2)), (Keys{{1 + c.shift, 3.0f}}));
        // This channel starts at 1 s, later than the translation. It moves by the shift of the
        // whole take, not by one worked out from its own first key.
        EXPECT_EQ(KeysOf(CurveNode(Cube(), "Visibility")->GetCurve(0)),
                  (Keys{{1 + c.shift, 1.0f}, {1.5 + c.shift, 0.0f}}));
        // Both ends move by the same amount, so the length stays two seconds: with a shift of 2.5
        // the span runs from 2.5 to 4.5.
        const FbxTimeSpan moved(Seconds(c.shift), Seconds(2 + c.shift));
        EXPECT_EQ(Stack("Take 001")->GetLocalTimeSpan(), moved);
        // The stack and the take info hold the span separately, and the two must not drift apart.
        EXPECT_EQ(scene->GetTakeInfo("Take 001")->mLocalTimeSpan, moved);
    }
}

TEST_F(Takes, TheMergeOptionKeepsTheLegacyLinkAndTheKeys) {
    for (bool merge : {false, true}) {
        SCOPED_TRACE(merge ? "merge" : "default");
        const std::string path = CubeFile(
            {TakeRecord("Take 001", {TakeObject("Model", "Model::Cube", {Transform({CubeTranslation()})})})},
            Encoding::Ascii);
        // The option is written in both passes, so neither depends on a default or on what the
        // other left in the settings.
        model.settings->SetBoolProp(kMergeOption, merge);
        ASSERT_TRUE(Read(path));
        FbxAnimCurveNode* t = CurveNode(Cube(), "Lcl Translation");
        ASSERT_NE(t, nullptr);
        // The legacy node stays reachable only with the option on; the keys below must be the same
        // either way.
        EXPECT_EQ(t->GetKFCurveNode(true) != nullptr, merge);
        EXPECT_EQ(KeysOf(t->GetCurve(0)), (Keys{{0, 1.0f}, {1, 2.0f}}));
        EXPECT_EQ(KeysOf(t->GetCurve(2)), (Keys{{0, 3.0f}, {2, 4.0f}}));
    }
}

TEST_F(Takes, DeepTransformNestingReadsWithoutFault) {
    Record nested = CurveChannel("Visibility", 1, {{0, 1}});
    // Each pass wraps the record once more, so the channel ends up 300 Transform levels deep.
    for (int i = 0; i < 300; ++i)
        nested = Transform({std::move(nested)});
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        ASSERT_TRUE(Read(
            CubeFile({TakeRecord("Take 001", {TakeObject("Model", "Model::Cube", {nested})})}, encoding)));
        // The take still becomes a stack, while the channel at the bottom of the nesting gets no
        // curve node.
        EXPECT_NE(Stack("Take 001"), nullptr);
        EXPECT_EQ(CurveNode(Cube(), "Visibility"), nullptr);
    }
}

TEST_F(Takes, AChannelReadTwiceKeepsTheCurvesOfItsFirstRead) {
    // "Spin" is a "Lcl Quaternion": its legacy node has four children, and
    // the second read, a rotation, drops the fourth. The curves the legacy
    // node shared with the curve node stay the curve node's.
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        ASSERT_TRUE(Read(WriteFile("quaternion_twice", fbxtest::hostile::QuaternionChannelTwice(), encoding)))
            << importer->GetStatus().GetErrorString();
        FbxAnimCurveNode* spin = CurveNode(Find("Model::Cube"), "Spin");
        ASSERT_NE(spin, nullptr);
        // Four channels show that the curve node keeps the shape of the first read, although the
        // second one brings three components.
        ASSERT_EQ(spin->GetChannelsCount(), 4);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(KeysOf(spin->GetCurve(i)), (Keys{{0, 0.0f}, {1, 1.0f}})) << i;
        // The fourth curve is the one at risk: its legacy child is dropped by the second read, and
        // its keys must still be there.
        EXPECT_EQ(KeysOf(spin->GetCurve(3)), (Keys{{0, 1.0f}, {1, 2.0f}}));
        EXPECT_EQ(spin->GetKFCurveNode(true), nullptr);
    }
}

TEST_F(Takes, ALayerChannelOfManyNamesFindsItsChannels) {
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        ASSERT_TRUE(Read(WriteFile("layer_names", fbxtest::hostile::Fbx6LayerChannelNames(3000), encoding)))
            << importer->GetStatus().GetErrorString();
        FbxAnimCurveNode* base = CurveNode(Find("Model::Cube"), "Lcl Translation");
        FbxAnimCurveNode* upper = CurveNode(Find("Model::Cube"), "Lcl Translation", "Take 001", 1);
        ASSERT_NE(base, nullptr);
        ASSERT_NE(upper, nullptr);
        // The fallback of -1 differs from both expected values. The base keeps its 1, so the
        // layer's 7 was not written over it.
        EXPECT_EQ(base->GetChannelFloat(0, -1.0f), 1.0f);
        EXPECT_EQ(upper->GetChannelFloat(0, -1.0f), 7.0f); // "X" after the 3,000 others
    }
}

TEST_F(Takes, ManyTakesEachBecomeAStackWithTheirTakeInfo) {
    constexpr int kTakes = 300;
    for (Encoding encoding : kEncodings) {
        SCOPED_TRACE(Name(encoding));
        ASSERT_TRUE(Read(WriteFile("many_takes", fbxtest::hostile::LegacyTakes(6100, kTakes), encoding)))
            << importer->GetStatus().GetErrorString();
        // The count is checked first, because the loop below takes the stacks by index.
        ASSERT_EQ(StackCount(), kTakes);
        for (int i = 0; i < kTakes; ++i) {
            const std::string name = "Take" + std::to_string(i);
            // The stacks are expected in the order of the takes in the file, so the stack at index
            // i is named "Take" followed by i.
            FbxAnimStack* stack = scene->GetSrcObject<FbxAnimStack>(i);
            ASSERT_NE(stack, nullptr);
            EXPECT_EQ(stack->GetNameAsString(), name);
            EXPECT_EQ(stack->GetSrcObjectCount<FbxAnimLayer>(), 1);
            ASSERT_NE(scene->GetTakeInfo(name), nullptr);
        }
        // The last take, "Take299", is the file's current one, so the active stack is not simply
        // the first that was made.
        EXPECT_EQ(scene->ActiveAnimStackName.Get<FbxString>(), "Take" + std::to_string(kTakes - 1));
    }
}
