#pragma once
// Where embedded media of an open file may be written. A file records the
// names of the media it carries; those names come from the file and are not
// to be trusted, so only the plain file-name part of a name is ever written,
// into the media folder, into a file that did not exist before.
#include <cstdio>
#include <map>
#include <string>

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

} // namespace fbx
