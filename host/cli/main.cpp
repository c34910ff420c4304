// cvhost: a stand-in Corvane host that loads an import plug-in and imports
// one file through it.
#include <cstdio>
#include <string>
#include <vector>

#include "host/cli/command_line.h"
#include "host/cli/import_command.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::printf("%s\n", cvhost::kUsage);
        return 0;
    }
    cvhost::ImportRequest request;
    std::string error;
    if (!cvhost::ParseCommandLine(args, request, error)) {
        std::fprintf(stderr, "cvhost: %s; %s\n", error.c_str(), cvhost::kUsage);
        return cvhost::kCannotRun;
    }
    return cvhost::RunImport(request);
}
