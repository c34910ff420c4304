#pragma once
// The reader of FBX files of major version 6. Opening a file can prescan it:
// its global settings (axis system, unit, time mode) and the object counts of
// its "Definitions" and header summary, which the importer turns into the
// progress total.
#include <map>
#include <memory>
#include <string>

#include "fbx/fileio/progress.h"
#include "fbx/fileio/reader.h"
#include "fbx/fileio/reader_class_resolution.h"
#include "fbx/scene/axis_system.h"
#include "fbx/scene/system_unit.h"

namespace fbx {

class FbxIO;
class FbxIOBase;

class FbxFormat6Reader : public FbxReader {
public:
    // Takes the importer's settings; the importer may be null.
    FbxFormat6Reader(FbxManager& manager, FbxIOBase* importer, int readerId, FbxStatus& status);
    ~FbxFormat6Reader() override;

    // The version of section 0 of the file.
    bool GetVersion(int& major, int& minor, int& revision) override;
    bool FileOpenStream(FbxFileBase* file) override;
    // Bit 0 asks for the global-settings prescan, bit 1 for the counts prescan.
    bool FileOpenWithFlags(const char* fileName, int flags) override;
    bool FileOpenStreamData(FbxStream* stream, void* streamData) override;
    bool FileOpen(const char* fileName) override;
    // Closes the file and destroys the parser, whatever the close answers.
    bool FileClose() override;
    // Whether a file is open: a failed open leaves none.
    bool IsFileOpen() override;
    bool GetReadOptions(bool parseFileAsNeeded) override;
    bool ReadDocument(FbxDocument* document) override;
    bool GetAxisInfo(FbxAxisSystem* axisSystem, FbxSystemUnit* systemUnit) override;
    // The counts of the last open's prescan.
    bool GetStatistics(FbxIOObjectTypeCounts* counts) override;
    bool GetFrameRate(int& timeMode) override;
    // The document information of the header summary, when it has one.
    FbxDocumentInfo* GetSceneInfo() override { return sceneInfo_; }
    const FbxTakeInfoArray* GetTakeInfo() override { return &takeInfos_; }
    void SetProgress(FbxProgress* progress) override { progress_ = progress; }
    bool SupportsStreams() const override { return true; }

    FbxIO* GetParser() const { return parser_.get(); }

private:
    bool OpenedParser();
    void RunPrescans();
    void PrescanGlobalSettings();
    void PrescanDefinitionCounts();
    // The "Summary" of the last extension section that has one; false when none has.
    bool ReadHeaderSummary();
    // A "SceneInfo" field of the current block, read when its "Type" is
    // "UserData"; null otherwise. The caller owns the result.
    FbxDocumentInfo* ReadHeaderSceneInfo();
    FbxDocumentInfo* ReadSceneInfo(const std::string& type);
    void ReplaceSceneInfo(FbxDocumentInfo* info);

    std::unique_ptr<FbxIO> parser_;
    bool fileOpen_ = false;
    FbxIOBase* importer_;
    // Objects under their full file names with type prefix ("Model::Cube").
    std::map<std::string, FbxObject*> objectMap_;
    bool globalSettingsPrescan_ = false;
    FbxAxisSystem axisSystem_;
    FbxSystemUnit systemUnit_;
    int timeMode_ = 0;
    bool countsPrescan_ = true;
    std::unique_ptr<FbxIOReaderObjectTypeCounts> typeCounts_;
    FbxTakeInfoArray takeInfos_;
    FbxDocumentInfo* sceneInfo_ = nullptr; // an object of the manager, destroyed with the reader
    FbxClassTemplateMap templates_;
    FbxProgress* progress_ = nullptr;
    bool progressSuspended_ = true;
};

} // namespace fbx
