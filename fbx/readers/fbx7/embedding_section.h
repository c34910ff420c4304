#pragma once
// Receivers of the bytes of an embedded media file, and the rewriting of the
// '|'-separated file-name properties that name such files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fbx/fileio/embedded_media.h"
#include "fbx/readers/fbx7/fbx7_reader_impl.h"

namespace fbx {

// The text with its part `index` (parts separated by '|') replaced; an
// index outside the parts changes nothing, and an empty text stays empty.
std::string FbxReplaceUrlPart(const std::string& text, int index, const std::string& replacement);

// Gathers one embedded file's bytes (at most `sizeLimit`, the size of the
// file they come from) and has the placer write them into the media folder
// under the plain file name of the recorded name.
class FbxBinaryDataFileSink : public FbxBinaryDataSink {
public:
    FbxBinaryDataFileSink(FbxEmbeddedFilePlacer& placer, const std::string& recordedName, uint64_t sizeLimit);
    // False for a name that cannot be a plain file, a negative size or one
    // larger than the limit.
    bool Begin(int64_t totalSize) override;
    // False when the bytes would pass the total size.
    bool Write(const void* bytes, size_t length) override;
    // The path written (or taken), empty when nothing could be written.
    std::string Finish();

private:
    FbxEmbeddedFilePlacer& placer_;
    std::string name_;
    uint64_t sizeLimit_;
    uint64_t total_ = 0;
    std::vector<unsigned char> bytes_;
};

} // namespace fbx
