#include "platform/process_memory.h"

// The kernel32 form of the process memory query, without psapi.dll.
#ifndef PSAPI_VERSION
#define PSAPI_VERSION 2
#endif
#include <windows.h>

#include <psapi.h>

namespace platform {

uint64_t PeakResidentBytes() {
    PROCESS_MEMORY_COUNTERS counters;
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return static_cast<uint64_t>(counters.PeakWorkingSetSize);
}

bool ResetPeakResidentBytes() { return false; }

} // namespace platform
