/*
 * Supplies the behaviour that concrete readers inherit or call while they parse. Opening from a
 * file object ends in the virtual FileOpen, so a reader that implements only FileOpen also opens
 * file objects. The default render resolution is a single slot guarded by mIsOK, which the setter
 * fills and the getter copies out. For a plug-in's parameters block, the virtual
 * ReadObjectProperties fills a temporary object that the plug-in then reads.
 */
#include "fbx/import/reader.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fbx/core/fbx_object.h"
#include "fbx/core/file_utils.h"
#include "fbx/core/manager.h"
#include "fbx/core/path_utils.h"
#include "fbx/fileio/file_base.h"
#include "fbx/import/plugin.h"
#include "fbx/scene/document.h"
#include "platform/file_system.h"

namespace fbx {

FbxReader::FbxReader(FbxManager& manager, int readerId, FbxStatus& status)
    : status_(status), manager_(manager), readerId_(readerId) {
    // SetDefaultRenderResolution stores only while mIsOK is false, so the record has to start out
    // cleared.
    renderResolution_.Reset();
}

bool FbxReader::GetVersion(int& major, int& minor, int& revision) {
    major = minor = revision = 0;
    return false;
}

bool FbxReader::CheckNameClashes(FbxDocument* document, std::string& message) {
    if (!document)
        return true;
    // First the objects of each type and name, then every name held by more
    // than one, in the order the document lists them.
    const FbxObject& owner = *document;
    std::unordered_map<std::string, int> seen;
    const int count = owner.GetSrcObjectCount();
    for (int i = 0; i < count; ++i)
        if (const FbxObject* object = owner.GetSrcObject(i))
            ++seen[object->GetNameWithNameSpacePrefix()];
    std::unordered_set<std::string> reported;
    // This pass needs the finished counts, or the first holder of a repeated name would look
    // unique. Three objects under one key count 3 but add one line, because only the first insert
    // into reported succeeds.
    for (int i = 0; i < count; ++i) {
        const FbxObject* object = owner.GetSrcObject(i);
        if (object && seen[object->GetNameWithNameSpacePrefix()] > 1 && reported.insert(object->GetName()).second)
            message += std::string("\n    ") + object->GetName();
    }
    return reported.empty();
}

bool FbxReader::FileOpenStream(FbxFileBase* file) {
    if (!file)
        return false;
    const std::string path = file->GetFilePathName();
    if (!path.empty() && FbxFileUtils::Exist(path.c_str()))
        return FileOpen(path.c_str());
    // A file without a name on disk is copied into a new file of a unique
    // name first. The caller keeps its file object.
    std::string copyPath;
    std::FILE* copy = platform::CreateUniqueFile(GetTemporaryDirectory(), "fbxreader", copyPath);
    if (!copy)
        return false;
    // The caller may already have read from the file, so the copy starts at offset 0. This moves
    // the caller's read position.
    file->Seek(0, 0);
    std::vector<char> chunk(32768, 0);
    for (;;) {
        const size_t read = file->Read(chunk.data(), chunk.size());
        if (read == 0 || std::fwrite(chunk.data(), 1, read, copy) < read)
            break;
    }
    // Closing flushes the buffered bytes to disk, which must happen before FileOpen reads the copy
    // by its path.
    std::fclose(copy);
    return FileOpen(copyPath.c_str());
}

bool FbxReader::GetDefaultRenderResolution(std::string& cameraName, std::string& resolutionMode,
                                           double& width, double& height) {
    if (!renderResolution_.mIsOK)
        return false;
    cameraName = renderResolution_.mCameraName;
    resolutionMode = renderResolution_.mResolutionMode;
    width = renderResolution_.mResolutionW;
    height = renderResolution_.mResolutionH;
    return true;
}

void FbxReader::SetDefaultRenderResolution(const char* cameraName, const char* resolutionMode, double width,
                                           double height) {
    if (renderResolution_.mIsOK)
        return;
    // Assigning a null pointer to a std::string is undefined, so null names are stored as empty.
    // The slot still counts as filled afterwards.
    renderResolution_.mCameraName = cameraName ? cameraName : "";
    renderResolution_.mResolutionMode = resolutionMode ? resolutionMode : "";
    renderResolution_.mResolutionW = width;
    renderResolution_.mResolutionH = height;
    renderResolution_.mIsOK = true;
}

void FbxReader::PluginsReadBegin(FbxDocument* document) {
    for (FbxPlugin* plugin : manager_.GetPlugins())
        plugin->ReadBegin(document);
}

void FbxReader::PluginsReadEnd(FbxDocument* document) {
    for (FbxPlugin* plugin : manager_.GetPlugins())
        plugin->ReadEnd(document);
}

void FbxReader::ReportMissingPlugin(const char* name, const char* version) {
    FbxPlugin* plugin = manager_.FindPlugin(name, version);
    if (!plugin) {
        // A missing plug-in is told to the user notification, which exists
        // only where a facility outside the import creates one.
        return;
    }
    const std::string objectName = std::string(name ? name : "") + " Parameters";
    FbxObject* parameters = FbxObject::Create(&manager_, objectName.c_str());
    if (!parameters)
        return;
    // The properties must be read before the plug-in sees the object. The object is destroyed
    // right after ReadParameters, so the plug-in must not keep a reference to it.
    ReadObjectProperties(parameters);
    plugin->ReadParameters(*parameters);
    parameters->Destroy();
}

} // namespace fbx
