/*
 * Returns the id of the running process as Win32 gives it.
 */
#include "tests/support/process_id.h"

#include <windows.h>

namespace testsupport {

unsigned long CurrentProcessId() { return GetCurrentProcessId(); }

} // namespace testsupport
