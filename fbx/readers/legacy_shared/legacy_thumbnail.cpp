/*
 * Reads a thumbnail block into an FbxThumbnail. LegacyReadThumbnail finds the field and makes the
 * object, LegacyReadThumbnailFields fills it from the current block, and a false answer from the
 * latter gets the new object destroyed.
 */
#include "fbx/readers/legacy_shared/legacy_thumbnail.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fbx/fileio/fbx_io.h"
#include "fbx/readers/legacy_shared/legacy_field_values.h"
#include "fbx/scene/thumbnail.h"

namespace fbx {

bool LegacyReadThumbnailFields(FbxIO& io, FbxIO& file, FbxThumbnail& thumbnail) {
    io.FieldReadIByName("Version", 100);
    thumbnail.SetDataFormat(io.FieldReadIByName("Format", 0));
    FbxSetThumbnailSizeFromFile(thumbnail, io.FieldReadIByName("Size", 0), file);
    // A size that was refused stays eNotSet, so such a thumbnail ends here before its image values
    // are read.
    if (io.FieldReadIByName("ImageEncoding", 0) != 0 || thumbnail.GetSize() == FbxThumbnail::eNotSet)
        return false;
    if (io.FieldReadBegin("ImageData")) {
        std::vector<int> values;
        LegacyReadInts(io, values);
        io.FieldReadEnd();
        uint8_t* image = thumbnail.GetThumbnailImage();
        const size_t bytes = static_cast<size_t>(std::max<int64_t>(0, thumbnail.GetSizeInBytes()));
        // The shorter length rules: 4 values for a 16-byte image write 4 bytes. A value keeps its
        // low 8 bits, so 300 is stored as 44.
        for (size_t i = 0; image && i < bytes && i < values.size(); ++i)
            image[i] = static_cast<uint8_t>(values[i]);
    }
    return true;
}

FbxThumbnail* LegacyReadThumbnail(FbxIO& io, FbxIO& file, FbxManager& manager) {
    if (!io.FieldReadBegin("Thumbnail"))
        return nullptr;
    FbxThumbnail* thumbnail = FbxThumbnail::Create(&manager, "");
    bool read = false;
    if (thumbnail && io.FieldReadBlockBegin()) {
        read = LegacyReadThumbnailFields(io, file, *thumbnail);
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    if (!read && thumbnail) {
        thumbnail->Destroy();
        thumbnail = nullptr;
    }
    return thumbnail;
}

} // namespace fbx
