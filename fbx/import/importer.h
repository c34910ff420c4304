#pragma once
// The object through which a file becomes a document. Initialize chooses a
// reader through the IO registry (by the file's name unless an id is given),
// opens the file with it and keeps what the open found: axis system, unit,
// time mode, object counts, version and the default render resolution.
// Import runs the reader over a document and gives the document the header's
// document information. Every failure is a false result with a code and a
// message in the status record, which the reader and its field parser share.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "fbx/core/system_unit.h"
#include "fbx/core/take_info.h"
#include "fbx/fileio/file_header_info.h"
#include "fbx/import/io_base.h"
#include "fbx/import/progress.h"
#include "fbx/import/reader.h"
#include "fbx/scene/axis_system.h"

namespace fbx {

class FbxDocument;
class FbxDocumentInfo;
class FbxIO;

class FbxImporter : public FbxIOBase {
    FBX_OBJECT_DECLARE(FbxImporter, FbxIOBase)

public:
    // Starts afresh (everything of an earlier file goes), takes the settings
    // (without any, a settings tree of its own), chooses the reader (a
    // negative id: by the file's name) and opens the file with it.
    virtual bool Initialize(const char* fileName, int readerId = -1, FbxIOSettings* settings = nullptr);
    // The same on a caller's stream, which the reader must support; a
    // negative id is the stream's own.
    virtual bool InitializeFromStream(FbxStream* stream, void* streamData, int readerId = -1,
                                      FbxIOSettings* settings = nullptr);

    // Reads the opened file (or opens it first) into the document. A
    // non-blocking import runs on a thread of its own and answers whether it
    // started; IsImporting tells when it is done and its result. Any import
    // first waits for a non-blocking one still running.
    bool Import(FbxDocument* document, bool nonBlocking = false);
    bool IsImporting(bool& importResult) const;

    // The version the reader found, or the reader choice when no reader
    // reads the file; 0.0.0 when none is known. Majors 1 to 4 read as 5.0.0.
    void GetFileVersion(int& major, int& minor, int& revision) const;

    FbxIOSettings* GetIOSettings() const override { return settings_; }
    void SetIOSettings(FbxIOSettings* settings) { settings_ = settings; }
    FbxIOFileHeaderInfo* GetFileHeaderInfo() const override { return headerInfo_.get(); }
    FbxFileBase* GetFile() const override { return file_; }
    FbxStream* GetStream() const override { return stream_; }
    void* GetStreamData() const override { return streamData_; }

    // Whether the chosen reader format is an FBX format.
    bool IsFBX() const;
    // Handed to the reader as the folder for embedded media, when not empty.
    void SetEmbeddingExtractionFolder(const char* folder) { embeddingFolder_ = folder ? folder : ""; }
    const std::string& GetEmbeddingExtractionFolder() const { return embeddingFolder_; }

    // Reads a document stored inside a file from a parser a reader holds open.
    bool ImportEmbeddedDocument(FbxDocument* document, FbxIO* parser);

    // What the header told: copies of its takes and the current take option.
    int GetTakeCount() const { return static_cast<int>(takeInfos_.size()); }
    FbxTakeInfo* GetTakeInfo(int index) const;
    const std::string& GetCurrentTakeName() const { return currentTakeName_; }
    // Its total is the sum of the object counts found at open.
    FbxProgress& GetProgress() { return progress_; }
    FbxReader* GetReader() const { return reader_.get(); }

protected:
    void Construct(const FbxObject* cloneSource) override;
    void Destruct(bool recursive) override;

private:
    enum class Source { Name, Stream };

    void Reset();
    void ResetReader();
    void WaitForImportThread();
    bool Open(Source source);
    bool InitializeFrom(Source source, const char* fileName, FbxStream* stream, void* streamData,
                        int readerId, FbxIOSettings* settings);
    bool InternalImport(FbxDocument* document);
    bool GuardedInternalImport(FbxDocument* document);
    bool GetImportOptions();
    void CollectTakesAndDocumentInfo();
    void DestroyDocumentInfo();
    void DestroyFile();
    void UseSettings(FbxIOSettings* settings);

    int readerId_ = -1;
    std::unique_ptr<FbxReader> reader_;
    std::string embeddingFolder_;
    bool parseForGlobalSettings_ = false;
    FbxAxisSystem axisSystem_;
    FbxSystemUnit systemUnit_;
    int timeMode_ = 0;
    bool parseForStatistics_ = true;
    FbxIOReaderObjectTypeCounts typeCounts_;
    std::thread importThread_;
    std::atomic<bool> importResult_{false};
    std::atomic<bool> importBusy_{false};
    FbxProgress progress_;
    FbxFileBase* file_ = nullptr; // owned
    FbxStream* stream_ = nullptr; // the caller's
    void* streamData_ = nullptr;  // the caller's
    FbxTakeInfoArray takeInfos_;
    FbxDocumentInfo* documentInfo_ = nullptr; // owned, made through the manager
    std::string currentTakeName_;
    int major_ = 0;
    int minor_ = 0;
    int revision_ = 0;
    std::unique_ptr<FbxIOFileHeaderInfo> headerInfo_;
    FbxIOSettings* settings_ = nullptr;
    bool settingsSupplied_ = true;
};

} // namespace fbx
