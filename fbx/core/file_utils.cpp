/*
 * Passes UTF-8 paths to the platform layer, normalises search paths, and walks the entries of one
 * folder. Opening a folder builds a search pattern, cleans it as UTF-16 and gives it to the
 * platform search as UTF-8. The open flag then gates the entry queries, so without a successful
 * open they answer false or empty text.
 */
#include "fbx/core/file_utils.h"

#include <vector>

#include "platform/file_system.h"
#include "platform/folder_search.h"
#include "platform/process_paths.h"

namespace fbx {

bool FbxFileUtils::Exist(const char* path) { return path != nullptr && platform::PathExists(path); }

bool FbxFileUtils::Remove(const char* path) { return path != nullptr && platform::RemoveFile(path); }

FILE* FbxFileUtils::OpenFile(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr)
        return nullptr;
    return platform::OpenFile(path, mode);
}

namespace {

constexpr size_t kWidePathLimit = 260;

bool IsWideSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

} // namespace

void FbxWideCleanPath(std::u16string& text, size_t bufferSize) {
    const char16_t separator = static_cast<char16_t>(platform::PathSeparator());
    std::u16string work = text.substr(0, kWidePathLimit);

    std::vector<std::u16string> tokens;
    for (size_t i = 0; i < work.size();) {
        while (i < work.size() && IsWideSeparator(work[i]))
            ++i;
        size_t start = i;
        while (i < work.size() && !IsWideSeparator(work[i]))
            ++i;
        if (i > start)
            tokens.push_back(work.substr(start, i - start));
    }

    // Prefix: a drive, one separator for a network name (two with the one
    // written after it), or the system's root.
    std::u16string prefix;
    bool absolute = false;
    const std::string narrow = platform::Utf16ToUtf8(work);
    if (work.size() >= 2 && work[0] == u'\\' && work[1] == u'\\') {
        prefix.assign(1, separator);
        absolute = true;
    } else if (platform::SystemRootLength(narrow) > 0) {
        absolute = true;
    } else if (work.find(u':') != std::u16string::npos && !tokens.empty()) {
        prefix = tokens.front();
        tokens.erase(tokens.begin());
        absolute = true;
    }

    std::vector<std::u16string> kept;
    // Counts the .. parts that find nothing left to remove. A relative path gets them back in
    // front, so a/../../b becomes ../b; an absolute path with such a part comes out empty.
    size_t leadingUps = 0;
    for (const std::u16string& token : tokens) {
        if (token == u".")
            continue;
        if (token == u"..") {
            if (!kept.empty())
                kept.pop_back();
            else
                ++leadingUps;
            continue;
        }
        kept.push_back(token);
    }

    std::u16string out;
    if (!absolute) {
        for (size_t i = 0; i < leadingUps; ++i)
            (out += u"..") += separator;
        for (const std::u16string& token : kept)
            (out += token) += separator;
        if (!out.empty())
            out.pop_back();
    } else if (leadingUps == 0) {
        (out = prefix) += separator;
        for (const std::u16string& token : kept)
            (out += token) += separator;
        // With no parts kept the separator stays, since it is what makes the text a root.
        if (!kept.empty())
            out.pop_back();
    }
    // Zero is tested first because bufferSize - 1 would wrap to a huge unsigned value.
    if (bufferSize == 0)
        out.clear();
    else if (out.size() > bufferSize - 1)
        out.resize(bufferSize - 1);
    text = out;
}

FbxFolder::FbxFolder() : search_(new platform::FolderSearch) {}

FbxFolder::~FbxFolder() { Close(); }

bool FbxFolder::Open(const char* folder) {
    Close();
    if (folder == nullptr)
        return false;
    std::string pattern = folder;
    if (pattern.find('*') == std::string::npos)
        pattern += "/*.*";
    std::u16string wide = platform::Utf8ToUtf16(pattern);
    FbxWideCleanPath(wide, wide.size() + 1);
    open_ = search_->Open(platform::Utf16ToUtf8(wide));
    return open_;
}

// Reaching the end leaves open_ set; it stays so until Close or the next Open.
bool FbxFolder::Next() { return open_ && search_->Next(); }

void FbxFolder::Close() {
    if (search_)
        search_->Close();
    open_ = false;
}

bool FbxFolder::IsFolder() const { return open_ && search_->IsFolder(); }

std::string FbxFolder::GetEntryName() const { return open_ ? search_->EntryName() : std::string(); }

// The name a.tar.gz gives gz; a name without a dot, or ending in one, gives empty text. The member
// holds the characters so that the pointer outlives the call.
const char* FbxFolder::GetEntryExtension() {
    extension_.clear();
    if (open_) {
        const std::string& name = search_->EntryName();
        size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            extension_ = name.substr(dot + 1);
    }
    return extension_.c_str();
}

} // namespace fbx
