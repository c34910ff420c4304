/*
 * Runs the import of a file or stream: it picks a reader from the manager's registry, opens the
 * source, keeps what the header tells, and has the reader fill a document. Both Initialize calls
 * lead through InitializeFrom to Open; Import then leads to InternalImport, on the caller's thread
 * or on one of its own. The reader, the status and the header values are shared by these steps, so
 * a reset or a new import first waits for a running import thread. Failures come back as false,
 * with the reason generally in the status.
 */
#include "fbx/import/importer.h"

#include <cstdint>
#include <new>

#include "fbx/core/manager.h"
#include "fbx/core/path_utils.h"
#include "fbx/fileio/file_base.h"
#include "fbx/fileio/stream.h"
#include "fbx/import/io_plugin_registry.h"
#include "fbx/import/io_settings.h"
#include "fbx/scene/document.h"
#include "fbx/scene/document_info.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxImporter)

namespace {

const char kCurrentTakeOption[] = "Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name";

// Runs one step of the importer so that no exception leaves it: the readers
// throw only when memory or a container limit runs out, which ends the step
// as a failure with the status saying so.
template <typename Step> bool Guarded(FbxStatus& status, Step step) {
    try {
        // The bad_alloc handler has to stand before the catch-all, or a lack of memory would be
        // reported as a plain failure.
        return step();
    } catch (const std::bad_alloc&) {
        status.SetCode(FbxStatus::eInsufficientMemory);
    } catch (...) {
        status.SetCode(FbxStatus::eFailure);
    }
    return false;
}

} // namespace

void FbxImporter::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    // The allocation may yield null instead of throwing. Reset tolerates that, and Open reports it
    // as a failure once an FBX file is opened.
    headerInfo_.reset(new (std::nothrow) FbxIOFileHeaderInfo);
    Reset();
}

void FbxImporter::Destruct(bool recursive) {
    // Comes first because it joins the import thread, which still works with the members released
    // below.
    Reset();
    headerInfo_.reset();
    // Only settings the importer created itself are destroyed; supplied ones stay with the caller.
    // Setting the flag to true afterwards marks that nothing is owned any more.
    if (!settingsSupplied_ && settings_ != nullptr)
        settings_->Destroy();
    settings_ = nullptr;
    settingsSupplied_ = true;
    DestroyFile();
    ParentClass::Destruct(recursive);
}

// ---------------------------------------------------------------------------
// Reset

void FbxImporter::WaitForImportThread() {
    // Joining a thread that was never started or is already joined would throw, hence the test.
    if (importThread_.joinable())
        importThread_.join();
}

// Drops what belongs to one opened source but keeps the file name, version, takes and status, so
// Open can call it and still know what to open and why something failed. The stream pointers are
// forgotten, not deleted.
void FbxImporter::ResetReader() {
    WaitForImportThread();
    reader_.reset();
    axisSystem_ = FbxAxisSystem();
    systemUnit_ = FbxSystemUnit();
    typeCounts_.Clear();
    timeMode_ = 0;
    importResult_ = false;
    importBusy_ = false;
    DestroyFile();
    stream_ = nullptr;
    streamData_ = nullptr;
}

void FbxImporter::Reset() {
    ResetReader();
    takeInfos_.clear();
    currentTakeName_.clear();
    DestroyDocumentInfo();
    major_ = minor_ = revision_ = 0;
    ClearProbedFileVersion();
    fileName_.clear();
    status_.Clear();
    if (headerInfo_)
        headerInfo_->Reset();
}

void FbxImporter::DestroyDocumentInfo() {
    if (documentInfo_ != nullptr)
        documentInfo_->Destroy();
    documentInfo_ = nullptr;
}

void FbxImporter::DestroyFile() {
    delete file_;
    file_ = nullptr;
}

void FbxImporter::UseSettings(FbxIOSettings* settings) {
    // The last comparison covers a caller that passes back the importer's own settings: they are
    // kept and count as supplied from then on. Passing null instead destroys the own settings and
    // creates a fresh set, or leaves none when there is no manager.
    if (!settingsSupplied_ && settings_ != nullptr && settings_ != settings)
        settings_->Destroy();
    settingsSupplied_ = settings != nullptr;
    settings_ = settings;
    if (!settings_) {
        if (FbxManager* manager = GetFbxManager())
            settings_ = FbxIOSettings::Create(manager, "IOSRoot");
    }
}

// ---------------------------------------------------------------------------
// Opening

bool FbxImporter::Open(Source source) {
    if (source == Source::Name ? fileName_.empty() : stream_ == nullptr) {
        status_.SetCodeMessage(FbxStatus::eFailure, "Uninitialized filename");
        return false;
    }
    // ResetReader clears both stream members, so they are saved here and put back for a stream
    // source.
    FbxStream* stream = stream_;
    void* streamData = streamData_;
    ResetReader();
    if (source == Source::Stream) {
        stream_ = stream;
        streamData_ = streamData;
    }
    // The reader choice may record a version during CreateReader. Clearing first keeps one from an
    // earlier attempt from being taken for this source's.
    ClearProbedFileVersion();

    FbxManager* manager = GetFbxManager();
    const FbxIOPluginRegistry* registry = manager ? manager->GetIOPluginRegistry() : nullptr;
    if (registry)
        reader_.reset(registry->CreateReader(*manager, *this, readerId_));
    if (!reader_) {
        // The reader choice may have read a version that no reader reads:
        // it stays known, and a refusal of a version stays the reason.
        int major = 0, minor = 0, revision = 0;
        if (GetProbedFileVersion(major, minor, revision)) {
            major_ = major;
            minor_ = minor;
            revision_ = revision;
        }
        if (status_.GetCode() != FbxStatus::eInvalidFileVersion)
            status_.SetCodeMessage(FbxStatus::eFailure, "Unexpected file type");
        DestroyFile();
        return false;
    }

    if (source == Source::Stream) {
        if (!reader_->SupportsStreams()) {
            // The reader stays until the next reset.
            status_.SetCodeMessage(FbxStatus::eFailure, "Reader doesn't support streams");
            return false;
        }
        if (!reader_->FileOpenStreamData(stream_, streamData_)) {
            ResetReader();
            return false;
        }
    } else {
        // Both switches can be on at once, since the flags are combined bit by bit. They apply to
        // named files only; the stream call takes no flags.
        const int flags = (parseForGlobalSettings_ ? FbxReader::eParseForGlobalSettings : 0) |
                          (parseForStatistics_ ? FbxReader::eParseForStatistics : 0);
        if (!reader_->FileOpenWithFlags(fileName_.c_str(), flags)) {
            // With the reader gone, a later Import sees that nothing is open and tries to open
            // again.
            ResetReader();
            return false;
        }
    }

    // These members were put to their defaults by ResetReader, except the version numbers, which
    // Reset clears.
    reader_->GetAxisInfo(&axisSystem_, &systemUnit_);
    reader_->GetFrameRate(timeMode_);
    reader_->GetStatistics(&typeCounts_);
    reader_->GetVersion(major_, minor_, revision_);

    if (IsFBX()) {
        if (!headerInfo_) {
            status_.SetCode(FbxStatus::eFailure);
            return false;
        }
        if (major_ >= 8) {
            status_.SetCodeMessage(FbxStatus::eInvalidFileVersion,
                                   "FBX File version %d is not supported in this product", major_);
            // ResetReader leaves the version numbers alone, so after a refused version 8 file
            // GetFileVersion still gives 8.
            ResetReader();
            return false;
        }
        FbxIODefaultRenderResolution& resolution = headerInfo_->mDefaultRenderResolution;
        resolution.mIsOK =
            reader_->GetDefaultRenderResolution(resolution.mCameraName, resolution.mResolutionMode,
                                                resolution.mResolutionW, resolution.mResolutionH);
    }
    return true;
}

bool FbxImporter::InitializeFrom(Source source, const char* fileName, FbxStream* stream, void* streamData,
                                 int readerId, FbxIOSettings* settings) {
    // Must precede the assignments below, because it clears the stream members, the file name and
    // the status.
    Reset();
    UseSettings(settings);
    if (source == Source::Stream) {
        stream_ = stream;
        streamData_ = streamData;
    }
    // A negative id asks for detection, by file name or from the stream itself. A null stream
    // leaves the id negative, and Open then fails on the missing stream.
    if (readerId < 0) {
        if (source == Source::Name)
            readerId = DetectReaderFileFormat(fileName);
        else if (stream_ != nullptr)
            readerId = stream_->GetReaderID();
    }
    readerId_ = readerId;
    FbxIOBase::Initialize(fileName);
    if (!Open(source))
        return false;
    FbxIOObjectTypeCounts counts;
    counts.Assign(typeCounts_);
    int64_t sum = 0; // wide enough for any sum of 32-bit counts
    std::string name;
    int count = 0;
    for (int i = 0; i < counts.GetCount(); ++i)
        if (counts.GetAt(i, name, count))
            sum += count;
    // The progress total is the number of objects over the listed types: 3 of one and 5 of another
    // give 8. As a float it is exact up to 16,777,216 and rounded beyond that.
    progress_.SetTotal(static_cast<float>(sum));
    return true;
}

bool FbxImporter::Initialize(const char* fileName, int readerId, FbxIOSettings* settings) {
    return Guarded(status_, [&] {
        return InitializeFrom(Source::Name, fileName, nullptr, nullptr, readerId, settings);
    });
}

bool FbxImporter::InitializeFromStream(FbxStream* stream, void* streamData, int readerId,
                                       FbxIOSettings* settings) {
    return Guarded(status_, [&] {
        return InitializeFrom(Source::Stream, nullptr, stream, streamData, readerId, settings);
    });
}

// Decided by the reader id, not by the file's content; without a manager or registry the answer is
// false, and Open then skips its FBX version and render resolution steps.
bool FbxImporter::IsFBX() const {
    const FbxManager* manager = GetFbxManager();
    const FbxIOPluginRegistry* registry = manager ? manager->GetIOPluginRegistry() : nullptr;
    return registry != nullptr && registry->ReaderIsFBX(readerId_);
}

// Major versions 1 to 4 are reported as 5.0.0, so a held 3.2.1 comes out as 5.0.0. Others pass
// unchanged, including 0.0.0 when no version is known.
void FbxImporter::GetFileVersion(int& major, int& minor, int& revision) const {
    if (major_ >= 1 && major_ <= 4) {
        major = 5;
        minor = revision = 0;
        return;
    }
    major = major_;
    minor = minor_;
    revision = revision_;
}

// The take stays the importer's property. The pointer ends with the next Reset or the next
// collection of takes during an import.
FbxTakeInfo* FbxImporter::GetTakeInfo(int index) const {
    return index >= 0 && index < GetTakeCount() ? takeInfos_[static_cast<size_t>(index)].get() : nullptr;
}

// ---------------------------------------------------------------------------
// Importing

bool FbxImporter::Import(FbxDocument* document, bool nonBlocking) {
    // One import runs at a time: a second call blocks here until the first is done, even when it
    // is itself non-blocking.
    WaitForImportThread();
    if (!nonBlocking)
        return GuardedInternalImport(document);
    importResult_ = false;
    // Set before the thread exists; set afterwards, it could overwrite the false of an import that
    // had already finished.
    importBusy_ = true;
    // Cleared before the thread starts, which writes into the same record.
    status_.Clear();
    try {
        // The thread keeps the bare document pointer, so the document must outlive the import. The
        // true returned below means only that the thread started.
        importThread_ = std::thread([this, document] {
            importResult_ = GuardedInternalImport(document);
            importBusy_ = false;
        });
    } catch (...) {
        // No thread runs to clear the flag when its creation fails, so it is taken back here.
        importBusy_ = false;
        status_.SetCode(FbxStatus::eFailure);
        return false;
    }
    return true;
}

bool FbxImporter::IsImporting(bool& importResult) const {
    importResult = importResult_;
    return importBusy_;
}

// The guard sits inside the function the thread runs, because an exception leaving a thread's
// function would terminate the process.
bool FbxImporter::GuardedInternalImport(FbxDocument* document) {
    return Guarded(status_, [&] { return InternalImport(document); });
}

bool FbxImporter::InternalImport(FbxDocument* document) {
    // Without a reader, for instance after a failed open, the source is opened first. The stream
    // is chosen only while no file name is held.
    if (!reader_ && !Open(stream_ != nullptr && fileName_.empty() ? Source::Stream : Source::Name))
        return false;
    reader_->SetProgress(&progress_);
    if (!embeddingFolder_.empty())
        reader_->SetEmbeddingExtractionFolder(embeddingFolder_.c_str());
    progress_.Reset();

    // When the options can't be read, the takes and document information stay as they were, and
    // Import may return true although the status holds a failure.
    if (IsFBX() && !GetImportOptions())
        status_.SetCode(FbxStatus::eFailure); // the import goes on

    const bool read = reader_->ReadDocument(document);
    if (read && document != nullptr) {
        if (document->GetDocumentInfo() == nullptr)
            document->SetDocumentInfo(FbxDocumentInfo::Create(GetFbxManager(), ""));
        FbxDocumentInfo* info = document->GetDocumentInfo();
        if (info != nullptr && documentInfo_ != nullptr) {
            // The document's own media folder outlives the header's information.
            const FbxString embedded = info->EmbeddedUrl.Get<FbxString>();
            info->Copy(*documentInfo_);
            if (!embedded.empty())
                info->EmbeddedUrl.Set<FbxString>(embedded);
        }
    }
    if (document != nullptr) {
        // Done after the header's information is copied, so that the copy can't replace this
        // address, and also when the read failed.
        if (FbxDocumentInfo* info = document->GetDocumentInfo())
            info->SrcDocumentUrl.Set<FbxString>(FbxPathUtils::Clean(fileName_));
    }
    progress_.Complete("");
    return read;
}

bool FbxImporter::GetImportOptions() {
    if (!reader_->GetReadOptions(true))
        return false;
    CollectTakesAndDocumentInfo();
    return true;
}

// Keeps copies rather than the reader's own objects, so they outlast the reader. Null entries are
// skipped, which can shift the indexes: a reader list of A, null, B gives B index 1 here.
void FbxImporter::CollectTakesAndDocumentInfo() {
    takeInfos_.clear();
    if (const FbxTakeInfoArray* takes = reader_->GetTakeInfo()) {
        for (const std::unique_ptr<FbxTakeInfo>& take : *takes)
            if (take)
                takeInfos_.push_back(FbxTakeInfo::CopyConstruct(*take));
    }
    DestroyDocumentInfo();
    if (FbxDocumentInfo* sceneInfo = reader_->GetSceneInfo()) {
        documentInfo_ = FbxDocumentInfo::Create(GetFbxManager(), "");
        if (documentInfo_ != nullptr)
            documentInfo_->Copy(*sceneInfo);
    }
    // The take name comes from the import settings, not from the reader's take list, and is empty
    // when there are no settings.
    currentTakeName_ = settings_ != nullptr ? settings_->GetStringProp(kCurrentTakeOption, FbxString()) : "";
}

} // namespace fbx
