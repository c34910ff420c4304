/*
 * Sets up a clip's properties and keeps its two file names in step with the objects that use it.
 * The absolute name lives in the "Path" property and the relative one in a plain field, and
 * StoreName is where the setters write either. A name travels in two ways: a setter stores it and
 * then passes it to the clip's first file texture, while ConnectNotify hands over the names held
 * at the moment a connection is made. Copy carries the plain fields and leaves the properties to
 * the parent class.
 */
#include "fbx/geometry/video.h"

#include "fbx/core/class_property.h"
#include "fbx/geometry/file_texture.h"
#include "fbx/scene/binding_table.h"
#include "fbx/scene/light.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxVideo)

void FbxVideo::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    const FbxObject& self = *this;
    const FbxBool no = false;
    const FbxInt zero = 0;
    const FbxDouble none = 0.0;
    const FbxString empty;
    const FbxTime start;

    ImageSequence = FbxConstructClassProperty(self, forceSet, FbxBoolDT, "ImageSequence", no);
    ImageSequenceOffset =
        FbxConstructClassProperty(self, forceSet, FbxIntegerDT, "ImageSequenceOffset", zero);
    FrameRate = FbxConstructClassProperty(self, forceSet, FbxNumberDT, "FrameRate", none);
    LastFrame = FbxConstructClassProperty(self, forceSet, FbxIntegerDT, "LastFrame", zero);
    Width = FbxConstructClassProperty(self, forceSet, FbxIntegerDT, "Width", zero);
    Height = FbxConstructClassProperty(self, forceSet, FbxIntegerDT, "Height", zero);
    Path = FbxConstructClassProperty(self, forceSet, FbxXRefUrlDT, "Path", empty);
    StartFrame = FbxConstructClassProperty(self, forceSet, FbxIntegerDT, "StartFrame", zero);
    StopFrame = FbxConstructClassProperty(self, forceSet, FbxIntegerDT, "StopFrame", zero);
    PlaySpeed = FbxConstructClassProperty(self, forceSet, FbxNumberDT, "PlaySpeed", none);
    Offset = FbxConstructClassProperty(self, forceSet, FbxTimeDT, "Offset", start);
    InterlaceMode = FbxConstructClassProperty(self, forceSet, FbxEnumDT, "InterlaceMode", zero);
    // The strings follow the order of EInterlaceMode, so value 3, eHalfOdd, reads "HalfOdd". A
    // change to one list has to be made in the other.
    FbxAddEnumItems(InterlaceMode,
                    {"None", "Fields", "HalfEven", "HalfOdd", "FullEven", "FullOdd", "FullEvenOdd"});
    FreeRunning = FbxConstructClassProperty(self, forceSet, FbxBoolDT, "FreeRunning", no);
    Loop = FbxConstructClassProperty(self, forceSet, FbxBoolDT, "Loop", no);
    AccessMode = FbxConstructClassProperty(self, forceSet, FbxEnumDT, "AccessMode", zero);
    FbxAddEnumItems(AccessMode, {"Disk", "Memory", "DiskAsync"});
}

void FbxVideo::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    useMipMap_ = false;
    storedFileNameFlag_ = true;
    storedFileName_.clear();
}

// Tells no texture about the change, so callers that want the name to spread must pass it along
// themselves, as the two public setters do.
void FbxVideo::StoreName(const FbxString& name, bool relative) {
    if (relative)
        relativeFileName_ = name;
    else
        Path.SetValue(&name, eFbxString, true);
}

bool FbxVideo::SetFileName(const char* name) {
    if (!name || !*name)
        return false;
    const FbxString value = name;
    // A name already held ends the call here, with no property write and no message to the
    // texture.
    if (value == GetFileName())
        return true;
    StoreName(value, false);
    // The clip holds the new name before the texture hears of it. Only the texture at index 0 is
    // addressed here, and a clip without one just keeps the name.
    if (FbxFileTexture* texture = GetFileTexture(0))
        FbxFileTexture::PassNameAlong(texture, value, false);
    return true;
}

bool FbxVideo::SetRelativeFileName(const char* name) {
    if (!name || !*name)
        return false;
    const FbxString value = name;
    // Compared with the relative name alone: neither name is derived from the other, so setting
    // one leaves the other as it was.
    if (value == relativeFileName_)
        return true;
    StoreName(value, true);
    if (FbxFileTexture* texture = GetFileTexture(0))
        FbxFileTexture::PassNameAlong(texture, value, true);
    return true;
}

FbxFileTexture* FbxVideo::GetFileTexture(int index) const { return GetDstObject<FbxFileTexture>(index); }

FbxStringList FbxVideo::GetTypeNames() const {
    FbxStringList names;
    names.Add("Clip");
    return names;
}

bool FbxVideo::ConnectNotify(const FbxConnectEvent& event) {
    // The clip made a source of a file texture hands it its names; the
    // texture refuses empty ones but always takes the clip's name as media.
    if (event.type == FbxConnectEvent::eConnected && event.side == FbxConnectEvent::eSource && event.source &&
        event.destination && *event.source == RootProperty() && event.destination->IsRoot()) {
        if (FbxFileTexture* texture = FbxCast<FbxFileTexture>(event.destination->GetFbxObject())) {
            texture->SetFileName(GetFileName().c_str());
            texture->SetRelativeFileName(relativeFileName_.c_str());
            texture->SetMediaName(GetName());
        }
        // A light receives the absolute name only, written straight into its "FileName" property.
        if (FbxLight* light = FbxCast<FbxLight>(event.destination->GetFbxObject()))
            light->FileName.Set<FbxString>(GetFileName());
    }
    // Made a source of a binding table's "DescAbsoluteURL", the clip gives
    // the table both its names.
    if (event.type == FbxConnectEvent::eConnected && event.side == FbxConnectEvent::eSource && event.source &&
        event.destination && *event.source == RootProperty() && event.destination->IsValid() &&
        event.destination->GetName() == "DescAbsoluteURL") {
        // The destination is matched by property name, which another class could also use, so the
        // cast confirms that a binding table owns it. One connection to "DescAbsoluteURL" fills
        // the relative address too.
        if (FbxBindingTable* table = FbxCast<FbxBindingTable>(event.destination->GetFbxObject())) {
            table->DescAbsoluteURL.Set<FbxString>(GetFileName());
            table->DescRelativeURL.Set<FbxString>(relativeFileName_);
        }
    }
    return ParentClass::ConnectNotify(event);
}

FbxObject& FbxVideo::Copy(const FbxObject& other) {
    // This test must come before the static_cast below, which checks nothing itself. A refused
    // source leaves the clip unchanged.
    if (!IsCopyableFrom(&other))
        return *this;
    ParentClass::Copy(other);
    const auto& video = static_cast<const FbxVideo&>(other);
    useMipMap_ = video.useMipMap_;
    storedFileNameFlag_ = video.storedFileNameFlag_;
    storedFileName_ = video.storedFileName_;
    // Assigned directly rather than through SetRelativeFileName, so copying does not pass this
    // name to a connected texture.
    relativeFileName_ = video.relativeFileName_;
    return *this;
}

} // namespace fbx
