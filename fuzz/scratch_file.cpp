/*
 * Puts one input on disk for a run and checks afterwards what the run left behind. The constructor
 * makes a unique outer folder, the inner folder and then the file, and sets path_ last, so a path
 * that is not empty stands for a file written in full. KeptBesideItsFile lists both folders, so it
 * has to be called after the run and while the object still exists.
 */
#include "fuzz/scratch_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/file_system.h"
#include "platform/process_paths.h"

namespace fuzz {

namespace {

// The file sits one folder down, so that a write that climbs out of the
// media folder lands where KeptBesideItsFile sees it.
const char kInnerFolder[] = "in";

bool OnlyNames(const std::string& folder, const std::string& a, const std::string& b, std::string& stray) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name != a && name != b) {
            stray = it->path().string();
            return false;
        }
    }
    // A folder that cannot be listed counts as a failed check, with the reason in `stray`.
    if (error)
        stray = folder + " (" + error.message() + ")";
    return !error;
}

} // namespace

ScratchFile::ScratchFile(const uint8_t* data, size_t size, const char* name) : name_(name) {
    if (!platform::CreateUniqueFolder(platform::GetTemporaryDirectory(), "ondrel-fuzz-", outer_)) {
        // An empty outer_ tells the destructor that there is nothing to remove.
        outer_.clear();
        return;
    }
    folder_ = outer_ + platform::PathSeparator() + kInnerFolder;
    if (!platform::MakeFolder(folder_))
        return;
    const std::string path = folder_ + platform::PathSeparator() + name_;
    std::FILE* file = platform::OpenFile(path, "wb");
    if (file == nullptr)
        return;
    const bool written = (size == 0 || std::fwrite(data, 1, size, file) == size);
    // Buffered bytes may reach the disk only on closing, so a failed close also leaves path_
    // empty.
    if (std::fclose(file) == 0 && written)
        path_ = path;
}

ScratchFile::~ScratchFile() {
    if (outer_.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(outer_, ignored);
}

bool ScratchFile::KeptBesideItsFile(std::string& stray) const {
    // For "input.fbx" the permitted folder is "input.fbm".
    const std::string media = std::filesystem::path(name_).replace_extension(".fbm").string();
    return OnlyNames(outer_, kInnerFolder, kInnerFolder, stray) && OnlyNames(folder_, name_, media, stray);
}

} // namespace fuzz
