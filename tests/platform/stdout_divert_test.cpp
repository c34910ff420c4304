// After the divert, standard output of the process reaches standard error,
// and the returned stream reaches the original standard output.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "platform/stdout_divert.h"
#include "tests/support/child_process.h"

namespace {

TEST(StdoutDivert, OthersWritesGoToStandardErrorAndTheStreamToStandardOutput) {
    testsupport::ChildResult r = testsupport::RunInChild([]() {
        std::printf("before ");
        std::FILE* out = platform::DivertStandardOutput();
        if (out == nullptr)
            return 3;
        std::printf("printf\n");
        std::fflush(stdout);
        const char raw[] = "write\n";
        if (write(STDOUT_FILENO, raw, sizeof(raw) - 1) < 0)
            return 4;
        std::fputs("{\"kept\":true}\n", out);
        std::fprintf(stderr, "error\n");
        return std::fclose(out) == 0 ? 0 : 5;
    });
    EXPECT_EQ(r.exitStatus, 0);
    // Text buffered before the call is flushed to where it was meant to go.
    EXPECT_EQ(r.out, "before {\"kept\":true}\n");
    EXPECT_EQ(r.err, "printf\nwrite\nerror\n");
}

} // namespace
