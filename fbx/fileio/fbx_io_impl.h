#pragma once
// The state behind one FbxIO; shared by the sources of the field parser only.
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fbx/core/fbx_time.h"
#include "fbx/fileio/array_batch.h"
#include "fbx/fileio/decode_pool.h"
#include "fbx/fileio/embedded_media.h"
#include "fbx/fileio/field_list.h"
#include "fbx/fileio/stream_filter.h"

namespace fbx {

class FbxXRefManager;

struct FbxIOImpl {
    // The stream all reads go through; it owns whatever it wraps.
    std::unique_ptr<FbxIOStreamFilter> stream;

    // Decoded arrays that the open file holds alive at once.
    FbxIODecodeBudget decodeBudget;
    // The threads that decode arrays beside the reader, and the batch of
    // decodes the reader has open.
    std::unique_ptr<FbxIODecodePool> decodePool;
    FbxIOArrayBatch* batch = nullptr;
    // The live objects counted so far against the decode allowance (unset
    // until a reader first asks), and the bytes charged for them.
    bool objectsCounted = false;
    std::size_t countedObjects = 0;
    uint64_t objectBytes = 0;
    // What the lists of an ASCII file share: where large nested blocks end,
    // and buffers kept for reuse.
    FbxIOAsciiShared asciiShared;

    // Declared after what they use, so destroyed before it.
    FbxIOFieldList* rootList = nullptr;          // top level of the open section
    FbxIOFieldList* currentList = nullptr;       // the block being read
    std::unique_ptr<FbxIOFieldList> mainList;    // section 0, parsed once per open file
    std::unique_ptr<FbxIOFieldList> sectionList; // any other open section

    std::vector<uint64_t> sectionStarts;
    std::vector<uint32_t> sectionVersions;
    int currentSection = -1;

    bool version2000OrLater = false;
    bool binary = false;
    bool byteSwap = false;
    bool largeRecordHeaders = false;
    bool encrypted = false;
    uint32_t cacheSize = 8;
    bool fbx7Support = false;
    uint32_t fileVersion = 7400;
    uint32_t openMode = 0;
    uint64_t fileSize = 0;

    std::string folder;
    std::string fileName;
    std::string projectName;
    std::string fullPath;
    void* reader = nullptr;
    std::string scratchPath;
    std::string mediaFolder;
    const FbxXRefManager* xrefManager = nullptr;
    FbxTimeStamp creationTime;
    bool passwordPresent = false;
    std::string storedPassword;
    std::set<std::string> extractedNames;
    FbxIOExtractionState extraction; // cleared with extractedNames
    bool oldFormat = false;

    FbxIOEncoding Encoding() const {
        FbxIOEncoding encoding;
        encoding.binary = binary;
        encoding.byteSwap = byteSwap;
        encoding.largeRecordHeaders = largeRecordHeaders;
        return encoding;
    }
};

} // namespace fbx
