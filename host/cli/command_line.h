#pragma once
// The command line of cvhost: `cvhost import FILE [--json] [--plugin PATH]
// [--host PATH]`, options in any order after the command.
#include <string>
#include <vector>

namespace cvhost {

struct ImportRequest {
    std::string file;
    bool json = false;
    std::string pluginPath; // empty: the plug-in beside cvhost
    std::string hostPath;   // empty: the host module beside cvhost
};

extern const char kUsage[];

// False with a one-line reason when the arguments (without the program
// name) are not a valid command line.
bool ParseCommandLine(const std::vector<std::string>& args, ImportRequest& request, std::string& error);

} // namespace cvhost
