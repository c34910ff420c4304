// "Takes": take information of the header options pass, with take files read
// only when they are ordinary files beside the main file or below its folder,
// the current take option, and the selected takes the read hands to the
// scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx/animation/anim_curve_node.h"
#include "fbx/animation/anim_stack.h"
#include "fbx/core/path_utils.h"
#include "platform/file_system.h"
#include "tests/fbx7/fbx7_helpers.h"
#include "tests/support/hostile_take_files.h"

using namespace fbx;
using namespace fbx7test;

namespace {

// The property in which GetReadOptions leaves the name of the current take.
constexpr const char kCurrent[] = "Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name";
// One second in the integer units that take times are stored in.
constexpr int64_t kSecond = 46186158000;

Record Times(const char* name, int64_t start, int64_t stop) {
    return Record{name, {Value::I64(start), Value::I64(stop)}};
}

// The block is set even without children, so a bare Take("B") is still written as a record with a
// block.
Record Take(const char* name, std::vector<Record> children = {}) {
    Record take{"Take", {Value::String(name)}, std::move(children)};
    take.childBlock = true;
    return take;
}

// The takes keep the order given here, which matters because the first one is the fallback for the
// current take.
Record Takes(const char* current, std::vector<Record> takes) {
    Record block{"Takes", {}, {{"Current", {Value::String(current)}}}};
    // The vector is this function's own copy, so moving out of it leaves the caller's takes as
    // they were.
    for (Record& t : takes)
        block.children.push_back(std::move(t));
    return block;
}

} // namespace

// The name in "Current" counts only if a take bears it. With the takes A and B, "B" is kept and an
// empty name gives "A"; with no takes at all the result is empty.
TEST(Fbx7Takes, TheCurrentTakeFallsBackToTheFirst) {
    struct Case {
        const char* current;
        std::vector<const char*> takes;
        const char* expected;
    };
    const Case cases[] = {
        {"B", {"A", "B"}, "B"},
        {"", {"A", "B"}, "A"},
        {"Missing", {"A"}, "A"},
        {"Missing", {}, ""},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            std::vector<Record> takes;
            for (const char* name : c.takes)
                takes.push_back(Take(name));
            Harness h;
            ASSERT_TRUE(h.Open(WriteFile({Takes(c.current, takes)}, encoding)));
            // Reading the options is enough to fill the take list and the current take; no
            // document is read in this test.
            ASSERT_TRUE(h.reader->GetReadOptions(true));
            // The default "?" differs from every expected name, so a property that was never set
            // is not mistaken for an empty one.
            EXPECT_EQ(h.Settings().GetStringProp(kCurrent, "?"), c.expected)
                << c.current << " " << Name(encoding);
            ASSERT_EQ(h.reader->GetTakeInfo()->size(), c.takes.size());
        }
    // Without "Takes" there are no takes and no current take.
    Harness h;
    // The file holds some other record, so it is a readable file that merely lacks the section.
    ASSERT_TRUE(h.Open(WriteFile({Record{"Other", {Value::I32(0)}}}, Encoding::Binary)));
    // A name left from before must be overwritten: without this value, the check could not tell a
    // cleared property from an untouched one.
    h.Settings().SetStringProp(kCurrent, "stale");
    ASSERT_TRUE(h.reader->GetReadOptions(true));
    EXPECT_EQ(h.Settings().GetStringProp(kCurrent, "?"), "");
    EXPECT_TRUE(h.reader->GetTakeInfo()->empty());
}

TEST(Fbx7Takes, ATakeFileIsReadOnlyWhenItIsAnOrdinaryFileBesideTheMainFile) {
    // The comment and the stop time both differ from those of the main file, so each case shows
    // which of the two was read.
    const std::string takeContent = fbxtest::WriteAsciiFbx(
        {{"Comments", {Value::String("from the take file")}}, Times("LocalTime", 5, 6)});
    const std::string takeFile = fbxtest::WriteTempFile("fbx7_take_file.tak", takeContent);
    fbxtest::WriteTempFile("fbx7_takes/inner.tak", takeContent);
    const std::string folder = fbxtest::TempDir() + "fbx7_take_folder.tak";
    // The folder bears the name of a take file and does exist, so this case is refused for being a
    // folder and not for being absent.
    platform::MakeFolder(folder);
    // The test files' folder seen from inside it: "../<folder>/".
    const std::string tempFolder = FbxPathUtils::Clean(fbxtest::TempDir());
    // For a folder "/tmp/t/" this gives "../t/", a path that leaves the folder and comes straight
    // back to it.
    const std::string climbing = "../" + FbxPathUtils::GetFileName(tempFolder) + "/";
    // The last two members are the values expected after the read, either from the take file or
    // from the main file.
    struct Case {
        std::string fileName;
        const char* comments;
        int64_t stop;
    };
    // The climbing paths lead to a take file that exists, so only the rule about leaving the
    // folder can refuse them. The last one drops the leading "../" because its own prefix already
    // climbs out: "fbx7_takes/../../t/fbx7_take_file.tak". By contrast,
    // "fbx7_takes/../fbx7_take_file.tak" goes up only as far as the main file's folder and is
    // read.
    const std::vector<Case> cases = {
        {"fbx7_take_file.tak", "from the take file", 6},
        {"fbx7_no_such_take.tak", "in the main file", kSecond},
        {"fbx7_take_folder.tak", "in the main file", kSecond}, // a folder
        {"/dev/null", "in the main file", kSecond},            // a device, or a missing file
        {"", "in the main file", kSecond},
        {"fbx7_takes/inner.tak", "from the take file", 6}, // below the main file's folder
        {"fbx7_takes/../fbx7_take_file.tak", "from the take file", 6},
        // Files elsewhere are never opened, though they exist.
        {takeFile, "in the main file", kSecond}, // absolute
        {climbing + "fbx7_take_file.tak", "in the main file", kSecond},
        {"fbx7_takes/../../" + climbing.substr(3) + "fbx7_take_file.tak", "in the main file", kSecond},
    };
    for (Encoding encoding : kEncodings)
        for (const Case& c : cases) {
            // The take has its own comment and times beside the file name; these are what remains
            // when the take file is not used.
            Record take = Take("Take 001", {{"FileName", {Value::String(c.fileName)}},
                                            {"Comments", {Value::String("in the main file")}},
                                            Times("LocalTime", 0, kSecond),
                                            Times("ReferenceTime", 1, 2)});
            Harness h;
            ASSERT_TRUE(h.Open(WriteFile({Takes("Take 001", {take})}, encoding)));
            ASSERT_TRUE(h.reader->GetReadOptions(true));
            ASSERT_EQ(h.reader->GetTakeInfo()->size(), 1u);
            const FbxTakeInfo& info = *h.reader->GetTakeInfo()->front();
            // The name stays that of the main file in every case, even when the take file supplies
            // the comment and the times.
            EXPECT_EQ(info.mName, "Take 001");
            EXPECT_EQ(info.mImportName, "Take 001");
            EXPECT_EQ(info.mDescription, c.comments) << "\"" << c.fileName << "\" " << Name(encoding);
            EXPECT_EQ(info.mLocalTimeSpan.GetStop().Get(), c.stop);
            // A take file that cannot be read is no error.
            EXPECT_EQ(h.Status().GetCode(), 0) << c.fileName << ": " << h.Status().GetErrorString();
        }
}

// Takes are handed over only if they are still selected after the options were read and animation
// is imported at all.
TEST(Fbx7Takes, TheReadGivesTheSceneTheSelectedTakes) {
    for (Encoding encoding : kEncodings) {
        const std::string path = WriteFile(
            {Objects({Object("AnimationStack", 1, "A", ""), Object("AnimationStack", 2, "B", "")}),
             Takes("A", {Take("A", {{"Comments", {Value::String("first")}}}), Take("B"), Take("Unlisted")})},
            encoding);
        {
            Harness h;
            ASSERT_TRUE(h.Open(path));
            // This has to come before the selection is changed, as it creates the take infos that
            // the next line indexes.
            ASSERT_TRUE(h.reader->GetReadOptions(true));
            // The infos stand in file order, so index 1 is "B".
            h.Impl().takeInfos[1]->mSelect = false; // as the importer does for takes not wanted
            ASSERT_TRUE(h.reader->ReadDocument(h.scene)) << h.Status().GetErrorString();
            const FbxTakeInfo* a = h.scene->GetTakeInfo("A");
            ASSERT_NE(a, nullptr) << Name(encoding);
            EXPECT_EQ(a->mDescription, "first");
            // The stack "B" is in the file all the same; clearing the selection is what keeps its
            // take from the scene.
            EXPECT_EQ(h.scene->GetTakeInfo("B"), nullptr);
        }
        Harness h;
        // Set before the import. "A" is selected and has a stack, yet no take info arrives when
        // animation is off.
        h.Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|Animation", false);
        ASSERT_TRUE(h.Import(path));
        EXPECT_EQ(h.scene->GetTakeInfo("A"), nullptr) << Name(encoding);
    }
}

TEST(Fbx7Takes, CurveNodesLearnWhatTheyDriveWhenTheFileHasTakes) {
    for (Encoding encoding : kEncodings)
        for (bool withTakes : {true, false}) {
            // The nodes 2 and 3 are connected to the model's translation and rotation, while 4 is
            // connected to nothing and must keep no kind in either case.
            std::vector<Record> records = {
                Objects({Object("Model", 1, "node", "Null"), Object("AnimationCurveNode", 2, "T", ""),
                         Object("AnimationCurveNode", 3, "R", ""),
                         Object("AnimationCurveNode", 4, "free", "")}),
                Connections({OO(1, 0), OP(2, 1, "Lcl Translation"), OP(3, 1, "Lcl Rotation")})};
            // The objects and connections are the same in both runs, so the presence of this
            // section alone makes the difference.
            if (withTakes)
                records.push_back(Takes("Take 001", {Take("Take 001")}));
            Harness h;
            ASSERT_TRUE(h.Import(WriteFile(records, encoding))) << h.Status().GetErrorString();
            auto kind = [&h](int64_t id) {
                return FbxCast<FbxAnimCurveNode>(h.Object(id))->GetTransformKind();
            };
            const uint32_t none = FbxAnimCurveNode::eNoTransform;
            EXPECT_EQ(kind(2), withTakes ? uint32_t{FbxAnimCurveNode::eTranslation} : none) << Name(encoding);
            EXPECT_EQ(kind(3), withTakes ? uint32_t{FbxAnimCurveNode::eRotation} : none);
            EXPECT_EQ(kind(4), none);
        }
}

// With this many stacks, a lookup that loses or mixes up names would show as a missing "Take0" to
// "Take299".
TEST(Fbx7Takes, EachOfManyStacksTakesItsTake) {
    constexpr int kStacks = 300;
    for (Encoding encoding : kEncodings) {
        Harness h;
        ASSERT_TRUE(h.Import(WriteFile(fbxtest::hostile::Fbx7Stacks(kStacks), encoding)))
            << h.Status().GetErrorString();
        ASSERT_EQ(h.scene->GetSrcObjectCount<FbxAnimStack>(), kStacks) << Name(encoding);
        for (int i = 0; i < kStacks; ++i)
            EXPECT_NE(h.scene->GetTakeInfo("Take" + std::to_string(i)), nullptr)
                << i << " " << Name(encoding);
    }
    // Of two stacks of one name, the first is reset from the take.
    Harness h;
    // Both stacks match the one take by name, and its comment and time span go to the stack that
    // comes first in the file.
    ASSERT_TRUE(h.Import(WriteFile(
        {Objects({Object("AnimationStack", 1, "A", ""), Object("AnimationStack", 2, "A", "")}),
         Takes("A",
               {Take("A", {{"Comments", {Value::String("the take")}}, Times("LocalTime", 0, kSecond)})})},
        Encoding::Ascii)));
    const FbxAnimStack* first = FbxCast<FbxAnimStack>(h.Object(1));
    const FbxAnimStack* second = FbxCast<FbxAnimStack>(h.Object(2));
    // Both casts are checked before use, since an object that is absent or of another type gives
    // null.
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Description.Get<FbxString>(), "the take");
    EXPECT_EQ(first->GetLocalTimeSpan().GetStop().Get(), kSecond);
    // Still empty: the take is not applied a second time to the other stack of that name.
    EXPECT_EQ(second->Description.Get<FbxString>(), "");
}
