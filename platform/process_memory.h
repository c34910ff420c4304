#pragma once
// The most memory the process has held at once, for benchmarks that report
// the peak of one operation.
#include <cstdint>

namespace platform {

// The process's peak resident memory in bytes so far; 0 when the system
// does not tell.
uint64_t PeakResidentBytes();

// Lets the peak start again from the memory held now; false when the system
// cannot (the peak then keeps counting from the start of the process).
bool ResetPeakResidentBytes();

} // namespace platform
