#include <cstdio>

#include "plugin/host_binding.h"
#include "plugin/ondrel_plugin.h"

namespace ondrel {

CVBOOL OndrelPlugin::ImportFile(int /*index*/, const char* fileName, CVDocHandle /*doc*/) {
    // Every conversion step calls the host, so nothing runs before CVInit bound it.
    if (!HostFunctionsBound() || fileName == nullptr)
        return CV_FALSE;
    std::printf("Ondrel: cannot import '%s': this build has no FBX reader yet.\n", fileName);
    std::fflush(stdout);
    return CV_FALSE;
}

} // namespace ondrel
