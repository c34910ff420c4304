// The takes of every 6.x file of the corpus. Each file is read into a scene
// and its "Takes" section is walked again straight from the file: every
// selected take must have given one stack, and every channel that a take
// holds for an animated property of an object of the scene must sit in the
// property's curve node on the stack's first layer, with the default value,
// key count, key times and key values the file lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fbx/animation/kfcurve.h"
#include "fbx/core/ascii_case.h"
#include "fbx/core/file_utils.h"
#include "fbx/core/property_page.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/scene/node.h"
#include "fbx/scene/node_attribute.h"
#include "tests/fbx6/fbx6_take_files.h"
#include "tests/support/corpus_files.h"
#include "tests/support/status_text.h"

using namespace fbx;
using namespace fbx::test6;

namespace {

struct Tally {
    int files = 0;
    int takes = 0;
    int curveNodes = 0;
    int channels = 0;
    long keys = 0;
};

struct KFCurveDeleter {
    void operator()(KFCurve* curve) const { KFCurve::Destroy(curve); }
};

// One channel's curve as the file holds it, compared with the channel of
// the curve node: its value, and the keys of its first curve.
void CompareCurve(FbxIO& io, FbxAnimCurveNode& node, int channel, const std::string& where, Tally& tally) {
    const int keyCount = io.FieldReadIByName("KeyCount", 0);
    io.FieldReadResetPosition();
    const std::unique_ptr<KFCurve, KFCurveDeleter> listed(KFCurveCreateAndRetrieve(&io));
    if (!listed)
        return;
    ++tally.channels;
    EXPECT_EQ(node.GetChannelFloat(channel, -1.0f), listed->GetValue()) << where;
    EXPECT_EQ(listed->KeyGetCount(), keyCount) << where;
    const FbxAnimCurve* curve = node.GetCurve(channel);
    if (listed->KeyGetCount() == 0)
        return;
    ASSERT_NE(curve, nullptr) << where;
    ASSERT_EQ(curve->KeyGetCount(), listed->KeyGetCount()) << where;
    for (int k = 0; k < curve->KeyGetCount(); ++k) {
        EXPECT_EQ(curve->KeyGetTime(k), listed->KeyGetTime(k)) << where << " key " << k;
        EXPECT_EQ(curve->KeyGetValue(k), listed->KeyGetValue(k)) << where << " key " << k;
    }
    tally.keys += curve->KeyGetCount();
}

std::string ChannelName(FbxIO& io) {
    const char* name = io.FieldReadC();
    return name ? name : "";
}

// A channel of a property: a single curve, or one sub-channel per component.
void CompareChannel(FbxIO& io, FbxAnimCurveNode& node, const std::string& where, Tally& tally) {
    ++tally.curveNodes;
    const int count = node.GetChannelsCount();
    if (count == 1) {
        CompareCurve(io, node, 0, where, tally);
        return;
    }
    // A component given twice keeps what its last block says: such
    // components are left out.
    std::map<std::string, int> times;
    while (io.FieldReadBegin("Channel")) {
        ++times[ChannelName(io)];
        io.FieldReadEnd();
    }
    io.FieldReadResetPosition();
    while (io.FieldReadBegin("Channel")) {
        const std::string name = ChannelName(io);
        int channel = -1;
        for (int c = 0; c < count && channel < 0; ++c)
            if (FbxEqualsNoCase(node.GetChannelName(c).c_str(), name.c_str()))
                channel = c;
        if (channel >= 0 && times[name] == 1 && io.FieldReadBlockBegin()) {
            CompareCurve(io, node, channel, where + "/" + name, tally);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

FbxProperty FindChannelProperty(FbxObject* object, const std::string& name) {
    FbxProperty property = object->FindProperty(name, true);
    if (!property.IsValid())
        if (const FbxNode* node = FbxCast<FbxNode>(object))
            if (const FbxNodeAttribute* attribute = node->GetNodeAttribute())
                property = attribute->FindProperty(name, true);
    return property;
}

void CompareObjectChannels(FbxIO& io, FbxObject* object, FbxAnimLayer* layer, bool inTransform,
                           const std::string& where, Tally& tally) {
    while (io.FieldReadBegin("Channel")) {
        const std::string channel = ChannelName(io);
        if (io.FieldReadBlockBegin()) {
            if (channel == "Transform") {
                CompareObjectChannels(io, object, layer, true, where + "/Transform", tally);
            } else {
                std::string name = channel;
                if (inTransform && channel == "T")
                    name = "Lcl Translation";
                else if (inTransform && channel == "R")
                    name = "Lcl Rotation";
                else if (inTransform && channel == "S")
                    name = "Lcl Scaling";
                FbxProperty property = FindChannelProperty(object, name);
                // Channels of properties the object lacks, or that are not
                // animatable, are left out by the reader.
                if (property.IsValid() && property.GetFlag(FbxPropertyFlags::eAnimatable)) {
                    FbxAnimCurveNode* node = property.GetCurveNode(layer, false);
                    EXPECT_NE(node, nullptr) << where << "/" << channel;
                    if (node)
                        CompareChannel(io, *node, where + "/" + channel, tally);
                }
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// The take blocks of the file's "Takes" section compared with the scene.
void CompareTakes(const std::string& path, TakeRead& run, Tally& tally) {
    FbxStatus status;
    FbxIO io(status);
    ASSERT_TRUE(io.ProjectOpen(path.c_str()) && io.ProjectOpenMainSection()) << path;
    std::set<std::string> names;
    if (io.FieldReadBegin("Takes") && io.FieldReadBlockBegin()) {
        while (io.FieldReadBegin("Take")) {
            const std::string take = io.FieldReadS();
            names.insert(take);
            FbxAnimStack* stack = run.Stack(take.c_str());
            ASSERT_NE(stack, nullptr) << path << " take " << take;
            ++tally.takes;
            ASSERT_GE(stack->GetSrcObjectCount<FbxAnimLayer>(), 1) << path;
            FbxAnimLayer* layer = stack->GetSrcObject<FbxAnimLayer>(0);
            EXPECT_STREQ(layer->GetName(), "Layer0") << path;
            if (io.FieldReadBlockBegin()) {
                // A take kept in a file of its own is read from there.
                const bool ownFile =
                    io.FieldGetCount("FileName") > 0 &&
                    FbxFileUtils::Exist(io.GetFullFilePath(io.FieldReadSByName("FileName", "")));
                std::vector<std::string> fields;
                for (int i = 0; !ownFile && i < io.FieldGetNameCount(); ++i)
                    fields.emplace_back(io.FieldGetName(i));
                for (const std::string& field : fields)
                    while (io.FieldReadBegin(field.c_str())) {
                        const std::string fullName = io.FieldReadS();
                        FbxObject* object = run.Find(fullName);
                        // Viewer cameras leave the scene; switchers are matched apart.
                        if (object && fullName.find("Camera Switcher") == std::string::npos &&
                            io.FieldReadBlockBegin()) {
                            CompareObjectChannels(io, object, layer, false,
                                                  path + " " + take + " " + fullName, tally);
                            io.FieldReadBlockEnd();
                        }
                        io.FieldReadEnd();
                        if (::testing::Test::HasFatalFailure())
                            return;
                    }
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
    }
    EXPECT_EQ(run.StackCount(), static_cast<int>(names.size())) << path;
    io.ProjectClose();
}

} // namespace

TEST(Fbx6CorpusTakes, EveryTakeGivesAStackWhoseCurvesHoldTheFilesKeys) {
    Tally tally;
    for (const std::string& path : fbxtest::FbxPathsIn(std::string(ONDREL_CORPUS_DIR) + "/real")) {
        if (path.find("_fail") != std::string::npos)
            continue;
        TakeRead run;
        if (!run.Open(path))
            continue;
        int major = 0, minor = 0, revision = 0;
        if (!run.reader->GetVersion(major, minor, revision) || major != 6) {
            run.reader->FileClose();
            continue;
        }
        ASSERT_TRUE(run.ReadDocument()) << path << ": " << fbxtest::StatusText(run.importer->GetStatus());
        ++tally.files;
        CompareTakes(path, run, tally);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    std::printf("6.x takes: %d files, %d takes, %d curve nodes, %d channels, %ld keys\n", tally.files,
                tally.takes, tally.curveNodes, tally.channels, tally.keys);
    EXPECT_GT(tally.files, 100);
    EXPECT_GT(tally.takes, 50);
    EXPECT_GT(tally.keys, 1000);
}
