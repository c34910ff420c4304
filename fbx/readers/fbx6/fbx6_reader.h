#pragma once
// The reader of FBX files of major version 6. Opening a file can prescan it:
// its global settings (axis system, unit, time mode) and the object counts of
// its "Definitions" and header summary, which the importer turns into the
// progress total. Reading a document walks the file's sections in a fixed
// order: document name, references, definitions with property templates,
// objects (created by type in the order of the definitions, entered in the
// object map under their full names), connections by name, takes, and the
// scene fix-ups. All working state lives in FbxFormat6ReaderImpl.
#include <map>
#include <memory>
#include <string>

#include "fbx/import/reader.h"
#include "fbx/readers/format_reader.h"

namespace fbx {

class FbxFormat6ReaderImpl;
class FbxIO;
class FbxIOBase;

class FbxFormat6Reader : public FbxFormatReader {
public:
    // Takes the importer's settings; the importer may be null.
    FbxFormat6Reader(FbxManager& manager, FbxIOBase* importer, int readerId, FbxStatus& status);
    ~FbxFormat6Reader() override;

    // The current block's property block into the object; entries of the
    // node attribute ('N') are left out.
    void ReadObjectProperties(FbxObject* object) override;
    bool GetAxisInfo(FbxAxisSystem* axisSystem, FbxSystemUnit* systemUnit) override;
    // The counts of the last open's prescan.
    bool GetStatistics(FbxIOObjectTypeCounts* counts) override;
    bool GetFrameRate(int& timeMode) override;
    // The document information of the header, when it has one.
    FbxDocumentInfo* GetSceneInfo() override;
    const FbxTakeInfoArray* GetTakeInfo() override;
    void SetProgress(FbxProgress* progress) override;

    // The header options, take infos and scene info: from the header
    // summary, or (with parseFileAsNeeded) from the main section's top
    // level. `parser`, when given, stands in for the reader's own.
    bool ReadHeaderOptions(FbxIO* parser, bool parseFileAsNeeded) override;
    // Read is true when every step that can fail succeeded.

    // A "Properties70" (preferred) or "Properties60" block of the current
    // block into the object; false when the block has neither. With
    // nodeAttributeEntries, entries flagged 'N' go to the node attribute of
    // a node; without, they are skipped.
    bool ReadProperties(FbxObject* object, FbxIO& io, bool nodeAttributeEntries);

    // The mapping-mode and blend-mode names of 6.x layer elements: mapping
    // mode 0 and blend mode 5 ("Normal") for names they do not know.
    static int ConvertMappingModeName(const char* name);
    static int ConvertBlendModeName(const char* name);

    // After the object section, on the open file: file names of textures
    // made clean and given a relative form, and cameras and lights that
    // name a clip by its media name given the clip's file.
    bool FixTextureFileNames(FbxDocument* document);

    // Objects of the last read under their full file names ("Model::Cube").
    const std::map<std::string, FbxObject*>& GetObjectMap() const;

    FbxFormat6ReaderImpl& GetImpl() const { return *impl_; }

private:
    // The skeleton's steps.
    bool OpenIn(FbxIO& io, const OpenSource& source) override;
    void BeginRead(FbxDocument* document) override;
    void PrepareDocument(FbxDocument* document) override;
    bool ReadSections(FbxDocument* document, FbxIO& io, bool borrowed) override;
    void EndRead(FbxDocument* document, FbxIO* io, bool ok) override;

    std::unique_ptr<FbxFormat6ReaderImpl> impl_;
};

} // namespace fbx
