// fbxwalk FILE...: walks each FBX file through the field parser and prints one
// line per file; exit status 0 when every file walked cleanly.
#include <cstdio>

#include "fbx/core/status.h"
#include "fbx/fileio/file_walk.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fbxwalk FILE...\n");
        return 2;
    }
    bool allOk = true;
    for (int i = 1; i < argc; ++i) {
        fbx::FbxStatus status;
        fbx::FbxIOWalkSummary summary;
        const bool ok = fbx::FbxIOWalkFile(argv[i], status, summary);
        allOk = allOk && ok;
        std::printf("%s %s\n", argv[i], fbx::FbxIOWalkReport(ok, status, summary).c_str());
    }
    return allOk ? 0 : 1;
}
