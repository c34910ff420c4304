#pragma once
// What importer and exporter share: the one status record that their reader
// or writer and its field parser report into, and the file name. A reader
// created for this object also asks it for the settings, the file header
// record and an already open file or stream; the importer answers those.
#include <string>

#include "fbx/core/fbx_object.h"
#include "fbx/core/status.h"

namespace fbx {

class FbxFileBase;
class FbxIOFileHeaderInfo;
class FbxIOSettings;
class FbxStream;

class FbxIOBase : public FbxObject {
    FBX_OBJECT_DECLARE(FbxIOBase, FbxObject)

public:
    // Stores the name and clears the status.
    virtual bool Initialize(const char* fileName);
    virtual FbxString GetFileName() const { return fileName_; }

    // The reader format for the name: the registered extension after its
    // last '.', compared without regard to case, else the native FBX reader.
    int DetectReaderFileFormat(const char* fileName) const;

    FbxStatus& GetStatus() { return status_; }
    const FbxStatus& GetStatus() const { return status_; }

    virtual FbxIOSettings* GetIOSettings() const { return nullptr; }
    virtual FbxIOFileHeaderInfo* GetFileHeaderInfo() const { return nullptr; }
    virtual FbxFileBase* GetFile() const { return nullptr; }
    virtual FbxStream* GetStream() const { return nullptr; }
    virtual void* GetStreamData() const { return nullptr; }

    // The version the reader choice found in the file when it chose no
    // reader for it (a version no reader reads); false when none is known.
    void SetProbedFileVersion(int major, int minor, int revision);
    void ClearProbedFileVersion() { probedVersionKnown_ = false; }
    bool GetProbedFileVersion(int& major, int& minor, int& revision) const;

protected:
    void Construct(const FbxObject* cloneSource) override;

    FbxStatus status_;
    FbxString fileName_;

private:
    bool probedVersionKnown_ = false;
    int probedMajor_ = 0;
    int probedMinor_ = 0;
    int probedRevision_ = 0;
};

} // namespace fbx
