/*
 * Opens and closes a 5.x file, settles which of two layouts it has, reads its header and keeps the
 * tables that the section reads share. FbxFormat5Reader is the outer side; its working state is in
 * FbxFormat5ReaderImpl, which owns the scene info and holds the take list and the object map that
 * the getters expose. When no section is open yet, a header read tries the summary first and
 * parses the main section only if that fails and the caller allows it. Either way it sets the
 * old-format flag and the take list, on which the later document read depends.
 */
#include "fbx/readers/fbx5/fbx5_reader.h"

#include <algorithm>
#include <cstring>

#include "fbx/core/fbx_object.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/file_header_info.h"
#include "fbx/import/io_base.h"
#include "fbx/import/io_settings.h"
#include "fbx/readers/fbx5/fbx5_reader_impl.h"
#include "fbx/readers/legacy_shared/legacy_field_values.h"
#include "fbx/readers/legacy_shared/legacy_header.h"
#include "fbx/readers/legacy_shared/legacy_summary.h"
#include "fbx/scene/document.h"
#include "fbx/scene/document_info.h"
#include "fbx/scene/node.h"
#include "fbx/scene/scene.h"

namespace fbx {

// The vector is cleared before the field is looked for, so values of an earlier call never remain.
// A missing field and an empty one both give an empty vector; Fbx5HasField tells them apart.
void Fbx5ReadDoubleField(FbxIO& io, const char* name, std::vector<double>& out) {
    out.clear();
    if (!io.FieldReadBegin(name))
        return;
    LegacyReadDoubles(io, out);
    io.FieldReadEnd();
}

void Fbx5ReadIntField(FbxIO& io, const char* name, std::vector<int>& out) {
    out.clear();
    if (!io.FieldReadBegin(name))
        return;
    LegacyReadInts(io, out);
    io.FieldReadEnd();
}

bool Fbx5HasField(const FbxIO& io, const char* name) { return io.FieldGetCount(name) > 0; }

// ---------------------------------------------------------------------------
// Working state

FbxFormat5ReaderImpl::FbxFormat5ReaderImpl(FbxFormat5Reader& reader) : FbxFormatReaderState(reader) {}

// Destroys the scene info still held, so a pointer obtained from GetSceneInfo must not be used
// after the reader is gone.
FbxFormat5ReaderImpl::~FbxFormat5ReaderImpl() { ReplaceSceneInfo(nullptr); }

// ---------------------------------------------------------------------------
// Small shared steps

bool FbxFormat5ReaderImpl::OldLayout() const { return Io().GetOldFormatFlag(); }

// If "Cube" is entered for one node and then for another, both entries stay and FindName returns
// the second node.
void FbxFormat5ReaderImpl::EnterName(NameTable& table, const std::string& name, FbxNode* node) {
    // Before the entries of an equal name, so that a lookup finds the latest.
    table.emplace_hint(table.lower_bound(name), name, node);
}

FbxNode* FbxFormat5ReaderImpl::FindName(const NameTable& table, const std::string& name) {
    // lower_bound stops at the first key that is not less than the name, which may be a different
    // one: a search for "Cub" can stop at "Cube". The key therefore has to be compared before the
    // entry is used.
    const auto it = table.lower_bound(name);
    return it != table.end() && it->first == name ? it->second : nullptr;
}

// Here the first object of a name stays, the opposite of EnterName, because emplace does not
// replace an entry. Null objects are not entered, so a null from FindObject means the name is
// unknown.
void FbxFormat5ReaderImpl::EnterInObjectMap(const std::string& name, FbxObject* object) {
    if (object)
        objectNameMap.emplace(name, object);
}

FbxObject* FbxFormat5ReaderImpl::FindObject(const std::string& name) const {
    const auto it = objectNameMap.find(name);
    return it == objectNameMap.end() ? nullptr : it->second;
}

// Leaves out the object map, which BeginRead clears.
void FbxFormat5ReaderImpl::ClearTables() {
    nodeTable.clear();
    lookAtTable.clear();
    upVectorTable.clear();
    cameraTextureTable.clear();
}

// ---------------------------------------------------------------------------
// Reader

FbxFormat5Reader::FbxFormat5Reader(FbxManager& manager, FbxIOBase* importer, int readerId, FbxStatus& status)
    : FbxFormatReader(manager, importer, readerId, status),
      impl_(std::make_unique<FbxFormat5ReaderImpl>(*this)) {}

FbxFormat5Reader::~FbxFormat5Reader() {
    if (parser_)
        FileClose();
}

FbxDocumentInfo* FbxFormat5Reader::GetSceneInfo() { return impl_->sceneInfo; }

const FbxTakeInfoArray* FbxFormat5Reader::GetTakeInfo() { return &impl_->takeInfos; }

const std::map<std::string, FbxObject*>& FbxFormat5Reader::GetObjectMap() const {
    return impl_->objectNameMap;
}

// ---------------------------------------------------------------------------
// Opening and closing

bool FbxFormat5Reader::OpenIn(FbxIO& io, const OpenSource& source) {
    // Reset before the attempt, so that a failed open does not leave the resolution of an earlier
    // file.
    DefaultRenderResolution().Reset();
    // A file opened by name fills the importer's header record; one opened
    // on a caller's file or stream fills a record of its own.
    FbxIOFileHeaderInfo localHeader;
    FbxIOFileHeaderInfo* header =
        source.kind == Source::Name && importer_ ? importer_->GetFileHeaderInfo() : nullptr;
    // Also covers an open by name where there is no importer or it supplies no record, so the
    // header pointer is never null below.
    if (!header)
        header = &localHeader;
    fileOpen_ = OpenSourceIn(io, source, header);
    if (fileOpen_)
        KeepHeaderRenderResolution(*this, *header);
    return fileOpen_;
}

// If the project does not close, the parser and the open flag are kept and the call can be
// repeated. Closing with no parser is reported as a failure.
bool FbxFormat5Reader::FileClose() {
    if (!parser_) {
        GetStatus().SetCode(FbxStatus::eFailure);
        return false;
    }
    if (!parser_->ProjectClose())
        return false;
    parser_.reset();
    fileOpen_ = false;
    return true;
}

// The header read here yields no frame rate, so the caller gets mode 0 and false.
bool FbxFormat5Reader::GetFrameRate(int& timeMode) {
    timeMode = 0;
    return false;
}

bool FbxFormat5Reader::ReadDocument(FbxDocument* document) { return Read(document, nullptr); }

// ---------------------------------------------------------------------------
// The layout rule

bool FbxFormat5Reader::UsesOldLayout(int major, int minor, int revision, bool hasDefinitions) {
    // Versions 4.x and 5.7 are old; 5.8.1 and 6.0 are not. Only 5.8.0 exists in both layouts, and
    // there the "Definitions" section decides: with it the file is of the later layout, without it
    // of the old one.
    if (major < 5)
        return true;
    if (major > 5)
        return false;
    if (minor < 8)
        return true;
    return minor == 8 && revision == 0 && !hasDefinitions;
}

// The argument says whether the caller already has the main section open. If so it is used and
// left open; otherwise it is opened here for the check and closed again.
void FbxFormat5Reader::ApplyOldLayoutRule(bool mainSectionOpen) {
    if (!activeParser_ && !parser_)
        return;
    FbxIO& io = Io();
    int major = 0, minor = 0, revision = 0;
    FbxIO::SplitVersionNumber(io.ProjectGetSectionVersion(0), major, minor, revision);
    bool hasDefinitions = false;
    // Other versions are decided by their number alone, which spares them the opening of the main
    // section.
    if (major == 5 && minor == 8 && revision == 0) {
        if (mainSectionOpen) {
            hasDefinitions = io.FieldGetCount("Definitions") > 0;
        } else {
            // If the section cannot be opened the flag keeps its former value.
            if (!io.ProjectOpenMainSection())
                return;
            hasDefinitions = io.FieldGetCount("Definitions") > 0;
            io.ProjectCloseSection();
        }
    }
    io.SetOldFormatFlag(UsesOldLayout(major, minor, revision, hasDefinitions));
}

// ---------------------------------------------------------------------------
// The header

bool FbxFormat5Reader::ReadHeaderOptions(FbxIO* parser, bool parseFileAsNeeded) {
    if (!parser && !parser_) {
        GetStatus().SetCodeMessage(FbxStatus::eFailure, "File not opened");
        return false;
    }
    ParserScope scope(*this, parser);
    FbxIO& io = Io();
    // -1 means that no section is open. An open one belongs to the caller, so the header is read
    // in place and the section is neither closed nor checked for its layout.
    if (io.ProjectGetCurrentSection() != -1) {
        if (!parseFileAsNeeded)
            return false;
        impl_->ReadHeaderInfo();
        return true;
    }
    // What the summary search leaves in the status is its own; a failure
    // recorded before this call stays.
    FbxStatus before;
    before.CopyFrom(GetStatus());
    // The summary was found without opening the main section, hence false for the layout rule.
    if (impl_->ReadSummary()) {
        ApplyOldLayoutRule(false);
        return true;
    }
    if (!parseFileAsNeeded || !io.ProjectOpenMainSection())
        return false;
    // Has to come before ReadHeaderInfo and while the section is open, since the rule may need to
    // count its fields.
    ApplyOldLayoutRule(true);
    impl_->ReadHeaderInfo();
    io.ProjectCloseSection();
    // A parser opened for reading refuses to append a summary section: the
    // header read ends with the status it found.
    GetStatus().CopyFrom(before);
    return true;
}

bool FbxFormat5ReaderImpl::ReadSummary() {
    // Passed on as a callback, so the scene info is replaced only if the summary reader calls it.
    const auto readSceneInfo = [this] { ReplaceSceneInfo(ReadHeaderSceneInfo()); };
    return LegacyReadSummary(Io(), GetIOSettings(), GetStatus(), takeInfos, readSceneInfo, &GetManager());
}

// Needs the main section to be open. It counts things for the import settings and fills the take
// list and the scene info, but builds no scene objects.
void FbxFormat5ReaderImpl::ReadHeaderInfo() {
    FbxIO& io = Io();
    FbxIOSettings* settings = GetIOSettings();
    LegacyReadHeaderModels(io, settings);
    // The total over all groups: two groups with 2 and 3 constraints give 5.
    int constraints = 0;
    if (io.FieldReadBegin("Constraints")) {
        if (io.FieldReadBlockBegin()) {
            while (io.FieldReadBegin("Group")) {
                if (io.FieldReadBlockBegin()) {
                    constraints += io.FieldGetCount("Constraint");
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    int media = 0;
    if (io.FieldReadBegin("Media")) {
        if (io.FieldReadBlockBegin()) {
            if (io.FieldReadBegin("Video")) {
                if (io.FieldReadBlockBegin()) {
                    while (io.FieldReadBegin("Video")) {
                        if (io.FieldReadBlockBegin()) {
                            // Only entries of type "Clip" count as media; one without a type reads
                            // as an empty text and is left out.
                            if (std::string(io.FieldReadSByName("Type", "")) == "Clip")
                                ++media;
                            io.FieldReadBlockEnd();
                        }
                        io.FieldReadEnd();
                    }
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    // Without settings the counts are dropped, but the takes and the scene info below are still
    // read.
    if (settings) {
        settings->SetIntProp(legacy_options::kDeviceCount, io.FieldGetCount("Device"));
        settings->SetIntProp(legacy_options::kCharacterCount, io.FieldGetCount("CHARACTER"));
        settings->SetIntProp(legacy_options::kActorCount, io.FieldGetCount("ACTOR"));
        settings->SetIntProp(legacy_options::kConstraintCount, constraints);
        settings->SetIntProp(legacy_options::kMediaCount, media);
    }
    ReadLegacyTakeInfo(io, GetStatus(), settings, takeInfos, &GetManager());
    if (io.FieldReadBegin("SceneGenericPersistence")) {
        if (io.FieldReadBlockBegin()) {
            ReplaceSceneInfo(ReadHeaderSceneInfo());
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    // Puts the field position back to the start for whoever reads this section next.
    io.FieldReadResetPosition();
}

FbxDocumentInfo* FbxFormat5ReaderImpl::ReadHeaderSceneInfo() {
    return LegacyReadSceneInfoRecord(Io(), [this](const std::string& type) { return ReadSceneInfo(type); });
}

FbxDocumentInfo* FbxFormat5ReaderImpl::ReadSceneInfo(const std::string& type) {
    return LegacyReadUserDataInfo(Io(), GetManager(), type);
}

void FbxFormat5ReaderImpl::ReplaceSceneInfo(FbxDocumentInfo* info) {
    // The comparison keeps a record from being destroyed when it is handed in again. Otherwise the
    // old one is destroyed and the new one is owned from here on; null just releases the old one.
    if (sceneInfo && sceneInfo != info)
        sceneInfo->Destroy();
    sceneInfo = info;
}

} // namespace fbx
