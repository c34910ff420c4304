/*
 * Turns the argument list into an ImportRequest in one pass, stopping at the first error with its
 * reason.
 */
#include "host/cli/command_line.h"

namespace cvhost {

const char kUsage[] = "usage: cvhost import FILE [--json] [--plugin PATH] [--host PATH]";

// The request is filled along the way, so after a false return it may hold part of the arguments.
bool ParseCommandLine(const std::vector<std::string>& args, ImportRequest& request, std::string& error) {
    if (args.empty()) {
        error = "no command given";
        return false;
    }
    if (args[0] != "import") {
        error = "unknown command '" + args[0] + "'";
        return false;
    }
    bool haveFile = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json") {
            request.json = true;
        } else if (arg == "--plugin" || arg == "--host") {
            // An empty path is refused because an empty field in the request stands for the
            // default module. The next argument is taken as it is, so "--plugin --json" names a
            // plug-in "--json".
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "option " + arg + " needs a path";
                return false;
            }
            (arg == "--plugin" ? request.pluginPath : request.hostPath) = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not get here and counts as the file.
            error = "unknown option '" + arg + "'";
            return false;
        } else if (haveFile) {
            error = "more than one file given";
            return false;
        } else {
            request.file = arg;
            haveFile = true;
        }
    }
    if (!haveFile) {
        error = "no file given";
        return false;
    }
    return true;
}

} // namespace cvhost
