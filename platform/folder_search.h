#pragma once
// Enumerates the entries of one folder that match a wildcard pattern, the way
// FindFirstFile/FindNextFile do: the pattern's last component may hold '*'
// (any run of characters) and '?' (one character), matched without regard to
// ASCII case; "*.*" matches every entry. "." and ".." are listed like other
// entries. Both '/' and '\\' separate the folder from the pattern.
#include <memory>
#include <string>

namespace platform {

class FolderSearch {
public:
    FolderSearch();
    ~FolderSearch();
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;

    // Starts a search (UTF-8 pattern); true when a first entry was found,
    // which is then the current entry.
    bool Open(const std::string& pattern);
    // Moves to the next matching entry; false when there is none.
    bool Next();
    void Close();
    bool IsOpen() const;

    bool IsFolder() const;
    const std::string& EntryName() const; // UTF-8

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Windows wildcard matching of one name against one pattern component.
bool MatchesWildcard(const std::string& name, const std::string& pattern);

} // namespace platform
