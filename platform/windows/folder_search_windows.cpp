/*
 * Lists the entries that match a pattern, one at a time, on top of the Win32 find functions. Open
 * already delivers the first entry, so a caller reads the name and the folder flag before it calls
 * Next. The find handle in the state tells whether a search is open.
 */
#include "platform/folder_search.h"

#include <windows.h>

#include "platform/error_mode.h"
#include "platform/windows/wide_text.h"

namespace platform {

// INVALID_HANDLE_VALUE, not null, marks a closed search, since that is what FindFirstFileW returns
// on failure.
struct FolderSearch::State {
    HANDLE find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data = {};
    std::string entry;
};

namespace {

// Searches touch removable drives: an empty one must fail quietly, without
// the system's box asking for a disk.
constexpr unsigned kSearchErrorMode = kFailCriticalErrors;

} // namespace

FolderSearch::FolderSearch() : state_(new State) {}

FolderSearch::~FolderSearch() { Close(); }

bool FolderSearch::Open(const std::string& pattern) {
    // Release an earlier search first, or its handle would be overwritten and leak.
    Close();
    std::wstring wide = WideFromUtf8(pattern);
    if (wide.empty())
        return false;
    ErrorModeScope quiet(kSearchErrorMode);
    state_->find = FindFirstFileW(wide.c_str(), &state_->data);
    if (state_->find == INVALID_HANDLE_VALUE)
        return false;
    state_->entry = Utf8FromWide(state_->data.cFileName, wcslen(state_->data.cFileName));
    return true;
}

bool FolderSearch::Next() {
    if (state_->find == INVALID_HANDLE_VALUE)
        return false;
    ErrorModeScope quiet(kSearchErrorMode);
    // At the end of the listing the handle stays open and the entry keeps the last name until
    // Close.
    if (!FindNextFileW(state_->find, &state_->data))
        return false;
    state_->entry = Utf8FromWide(state_->data.cFileName, wcslen(state_->data.cFileName));
    return true;
}

void FolderSearch::Close() {
    if (state_->find != INVALID_HANDLE_VALUE) {
        ErrorModeScope quiet(kSearchErrorMode);
        FindClose(state_->find);
    }
    // Reset everything, so that a second Close does nothing and no old entry shows through.
    state_->find = INVALID_HANDLE_VALUE;
    state_->data = WIN32_FIND_DATAW();
    state_->entry.clear();
}

bool FolderSearch::IsOpen() const { return state_->find != INVALID_HANDLE_VALUE; }

bool FolderSearch::IsFolder() const {
    return (state_->data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

const std::string& FolderSearch::EntryName() const { return state_->entry; }

} // namespace platform
