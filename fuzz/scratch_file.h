#pragma once
// One fuzz input as a file of its own, in a new folder under the temporary
// directory. The folder goes with the object, together with whatever the run
// put beside the file (media extracted from it), so no run sees another's.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

class ScratchFile {
public:
    // `name` is the file's name in the folder; its extension chooses the reader.
    ScratchFile(const uint8_t* data, size_t size, const char* name);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // False when the folder or the file could not be made; Path() is then empty.
    bool Ok() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }

    // True when nothing but the file and its media folder (the file's name
    // with the extension ".fbm") stands beside the file, nor beside the
    // folder that holds it; otherwise `stray` names what does.
    bool KeptBesideItsFile(std::string& stray) const;

private:
    std::string outer_;  // the unique folder, which holds only folder_
    std::string folder_; // the file's folder
    std::string name_;
    std::string path_;
};

} // namespace fuzz
