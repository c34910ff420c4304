/*
 * Works out how many bytes a thumbnail needs from its pixel format and size code, and keeps a
 * zeroed buffer of that length. SetSize does the allocation for both SetDataFormat and the file
 * reader's function, which first checks the size against the limits of the file. A custom size is
 * read from the two properties at that moment, so they must be set beforehand.
 */
#include "fbx/scene/thumbnail.h"

#include <limits>

#include "fbx/core/class_property.h"
#include "fbx/fileio/fbx_io.h"

namespace fbx {

FBX_OBJECT_IMPLEMENT(FbxThumbnail)

void FbxThumbnail::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    // At zero, a custom size yields no image until both properties are set.
    const FbxInt zero = 0;
    CustomWidth = FbxConstructClassProperty(*this, forceSet, FbxIntegerDT, "CustomWidth", zero);
    CustomHeight = FbxConstructClassProperty(*this, forceSet, FbxIntegerDT, "CustomHeight", zero);
}

void FbxThumbnail::SetDataFormat(int format) {
    format_ = format == 0 ? eRGB_24 : eRGBA_32;
    // Allocates again for the new pixel width, which zeroes any pixels already written; choose the
    // format before filling the image.
    if (size_ != eNotSet)
        SetSize(size_);
}

int64_t FbxThumbnail::ImageBytes(int format, int sizeCode, int64_t width, int64_t height) {
    const int64_t pixelBytes = format == 0 ? 3 : 4;
    switch (sizeCode) {
    case e64x64:
        return 64 * 64 * pixelBytes;
    case e128x128:
        return 128 * 128 * pixelBytes;
    case eCustomSize:
        // Dividing the limit avoids an overflowing product, and the tests before it rule out a
        // zero divisor. A custom 10 x 5 RGB image takes 150 bytes.
        if (width <= 0 || height <= 0 || width > std::numeric_limits<int64_t>::max() / pixelBytes / height)
            return 0;
        return width * height * pixelBytes;
    default:
        return 0;
    }
}

int64_t FbxThumbnail::ImageBytesFor(int sizeCode) const {
    return ImageBytes(format_, sizeCode, CustomWidth.Get<FbxInt>(), CustomHeight.Get<FbxInt>());
}

bool FbxThumbnail::SetSize(int sizeCode) {
    // The code is kept even when no image results, so GetSize can report a size while the buffer
    // is empty.
    size_ = sizeCode;
    image_.clear();
    const int64_t bytes = ImageBytesFor(sizeCode);
    if (bytes <= 0) {
        image_.shrink_to_fit();
        return false;
    }
    image_.assign(static_cast<size_t>(bytes), 0);
    return true;
}

bool FbxSetThumbnailSizeFromFile(FbxThumbnail& thumbnail, int sizeCode, FbxIO& io) {
    const int64_t bytes = thumbnail.ImageBytesFor(sizeCode);
    if (bytes <= 0) {
        // Called for its side effects: it records the code and drops any earlier image.
        thumbnail.SetSize(sizeCode);
        return false;
    }
    // A custom size comes from the file's numbers alone: an image larger
    // than the whole file cannot be in it. Every image counts for the file,
    // so that many small records cannot each claim a large one.
    const bool fits =
        (sizeCode != FbxThumbnail::eCustomSize || static_cast<uint64_t>(bytes) <= io.GetFileSize()) &&
        io.TakeDecodeAllowance(static_cast<uint64_t>(bytes));
    if (!fits) {
        thumbnail.SetSize(FbxThumbnail::eNotSet);
        return false;
    }
    return thumbnail.SetSize(sizeCode);
}

} // namespace fbx
