#pragma once
// A video clip ("Video" of sub-type "Clip"): the media record behind a file
// texture, naming an image or image-sequence file and describing its
// frames. The absolute file name is the property "Path". A clip connected as
// a source of a file texture gives the texture its names; later renames on
// either side reach the other.
#include "fbx/core/fbx_object.h"

namespace fbx {

class FbxFileTexture;

class FbxVideo : public FbxObject {
    FBX_OBJECT_DECLARE(FbxVideo, FbxObject)

public:
    enum EInterlaceMode { eNone, eFields, eHalfEven, eHalfOdd, eFullEven, eFullOdd, eFullEvenOdd };
    enum EAccessMode { eDisk, eMemory, eDiskAsync };

    // Property handles, in creation order; none is animatable.
    FbxProperty ImageSequence;       // "Bool", false
    FbxProperty ImageSequenceOffset; // "Integer", 0
    FbxProperty FrameRate;           // "Number", 0
    FbxProperty LastFrame;           // "Integer", 0
    FbxProperty Width;               // "Integer", 0
    FbxProperty Height;              // "Integer", 0
    FbxProperty Path;                // "XRefUrl", ""
    FbxProperty StartFrame;          // "Integer", 0
    FbxProperty StopFrame;           // "Integer", 0
    FbxProperty PlaySpeed;           // "Number", 0
    FbxProperty Offset;              // "Time", 0
    FbxProperty InterlaceMode;       // "Enum" of EInterlaceMode, 0
    FbxProperty FreeRunning;         // "Bool", false
    FbxProperty Loop;                // "Bool", false
    FbxProperty AccessMode;          // "Enum" of EAccessMode, 0

    // False, with nothing changed, for a null or empty name; true otherwise,
    // also when the name is the one held already.
    bool SetFileName(const char* name);
    FbxString GetFileName() const { return Path.Get<FbxString>(); }
    bool SetRelativeFileName(const char* name);
    const char* GetRelativeFileName() const { return relativeFileName_.c_str(); }

    void SetUseMipMap(bool use) { useMipMap_ = use; }
    bool GetUseMipMap() const { return useMipMap_; }
    // Set by readers when they keep the file name as the file holds it.
    void SetStoredFileNameFlag(bool stored) { storedFileNameFlag_ = stored; }
    bool GetStoredFileNameFlag() const { return storedFileNameFlag_; }
    void SetStoredFileName(const char* name) { storedFileName_ = name ? name : ""; }
    const char* GetStoredFileName() const { return storedFileName_.c_str(); }

    // The index-th file texture among the clip's destinations, or null.
    FbxFileTexture* GetFileTexture(int index = 0) const;

    FbxObject& Copy(const FbxObject& other) override;
    FbxStringList GetTypeNames() const override; // "Clip"
    bool ConnectNotify(const FbxConnectEvent& event) override;

protected:
    void Construct(const FbxObject* cloneSource) override;
    void ConstructProperties(bool forceSet) override;

private:
    friend class FbxFileTexture;
    // The names without passing them on.
    void StoreName(const FbxString& name, bool relative);
    FbxString NameOf(bool relative) const { return relative ? relativeFileName_ : GetFileName(); }

    bool useMipMap_ = false;
    bool storedFileNameFlag_ = true;
    FbxString storedFileName_;
    FbxString relativeFileName_;
};

} // namespace fbx
