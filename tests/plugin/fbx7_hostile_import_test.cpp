// Hostile 7.x files along the whole import into the stand-in host: many
// external references, file paths and objects naming them, and many
// embedded files of one name. They resolve and land as a few of them do,
// and the import keeps pace with the file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cvapi/cv_api.h"
#include "fbx/core/emitter.h"
#include "fbx/core/manager.h"
#include "fbx/core/path_utils.h"
#include "fbx/fileio/embedded_media.h"
#include "fbx/import/import_events.h"
#include "fbx/scene/document.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"
#include "host/module/cvhost_document_api.h"
#include "platform/file_system.h"
#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"
#include "tests/fbx7/fbx7_helpers.h"
#include "tests/support/host_document.h"

using namespace fbx;
using namespace fbx7test;
using ondrel::OndrelPlugin;

namespace {

// One import into a new host document, with work of the test's own on the
// scene before and after the read.
bool ImportIntoHost(const std::string& path, const std::function<void(FbxManager&, FbxScene&)>& before,
                    const std::function<void(FbxScene&)>& after) {
    EXPECT_TRUE(ondrel::BindHostFunctions(CVHOST_MODULE_PATH));
    testsupport::HostDocument doc;
    const bool imported = OndrelPlugin::RunImport(
                              path.c_str(), doc, [&](const char* file, FbxManager& manager, FbxScene& scene) {
                                  before(manager, scene);
                                  const bool loaded = OndrelPlugin::LoadFbxFile(file, manager, scene);
                                  after(scene);
                                  return loaded;
                              }) == CV_TRUE;
    return imported;
}

class CountingListener : public FbxEventHandler {
public:
    explicit CountingListener(int& count) : count_(count) {}
    uint32_t GetHandlerEventType() const override { return FbxEventReferencedDocument::GetStaticTypeId(); }
    void FunctionCall(const FbxEventBase&) override { ++count_; }

private:
    int& count_;
};

Record Block(const char* name, std::vector<Value> values, std::vector<Record> children) {
    Record record{name, std::move(values), std::move(children)};
    record.childBlock = true;
    return record;
}

} // namespace

TEST(Fbx7HostileImport, ManyReferencesResolveAndAnnounceAsFewDo) {
    // References "R<i>" to the nodes "Cube<i>" of a document the manager
    // holds (the last ones to nodes it lacks), then a second "R0"; file paths
    // of that document and of others; and a node naming each reference.
    constexpr int kReferences = 3000;
    constexpr int kCubes = 1000;
    Record references = Block("References", {}, {});
    Record objects = Block("Objects", {}, {});
    auto reference = [](const std::string& name, const std::string& object) {
        return Block("Reference", {Value::String(name), Value::String("External")},
                     {R("Object", {Value::String(object)}), R("DocumentPath", {Value::String("Library")})});
    };
    for (int i = 0; i < kReferences; ++i) {
        const std::string n = std::to_string(i);
        references.children.push_back(reference("R" + n, (i < kCubes ? "Model::Cube" : "Model::Gone") + n));
        Record named = Object("Model", 100 + i, ("copy" + n).c_str(), "Null");
        named.values.push_back(Value::String("ReferenceTo"));
        named.values.push_back(Value::String("R" + n));
        objects.children.push_back(named);
    }
    references.children.push_back(reference("R0", "Model::Cube1"));
    for (int i = 0; i < kReferences; ++i)
        references.children.push_back(Block(
            "FilePathUrl", {Value::String("f" + std::to_string(i) + ".fbx")},
            {R("DocumentPath", {Value::String(i % 2 == 0 ? "Library" : "Elsewhere" + std::to_string(i))})}));
    const std::string path = WriteFile({references, objects}, Encoding::Binary);

    int announced = 0;
    std::vector<double> copied(kCubes, -1.0);
    ASSERT_TRUE(ImportIntoHost(
        path,
        [&](FbxManager& manager, FbxScene& scene) {
            scene.GetEmitter().AddListenerHandle(new CountingListener(announced));
            FbxDocument* library = FbxDocument::Create(&manager, "Library");
            for (int i = 0; i < kCubes; ++i) {
                FbxNode* cube = FbxNode::Create(&manager, ("Cube" + std::to_string(i)).c_str());
                cube->LclTranslation.Set(FbxDouble3(i, 0, 0));
                library->ConnectSrcObject(cube);
            }
        },
        [&](FbxScene& scene) {
            for (int i = 0; i < scene.GetSrcObjectCount<FbxNode>(); ++i) {
                const FbxNode* node = scene.GetSrcObject<FbxNode>(i);
                const std::string name = node->GetName();
                if (name.rfind("copy", 0) != 0)
                    continue;
                const int n = std::stoi(name.substr(4));
                if (n < kCubes)
                    copied[static_cast<size_t>(n)] = node->LclTranslation.Get<FbxDouble3>()[0];
            }
        }));
    EXPECT_EQ(announced, kReferences / 2);
    // Each copy comes from the node its reference names, "R0" from the first
    // record of that name.
    for (int i = 0; i < kCubes; ++i)
        ASSERT_EQ(copied[static_cast<size_t>(i)], double(i)) << i;
}

TEST(Fbx7HostileImport, ManyConsumersOfOneLongValueStopWithinTheFilesAllowance) {
    // A clip path of many parts and a consumer for each part: each rewrite
    // reads the whole value, so the rewrites stop once they have read what
    // the file may decode, leaving the later parts as they were.
    constexpr int kParts = 20000;
    std::string value;
    for (int i = 0; i < kParts; ++i)
        value += (i ? "|" : "") + std::string(12, 'p');
    Record consumers = Block("Consumers", {}, {});
    for (int i = 0; i < kParts; ++i)
        consumers.children.push_back(R("Consumer", {Value::I64(4), Value::String("Path"), Value::I32(i)}));
    const std::string path = WriteFile(
        {Objects({Object("Video", 4, "clip", "Clip",
                         {Properties70({P("Path", "KString", "XRefUrl", "", {Value::String(value)})})})}),
         Block("Embedding", {},
               {Block("File", {},
                      {R("Filename", {Value::String("picture.png")}),
                       Block("Content", {Value::I32(3)}, {R("BinaryData", {Value::Raw({'a', 'b', 'c'})})}),
                       consumers})})},
        Encoding::Binary);
    std::string rewritten;
    ASSERT_TRUE(ImportIntoHost(
        path, [](FbxManager&, FbxScene&) {},
        [&](FbxScene& scene) {
            for (int i = 0; i < scene.GetSrcObjectCount(); ++i)
                if (std::string(scene.GetSrcObject(i)->GetName()) == "clip")
                    rewritten = scene.GetSrcObject(i)->FindProperty("Path").Get<FbxString>();
        }));
    const std::string picture = FbxPathUtils::ChangeExtension(path, ".fbm") + "/picture.png";
    ASSERT_GT(rewritten.find('|'), 0u);
    EXPECT_EQ(FbxPathUtils::Clean(rewritten.substr(0, rewritten.find('|'))), FbxPathUtils::Clean(picture));
    EXPECT_EQ(rewritten.substr(rewritten.rfind('|') + 1), std::string(12, 'p'));
}

TEST(Fbx7HostileImport, ManyEmbeddedFilesOfOneNameLandInTheBoundedFolders) {
    // Files of one name, each of its own bytes; clips that consume the
    // first, the last one that fits and the first one that does not.
    constexpr int kFiles = kFbxMaxNumberedMediaFolders + 500;
    const int consumed[] = {0, kFbxMaxNumberedMediaFolders, kFbxMaxNumberedMediaFolders + 1};
    Record embedding = Block("Embedding", {}, {});
    Record objects = Block("Objects", {}, {});
    for (int c = 0; c < 3; ++c)
        objects.children.push_back(
            Object("Video", 10 + c, "clip", "Clip",
                   {Properties70({P("Path", "KString", "XRefUrl", "", {Value::String("old")})})}));
    for (int i = 0; i < kFiles; ++i) {
        const std::string bytes = "image " + std::to_string(i);
        std::vector<Record> file = {
            R("Filename", {Value::String("maps/texture.png")}),
            Block("Content", {Value::I32(static_cast<int32_t>(bytes.size()))},
                  {R("BinaryData", {Value::Raw(std::vector<uint8_t>(bytes.begin(), bytes.end()))})})};
        for (int c = 0; c < 3; ++c)
            if (consumed[c] == i)
                file.push_back(
                    Block("Consumers", {},
                          {R("Consumer", {Value::I64(10 + c), Value::String("Path"), Value::I32(0)})}));
        embedding.children.push_back(Block("File", {}, std::move(file)));
    }
    const std::string path = WriteFile({objects, embedding}, Encoding::Binary);
    const std::string media = FbxPathUtils::ChangeExtension(path, ".fbm") + "/";

    for (int open = 0; open < 2; ++open) {
        std::vector<std::string> paths;
        ASSERT_TRUE(ImportIntoHost(
            path, [](FbxManager&, FbxScene&) {},
            [&](FbxScene& scene) {
                for (int i = 0; i < scene.GetSrcObjectCount(); ++i)
                    if (std::string(scene.GetSrcObject(i)->GetName()) == "clip")
                        paths.push_back(scene.GetSrcObject(i)->FindProperty("Path").Get<FbxString>());
            }));
        ASSERT_EQ(paths.size(), 3u);
        EXPECT_EQ(FbxPathUtils::Clean(paths[0]), FbxPathUtils::Clean(media + "texture.png")) << open;
        EXPECT_EQ(FbxPathUtils::Clean(paths[1]),
                  FbxPathUtils::Clean(media + std::to_string(kFbxMaxNumberedMediaFolders) + "/texture.png"))
            << open;
        EXPECT_EQ(paths[2], "old") << "no place is left for it";
        // The second import finds every file where the first wrote it.
        int folders = 0;
        for (int k = 1; k <= kFiles; ++k)
            folders += platform::IsFolder(media + std::to_string(k)) ? 1 : 0;
        EXPECT_EQ(folders, kFbxMaxNumberedMediaFolders) << open;
        EXPECT_EQ(Contents(media + "500/texture.png"), "image 500") << open;
    }
}
