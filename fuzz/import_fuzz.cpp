// A whole import as the host runs it: the plug-in library bound to the
// stand-in host module, importing one file into a new document, which then
// goes with everything the import put into it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/scratch_file.h"
#include "host/cv_api.h"
#include "host/module/cvhost_document_api.h"

extern "C" {
// Exports of the plug-in library (plugin/exports.cpp).
CVBOOL CVInit(const char* hostModuleFileName);
CVBOOL CVImportFile(int index, const char* fileName, CVDocHandle doc);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // As a host does once after loading the plug-in.
    if (CVInit(CVHOST_MODULE_PATH) == CV_FALSE) {
        std::fprintf(stderr, "import_fuzz: the plug-in cannot bind the host module %s\n", CVHOST_MODULE_PATH);
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ScratchFile input(data, size, "input.fbx");
    if (!input.Ok())
        return 0;
    CVDocHandle doc = cvhost_CreateDocument();
    CVImportFile(0, input.Path().c_str(), doc);
    cvhost_DestroyDocument(doc);
    std::string stray;
    if (!input.KeptBesideItsFile(stray)) {
        std::fprintf(stderr, "%s: the run wrote %s, outside the file's media folder\n", __FILE__, stray.c_str());
        std::abort();
    }
    return 0;
}
