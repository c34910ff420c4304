/*
 * Sets up a file texture's properties, compares and copies its names, and spreads a new file name
 * over connected clips and textures. Both name setters hand over to PassNameAlong, which
 * alternates between a texture and its first clip until a clip already has the name or does not
 * take it.
 */
#include "fbx/geometry/file_texture.h"

#include "fbx/core/class_property.h"
#include "fbx/geometry/video.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxFileTexture)

void FbxFileTexture::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    const FbxObject& self = *this;
    const FbxInt standard = 0;
    const FbxBool no = false;
    // Found again as the base made it; its items are there already.
    TextureTypeUse = FbxConstructClassProperty(self, forceSet, FbxEnumDT, "TextureTypeUse", standard);
    FbxAddEnumItems(TextureTypeUse, {"Color", "Spherical Reflection Map", "Sphere Map", "Shadow Map",
                                     "Light Map", "Bump Map (NormalMap)"});
    UseMaterial = FbxConstructClassProperty(self, forceSet, FbxBoolDT, "UseMaterial", no);
    UseMipMap = FbxConstructClassProperty(self, forceSet, FbxBoolDT, "UseMipMap", no);
}

void FbxFileTexture::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    ResetFields();
}

void FbxFileTexture::Reset() {
    ParentClass::Reset();
    ResetFields();
}

void FbxFileTexture::PassNameAlong(FbxFileTexture* texture, const FbxString& name, bool relative) {
    while (texture) {
        (relative ? texture->relativeFileName_ : texture->fileName_) = name;
        FbxVideo* video = texture->GetSrcObject<FbxVideo>(0);
        // The equality test also ends the walk on a cycle. If a clip's first texture is the
        // starting one, the texture stores the name, the clip stores it, the texture stores it
        // again, and then the clip already matches.
        if (!video || video->NameOf(relative) == name)
            return;
        video->StoreName(name, relative);
        if (video->NameOf(relative) != name)
            return; // the clip kept its name: nothing more to pass on
        texture = video->GetFileTexture(0);
    }
}

bool FbxFileTexture::SetFileName(const char* name) {
    if (!name || !*name)
        return false;
    PassNameAlong(this, name, false);
    return true;
}

bool FbxFileTexture::SetRelativeFileName(const char* name) {
    if (!name || !*name)
        return false;
    PassNameAlong(this, name, true);
    return true;
}

void FbxFileTexture::SetMaterialUse(int mode) {
    // Any mode other than 0 gives false, not just 1.
    const FbxBool useModelMaterial = mode == eModelMaterial;
    UseMaterial.SetValue(&useModelMaterial, eFbxBool, true);
}

bool FbxFileTexture::operator==(const FbxFileTexture& other) const {
    // The relative file name and UseMipMap are left out, so textures that differ only there
    // compare equal.
    return FbxTexture::operator==(other) && UseMaterial.Get<FbxBool>() == other.UseMaterial.Get<FbxBool>() &&
           fileName_ == other.fileName_ && mediaName_ == other.mediaName_;
}

FbxObject& FbxFileTexture::Copy(const FbxObject& other) {
    // Must come before the static_cast below, which is valid only for a file texture.
    if (!IsCopyableFrom(&other))
        return *this;
    ParentClass::Copy(other);
    const auto& texture = static_cast<const FbxFileTexture&>(other);
    // The names are assigned directly and not through the setters, so copying does not rename
    // clips connected to this texture.
    fileName_ = texture.fileName_;
    relativeFileName_ = texture.relativeFileName_;
    mediaName_ = texture.mediaName_;
    return *this;
}

} // namespace fbx
