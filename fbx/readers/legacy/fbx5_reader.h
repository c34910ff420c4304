#pragma once
// The reader of FBX files whose major version is below 6: the 5.x generation
// and the older files that share its field syntax. Every FBX file passes
// through one as the first probe of the reader choice. A 5.x file is read in
// one of two layouts, the old one with its models at the top level of the
// main section, the later one with "Definitions" and "Objects" sections; the
// field parser's old-format flag tells which.
#include <map>
#include <memory>
#include <string>

#include "fbx/fileio/reader.h"

namespace fbx {

class FbxIO;
class FbxIOBase;

class FbxFormat5Reader : public FbxReader {
public:
    // Takes the importer's settings; the importer may be null.
    FbxFormat5Reader(FbxManager& manager, FbxIOBase* importer, int readerId, FbxStatus& status);
    ~FbxFormat5Reader() override;

    // The version of section 0 of the file.
    bool GetVersion(int& major, int& minor, int& revision) override;
    bool FileOpenStream(FbxFileBase* file) override;
    bool FileOpenStreamData(FbxStream* stream, void* streamData) override;
    bool FileOpen(const char* fileName) override;
    // Closes the file; the parser stays when its close fails.
    bool FileClose() override;
    // Whether a file is open: a failed open leaves none.
    bool IsFileOpen() override;
    bool GetReadOptions(bool parseFileAsNeeded) override;
    bool ReadDocument(FbxDocument* document) override;
    bool GetFrameRate(int& timeMode) override;
    FbxDocumentInfo* GetSceneInfo() override { return nullptr; }
    const FbxTakeInfoArray* GetTakeInfo() override { return &takeInfos_; }
    bool SupportsStreams() const override { return true; }

    // The layout rule: the old layout for versions below 5.0.0, for 5.x with
    // a minor number below 8, and for exactly 5.8.0 without "Definitions" at
    // the top level of the main section; the later layout otherwise.
    static bool UsesOldLayout(int major, int minor, int revision, bool hasDefinitions);
    // Sets the parser's old-format flag by the rule. With the main section
    // open, "Definitions" is looked for at its current level; otherwise the
    // main section is opened for that (only 5.8.0 needs it) and closed
    // again, and the flag keeps its value when it cannot be opened.
    void ApplyOldLayoutRule(bool mainSectionOpen);

    FbxIO* GetParser() const { return parser_.get(); }

private:
    bool OpenedParser();

    std::unique_ptr<FbxIO> parser_;
    bool fileOpen_ = false;
    FbxIOBase* importer_;
    // Objects under the names connections and takes use.
    std::map<std::string, FbxObject*> objectNameMap_;
    FbxTakeInfoArray takeInfos_;
};

} // namespace fbx
