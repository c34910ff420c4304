#include "fbx/core/xref_manager.h"

#include "fbx/core/ascii_case.h"
#include "fbx/core/fbx_object.h"
#include "fbx/core/file_utils.h"
#include "fbx/core/path_utils.h"

namespace fbx {

namespace {

FbxString StringProperty(const FbxObject* object, const char* name) {
    if (!object)
        return FbxString();
    const FbxProperty property = object->FindProperty(name);
    return property.IsValid() ? property.Get<FbxString>() : FbxString();
}

// The folder that holds the file a URL names, and the ".fbm" media folder
// named after that file; both empty for an empty URL.
std::string FolderOfUrl(const FbxString& url) {
    return url.empty() ? std::string() : FbxPathUtils::Clean(FbxPathUtils::GetFolderName(url) + "/");
}

std::string MediaFolderOfUrl(const FbxString& url) {
    return url.empty() ? std::string()
                       : FbxPathUtils::Clean(FbxPathUtils::ChangeExtension(url, ".fbm")) + "/";
}

} // namespace

bool FbxXRefManager::AddXRefProject(const char* name, const char* path) {
    if (!name || !path)
        return false;
    projects_.push_back(Project{name, FbxPathUtils::Clean(path)});
    return true;
}

const char* FbxXRefManager::GetProjectPath(const char* name) const {
    if (!name)
        return nullptr;
    for (const Project& project : projects_)
        if (project.name == name)
            return project.path.c_str();
    return nullptr;
}

FbxString FbxXRefManager::GetUrlPart(const FbxProperty& property, int index) {
    if (index < 0 || !property.IsValid())
        return FbxString();
    const FbxString value = property.Get<FbxString>();
    std::size_t start = 0;
    for (int part = 0;; ++part) {
        const std::size_t end = value.find('|', start);
        if (part == index)
            return FbxPathUtils::Clean(
                value.substr(start, end == FbxString::npos ? FbxString::npos : end - start));
        if (end == FbxString::npos)
            return FbxString();
        start = end + 1;
    }
}

bool FbxXRefManager::FindFileInFolder(const std::string& rootFolder, const std::string& relativeName,
                                      const char* extension, std::string& outPath) {
    const std::string folderPart = FbxPathUtils::GetFolderName(relativeName);
    const std::string filePart = FbxPathUtils::GetFileName(relativeName, true);
    if (filePart.empty())
        return false;
    std::string searchFolder =
        folderPart != relativeName ? FbxPathUtils::Bind(rootFolder, folderPart, true) : rootFolder;
    searchFolder = FbxPathUtils::Resolve(searchFolder);

    // Whole names only: a file whose name merely starts with the one asked
    // for is another file.
    FbxFolder folder;
    std::string caseFolded;
    for (bool found = folder.Open(searchFolder.c_str()); found; found = folder.Next()) {
        if (folder.IsFolder())
            continue;
        const std::string entry = folder.GetEntryName();
        if (extension && !FbxEqualsNoCase(folder.GetEntryExtension(), extension))
            continue;
        if (entry == filePart) {
            outPath = FbxPathUtils::Bind(searchFolder, entry, true);
            return true;
        }
        if (caseFolded.empty() && FbxEqualsNoCase(entry, filePart))
            caseFolded = entry;
    }
    if (caseFolded.empty())
        return false;
    outPath = FbxPathUtils::Bind(searchFolder, caseFolded, true);
    return true;
}

bool FbxXRefManager::ResolveDocumentFile(const char* fileName, const char* extension,
                                         const FbxObject* documentInfo, std::string& outPath) const {
    if (!fileName)
        return false;
    if (extension && *extension == '.')
        ++extension;
    const std::string name = fileName;
    if (!FbxPathUtils::IsRelative(name))
        return FindFileInFolder(FbxPathUtils::GetFolderName(name), FbxPathUtils::GetFileName(name, true),
                                extension, outPath);

    if (documentInfo) {
        const FbxString embedded = StringProperty(documentInfo, "DocumentEmbeddedUrl");
        const FbxString documentUrl = StringProperty(documentInfo, "DocumentUrl");
        const FbxString sourceUrl = StringProperty(documentInfo, "SrcDocumentUrl");
        if (!embedded.empty() &&
            FindFileInFolder(FbxPathUtils::Clean(embedded) + "/", name, extension, outPath))
            return true;
        const std::string folders[] = {FolderOfUrl(documentUrl), MediaFolderOfUrl(documentUrl),
                                       FolderOfUrl(sourceUrl), MediaFolderOfUrl(sourceUrl)};
        for (const std::string& folder : folders)
            if (FindFileInFolder(folder, name, extension, outPath))
                return true;
    }
    for (const Project& project : projects_)
        if (FindFileInFolder(project.path, name, extension, outPath))
            return true;
    return false;
}

} // namespace fbx
