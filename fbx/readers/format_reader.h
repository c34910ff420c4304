#pragma once
// The skeleton the 5.x, 6.x and 7.x readers share: the field parser a file
// is opened in, the version of the open file, and a Read that runs the
// steps every generation runs around its own sections (the document check,
// the import events, the media manager the parser resolves media with, the
// main section and the password). What a generation does its own way is a
// hook. A parser handed to Read or ReadHeaderOptions (an embedded document)
// stands in for the reader's own for that call and is never opened or
// closed here.
#include <memory>

#include "fbx/import/reader.h"

namespace fbx {

class FbxIO;
class FbxIOBase;
class FbxIOObjectTypeCounts;
class FbxIOReaderObjectTypeCounts;

// A field parser on the status, with the cache size of the settings.
std::unique_ptr<FbxIO> FbxNewFieldParser(FbxStatus& status, const FbxIOSettings* settings);
// Opens the main section, counts the "ObjectType" entries of its
// "Definitions" into `counts` (made when missing, emptied first) and closes
// the section again.
void FbxPrescanDefinitionCounts(FbxIO& io, std::unique_ptr<FbxIOReaderObjectTypeCounts>& counts);
// A reader's statistics: the counts of its last prescan into `counts`;
// false, with `counts` emptied, when it has none.
bool FbxCopyPrescanCounts(const FbxIOObjectTypeCounts* prescan, FbxIOObjectTypeCounts* counts);

class FbxFormatReader : public FbxReader {
public:
    // Takes the importer's settings; the importer may be null.
    FbxFormatReader(FbxManager& manager, FbxIOBase* importer, int readerId, FbxStatus& status);
    ~FbxFormatReader() override;

    // The version of section 0 of the open file.
    bool GetVersion(int& major, int& minor, int& revision) override;
    bool FileOpen(const char* fileName) override;
    bool FileOpenStream(FbxFileBase* file) override;
    bool FileOpenStreamData(FbxStream* stream, void* streamData) override;
    // Bit 0 asks for the global-settings prescan, bit 1 for the counts prescan.
    bool FileOpenWithFlags(const char* fileName, int flags) override;
    // Closes the file and deletes the parser, whatever the close answers.
    bool FileClose() override;
    // Whether a file is open: a failed open leaves none.
    bool IsFileOpen() override;
    bool GetReadOptions(bool parseFileAsNeeded) override;
    // Reads the open file into the document, between the plug-ins' read
    // begin and end when it is a scene. Numbers are read without regard to
    // the process's locale, which stays as it is.
    bool ReadDocument(FbxDocument* document) override;
    void SetEmbeddingExtractionFolder(const char* folder) override;
    bool SupportsStreams() const override { return true; }

    // The header options, take infos and scene info. `parser`, when given,
    // stands in for the reader's own.
    virtual bool ReadHeaderOptions(FbxIO* parser, bool parseFileAsNeeded) = 0;
    // A whole document; `parser`, when given, stands in for the reader's own
    // during the read. A failure stays in the status.
    virtual bool Read(FbxDocument* document, FbxIO* parser = nullptr);
    // True when the file has no password or `password` opens it.
    bool CheckPassword(const char* password);

    FbxIO* GetParser() const { return parser_.get(); }
    // The parser a call reads through: one handed in for the call, else the
    // reader's own.
    FbxIO& Io() const { return activeParser_ ? *activeParser_ : *parser_; }
    bool HasParser() const { return activeParser_ || parser_; }

protected:
    enum class Source { Name, File, Stream };
    struct OpenSource {
        Source kind;
        const char* path; // bound to the current folder
        FbxFileBase* file;
        FbxStream* stream;
        void* streamData;
    };
    // Opens the source in the parser with the header record given.
    bool OpenSourceIn(FbxIO& io, const OpenSource& source, FbxIOFileHeaderInfo* header);

    // --- Hooks of the open: the parser exists and no file counts as open.
    // Opens the source (through OpenSourceIn), sets fileOpen_, and runs the
    // generation's steps after a successful open.
    virtual bool OpenIn(FbxIO& io, const OpenSource& source) = 0;

    // --- Hooks of Read, in the order Read calls them.
    // Refuses a document the generation cannot read, with its message.
    virtual bool AcceptsDocument(FbxDocument* document);
    // The manager whose events and media manager the read uses.
    virtual FbxManager& ReadManager(FbxDocument* document);
    virtual bool EmitsImportEvents() const { return true; }
    // Forgets what an earlier read left (templates, object maps).
    virtual void BeginRead(FbxDocument* /*document*/) {}
    // Whether the reader's own parser can be read: it exists (and, for some
    // generations, its last open succeeded).
    virtual bool OwnParserReady() const { return parser_ != nullptr; }
    virtual void MainSectionOpened() {}
    virtual void MainSectionFailed() {}
    // Clears the document for the read; called whether or not the read can go on.
    virtual void PrepareDocument(FbxDocument* document) = 0;
    // The generation's sections, once the main section is open and the
    // password accepted.
    virtual bool ReadSections(FbxDocument* document, FbxIO& io, bool borrowed) = 0;
    // After the sections, or in their place when the read could not start;
    // `io` is null when there was no parser to read.
    virtual void EndRead(FbxDocument* /*document*/, FbxIO* /*io*/, bool /*ok*/) {}

    // RAII: stands a caller's parser in for the reader's own.
    class ParserScope {
    public:
        ParserScope(FbxFormatReader& reader, FbxIO* parser) : reader_(reader), saved_(reader.activeParser_) {
            if (parser)
                reader.activeParser_ = parser;
        }
        ~ParserScope() { reader_.activeParser_ = saved_; }
        ParserScope(const ParserScope&) = delete;
        ParserScope& operator=(const ParserScope&) = delete;

    private:
        FbxFormatReader& reader_;
        FbxIO* saved_;
    };

    FbxIOBase* importer_;
    std::unique_ptr<FbxIO> parser_;
    FbxIO* activeParser_ = nullptr;
    bool fileOpen_ = false;
    bool globalSettingsPrescan_ = false;
    bool countsPrescan_ = true;

private:
    bool Open(Source kind, const char* fileName, FbxFileBase* file, FbxStream* stream, void* streamData);
};

// The base of a generation's working state: what its section readers reach
// through the reader.
class FbxFormatReaderState {
public:
    explicit FbxFormatReaderState(FbxFormatReader& reader_) : reader(reader_) {}

    // The parser in use: one a caller passed for the current call, else the reader's own.
    FbxIO& Io() const { return reader.Io(); }
    FbxStatus& GetStatus() const { return reader.GetStatus(); }
    FbxManager& GetManager() const { return reader.GetManager(); }
    FbxIOSettings* GetIOSettings() const { return reader.GetIOSettings(); }
    // An import option of the reader's settings, the default without them.
    bool OptionOn(const char* path, bool defaultValue) const;

    FbxFormatReader& reader;
};

} // namespace fbx
