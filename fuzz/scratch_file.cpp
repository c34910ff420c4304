#include "fuzz/scratch_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/file_system.h"
#include "platform/process_paths.h"

namespace fuzz {

ScratchFile::ScratchFile(const uint8_t* data, size_t size, const char* name) {
    if (!platform::CreateUniqueFolder(platform::GetTemporaryDirectory(), "ondrel-fuzz-", folder_)) {
        folder_.clear();
        return;
    }
    const std::string path = folder_ + platform::PathSeparator() + name;
    std::FILE* file = platform::OpenFile(path, "wb");
    if (file == nullptr)
        return;
    const bool written = (size == 0 || std::fwrite(data, 1, size, file) == size);
    if (std::fclose(file) == 0 && written)
        path_ = path;
}

ScratchFile::~ScratchFile() {
    if (folder_.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

} // namespace fuzz
