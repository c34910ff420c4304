/*
 * Turns names recorded in a file into plain file or folder names and finds a place on disk for
 * each embedded file's bytes. Place first looks among the places already known for the name, then
 * walks on from the folder itself (k = 0) through the numbered folders until it creates a file or
 * meets one with the same bytes. What it learns stays in the placer: folder states for all names,
 * and for each name the next place to try and the files met. Looks at the disk draw on a shared
 * budget through Probe, and an empty path means that nothing was placed.
 */
#include "fbx/fileio/embedded_media.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "fbx/core/input_limits.h"
#include "fbx/core/path_utils.h"
#include "platform/file_system.h"

namespace fbx {

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Windows opens a device for these names in any folder, whatever follows
// their first '.' and whatever spaces end them.
bool IsDeviceName(const std::string& name) {
    // "com1 .txt" is cut to "com1 ", then to "com1", and matches as COM1; "COM10" does not match,
    // as two digits follow.
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (char& c : base)
        c = UpperAscii(c);
    static const char* const kFixed[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char* fixed : kFixed)
        if (base == fixed)
            return true;
    if (base.size() < 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0))
        return false;
    const std::string number = base.substr(3);
    // A digit, or the superscripts one to three in UTF-8.
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

} // namespace

std::string FbxPlainMediaFileName(const std::string& recordedName) {
    const std::string name = FbxPathUtils::GetFileName(recordedName, true);
    // The test for a final '.' also turns down "." and "..".
    if (name.empty() || name.size() > 255 || name.back() == '.' || name.back() == ' ')
        return std::string();
    for (const char c : name) {
        // Bytes above 0x7F could be negative as plain char and pass for control characters, which
        // would turn down UTF-8 names.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::strchr("<>:\"|?*", c) != nullptr)
            return std::string();
    }
    return IsDeviceName(name) ? std::string() : name;
}

std::string FbxPlainFolderName(const std::string& part) {
    std::string name;
    name.reserve(part.size() + 1);
    for (const char c : part) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-';
        name += plain ? c : '_';
    }
    // Dots and spaces have become '_' by now, so just a bare device name can match: "con" becomes
    // "_con", while "con.x" is already "con_x". Different parts may give the same name, as "a.b"
    // and "a b" do.
    if (!name.empty() && IsDeviceName(name))
        name.insert(0, "_");
    return name;
}

// ---------------------------------------------------------------------------
// Placing embedded files

namespace {

// std::hash need not give the same value in another run of the program, so the result must not be
// stored.
uint64_t HashOf(const unsigned char* bytes, size_t size) {
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(bytes), size));
}

int64_t SizeOf(FILE* file) { return platform::SeekFile(file, 0, SEEK_END) ? platform::TellFile(file) : -1; }

// Whether the file holds exactly the bytes; `size` receives its size, -1
// when it cannot be read. Reading stops at the first byte that differs.
bool HoldsBytes(const std::string& path, const std::vector<unsigned char>& bytes, int64_t& size) {
    size = -1;
    FILE* file = platform::OpenFile(path, "rb");
    if (!file)
        return false;
    size = SizeOf(file);
    // SizeOf leaves the stream at its end, so it is wound back before the bytes are compared.
    // Empty bytes match an empty file without any read.
    bool same = size == static_cast<int64_t>(bytes.size()) && platform::SeekFile(file, 0, SEEK_SET);
    std::vector<unsigned char> chunk(std::min<size_t>(bytes.size(), size_t(1) << 16));
    for (size_t done = 0; same && done < bytes.size();) {
        const size_t n = std::min(chunk.size(), bytes.size() - done);
        same = std::fread(chunk.data(), 1, n, file) == n &&
               std::equal(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n),
                          bytes.begin() + static_cast<std::ptrdiff_t>(done));
        done += n;
    }
    std::fclose(file);
    return same;
}

// The hash of a file of the size given; false when it cannot be read whole.
bool HashOfFile(const std::string& path, uint64_t size, uint64_t& hash) {
    FILE* file = platform::OpenFile(path, "rb");
    if (!file)
        return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    // The size was taken earlier; reading one byte past it shows whether the file has grown since.
    const bool read =
        std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fgetc(file) == EOF;
    std::fclose(file);
    if (read)
        hash = HashOf(bytes.data(), bytes.size());
    return read;
}

} // namespace

FbxEmbeddedFilePlacer::FbxEmbeddedFilePlacer(std::string mediaFolder)
    : folder_(std::move(mediaFolder)), probesLeft_(kFbxFirstMediaProbes) {
    // Later paths are made by plain joining, so the separator is added once here. An empty folder
    // stays empty, and Place then refuses every file.
    if (!folder_.empty() && folder_.back() != '/' && folder_.back() != '\\')
        folder_ += '/';
}

bool FbxEmbeddedFilePlacer::Probe() {
    if (probesLeft_ <= 0)
        return false;
    --probesLeft_;
    return true;
}

FbxEmbeddedFilePlacer::Folder FbxEmbeddedFilePlacer::NumberedFolder(int k) {
    // A reference into the map, so each result assigned below is remembered for the other names
    // too.
    Folder& folder = numbered_[k];
    if (folder != Folder::Unknown)
        return folder;
    if (!Probe())
        return Folder::Refused; // left unknown, for a file with looks left
    const std::string numbered = folder_ + std::to_string(k);
    // A link is turned down before the folder test, so that nothing is written through it to some
    // other place.
    if (platform::IsLink(numbered))
        folder = Folder::Unusable;
    else if (platform::IsFolder(numbered) || platform::MakeFolder(numbered))
        folder = Folder::Usable;
    else
        folder = platform::PathExists(numbered) ? Folder::Unusable : Folder::Refused;
    return folder;
}

void FbxEmbeddedFilePlacer::Hold(NameState& state, const Digest& digest, int k, const std::string& path) {
    const auto held = state.held.emplace(digest, Held{k, path});
    // The lowest k wins, whatever order the places are learned in: a file known at 4 gives way to
    // the same bytes at 2.
    if (!held.second && k < held.first->second.k)
        held.first->second = Held{k, path};
}

std::string FbxEmbeddedFilePlacer::Written(NameState& state, const Digest& digest, int k,
                                           const std::string& path, FILE* file,
                                           const std::vector<unsigned char>& bytes) {
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the test, so the file is closed even after a short write; it can also
    // fail itself, when the last buffered bytes do not reach the disk.
    if (std::fclose(file) != 0 || !written) {
        platform::RemoveFile(path); // only what was created here
        return std::string();
    }
    Hold(state, digest, k, path);
    // Reached after success alone, so a failed write leaves the same place to be tried again.
    state.next = k + 1;
    return path;
}

std::string FbxEmbeddedFilePlacer::Place(const std::string& plainName,
                                         const std::vector<unsigned char>& bytes) {
    // The name must come through the check unchanged: "a/b.png" is refused, since it would give
    // "b.png".
    if (folder_.empty() || plainName.empty() || FbxPlainMediaFileName(plainName) != plainName)
        return std::string();
    // Looks that earlier files did not use are carried over.
    probesLeft_ += kFbxMediaProbesPerFile;
    NameState& state = names_[plainName];
    const Digest digest{bytes.size(), HashOf(bytes.data(), bytes.size())};

    // The places below `next` are taken; the first of them that holds these
    // bytes is the answer, as a search from the start would find it. Others'
    // files met before and of this size are read now, once.
    const auto sized = state.unread.equal_range(bytes.size());
    // Only files of this size can match, so the others stay unread. One that cannot be read is
    // forgotten along with the rest of its size.
    for (auto it = sized.first; it != sized.second; ++it) {
        uint64_t hash = 0;
        if (HashOfFile(it->second.path, it->first, hash))
            Hold(state, Digest{it->first, hash}, it->second.k, it->second.path);
    }
    state.unread.erase(sized.first, sized.second);
    const auto held = state.held.find(digest);
    int64_t size = -1;
    // The bytes are compared again, because equal hashes do not prove equal bytes and the file may
    // have changed since.
    if (held != state.held.end() && Probe() && HoldsBytes(held->second.path, bytes, size))
        return held->second.path;

    // next lives in the name's state, so a later call goes on where this one stopped. If "a.png"
    // is taken by other bytes, k = 0 clashes, "1/a.png" is created and next becomes 2; the same
    // bytes again then give "1/a.png" through held.
    for (; state.next <= kFbxMaxNumberedMediaFolders; ++state.next) {
        const int k = state.next;
        std::string folder = folder_;
        if (k > 0) {
            const Folder numbered = NumberedFolder(k);
            if (numbered == Folder::Refused)
                return std::string(); // the media folder takes no new folder
            if (numbered == Folder::Unusable)
                continue;
            folder += std::to_string(k) + "/";
        }
        if (!Probe())
            return std::string();
        const std::string candidate = folder + plainName;
        if (FILE* file = platform::CreateNewFile(candidate))
            return Written(state, digest, k, candidate, file, bytes);
        // A link whose target is missing still occupies the name, so it counts as a clash.
        if (!platform::PathExists(candidate) && !platform::IsLink(candidate))
            return std::string(); // not a clash: the folder takes no files
        if (platform::IsRegularFile(candidate)) {
            if (HoldsBytes(candidate, bytes, size)) {
                Hold(state, digest, k, candidate);
                ++state.next;
                return candidate;
            }
            // The file differs from these bytes but may match a later record, so it is kept by
            // size for the hashing above.
            if (size >= 0)
                state.unread.emplace(static_cast<uint64_t>(size), Held{k, candidate});
        }
    }
    return std::string();
}

} // namespace fbx
