/*
 * Opens a 6.x FBX file through a legacy parser, by path or by stream, and while opening it can
 * scan ahead for global settings and object counts. Each open makes or reuses the parser, records
 * whether the open succeeded, and then runs the scans chosen by two flags. The count scan first
 * tallies the definitions in the main section, then reads the header summary, which leaves its
 * totals in the IO settings, and fills gaps in the tally from there. The getters answer from what
 * is stored in the reader, apart from the version, which needs a live parser. Closing destroys
 * that parser, so the version must be asked for before then.
 */
#include "fbx/readers/legacy/fbx6_reader.h"

#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/file_header_info.h"
#include "fbx/fileio/io_base.h"
#include "fbx/fileio/io_settings.h"
#include "fbx/fileio/status.h"
#include "fbx/readers/legacy/legacy_header.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/global_settings.h"

namespace fbx {

// The importer is kept as a plain pointer and consulted again at each open for its header info, so
// it has to outlive those calls. Without one the reader works with null settings.
FbxFormat6Reader::FbxFormat6Reader(FbxManager& manager, FbxIOBase* importer, int readerId, FbxStatus& status)
    : FbxReader(manager, readerId, status), importer_(importer) {
    SetIOSettings(importer ? importer->GetIOSettings() : nullptr);
}

FbxFormat6Reader::~FbxFormat6Reader() {
    typeCounts_.reset();
    // The test matters because FileClose without a parser would write a failure into the shared
    // status.
    if (parser_)
        FileClose();
    ReplaceSceneInfo(nullptr);
    takeInfos_.clear();
    templates_.DestroyTemplates();
    objectMap_.clear();
}

bool FbxFormat6Reader::GetVersion(int& major, int& minor, int& revision) {
    // The outputs are zeroed first, so a caller that ignores the answer still reads 0.0.0. A
    // section version of 0 also counts as failure.
    major = minor = revision = 0;
    if (!parser_)
        return false;
    const int version = parser_->ProjectGetSectionVersion(0);
    FbxIO::SplitVersionNumber(version, major, minor, revision);
    return version != 0;
}

bool FbxFormat6Reader::OpenedParser() {
    if (!parser_)
        parser_ = NewLegacyParser(GetStatus(), GetIOSettings());
    // Cleared before the attempt, so an open that fails after an earlier success does not leave
    // IsFileOpen answering true. The parser itself stays for the next try, until FileClose drops
    // it.
    fileOpen_ = false;
    return parser_ != nullptr;
}

bool FbxFormat6Reader::FileOpenWithFlags(const char* fileName, int flags) {
    // Both choices are members and stay in force for later opens, including those by stream. Flags
    // of 3 run both scans, 2 only the counts, and 0 turns off even the counts, which are on by
    // default.
    globalSettingsPrescan_ = (flags & eParseForGlobalSettings) != 0;
    countsPrescan_ = (flags & eParseForStatistics) != 0;
    return FileOpen(fileName);
}

bool FbxFormat6Reader::FileOpen(const char* fileName) {
    DefaultRenderResolution().Reset();
    if (!OpenedParser())
        return false;
    const std::string path = BindToCurrentDirectory(fileName);
    FbxIOFileHeaderInfo localHeader;
    FbxIOFileHeaderInfo* header = importer_ ? importer_->GetFileHeaderInfo() : nullptr;
    // KeepHeaderRenderResolution needs a header to read from, so a local one stands in when the
    // importer supplies none.
    if (!header)
        header = &localHeader;
    fileOpen_ = parser_->ProjectOpen(path.c_str(), this, false, false, header);
    if (!fileOpen_)
        return false;
    KeepHeaderRenderResolution(*this, *header);
    RunPrescans();
    return true;
}

bool FbxFormat6Reader::FileOpenStream(FbxFileBase* file) {
    if (!OpenedParser())
        return false;
    // Unlike the open by path, a stream open may pass a null header, and it does not carry over
    // the header's render resolution.
    fileOpen_ = parser_->ProjectOpenFile(file, this, false, false,
                                         importer_ ? importer_->GetFileHeaderInfo() : nullptr);
    if (!fileOpen_)
        return false;
    RunPrescans();
    return true;
}

bool FbxFormat6Reader::FileOpenStreamData(FbxStream* stream, void* streamData) {
    if (!OpenedParser())
        return false;
    fileOpen_ = parser_->ProjectOpenStream(stream, streamData, this, false, false,
                                           importer_ ? importer_->GetFileHeaderInfo() : nullptr);
    if (!fileOpen_)
        return false;
    RunPrescans();
    return true;
}

bool FbxFormat6Reader::FileClose() {
    if (!parser_) {
        GetStatus().SetCodeMessage(FbxStatus::eFailure, "File not opened");
        return false;
    }
    const bool closed = parser_->ProjectClose();
    // Dropped even if the close failed, which makes the next open build a new parser. Pointers
    // handed out by GetParser dangle from here on.
    parser_.reset();
    fileOpen_ = false;
    return closed;
}

bool FbxFormat6Reader::IsFileOpen() { return parser_ && fileOpen_; }

bool FbxFormat6Reader::GetReadOptions(bool /*parseFileAsNeeded*/) {
    // The header read of 6.x files joins with the 6.x read.
    return false;
}

bool FbxFormat6Reader::ReadDocument(FbxDocument* document) {
    if (!document) {
        GetStatus().SetCodeMessage(FbxStatus::eFailure, "Invalid document handle");
        return false;
    }
    // Reading the content of 6.x files joins here with the 6.x read.
    GetStatus().SetCode(FbxStatus::eFailure);
    return false;
}

bool FbxFormat6Reader::GetAxisInfo(FbxAxisSystem* axisSystem, FbxSystemUnit* systemUnit) {
    // Both outputs are required: with either one null, neither is written.
    if (!axisSystem || !systemUnit)
        return false;
    *axisSystem = axisSystem_;
    *systemUnit = systemUnit_;
    return true;
}

bool FbxFormat6Reader::GetStatistics(FbxIOObjectTypeCounts* counts) {
    if (!counts)
        return false;
    // No counts exist until a count scan has run. The caller's counts are then emptied rather than
    // left with old numbers.
    if (!typeCounts_) {
        counts->Clear();
        return false;
    }
    counts->Assign(*typeCounts_);
    return true;
}

bool FbxFormat6Reader::GetFrameRate(int& timeMode) {
    // Mode 0 stands for no known frame rate, and the caller's variable is left untouched.
    if (timeMode_ == 0)
        return false;
    timeMode = timeMode_;
    return true;
}

// ---------------------------------------------------------------------------
// Prescans at open

void FbxFormat6Reader::RunPrescans() {
    // The scans do not depend on each other, since each one opens and closes the main section
    // itself.
    if (globalSettingsPrescan_)
        PrescanGlobalSettings();
    if (countsPrescan_)
        PrescanDefinitionCounts();
}

void FbxFormat6Reader::PrescanGlobalSettings() {
    FbxIO& io = *parser_;
    if (!io.ProjectOpenMainSection())
        return;
    if (io.FieldReadBegin("Objects")) {
        // Every successful begin is matched by its own end, innermost first, and a failed begin
        // skips its end. The nesting of the ifs keeps that pairing on each path.
        if (io.FieldReadBlockBegin()) {
            FbxManager& manager = GetManager();
            FbxObject* settings = manager.CreateNewObjectFromClassId(manager.FindClass("FbxGlobalSettings"),
                                                                     "TempGlobalSettings");
            if (settings && io.FieldReadBegin("GlobalSettings")) {
                if (io.FieldReadBlockBegin()) {
                    io.FieldReadIByName("Version", 1000);
                    // The property block read into the settings, and the copy
                    // of their axis system, unit and time mode into this
                    // reader, join here with the property-block reader.
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            // A temporary object goes whether or not it was read.
            if (settings)
                settings->Destroy();
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    io.FieldReadResetPosition();
    io.ProjectCloseSection();
}

void FbxFormat6Reader::PrescanDefinitionCounts() {
    FbxIO& io = *parser_;
    // The counts describe the file of this open; a reopened reader counts anew.
    if (!typeCounts_)
        typeCounts_ = std::make_unique<FbxIOReaderObjectTypeCounts>();
    // Clearing keeps the object and drops the tallies, so two opens in a row do not add up.
    typeCounts_->Clear();
    if (io.ProjectOpenMainSection()) {
        if (io.FieldReadBegin("Definitions")) {
            if (io.FieldReadBlockBegin()) {
                io.FieldReadIByName("Version", 0);
                while (io.FieldReadBegin("ObjectType")) {
                    // The type name is a value of the record itself, so it is read before the
                    // block that holds the count is entered. A missing "Count" adds 0.
                    const std::string typeName = io.FieldReadS();
                    if (io.FieldReadBlockBegin()) {
                        typeCounts_->Add(typeName.c_str(), io.FieldReadIByName("Count", 0));
                        io.FieldReadBlockEnd();
                    }
                    io.FieldReadEnd();
                }
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        io.FieldReadResetPosition();
        io.ProjectCloseSection();
    }
    // This runs even when the main section could not be opened. Without a summary the tally from
    // "Definitions" stands alone.
    if (!ReadHeaderSummary())
        return;

    // The summary's totals travel through the IO settings, so without settings there is nothing to
    // merge.
    FbxIOSettings* settings = GetIOSettings();
    if (!settings)
        return;
    static const struct {
        const char* option;
        const char* typeName;
    } kSummaryCounts[] = {
        {legacy_options::kModelCount, "Model"},           {legacy_options::kDeviceCount, "Device"},
        {legacy_options::kCharacterCount, "Character"},   {legacy_options::kActorCount, "Actor"},
        {legacy_options::kConstraintCount, "Constraint"}, {legacy_options::kMediaCount, "Media"},
    };
    // GetAt answers false past the last entry, which ends the walk. A type listed with a count of
    // 0 is not treated as counted, so the summary may still supply it.
    auto counted = [this](const char* typeName) {
        std::string name;
        int count = 0;
        for (int i = 0; typeCounts_->GetAt(i, name, count); ++i)
            if (name == typeName && count > 0)
                return true;
        return false;
    };
    for (const auto& entry : kSummaryCounts) {
        const int count = settings->GetIntProp(entry.option, 0);
        if (count < 1)
            continue;
        // Summary totals only fill gaps. With 12 "Model" objects defined and a summary of 12
        // models and 3 characters, only "Character" 3 is added. Media may be defined under
        // "Video", and adding both would count them twice.
        const bool media = std::string(entry.typeName) == "Media";
        if (counted(entry.typeName) || (media && counted("Video")))
            continue;
        typeCounts_->Add(entry.typeName, count);
    }
}

bool FbxFormat6Reader::ReadHeaderSummary() {
    FbxIO& io = *parser_;
    bool found = false;
    // Walks from the last section down, so with three sections the order is 2, 1, 0. The section
    // holding the summary stays open when the loop ends, and each return below has to close it.
    for (int section = io.ProjectGetExtensionSectionCount() - 1; section >= 0 && !found; --section) {
        if (!io.ProjectOpenExtensionSection(section))
            continue;
        found = io.FieldReadBegin("Summary");
        if (!found)
            io.ProjectCloseSection();
    }
    if (!found)
        return false;
    if (!io.FieldReadBlockBegin()) {
        io.FieldReadEnd();
        io.ProjectCloseSection();
        // A summary without a block still counts as found, so the caller goes on to the merge.
        return true;
    }
    FbxIOSettings* settings = GetIOSettings();
    const int version = io.FieldReadIByName("Version", 100);
    const bool isTemplate = io.FieldReadBoolByName("Template", false);
    const bool passwordProtected = io.FieldReadBoolByName("PasswordProtection", false);
    if (settings) {
        settings->SetBoolProp(legacy_options::kTemplate, isTemplate);
        settings->SetBoolProp(legacy_options::kPasswordEnable, passwordProtected);
    }
    if (io.FieldReadBegin("ContentCount")) {
        if (io.FieldReadBlockBegin()) {
            static const struct {
                const char* field;
                const char* option;
            } kContent[] = {
                {"Model", legacy_options::kModelCount},           {"Device", legacy_options::kDeviceCount},
                {"Character", legacy_options::kCharacterCount},   {"Actor", legacy_options::kActorCount},
                {"Constraint", legacy_options::kConstraintCount}, {"Media", legacy_options::kMediaCount},
            };
            for (const auto& entry : kContent) {
                // A field that is absent is stored as 0, which overwrites a total left in the
                // settings by an earlier file.
                const int count = io.FieldReadIByName(entry.field, 0);
                if (settings)
                    settings->SetIntProp(entry.option, count);
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    // A summary without a "Version" reads as 100 and therefore skips the scene info.
    if (version >= 101)
        ReplaceSceneInfo(ReadHeaderSceneInfo());
    ReadLegacyTakeInfo(io, GetStatus(), settings, takeInfos_);
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    io.ProjectCloseSection();
    return true;
}

FbxDocumentInfo* FbxFormat6Reader::ReadHeaderSceneInfo() {
    FbxIO& io = *parser_;
    if (!io.FieldReadBegin("SceneInfo"))
        return nullptr;
    FbxDocumentInfo* info = nullptr;
    if (io.FieldReadBlockBegin()) {
        // Null comes back for a missing field, a missing block or another type alike, and the
        // caller then drops the info it held.
        info = ReadSceneInfo(io.FieldReadSByName("Type", ""));
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    return info;
}

FbxDocumentInfo* FbxFormat6Reader::ReadSceneInfo(const std::string& type) {
    // Checked before creation, so other types leave no unused object in the manager.
    if (type != "UserData")
        return nullptr;
    FbxDocumentInfo* info = FbxDocumentInfo::Create(&GetManager(), "");
    if (!info)
        return nullptr;
    FbxIO& io = *parser_;
    io.FieldReadIByName("Version", 0);
    // The scene thumbnail is read with the thumbnail class.
    if (io.FieldReadBegin("MetaData")) {
        if (io.FieldReadBlockBegin()) {
            io.FieldReadIByName("Version", 0);
            // Fields missing from the block become empty strings. If "MetaData" itself is missing,
            // the new info is still returned, with its fields as created.
            info->mTitle = io.FieldReadSByName("Title", "");
            info->mSubject = io.FieldReadSByName("Subject", "");
            info->mAuthor = io.FieldReadSByName("Author", "");
            info->mKeywords = io.FieldReadSByName("Keywords", "");
            info->mRevision = io.FieldReadSByName("Revision", "");
            info->mComment = io.FieldReadSByName("Comment", "");
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    // The block's properties join here with the property-block reader.
    return info;
}

void FbxFormat6Reader::ReplaceSceneInfo(FbxDocumentInfo* info) {
    // The reader owns the held info and destroys it before taking the new one, so the pointer
    // already held must not be passed in again.
    if (sceneInfo_)
        sceneInfo_->Destroy();
    sceneInfo_ = info;
}

} // namespace fbx
