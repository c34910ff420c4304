/*
 * Lists a folder with opendir and readdir and passes on the names that MatchesWildcard accepts.
 * Open splits the pattern at its last separator and calls Next for the first match; each further
 * Next overwrites the current entry. Entries come in the order readdir gives them, unsorted.
 */
#include "platform/folder_search.h"

#include <dirent.h>
#include <sys/stat.h>

namespace platform {

struct FolderSearch::State {
    DIR* dir = nullptr;
    std::string folder;  // with a trailing '/'
    std::string pattern; // last component of the pattern
    std::string entry;
    bool isFolder = false;
};

FolderSearch::FolderSearch() : state_(new State) {}

FolderSearch::~FolderSearch() { Close(); }

bool FolderSearch::Open(const std::string& pattern) {
    Close();
    size_t cut = pattern.find_last_of("/\\");
    if (cut == std::string::npos) {
        state_->folder = "./";
        state_->pattern = pattern;
    } else {
        state_->folder = pattern.substr(0, cut);
        for (char& c : state_->folder)
            if (c == '\\')
                c = '/';
        state_->folder += '/';
        state_->pattern = pattern.substr(cut + 1);
    }
    state_->dir = opendir(state_->folder.c_str());
    if (state_->dir == nullptr)
        return false;
    if (!Next()) {
        Close();
        return false;
    }
    return true;
}

bool FolderSearch::Next() {
    if (state_->dir == nullptr)
        return false;
    while (dirent* d = readdir(state_->dir)) {
        std::string name = d->d_name;
        if (!MatchesWildcard(name, state_->pattern))
            continue;
        struct stat info;
        // stat follows links, so a link to a folder counts as a folder; an entry that cannot be
        // examined counts as none.
        state_->isFolder = stat((state_->folder + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        state_->entry = name;
        return true;
    }
    // The folder stays open and the last entry readable until Close.
    return false;
}

void FolderSearch::Close() {
    if (state_->dir != nullptr)
        closedir(state_->dir);
    state_->dir = nullptr;
    state_->entry.clear();
    state_->isFolder = false;
}

bool FolderSearch::IsOpen() const { return state_->dir != nullptr; }

bool FolderSearch::IsFolder() const { return state_->isFolder; }

const std::string& FolderSearch::EntryName() const { return state_->entry; }

} // namespace platform
