/*
 * Opens an FBX file by name, file object or stream, and gives access to one of its sections at a
 * time. An open drops the state of the former file, attaches a stream and has the header read; a
 * refused header closes the stream again. ProjectOpenSection then makes a field list over the
 * section the current list, on which the field readers work, and ReleaseSection undoes that.
 * Decoded bytes and objects are charged against limits that last until the next reset. The state
 * lives in one FbxIOImpl, whose lists hold a plain pointer to the stream and so must go before it.
 */
#include "fbx/fileio/fbx_io.h"

#include <algorithm>
#include <cstdint>

#include "fbx/core/input_limits.h"
#include "fbx/core/path_utils.h"
#include "fbx/core/status.h"
#include "fbx/fileio/fbx_io_impl.h"
#include "fbx/fileio/file_base.h"
#include "fbx/fileio/file_header_info.h"

namespace fbx {

FbxIO::FbxIO(FbxStatus& status) : status_(status), impl_(new FbxIOImpl) { ProjectReset(); }

FbxIO::~FbxIO() { ProjectClose(); }

// Clears what belongs to one file. Settings of the owner stay: the cache size, the version 7 and
// old format flags, the reference manager and the stored reader, as do the decode threads.
// Afterwards there is no stream object at all, so code that runs outside an open has to test the
// pointer first.
void FbxIO::ProjectReset() {
    FbxIOImpl& d = *impl_;
    d.byteSwap = d.binary = d.encrypted = d.version2000OrLater = d.largeRecordHeaders = false;
    d.fileVersion = 7400;
    d.openMode = 0;
    d.fileSize = 0;
    // The order matters: releasing the section still touches the main list to rewind it, and the
    // lists point to the stream, so the stream is destroyed last.
    ReleaseSection();
    d.mainList.reset();
    d.stream.reset();
    d.folder.clear();
    d.fileName.clear();
    d.projectName.clear();
    d.fullPath.clear();
    d.scratchPath.clear();
    d.mediaFolder.clear();
    d.sectionStarts.clear();
    d.sectionVersions.clear();
    d.extractedNames.clear();
    d.extraction.Clear();
    d.asciiShared.Clear();
    d.decodeBudget.Reset();
    d.objectsCounted = false;
    d.countedObjects = 0;
    d.objectBytes = 0;
}

// Each open starts here. Unlike a bare ProjectReset it leaves a closed stream object behind, which
// is why the open methods can use the stream without a null test.
void FbxIO::ProjectResetStream() {
    FbxIOImpl& d = *impl_;
    if (d.stream && d.stream->IsOpen()) {
        // The section goes while the stream is still open, because an array batch may have decodes
        // pending on its blocks.
        ReleaseSection();
        (void)d.stream->Close(); // a file read from closes without loss
    }
    ProjectReset();
    d.stream.reset(new FbxIOStreamFilter(0, nullptr, FbxIOStreamFilter::eClosed, true));
}

// Hands out the stream's memory block only when both pointers are given and the stream is open;
// otherwise the caller's variables stay untouched, so they should be initialised beforehand.
bool FbxIO::ProjectClose(void** data, size_t* size) {
    FbxIOImpl& d = *impl_;
    if (d.stream && d.stream->IsOpen()) {
        ReleaseSection();
        if (data != nullptr && size != nullptr) {
            void* block = nullptr;
            size_t length = 0;
            // The block has to be fetched before Close, while the stream still has it.
            d.stream->GetMemory(block, length);
            *data = block;
            *size = length;
        }
        (void)d.stream->Close(); // a file read from closes without loss
    }
    // The decode threads end with the file they served.
    d.decodePool.reset();
    ProjectReset();
    return true;
}

// Prefers a project folder over the named file: when "scene.fbd/" exists beside "scene.fbx", its
// "Project.txt" is tried and then its "Project.bin", and "scene.fbx" itself is not opened.
bool FbxIO::ProjectOpen(const char* fileName, void* reader, bool checkCrc, bool openMainSection,
                        FbxIOFileHeaderInfo* headerInfo) {
    ProjectResetStream();
    FbxIOImpl& d = *impl_;
    d.fileName = fileName != nullptr ? fileName : "";
    d.reader = reader;
    // The file name must be set by now, since the folder is derived from it. The result is copied
    // because the returned pointer refers to a scratch string that the next side folder call
    // overwrites.
    const std::string projectFolder = GetProjectFolder(false);
    // Whether a file opened, IsOpen tells below.
    if (projectFolder.empty()) {
        (void)d.stream->Open(d.fileName.c_str(), FbxFileBase::eReadOnly, true, d.cacheSize);
        d.fullPath = d.fileName;
        d.folder = FbxPathUtils::GetFolderName(d.fullPath);
        d.projectName = FbxPathUtils::GetFileName(d.fullPath, true);
    } else {
        d.folder = projectFolder;
        d.projectName = "Project";
        d.fullPath = FbxPathUtils::Bind(d.folder, d.projectName, true);
        std::string tried = d.fullPath + ".txt";
        if (!d.stream->Open(tried.c_str(), FbxFileBase::eReadOnly, true, d.cacheSize)) {
            tried = d.fullPath + ".bin";
            (void)d.stream->Open(tried.c_str(), FbxFileBase::eReadOnly, true, d.cacheSize);
        }
        // Holds the last name tried, so after two failures the message below names the ".bin"
        // file.
        d.fullPath = tried;
    }
    d.openMode = 0;
    if (!d.stream->IsOpen()) {
        status_.SetFailedCheck("file does not open", 0, nullptr, 0);
        status_.SetCodeMessage(FbxStatus::eFailure, "Unable to open file %s", d.fullPath.c_str());
        return false;
    }
    return ProjectOpenHeaderOrClose(true, checkCrc, openMainSection, headerInfo);
}

// Reads from a file object that the caller has already opened. Its mode decides the open mode: 0
// for reading, 1 for writing or appending, 2 for both. A null file counts as mode eNone and is
// refused.
bool FbxIO::ProjectOpenFile(FbxFileBase* file, void* reader, bool checkCrc, bool openMainSection,
                            FbxIOFileHeaderInfo* headerInfo) {
    ProjectResetStream();
    FbxIOImpl& d = *impl_;
    d.fileName = file != nullptr ? file->GetFilePathName() : std::string();
    d.stream->AttachFile(file);
    switch (file != nullptr ? file->GetFileMode() : FbxFileBase::eNone) {
    case FbxFileBase::eReadOnly:
        d.openMode = 0;
        break;
    case FbxFileBase::eCreateWriteOnly:
    case FbxFileBase::eCreateAppend:
        d.openMode = 1;
        break;
    case FbxFileBase::eCreateReadWrite:
        d.openMode = 2;
        break;
    default:
        status_.SetCode(FbxStatus::eFailure);
        return false;
    }
    d.fullPath = d.fileName;
    d.folder = FbxPathUtils::GetFolderName(d.fullPath);
    d.projectName = FbxPathUtils::GetFileName(d.fullPath, true);
    d.reader = reader;
    if (!d.stream->IsOpen()) {
        status_.SetFailedCheck("file does not open", 0, nullptr, 0);
        status_.SetCodeMessage(FbxStatus::eFailure, "Unable to open file %s", d.fullPath.c_str());
        return false;
    }
    return ProjectOpenHeaderOrClose(true, checkCrc, openMainSection, headerInfo);
}

// A stream brings no file name, so name, folder and full path stay empty, and GetSideFolder
// answers an empty string for it.
bool FbxIO::ProjectOpenStream(FbxStream* stream, void* streamData, void* reader, bool checkCrc,
                              bool openMainSection, FbxIOFileHeaderInfo* headerInfo) {
    ProjectResetStream();
    FbxIOImpl& d = *impl_;
    d.reader = reader;
    (void)d.stream->OpenStream(stream, streamData, "rb"); // IsOpen tells below
    d.openMode = 0;
    if (!d.stream->IsOpen()) {
        status_.SetFailedCheck("stream does not open", 0, nullptr, 0);
        status_.SetCodeMessage(FbxStatus::eFailure, "Unable to open stream %p with data %p",
                               static_cast<const void*>(stream), static_cast<const void*>(streamData));
        return false;
    }
    return ProjectOpenHeaderOrClose(true, checkCrc, openMainSection, headerInfo);
}

// Skips the project folder lookup of ProjectOpen and passes false for the header check, which the
// other open methods pass as true.
bool FbxIO::ProjectOpenDirect(const char* fileName, void* reader, bool checkCrc, bool openMainSection,
                              FbxIOFileHeaderInfo* headerInfo) {
    ProjectResetStream();
    FbxIOImpl& d = *impl_;
    d.fileName = fileName != nullptr ? fileName : "";
    d.folder = FbxPathUtils::GetFolderName(d.fileName);
    d.projectName = FbxPathUtils::GetFileName(d.fileName, true);
    // A name without a folder part stays relative to the current folder.
    d.fullPath = d.folder == d.fileName ? d.fileName : FbxPathUtils::Bind(d.folder, d.projectName, true);
    (void)d.stream->Open(d.fullPath.c_str(), FbxFileBase::eReadOnly, true, d.cacheSize); // IsOpen tells below
    d.openMode = 0;
    d.reader = reader;
    if (!d.stream->IsOpen()) {
        status_.SetFailedCheck("file does not open", 0, nullptr, 0);
        status_.SetCodeMessage(FbxStatus::eFailure, "Unable to open file %s", d.fullPath.c_str());
        return false;
    }
    return ProjectOpenHeaderOrClose(false, checkCrc, openMainSection, headerInfo);
}

// A file whose header does not open is closed again at once.
bool FbxIO::ProjectOpenHeaderOrClose(bool headerCheck, bool checkCrc, bool openMainSection,
                                     FbxIOFileHeaderInfo* info) {
    const bool opened = ProjectOpenHeader(headerCheck, checkCrc, openMainSection, info);
    // Just the stream is closed here, without a reset, so the state set during the open stays
    // until the next open or close.
    if (!opened)
        (void)impl_->stream->Close(); // the refusal is in the status already
    return opened;
}

// One section can be open at a time; a second call returns false without touching the status until
// ProjectCloseSection has run. The list of section 0 is kept after closing and reused, while the
// list of an extension section is built anew at each opening.
bool FbxIO::ProjectOpenSection(int section) {
    FbxIOImpl& d = *impl_;
    if (d.currentSection != -1)
        return false;
    // With three section starts, 0 to 2 are accepted: 0 is the main section, 2 the second
    // extension. With no starts even section 0 is refused.
    if (section < 0 || static_cast<size_t>(section) >= d.sectionStarts.size()) {
        status_.SetCode(FbxStatus::eFailure);
        return false;
    }
    d.currentSection = section;
    // The kept list was loaded and checked when it was built and rewound when it was released, so
    // neither is repeated.
    if (section == 0 && d.mainList) {
        d.rootList = d.currentList = d.mainList.get();
    } else {
        std::unique_ptr<FbxIOFieldList> list(new FbxIOFieldList(
            d.stream.get(), d.sectionStarts[static_cast<size_t>(section)], d.fileSize, d.Encoding()));
        list->SetDecodeBudget(&d.decodeBudget);
        list->SetFailedChecks(&status_);
        list->SetDecodePool(&DecodePool());
        list->SetAsciiShared(&d.asciiShared);
        // Taken before the move on the next line, which leaves the local pointer empty.
        FbxIOFieldList* root = list.get();
        (section == 0 ? d.mainList : d.sectionList) = std::move(list);
        d.rootList = d.currentList = root;
        // With three starts, section 2 is the last one (2 + 1 == 3).
        const bool lastSection = static_cast<size_t>(section) + 1 == d.sectionStarts.size();
        const bool read = root->ReadBlock();
        if (!read || (d.binary && !ReadFileId(lastSection))) {
            // Noted only when the block itself was read and the identity check after it failed.
            // ASCII sections have no such check.
            if (read)
                status_.SetFailedCheck("section without a sound identity or footer", root->GetBlockEnd(),
                                       nullptr, 0);
            // Releasing drops an extension list but keeps the main one for reuse, so a main list
            // that failed must be dropped explicitly, or the next opening would take it as loaded.
            ReleaseSection();
            if (section == 0)
                d.mainList.reset();
            status_.SetCodeMessage(FbxStatus::eInvalidFile, "File is corrupted %s", d.fullPath.c_str());
            return false;
        }
    }
    // Needed for a reused main list too, because ReleaseSection clears the stored password.
    if (d.binary)
        ReadNodeId();
    return true;
}

bool FbxIO::ProjectCloseSection() {
    ReleaseSection();
    return true;
}

bool FbxIO::ProjectCreateExtensionSection(bool) { return false; }

// Ends the open section but leaves the stream open. It may run with no section open, as happens in
// ProjectReset, and then finds no current list to give up.
void FbxIO::ReleaseSection() {
    FbxIOImpl& d = *impl_;
    // The batch leaves first, since its decodes may still read blocks of the lists dropped below.
    if (d.batch != nullptr)
        d.batch->LeaveBase(nullptr);
    if (d.currentSection != 0 || !d.mainList)
        d.sectionList.reset();
    // Rewound so that the next opening of section 0 starts from its first records.
    if (d.currentSection == 0 && d.mainList)
        d.mainList->ResetPosition();
    d.rootList = d.currentList = nullptr;
    d.currentSection = -1;
    d.decodeBudget.DropSpare();
    d.asciiShared.DropSpares();
    d.passwordPresent = false;
    d.storedPassword.clear();
}

bool FbxIO::IsBinary() const { return impl_->binary; }
bool FbxIO::IsEncrypted() const { return impl_->encrypted; }
bool FbxIO::IsByteSwapped() const { return impl_->byteSwap; }
bool FbxIO::IsVersion2000OrLater() const { return impl_->version2000OrLater; }
int FbxIO::GetFileVersion() const { return static_cast<int>(impl_->fileVersion); }

// The digits are split by place: 7400 gives 7, 4 and 0, and 6105 gives 6, 1 and 5. The revision
// takes the last two digits.
void FbxIO::SplitVersionNumber(int version, int& major, int& minor, int& revision) {
    major = version / 1000;
    minor = (version % 1000) / 100;
    revision = version % 100;
}

int FbxIO::ProjectGetCurrentSection() const { return impl_->currentSection; }

// The first start belongs to the main section, so three starts mean two extensions.
int FbxIO::ProjectGetExtensionSectionCount() const {
    const size_t starts = impl_->sectionStarts.size();
    return starts > 1 ? static_cast<int>(starts - 1) : 0;
}

int FbxIO::ProjectGetSectionVersion(int section) const {
    const std::vector<uint32_t>& versions = impl_->sectionVersions;
    if (section < 0 || static_cast<size_t>(section) >= versions.size())
        return 0;
    return static_cast<int>(versions[static_cast<size_t>(section)]);
}

int FbxIO::ProjectGetCurrentSectionVersion() const {
    return impl_->currentSection < 0 ? 0 : ProjectGetSectionVersion(impl_->currentSection);
}

// Handed to the stream when a file is opened by name, so a change takes effect at the next such
// open.
void FbxIO::SetCacheSize(uint32_t kilobytes) { impl_->cacheSize = kilobytes; }
uint32_t FbxIO::GetCacheSize() const { return impl_->cacheSize; }
void FbxIO::SetFbx7Support(bool support) { impl_->fbx7Support = support; }
bool FbxIO::GetFbx7Support() const { return impl_->fbx7Support; }
void FbxIO::SetOldFormatFlag(bool flag) { impl_->oldFormat = flag; }
bool FbxIO::GetOldFormatFlag() const { return impl_->oldFormat; }
const char* FbxIO::GetFullPath() const { return impl_->fullPath.c_str(); }
uint64_t FbxIO::GetFileSize() const { return impl_->fileSize; }
uint64_t FbxIO::GetDecodedBytesLimit() const { return impl_->decodeBudget.GetLimit(); }
uint64_t FbxIO::GetDecodedBytesPeak() const { return impl_->decodeBudget.GetPeak(); }
uint64_t FbxIO::GetDecodedBytesSpent() const { return impl_->decodeBudget.GetSpent(); }

bool FbxIO::SpendDecodedBytes(uint64_t bytes, const char* what) {
    if (impl_->decodeBudget.Spend(bytes))
        return true;
    ReportDecodeAllowance(what);
    return false;
}

// Charges the growth of the live count since the last call. If the first call sees 100 objects,
// that is the free baseline; 130 next charges 30. A drop to 90 charges nothing, refunds nothing
// and becomes the new baseline, so 95 then charges 5.
bool FbxIO::SpendObjectAllowance(std::size_t liveObjects, const char* recordType) {
    FbxIOImpl& d = *impl_;
    if (!d.objectsCounted || liveObjects < d.countedObjects) {
        // From the first call on; after objects went, from the lower count.
        d.objectsCounted = true;
        d.countedObjects = liveObjects;
        return true;
    }
    const uint64_t made = liveObjects - d.countedObjects;
    // Moved on before the charge, so objects that were refused are not counted a second time by a
    // later call.
    d.countedObjects = liveObjects;
    if (ChargeObjects(made))
        return true;
    status_.SetCodeMessage(
        FbxStatus::eFailure,
        "File %s holds more objects than its size allows: the read stops at a \"%s\" record",
        impl_->fullPath.c_str(), recordType ? recordType : "");
    return false;
}

bool FbxIO::SpendObjects(uint64_t count, const char* what) {
    if (ChargeObjects(count))
        return true;
    ReportDecodeAllowance(what);
    return false;
}

// Objects have the allowance to themselves: arrays that passed it were left
// out, and that does not stop the objects.
bool FbxIO::ChargeObjects(uint64_t count) {
    FbxIOImpl& d = *impl_;
    const uint64_t limit = d.decodeBudget.GetLimit();
    // Dividing the remaining room avoids a product that could overflow for a huge count, and the
    // min keeps the subtraction from wrapping below zero. With a limit of 1000, 350 used and 100
    // per object, 650 / 100 lets 6 more in and refuses 7.
    if (count > (limit - std::min(d.objectBytes, limit)) / kFbxObjectAllowanceBytes)
        return false;
    d.objectBytes += count * kFbxObjectAllowanceBytes;
    return true;
}

void FbxIO::ReportDecodeAllowance(const char* what) {
    status_.SetCodeMessage(FbxStatus::eFailure, "File %s decodes to more than its size allows: %s left out",
                           impl_->fullPath.c_str(), what);
}

// Unlike SpendDecodedBytes this sets no status on refusal, so the caller has to report it.
bool FbxIO::TakeDecodeAllowance(uint64_t bytes) { return impl_->decodeBudget.Take(bytes); }

void FbxIO::SetXRefManager(const FbxXRefManager* manager) { impl_->xrefManager = manager; }
const FbxXRefManager* FbxIO::GetXRefManager() const { return impl_->xrefManager; }

// Answers a pointer into a shared scratch string, valid until the next call or reset. It is empty
// when there is no file name, or when the folder is missing and `create` is false.
const char* FbxIO::GetSideFolder(bool create, const char* extension) {
    FbxIOImpl& d = *impl_;
    d.scratchPath.clear();
    if (d.fileName.empty())
        return d.scratchPath.c_str();
    std::string folder = FbxPathUtils::ChangeExtension(d.fileName, extension != nullptr ? extension : "");
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    if (!FbxPathUtils::Exist(folder)) {
        if (!create) {
            folder.clear();
        } else if (!FbxPathUtils::Create(folder)) {
            status_.SetCodeMessage(FbxStatus::eFailure, "Unable to create directory %s", folder.c_str());
        }
    }
    d.scratchPath = folder;
    return d.scratchPath.c_str();
}

const char* FbxIO::GetProjectFolder(bool create) { return GetSideFolder(create, ".fbd"); }

} // namespace fbx
