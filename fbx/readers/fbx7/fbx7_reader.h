#pragma once
// The reader of FBX files of major version 7. Opening a file reads its header
// and, when asked, prescans its global settings (axis system, unit, time
// mode) and the object counts of its "Definitions"; the header options pass
// lists its takes; reading a document walks the file's sections into it.
// All working state lives in FbxFormat7ReaderImpl.
#include <memory>

#include "fbx/fileio/file_header_info.h"
#include "fbx/import/reader.h"
#include "fbx/readers/format_reader.h"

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

class FbxFormat7Reader : public FbxFormatReader {
public:
    // Takes the importer's settings; the importer may be null.
    FbxFormat7Reader(FbxManager& manager, FbxIOBase* importer, int readerId, FbxStatus& status);
    ~FbxFormat7Reader() override;

    void ReadObjectProperties(FbxObject* object) override;
    bool GetAxisInfo(FbxAxisSystem* axisSystem, FbxSystemUnit* systemUnit) override;
    bool GetStatistics(FbxIOObjectTypeCounts* counts) override;
    bool GetFrameRate(int& timeMode) override;
    FbxDocumentInfo* GetSceneInfo() override;
    const FbxTakeInfoArray* GetTakeInfo() override;
    void SetProgress(FbxProgress* progress) override;

    bool ReadHeaderOptions(FbxIO* parser, bool parse) override;

    FbxFormat7ReaderImpl& GetImpl() const { return *impl_; }

private:
    bool OpenIn(FbxIO& io, const OpenSource& source) override;
    // A read needs an open that succeeded, and uses the document's manager.
    bool OwnParserReady() const override { return parser_ && fileOpen_; }
    FbxManager& ReadManager(FbxDocument* document) override;
    void BeginRead(FbxDocument* document) override;
    void MainSectionFailed() override;
    void PrepareDocument(FbxDocument* document) override;
    bool ReadSections(FbxDocument* document, FbxIO& io, bool borrowed) override;
    void EndRead(FbxDocument* document, FbxIO* io, bool ok) override;

    std::unique_ptr<FbxFormat7ReaderImpl> impl_;
};

} // namespace fbx
