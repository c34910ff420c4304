#pragma once
// The running process's id, for names that must differ between processes.

namespace testsupport {

unsigned long CurrentProcessId();

} // namespace testsupport
