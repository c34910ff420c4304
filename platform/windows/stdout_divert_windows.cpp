#include "platform/stdout_divert.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace platform {

namespace {

// The standard output as the C runtime of this program knows it.
HANDLE CrtHandle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool Usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

} // namespace

std::FILE* DivertStandardOutput() {
    std::fflush(stdout);
    HANDLE output = CrtHandle(1);
    HANDLE error = CrtHandle(2);
    if (!Usable(output) || !Usable(error))
        return nullptr;

    // Our own copy of the original standard output, kept from child processes.
    HANDLE process = GetCurrentProcess();
    HANDLE kept = nullptr;
    if (!DuplicateHandle(process, output, process, &kept, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    int keptFd = _open_osfhandle(reinterpret_cast<intptr_t>(kept), _O_WRONLY);
    if (keptFd < 0) {
        CloseHandle(kept);
        return nullptr;
    }
    // The stream writes line ends as standard output did: CR LF in text mode.
    const int mode = _setmode(1, _O_BINARY);
    if (mode != -1) {
        _setmode(1, mode);
        _setmode(keptFd, mode);
    }
    std::FILE* stream = _fdopen(keptFd, "w");
    if (stream == nullptr) {
        _close(keptFd);
        return nullptr;
    }

    // Descriptor 1 of the C runtime that this program shares with the
    // libraries it loads, and the process's standard handle, from which a C
    // runtime of a library loaded later takes its standard output.
    if (_dup2(2, 1) != 0) {
        std::fclose(stream);
        return nullptr;
    }
    SetStdHandle(STD_OUTPUT_HANDLE, CrtHandle(1));
    return stream;
}

} // namespace platform
