/*
 * Opens 6.x files and collects what the importer can know before a document is read. OpenIn
 * records the file size and then runs the requested prescans, which leave axis system, unit, time
 * mode and object counts in the impl record; the getters answer from that record.
 * ReadHeaderOptions fills header settings and take infos from the header summary or, where
 * allowed, from the main section. The summary is also read by the count prescan, so either call
 * can replace the scene info held so far.
 */
#include "fbx/readers/fbx6/fbx6_reader.h"

#include <cstdio>

#include "fbx/core/fbx_object.h"
#include "fbx/core/manager.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/file_base.h"
#include "fbx/fileio/file_header_info.h"
#include "fbx/import/io_base.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx6/fbx6_reader_impl.h"
#include "fbx/readers/legacy_shared/legacy_header.h"
#include "fbx/readers/legacy_shared/legacy_summary.h"
#include "fbx/scene/document.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/global_settings.h"
#include "platform/file_system.h"

namespace fbx {

namespace {

// Returns 0 alike for an empty file, one that cannot be opened and one whose size cannot be found.
// A true result from SeekFile is taken as success, unlike fseek, which returns 0 then.
uint64_t SizeOfFile(const std::string& path) {
    FILE* file = platform::OpenFile(path, "rb");
    if (!file)
        return 0;
    int64_t size = 0;
    if (platform::SeekFile(file, 0, SEEK_END))
        size = platform::TellFile(file);
    std::fclose(file);
    // A negative size must not reach the cast: -1 would become the largest 64-bit value and pass
    // as a huge file.
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Working state

FbxFormat6ReaderImpl::FbxFormat6ReaderImpl(FbxFormat6Reader& reader) : FbxFormatReaderState(reader) {}

FbxFormat6ReaderImpl::~FbxFormat6ReaderImpl() {
    typeCounts.reset();
    // sceneInfo is a raw pointer, so the object has to be destroyed explicitly; replacing it with
    // null does that.
    ReplaceSceneInfo(nullptr);
    takeInfos.clear();
    templates.DestroyTemplates();
}

// ---------------------------------------------------------------------------
// Reader

FbxFormat6Reader::FbxFormat6Reader(FbxManager& manager, FbxIOBase* importer, int readerId, FbxStatus& status)
    : FbxFormatReader(manager, importer, readerId, status),
      impl_(std::make_unique<FbxFormat6ReaderImpl>(*this)) {}

FbxFormat6Reader::~FbxFormat6Reader() {
    // Members are destroyed only after this body, so impl_ still exists while the file closes.
    if (parser_)
        FileClose();
}

bool FbxFormat6Reader::OpenIn(FbxIO& io, const OpenSource& source) {
    // A file opened by name fills the importer's header record, or else one
    // of its own, and keeps the header's render resolution; on a caller's
    // file or stream the importer's record is filled when there is one.
    FbxIOFileHeaderInfo localHeader;
    FbxIOFileHeaderInfo* header = importer_ ? importer_->GetFileHeaderInfo() : nullptr;
    if (source.kind == Source::Name) {
        // Reset before the open, so that a failed open does not leave the resolution of an earlier
        // file.
        DefaultRenderResolution().Reset();
        if (!header)
            header = &localHeader;
    }
    fileOpen_ = OpenSourceIn(io, source, header);
    if (!fileOpen_)
        return false;
    FbxFormat6ReaderImpl& d = *impl_;
    switch (source.kind) {
    case Source::Name:
        // The size is taken through a second handle on the path, which leaves the parser's own
        // position alone.
        d.fileSize = SizeOfFile(io.GetFullPath());
        KeepHeaderRenderResolution(*this, *header);
        break;
    case Source::File: {
        const int64_t size = source.file ? source.file->GetSize() : 0;
        d.fileSize = size > 0 ? static_cast<uint64_t>(size) : 0;
        break;
    }
    case Source::Stream:
        d.fileSize = 0; // unknown: blobs are then bounded by their chunks
        break;
    }
    // The prescans return nothing, so a file without global settings or definitions still opens
    // successfully.
    if (globalSettingsPrescan_)
        d.PrescanGlobalSettings();
    if (countsPrescan_)
        d.PrescanDefinitionCounts();
    return true;
}

bool FbxFormat6Reader::GetAxisInfo(FbxAxisSystem* axisSystem, FbxSystemUnit* systemUnit) {
    // Success means only that both pointers were given; without a settings prescan the values are
    // those the record already held.
    if (!axisSystem || !systemUnit)
        return false;
    *axisSystem = impl_->axisSystem;
    *systemUnit = impl_->systemUnit;
    return true;
}

bool FbxFormat6Reader::GetStatistics(FbxIOObjectTypeCounts* counts) {
    return FbxCopyPrescanCounts(impl_->typeCounts.get(), counts);
}

bool FbxFormat6Reader::GetFrameRate(int& timeMode) {
    // 0 stands for no known time mode, and the caller's variable is then left as it was.
    if (impl_->timeMode == 0)
        return false;
    timeMode = impl_->timeMode;
    return true;
}

FbxDocumentInfo* FbxFormat6Reader::GetSceneInfo() { return impl_->sceneInfo; }

const FbxTakeInfoArray* FbxFormat6Reader::GetTakeInfo() { return &impl_->takeInfos; }

void FbxFormat6Reader::SetProgress(FbxProgress* progress) { impl_->progress = progress; }

const std::map<std::string, FbxObject*>& FbxFormat6Reader::GetObjectMap() const { return impl_->objectMap; }

// ---------------------------------------------------------------------------
// Prescans at open

void FbxFormat6ReaderImpl::PrescanGlobalSettings() {
    FbxIO& io = *reader.GetParser();
    if (!io.ProjectOpenMainSection())
        return;
    if (io.FieldReadBegin("Objects")) {
        if (io.FieldReadBlockBegin()) {
            FbxManager& manager = GetManager();
            FbxGlobalSettings* settings = FbxCast<FbxGlobalSettings>(
                manager.CreateNewObjectFromClassId(FbxGlobalSettings::ClassId, "TempGlobalSettings"));
            if (settings && io.FieldReadBegin("GlobalSettings")) {
                if (io.FieldReadBlockBegin()) {
                    io.FieldReadIByName("Version", 1000);
                    ReadPropertiesWithProgress(settings, io, true);
                    // The values are copied into the record here because the temporary settings
                    // object is destroyed below.
                    axisSystem = settings->GetAxisSystem();
                    systemUnit = settings->GetSystemUnit();
                    timeMode = static_cast<int>(settings->GetTimeMode());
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
    // Rewinds the section's fields before closing it, since the search for "Objects" has moved the
    // read position.
    io.FieldReadResetPosition();
    io.ProjectCloseSection();
}

void FbxFormat6ReaderImpl::PrescanDefinitionCounts() {
    // The definitions are counted first; the header summary then only fills in types they leave
    // out.
    FbxPrescanDefinitionCounts(*reader.GetParser(), typeCounts);
    if (!ReadHeaderSummary())
        return;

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
    // A type listed with a count of 0 is treated as not counted, so the summary may still supply
    // its number.
    auto counted = [this](const char* typeName) {
        std::string name;
        int count = 0;
        for (int i = 0; typeCounts->GetAt(i, name, count); ++i)
            if (name == typeName && count > 0)
                return true;
        return false;
    };
    for (const auto& entry : kSummaryCounts) {
        const int count = settings->GetIntProp(entry.option, 0);
        if (count < 1)
            continue;
        // Media objects may be counted in the definitions as "Video". With 3 "Video" there and a
        // summary media count of 3, adding "Media" would count the same clips twice.
        const bool media = std::string(entry.typeName) == "Media";
        if (counted(entry.typeName) || (media && counted("Video")))
            continue;
        typeCounts->Add(entry.typeName, count);
    }
}

bool FbxFormat6Reader::ReadHeaderOptions(FbxIO* parser, bool parseFileAsNeeded) {
    if (!parser && !parser_) {
        GetStatus().SetCodeMessage(FbxStatus::eFailure, "File not opened");
        return false;
    }
    ParserScope scope(*this, parser);
    FbxIO& io = Io();
    // What the summary search leaves in the status is dropped below, but a
    // failure recorded before this call stays.
    FbxStatus before;
    before.CopyFrom(GetStatus());
    // -1 means no section is open. Otherwise the caller has already positioned the parser, so the
    // header is read from the current section, which stays open, and the summary is not tried.
    if (io.ProjectGetCurrentSection() != -1) {
        if (!parseFileAsNeeded)
            return false;
        impl_->ReadHeaderInfo();
        return true;
    }
    if (impl_->ReadHeaderSummary())
        return true;
    if (!parseFileAsNeeded || !io.ProjectOpenMainSection())
        return false;
    impl_->ReadHeaderInfo();
    io.ProjectCloseSection();
    // Reached only when the main section replaced a failed summary; on the false returns above,
    // the status keeps what the summary search left.
    GetStatus().CopyFrom(before);
    return true;
}

void FbxFormat6ReaderImpl::ReadHeaderInfo() {
    FbxIO& io = Io();
    FbxIOSettings* settings = GetIOSettings();
    LegacyReadHeaderModels(io, settings);
    if (settings)
        settings->SetIntProp(legacy_options::kDeviceCount, io.FieldGetCount("Device"));
    ReadLegacyTakeInfo(io, GetStatus(), settings, takeInfos, &GetManager());
    // The reads above move through the section's fields; rewinding lets the next reader search
    // from the start.
    io.FieldReadResetPosition();
}

bool FbxFormat6ReaderImpl::ReadHeaderSummary() {
    // Runs as a callback from within the summary read. A null result also goes through
    // ReplaceSceneInfo, so it clears the scene info of an earlier read.
    const auto readSceneInfo = [this] { ReplaceSceneInfo(ReadHeaderSceneInfo()); };
    return LegacyReadSummary(Io(), GetIOSettings(), GetStatus(), takeInfos, readSceneInfo, &GetManager());
}

FbxDocumentInfo* FbxFormat6ReaderImpl::ReadHeaderSceneInfo() {
    return LegacyReadSceneInfoRecord(Io(), [this](const std::string& type) { return ReadSceneInfo(type); });
}

FbxDocumentInfo* FbxFormat6ReaderImpl::ReadSceneInfo(const std::string& type) {
    FbxIO& io = Io();
    FbxDocumentInfo* info = LegacyReadUserDataInfo(io, GetManager(), type);
    // The result of the property read is ignored: an info without a property block is still
    // returned with its user data.
    if (info)
        ReadPropertiesWithProgress(info, io, true);
    return info;
}

// Takes over the new object and destroys the old one, so pointers handed out earlier by
// GetSceneInfo become invalid. Passing the object already held would destroy it and keep a
// dangling pointer.
void FbxFormat6ReaderImpl::ReplaceSceneInfo(FbxDocumentInfo* info) {
    if (sceneInfo)
        sceneInfo->Destroy();
    sceneInfo = info;
}

} // namespace fbx
