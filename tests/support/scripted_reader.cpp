/*
 * Registers two test formats whose reader plays back a ReaderScript and writes down in it what it
 * was asked to do. RegisterScriptedReader keeps the script's address in a global, from which the
 * creation callback hands it to each new reader. The reader holds a reference, so most answers are
 * looked up at the time of the call and a test can change them between two calls. Takes and scene
 * information are the exception: they are built when the header options are read.
 */
#include "tests/support/scripted_reader.h"

#include <new>

#include "fbx/core/manager.h"
#include "fbx/core/status.h"
#include "fbx/import/io_base.h"
#include "fbx/import/io_plugin_registry.h"
#include "fbx/import/io_settings.h"
#include "fbx/import/progress.h"
#include "fbx/import/reader.h"
#include "fbx/scene/document_info.h"

namespace fbx::test {

namespace {

// The creation callback has no parameter for the script, so it passes through here. A second
// registration replaces it for readers made later, while existing ones keep the script they were
// built with.
ReaderScript* gScript = nullptr;

class ScriptedReader : public FbxReader {
public:
    ScriptedReader(FbxManager& manager, FbxIOBase& importer, int id, ReaderScript& script)
        : FbxReader(manager, id, importer.GetStatus()), script_(script) {
        SetIOSettings(importer.GetIOSettings());
        ++script_.created;
    }
    // The reader owns the document info made in GetReadOptions, so a pointer from GetSceneInfo is
    // good only while the reader lives.
    ~ScriptedReader() override {
        if (sceneInfo_)
            sceneInfo_->Destroy();
    }

    bool GetVersion(int& major, int& minor, int& revision) override {
        major = script_.major;
        minor = script_.minor;
        revision = script_.revision;
        return script_.versionKnown;
    }
    bool FileOpenWithFlags(const char* fileName, int flags) override {
        script_.openFlags = flags;
        return FileOpen(fileName);
    }
    bool FileOpenStreamData(FbxStream*, void*) override { return Open("(stream)"); }
    bool FileOpen(const char* fileName) override { return Open(fileName ? fileName : ""); }
    bool FileClose() override {
        open_ = false;
        return true;
    }
    bool IsFileOpen() override { return open_; }
    bool GetReadOptions(bool) override {
        // Counted before the result is looked at, so refused calls count too; a refused call
        // leaves takes, info and settings as they were.
        ++script_.readOptions;
        if (!script_.readOptionsResult)
            return false;
        takes_.clear();
        for (const std::string& name : script_.takeNames) {
            takes_.push_back(std::make_unique<FbxTakeInfo>());
            takes_.back()->mName = name;
        }
        // Made once: a second call rebuilds the takes but keeps this info, even if the script's
        // title has changed since.
        if (script_.sceneInfo && !sceneInfo_) {
            sceneInfo_ = FbxDocumentInfo::Create(&GetManager(), "header info");
            sceneInfo_->mTitle = script_.sceneTitle;
            sceneInfo_->EmbeddedUrl.Set<FbxString>(script_.sceneEmbeddedUrl);
        }
        if (GetIOSettings())
            GetIOSettings()->SetStringProp("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name",
                                           script_.currentTake);
        return true;
    }
    bool ReadDocument(FbxDocument*) override {
        ++script_.reads;
        // A scripted throw leaves the status untouched, while a scripted failure sets it. Either
        // way the read has been counted.
        if (script_.throwAtRead)
            throw std::bad_alloc();
        if (!script_.readResult)
            GetStatus().SetCodeMessage(FbxStatus::eFailure, "scripted read failure");
        return script_.readResult;
    }
    bool GetStatistics(FbxIOObjectTypeCounts* counts) override {
        counts->Clear();
        for (const auto& count : script_.counts)
            counts->Add(count.first.c_str(), count.second);
        return true;
    }
    FbxDocumentInfo* GetSceneInfo() override { return sceneInfo_; }
    const FbxTakeInfoArray* GetTakeInfo() override { return &takes_; }
    void SetProgress(FbxProgress* progress) override { script_.progress = progress; }
    void SetEmbeddingExtractionFolder(const char* folder) override { script_.embeddingFolder = folder; }
    bool SupportsStreams() const override { return script_.supportsStreams; }

private:
    bool Open(const std::string& name) {
        // Noted before the throw or failure below, so a test sees failed opens as well.
        ++script_.opens;
        script_.openedName = name;
        if (script_.throwAtOpen)
            throw std::bad_alloc();
        if (!script_.openResult) {
            GetStatus().SetCodeMessage(script_.openCode, "%s", script_.openMessage.c_str());
            return false;
        }
        if (script_.renderResolution)
            SetDefaultRenderResolution("Producer Perspective", "Fixed Resolution", 640, 480);
        open_ = true;
        return true;
    }

    ReaderScript& script_;
    bool open_ = false;
    FbxTakeInfoArray takes_;
    FbxDocumentInfo* sceneInfo_ = nullptr;
};

FbxReader* CreateScripted(FbxManager& manager, FbxIOBase& importer, int, int id) {
    return gScript ? new (std::nothrow) ScriptedReader(manager, importer, id, *gScript) : nullptr;
}

const void* ScriptedInfo(int query, int index) {
    static const char* const extensions[] = {"tst", "tsn", nullptr};
    static const char* const descriptions[] = {"Scripted (*.tst)", "Scripted other (*.tsn)", nullptr};
    static const uint8_t isFbx[] = {1, 0};
    // Index 0 gives the flag 1 for "tst" and index 1 the flag 0 for "tsn"; for other indexes the
    // flag pointer is null.
    return FbxReaderInfoAnswer(query, extensions, descriptions,
                               index >= 0 && index < 2 ? &isFbx[index] : nullptr);
}

} // namespace

ScriptedFormats RegisterScriptedReader(FbxManager& manager, ReaderScript& script) {
    gScript = &script;
    int first = -1, count = 0;
    manager.GetIOPluginRegistry()->RegisterReader(&CreateScripted, &ScriptedInfo, first, count);
    ScriptedFormats formats;
    // The second id is taken as the one after the first; with another count both stay -1.
    if (count == 2) {
        formats.fbxId = first;
        formats.otherId = first + 1;
    }
    return formats;
}

} // namespace fbx::test
