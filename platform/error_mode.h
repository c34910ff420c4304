#pragma once
// The process's error mode: which failures the system reports with a message
// box of its own. Windows has one (SetErrorMode); elsewhere the mode is only
// remembered, so that code sets and restores it the same way everywhere.

namespace platform {

// Bits of the error mode, as Windows defines them.
enum ErrorModeFlags : unsigned {
    kFailCriticalErrors = 0x0001, // no box for critical errors (an empty drive, say)
    kNoOpenFileErrorBox = 0x8000, // no box when a file cannot be opened
};

// The mode in force.
unsigned GetErrorMode();

// Sets the error mode for the life of the object and restores the mode that
// was in force before. Not thread-safe: the mode belongs to the process.
class ErrorModeScope {
public:
    explicit ErrorModeScope(unsigned mode);
    ~ErrorModeScope();
    ErrorModeScope(const ErrorModeScope&) = delete;
    ErrorModeScope& operator=(const ErrorModeScope&) = delete;

private:
    unsigned previous_;
};

} // namespace platform
