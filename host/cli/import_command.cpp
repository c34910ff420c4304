/*
 * Runs one import from loading the modules to the exit status. The host module is loaded first,
 * then the plug-in, whose version is checked before CVInit binds it to the host; only then is a
 * document made, filled, printed and destroyed. Each failure on the way prints one line to
 * standard error and yields kCannotRun. Results go to `out`, which is standard output itself or,
 * with --json, the stream obtained before loading.
 */
#include "host/cli/import_command.h"

#include <cstdio>

#include "host/cli/loaded_modules.h"
#include "host/cli/module_files.h"
#include "platform/module.h"
#include "platform/process_paths.h"
#include "platform/stdout_divert.h"

namespace cvhost {

namespace {

// More file types than any plug-in offers: the end of a list without null.
constexpr int kMaxFileTypes = 1000;

int Fail(const std::string& message) {
    std::fprintf(stderr, "cvhost: %s\n", message.c_str());
    return kCannotRun;
}

const char* OrNone(const char* text) { return text != nullptr ? text : "(none)"; }

// The ids start at zero, which is what is printed if the plug-in leaves them unset.
void PrintPluginInfo(std::FILE* out, const PluginLibrary& plugin) {
    std::uint32_t productId = 0, pluginId = 0;
    plugin.CVGetPlugInID(&productId, &pluginId);
    std::fprintf(out, "plug-in: %s\n", OrNone(plugin.CVGetPlugInName()));
    std::fprintf(out, "type: %d\n", plugin.CVGetPlugInType());
    std::fprintf(out, "product id: 0x%08X, plug-in id: 0x%08X\n", static_cast<unsigned>(productId),
                 static_cast<unsigned>(pluginId));
    // Indexes are asked for from 0 upwards until the plug-in answers null.
    for (int index = 0; index < kMaxFileTypes; ++index) {
        const char* type = plugin.CVEnumFileType(index);
        if (type == nullptr)
            break;
        std::fprintf(out, "file type %d: %s, extension %s\n", index, type,
                     OrNone(plugin.CVEnumFileExt(index)));
    }
    std::fflush(out);
}

} // namespace

int RunImport(const ImportRequest& request) {
    std::FILE* out = stdout;
    if (request.json) {
        // Before anything is loaded, so that nothing but the JSON reaches standard output.
        out = platform::DivertStandardOutput();
        if (out == nullptr)
            return Fail("cannot keep standard output for the JSON text");
    }
    // The file name is appended without a separator, so the directory has to end with one.
    std::string folder = platform::GetApplicationDirectory();
    std::string hostPath =
        request.hostPath.empty() ? folder + platform::LibraryFileName(kHostModuleName) : request.hostPath;
    std::string pluginPath =
        request.pluginPath.empty() ? folder + platform::LibraryFileName(kPluginName) : request.pluginPath;

    int status = kCannotRun;
    std::string error;
    {
        // The host module outlives the plug-in, whose bound functions point into it.
        HostModule host;
        PluginLibrary plugin;
        // The plug-in is not loaded when the host module fails, so `error` holds the reason of the
        // first failure.
        if (!host.Load(hostPath, error) || !plugin.Load(pluginPath, error)) {
            status = Fail(error);
        } else if (int version = plugin.CVCheckVersion(); version != kPluginInterfaceVersion) {
            char text[96];
            std::snprintf(text, sizeof(text), "the plug-in speaks interface version 0x%X, not 0x%X", version,
                          kPluginInterfaceVersion);
            status = Fail(text);
        } else if (!plugin.CVInit(hostPath.c_str())) {
            // The plug-in gets the same path the host module was loaded from, so both work on the
            // same documents.
            status = Fail("the plug-in cannot bind the host functions of '" + hostPath + "'");
        } else {
            if (!request.json)
                PrintPluginInfo(out, plugin);
            CVDocHandle doc = host.CreateDocument();
            // The file type is index 0 whatever the file's extension.
            bool imported = plugin.CVImportFile(0, request.file.c_str(), doc) != CV_FALSE;
            // Pushes out text still buffered in this program's stdout before the document is
            // printed.
            std::fflush(stdout);
            // The document is printed even after a failed import; with --json the result shows in
            // the exit status.
            if (request.json) {
                std::fprintf(out, "%s\n", host.DocumentJson(doc));
            } else {
                std::fprintf(out, "import %s: %s\n", request.file.c_str(), imported ? "TRUE" : "FALSE");
                std::fputs(host.DocumentSummary(doc), out);
            }
            // The document goes only after its text is printed, and while both modules are still
            // loaded.
            host.DestroyDocument(doc);
            status = imported ? kImportSucceeded : kImportFailed;
        }
    }
    // A diverted stream is closed here, and a failed close means the JSON may be incomplete. A
    // status of kCannotRun is kept, since its reason has already been printed.
    if (out == stdout)
        std::fflush(stdout);
    else if (std::fclose(out) != 0 && status != kCannotRun)
        status = Fail("cannot write the JSON text");
    return status;
}

} // namespace cvhost
