#pragma once
// Keeps a program's standard output for its own text: from the call on,
// whatever else in the process writes to standard output (printf in a loaded
// library, say) goes to standard error instead.
#include <cstdio>

namespace platform {

// Flushes stdout, sends the process's standard output to standard error and
// returns a stream on the original standard output, for the caller to write
// to and close. Null when that fails; standard output is then unchanged.
std::FILE* DivertStandardOutput();

} // namespace platform
