#pragma once
// `cvhost import`: loads the host module and the plug-in, binds the plug-in
// to the host, imports one file into a new document and prints it.
#include "host/cli/command_line.h"

namespace cvhost {

// Exit status of the host program.
enum ExitStatus : int {
    kImportSucceeded = 0,
    kImportFailed = 1, // the plug-in's import answered FALSE
    kCannotRun = 2,    // usage error, or the modules cannot be loaded or bound
};

// The plug-in interface version that the host speaks.
constexpr int kPluginInterfaceVersion = 0x400;

// Without --json: the plug-in's name, type, ids and file types, the import's
// result and a summary of the document. With --json: only the document as
// JSON, while whatever the plug-in prints goes to standard error.
int RunImport(const ImportRequest& request);

} // namespace cvhost
