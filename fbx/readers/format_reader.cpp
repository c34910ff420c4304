/*
 * Runs the open and read sequences around the hooks that a derived reader fills in. The three open
 * calls meet in Open, which makes the parser if there is none and hands a source record to OpenIn;
 * OpenSourceIn turns that record into the matching parser call. Read goes through whatever parser
 * Io() answers, the caller's while a ParserScope holds it and otherwise parser_, so a read without
 * a borrowed parser needs an open first. FileClose drops the parser, and the next open makes a new
 * one.
 */
#include "fbx/readers/format_reader.h"

#include <algorithm>
#include <string>

#include "fbx/core/manager.h"
#include "fbx/core/path_utils.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/import/import_events.h"
#include "fbx/import/io_base.h"
#include "fbx/import/io_settings.h"
#include "fbx/import/progress.h"
#include "fbx/scene/document.h"
#include "fbx/scene/scene.h"

namespace fbx {

namespace {

constexpr char kCacheSizeOption[] = "Import|AdvOptGrp|Cache|CacheSize";
constexpr char kPasswordOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Password";

} // namespace

std::unique_ptr<FbxIO> FbxNewFieldParser(FbxStatus& status, const FbxIOSettings* settings) {
    auto io = std::make_unique<FbxIO>(status);
    const int cacheSize = settings ? settings->GetIntProp(kCacheSizeOption, 8) : 8;
    // A negative setting becomes 0 before the cast; -1 would otherwise turn into 4294967295.
    io->SetCacheSize(static_cast<uint32_t>(std::max(cacheSize, 0)));
    return io;
}

void FbxPrescanDefinitionCounts(FbxIO& io, std::unique_ptr<FbxIOReaderObjectTypeCounts>& counts) {
    // The counts describe the file of this open: a reopened reader counts anew.
    if (!counts)
        counts = std::make_unique<FbxIOReaderObjectTypeCounts>();
    // Emptied before the section is opened, so a file whose main section cannot be opened ends
    // with no counts instead of those of the file before.
    counts->Clear();
    if (!io.ProjectOpenMainSection())
        return;
    if (io.FieldReadBegin("Definitions")) {
        if (io.FieldReadBlockBegin()) {
            io.FieldReadIByName("Version", 0);
            while (io.FieldReadBegin("ObjectType")) {
                const std::string typeName = io.FieldReadS();
                // A type without a block adds nothing; a block without "Count" adds 0.
                if (io.FieldReadBlockBegin()) {
                    counts->Add(typeName.c_str(), io.FieldReadIByName("Count", 0));
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    // The prescan undoes its own moves, first the field position and then the open section. Read
    // opens the main section itself when the parser reports no current one.
    io.FieldReadResetPosition();
    io.ProjectCloseSection();
}

bool FbxCopyPrescanCounts(const FbxIOObjectTypeCounts* prescan, FbxIOObjectTypeCounts* counts) {
    if (!counts)
        return false;
    if (!prescan) {
        counts->Clear();
        return false;
    }
    counts->Assign(*prescan);
    return true;
}

FbxFormatReader::FbxFormatReader(FbxManager& manager, FbxIOBase* importer, int readerId, FbxStatus& status)
    : FbxReader(manager, readerId, status), importer_(importer) {
    // Without an importer the settings are null, and the cache size, the password and OptionOn use
    // their defaults.
    SetIOSettings(importer ? importer->GetIOSettings() : nullptr);
}

FbxFormatReader::~FbxFormatReader() = default;

bool FbxFormatReader::GetVersion(int& major, int& minor, int& revision) {
    major = minor = revision = 0;
    if (!parser_)
        return false;
    const int version = parser_->ProjectGetSectionVersion(0);
    FbxIO::SplitVersionNumber(version, major, minor, revision);
    // The parts are filled in either way; a version number of 0 is answered as false.
    return version != 0;
}

bool FbxFormatReader::FileOpenWithFlags(const char* fileName, int flags) {
    // Both flags are set before the open so that OpenIn can act on them. They stay set: a later
    // plain FileOpen runs with the same choice.
    globalSettingsPrescan_ = (flags & eParseForGlobalSettings) != 0;
    countsPrescan_ = (flags & eParseForStatistics) != 0;
    return FileOpen(fileName);
}

bool FbxFormatReader::FileOpen(const char* fileName) {
    return Open(Source::Name, fileName, nullptr, nullptr, nullptr);
}

bool FbxFormatReader::FileOpenStream(FbxFileBase* file) {
    return Open(Source::File, nullptr, file, nullptr, nullptr);
}

bool FbxFormatReader::FileOpenStreamData(FbxStream* stream, void* streamData) {
    return Open(Source::Stream, nullptr, nullptr, stream, streamData);
}

bool FbxFormatReader::Open(Source kind, const char* fileName, FbxFileBase* file, FbxStream* stream,
                           void* streamData) {
    fileOpen_ = false;
    // A second open without FileClose keeps the parser. The cache size is read only when a parser
    // is made, so a changed setting takes effect after a close.
    if (!parser_)
        parser_ = FbxNewFieldParser(GetStatus(), GetIOSettings());
    // The source record holds only a pointer into this string, valid until OpenIn returns; a hook
    // must not keep it.
    std::string path;
    if (kind == Source::Name)
        path = FbxPathUtils::Bind(FbxPathUtils::GetCurrentDirectory(), fileName ? fileName : "", true);
    return OpenIn(*parser_, OpenSource{kind, path.c_str(), file, stream, streamData});
}

bool FbxFormatReader::OpenSourceIn(FbxIO& io, const OpenSource& source, FbxIOFileHeaderInfo* header) {
    switch (source.kind) {
    case Source::Name:
        return io.ProjectOpen(source.path, this, false, false, header);
    case Source::File:
        return io.ProjectOpenFile(source.file, this, false, false, header);
    case Source::Stream:
        return io.ProjectOpenStream(source.stream, source.streamData, this, false, false, header);
    }
    return false;
}

bool FbxFormatReader::FileClose() {
    if (!parser_) {
        GetStatus().SetCodeMessage(FbxStatus::eFailure, "File not opened");
        return false;
    }
    const bool closed = parser_->ProjectClose();
    parser_.reset();
    fileOpen_ = false;
    return closed;
}

bool FbxFormatReader::IsFileOpen() { return parser_ && fileOpen_; }

bool FbxFormatReader::GetReadOptions(bool parseFileAsNeeded) {
    return ReadHeaderOptions(nullptr, parseFileAsNeeded);
}

bool FbxFormatReader::ReadDocument(FbxDocument* document) {
    if (!document) {
        GetStatus().SetCodeMessage(FbxStatus::eFailure, "Invalid document handle");
        return false;
    }
    // The process's numeric locale is left alone: other threads of the host
    // share it, and the field parser reads numbers without regard to it.
    const bool scene = FbxCast<FbxScene>(document) != nullptr;
    if (scene)
        PluginsReadBegin(document);
    const bool ok = Read(document, nullptr);
    // Also runs after a failed read, so the plug-ins' begin is matched by an end.
    if (scene)
        PluginsReadEnd(document);
    return ok;
}

void FbxFormatReader::SetEmbeddingExtractionFolder(const char* folder) {
    // The folder is kept in the parser alone: set before the first open or after a close, it is
    // dropped.
    if (parser_)
        parser_->SetEmbeddingExtractionFolder(folder);
}

bool FbxFormatReader::CheckPassword(const char* password) {
    // Io() dereferences the parser, so one must exist. Read calls this only once it has one.
    FbxIO& io = Io();
    return !io.IsPasswordProtected() || io.IsPasswordValid(password ? password : "");
}

bool FbxFormatReader::AcceptsDocument(FbxDocument* document) {
    if (document)
        return true;
    GetStatus().SetCodeMessage(FbxStatus::eFailure, "Invalid document handle");
    return false;
}

FbxManager& FbxFormatReader::ReadManager(FbxDocument* /*document*/) { return GetManager(); }

bool FbxFormatReader::Read(FbxDocument* document, FbxIO* parser) {
    if (!AcceptsDocument(document))
        return false;
    FbxManager& manager = ReadManager(document);
    const bool events = EmitsImportEvents();
    if (events)
        manager.EmitPluginsEvent(FbxEventPreImport(document));
    BeginRead(document);

    // Lives until Read returns, so the hooks reach a borrowed parser through Io() too. With a null
    // parser the one already active, if there is one, stays in force.
    ParserScope scope(*this, parser);
    const bool borrowed = parser != nullptr;
    bool ok = borrowed || OwnParserReady();
    // A parser that is not ready does not end the read here: PrepareDocument and EndRead still
    // run, with a null io for EndRead.
    if (!ok)
        GetStatus().SetCodeMessage(FbxStatus::eFailure, "File not opened");
    FbxIO* io = ok ? &Io() : nullptr;
    const FbxXRefManager* savedXRefs = nullptr;
    if (io) {
        savedXRefs = io->GetXRefManager();
        io->SetXRefManager(&manager.GetXRefManager());
        if (io->ProjectGetCurrentSection() < 0) {
            ok = io->ProjectOpenMainSection();
            if (ok)
                MainSectionOpened();
            else
                MainSectionFailed();
        } else if (!borrowed) {
            // The section was already open, so its fields are read from the start again. A
            // borrowed parser keeps its place, since the caller has positioned it.
            io->FieldReadResetPosition();
        }
        if (ok && !borrowed) {
            const FbxIOSettings* settings = GetIOSettings();
            const FbxString password = settings ? settings->GetStringProp(kPasswordOption, "") : FbxString();
            if (!CheckPassword(password.c_str())) {
                GetStatus().SetCodeMessage(FbxStatus::ePasswordError, "Wrong password");
                ok = false;
            }
        }
    }
    PrepareDocument(document);
    // A true ok implies that io is set, which makes the dereference valid.
    if (ok)
        ok = ReadSections(document, *io, borrowed);
    EndRead(document, io, ok);
    // Sent only after success, while the pre-import event goes out before anything is checked
    // beyond the document. A listener can therefore see the first without the second.
    if (ok && events)
        manager.EmitPluginsEvent(FbxEventPostImport(document));
    // Put back after EndRead, so that hook still works with the manager's media lookup; a borrowed
    // parser returns to its owner as it came.
    if (io)
        io->SetXRefManager(savedXRefs);
    return ok;
}

bool FbxFormatReaderState::OptionOn(const char* path, bool defaultValue) const {
    const FbxIOSettings* settings = GetIOSettings();
    return settings ? settings->GetBoolProp(path, defaultValue) : defaultValue;
}

} // namespace fbx
