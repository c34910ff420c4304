/*
 * Reads the peak from /proc on Linux and falls back to getrusage when that gives no figure.
 */
#include "platform/process_memory.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace platform {

uint64_t PeakResidentBytes() {
#if defined(__linux__)
    // The high-water mark that ResetPeakResidentBytes can lower again.
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        unsigned long long kilobytes = 0;
        bool found = false;
        // Stops at the first line that parses; a VmHWM of 2048 kB is returned as 2097152 bytes.
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "VmHWM: %llu kB", &kilobytes) == 1;
        std::fclose(status);
        if (found)
            return static_cast<uint64_t>(kilobytes) * 1024u;
    }
#endif
    rusage usage;
    std::memset(&usage, 0, sizeof usage);
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
#if defined(__APPLE__)
    return static_cast<uint64_t>(usage.ru_maxrss); // bytes there
#else
    // Here ru_maxrss counts kilobytes.
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024u;
#endif
}

bool ResetPeakResidentBytes() {
#if defined(__linux__)
    FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    const bool written = std::fputs("5", refs) >= 0;
    // fclose comes first so that the stream is closed even after a failed write; its result
    // matters because the buffered text may reach the system only then.
    return std::fclose(refs) == 0 && written;
#else
    return false;
#endif
}

} // namespace platform
