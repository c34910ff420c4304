#pragma once
// The host's plug-in framework: the base classes every Corvane plug-in derives
// from. The exports call these operations; which ones depends on the kind.
#include <cstdint>

#include "cvapi/cv_api.h"

namespace ondrel {

// Kinds of plug-in as GetPlugInType reports them.
enum CVPluginKind : int {
    kPluginImport = 1,
    kPluginExport = 2,
    // 3 to 5 name one string per index, 6 and 7 a single string.
    kPluginStringFirst = 3,
    kPluginStringLast = 7,
};

// The interface version the plug-in was built for.
constexpr int kPluginInterfaceVersion = 0x400;

class CVBasePlugin {
public:
    virtual ~CVBasePlugin() = default;
    virtual void GetPlugInID(std::uint32_t* productId, std::uint32_t* pluginId) = 0;
    virtual const char* GetPlugInName() = 0;
    virtual int GetPlugInType() = 0;
};

// A plug-in that offers file types and imports files of them.
class CVImportPlugin : public CVBasePlugin {
public:
    virtual const char* EnumFileType(int index) = 0;
    virtual const char* EnumFileExt(int index) = 0;
    virtual CVBOOL ImportFile(int index, const char* fileName, CVDocHandle doc) = 0;
};

} // namespace ondrel
