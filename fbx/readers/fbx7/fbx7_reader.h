#pragma once
// The reader of FBX files of major version 7. Opening a file reads its header
// and, when asked, prescans its global settings (axis system, unit, time
// mode) and the object counts of its "Definitions"; the header options pass
// lists its takes; reading a document walks the file's sections into it.
// All working state lives in FbxFormat7ReaderImpl.
#include <memory>

#include "fbx/fileio/file_header_info.h"
#include "fbx/import/reader.h"

namespace fbx {

class FbxFormat7ReaderImpl;
class FbxIO;
class FbxIOBase;

// The header record the reader hands to the container at open: it also
// reads the header extension's "SceneInfo" into a document information
// object that it holds until the reader takes it.
class FbxFormat7HeaderInfo : public FbxIOFileHeaderInfo {
public:
    explicit FbxFormat7HeaderInfo(FbxFormat7ReaderImpl* impl) : impl_(impl) {}
    ~FbxFormat7HeaderInfo() override;
    void Reset() override;
    bool ReadHeaderExtras(FbxIO* io) override;

    // Hands over the held information and takes `info` in its place.
    FbxDocumentInfo* Exchange(FbxDocumentInfo* info);

private:
    void DestroyHeld();

    FbxDocumentInfo* held_ = nullptr;
    FbxFormat7ReaderImpl* impl_;
};

class FbxFormat7Reader : public FbxReader {
public:
    // Takes the importer's settings; the importer may be null.
    FbxFormat7Reader(FbxManager& manager, FbxIOBase* importer, int readerId, FbxStatus& status);
    ~FbxFormat7Reader() override;

    // The version of section 0 of the open file.
    bool GetVersion(int& major, int& minor, int& revision) override;
    bool FileOpenStream(FbxFileBase* file) override;
    // Bit 0 asks for the global-settings prescan, bit 1 for the counts prescan.
    bool FileOpenWithFlags(const char* fileName, int flags) override;
    bool FileOpenStreamData(FbxStream* stream, void* streamData) override;
    bool FileOpen(const char* fileName) override;
    // Closes the file and deletes the parser, whatever the close answers.
    bool FileClose() override;
    bool IsFileOpen() override;
    bool GetReadOptions(bool parseFileAsNeeded) override;
    // Reads the open file into the document. Numbers are read without regard
    // to the process's locale, which stays as it is.
    bool ReadDocument(FbxDocument* document) override;
    void ReadObjectProperties(FbxObject* object) override;
    bool GetAxisInfo(FbxAxisSystem* axisSystem, FbxSystemUnit* systemUnit) override;
    bool GetStatistics(FbxIOObjectTypeCounts* counts) override;
    bool GetFrameRate(int& timeMode) override;
    FbxDocumentInfo* GetSceneInfo() override;
    const FbxTakeInfoArray* GetTakeInfo() override;
    void SetProgress(FbxProgress* progress) override;
    void SetEmbeddingExtractionFolder(const char* folder) override;
    bool SupportsStreams() const override { return true; }

    // With a parser given, it stands in for the reader's own for the call.
    virtual bool ReadHeaderOptions(FbxIO* parser, bool parse);
    virtual bool Read(FbxDocument* document, FbxIO* parser);

    FbxFormat7ReaderImpl& GetImpl() const { return *impl_; }

private:
    enum class Source { Name, File, Stream };
    bool Open(Source source, const char* path, FbxFileBase* file, FbxStream* stream, void* streamData);

    std::unique_ptr<FbxFormat7ReaderImpl> impl_;
};

} // namespace fbx
