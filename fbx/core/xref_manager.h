#pragma once
// The media and project path manager that the object manager embeds: named
// project folders, the parts of a "|"-separated reference value, and the
// search for a file that a document refers to beside the document, in its
// media folders and in the project folders.
#include <string>
#include <vector>

#include "fbx/core/fbx_types.h"

namespace fbx {

class FbxDocument;

class FbxObject;
class FbxProperty;

class FbxXRefManager {
public:
    FbxXRefManager() = default;
    virtual ~FbxXRefManager() = default;
    FbxXRefManager(const FbxXRefManager&) = delete;
    FbxXRefManager& operator=(const FbxXRefManager&) = delete;

    // Appends a project; its path is kept cleaned. False for a null name or path.
    bool AddXRefProject(const char* name, const char* path);
    int GetXRefProjectCount() const { return static_cast<int>(projects_.size()); }
    // The path of the first project with exactly this name; null when none.
    const char* GetProjectPath(const char* name) const;

    // Part `index` (from 0) of the property's value split at "|", cleaned;
    // empty when there is no such part.
    static FbxString GetUrlPart(const FbxProperty& property, int index);

    // Looks in `rootFolder` joined with the folder part of `relativeName`
    // (made absolute through the current directory) for a file whose whole
    // name is the file part: the same spelling first, else the first one
    // that differs only in letter case. With an extension, the file's own
    // must equal it without regard to case. On success `outPath` is the
    // cleaned path of the file found; otherwise it is left alone.
    static bool FindFileInFolder(const std::string& rootFolder, const std::string& relativeName,
                                 const char* extension, std::string& outPath);

    // Where a file named in a document is on disk. An absolute name is
    // looked for in its own folder. A relative one is looked for in the
    // folders of the document's information object (null for a document
    // without one): its "DocumentEmbeddedUrl", the folder of its
    // "DocumentUrl" and the ".fbm" folder named after it, the same two for
    // "SrcDocumentUrl"; then in every project's folder. A leading '.' of the
    // extension is ignored; a null extension accepts any.
    bool ResolveDocumentFile(const char* fileName, const char* extension, const FbxObject* documentInfo,
                             std::string& outPath) const;
    // The same through the document's information object.
    bool ResolveDocumentFile(const char* fileName, const char* extension, const FbxDocument* document,
                             std::string& outPath) const;

private:
    struct Project {
        FbxString name;
        FbxString path; // cleaned
    };
    std::vector<Project> projects_; // in insertion order
};

} // namespace fbx
