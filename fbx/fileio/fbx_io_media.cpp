// The media folder of an open file, its project and template folders, and the
// extraction of embedded files into it.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

#include "fbx/core/path_utils.h"
#include "fbx/core/xref_manager.h"
#include "fbx/fileio/embedded_media.h"
#include "fbx/fileio/fbx_io.h"
#include "fbx/fileio/fbx_io_impl.h"
#include "fbx/fileio/field_instance.h"
#include "platform/file_system.h"

namespace fbx {

namespace {

std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    return path;
}

std::string WithoutSlash(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

// Creates the folder with its parents; true only when a folder stands there
// (a file of that name is no media folder).
bool MakeFolders(const std::string& path) {
    return FbxPathUtils::Create(path) && platform::IsFolder(FbxPathUtils::Clean(path));
}

// The Adler-32 of the lower-cased name, as upper-case hexadecimal.
std::string ChecksumText(const std::string& fileName) {
    std::string lower = fileName;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    uLong sum = adler32(0L, Z_NULL, 0);
    const Bytef* bytes = reinterpret_cast<const Bytef*>(lower.data());
    for (size_t left = lower.size(); left > 0;) {
        const uInt piece = static_cast<uInt>(left > (1u << 30) ? (1u << 30) : left);
        sum = adler32(sum, bytes, piece);
        bytes += piece;
        left -= piece;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(sum));
    return text;
}

} // namespace

void FbxIO::SetEmbeddingExtractionFolder(const char* folder) { impl_->mediaFolder = folder ? folder : ""; }

std::string FbxIO::GetMediaDirectory(bool create, const char* parentFolder) {
    FbxIOImpl& d = *impl_;
    if (!create || !d.mediaFolder.empty())
        return d.mediaFolder;
    if (d.xrefManager != nullptr && GetProjectMediaDirectory(parentFolder))
        return d.mediaFolder;
    d.mediaFolder = GetSideFolder(true, ".fbm");
    return d.mediaFolder;
}

bool FbxIO::GetProjectMediaDirectory(const char* parentFolder) {
    FbxIOImpl& d = *impl_;
    const std::string mediaName = FbxPathUtils::ChangeExtension(d.projectName, ".fbm");
    if (parentFolder != nullptr && *parentFolder != '\0') {
        const std::string folder = FbxPathUtils::Bind(FbxPathUtils::Clean(parentFolder), mediaName, true);
        if (!folder.empty() && MakeFolders(folder)) {
            d.mediaFolder = WithSlash(folder);
            return true;
        }
    }
    if (GetProjectPathMediaDirectory("EmbeddedFileProject"))
        return true;
    if (!d.fileName.empty()) {
        const std::string side = FbxPathUtils::ChangeExtension(d.fileName, ".fbm");
        if (MakeFolders(side)) {
            d.mediaFolder = WithSlash(side);
            return true;
        }
    }
    if (GetProjectPathMediaDirectory("TemporaryFileProject"))
        return true;
    // The last resort lies in the shared temporary folder: inside a folder of
    // our own with a name no one can know before, never under a fixed name.
    const std::string own = PrivateTemporaryMediaFolder();
    if (own.empty())
        return false;
    const std::string folder = FbxPathUtils::Bind(own, mediaName, true);
    if (!MakeFolders(folder))
        return false;
    d.mediaFolder = WithSlash(folder);
    return true;
}

bool FbxIO::GetProjectPathMediaDirectory(const char* projectName) {
    FbxIOImpl& d = *impl_;
    const char* project = d.xrefManager->GetProjectPath(projectName);
    if (project == nullptr || *project == '\0' || !MakeFolders(project))
        return false;
    if (d.fileName.empty()) {
        d.mediaFolder = WithSlash(project);
        return true;
    }
    const std::string checksumFolder = FbxPathUtils::Bind(project, ChecksumText(d.fileName), false);
    if (!MakeFolders(checksumFolder))
        return false;
    const std::string folder =
        FbxPathUtils::ChangeExtension(FbxPathUtils::Bind(checksumFolder, d.projectName, true), ".fbm");
    if (!MakeFolders(folder))
        return false;
    d.mediaFolder = WithSlash(folder);
    return true;
}

std::string FbxIO::PrivateTemporaryMediaFolder() {
    const std::string temporary = GetTemporaryDirectory();
    std::string folder;
    if (temporary.empty() || !platform::CreateUniqueFolder(WithoutSlash(temporary), "fbxmedia", folder))
        return std::string();
    return folder;
}

std::string FbxIO::GetContainerTemplateDirectory(const char* templateName, bool create) {
    FbxIOImpl& d = *impl_;
    if (create && d.mediaFolder.empty() && !(d.xrefManager != nullptr && GetProjectMediaDirectory(nullptr)))
        d.mediaFolder = GetSideFolder(true, ".fbm");
    // Without a media folder the template folders would land in the current
    // folder: there are none.
    if (d.mediaFolder.empty())
        return std::string();
    std::string result = FbxPathUtils::Bind(WithoutSlash(d.mediaFolder), "templates", true);
    FbxPathUtils::Create(result);
    const std::string name = templateName != nullptr ? templateName : "";
    size_t start = 0;
    for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', start)) {
        const std::string part = FbxPlainFolderName(name.substr(start, dot - start));
        start = dot + 1;
        if (part.empty())
            continue;
        result = FbxPathUtils::Bind(result, part, true);
        FbxPathUtils::Create(result);
    }
    return result;
}

const char* FbxIO::GetRelativeFilePath(const char* path) {
    FbxIOImpl& d = *impl_;
    // A file name without a folder part lies in the current folder.
    const std::string folder =
        d.folder.empty() || d.folder == d.fullPath ? FbxPathUtils::GetCurrentDirectory() : d.folder;
    d.scratchPath = FbxPathUtils::GetRelativeFilePath(folder + "/", path != nullptr ? path : "");
    return d.scratchPath.c_str();
}

const char* FbxIO::GetFullFilePath(const char* relativePath) {
    FbxIOImpl& d = *impl_;
    const std::string folder =
        d.folder.empty() || d.folder == d.fullPath ? FbxPathUtils::GetCurrentDirectory() : d.folder;
    d.scratchPath = FbxPathUtils::Bind(folder, relativePath != nullptr ? relativePath : "", true);
    return d.scratchPath.c_str();
}

// ---------------------------------------------------------------------------
// Extraction

uint64_t FbxIO::CurrentFieldRawSize() {
    FbxIOFieldInstance* instance = CurrentInstance();
    if (instance == nullptr)
        return 0;
    uint64_t total = 0;
    for (int i = static_cast<int>(instance->cursor); i < instance->GetValueCount(); ++i) {
        size_t size = 0;
        if (instance->GetRaw(i, impl_->byteSwap, size) != nullptr)
            total += size;
    }
    return total;
}

bool FbxIO::CurrentFieldMatchesFile(const std::string& path) {
    FbxIOFieldInstance* instance = CurrentInstance();
    FILE* file = instance != nullptr ? platform::OpenFile(path, "rb") : nullptr;
    if (file == nullptr)
        return false;
    bool same = true;
    std::vector<unsigned char> buffer;
    for (int i = static_cast<int>(instance->cursor); same && i < instance->GetValueCount(); ++i) {
        size_t size = 0;
        const void* chunk = instance->GetRaw(i, impl_->byteSwap, size);
        if (chunk == nullptr || size == 0)
            continue;
        buffer.resize(size);
        same = std::fread(buffer.data(), 1, size, file) == size &&
               std::equal(buffer.begin(), buffer.end(), static_cast<const unsigned char*>(chunk));
    }
    same = same && std::fgetc(file) == EOF;
    std::fclose(file);
    return same;
}

// The file for the content: the folder's own name first (unless this open
// extracted into it already), then "k/" + name for k = 1, 2, ... Each is
// created only when nothing of its name exists; a plain file of that name
// with the same content is taken as it is (`reused`, no file opened).
FILE* FbxIO::PlaceExtractedFile(const std::string& folder, const std::string& name, std::string& target,
                                bool& reused) {
    FbxIOImpl& d = *impl_;
    reused = false;
    int& last = d.extraction.lastNumberedFolder[name];
    for (int k = 0; k <= kFbxMaxNumberedMediaFolders; ++k) {
        if (k == 0 && last > 0)
            k = last; // the folders before were taken already
        std::string candidateFolder = folder;
        if (k > 0) {
            const std::string numbered = folder + std::to_string(k);
            if (platform::IsLink(numbered))
                continue;
            if (!platform::IsFolder(numbered) && !platform::MakeFolder(numbered)) {
                if (!platform::PathExists(numbered))
                    return nullptr; // the media folder takes no new folder
                continue;
            }
            candidateFolder = numbered + "/";
        }
        const std::string candidate = candidateFolder + name;
        if (d.extractedNames.count(candidate) != 0)
            continue;
        if (FILE* file = platform::CreateNewFile(candidate)) {
            target = candidate;
            last = k;
            return file;
        }
        if (!platform::PathExists(candidate) && !platform::IsLink(candidate))
            return nullptr; // not a clash: the folder takes no files
        if (platform::IsRegularFile(candidate) && CurrentFieldMatchesFile(candidate)) {
            target = candidate;
            last = k;
            reused = true;
            return nullptr;
        }
    }
    NoteMediaRefusal("numbered media folders used up");
    return nullptr;
}

void FbxIO::NoteMediaRefusal(const char* check) {
    const FbxIOFieldInstance* instance = CurrentInstance();
    FbxIONoteFailedCheck(&status_, check,
                         instance != nullptr ? instance->GetValueOffset(static_cast<int>(instance->cursor))
                                             : 0,
                         impl_->currentList != nullptr ? impl_->currentList->PeekCurrentField() : nullptr);
}

bool FbxIO::FieldExtractEmbeddedFile(std::string& fileName, std::string& relativeName,
                                     const char* mediaFolder, bool* createdOut) {
    FbxIOImpl& d = *impl_;
    bool created = false;
    bool result = false;

    std::string folder;
    if (mediaFolder != nullptr && *mediaFolder != '\0') {
        folder = WithSlash(mediaFolder);
        FbxPathUtils::Create(folder);
    } else if (!d.fileName.empty()) {
        folder = GetMediaDirectory(true, nullptr);
    } else {
        if (d.mediaFolder.empty())
            d.mediaFolder = WithSlash(PrivateTemporaryMediaFolder());
        folder = d.mediaFolder;
    }
    folder = WithSlash(folder);

    const std::string recorded = fileName;
    const std::string name = FbxPlainMediaFileName(recorded);
    std::string target;
    bool placed = true; // false when no file could be made for content there is
    const auto known = d.extraction.pathsByRecordedName.find(recorded);
    if (known != d.extraction.pathsByRecordedName.end()) {
        // Written once already: the same file answers again.
        target = known->second;
        result = true;
    } else if (CurrentFieldRawSize() == 0) {
        // Nothing to write: no file, and no other name either.
    } else if (name.empty() || folder.empty()) {
        if (name.empty())
            NoteMediaRefusal("embedded file name is no plain file name");
        placed = false;
    } else {
        bool reused = false;
        FILE* file = PlaceExtractedFile(folder, name, target, reused);
        placed = reused || file != nullptr;
        if (reused) {
            result = true;
        } else if (file != nullptr) {
            bool written = true;
            for (int left = FieldReadGetRemain(); left > 0; --left) {
                size_t size = 0;
                const void* chunk = FieldReadR(&size);
                if (chunk != nullptr && size > 0 && std::fwrite(chunk, 1, size, file) != size)
                    written = false;
            }
            written = std::fclose(file) == 0 && written;
            if (written) {
                created = result = true;
            } else {
                // Only a file this call created is ever removed.
                platform::RemoveFile(target);
            }
        }
    }

    if (result) {
        d.extractedNames.insert(recorded);
        d.extractedNames.insert(target);
        d.extraction.pathsByRecordedName[recorded] = target;
    } else if (!placed) {
        // No file could be made anywhere: the names fall back to a file
        // that already stands where the file recorded it, else beside the
        // current folder under its relative name. Nothing is written, and
        // a name that could be no media file (a device) is no answer.
        const auto standing = [](const std::string& path) {
            return !path.empty() && !FbxPlainMediaFileName(path).empty() && platform::IsRegularFile(path);
        };
        const std::string beside =
            relativeName.empty()
                ? std::string()
                : FbxPathUtils::Bind(FbxPathUtils::GetCurrentDirectory(), relativeName, true);
        if (standing(recorded)) {
            target = recorded;
            result = true;
        } else if (standing(beside)) {
            target = beside;
            result = true;
        }
    }
    if (result) {
        fileName = target;
        relativeName = GetRelativeFilePath(target.c_str());
    }
    if (createdOut != nullptr)
        *createdOut = created;
    return result;
}

} // namespace fbx
