/*
 * Opens a file and keeps what the open learned in one FbxFormat7ReaderImpl, from which the later
 * queries are answered. OpenIn passes a local header record to the container, which calls back
 * into the same state to read the scene information, and then runs the prescans that were asked
 * for. Axis, unit and frame rate come from the temporary global settings, so they tell about the
 * file only after that prescan. The implementation's helpers here handle block entry, progress and
 * import options for the section readers.
 */
#include "fbx/readers/fbx7/fbx7_reader.h"

#include <algorithm>

#include "fbx/core/manager.h"
#include "fbx/core/path_utils.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/field_instance.h"
#include "fbx/import/io_base.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"
#include "fbx/scene/document.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/global_settings.h"
#include "fbx/scene/scene.h"

namespace fbx {

// ---------------------------------------------------------------------------
// Working state

FbxFormat7ReaderImpl::FbxFormat7ReaderImpl(FbxManager& manager_, FbxIOBase* importer_,
                                           FbxFormat7Reader& reader_, FbxStatus& status_)
    : manager(manager_), importer(importer_), reader(reader_), status(status_) {
    tempGlobalSettings = FbxGlobalSettings::Create(&manager, "TempGlobalSettings");
    // Stays null without an importer; the option helpers then answer with their defaults.
    settings = importer ? importer->GetIOSettings() : nullptr;
}

// The scene information objects are held by raw pointer and destroyed here, so code that hands one
// to a document has to clear the field first.
FbxFormat7ReaderImpl::~FbxFormat7ReaderImpl() {
    typeCounts.reset();
    if (tempGlobalSettings)
        tempGlobalSettings->Destroy();
    if (sceneInfo)
        sceneInfo->Destroy();
    takeInfos.clear();
    ClearTemplates();
    if (headerSceneInfo)
        headerSceneInfo->Destroy();
}

bool FbxFormat7ReaderImpl::EnterBlock() {
    FbxIO& io = IO();
    const FbxIOFieldInstance* record = io.FieldReadGetInstance();
    // Noted before the attempt to enter, so that a failure can be told apart: a nonzero child
    // position means a block was there and counts as damage, a zero one means there was nothing to
    // enter. Callers call FieldReadBlockEnd only after true.
    const bool hasBlock = record != nullptr && record->GetChildPosition() != 0;
    if (io.FieldReadBlockBegin())
        return true;
    if (hasBlock)
        ++failedBlocks;
    return false;
}

void FbxFormat7ReaderImpl::ProgressStep(const char* text) {
    // Steps are paused from the start, so scene information read while the header is opened
    // reports nothing.
    if (progress && !progressPaused)
        progress->Update(1.0f, text);
}

bool FbxFormat7ReaderImpl::BoolOption(const char* path, bool defaultValue) const {
    return settings ? settings->GetBoolProp(path, defaultValue) : defaultValue;
}

bool FbxFormat7ReaderImpl::ExtractsEmbeddedData() const {
    // On by default, so a reader without settings extracts embedded files.
    return BoolOption("Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData", true);
}

std::string FbxFormat7ReaderImpl::MediaFolder(bool create) const {
    const FbxString parent =
        settings ? settings->GetStringProp("Import|IncludeGrp|EmbedTexture|EmbededMediaFolder", "")
                 : FbxString();
    // An unset option and absent settings both pass null, so the two cases ask for the same
    // folder.
    return IO().GetMediaDirectory(create, parent.empty() ? nullptr : parent.c_str());
}

// ---------------------------------------------------------------------------
// Header record

FbxFormat7HeaderInfo::~FbxFormat7HeaderInfo() { DestroyHeld(); }

void FbxFormat7HeaderInfo::Reset() {
    FbxIOFileHeaderInfo::Reset();
    DestroyHeld();
}

bool FbxFormat7HeaderInfo::ReadHeaderExtras(FbxIO* /*io*/) {
    // The container calls this while the extension block is current in the
    // reader's own parser, which the scene information reader uses.
    FbxDocumentInfo* info = impl_ ? impl_->ReadSceneInfo() : nullptr;
    // The old object goes even when the new read gave null, so the record does not keep
    // information from an earlier header. Missing scene information does not fail the header.
    DestroyHeld();
    held_ = info;
    return true;
}

// Nothing is destroyed here: the record now owns what was passed in, and the caller owns what
// comes back.
FbxDocumentInfo* FbxFormat7HeaderInfo::Exchange(FbxDocumentInfo* info) {
    FbxDocumentInfo* held = held_;
    held_ = info;
    return held;
}

void FbxFormat7HeaderInfo::DestroyHeld() {
    if (held_)
        held_->Destroy();
    // Cleared so that a second call, such as the destructor's after Reset, finds nothing to
    // destroy.
    held_ = nullptr;
}

// ---------------------------------------------------------------------------
// Reader

FbxFormat7Reader::FbxFormat7Reader(FbxManager& manager, FbxIOBase* importer, int readerId, FbxStatus& status)
    : FbxFormatReader(manager, importer, readerId, status),
      impl_(std::make_unique<FbxFormat7ReaderImpl>(manager, importer, *this, status)) {}

// The body runs before the members are destroyed, so impl_ still exists while the file is closed.
FbxFormat7Reader::~FbxFormat7Reader() {
    if (parser_)
        FileClose();
}

bool FbxFormat7Reader::OpenIn(FbxIO& io, const OpenSource& source) {
    FbxFormat7ReaderImpl& d = *impl_;
    io.SetFbx7Support(true);
    FbxFormat7HeaderInfo header(&d);
    // On failure the local record destroys any scene information it had read, and the reader keeps
    // what it held before.
    if (!OpenSourceIn(io, source, &header))
        return false;
    fileOpen_ = true;
    // The header's scene information comes to the reader; the one held
    // before goes with the local record.
    d.headerSceneInfo = header.Exchange(d.headerSceneInfo);

    if (globalSettingsPrescan_)
        d.PrescanGlobalSettings(d.tempGlobalSettings, true);
    if (countsPrescan_)
        d.PrescanDefinitionCounts();

    // The header record is local to this call, so its values are copied out before it goes;
    // without an importer there is nowhere to put them.
    if (FbxIOFileHeaderInfo* info = d.importer ? d.importer->GetFileHeaderInfo() : nullptr) {
        info->mDefaultRenderResolution = header.mDefaultRenderResolution;
        info->mCreationTimeStampPresent = header.mCreationTimeStampPresent;
        info->mCreationTimeStamp = header.mCreationTimeStamp;
        info->mCreator = header.mCreator;
        info->mFileVersion = header.mFileVersion;
    }
    return true;
}

void FbxFormat7Reader::ReadObjectProperties(FbxObject* object) {
    // Needs the reader's own parser; without one, or without an object, nothing happens.
    if (!object || !parser_)
        return;
    impl_->ProgressStep(object->GetName());
    impl_->ReadProperties70(object);
}

bool FbxFormat7Reader::GetAxisInfo(FbxAxisSystem* axisSystem, FbxSystemUnit* systemUnit) {
    // Checked up front so that either both outputs are written or neither is.
    if (!axisSystem || !systemUnit || !impl_->tempGlobalSettings)
        return false;
    *axisSystem = impl_->tempGlobalSettings->GetAxisSystem();
    *systemUnit = impl_->tempGlobalSettings->GetSystemUnit();
    return true;
}

bool FbxFormat7Reader::GetStatistics(FbxIOObjectTypeCounts* counts) {
    return FbxCopyPrescanCounts(impl_->typeCounts.get(), counts);
}

bool FbxFormat7Reader::GetFrameRate(int& timeMode) {
    timeMode = impl_->tempGlobalSettings ? static_cast<int>(impl_->tempGlobalSettings->GetTimeMode()) : 0;
    // Mode 0 counts as no known frame rate. The output is written even when the result is false.
    return timeMode != 0;
}

// The reader still owns the object, and a caller must not destroy it.
FbxDocumentInfo* FbxFormat7Reader::GetSceneInfo() { return impl_->sceneInfo; }

const FbxTakeInfoArray* FbxFormat7Reader::GetTakeInfo() { return &impl_->takeInfos; }

// The progress object is only borrowed: the destructor leaves it alone, so it has to outlive the
// steps reported to it.
void FbxFormat7Reader::SetProgress(FbxProgress* progress) { impl_->progress = progress; }

} // namespace fbx
