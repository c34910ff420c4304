/*
 * Loads a module by path and fills a table of function pointers from its exports. Each Load opens
 * the module first and then binds name by name, stopping at the first failure, so the pointers may
 * be called only after Load returned true. The destructor releases the module, after which none of
 * them may be used.
 */
#include "host/cli/loaded_modules.h"

namespace cvhost {

LoadedModule::~LoadedModule() { platform::FreeModule(module_); }

bool LoadedModule::Open(const std::string& path, const char* what, std::string& error) {
    // Both are kept for Bind's messages. Only the pointer to `what` is stored, so the text has to
    // outlive the object, as the literals passed here do.
    path_ = path;
    what_ = what;
    module_ = platform::LoadModuleUtf8(path.c_str());
    if (module_ == nullptr) {
        error = std::string("cannot load the ") + what + " '" + path + "'";
        return false;
    }
    return true;
}

template <typename Fn> bool LoadedModule::Bind(Fn& slot, const char* name, std::string& error) {
    // The cast checks nothing: the slot's declared type has to match the export's real signature.
    slot = reinterpret_cast<Fn>(platform::FindFunction(module_, name));
    if (slot == nullptr) {
        error = std::string("the ") + what_ + " '" + path_ + "' does not export " + name;
        return false;
    }
    return true;
}

bool PluginLibrary::Load(const std::string& path, std::string& error) {
    return Open(path, "plug-in", error) && Bind(CVCheckVersion, "CVCheckVersion", error) &&
           Bind(CVInit, "CVInit", error) && Bind(CVGetPlugInID, "CVGetPlugInID", error) &&
           Bind(CVGetPlugInName, "CVGetPlugInName", error) &&
           Bind(CVGetPlugInType, "CVGetPlugInType", error) && Bind(CVEnumFileType, "CVEnumFileType", error) &&
           Bind(CVEnumFileExt, "CVEnumFileExt", error) && Bind(CVImportFile, "CVImportFile", error);
}

bool HostModule::Load(const std::string& path, std::string& error) {
    // The exports carry the prefix "cvhost_", which the slots leave out.
    return Open(path, "host module", error) && Bind(CreateDocument, "cvhost_CreateDocument", error) &&
           Bind(DestroyDocument, "cvhost_DestroyDocument", error) &&
           Bind(DocumentJson, "cvhost_DocumentJson", error) &&
           Bind(DocumentSummary, "cvhost_DocumentSummary", error);
}

} // namespace cvhost
