#pragma once
// Runs a program or a function in a child process and collects its standard
// output, standard error and exit status.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct ChildResult {
    int exitStatus = -1; // -1 when the child did not exit normally
    // The child's text as a text-mode stream reads it: on Windows, where
    // programs end their lines with CR LF, each CR LF pair arrives as LF.
    std::string out, err;
    // What the child used: user and system time, and its peak resident memory
    // (0 when the system does not tell).
    double cpuSeconds = 0.0;
    unsigned long long peakResidentBytes = 0;
};

// Runs `body` in a child process whose standard output and error go to pipes
// and which exits with body's result at once, without running exit handlers
// or flushing streams (as _exit does). Call it from inside a test.
//
// On POSIX systems the child is a fork. On Windows it is a new start of the
// test program that runs the current test again, only this test, up to this
// call (the test's first, second ... call of RunInChild), then runs body with
// the pipes as its standard output and error. So what the test does before the
// call happens in the child too, and must not depend on anything that the
// program did before the test.
ChildResult RunInChild(const std::function<int()>& body);

// Runs the program with the arguments (argv[0] is the program's path).
ChildResult RunProgram(const std::vector<std::string>& argv);

// The lines of a child's text, without their ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace testsupport
