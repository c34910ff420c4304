#pragma once
// The field parser: opens a binary or ASCII FBX file, finds its sections,
// and presents the records of the open section as named fields with typed
// values, whole arrays and child blocks. Both encodings look the same
// through it. Failures go to the owner's status record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "fbx/core/fbx_time.h"
#include "fbx/fileio/array_batch.h"

namespace fbx {

class FbxFileBase;
class FbxIOFieldInstance;
class FbxIOFileHeaderInfo;
class FbxStatus;
class FbxStream;
class FbxXRefManager;
struct FbxIOImpl;

// The scrambled form in which a password is stored in a section's "NodeId".
std::string FbxIOScramblePassword(const std::string& password);

class FbxIO {
public:
    explicit FbxIO(FbxStatus& status);
    virtual ~FbxIO();
    FbxIO(const FbxIO&) = delete;
    FbxIO& operator=(const FbxIO&) = delete;

    // Opening for reading. `reader` is stored for the caller; with
    // openMainSection section 0 is opened at once; headerInfo, when given,
    // receives what the header extension tells.
    [[nodiscard]] bool ProjectOpen(const char* fileName, void* reader = nullptr, bool checkCrc = false,
                                   bool openMainSection = false, FbxIOFileHeaderInfo* headerInfo = nullptr);
    [[nodiscard]] bool ProjectOpenFile(FbxFileBase* file, void* reader = nullptr, bool checkCrc = false,
                                       bool openMainSection = false,
                                       FbxIOFileHeaderInfo* headerInfo = nullptr);
    [[nodiscard]] bool ProjectOpenStream(FbxStream* stream, void* streamData, void* reader = nullptr,
                                         bool checkCrc = false, bool openMainSection = false,
                                         FbxIOFileHeaderInfo* headerInfo = nullptr);
    // Exactly the named file; a file without a recognised header reads as ASCII of version 1000.
    [[nodiscard]] bool ProjectOpenDirect(const char* fileName, void* reader = nullptr, bool checkCrc = false,
                                         bool openMainSection = false,
                                         FbxIOFileHeaderInfo* headerInfo = nullptr);
    bool ProjectClose(void** data = nullptr, size_t* size = nullptr);
    void ProjectReset();
    void ProjectResetStream();

    [[nodiscard]] bool ProjectOpenSection(int section);
    [[nodiscard]] bool ProjectOpenMainSection() { return ProjectOpenSection(0); }
    [[nodiscard]] bool ProjectOpenExtensionSection(int extension) {
        return ProjectOpenSection(extension + 1);
    }
    bool ProjectCloseSection();
    [[nodiscard]] bool ProjectCreateExtensionSection(bool overwrite = false);

    bool IsBinary() const;
    bool IsEncrypted() const;
    bool IsByteSwapped() const; // values are big-endian
    bool IsVersion2000OrLater() const;
    int GetFileVersion() const;
    static void SplitVersionNumber(int version, int& major, int& minor, int& revision);
    int ProjectGetCurrentSection() const;
    int ProjectGetExtensionSectionCount() const;
    int ProjectGetSectionVersion(int section) const;
    int ProjectGetCurrentSectionVersion() const;
    void SetCacheSize(uint32_t kilobytes);
    uint32_t GetCacheSize() const;
    void SetFbx7Support(bool support);
    bool GetFbx7Support() const;
    void SetOldFormatFlag(bool flag);
    bool GetOldFormatFlag() const;
    const char* GetFullPath() const;
    // The size in bytes of the open file; 0 when none is open.
    uint64_t GetFileSize() const;
    // The decode allowance of the open file (set from its size at open):
    // the decoded arrays held alive at once stay within it, and so do all
    // bytes decoded since the open together with the copies readers count
    // with SpendDecodedBytes. The peak is the most held at once.
    uint64_t GetDecodedBytesLimit() const;
    uint64_t GetDecodedBytesPeak() const;
    uint64_t GetDecodedBytesSpent() const;
    // Counts `bytes` that a reader makes from what the file holds (copies,
    // padding); false, with a status message naming `what`, when they pass
    // the allowance, and the reader then leaves them out.
    [[nodiscard]] bool SpendDecodedBytes(uint64_t bytes, const char* what);
    // An object costs far more memory than the few bytes of file that can
    // declare it: the objects a read makes count against an allowance of
    // their own, as large as the decode allowance, at a figure near what a
    // light object costs (a bare material takes about 1.4 KiB in a read, a
    // node about 2.3 KiB). Readers call SpendObjectAllowance before each
    // object record with the manager's count of live objects: the objects
    // made since the first call of the open file are charged. False, with a
    // status naming the record's type, once they pass the allowance; the
    // reader then stops making objects and fails (kFbxObjectAllowanceBytes).
    [[nodiscard]] bool SpendObjectAllowance(std::size_t liveObjects, const char* recordType);
    // Charges `count` objects a reader is about to make outside the object
    // records; false, with a status message naming `what`, when they do not
    // fit, and the reader then leaves them out.
    [[nodiscard]] bool SpendObjects(uint64_t count, const char* what);
    // Memory that objects made from the open file keep (thumbnail images,
    // the scenes of embedded documents) counts against the same limit, and
    // stays counted while the file is open; false, with nothing taken, when
    // `bytes` no longer fit.
    [[nodiscard]] bool TakeDecodeAllowance(uint64_t bytes);

    // The password stored in the open binary section.
    bool IsPasswordProtected() const;
    bool IsPasswordValid(const char* password);

    // Side folders named after the file ("scene.fbx" -> "scene.fbd/").
    const char* GetSideFolder(bool create, const char* extension);
    const char* GetProjectFolder(bool create);
    void SetXRefManager(const FbxXRefManager* manager);
    const FbxXRefManager* GetXRefManager() const;

    // ---- Media folder and embedded files (fbx_io_media.cpp) ----
    // The media folder of the open file is chosen once per open: the first
    // GetMediaDirectory with `create` remembers its answer (ending in '/'),
    // which every later call answers until the next open or close; the
    // setter's folder takes precedence over any choice.
    void SetEmbeddingExtractionFolder(const char* folder);
    // Without `create`: the remembered folder, maybe empty. With it: with a
    // reference manager a folder beside `parentFolder` or in a project, else
    // the ".fbm" folder beside the file, created.
    std::string GetMediaDirectory(bool create, const char* parentFolder = nullptr);
    // "templates" under the media folder, then one folder per '.'-separated
    // part of the name but the last, each made of plain name characters and
    // created; empty when there is no media folder.
    std::string GetContainerTemplateDirectory(const char* templateName, bool create);
    // Paths relative to the file's folder and back; valid until the next
    // call of either.
    const char* GetRelativeFilePath(const char* path);
    const char* GetFullFilePath(const char* relativePath);
    // Writes the raw values of the current field into the media folder (the
    // given one, else the file's), under the plain file name of `fileName`,
    // in a new file of that name or, on a clash, of a unique one; an
    // existing file with the same content is taken instead. On success the
    // two names become the written file's full and relative paths. Nothing is
    // written outside the media folder; a file is deleted only when this call
    // created it and its content turned out empty or could not be written.
    [[nodiscard]] virtual bool FieldExtractEmbeddedFile(std::string& fileName, std::string& relativeName,
                                                        const char* mediaFolder, bool* created = nullptr);

    // Positioning in the current block.
    [[nodiscard]] bool FieldReadBegin(const char* name);
    [[nodiscard]] bool FieldReadBeginIndex(const char* name, int instance);
    void FieldReadEnd();
    int FieldGetCount(const char* name) const;
    void FieldReadResetPosition();
    [[nodiscard]] bool FieldReadBlockBegin();
    void FieldReadBlockEnd();
    // The distinct record names of the current block, in sorted order.
    int FieldGetNameCount() const;
    const char* FieldGetName(int index) const;
    // The record being read, for tools that look beneath the typed reads.
    const FbxIOFieldInstance* FieldReadGetInstance() const;

    // Values of the current record, one after the other.
    int FieldReadGetCount() const;
    int FieldReadGetRemain() const;
    char FieldReadGetType() const;
    char FieldReadCH();
    const char* FieldReadC();
    const char* FieldReadS();
    int FieldReadI();
    unsigned int FieldReadUI();
    int64_t FieldReadLL();
    uint64_t FieldReadULL();
    int8_t FieldReadB();
    uint8_t FieldReadUB();
    int16_t FieldReadSI();
    uint16_t FieldReadUS();
    float FieldReadF();
    double FieldReadD();
    bool FieldReadBool();
    const void* FieldReadR(size_t* size);
    void FieldReadDn(double* values, int count);
    void FieldRead3D(double* values);
    void FieldRead4D(double* values);
    FbxTime FieldReadT();

    // Begin, read one value (or n), end; the default when the field is missing.
    char FieldReadCHByName(const char* name, char defaultValue = 0);
    const char* FieldReadCByName(const char* name, const char* defaultValue = "");
    const char* FieldReadSByName(const char* name, const char* defaultValue = "");
    int FieldReadIByName(const char* name, int defaultValue = 0);
    int64_t FieldReadLLByName(const char* name, int64_t defaultValue = 0);
    double FieldReadDByName(const char* name, double defaultValue = 0.0);
    bool FieldReadBoolByName(const char* name, bool defaultValue = false);
    // Without defaults a missing field leaves the output as it was.
    void FieldReadDnByName(const char* name, double* values, const double* defaults, int count);
    void FieldRead3DByName(const char* name, double* values, const double* defaults = nullptr);
    FbxTime FieldReadTByName(const char* name);
    FbxTimeSpan FieldReadTSByName(const char* name);

    // Whole arrays; count 0 and a static empty array when the value at the
    // cursor is not an array of that type (the cursor then stays).
    const double* FieldReadArrayD(int& count);
    const double* FieldReadArrayOfDouble(int& count) { return FieldReadArrayD(count); }
    const float* FieldReadArrayF(int& count);
    const float* FieldReadArrayOfFloat(int& count) { return FieldReadArrayF(count); }
    const int* FieldReadArrayI(int& count);
    const int* FieldReadArrayOfInt(int& count) { return FieldReadArrayI(count); }
    const unsigned int* FieldReadArrayOfUInt(int& count);
    const int64_t* FieldReadArrayLL(int& count);
    const bool* FieldReadArrayOfBool(int& count);
    const uint8_t* FieldReadArrayOfByte(int& count);
    // The array at the cursor, of the element type's code (or any ASCII
    // array), read straight into storage that `room` gives once its element
    // count is checked; `shape` (when given) runs on the elements once they
    // are in, and `done` once with the count written (0 when unreadable), at
    // once or, with a batch, when the batch finishes (see array_batch.h).
    // False, with nothing asked and the cursor unmoved, when the value is no
    // such array; T is one of the types of the getters above.
    template <typename T>
    [[nodiscard]] bool FieldReadArrayInto(const FbxIOArrayRoom<T>& room, const FbxIOArrayDone& done,
                                          FbxIOArrayBatch* batch = nullptr,
                                          const FbxIOArrayShape<T>& shape = nullptr);

private:
    friend struct FbxIOImpl;
    friend class FbxIOArrayBatch;
    // The threads that decode this file's arrays, made on first use.
    FbxIODecodePool& DecodePool();
    [[nodiscard]] bool ProjectOpenHeader(bool headerCheck, bool checkCrc, bool openMainSection,
                                         FbxIOFileHeaderInfo* info);
    [[nodiscard]] bool ProjectOpenHeaderOrClose(bool headerCheck, bool checkCrc, bool openMainSection,
                                                FbxIOFileHeaderInfo* info);
    [[nodiscard]] bool ReadBinaryHeader();
    [[nodiscard]] bool ReadAsciiHeader();
    bool StartsWithHeaderExtension();
    class BackwardReader;
    [[nodiscard]] bool ReadSectionFooter(BackwardReader& reader, uint64_t end, uint64_t& footer,
                                         uint64_t& start, uint32_t& version);
    void ReadSectionTable();
    void ResetSectionTable();
    [[nodiscard]] bool ReadHeaderExtension(uint64_t& position, FbxIOFileHeaderInfo* info,
                                           bool* statesVersion);
    [[nodiscard]] bool ReadFileId(bool lastSection);
    void ReadNodeId();
    void ReleaseSection();
    FbxIOFieldInstance* CurrentInstance() const;
    void ReportDecodeAllowance(const char* what);
    // Names the current field in the status when the allowance refused a
    // decode since GetRefusals() read `refusalsBefore`, at value `at` of `instance`.
    void ReportArrayRefusal(uint64_t refusalsBefore, const FbxIOFieldInstance& instance, int at);
    [[nodiscard]] bool ChargeObjects(uint64_t count);
    template <typename T> const T* ReadArray(char code, int& count);
    [[nodiscard]] bool GetProjectMediaDirectory(const char* parentFolder);
    [[nodiscard]] bool GetProjectPathMediaDirectory(const char* projectName);
    std::string PrivateTemporaryMediaFolder();
    FILE* PlaceExtractedFile(const std::string& folder, const std::string& name, std::string& target,
                             bool& reused);
    bool CurrentFieldMatchesFile(const std::string& path);
    // Notes a refused check on the embedded file at the cursor.
    void NoteMediaRefusal(const char* check);
    uint64_t CurrentFieldRawSize();

    FbxStatus& status_;
    std::unique_ptr<FbxIOImpl> impl_;
};

} // namespace fbx
