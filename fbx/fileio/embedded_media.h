#pragma once
// Where embedded media of an open file may be written. A file records the
// names of the media it carries; those names come from the file and are not
// to be trusted, so only the plain file-name part of a name is ever written,
// into the media folder, into a file that did not exist before.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fbx/core/input_limits.h"

namespace fbx {

// The plain file name of a recorded media name: its last part after any '/'
// or '\'. Empty when that part cannot safely be a file of the media folder:
// empty, "." or "..", a name ending in '.' or ' ', a name holding a control
// character or one of < > : " | ? *, a Windows device name (CON, PRN, AUX,
// NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, CLOCK$, with any extension), or a
// name longer than 255 bytes.
std::string FbxPlainMediaFileName(const std::string& recordedName);

// A folder name made from a part of a name read from a file: ASCII letters,
// digits, '_' and '-' are kept, every other byte becomes '_', and a Windows
// device name gets a leading '_'. Empty for an empty part.
std::string FbxPlainFolderName(const std::string& part);

// What the extraction of one open file remembers, cleared at every open and
// close of the file.
struct FbxIOExtractionState {
    std::map<std::string, std::string> pathsByRecordedName; // where each recorded name went
    std::map<std::string, int> lastNumberedFolder;          // per plain name, the last k of "k/" used
    void Clear() {
        pathsByRecordedName.clear();
        lastNumberedFolder.clear();
    }
};

// Chooses, for the embedded files of one open file, where each is written in
// the media folder: the plain name in the folder itself or, when that is
// taken, the same name in the first numbered folder "k/" where it is free.
// A file that holds the same bytes is taken as it is, and nothing is ever
// overwritten. Each place is looked at on disk once per open file, and the
// looks of a file are bounded (a few per embedded file), so files of many
// records of one name cost what as many records of distinct names cost.
class FbxEmbeddedFilePlacer {
public:
    explicit FbxEmbeddedFilePlacer(std::string mediaFolder);
    // The path written, or found holding the same bytes; empty when none,
    // and for a name that is not a plain file name (FbxPlainMediaFileName).
    std::string Place(const std::string& plainName, const std::vector<unsigned char>& bytes);

private:
    using Digest = std::pair<uint64_t, uint64_t>; // size and hash of the bytes
    struct Held {
        int k;
        std::string path;
    };
    // What one plain name met so far: every place below `next` is taken.
    struct NameState {
        int next = 0;
        std::map<Digest, Held> held;          // places whose bytes are known, the first of each
        std::multimap<uint64_t, Held> unread; // others' files met, by size, bytes not yet read
    };
    enum class Folder { Unknown, Usable, Unusable, Refused };

    Folder NumberedFolder(int k);
    [[nodiscard]] bool Probe();
    void Hold(NameState& state, const Digest& digest, int k, const std::string& path);
    std::string Written(NameState& state, const Digest& digest, int k, const std::string& path, FILE* file,
                        const std::vector<unsigned char>& bytes);

    std::string folder_;
    std::map<int, Folder> numbered_;
    std::map<std::string, NameState> names_;
    long long probesLeft_;
};

} // namespace fbx
