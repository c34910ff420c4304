#pragma once
// A reader format whose reader does what a test's script says, for the tests
// of the importer: it answers the open, the version, the counts, the header
// options and the read as told, and notes what the importer asked of it.
// Two formats are registered: "tst" (an FBX format) and "tsn" (another one).
#include <string>
#include <utility>
#include <vector>

namespace fbx {
class FbxManager;
class FbxProgress;
} // namespace fbx

namespace fbx::test {

struct ReaderScript {
    // The open.
    bool openResult = true;
    int openCode = 0; // with a failed open: the code and message it reports
    std::string openMessage;
    bool throwAtOpen = false; // std::bad_alloc
    bool supportsStreams = false;
    // What the open found.
    bool versionKnown = true;
    int major = 7, minor = 4, revision = 0;
    std::vector<std::pair<std::string, int>> counts;
    bool renderResolution = false;
    // The header options: takes, the scene information and the current take
    // option that the reader writes into the settings.
    bool readOptionsResult = true;
    std::vector<std::string> takeNames;
    bool sceneInfo = false;
    std::string sceneTitle;
    std::string sceneEmbeddedUrl;
    std::string currentTake;
    // The read.
    bool readResult = true;
    bool throwAtRead = false; // std::bad_alloc

    // What the importer did.
    int created = 0;
    int opens = 0;
    int openFlags = -1;
    std::string openedName;
    std::string embeddingFolder;
    const FbxProgress* progress = nullptr;
    int readOptions = 0;
    int reads = 0;
};

struct ScriptedFormats {
    int fbxId = -1;   // "tst"
    int otherId = -1; // "tsn"
};

// Registers both formats with the manager's registry; their readers follow
// `script`, which must outlive them.
ScriptedFormats RegisterScriptedReader(FbxManager& manager, ReaderScript& script);

} // namespace fbx::test
