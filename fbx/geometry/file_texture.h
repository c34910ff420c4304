#pragma once
// A texture whose image is a file: an absolute and a relative file name, the
// name of the video clip the image came from, and two switches. The file
// names stay in step with the first video clip connected as a source: a
// name set here reaches the clip, and the clip passes it on to its first
// file texture.
#include "fbx/geometry/texture.h"

namespace fbx {

class FbxVideo;

class FbxFileTexture : public FbxTexture {
    FBX_OBJECT_DECLARE(FbxFileTexture, FbxTexture)

public:
    enum EMaterialUse { eModelMaterial = 0, eDefaultMaterial = 1 };

    FbxProperty UseMaterial; // "Bool", false
    FbxProperty UseMipMap;   // "Bool", false

    // False, with nothing changed, for a null or empty name.
    bool SetFileName(const char* name);
    bool SetRelativeFileName(const char* name);
    const char* GetFileName() const { return fileName_.c_str(); }
    const char* GetRelativeFileName() const { return relativeFileName_.c_str(); }
    void SetMediaName(const char* name) { mediaName_ = name ? name : ""; }
    const char* GetMediaName() const { return mediaName_.c_str(); }
    // Mode 0 uses the model's material: "UseMaterial" becomes true.
    void SetMaterialUse(int mode);

    void Reset() override;
    using FbxTexture::operator==;
    // The texture placement, "UseMaterial", the absolute file name and the
    // media name are equal.
    bool operator==(const FbxFileTexture& other) const;
    bool operator!=(const FbxFileTexture& other) const { return !(*this == other); }
    FbxObject& Copy(const FbxObject& other) override;

protected:
    void Construct(const FbxObject* cloneSource) override;
    void ConstructProperties(bool forceSet) override;

private:
    friend class FbxVideo;
    // Stores the name on `texture`, then walks the chain texture, its first
    // clip, that clip's first texture, ... while a clip's name differs, so a
    // long chain of clips and textures costs no stack.
    static void PassNameAlong(FbxFileTexture* texture, const FbxString& name, bool relative);

    FbxString fileName_;
    FbxString relativeFileName_;
    FbxString mediaName_;
};

} // namespace fbx
