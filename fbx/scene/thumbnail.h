#pragma once
// A small picture of a scene or a take: 64 x 64, 128 x 128 or a custom size
// (the "CustomWidth" and "CustomHeight" properties) of 3-byte RGB or 4-byte
// RGBA pixels. Setting the size gives a zeroed image buffer of that many
// bytes; sizes are computed in 64 bits, and a size that is not positive
// leaves the thumbnail without an image.
#include <cstdint>
#include <vector>

#include "fbx/core/fbx_object.h"

namespace fbx {

class FbxIO;

class FbxThumbnail : public FbxObject {
    FBX_OBJECT_DECLARE(FbxThumbnail, FbxObject)

public:
    enum EDataFormat { eRGB_24 = 0, eRGBA_32 = 1 };
    enum EImageSize { eNotSet = 0, e64x64 = 64, e128x128 = 128, eCustomSize = -1 };

    // Format 0 is RGB; any other value RGBA. The buffer is sized again when a size is set.
    void SetDataFormat(int format);
    EDataFormat GetDataFormat() const { return format_; }
    // Stores the size code and gives the image buffer its bytes; false, and
    // no image, when the code names no size or the size is not positive.
    bool SetSize(int sizeCode);
    int GetSize() const { return size_; }
    // The bytes an image of the format and size code takes, the custom size
    // being width x height; 0 for an unknown code or a size that is not positive.
    static int64_t ImageBytes(int format, int sizeCode, int64_t width, int64_t height);
    // The bytes an image of this thumbnail's format and size would take.
    int64_t ImageBytesFor(int sizeCode) const;

    int64_t GetSizeInBytes() const { return static_cast<int64_t>(image_.size()); }
    uint8_t* GetThumbnailImage() { return image_.empty() ? nullptr : image_.data(); }
    const uint8_t* GetThumbnailImage() const { return image_.empty() ? nullptr : image_.data(); }

    FbxProperty CustomWidth;  // "CustomWidth", Integer, 0
    FbxProperty CustomHeight; // "CustomHeight", Integer, 0

protected:
    void ConstructProperties(bool forceSet) override;

private:
    EDataFormat format_ = eRGB_24;
    int size_ = eNotSet;
    std::vector<uint8_t> image_;
};

// Sets the size code of a thumbnail that the open file describes, with the
// image the code names when it fits what the file may hold: a custom image
// no larger than the file, and the images of all its thumbnails together
// within what the file may decode (FbxIO::TakeDecodeAllowance). True when
// the thumbnail has its image; false with the code kept for a code that
// names no image (0, an unknown code, a custom size without width or
// height), and false with no size at all for an image that does not fit.
bool FbxSetThumbnailSizeFromFile(FbxThumbnail& thumbnail, int sizeCode, FbxIO& io);

} // namespace fbx
