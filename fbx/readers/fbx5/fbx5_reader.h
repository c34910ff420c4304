#pragma once
// The reader of FBX files whose major version is below 6: the 5.x generation
// and the older files that share its field syntax. Every FBX file passes
// through one as the first probe of the reader choice. A 5.x file is read in
// one of two layouts, the old one with its models at the top level of the
// main section, linked by name, the later one with "Definitions", "Objects"
// and "Connections" sections; the field parser's old-format flag tells which.
// All working state lives in FbxFormat5ReaderImpl.
#include <map>
#include <memory>
#include <string>

#include "fbx/import/reader.h"
#include "fbx/readers/format_reader.h"

namespace fbx {

class FbxFormat5ReaderImpl;
class FbxIO;
class FbxIOBase;

class FbxFormat5Reader : public FbxFormatReader {
public:
    // Takes the importer's settings; the importer may be null.
    FbxFormat5Reader(FbxManager& manager, FbxIOBase* importer, int readerId, FbxStatus& status);
    ~FbxFormat5Reader() override;

    // Closes the file; the parser stays when its close fails.
    bool FileClose() override;
    // Reads the open file into a scene; no import events and no plug-in
    // read begin or end.
    bool ReadDocument(FbxDocument* document) override;
    bool GetFrameRate(int& timeMode) override;
    FbxDocumentInfo* GetSceneInfo() override;
    const FbxTakeInfoArray* GetTakeInfo() override;

    // The header options, take infos and scene info: from the last
    // "Summary" of the extension sections, or (with parseFileAsNeeded) from
    // the main section's top level or the block a section already open is at.
    bool ReadHeaderOptions(FbxIO* parser, bool parseFileAsNeeded) override;
    // Read takes only a scene. It is true when the file could be read; a
    // take that could not be read is skipped and its failure left in the
    // status, with the rest of the scene kept.

    // The layout rule: the old layout for versions below 5.0.0, for 5.x with
    // a minor number below 8, and for exactly 5.8.0 without "Definitions" at
    // the top level of the main section; the later layout otherwise.
    static bool UsesOldLayout(int major, int minor, int revision, bool hasDefinitions);
    // Sets the parser's old-format flag by the rule. With the main section
    // open, "Definitions" is looked for at its current level; otherwise the
    // main section is opened for that (only 5.8.0 needs it) and closed
    // again, and the flag keeps its value when it cannot be opened.
    void ApplyOldLayoutRule(bool mainSectionOpen);

    // The mode names of 5.x layer elements: mapping none (0), reference
    // direct (0) and blend mode 0 for names outside the tables.
    static int MappingModeFromName(const std::string& name);
    static int ReferenceModeFromName(const std::string& name);
    static int BlendModeFromName(const std::string& name);

    // The objects of the last read under the names connections and takes use.
    const std::map<std::string, FbxObject*>& GetObjectMap() const;

    FbxFormat5ReaderImpl& GetImpl() const { return *impl_; }

private:
    bool OpenIn(FbxIO& io, const OpenSource& source) override;
    bool AcceptsDocument(FbxDocument* document) override;
    bool EmitsImportEvents() const override { return false; }
    void BeginRead(FbxDocument* document) override;
    void MainSectionOpened() override { ApplyOldLayoutRule(true); }
    void PrepareDocument(FbxDocument* document) override;
    bool ReadSections(FbxDocument* document, FbxIO& io, bool borrowed) override;

    std::unique_ptr<FbxFormat5ReaderImpl> impl_;
};

} // namespace fbx
