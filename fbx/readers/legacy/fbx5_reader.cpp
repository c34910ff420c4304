/*
 * Opens legacy files through a field parser that the reader owns, and settles which of the two
 * layouts that parser assumes. The three ways to open share one course: the default render
 * resolution is reset, a parser is made if there is none, the project is opened, and the header's
 * render resolution is kept on success. The version query and the layout rule ask that same
 * parser, so an open has to come before them. A successful close drops the parser, and the next
 * open makes a new one.
 */
#include "fbx/readers/legacy/fbx5_reader.h"

#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/file_header_info.h"
#include "fbx/fileio/io_base.h"
#include "fbx/fileio/status.h"
#include "fbx/readers/legacy/legacy_header.h"

namespace fbx {

FbxFormat5Reader::FbxFormat5Reader(FbxManager& manager, FbxIOBase* importer, int readerId, FbxStatus& status)
    : FbxReader(manager, readerId, status), importer_(importer) {
    SetIOSettings(importer ? importer->GetIOSettings() : nullptr);
}

FbxFormat5Reader::~FbxFormat5Reader() {
    // A call made in a destructor runs this class's own FileClose, whatever class derives from it.
    if (parser_)
        FileClose();
    takeInfos_.clear();
    objectNameMap_.clear();
}

bool FbxFormat5Reader::GetVersion(int& major, int& minor, int& revision) {
    major = minor = revision = 0;
    if (!parser_)
        return false;
    // A section version of 0 counts as no version: the result is then false.
    const int version = parser_->ProjectGetSectionVersion(0);
    FbxIO::SplitVersionNumber(version, major, minor, revision);
    return version != 0;
}

bool FbxFormat5Reader::OpenedParser() {
    if (!parser_)
        parser_ = NewLegacyParser(GetStatus(), GetIOSettings());
    // Cleared before every attempt, also when an earlier parser is reused, so an open that fails
    // cannot leave the state of the last file behind.
    fileOpen_ = false;
    return parser_ != nullptr;
}

bool FbxFormat5Reader::FileOpen(const char* fileName) {
    DefaultRenderResolution().Reset();
    if (!OpenedParser())
        return false;
    const std::string path = BindToCurrentDirectory(fileName);
    FbxIOFileHeaderInfo localHeader;
    // With an importer the parser fills the importer's own header, which outlives this call; the
    // local one only stands in when there is none.
    FbxIOFileHeaderInfo* header = importer_ ? importer_->GetFileHeaderInfo() : nullptr;
    if (!header)
        header = &localHeader;
    fileOpen_ = parser_->ProjectOpen(path.c_str(), this, false, false, header);
    if (fileOpen_)
        KeepHeaderRenderResolution(*this, *header);
    return fileOpen_;
}

bool FbxFormat5Reader::FileOpenStream(FbxFileBase* file) {
    DefaultRenderResolution().Reset();
    if (!OpenedParser())
        return false;
    FbxIOFileHeaderInfo header;
    fileOpen_ = parser_->ProjectOpenFile(file, this, false, false, &header);
    if (fileOpen_)
        KeepHeaderRenderResolution(*this, header);
    return fileOpen_;
}

bool FbxFormat5Reader::FileOpenStreamData(FbxStream* stream, void* streamData) {
    DefaultRenderResolution().Reset();
    if (!OpenedParser())
        return false;
    FbxIOFileHeaderInfo header;
    fileOpen_ = parser_->ProjectOpenStream(stream, streamData, this, false, false, &header);
    if (fileOpen_)
        KeepHeaderRenderResolution(*this, header);
    return fileOpen_;
}

bool FbxFormat5Reader::FileClose() {
    if (!parser_) {
        GetStatus().SetCode(FbxStatus::eFailure);
        return false;
    }
    // A failed close also leaves fileOpen_ as it was, so the close can be tried again.
    if (!parser_->ProjectClose())
        return false;
    parser_.reset();
    fileOpen_ = false;
    return true;
}

bool FbxFormat5Reader::IsFileOpen() { return parser_ && fileOpen_; }

bool FbxFormat5Reader::GetReadOptions(bool /*parseFileAsNeeded*/) {
    // The header read of 5.x files joins with the 5.x read.
    return false;
}

bool FbxFormat5Reader::ReadDocument(FbxDocument* document) {
    if (!document) {
        GetStatus().SetCodeMessage(FbxStatus::eFailure, "Invalid document handle");
        return false;
    }
    // Reading the content of 5.x files joins here with the 5.x read.
    GetStatus().SetCode(FbxStatus::eFailure);
    return false;
}

bool FbxFormat5Reader::GetFrameRate(int& timeMode) {
    timeMode = 0;
    return false;
}

// For example, 4.0.0 and 5.7.9 are old and 5.8.1 and 6.0.0 are later whatever the sections hold;
// hasDefinitions decides for 5.8.0 alone.
bool FbxFormat5Reader::UsesOldLayout(int major, int minor, int revision, bool hasDefinitions) {
    if (major < 5)
        return true;
    if (major > 5)
        return false;
    if (minor < 8)
        return true;
    return minor == 8 && revision == 0 && !hasDefinitions;
}

void FbxFormat5Reader::ApplyOldLayoutRule(bool mainSectionOpen) {
    if (!parser_)
        return;
    int major = 0, minor = 0, revision = 0;
    GetVersion(major, minor, revision);
    bool hasDefinitions = false;
    // Looking for the section may mean opening the main section, so it is done just for the one
    // version whose answer depends on it.
    if (major == 5 && minor == 8 && revision == 0) {
        if (mainSectionOpen) {
            hasDefinitions = parser_->FieldGetCount("Definitions") > 0;
        } else {
            if (!parser_->ProjectOpenMainSection())
                return;
            hasDefinitions = parser_->FieldGetCount("Definitions") > 0;
            // The section is closed again because the caller said it was not open, and finds the
            // parser that way afterwards.
            parser_->ProjectCloseSection();
        }
    }
    parser_->SetOldFormatFlag(UsesOldLayout(major, minor, revision, hasDefinitions));
}

} // namespace fbx
