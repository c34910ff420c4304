/*
 * Swaps descriptors, not streams, so output that bypasses stdio is diverted too.
 */
#include "platform/stdout_divert.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

std::FILE* DivertStandardOutput() {
    // Text already buffered still belongs to the original output, so it must leave before the
    // swap.
    std::fflush(stdout);
    int original = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (original < 0)
        return nullptr;
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        close(original);
        return nullptr;
    }
    std::FILE* stream = fdopen(original, "w");
    if (stream == nullptr) {
        dup2(original, STDOUT_FILENO);
        close(original);
    }
    return stream;
}

} // namespace platform
