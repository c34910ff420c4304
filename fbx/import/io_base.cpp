/*
 * Holds what import and export objects share: a status record, a file name and an optional probed
 * version. Initialize resets the first two and leaves the version alone, so that needs
 * ClearProbedFileVersion.
 */
#include "fbx/import/io_base.h"

#include "fbx/core/manager.h"
#include "fbx/import/io_plugin_registry.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxIOBase)

void FbxIOBase::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    SetObjectFlags(eCreated, false);
}

bool FbxIOBase::Initialize(const char* fileName) {
    fileName_ = fileName ? fileName : "";
    status_.Clear();
    return true;
}

int FbxIOBase::DetectReaderFileFormat(const char* fileName) const {
    const FbxManager* manager = GetFbxManager();
    // Without a manager or registry the answer is -1, while a name with no registered extension
    // still gets the native reader's id.
    const FbxIOPluginRegistry* registry = manager ? manager->GetIOPluginRegistry() : nullptr;
    if (!registry)
        return -1;
    int id = -1;
    return registry->FindReaderByExtension(fileName, id) ? id : registry->GetNativeReaderFormat();
}

void FbxIOBase::SetProbedFileVersion(int major, int minor, int revision) {
    probedVersionKnown_ = true;
    probedMajor_ = major;
    probedMinor_ = minor;
    probedRevision_ = revision;
}

bool FbxIOBase::GetProbedFileVersion(int& major, int& minor, int& revision) const {
    // On false the three outputs keep what the caller had in them.
    if (!probedVersionKnown_)
        return false;
    major = probedMajor_;
    minor = probedMinor_;
    revision = probedRevision_;
    return true;
}

} // namespace fbx
