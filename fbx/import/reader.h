#pragma once
// The base of every file reader. The importer talks to a reader only through
// this interface: open, ask what the open found, hand over a progress record
// and a media folder, read the header options, read the document. Failures go
// to the status record the reader was built with (the importer's). The base
// also keeps the default render resolution of the first header that has one,
// calls the loaded FBX plug-ins around a read, and reads a plug-in's
// parameters block.
#include <string>

#include "fbx/core/take_info.h"
#include "fbx/fileio/file_header_info.h"

namespace fbx {

class FbxAxisSystem;
class FbxDocument;
class FbxDocumentInfo;
class FbxFileBase;
class FbxIOObjectTypeCounts;
class FbxIOSettings;
class FbxManager;
class FbxObject;
class FbxProgress;
class FbxStatus;
class FbxStream;
class FbxSystemUnit;

class FbxReader {
public:
    // Bits of FileOpenWithFlags.
    enum EFileOpenFlags {
        eParseForGlobalSettings = 0x1, // prescan the global settings at open
        eParseForStatistics = 0x2,     // prescan the object type counts at open
    };

    FbxReader(FbxManager& manager, int readerId, FbxStatus& status);
    virtual ~FbxReader() = default;
    FbxReader(const FbxReader&) = delete;
    FbxReader& operator=(const FbxReader&) = delete;

    // The version of the open file; false (and all 0) when unknown.
    virtual bool GetVersion(int& major, int& minor, int& revision);
    // Opens on a file object the caller opened; the base copies a file
    // without a path on disk into a temporary file first.
    virtual bool FileOpenStream(FbxFileBase* file);
    virtual bool FileOpenWithFlags(const char* fileName, int /*flags*/) { return FileOpen(fileName); }
    virtual bool FileOpenStreamData(FbxStream* /*stream*/, void* /*streamData*/) { return false; }
    virtual bool FileOpen(const char* fileName) = 0;
    virtual bool FileClose() = 0;
    virtual bool IsFileOpen() = 0;
    // Reads the header options into the settings (counts, takes, current
    // take name, document information).
    virtual bool GetReadOptions(bool parseFileAsNeeded) = 0;
    virtual bool ReadDocument(FbxDocument* document) = 0;
    // Reads the current block's property values into the object.
    virtual void ReadObjectProperties(FbxObject* /*object*/) {}

    // What the open found.
    virtual bool GetAxisInfo(FbxAxisSystem* /*axisSystem*/, FbxSystemUnit* /*systemUnit*/) { return false; }
    virtual bool GetStatistics(FbxIOObjectTypeCounts* /*counts*/) { return false; }
    virtual bool GetFrameRate(int& timeMode) {
        timeMode = 0;
        return false;
    }
    virtual FbxDocumentInfo* GetSceneInfo() { return nullptr; }
    virtual const FbxTakeInfoArray* GetTakeInfo() { return nullptr; }
    // Copies the stored resolution when one is stored; the outputs stay
    // untouched otherwise.
    virtual bool GetDefaultRenderResolution(std::string& cameraName, std::string& resolutionMode,
                                            double& width, double& height);

    virtual FbxIOSettings* GetIOSettings() const { return settings_; }
    virtual void SetIOSettings(FbxIOSettings* settings) { settings_ = settings; }
    virtual void SetProgress(FbxProgress* /*progress*/) {}
    virtual void SetEmbeddingExtractionFolder(const char* /*folder*/) {}
    virtual bool SupportsStreams() const { return false; }
    // Looks for objects of the document that share a type and a name; each
    // such name is appended to the message once, after a line break and
    // four spaces. True when no two objects clash.
    virtual bool CheckNameClashes(FbxDocument* document, std::string& message);

    // Stores a resolution unless one is stored already: the first header wins.
    void SetDefaultRenderResolution(const char* cameraName, const char* resolutionMode, double width,
                                    double height);
    // Calls every loaded FBX plug-in's read-begin (read-end) with the document.
    void PluginsReadBegin(FbxDocument* document);
    void PluginsReadEnd(FbxDocument* document);
    // Hands the current block to the plug-in of that name and version as its
    // parameters, when it is loaded.
    void ReportMissingPlugin(const char* name, const char* version);

    FbxManager& GetManager() const { return manager_; }
    FbxStatus& GetStatus() const { return status_; }
    int GetReaderId() const { return readerId_; }

protected:
    FbxIODefaultRenderResolution& DefaultRenderResolution() { return renderResolution_; }

private:
    FbxStatus& status_;
    FbxManager& manager_;
    FbxIODefaultRenderResolution renderResolution_;
    int readerId_;
    FbxIOSettings* settings_ = nullptr;
};

} // namespace fbx
