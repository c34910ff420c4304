// The field parser's walk of one file, as tools/fbxwalk does it: open the
// file, then every section, block, value and array.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fbx/fileio/file_walk.h"
#include "fbx/fileio/status.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ScratchFile input(data, size, "input.fbx");
    if (!input.Ok())
        return 0;
    fbx::FbxStatus status;
    fbx::FbxIOWalkSummary summary;
    fbx::FbxIOWalkFile(input.Path().c_str(), status, summary);
    std::string stray;
    if (!input.KeptBesideItsFile(stray)) {
        std::fprintf(stderr, "%s: the run wrote %s, outside the file's media folder\n", __FILE__, stray.c_str());
        std::abort();
    }
    return 0;
}
