/*
 * Answers the process id from getpid, converted to unsigned long.
 */
#include "tests/support/process_id.h"

#include <unistd.h>

namespace testsupport {

unsigned long CurrentProcessId() { return static_cast<unsigned long>(getpid()); }

} // namespace testsupport
